// The front end (pad, fold, passes, tokenize, plan) over a long Bulgarian text, utterance by
// utterance, with a voice of realistic size and every rule on.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/bench_text.h"
#include "frontend/rule_tables.h"
#include "frontend/speak_utterance.h"
#include "frontend/unit_table.h"
#include "frontend/utterance_splitter.h"
#include "frontend/voice_folder.h"
#include "frontend/voice_loader.h"
#include "platform/cp1251.h"

namespace fs = std::filesystem;

namespace {

// Has г., гр. and проф., which the abbreviation list in Voice covers, as well as digits and
// several punctuation marks, so that the rules find work to do.
const char* const paragraph_utf8 =
    "Тази сутрин, на 12 май 2004 г., в гр. Пловдив валеше ситен дъжд. Хората бързаха по "
    "тесните улици към пазара, където продавачите вече подреждаха домати, краставици и "
    "пресни череши! Старият учител, проф. Иванов, спря пред книжарницата; погледът му се "
    "задържа върху една стара карта на Европа. Колко ли години са минали оттогава? Той си "
    "спомни за младостта, за дългите разходки край реката и за песните (все още ги знаеше "
    "наизуст), които пееха с приятелите си вечер след училище. ";

// Thirty letters of two UTF-8 bytes each. The loops that step by two bytes depend on that, and so
// does the count 30 written into expansion.txt.
const char* const letters_utf8 = "абвгдежзийклмнопрстуфхцчшщъьюя";

// Builds the table as text. A row is the unit's letters, the number of its codes, then the codes:
// "стр 3 1 2 3" is one unit with three codes.
std::string unit_table_utf8() {
    std::string file = "1 0\n";
    int code = 1;
    std::string letters = letters_utf8;
    std::vector<std::string> singles;
    for (std::size_t i = 0; i < letters.size(); i += 2) {
        singles.push_back(letters.substr(i, 2));
    }
    for (const std::string& letter : singles) {
        // The letters get codes 1 to 30; the remainder would matter only from the hundredth letter
        // on.
        file += letter + " 1 " + std::to_string(code++ % 100) + "\n";
    }
    // Syllables of two letters, as a diphone voice has them.
    for (std::size_t a = 0; a < singles.size(); a += 2) {
        // Every second letter is paired with every third, 15 by 10, which adds 150 rows. With a =
        // 2 and b = 3 the row is "вг 2 2 3".
        for (std::size_t b = 0; b < singles.size(); b += 3) {
            file += singles[a] + singles[b] + " 2 " + std::to_string(a) + " " + std::to_string(b) +
                    "\n";
        }
    }
    // Longer units come next, then the punctuation marks with codes 90 to 93, above those of the
    // letters and pairs. END closes the table.
    file += "стр 3 1 2 3\nшт 2 4 5\nджи 3 6 7 8\n. 1 90\n, 1 91\n! 1 92\n? 1 93\nEND\n";
    return file;
}

// Owns an engine and the folder its rule files are written to. The process id in the folder's name
// keeps two benchmarks running at once apart.
class Voice {
public:
    Voice() {
        dir_ = fs::temp_directory_path() / ("kivo_bench_frontend_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        engine_ = std::make_unique<SpeechEngine>(nullptr);
        // write returns a temporary string that lives until the whole statement ends, so the
        // pointer from c_str() is good for the length of the call. The loads below rely on the
        // same.
        load_unit_table(*engine_, write("units.txt", unit_table_utf8()).c_str());
        // A count and that many letters, then a count and that many pairs, such as щ and шт. Both
        // counts must be changed along with what follows them.
        load_expansion_file(
            *engine_, write("expansion.txt",
                            std::string("30 ") + spaced(letters_utf8) + " 4 x x щ шт ю йу я йа")
                          .c_str());
        load_abbreviation_file(*engine_, write("abbr.txt",
                                               "г. година гр. град проф. професор "
                                               "ул. улица бул. булевард т.е. тоест ###")
                                             .c_str());
        // Two rows of six, matched by position: б stands against п, and з against с.
        load_pair_rule_file(*engine_, write("pairs.txt", "6 б в г д ж з 6 п ф к т ш с").c_str());
        load_space_rule_file(*engine_, write("spaces.txt", "3 а о е").c_str());
        load_letter_rule_file(*engine_, write("letter.txt", "н м 2 к г").c_str());
        // This engine is put together without load_voice, so the rules are switched on by hand.
        engine_->text.abbreviation_rule_on = 1;
        engine_->text.pair_rule_on = 1;
        engine_->text.space_rule_on = 1;
        engine_->text.expansion_rule_on = 1;
        engine_->text.letter_rule_on = 1;
    }
    ~Voice() { fs::remove_all(dir_); }
    SpeechEngine& engine() { return *engine_; }

private:
    // Works only on two-byte letters; a single ASCII character would shift the steps and cut the
    // letters after it in half.
    static std::string spaced(const std::string& utf8) {
        std::string out;
        for (std::size_t i = 0; i < utf8.size(); i += 2) {
            out += utf8.substr(i, 2) + " ";
        }
        return out;
    }
    std::string write(const char* name, const std::string& utf8) {
        fs::path path = dir_ / name;
        // The loaders get windows-1251, not UTF-8. The stream is closed within the statement, so
        // the file is whole when its path is returned.
        std::ofstream(path, std::ios::binary) << utf8_to_cp1251(utf8);
        return path.string();
    }

    fs::path dir_;
    std::unique_ptr<SpeechEngine> engine_;
};

// Collects the utterances beforehand, so that splitting stays out of the timed loop. Each view is
// copied into a string of its own, as the next call overwrites the view.
std::vector<std::string> utterances_of(const std::string& text, std::int32_t length) {
    std::atomic<std::int32_t> utterance_length{length};
    UtteranceScan scan{text};
    std::vector<std::string> utterances;
    std::string_view utterance;
    while (next_utterance(scan, utterance_length, {}, utterance)) {
        utterances.emplace_back(utterance);
    }
    return utterances;
}

std::string long_text() {
    return repeated_text(utf8_to_cp1251(paragraph_utf8), 1000000);
}

// Shared by both benchmarks. The argument, 15 or 300, is the utterance length given to the
// splitter: the same text is planned once in many short pieces and once in fewer long ones.
void run_front_end(benchmark::State& state, SpeechEngine& engine) {
    const std::string text = long_text();
    const std::vector<std::string> utterances =
        utterances_of(text, static_cast<std::int32_t>(state.range(0)));
    std::int64_t codes = 0;
    for (auto _ : state) {
        for (const std::string& utterance : utterances) {
            // Reading one code of each plan gives the work a visible result, which DoNotOptimize
            // keeps alive after the loop.
            plan_utterance(engine, utterance, [&](SpeechEngine& e) { codes += e.buffers.plan[0]; });
        }
    }
    benchmark::DoNotOptimize(codes);
    // The text is windows-1251, one byte to a character, so bytes per second can also be read as
    // characters per second.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(text.size()));
}

void FrontEnd(benchmark::State& state) {
    // Made before the timed loop, so writing and loading the rule files is not measured.
    Voice voice;
    run_front_end(state, voice.engine());
}
BENCHMARK(FrontEnd)->Arg(15)->Arg(300)->Unit(benchmark::kMillisecond);

// The same with the bundled default voice, with the rules it switches on.
void FrontEndDefaultVoice(benchmark::State& state) {
    auto engine = std::make_unique<SpeechEngine>(nullptr, KIVO_SOURCE_VOICE_DIR);
    const bool loaded = load_voice(*engine);
    if (!loaded) {
        // Without a voice the run is reported as an error instead of giving a time for a front end
        // that has no units.
        state.SkipWithError("the default voice cannot be loaded");
        return;
    }
    run_front_end(state, *engine);
}
BENCHMARK(FrontEndDefaultVoice)->Arg(15)->Arg(300)->Unit(benchmark::kMillisecond);

}  // namespace
