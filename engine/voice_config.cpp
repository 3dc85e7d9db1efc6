/*
 * Takes the settings of a voice from its configuration text, token by token in a fixed order, and
 * puts them into the engine. The three readers at the end share one TokenText: each starts where
 * the last token was taken, so they must be called in file order. Each wraps the text in a
 * TokenRun, which stores a value only after its token was read and parsed. Out-of-range numbers
 * are then replaced with a warning on stderr, before the sound package is read or built.
 */
#include "engine/voice_config.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "engine/sound_package.h"
#include "engine/token_reader.h"
#include "platform/program_name.h"

namespace {

// Reads tokens in order until one is missing or of the wrong kind; from then on nothing more
// is read from the file, so a bad token cannot be taken for a later one.
class TokenRun {
public:
    explicit TokenRun(TokenText& text) : text_(text) {}

    bool ok() const { return ok_; }

    void integer(std::atomic<std::int32_t>& member) {
        std::int32_t value = 0;
        if (integer(value)) {
            member = value;
        }
    }

    // A bad token leaves value as it was, since parse_int_token assigns only on success. Once ok_
    // is false the text is not touched.
    bool integer(std::int32_t& value) { return keep(ok_ && read_int_token(text_, value)); }

    // written keeps the token as it stands in the file, for a warning about it.
    void real(std::atomic<float>& member, std::string* written = nullptr) {
        char token[64];
        // read_token returns the full length even when it cuts, so a token of 64 characters or
        // more is refused here instead of being parsed from its first 63.
        const std::size_t length = ok_ ? read_token(text_, token, sizeof token) : 0;
        float value = 0.0f;
        if (keep(length > 0 && length < sizeof token && parse_float_token(token, value))) {
            member = value;
            if (written != nullptr) {
                *written = token;
            }
        }
    }

    void word(char* member, std::size_t size) {
        // Read into a local buffer first: at the end of the text read_token still writes an empty
        // string, which would wipe the member's present value.
        char value[output_path_size];
        // The smaller of the two sizes bounds the cut, so the copy with its NUL fits both the
        // local buffer and the member.
        if (keep(ok_ && read_word_token(text_, value, size < sizeof value ? size : sizeof value))) {
            std::strcpy(member, value);
        }
    }

private:
    // The first failure also moves the text to its end. A later TokenRun on the same text starts
    // with ok_ true, yet finds no token and fails as well.
    bool keep(bool read) {
        if (!read && ok_) {
            ok_ = false;
            text_.end();
        }
        return read;
    }

    TokenText& text_;
    bool ok_ = true;
};

// A float as "%f" writes it in the C locale, whatever locale the program runs in.
struct DecimalText {
    // The longest float in this form takes 47 characters: a sign, 39 digits, the point and 6
    // decimals.
    char text[64];
};

DecimalText decimal_text(float value) {
    // to_chars writes no NUL; the zeroed array and the byte held back from it end the string.
    DecimalText out = {};
    std::to_chars(out.text, out.text + sizeof out.text - 1, static_cast<double>(value),
                  std::chars_format::fixed, 6);
    return out;
}

// The shortest text that reads back as value, with a decimal point under any locale.
DecimalText shortest_text(float value) {
    DecimalText out = {};
    std::to_chars(out.text, out.text + sizeof out.text - 1, value);
    return out;
}

void warn_replaced(const char* name, const char* value, const char* used) {
    std::fprintf(stderr, "%s: %s %s is out of range; %s is used\n", program_name, name, value,
                 used);
}

void hold_integer(const char* name, Setting& setting, std::int32_t low, std::int32_t high) {
    const std::int32_t value = setting;
    const std::int32_t held = std::clamp(value, low, high);
    if (held != value) {
        warn_replaced(name, std::to_string(value).c_str(), std::to_string(held).c_str());
        setting = held;
    }
}

// For members that are plain integers: the value passes through a temporary Setting, so both kinds
// share one check and one warning.
void hold_integer(const char* name, std::int32_t& value, std::int32_t low, std::int32_t high) {
    Setting setting{value};
    hold_integer(name, setting, low, high);
    value = setting;
}

// Positive values are held to [low, high]; zero and negative numbers mean off and stay. What
// is no number (nan) or no float (an infinity, or beyond a float's range, as -1e308 is) is
// told: off for nan and the negative ones, high for the positive ones. The warning quotes the
// value as written.
void hold_positive(const char* name, FloatSetting& setting, const std::string& written, float low,
                   float high) {
    const float value = setting;
    // written is empty when the token was never read; the value the member kept is then quoted
    // instead.
    const std::string shown = written.empty() ? shortest_text(value).text : written;
    // Tested before the sign, because nan also fails value > 0 and would otherwise be left in
    // place without a warning.
    if (std::isnan(value) || (std::isinf(value) && value < 0.0f)) {
        warn_replaced(name, shown.c_str(), "0 (off)");
        setting = 0.0f;
        return;
    }
    if (!(value > 0.0f)) {
        return;
    }
    // With a token of 1e39 the parsed value is infinite, so high is used and the warning still
    // quotes 1e39.
    const float held = std::isinf(value) ? high : std::clamp(value, low, high);
    if (held != value) {
        warn_replaced(name, shown.c_str(), shortest_text(held).text);
        setting = held;
    }
}

// The floats' tokens as the file writes them.
struct WrittenReals {
    std::string timbre_factor;
    std::string transition_step;
    std::string transition_scale;
    std::string speed_factor;
};

void hold_to_ranges(SpeechEngine& engine, const WrittenReals& written) {
    hold_integer("output_length", engine.settings.output_length, 0, output_length_limit);
    hold_integer("work_length", engine.settings.work_length, 0, work_length_limit);
    // Bounded only from above: zero and negative counts pass unchanged.
    hold_integer("periods", engine.settings.periods, std::numeric_limits<std::int32_t>::min(),
                 periods_limit);
    hold_positive("Tembre", engine.settings.timbre_factor, written.timbre_factor, factor_low,
                  factor_high);
    hold_positive("speed_factor", engine.settings.speed_factor, written.speed_factor, factor_low,
                  factor_high);
    // At the upper bound of 1, insert_transition computes 0 steps and its outgoing weight falls
    // below zero after one period, so the cross-fade is a single period. Zero or less makes it
    // average the two sounds' own steps.
    hold_positive("transition_step", engine.settings.transition_step, written.transition_step,
                  step_low, 1.0f);
    hold_positive("transition_scale", engine.settings.transition_scale, written.transition_scale,
                  transition_scale_low, transition_scale_high);
}

}  // namespace

bool read_voice_settings(SpeechEngine& engine, TokenText& configuration,
                         std::optional<TokenText>* sound_list) {
    TokenRun run(configuration);
    WrittenReals written;
    // The calls follow the file's token order, which is all that ties a value to its member;
    // moving one shifts the meaning of those after it.
    run.integer(engine.settings.timbre_on);
    run.real(engine.settings.timbre_factor, &written.timbre_factor);
    // Traces the factor as read, before hold_to_ranges may replace it.
    trace(engine, "\nTembre=%s\n", decimal_text(engine.settings.timbre_factor).text);

    run.integer(engine.sound.load_package);
    run.word(engine.sound.package_path, path_size);
    run.integer(engine.sound.build_package_on);
    trace(engine, "\nDa_Zaredi = %d", static_cast<int>(engine.sound.build_package_on));

    run.integer(engine.sound.save_package);
    run.word(engine.sound.package_out_path, path_size);
    run.integer(engine.settings.utterance_length);
    run.integer(engine.settings.periods);
    run.real(engine.settings.transition_step, &written.transition_step);
    run.integer(engine.settings.transition_scale_on);
    run.real(engine.settings.transition_scale, &written.transition_scale);
    run.integer(engine.settings.work_length);
    run.integer(engine.settings.output_length);
    run.word(engine.sound.sound_list_path, path_size);
    run.word(engine.text.units_path, path_size);
    run.integer(engine.text.letter_rule_on);
    run.word(engine.text.letter_rule_path, path_size);
    run.integer(engine.text.expansion_rule_on);
    run.word(engine.text.expansion_path, path_size);
    run.integer(engine.text.space_rule_on);
    run.word(engine.text.space_rule_path, path_size);
    run.integer(engine.text.pair_rule_on);
    run.word(engine.text.pair_rule_path, path_size);
    run.integer(engine.text.abbreviation_rule_on);
    run.word(engine.text.abbreviation_path, path_size);
    run.integer(engine.settings.speed_on);
    run.real(engine.settings.speed_factor, &written.speed_factor);
    run.integer(engine.settings.transitions_off);
    // Runs even when the tokens ended early, so values the engine already had are held to the
    // ranges too.
    hold_to_ranges(engine, written);

    trace(engine, "\nPaketirane");
    trace(engine, "Da_zardi_pak= %d", static_cast<int>(engine.sound.build_package_on));
    // Loading wins when both switches are set; with neither, no package is touched. This step does
    // not depend on run.ok().
    if (engine.sound.load_package) {
        read_package(engine, engine.sound.package_path);
    } else if (engine.sound.build_package_on) {
        build_package(engine, engine.sound.sound_list_path, sound_list);
    }
    // Tells only whether the tokens were all read, not how the package step went.
    return run.ok();
}

bool read_output_settings(SpeechEngine& engine, TokenText& configuration) {
    TokenRun run(configuration);
    // Ignored tokens must still be of the right kind: a word in place of this integer ends the
    // run, and output_path, write_wav and play keep their values.
    std::int32_t ignored_number = 0;
    char ignored_word[output_path_size];
    run.integer(ignored_number);
    run.word(ignored_word, sizeof ignored_word);
    run.word(ignored_word, sizeof ignored_word);
    run.word(engine.settings.output_path, output_path_size);
    run.integer(engine.settings.write_wav);
    run.integer(engine.settings.play);
    return run.ok();
}

void read_extension_settings(SpeechEngine& engine, TokenText& configuration) {
    // Cleared first because a missing token leaves its member alone, and a path from an earlier
    // read would otherwise stay in force.
    engine.text.number_words_path[0] = '\0';
    engine.text.intonation_path[0] = '\0';
    engine.text.stress_path[0] = '\0';
    TokenRun run(configuration);
    run.word(engine.text.number_words_path, path_size);
    run.word(engine.text.intonation_path, path_size);
    run.word(engine.text.stress_path, path_size);
    // The dash holds a place so that later names keep their position: "- - stress.txt" sets only
    // stress_path.
    for (char* path :
         {engine.text.number_words_path, engine.text.intonation_path, engine.text.stress_path}) {
        if (std::strcmp(path, "-") == 0) {
            path[0] = '\0';
        }
    }
}
