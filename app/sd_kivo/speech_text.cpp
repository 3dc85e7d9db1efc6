/*
 * Prepares message text for the front end in two separate steps. expand_for_speech stays in UTF-8
 * and either spells each character or puts names in place of the signs the mode speaks;
 * front_end_text then converts UTF-8 to Windows-1251 bytes. key_text handles key names and shares
 * the spelling tables with the first step. All three walk the text with decode_utf8, which moves
 * the position past the character it reads.
 */
#include "app/sd_kivo/speech_text.h"

#include <cstdint>

#include "platform/cp1251.h"
#include "platform/utf8.h"

namespace {

struct SignName {
    char32_t sign;
    // Compared with >=, so it relies on PunctuationMode being declared from none up to all: a sign
    // marked some is also spoken in most and all.
    PunctuationMode from;  // the least mode that speaks it
    const char* name;
};

constexpr SignName sign_names[] = {
    {U'@', PunctuationMode::some, "кльомба"},
    {U'#', PunctuationMode::some, "диез"},
    {U'$', PunctuationMode::some, "долар"},
    {U'%', PunctuationMode::some, "процент"},
    {U'&', PunctuationMode::some, "амперсанд"},
    {U'*', PunctuationMode::some, "звездичка"},
    {U'+', PunctuationMode::some, "плюс"},
    {U'=', PunctuationMode::some, "равно"},
    {U'/', PunctuationMode::some, "наклонена черта"},
    {U'\\', PunctuationMode::some, "обратна наклонена черта"},
    {U'|', PunctuationMode::some, "вертикална черта"},
    {U'~', PunctuationMode::some, "тилда"},
    {U'^', PunctuationMode::some, "карет"},
    {U'_', PunctuationMode::some, "долна черта"},
    {U'<', PunctuationMode::some, "по-малко"},
    {U'>', PunctuationMode::some, "по-голямо"},
    {U'[', PunctuationMode::some, "лява квадратна скоба"},
    {U']', PunctuationMode::some, "дясна квадратна скоба"},
    {U'{', PunctuationMode::some, "лява фигурна скоба"},
    {U'}', PunctuationMode::some, "дясна фигурна скоба"},
    {U'€', PunctuationMode::some, "евро"},
    {U'№', PunctuationMode::some, "номер"},
    {U'§', PunctuationMode::some, "параграф"},
    {U'"', PunctuationMode::most, "кавички"},
    {U'„', PunctuationMode::most, "кавички"},
    {U'“', PunctuationMode::most, "кавички"},
    {U'”', PunctuationMode::most, "кавички"},
    {U'«', PunctuationMode::most, "кавички"},
    {U'»', PunctuationMode::most, "кавички"},
    {U'\'', PunctuationMode::most, "апостроф"},
    {U'`', PunctuationMode::most, "обратен апостроф"},
    {U'(', PunctuationMode::most, "лява скоба"},
    {U')', PunctuationMode::most, "дясна скоба"},
    {U'-', PunctuationMode::most, "тире"},
    {U'–', PunctuationMode::most, "тире"},
    {U'—', PunctuationMode::most, "тире"},
    {U'.', PunctuationMode::all, "точка"},
    {U',', PunctuationMode::all, "запетая"},
    {U'!', PunctuationMode::all, "удивителна"},
    {U'?', PunctuationMode::all, "въпросителна"},
    {U';', PunctuationMode::all, "точка и запетая"},
    {U':', PunctuationMode::all, "двоеточие"},
    {U'…', PunctuationMode::all, "многоточие"},
};

// Scans the table in order and returns a pointer into it, which stays valid for the whole run; a
// sign without an entry gives nullptr.
const SignName* find_sign(char32_t cp) {
    for (const SignName& sign : sign_names) {
        if (sign.sign == cp) {
            return &sign;
        }
    }
    return nullptr;
}

// Names of the Bulgarian letters а to я, as they are spelled.
constexpr const char* letter_names[32] = {
    "а",  "бъ", "въ", "гъ", "дъ", "е",  "жъ", "зъ", "и",  "и кратко", "къ",
    "лъ", "мъ", "нъ", "о",  "пъ", "ръ", "съ", "тъ", "у",  "фъ",       "хъ",
    "цъ", "чъ", "шъ", "щъ", "ер голям", "ы", "ер малък", "э", "ю", "я"};

constexpr const char* latin_names[26] = {
    "ей", "би", "си", "ди", "и",  "еф",       "джи", "ейч", "ай", "джей", "кей", "ел",  "ем",
    "ен", "оу", "пи", "кю", "ар", "ес",       "ти",  "ю",   "ви", "дабъл ю", "екс", "уай", "зед"};

// One character as spelling names it; empty for white space.
std::string spelled(char32_t cp) {
    // Capitals are moved onto the small letters first, so one table serves both: Б becomes б,
    // which is index 1, "бъ". The table needs all 32 entries in code point order; ы and э keep
    // their places although Bulgarian does not use them, or ю and я would be read wrongly.
    if (cp >= U'А' && cp <= U'Я') {
        cp += U'а' - U'А';
    }
    if (cp >= U'а' && cp <= U'я') {
        return letter_names[cp - U'а'];
    }
    if (cp >= U'A' && cp <= U'Z') {
        cp += U'a' - U'A';
    }
    if (cp >= U'a' && cp <= U'z') {
        return latin_names[cp - U'a'];
    }
    if (cp == U' ' || cp == U'\t' || cp == U'\n' || cp == U'\r') {
        return {};
    }
    if (const SignName* sign = find_sign(cp)) {
        return sign->name;
    }
    std::string text;
    // A replacement character gives an empty name, which the callers treat as nothing to say. Any
    // other character without a name is returned as itself.
    if (cp != replacement_character) {
        append_utf8(text, cp);
    }
    return text;
}

// The marks that must survive after their spoken name. A colon or an ellipsis is not among them,
// so its name is followed by a space instead.
bool ends_utterance(char32_t cp) {
    return cp == U'!' || cp == U')' || cp == U',' || cp == U'.' || cp == U';' || cp == U'?';
}

}  // namespace

std::string expand_for_speech(std::string_view utf8, PunctuationMode mode, bool spelling) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t at = 0;
    while (at < utf8.size()) {
        const std::size_t start = at;
        const char32_t cp = decode_utf8(utf8, at);
        // Spelling ignores the punctuation mode: "Аб" becomes "а, бъ, ". White space has an empty
        // name and adds no comma of its own.
        if (spelling) {
            const std::string name = spelled(cp);
            if (!name.empty()) {
                out += name;
                out += ", ";
            }
            continue;
        }
        const SignName* sign = find_sign(cp);
        // With mode some, "5%" becomes "5 процент "; with mode all, "да." becomes "да точка.". A
        // sign below its mode falls to the other branch and is copied with its original bytes.
        if (sign != nullptr && mode >= sign->from && mode != PunctuationMode::none) {
            out += ' ';
            out += sign->name;
            // The mark keeps its place, so utterances are still cut where the text has them.
            out += ends_utterance(cp) ? utf8.substr(start, at - start) : std::string_view(" ");
        } else {
            out.append(utf8.substr(start, at - start));
        }
    }
    return out;
}

std::string front_end_text(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t at = 0;
    while (at < utf8.size()) {
        const char32_t cp = decode_utf8(utf8, at);
        // This must come before the conversion, since Windows-1251 has the control characters too
        // and would let them through.
        if (cp < 0x20 || cp == 0x7F) {
            out += ' ';
            continue;
        }
        const unsigned char byte = unicode_to_cp1251(cp);
        // The converter answers '?' for a character it lacks, so a real question mark has to be
        // told apart by its code point. Either way exactly one byte is added for each decoded
        // character.
        const bool lacking = byte == '?' && cp != U'?';
        out += lacking ? speech_byte(cp) : static_cast<char>(byte);
    }
    return out;
}

std::string key_text(std::string_view key) {
    // The space key needs its own answer because spelled gives an empty text for white space.
    if (key == "space") {
        return "интервал";
    }
    std::size_t at = 0;
    if (!key.empty()) {
        const char32_t first = decode_utf8(key, at);
        // The key is a single character when decoding the first one used up all its bytes: "ж"
        // takes two of two, while "shift_a" takes one of seven and goes on to become "shift a". So
        // "_" alone is named as a sign, not turned into a space. An empty key gives an empty text.
        if (at == key.size()) {
            return spelled(first);
        }
    }
    std::string text(key);
    for (char& c : text) {
        if (c == '_') {
            c = ' ';
        }
    }
    return text;
}
