/*
 * Builds a voice folder: it synthesizes the sounds, turns the voice's tables into the engine's
 * whitespace-separated files and writes them. build_voice runs the steps as a chain that stops at
 * the first failure; each step fills part of one Voice, and the folder is touched only by
 * write_voice at the end. A sound's code is its index in voice_sounds(); make_sounds records it by
 * name, and phonemes, joins and pitch variants look it up there, while units reach it through
 * their phonemes. Limits on sizes are checked while Voice is filled, so the writers only format.
 */
#include "tools/voicebuild/voice_files.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "engine/packed_sounds.h"
#include "engine/speech_engine.h"
#include "platform/cp1251.h"
#include "platform/wav_header.h"
#include "tools/voicebuild/formant_synth.h"
#include "tools/voicebuild/stress_lexicon.h"
#include "tools/voicebuild/voice_table.h"

namespace {

// A group of letters and the sounds it is spoken with. make_units keeps text within unit_text_size
// bytes and spell keeps codes within unit_code_capacity.
struct Unit {
    std::string text;  // Windows-1251
    std::vector<int> codes;
};

// What the writers need, gathered in full before the first file is written. The order of sounds
// must stay that of voice_sounds(), because the writers pair the two by index.
struct Voice {
    std::vector<std::vector<std::int16_t>> sounds;  // by sound code
    std::vector<int> space_codes;
    std::vector<Unit> units;
    std::vector<std::pair<std::string, std::string>> abbreviations;
    std::vector<std::pair<std::string, std::string>> expansions;
    // make_rules holds rule_from and rule_to to one byte at most, and pair_from and pair_to to the
    // same length.
    std::string followers, rule_from, rule_to, rule_followers, space_keep, pair_from, pair_to;
    std::string number_words, intonation, stress, inventory;  // the extension files, whole
};

// Decodes one UTF-8 character at pos and moves pos past it.
char32_t next_code_point(std::string_view s, std::size_t& pos) {
    // The first byte is read without a check, so pos must be below s.size() on entry.
    const unsigned char lead = s[pos++];
    int more = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    // The mask keeps the lead byte's payload: 0x1F for two bytes, 0x0F for three, 0x07 for four.
    // For а, bytes D0 B0, the lead gives 0x10, and the loop makes it 0x400 | 0x30 = 0x430.
    char32_t cp = more == 0 ? lead : lead & (0x3F >> more);
    // A character cut off by the end of the string ends the loop early and yields the bits read so
    // far.
    for (; more > 0 && pos < s.size(); --more) {
        cp = (cp << 6) | (s[pos++] & 0x3F);
    }
    return cp;
}

// UTF-8 to Windows-1251; "ŋ" becomes the velar nasal's byte. None when a character has no byte.
std::optional<std::string> voice_text(std::string_view utf8) {
    std::string out;
    for (std::size_t pos = 0; pos < utf8.size();) {
        const char32_t cp = next_code_point(utf8, pos);
        if (cp == U'ŋ') {
            out += static_cast<char>(velar_nasal_byte);
            continue;
        }
        const unsigned char byte = unicode_to_cp1251(cp);
        // A question mark stands for a character without a byte, so it counts as a failure unless
        // the text really had one.
        if (byte == '?' && cp != U'?') {
            return std::nullopt;
        }
        out += static_cast<char>(byte);
    }
    return out;
}

// Sets the reason and returns false, so that a check can report and leave in one statement.
bool fail(std::string& error, const std::string& why) {
    error = why;
    return false;
}

// Every text of the tables is a whitespace-separated token of the files.
bool convert(std::string_view utf8, std::string& out, std::string& error) {
    const auto text = voice_text(utf8);
    if (!text) {
        return fail(error, "no Windows-1251 form for \"" + std::string(utf8) + "\"");
    }
    // A blank inside a text would split it into two tokens and shift everything read after it. An
    // empty text passes; callers that need content test for it themselves.
    for (char c : *text) {
        if (static_cast<unsigned char>(c) <= ' ') {
            return fail(error, "a space or control byte in \"" + std::string(utf8) + "\"");
        }
    }
    out = *text;
    return true;
}

// The path relative to the voice folder. The WAV file, the sound list, the packed file and the
// search for stale files all take it from here, so they agree on the name.
std::string sound_path(const SoundRecipe& params) {
    return std::string(voice_file::sound_folder) + "/" + params.name + ".wav";
}

// Synthesizes every recipe and gives it the next free code. Names must be unique, since the later
// steps find a sound by its name alone.
bool make_sounds(Voice& voice, std::map<std::string, int>& codes, std::string& error) {
    const auto all_params = voice_sounds();
    if (all_params.size() > static_cast<std::size_t>(large_sound_table_size)) {
        return fail(error, "more sounds than the large sound table holds");
    }
    std::size_t total = 0;
    for (const SoundRecipe& params : all_params) {
        // The code is the number of sounds stored so far, so it equals the recipe's index as long
        // as each pass of the loop stores exactly one sound.
        if (!codes.emplace(params.name, static_cast<int>(voice.sounds.size())).second) {
            return fail(error, std::string("sound named twice: ") + params.name);
        }
        if (sound_path(params).size() > static_cast<std::size_t>(package_name_size - 1)) {
            return fail(error, std::string("file name too long for the package: ") + params.name);
        }
        const Samples sound = synthesize(params);
        if (sound.empty()) {
            return fail(error, std::string("no clean period in ") + params.name);
        }
        auto pcm = to_pcm(params, sound);
        if (!pcm) {
            return fail(error, std::string("sound clips: ") + params.name);
        }
        total += pcm->size();
        voice.sounds.push_back(std::move(*pcm));
    }
    // The total counts samples, not bytes, and is tested after the loop so that the message can
    // give the full sum.
    if (total > static_cast<std::size_t>(large_package_capacity)) {
        return fail(error, "sounds exceed the package: " + std::to_string(total) + " samples");
    }
    return true;
}

// Maps each phoneme symbol to the codes of its sounds, in the order they are spoken. It needs the
// map make_sounds has filled. Only the first character of a symbol is read, so a symbol must be a
// single character.
bool phoneme_codes(const std::map<std::string, int>& sound_codes,
                   std::map<char32_t, std::vector<int>>& phonemes, std::string& error) {
    for (const Phoneme& p : voice_phonemes()) {
        std::size_t pos = 0;
        const char32_t symbol = next_code_point(p.symbol, pos);
        if (phonemes.count(symbol) != 0) {
            return fail(error, std::string("phoneme listed twice: ") + p.symbol);
        }
        std::vector<int>& codes = phonemes[symbol];
        std::string_view names = p.sounds;
        while (!names.empty()) {
            // Without a further space find gives npos, and min turns that into the rest of the
            // text. For "a_lab_von a" the end is 9, ten characters are removed and "a" is left for
            // the next pass.
            const std::size_t end = std::min(names.find(' '), names.size());
            const std::string name(names.substr(0, end));
            const auto found = sound_codes.find(name);
            if (found == sound_codes.end()) {
                return fail(error, "unknown sound " + name);
            }
            codes.push_back(found->second);
            names.remove_prefix(std::min(end + 1, names.size()));
        }
    }
    return true;
}

// Appends the codes of each phoneme in the spelling. The limit applies to everything in codes, so
// the caller passes an empty vector; one phoneme may bring several codes, so the number of symbols
// alone does not show whether a spelling fits.
bool spell(const std::map<char32_t, std::vector<int>>& phonemes, std::string_view spelling,
           std::vector<int>& codes, std::string& error) {
    for (std::size_t pos = 0; pos < spelling.size();) {
        const char32_t symbol = next_code_point(spelling, pos);
        const auto found = phonemes.find(symbol);
        if (found == phonemes.end()) {
            return fail(error, "unknown phoneme in \"" + std::string(spelling) + "\"");
        }
        codes.insert(codes.end(), found->second.begin(), found->second.end());
    }
    if (codes.size() > static_cast<std::size_t>(unit_code_capacity)) {
        return fail(error, "more than 10 codes for \"" + std::string(spelling) + "\"");
    }
    return true;
}

bool make_units(Voice& voice, const std::map<char32_t, std::vector<int>>& phonemes,
                std::string& error) {
    if (!spell(phonemes, space_unit_phonemes(), voice.space_codes, error)) {
        return false;
    }
    // The space unit goes into Voice apart from the others, having no text of its own, and becomes
    // the first line of the unit table.
    if (voice.space_codes.size() != 1) {
        return fail(error, "the space unit needs one code");
    }
    std::map<std::string, bool> seen;
    for (const LetterUnit& u : voice_units()) {
        Unit unit;
        if (!convert(u.text, unit.text, error)) {
            return false;
        }
        // The size is measured after conversion, where a letter is one byte; in UTF-8 a Cyrillic
        // letter would count as two.
        if (unit.text.empty() || unit.text.size() > static_cast<std::size_t>(unit_text_size)) {
            return fail(error, std::string("unit text of 1 to 7 bytes expected: ") + u.text);
        }
        // unit_table closes its list with this word, so a unit spelled the same would cut the
        // table short.
        if (unit.text == "END") {
            return fail(error, "END would end the unit table");
        }
        // Looking up a new text inserts it as false, so only a second appearance is caught. Texts
        // are compared in their converted form, as they will stand in the file.
        if (seen[unit.text]) {
            return fail(error, std::string("unit listed twice: ") + u.text);
        }
        seen[unit.text] = true;
        if (!spell(phonemes, u.phonemes, unit.codes, error)) {
            return false;
        }
        voice.units.push_back(std::move(unit));
    }
    if (voice.units.size() + 1 > static_cast<std::size_t>(large_unit_capacity)) {
        return fail(error, "more units than the large unit table holds");
    }
    return true;
}

// Converts a list of letters and holds it to capacity, counted in bytes, which is one for each
// letter. An empty list is accepted.
bool letters(std::string_view utf8, std::size_t capacity, std::string& out, std::string& error) {
    if (!convert(utf8, out, error)) {
        return false;
    }
    if (out.size() > capacity) {
        return fail(error, "letter list too long: " + std::string(utf8));
    }
    return true;
}

bool make_rules(Voice& voice, std::string& error) {
    const VoiceRules& r = voice_rules();
    // The chain stops at the first list that fails, and that list has already set error.
    if (!letters(r.follower_letters, follower_letters_size - 2, voice.followers, error) ||
        !letters(r.letter_rule_from, 1, voice.rule_from, error) ||
        !letters(r.letter_rule_to, 1, voice.rule_to, error) ||
        !letters(r.letter_rule_followers, letter_rule_followers_size - 1, voice.rule_followers,
                 error) ||
        !letters(r.space_keep_letters, space_keep_letters_size - 1, voice.space_keep, error) ||
        !letters(r.pair_from, pair_letters_size - 1, voice.pair_from, error) ||
        !letters(r.pair_to, pair_letters_size - 1, voice.pair_to, error)) {
        return false;
    }
    // The lists are written one after the other with separate counts, so a letter's partner can
    // only be found by its position; unequal lengths would leave a letter without one.
    if (voice.pair_from.size() != voice.pair_to.size()) {
        return fail(error, "pair lists differ");
    }
    if (r.expansions.size() > static_cast<std::size_t>(expansion_capacity)) {
        return fail(error, "expansions");
    }
    for (const ExpansionRow& row : r.expansions) {
        std::string head, replacement;
        if (!convert(row.head, head, error) || !convert(row.replacement, replacement, error)) {
            return false;
        }
        // An empty head or replacement would vanish between the blanks of its row, and the next
        // token would be taken in its place.
        if (head.empty() || replacement.empty() ||
            replacement.size() > static_cast<std::size_t>(expansion_field_size - 1)) {
            return fail(error, std::string("expansion row of wrong size: ") + row.head);
        }
        voice.expansions.emplace_back(head, replacement);
    }
    const auto abbreviations = voice_abbreviations();
    if (abbreviations.size() > static_cast<std::size_t>(abbreviation_capacity)) {
        return fail(error, "more than 100 abbreviations");
    }
    for (const Abbreviation& a : abbreviations) {
        std::string text, expansion;
        if (!convert(a.text, text, error) || !convert(a.expansion, expansion, error)) {
            return false;
        }
        // abbreviation_file writes no count and ends its list with this token, so it cannot serve
        // as an abbreviation.
        if (text == "###") {
            return fail(error, "### would end the abbreviations");
        }
        const std::size_t limit = abbreviation_field_size - 1;
        if (text.empty() || text.size() > limit || expansion.empty() || expansion.size() > limit) {
            return fail(error, std::string("abbreviation of wrong size: ") + a.text);
        }
        voice.abbreviations.emplace_back(text, expansion);
    }
    return true;
}

// "key count word…" records, one a line, as the front end's extension files are read.
bool keyed_lists(std::span<const KeyedList> lists, std::string& out, std::string& error) {
    for (const KeyedList& list : lists) {
        const std::string_view utf8 = list.words;
        std::vector<std::string> words;
        for (std::size_t pos = 0; pos < utf8.size();) {
            // Every space ends a word, so the words must be parted by single spaces. In "a b" the
            // first word ends at 1, the next starts at 2 and ends at 3, and pos becomes 4, past
            // the end.
            const std::size_t end = std::min(utf8.find(' ', pos), utf8.size());
            std::string word;
            if (!convert(utf8.substr(pos, end - pos), word, error)) {
                return false;
            }
            if (word.size() >= static_cast<std::size_t>(keyed_word_size) ||
                words.size() == static_cast<std::size_t>(keyed_list_capacity)) {
                return fail(error, std::string("list does not fit: ") + list.key);
            }
            words.push_back(word);
            pos = end + 1;
        }
        // The count can be written only now, when the whole list has been split.
        out += std::string(list.key) + " " + std::to_string(words.size());
        for (const std::string& w : words) {
            out += " " + w;
        }
        out += "\n";
    }
    return true;
}

// The inventory file: how many sounds the voice has, the file its sounds are packed in, then
// its joins by sound code.
bool make_inventory(Voice& voice, const std::map<std::string, int>& codes, std::string& error) {
    const auto joins = voice_joins();
    if (joins.size() > static_cast<std::size_t>(join_capacity)) {
        return fail(error, "more joins than the join table holds");
    }
    voice.inventory = "sounds 1 " + std::to_string(codes.size()) + "\n";
    voice.inventory += std::string("packed 1 ") + voice_file::packed_sounds + "\n";
    for (const SoundJoin& j : joins) {
        const auto before = codes.find(j.before), after = codes.find(j.after),
                   between = codes.find(j.between);
        // All three names are checked before their codes are used, because a join to a sound that
        // was never synthesized has no code to write.
        if (before == codes.end() || after == codes.end() || between == codes.end()) {
            return fail(error, std::string("a join names an unknown sound: ") + j.between);
        }
        voice.inventory += "join 3 " + std::to_string(before->second) + " " +
                           std::to_string(after->second) + " " + std::to_string(between->second) +
                           "\n";
    }
    return true;
}

// One "variant" or "carried" row: the sound's code, then its codes at every level.
std::string variant_row(const char* key, const char* name, const PitchLevels& levels,
                        const std::map<std::string, int>& codes) {
    std::string row = std::string(key) + " " + std::to_string(levels.periods.size() + 1) + " " +
                      std::to_string(codes.at(name));
    for (std::size_t level = 0; level < levels.periods.size(); ++level) {
        const std::string variant = std::string(name) + "_p" + std::to_string(level);
        // At the base level the sound itself is used, so no variant named for that level has to
        // exist; only the chosen branch is looked up.
        row +=
            " " + std::to_string(static_cast<int>(level) == levels.base_level ? codes.at(name)
                                                                              : codes.at(variant));
    }
    return row + "\n";
}

// The number words, and the intonation file: its contours, then each pitched sound's codes at
// every level.
bool make_extensions(Voice& voice, const std::map<std::string, int>& codes, std::string& error) {
    const PitchLevels& levels = voice_pitch_levels();
    const std::size_t rows = levels.sounds.size() + levels.carried.size();
    if (levels.periods.size() > static_cast<std::size_t>(pitch_level_capacity) ||
        rows > static_cast<std::size_t>(large_pitch_variant_capacity)) {
        return fail(error, "too many pitch levels or pitched sounds");
    }
    // The numbers of levels and rows are written ahead of the contours and the rows themselves.
    voice.intonation = "levels 1 " + std::to_string(levels.periods.size()) + "\n";
    voice.intonation += "variants 1 " + std::to_string(rows) + "\n";
    if (!keyed_lists(voice_intonation(), voice.intonation, error) ||
        !keyed_lists(voice_number_words(), voice.number_words, error)) {
        return false;
    }
    for (const char* name : levels.sounds) {
        voice.intonation += variant_row("variant", name, levels, codes);
    }
    for (const char* name : levels.carried) {
        voice.intonation += variant_row("carried", name, levels, codes);
    }
    return true;
}

// ---- Writing ---------------------------------------------------------------------------------

class OutFile {
public:
    explicit OutFile(const std::filesystem::path& path) : file_(std::fopen(path.c_str(), "wb")) {}
    ~OutFile() {
        if (file_ != nullptr) {
            std::fclose(file_);
        }
    }
    // A copy would hold the same FILE pointer, and both destructors would close it.
    OutFile(const OutFile&) = delete;
    OutFile& operator=(const OutFile&) = delete;

    bool ok() const { return file_ != nullptr && !failed_; }
    void write(const void* data, std::size_t size) {
        // When the file could not be opened this does nothing; ok still reports the failure
        // because the pointer is null.
        if (file_ != nullptr && std::fwrite(data, 1, size, file_) != size) {
            failed_ = true;
        }
    }
    void text(std::string_view s) { write(s.data(), s.size()); }
    bool close() {
        // fclose writes out what is still buffered, so a full disk may show only here, and its
        // result is part of the answer.
        const bool good = ok() && std::fclose(file_) == 0;
        file_ = nullptr;
        return good;
    }

private:
    std::FILE* file_;
    bool failed_ = false;
};

// A whole mono WAV file in memory, two bytes a sample. With no samples it is just the header with
// a data size of 0, which write_voice uses for the header template.
std::string wav_bytes(const std::vector<std::int16_t>& samples) {
    const WavHeader h =
        pcm_wav_header(sample_rate, 1, static_cast<std::uint32_t>(samples.size() * 2));
    std::string out(reinterpret_cast<const char*>(h.bytes), wav_header_size);
    for (std::int16_t s : samples) {
        // WAV data has the low byte first. Going through an unsigned type keeps the shift from
        // spreading the sign: -2 is 0xFFFE and gives FE, then FF.
        out += static_cast<char>(static_cast<std::uint16_t>(s) & 0xFF);
        out += static_cast<char>(static_cast<std::uint16_t>(s) >> 8);
    }
    return out;
}

bool write_text(const std::filesystem::path& path, const std::string& content) {
    OutFile f(path);
    f.text(content);
    return f.close();
}

// Every sound's WAV file, and the same files packed in one, under the names the sound list
// gives them.
bool write_sounds(const Voice& voice, const std::filesystem::path& folder) {
    const auto all_params = voice_sounds();
    std::vector<std::string> names, files;
    for (std::size_t i = 0; i < all_params.size(); ++i) {
        names.push_back(sound_path(all_params[i]));
        files.push_back(wav_bytes(voice.sounds[i]));
        if (!write_text(folder / names.back(), files.back())) {
            return false;
        }
    }
    std::vector<PackedSound> packed;
    for (std::size_t i = 0; i < names.size(); ++i) {
        packed.push_back({names[i], files[i]});
    }
    return write_text(folder / voice_file::packed_sounds, packed_sounds_bytes(packed));
}

// Two decimals are kept, so 0.8 is written as 0.80 and any finer part of a step is rounded away.
std::string format_step(double step) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.2f", step);
    return buffer;
}

// One row for each sound: its code, its path, then T with the repeat count and step, or N alone. A
// T sound played once with step 0.8 ends in "T 1 0.80". The codes must match those make_sounds
// gave out, so both count through voice_sounds() from 0.
std::string sound_list() {
    std::string out;
    const auto all_params = voice_sounds();
    for (std::size_t i = 0; i < all_params.size(); ++i) {
        out += std::to_string(i) + " " + sound_path(all_params[i]);
        if (all_params[i].kind == Kind::T) {
            out += " T " + std::to_string(all_params[i].repeats) + " " +
                   format_step(all_params[i].step);
        } else {
            out += " N";
        }
        out += "\n";
    }
    // No code is negative, so -1 can mark the end of the list.
    return out + "-1\n";
}

// The count comes first, so a reader knows where the list stops: the codes 4 and 17 become "2 4
// 17".
std::string code_list(const std::vector<int>& codes) {
    std::string out = std::to_string(codes.size());
    for (int c : codes) {
        out += " " + std::to_string(c);
    }
    return out;
}

// The space unit's codes stand first and without a text, since a blank could not be read as a
// token; the other units follow, up to END.
std::string unit_table(const Voice& voice) {
    std::string out = code_list(voice.space_codes) + "\n";
    for (const Unit& u : voice.units) {
        out += u.text + " " + code_list(u.codes) + "\n";
    }
    return out + "END\n";
}

// The count on one line, the letters parted by blanks on the next: three letters give "3" and then
// "a b c". An empty list gives 0 and a blank line.
std::string letter_tokens(const std::string& letters) {
    std::string out = std::to_string(letters.size()) + "\n";
    for (std::size_t i = 0; i < letters.size(); ++i) {
        out += (i == 0 ? "" : " ") + std::string(1, letters[i]);
    }
    return out + "\n";
}

// The follower letters come before the rows, each part led by its own count.
std::string expansion_file(const Voice& voice) {
    std::string out = letter_tokens(voice.followers);
    out += std::to_string(voice.expansions.size()) + "\n";
    for (const auto& [head, replacement] : voice.expansions) {
        out += head + " " + replacement + "\n";
    }
    return out;
}

// The first two lines carry no count, unlike the followers after them, because each holds a single
// letter at most.
std::string letter_rule_file(const Voice& voice) {
    return voice.rule_from + "\n" + voice.rule_to + "\n" + letter_tokens(voice.rule_followers);
}

std::string pair_rule_file(const Voice& voice) {
    return letter_tokens(voice.pair_from) + letter_tokens(voice.pair_to);
}

// The end is marked by a row of two tokens, the same shape as every other row, so it can be read
// as a pair before it is recognised.
std::string abbreviation_file(const Voice& voice) {
    std::string out;
    for (const auto& [text, expansion] : voice.abbreviations) {
        out += text + " " + expansion + "\n";
    }
    return out + "### ###\n";
}

// The 35 tokens of the voice configuration and the four extension files, one a line.
std::string configuration() {
    namespace vf = voice_file;
    // The tokens are written without names, so a value is known only by its place: one added,
    // dropped or moved shifts the meaning of those after it. The extension files come after the 35
    // fixed tokens.
    const std::string tokens[] = {
        "0",
        "1.0",  // timbre off, factor 1
        "0",
        "kivo.pak",  // no package file to read ...
        "1",
        "0",
        "kivo.pak",  // ... the package is built at load and not saved
        "300",
        "-1",  // utterance length; the sounds' own repeat counts
        "-0.1",
        "0",
        "1.0",  // the sounds' own transition steps, unscaled
        "10000",
        "1000000",  // work buffer and output buffer samples
        vf::sound_list,
        vf::units,
        "1",
        vf::letter_rule,
        "1",
        vf::expansions,
        "1",
        vf::space_rule,
        "1",
        vf::pair_rule,
        "1",
        vf::abbreviations,
        "0",
        "1.0",
        "0",  // speed off, factor 1; transitions on
        "0",
        "-",
        "-",  // read and ignored
        "izhod.wav",
        "0",
        "1",  // no WAV file per render; play
        vf::number_words,
        vf::intonation,  // numbers read as words; pitch by the place in the sentence
        vf::stress,      // words stressed where Bulgarian stresses them
        vf::inventory,   // more sounds than the original tables hold, and the joins
    };
    std::string out;
    for (const std::string& t : tokens) {
        out += t + "\n";
    }
    return out;
}

// A sound renamed or dropped from the table must not linger in the folder as a WAV file.
bool remove_stale_sounds(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> current;
    for (const SoundRecipe& params : voice_sounds()) {
        // Paths are compared by their text, not by the file they lead to, so these are built from
        // the same folder and sound_path that the writer uses.
        current.push_back(folder / sound_path(params));
    }
    std::error_code ec;
    for (const auto& entry :
         std::filesystem::directory_iterator(folder / voice_file::sound_folder, ec)) {
        const std::filesystem::path& path = entry.path();
        if (path.extension() == ".wav" &&
            std::find(current.begin(), current.end(), path) == current.end()) {
            std::filesystem::remove(path, ec);
        }
    }
    return !ec;
}

// Writes the gathered voice, making the folder first if needed. A failure leaves the files written
// before it in place.
bool write_voice(const Voice& voice, const std::filesystem::path& folder, std::string& error) {
    std::error_code ec;
    std::filesystem::create_directories(folder / voice_file::sound_folder, ec);
    // The error code is tested because create_directories also returns false when the folder
    // already exists, which is fine here.
    if (ec) {
        return fail(error, "cannot create " + (folder / voice_file::sound_folder).string());
    }
    // The chain stops at the first failed write. The configuration goes last, after the files it
    // names, and the stress file is skipped when there is no stress data.
    const bool ok =
        write_text(folder / voice_file::header_template, wav_bytes({})) &&
        write_sounds(voice, folder) && remove_stale_sounds(folder) &&
        write_text(folder / voice_file::sound_list, sound_list()) &&
        write_text(folder / voice_file::units, unit_table(voice)) &&
        write_text(folder / voice_file::expansions, expansion_file(voice)) &&
        write_text(folder / voice_file::letter_rule, letter_rule_file(voice)) &&
        write_text(folder / voice_file::space_rule, letter_tokens(voice.space_keep)) &&
        write_text(folder / voice_file::pair_rule, pair_rule_file(voice)) &&
        write_text(folder / voice_file::abbreviations, abbreviation_file(voice)) &&
        write_text(folder / voice_file::number_words, voice.number_words) &&
        write_text(folder / voice_file::intonation, voice.intonation) &&
        (voice.stress.empty() || write_text(folder / voice_file::stress, voice.stress)) &&
        write_text(folder / voice_file::inventory, voice.inventory) &&
        write_text(folder / voice_file::configuration, configuration());
    return ok || fail(error, "cannot write into " + folder.string());
}

}  // namespace

// Builds the whole voice into folder, or returns false with the reason in error. A null sources
// means a voice without stress data: neither source is read and voice.stress stays empty.
bool build_voice(const std::string& folder, std::string& error, const StressSources* sources) {
    Voice voice;
    std::map<std::string, int> sound_codes;
    std::map<char32_t, std::vector<int>> phonemes;
    StressData stress_data;
    // The order matters: sound codes come first, since phonemes, pitch rows, joins and the stress
    // file look sounds up by name, and units need the phonemes. Since && stops at the first false,
    // no step runs on the incomplete result of another and error keeps the first reason.
    return make_sounds(voice, sound_codes, error) && phoneme_codes(sound_codes, phonemes, error) &&
           make_units(voice, phonemes, error) && make_rules(voice, error) &&
           make_extensions(voice, sound_codes, error) &&
           make_inventory(voice, sound_codes, error) &&
           (sources == nullptr || (read_stress_sources(*sources, stress_data, error) &&
                                   stress_file(stress_data, sound_codes, voice.stress, error))) &&
           write_voice(voice, folder, error);
}
