// Runs the golden case files of cases/ (see cases/README for their format).

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "engine/speech_engine.h"
#include "frontend/lower_case.h"
#include "frontend/normalization_passes.h"
#include "frontend/number_words.h"
#include "frontend/rule_tables.h"
#include "frontend/speak_utterance.h"
#include "frontend/text_buffer.h"
#include "frontend/tokenizer.h"
#include "frontend/unit_table.h"
#include "platform/cp1251.h"

namespace fs = std::filesystem;

namespace {

struct Case {
    std::string text;      // between the brackets, Windows-1251
    std::string expected;  // after " -> ", Windows-1251
};

using CaseRunner = std::function<std::string(SpeechEngine&, const std::string&)>;

// The brackets make spaces at either end of a result visible and match the way the case files
// write an expected text.
std::string bracketed(const std::string& text) {
    return "[" + text + "]";
}

// The codes end at the first negative one, which is not printed; an empty list gives an empty
// string.
std::string codes_text(const std::int16_t* codes) {
    std::string out;
    for (int k = 0; codes[k] >= 0; ++k) {
        out += (out.empty() ? "" : " ") + std::to_string(codes[k]);
    }
    return out;
}

std::string plan_text(const SpeechEngine& engine) {
    std::string out;
    for (int k = 0; engine.buffers.plan[k] >= 0; ++k) {
        out += (out.empty() ? "" : " ") + std::to_string(engine.buffers.plan[k]);
    }
    return out;
}

// A text step applied to a copy of the case's text in a buffer of the full size.
CaseRunner text_step(std::function<void(SpeechEngine&, char*)> step) {
    return [step](SpeechEngine& engine, const std::string& text) {
        // The buffer starts as all zeros because copy writes no terminator. A case's text must
        // therefore be shorter than text_buffer_capacity, and what the step leaves is read back up
        // to the first zero byte.
        char buffer[text_buffer_capacity] = {};
        text.copy(buffer, text.size());
        step(engine, buffer);
        return bracketed(buffer);
    };
}

// \n, \r and \t in a case's text stand for the line-end and tab bytes.
std::string unescape_controls(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The zero byte stands for "nothing follows", so a backslash at the end of the text is
        // kept as it is.
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        if (text[i] == '\\' && (next == 'n' || next == 'r' || next == 't')) {
            out += next == 'n' ? '\n' : next == 'r' ? '\r' : '\t';
            ++i;
        } else {
            // A backslash before another character stays too, and that character is looked at
            // afresh: two backslashes and an n give one backslash and a line end.
            out += text[i];
        }
    }
    return out;
}

// Runs one case file against an engine that its directives fill step by step. A case sees each
// directive since the last "---" line, so the order of lines in the file matters.
class CaseFile {
public:
    explicit CaseFile(std::string name) : name_(std::move(name)) {
        // The process number and the file name keep test processes that run side by side out of
        // each other's tables.
        folder_ =
            fs::temp_directory_path() / ("kivo_cases_" + std::to_string(::getpid()) + "_" + name_);
        fs::create_directories(folder_);
        engine_ = std::make_unique<SpeechEngine>();
    }
    ~CaseFile() { fs::remove_all(folder_); }

    void run(const CaseRunner& runner, bool tables_switch_rules_on) {
        std::ifstream file(fs::path(KIVO_CASES_DIR) / name_);
        ASSERT_TRUE(file) << name_;
        std::string line;
        int number = 0;
        int cases = 0;
        while (std::getline(file, line)) {
            ++number;
            // The line is converted before it is taken apart, so table text, case text and
            // expected text are all in the engine's one-byte code.
            line = utf8_to_cp1251(line);
            const std::string where = name_ + ":" + std::to_string(number);
            if (line.empty() || line[0] == '#') {
                continue;
            }
            if (line == "---") {
                // A new engine drops the tables, switches and limits that earlier directives set.
                engine_ = std::make_unique<SpeechEngine>();
            } else if (line[0] == '[') {
                Case c = parse_case(line, where);
                // Both sides go back to UTF-8 so that a failure prints readable letters.
                EXPECT_EQ(cp1251_to_utf8(runner(*engine_, c.text)), cp1251_to_utf8(c.expected))
                    << where;
                ++cases;
            } else {
                apply_directive(line, where, tables_switch_rules_on);
            }
        }
        // A file whose cases were not recognised would otherwise pass without having tested
        // anything.
        EXPECT_GT(cases, 0) << name_;
    }

private:
    // For "[ab] -> [cd]" the arrow is found at 3, the text is the 2 characters from 1, and the
    // expected part starts at 8, after the space. The expected part keeps its brackets and is not
    // unescaped.
    static Case parse_case(const std::string& line, const std::string& where) {
        std::size_t arrow = line.find("] ->");
        EXPECT_NE(arrow, std::string::npos) << where;
        Case c;
        c.text = unescape_controls(line.substr(1, arrow - 1));
        std::size_t rest = arrow + 4;
        // A line that ends right after the arrow expects an empty result.
        c.expected = rest < line.size() ? line.substr(rest + 1) : "";
        return c;
    }

    // A directive is "name: tokens". Apart from the two names handled first, the tokens become a
    // table file that the matching loader reads, so the cases go through the same loaders as a
    // voice's files.
    void apply_directive(const std::string& line, const std::string& where, bool switch_on) {
        std::size_t colon = line.find(':');
        ASSERT_NE(colon, std::string::npos) << where;
        const std::string name = line.substr(0, colon);
        const std::string tokens = line.substr(colon + 1);
        SpeechEngine& engine = *engine_;
        if (name == "max_text_length") {
            engine.text.max_text_length = std::stoi(tokens);
            return;
        }
        if (name == "voice_number_words") {
            // This one reads the number words from the source voice's folder and takes no notice
            // of the tokens.
            const fs::path voice_file = fs::path(KIVO_SOURCE_VOICE_DIR) / "chisla.txt";
            EXPECT_TRUE(load_number_words(engine, voice_file.c_str())) << where;
            return;
        }
        const std::string path = (folder_ / (name + ".txt")).string();
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before a loader opens it.
        std::ofstream(path) << tokens << "\n";
        if (name == "units") {
            EXPECT_TRUE(load_unit_table(engine, path.c_str())) << where;
        } else if (name == "abbreviations") {
            EXPECT_TRUE(load_abbreviation_file(engine, path.c_str())) << where;
            // The rule's switch is set after loading, to what the test asked for: a test that
            // calls a pass directly leaves it off, while the whole-utterance test needs it on.
            engine.text.abbreviation_rule_on = switch_on;
        } else if (name == "pairs") {
            EXPECT_TRUE(load_pair_rule_file(engine, path.c_str())) << where;
            engine.text.pair_rule_on = switch_on;
        } else if (name == "spaces") {
            EXPECT_TRUE(load_space_rule_file(engine, path.c_str())) << where;
            engine.text.space_rule_on = switch_on;
        } else if (name == "expansion") {
            EXPECT_TRUE(load_expansion_file(engine, path.c_str())) << where;
            engine.text.expansion_rule_on = switch_on;
        } else if (name == "number_words") {
            EXPECT_TRUE(load_number_words(engine, path.c_str())) << where;
        } else if (name == "letter_rule") {
            EXPECT_TRUE(load_letter_rule_file(engine, path.c_str())) << where;
            engine.text.letter_rule_on = switch_on;
        } else {
            // A misspelt directive fails here; skipped silently, it would leave later cases
            // running without their table.
            ADD_FAILURE() << where << ": unknown directive " << name;
        }
    }

    std::string name_;
    fs::path folder_;
    // Replaced at each "---"; a runner must not keep a reference to it from one case to the next.
    std::unique_ptr<SpeechEngine> engine_;
};

// The CaseFile lives until the end of the statement, so its folder is there for the whole run and
// removed afterwards.
void run_cases(const char* file, const CaseRunner& runner, bool tables_switch_rules_on = false) {
    CaseFile(file).run(runner, tables_switch_rules_on);
}

TEST(FrontEndCases, Folding) {
    run_cases("folding.txt", [](SpeechEngine&, const std::string& text) {
        // Folding works in place on a copy, which leaves the case's own text unchanged.
        std::string folded = text;
        fold_to_lower_case(folded.data(), folded.size());
        return bracketed(folded);
    });
}

TEST(FrontEndCases, Tokenizer) {
    run_cases("tokenizer.txt", [](SpeechEngine& engine, const std::string& text) {
        EXPECT_TRUE(tokenize(engine, text.c_str()));
        return codes_text(engine.buffers.token_codes);
    });
}

TEST(FrontEndCases, AbbreviationPass) {
    run_cases("abbreviations.txt", text_step([](SpeechEngine& engine, char* text) {
                  EXPECT_TRUE(expand_abbreviations(engine, text, text_buffer_capacity));
              }));
}

TEST(FrontEndCases, PairPass) {
    run_cases("pairs.txt",
              text_step([](SpeechEngine& engine, char* text) { substitute_pairs(engine, text); }));
}

TEST(FrontEndCases, SpacePass) {
    run_cases("spaces.txt", text_step([](SpeechEngine& engine, char* text) {
                  EXPECT_TRUE(remove_spaces(engine, text, text_buffer_capacity));
              }));
}

TEST(FrontEndCases, ExpansionPass) {
    run_cases("expansion.txt", text_step([](SpeechEngine& engine, char* text) {
                  EXPECT_TRUE(expand_letters(engine, text, text_buffer_capacity));
              }));
}

TEST(FrontEndCases, LetterRulePass) {
    run_cases("letter_rule.txt",
              text_step([](SpeechEngine& engine, char* text) { apply_letter_rule(engine, text); }));
}

TEST(FrontEndCases, NumberPass) {
    run_cases("numbers.txt", text_step([](SpeechEngine& engine, char* text) {
                  EXPECT_TRUE(read_numbers(engine, text, text_buffer_capacity));
              }));
}

TEST(FrontEndCases, WholeUtterance) {
    run_cases(
        "speak.txt",
        [](SpeechEngine& engine, const std::string& text) {
            // The callback runs once for each planned utterance, and the plans are joined by " |
            // ", so a case also pins where the text is divided. For example, "0 1 0 3 | 0 2 0 3"
            // stands for two utterances.
            std::string plans;
            plan_utterance(engine, text, [&](SpeechEngine& e) {
                plans += (plans.empty() ? "" : " | ") + plan_text(e);
            });
            return plans;
        },
        true);
}

}  // namespace
