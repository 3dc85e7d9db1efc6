// The number pass: digit strings of a folded utterance written out in the voice's number
// words (see number_words.h for what it reads and how).

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "frontend/number_words.h"
#include "frontend/text_buffer.h"

namespace {

enum class Gender { masculine, feminine, neuter };

// add_cardinal splits a value into four groups of three digits, so a higher limit would also need
// another group and another scale name.
constexpr int most_digits = 12;  // up to 999 999 999 999
// Room for two list words joined into one, as join_last does.
constexpr int derived_size = 2 * keyed_word_size;

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// In Windows-1251 the Cyrillic letters А to я fill 0xC0 to 0xFF, but Ё (0xA8) and ё (0xB8) lie
// apart and need their own tests. The cast keeps these bytes from comparing as negative where char
// is signed.
bool is_letter(char c) {
    const unsigned char b = static_cast<unsigned char>(c);
    return (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || b >= 0xC0 || b == 0xA8 || b == 0xB8;
}

void append_word(TextBuilder& out, const char* word) {
    if (out.last() != ' ' && out.last() != '\0') {
        out.append(' ');
    }
    out.append(word, std::strlen(word));
}

int digit_run(const char* text, int pos) {
    int n = 0;
    while (is_digit(text[pos + n])) {
        ++n;
    }
    return n;
}

// There is no overflow check: callers pass at most most_digits digits, which 64 bits hold easily.
std::uint64_t digits_value(const char* text, int pos, int count) {
    std::uint64_t value = 0;
    for (int k = 0; k < count; ++k) {
        value = value * 10 + static_cast<std::uint64_t>(text[pos + k] - '0');
    }
    return value;
}

// The length of the list word that stands at text with no letter right after it; 0 if none.
int word_at(const WordList& list, const char* text) {
    for (int k = 0; k < list.count; ++k) {
        const std::size_t length = std::strlen(list.words[k]);
        // A listed word that is just the start of a longer word in the text is passed over and the
        // search goes on. With "ab" and "abc" listed and "abc" in the text, "ab" fails on the
        // letter after it and "abc" matches.
        if (length > 0 && bytes_match(text, list.words[k], length) && !is_letter(text[length])) {
            return static_cast<int>(length);
        }
    }
    return 0;
}

// The words of one number, in order: pointers into the voice's lists, and at most one word
// made here (an ordinal in another gender, or a thousandth joined to its multiplier).
class Words {
public:
    // Words are kept as pointers, so the table must outlive this object. A copy of a Words with a
    // made word would still point into the first object's derived_.
    explicit Words(const NumberWords& table) : table_(table) {}

    // An index outside the list gives an empty word, which add drops, so a voice with a short list
    // loses that word and the rest of the number is still spoken.
    const char* list_word(NumberList list, int index) const {
        const WordList& l = table_.lists[list];
        return index >= 0 && index < l.count ? l.words[index] : "";
    }

    void add(const char* word) {
        if (count_ < capacity && word[0] != '\0') {
            words_[count_++] = word;
        }
    }
    void add(NumberList list, int index) { add(list_word(list, index)); }

    // The ordinal word of list at index, in gender: the masculine form with its ending
    // exchanged by the voice's endings table.
    void add_ordinal(const char* masculine, Gender gender) {
        // The stored pointer leads to derived_ itself, so a second ordinal made in the same object
        // would change the first one too.
        derive(masculine, "", gender);
        add(derived_);
    }

    // The last word joined to a masculine ordinal ("две" + "хиляден"), in gender.
    void join_last(const char* masculine, Gender gender) {
        if (count_ == 0) {
            return add_ordinal(masculine, gender);
        }
        // The copy lets derive overwrite derived_ even if the last word already points there. The
        // joined word then replaces the last one, so for 22 000 as an ordinal the word for 2 is
        // joined and the word for 20 stays apart.
        char joined[derived_size];
        std::snprintf(joined, sizeof joined, "%s", words_[count_ - 1]);
        derive(joined, masculine, gender);
        words_[count_ - 1] = derived_;
    }

    // The words, apart from the text around them by one space.
    void write(TextBuilder& out, char next) const {
        for (int k = 0; k < count_; ++k) {
            append_word(out, words_[k]);
        }
        // A space or punctuation mark after the number already separates it; "5kg" needs a space
        // added before the "k".
        if (is_letter(next) || is_digit(next)) {
            out.append(' ');
        }
    }

    bool empty() const { return count_ == 0; }

private:
    void derive(const char* first, const char* second, Gender gender) {
        std::snprintf(derived_, sizeof derived_, "%s%s", first, second);
        if (gender == Gender::masculine) {
            return;
        }
        const WordList& endings = table_.lists[list_endings];
        const std::size_t length = std::strlen(derived_);
        // Endings come in threes: a masculine ending, then its feminine and neuter replacements.
        // The first masculine ending that fits is used, so a longer one must be listed before a
        // shorter one that it ends with. When none fits, the word keeps its masculine form.
        for (int k = 0; k + 2 < endings.count; k += 3) {
            const char* from = endings.words[k];
            const char* to = endings.words[k + (gender == Gender::feminine ? 1 : 2)];
            const std::size_t n = std::strlen(from);
            // The size test counts the stem that stays plus the new ending, so strcpy cannot run
            // past derived_; a replacement too long for it is skipped and the next row is tried.
            if (n <= length && std::strcmp(derived_ + length - n, from) == 0 &&
                length - n + std::strlen(to) < sizeof derived_) {
                std::strcpy(derived_ + length - n, to);
                return;
            }
        }
    }

    static constexpr int capacity = 64;
    const NumberWords& table_;
    const char* words_[capacity] = {};
    int count_ = 0;
    char derived_[derived_size] = {};
};

// Left at its defaults, this asks for a cardinal in the plain counting form, with 1 and 2 taken
// from list_digits.
struct Form {
    bool ordinal = false;
    Gender gender = Gender::neuter;
};

// The parts of 1 to 999: hundreds, tens or a teen, units; how many words they make.
int part_count(int value) {
    // Ten to nineteen make one part, and ten needs the range test because its last digit is 0: 110
    // gives 1 + 0 + 1 = 2, and 345 gives 1 + 1 + 1 = 3.
    const int rest = value % 100;
    return (value >= 100) + (rest >= 20) + (rest % 10 != 0 || (rest >= 10 && rest < 20));
}

void add_units(Words& words, int digit, Form form, bool last) {
    if (last && form.ordinal) {
        return words.add_ordinal(words.list_word(list_ordinals, digit - 1), form.gender);
    }
    // Only 1 and 2 change with gender in a cardinal; 3 to 9 come from list_digits in every form.
    // The gender lists and the ordinals start at one, list_digits at zero, hence the different
    // indexes.
    if (digit <= 2 && form.gender == Gender::masculine) {
        return words.add(list_masculine, digit - 1);
    }
    if (digit <= 2 && form.gender == Gender::feminine) {
        return words.add(list_feminine, digit - 1);
    }
    words.add(list_digits, digit);
}

// 1 to 999; "и" before the last of two or more words.
void add_group(Words& words, int value, Form form) {
    const int parts = part_count(value);
    int done = 0;
    // Must be called once per part, before that part's word is added, since it puts the joining
    // word in front of the last part. For 345 the third call adds it before the 5; for 300 there
    // is a single part and no joining word.
    auto next = [&]() {
        ++done;
        if (done == parts && parts >= 2) {
            words.add(list_and, 0);
        }
        return done == parts;
    };
    const int hundreds = value / 100;
    const int rest = value % 100;
    if (hundreds > 0) {
        const bool last = next();
        // The hundreds are last just when nothing follows them. In an ordinal only the last part
        // is inflected: 300 uses list_ordinal_hundreds, while 345 takes cardinal words for 300 and
        // 40 and an ordinal for 5.
        if (last && form.ordinal) {
            words.add_ordinal(words.list_word(list_ordinal_hundreds, hundreds - 1), form.gender);
        } else {
            words.add(list_hundreds, hundreds - 1);
        }
    }
    if (rest >= 10 && rest < 20) {
        const bool last = next();
        if (last && form.ordinal) {
            words.add_ordinal(words.list_word(list_ordinal_teens, rest - 10), form.gender);
        } else {
            words.add(list_teens, rest - 10);
        }
        // The teen's word already covers its last digit; going on would add the word for 5 after
        // the one for 15.
        return;
    }
    if (rest >= 20) {
        const bool last = next();
        if (last && form.ordinal) {
            words.add_ordinal(words.list_word(list_ordinal_tens, rest / 10 - 2), form.gender);
        } else {
            words.add(list_tens, rest / 10 - 2);
        }
    }
    if (rest % 10 != 0) {
        const bool last = next();
        add_units(words, rest % 10, form, last);
    }
}

void add_scale(Words& words, int scale, int value, bool last, Form form) {
    const NumberList name = scale == 1 ? list_thousand : scale == 2 ? list_million : list_billion;
    // This is the gender of the scale's name, which picks the words for 1 and 2 that count it. The
    // number's own gender, form.gender, matters here just for the ending of an ordinal.
    const Gender gender = scale == 1 ? Gender::feminine : Gender::masculine;
    const char* ordinal = words.list_word(list_ordinal_scales, scale - 1);
    if (last && form.ordinal) {
        // 1 000 as an ordinal is the scale's ordinal alone, without a word for 1; 5 000 is the
        // word for 5 joined to it.
        if (value == 1) {
            return words.add_ordinal(ordinal, form.gender);
        }
        add_group(words, value, {false, gender});
        return words.join_last(ordinal, form.gender);
    }
    // A single thousand is said without the word for 1. A single million gets that word and the
    // singular name at index 0; any other count, 21 included, takes the plural at index 1.
    if (value == 1 && scale == 1) {
        return words.add(name, 0);
    }
    add_group(words, value, {false, gender});
    words.add(name, value == 1 ? 0 : 1);
}

void add_cardinal(Words& words, std::uint64_t value, Form form) {
    // Zero is handled apart because the search below for the lowest nonzero group would run off
    // the array. It has one word, whatever form is asked for.
    if (value == 0) {
        return words.add(list_digits, 0);
    }
    int groups[4];  // units, thousands, millions, billions
    for (int& group : groups) {
        group = static_cast<int>(value % 1000);
        value /= 1000;
    }
    int lowest = 0;
    while (groups[lowest] == 0) {
        ++lowest;
    }
    const int nonzero = (groups[0] != 0) + (groups[1] != 0) + (groups[2] != 0) + (groups[3] != 0);
    for (int s = 3; s >= 0; --s) {
        if (groups[s] == 0) {
            continue;
        }
        const bool last = s == lowest;
        // A last group of one part has no joining word of its own, so it gets one here: 2 005 and
        // 1 100 do. In 2 025 add_group puts it between 20 and 5, and 2 000 has no earlier group to
        // join to.
        if (last && nonzero >= 2 && part_count(groups[s]) == 1) {
            words.add(list_and, 0);
        }
        if (s == 0) {
            // The caller's gender reaches the units group directly; the higher groups agree with
            // their scale's name instead.
            add_group(words, groups[s], form);
        } else {
            add_scale(words, s, groups[s], last, form);
        }
    }
}

void add_digit_by_digit(Words& words, const char* text, int pos, int count) {
    for (int k = 0; k < count; ++k) {
        words.add(list_digits, text[pos + k] - '0');
    }
}

// Digits after a decimal comma: its leading zeros one by one, then the rest as a number.
void add_fraction(Words& words, const char* text, int pos, int count) {
    int zeros = 0;
    while (zeros < count && text[pos + zeros] == '0') {
        words.add(list_digits, 0);
        ++zeros;
    }
    // The limit applies to the digits left after the zeros. "05" gives zero and five, "50" gives
    // fifty, and "00" gives two zeros with nothing left to add.
    if (count - zeros > most_digits) {
        add_digit_by_digit(words, text, pos + zeros, count - zeros);
    } else if (zeros < count) {
        add_cardinal(words, digits_value(text, pos + zeros, count - zeros), {});
    }
}

// An integer at pos, with groups of three digits joined by one kind of separator.
struct Integer {
    std::uint64_t value = 0;
    int end = 0;
    bool digitwise = false;  // too long, or a leading zero
};

Integer read_integer(const char* text, int pos) {
    Integer n;
    const int run = digit_run(text, pos);
    n.end = pos + run;
    // A lone "0" is still a number, but "007" is read digit by digit. The value stays 0 then, so
    // callers must test digitwise before using it.
    if (run > most_digits || (run >= 2 && text[pos] == '0')) {
        n.digitwise = true;
        return n;
    }
    n.value = digits_value(text, pos, run);
    int digits = run;
    const char separator = text[n.end];
    // Grouping needs a first group of one to three digits, so "1234 567" is two numbers. The
    // separator found here must be repeated: "1.234 567" ends after "1.234".
    if (run > 3 || (separator != ' ' && separator != '.')) {
        return n;
    }
    // A further group must have exactly three digits, so "5 1234" is not joined. "1 234 567" grows
    // from 1 to 1234 to 1234567, and end moves four places each time.
    while (text[n.end] == separator && digit_run(text, n.end + 1) == 3 &&
           digits + 3 <= most_digits) {
        n.value = n.value * 1000 + digits_value(text, n.end + 1, 3);
        n.end += 4;
        digits += 3;
    }
    return n;
}

class NumberReader {
public:
    NumberReader(const NumberWords& table, const char* text, TextBuilder& out)
        : table_(table), text_(text), out_(out) {}

    // Reads the number that starts at pos and returns the position after it.
    int read(int pos) {
        int end = 0;
        // The date goes first because read_number would take the day alone and leave the month and
        // year to be read as separate numbers.
        if (!read_date(pos, end)) {
            end = read_number(pos);
        }
        return end;
    }

private:
    const WordList& list(NumberList l) const { return table_.lists[l]; }

    // At most one space is skipped, so a year word, month or noun further off has no effect on the
    // number.
    int after_space(int pos) const { return text_[pos] == ' ' ? pos + 1 : pos; }

    bool year_follows(int pos) const {
        return word_at(list(list_year_words), text_ + after_space(pos)) > 0;
    }

    // A month's name, or its first three letters or more and a full stop, after pos.
    bool month_follows(int pos) const {
        const char* at = text_ + after_space(pos);
        int letters = 0;
        while (is_letter(at[letters])) {
            ++letters;
        }
        const WordList& months = list(list_months);
        for (int k = 0; k < months.count && letters >= 3; ++k) {
            const char* name = months.words[k];
            const std::size_t length = std::strlen(name);
            // The letters in the text must begin the listed name, and a shortened name needs its
            // full stop: with "декември" listed, "дек." is accepted and "дек" is not.
            if (static_cast<std::size_t>(letters) <= length &&
                bytes_match(at, name, static_cast<std::size_t>(letters)) &&
                (static_cast<std::size_t>(letters) == length || at[letters] == '.')) {
                return true;
            }
        }
        return false;
    }

    // The gender a listed noun after pos gives the number; the counting form otherwise.
    Gender noun_gender(int pos) const {
        const char* at = text_ + after_space(pos);
        // A noun found in both lists counts as masculine, since that list is searched first.
        if (word_at(list(list_masculine_nouns), at) > 0) {
            return Gender::masculine;
        }
        if (word_at(list(list_feminine_nouns), at) > 0) {
            return Gender::feminine;
        }
        return Gender::neuter;
    }

    // "-ри", "-ва", "-то": an ordinal in the suffix's gender. Moves end past the suffix.
    bool ordinal_suffix(int& end, Gender& gender) const {
        if (text_[end] != '-') {
            return false;
        }
        const NumberList lists[] = {list_masculine_suffixes, list_feminine_suffixes,
                                    list_neuter_suffixes};
        const Gender genders[] = {Gender::masculine, Gender::feminine, Gender::neuter};
        for (int k = 0; k < 3; ++k) {
            // word_at refuses a suffix with more letters after it. On failure end and gender are
            // left alone, so read_number can go on to its other tests from the same place.
            const int length = word_at(list(lists[k]), text_ + end + 1);
            if (length > 0) {
                end += 1 + length;
                gender = genders[k];
                return true;
            }
        }
        return false;
    }

    int read_number(int pos) {
        Words words(table_);
        const Integer n = read_integer(text_, pos);
        int end = n.end;
        if (n.digitwise) {
            add_digit_by_digit(words, text_, pos, end - pos);
            words.write(out_, text_[end]);
            return end;
        }
        Form form;
        // The digit must follow the comma directly: "3,5" is a decimal, while in "3, 5" the comma
        // is left as punctuation between two numbers. Both parts of a decimal are read in the
        // counting form, whatever noun follows.
        if (text_[end] == ',' && is_digit(text_[end + 1])) {
            const int fraction = digit_run(text_, end + 1);
            add_cardinal(words, n.value, {});
            words.add(list_point, 0);
            words.add(list_and, 0);
            add_fraction(words, text_, end + 1, fraction);
            words.write(out_, text_[end + 1 + fraction]);
            return end + 1 + fraction;
        }
        // The order sets the priority: a written suffix decides before the following word is
        // looked at, then a year word, then a month, then a listed noun. The month test is limited
        // to 1 to 31 so that larger numbers before a month's name are not taken for days.
        if (ordinal_suffix(end, form.gender)) {
            form.ordinal = true;
        } else if (year_follows(end)) {
            form = {true, Gender::feminine};
        } else if (n.value >= 1 && n.value <= 31 && month_follows(end)) {
            form = {true, Gender::masculine};
        } else {
            form.gender = noun_gender(end);
        }
        add_cardinal(words, n.value, form);
        const int times = times_letter(end);
        if (times > 0) {
            words.add(list_times, 0);
            end += times;
        }
        words.write(out_, text_[end]);
        return end;
    }

    // The length of a letter standing for "times" between two numbers at pos; 0 if none.
    int times_letter(int pos) const {
        const WordList& letters = list(list_times_letters);
        for (int k = 0; k < letters.count; ++k) {
            const std::size_t length = std::strlen(letters.words[k]);
            // A digit must stand right after the letter, so the first letter of an ordinary word
            // is not taken for "times". In "2x3" with "x" listed, reading resumes at the 3, which
            // becomes a number of its own.
            if (length > 0 && bytes_match(text_ + pos, letters.words[k], length) &&
                is_digit(text_[pos + static_cast<int>(length)])) {
                return static_cast<int>(length);
            }
        }
        return 0;
    }

    // "22.12.2026" or "1.5.24": the day, the month's name and the year, with the year word
    // unless one follows.
    bool read_date(int pos, int& end) {
        const int day_digits = digit_run(text_, pos);
        if (day_digits > 2 || text_[pos + day_digits] != '.') {
            return false;
        }
        const int month_at = pos + day_digits + 1;
        const int month_digits = digit_run(text_, month_at);
        if (month_digits < 1 || month_digits > 2 || text_[month_at + month_digits] != '.') {
            return false;
        }
        const int year_at = month_at + month_digits + 1;
        const int year_digits = digit_run(text_, year_at);
        const std::uint64_t day = digits_value(text_, pos, day_digits);
        const std::uint64_t month = digits_value(text_, month_at, month_digits);
        // Everything is checked before the first write, so a refusal leaves out_ and end untouched
        // and read can fall back to read_number. The test for twelve months also covers the index
        // month - 1 below.
        if ((year_digits != 2 && year_digits != 4) || day < 1 || day > 31 || month < 1 ||
            month > 12 || list(list_months).count < 12) {
            return false;
        }
        end = year_at + year_digits;
        Words day_words(table_);  // each ordinal its own words: one made word apiece
        add_cardinal(day_words, day, {true, Gender::masculine});
        day_words.add(list(list_months).words[month - 1]);
        day_words.write(out_, ' ');
        Words year_words(table_);
        // The year is read as one ordinal: 2026 gives the feminine 2, the plural of thousand, 20,
        // the joining word and the feminine ordinal of 6. A two-digit year is read as written,
        // without a century.
        add_cardinal(year_words, digits_value(text_, year_at, year_digits),
                     {true, Gender::feminine});
        if (!year_follows(end)) {
            year_words.add(list_year, 0);
        }
        year_words.write(out_, text_[end]);
        return true;
    }

    const NumberWords& table_;
    const char* text_;
    TextBuilder& out_;
};

// A minus: a hyphen before a digit that follows no letter or digit.
bool is_minus(const char* text, int pos) {
    return text[pos] == '-' && is_digit(text[pos + 1]) &&
           (pos == 0 || (!is_letter(text[pos - 1]) && !is_digit(text[pos - 1])));
}

}  // namespace

bool read_numbers(const SpeechEngine& engine, char* text, int capacity) {
    const NumberWords& table = engine.text.number_words;
    // The reader looks at the bytes around a number, so text must stay as it was until the whole
    // result is built; copy_to then puts it back and its result is returned.
    TextBuilder out(capacity);
    NumberReader reader(table, text, out);
    for (int pos = 0; text[pos] != '\0';) {
        if (is_minus(text, pos)) {
            // Only the hyphen is consumed here. The digit after it starts a number on the next
            // turn, and append_word sets the two words apart.
            append_word(out,
                        table.lists[list_minus].count > 0 ? table.lists[list_minus].words[0] : "");
            pos += 1;
        } else if (is_digit(text[pos]) && (pos == 0 || !is_digit(text[pos - 1]))) {
            // read takes at least the digit at pos, so the loop moves forward on every turn.
            pos = reader.read(pos);
        } else {
            out.append(text[pos]);
            pos += 1;
        }
    }
    return out.copy_to(text);
}
