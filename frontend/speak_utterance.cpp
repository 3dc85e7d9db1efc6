#include "frontend/speak_utterance.h"

#include <algorithm>
#include <cstring>

#include "engine/renderer.h"
#include "frontend/intonation.h"
#include "frontend/lower_case.h"
#include "frontend/normalization_passes.h"
#include "frontend/number_words.h"
#include "frontend/sound_joins.h"
#include "frontend/stressed_sounds.h"
#include "frontend/text_buffer.h"
#include "frontend/tokenizer.h"

namespace {

bool separates_words(char byte) {
    return byte == '\0' || byte == '\t' || byte == '\n' || byte == '\r' || byte == '\v' ||
           byte == '\f';
}

bool append_full_stop(char* text, int capacity) {
    std::size_t length = std::strlen(text);
    if (length + 2 > static_cast<std::size_t>(capacity)) {
        return false;
    }
    text[length] = '.';
    text[length + 1] = '\0';
    return true;
}

bool make_plan(SpeechEngine& engine, std::string_view piece, char* text,
               char following_mark = '\0') {
    const int capacity = text_capacity(engine.text.max_text_length);
    VowelStress vowels;
    if (!normalize_utterance(engine, piece, text, capacity, &vowels) || !tokenize(engine, text)) {
        return false;
    }
    if (engine.text.stress.loaded) {
        mark_stressed_sounds(engine, text, vowels);
    }
    if (engine.text.intonation.loaded) {
        apply_intonation(engine, text, following_mark);
    }
    if (engine.text.joins.count > 0 && !apply_joins(engine)) {
        return false;
    }
    return copy_tokens_to_plan(engine);
}

// The last space at 1 .. limit, so that a piece ends just before it; 0 when there is none.
std::size_t last_space_up_to(std::string_view text, std::size_t limit) {
    for (std::size_t cut = limit; cut > 0; --cut) {
        if (text[cut] == ' ') {
            return cut;
        }
    }
    return 0;
}

// Plans the longest first piece of text that fits the buffers, preferring one that ends
// before a space. Sets length to the piece's length; false when not even one byte fits.
bool plan_first_piece(SpeechEngine& engine, std::string_view text, char* normalized,
                      std::size_t& length, char following_mark) {
    length = text.size();
    if (make_plan(engine, text, normalized, following_mark)) {
        return true;
    }
    std::size_t fits = 0;
    std::size_t fails = text.size();
    while (fails - fits > 1) {
        std::size_t middle = fits + (fails - fits) / 2;
        if (make_plan(engine, text.substr(0, middle), normalized)) {
            fits = middle;
        } else {
            fails = middle;
        }
    }
    length = fits;
    if (fits == 0) {
        return false;
    }
    std::size_t cut = last_space_up_to(text, fits);
    if (cut > 0 && make_plan(engine, text.substr(0, cut), normalized)) {
        length = cut;
        return true;
    }
    return make_plan(engine, text.substr(0, fits), normalized);
}

}  // namespace

bool read_out_utterance(const SpeechEngine& engine, std::string_view piece, char* text,
                        int capacity) {
    if (piece.size() + 3 > static_cast<std::size_t>(capacity)) {
        return false;
    }
    text[0] = ' ';
    // Line ends and tabs separate words as spaces do, so the rules see the word's end; a NUL
    // inside the piece would end the text early, so it counts as a space as well.
    std::replace_copy_if(piece.begin(), piece.end(), text + 1, separates_words, ' ');
    text[piece.size() + 1] = ' ';
    text[piece.size() + 2] = '\0';
    fold_to_lower_case(text, piece.size() + 2);
    if (engine.text.number_words.loaded && !read_numbers(engine, text, capacity)) {
        return false;
    }
    return engine.text.abbreviation_rule_on == 0 || expand_abbreviations(engine, text, capacity);
}

bool normalize_utterance(const SpeechEngine& engine, std::string_view piece, char* text,
                         int capacity, VowelStress* vowels) {
    if (!read_out_utterance(engine, piece, text, capacity)) {
        return false;
    }
    if (engine.text.stress.loaded && vowels != nullptr) {
        decide_stress(engine.text.stress, text, *vowels);
    } else {
        remove_written_stress(text);
    }
    if (engine.text.pair_rule_on != 0) {
        substitute_pairs(engine, text);
    }
    if (engine.text.space_rule_on != 0 && !remove_spaces(engine, text, capacity)) {
        return false;
    }
    if (engine.text.expansion_rule_on != 0 && !expand_letters(engine, text, capacity)) {
        return false;
    }
    if (engine.text.letter_rule_on != 0) {
        apply_letter_rule(engine, text);
    }
    return append_full_stop(text, capacity);
}

void plan_utterance(SpeechEngine& engine, std::string_view text,
                    const std::function<void(SpeechEngine&)>& on_plan, char following_mark) {
    char normalized[text_buffer_capacity];
    do {
        std::size_t length = 0;
        // Only the piece that ends the text ends where the following mark stands.
        if (plan_first_piece(engine, text, normalized, length, following_mark)) {
            on_plan(engine);
        }
        // A byte that does not fit even alone cannot be spoken; it is the only thing left out.
        text.remove_prefix(std::min(std::max<std::size_t>(length, 1), text.size()));
    } while (!text.empty());
}

void speak_utterance(SpeechEngine& engine, std::string_view text, char following_mark) {
    plan_utterance(
        engine, text,
        [](SpeechEngine& e) {
            reset_output(e);
            render_plan(e);
        },
        following_mark);
}
