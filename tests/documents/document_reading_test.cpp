/*
 * Checks how a file's bytes become editor text, first the steps that work in memory and then
 * read_document_file over files in a temporary folder. A MIK file goes through text mode reading,
 * which drops a CR before LF and ends at Ctrl-Z, and has 0x80..0xBF raised by 0x40. With the other
 * codes line ends and Ctrl-Z stay, and the content decides between UTF-8 and Windows-1251. On both
 * ways a zero byte ends the text, and the result tells a missing file from an unreadable or a
 * refused one.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "documents/document_file.h"
#include "documents/mik_conversion.h"
#include "documents/text_mode_reading.h"
#include "platform/cp1251.h"
#include "tests/support/temp_folder.h"
#include "tests/support/unprivileged.h"

TEST(MikConversion, RaisesOnlyTheBytesFrom80ToBF) {
    // An unsigned char counter would wrap from 255 to 0 and the loop would not end.
    for (int b = 0; b < 256; ++b) {
        // Bytes from 0xC0 up stay put, so 0x80 and 0xC0 both come out as 0xC0 and the conversion
        // cannot be undone.
        int expected = b >= 0x80 && b <= 0xBF ? b + 0x40 : b;
        EXPECT_EQ(mik_to_cp1251(static_cast<unsigned char>(b)), expected) << "byte " << b;
    }
}

TEST(MikConversion, LandsMikLettersOnTheirWindows1251Places) {
    // MIK А..Я are 0x80..0x9F and а..я are 0xA0..0xBF.
    std::string text = "\x80\x9F\xA0\xBF";
    convert_mik_to_cp1251(text);
    EXPECT_EQ(cp1251_to_utf8(text), "АЯая");
}

TEST(TextModeReading, DropsCrBeforeLfAndEndsAtCtrlZ) {
    struct Case {
        // Some literals are split after \x1A because a following c or a would be taken in as a
        // further hex digit of the escape.
        std::string raw;
        std::string delivered;
    } cases[] = {
        {"a\r\nb", "a\nb"},
        {"a\rb", "a\rb"},
        {"a\r\r\nb", "a\r\nb"},
        {"a\n\rb", "a\n\rb"},
        {"end\r", "end\r"},
        {"ab\x1A"
         "cd",
         "ab"},
        {"\x1A"
         "all gone",
         ""},
        {"a\r\x1A\n", "a\r"},
        {std::string("a\0b\r\n", 5), std::string("a\0b\n", 4)},
        {"", ""},
    };
    for (Case& c : cases) {
        // A CR before Ctrl-Z stays even if an LF comes after: the text ends at Ctrl-Z, so that LF
        // does not count. Of two CRs before an LF one goes.
        std::string bytes = c.raw;
        apply_text_mode(bytes);
        EXPECT_EQ(bytes, c.delivered) << testing::PrintToString(c.raw);
    }
}

TEST(DocumentReading, ReadsEachCodeAsItsFilesWereWritten) {
    TempFolder folder;
    struct Case {
        const char* name;
        std::string bytes;
        TextCode code;
        // Refusal of an empty MIK file goes by the file and not by the text it yields: a file that
        // starts with Ctrl-Z also gives "" yet counts as read.
        DocumentReadResult result;
        std::string text;
    } cases[] = {
        {"empty.txt", "", kTextCodeCp1251, DocumentReadResult::read, ""},
        {"empty.mik", "", kTextCodeMik, DocumentReadResult::refused, ""},
        {"crlf.txt",
         "a\r\nb\x1A"
         "c",
         kTextCodeCp1251, DocumentReadResult::read,
         "a\r\nb\x1A"
         "c"},
        {"crlf.mik", "\x80\r\n\xA0\x1A\x81", kTextCodeMik, DocumentReadResult::read, "\xC0\n\xE0"},
        {"upper.mik", "\xC0\xFF\x7F", kTextCodeMik, DocumentReadResult::read, "\xC0\xFF\x7F"},
        {"zero.txt", std::string("\xC0\xE7\0tail", 7), kTextCodeCp1251, DocumentReadResult::read,
         "\xC0\xE7"},
        {"zero.mik", std::string("\x80\0\x81", 3), kTextCodeMik, DocumentReadResult::read, "\xC0"},
        {"ctrlz-first.mik",
         "\x1A"
         "x",
         kTextCodeMik, DocumentReadResult::read, ""},
        {"bytes.txt", "\x80\xBF", 0, DocumentReadResult::read, "\x80\xBF"},
    };
    for (Case& c : cases) {
        DocumentRead got = read_document_file(folder.write(c.name, c.bytes), c.code);
        EXPECT_EQ(got.result, c.result) << c.name;
        EXPECT_EQ(got.text, c.text) << c.name;
    }
}

TEST(DocumentReading, RefusesWhatCannotOrMayNotBeRead) {
    TempFolder folder;
    std::string big = folder.path("big.txt");
    // As many characters as the editor holds open; one more is refused.
    std::filesystem::resize_file(folder.write("big.txt", ""), kMaxDocumentBytes + 1);
    std::string just_fits = folder.path("fits.txt");
    // This file holds nothing but zero bytes, and so does big.txt: the limit takes in the whole
    // file even though the text would end at the first byte.
    std::filesystem::resize_file(folder.write("fits.txt", ""), kMaxDocumentBytes);
    // In UTF-8 the limit counts characters, not bytes: Cyrillic takes two bytes each.
    std::string cyrillic_fits = folder.write("cyrillic fits.txt", "");
    std::string cyrillic_big = folder.write("cyrillic big.txt", "");
    {
        std::string text;
        text.reserve(2 * kMaxDocumentBytes + 2);
        for (std::uint64_t i = 0; i < kMaxDocumentBytes; ++i) {
            // Two bytes for a letter: cyrillic fits.txt takes 2 * kMaxDocumentBytes bytes and is
            // still read, while one letter more is refused.
            text += "ж";
        }
        folder.write("cyrillic fits.txt", text);
        folder.write("cyrillic big.txt", text + "ж");
    }
    std::string sub = folder.path("sub");
    ::mkdir(sub.c_str(), 0755);
    std::string long_path = folder.root() + "/" + std::string(kMaxPathBytes, 'x');
    long_path.resize(kMaxPathBytes + 1);
    struct Case {
        std::string path;
        TextCode code;
        // A directory is unreadable under Windows-1251 but refused under MIK; a missing file gives
        // no_file for both.
        DocumentReadResult result;
    } cases[] = {
        {folder.path("missing.txt"), kTextCodeCp1251, DocumentReadResult::no_file},
        {folder.path("missing.txt"), kTextCodeMik, DocumentReadResult::no_file},
        {"", kTextCodeCp1251, DocumentReadResult::no_file},
        {big, kTextCodeCp1251, DocumentReadResult::refused},
        {big, kTextCodeMik, DocumentReadResult::refused},
        {just_fits, kTextCodeCp1251, DocumentReadResult::read},
        {cyrillic_fits, kTextCodeCp1251, DocumentReadResult::read},
        {cyrillic_big, kTextCodeCp1251, DocumentReadResult::refused},
        {sub, kTextCodeCp1251, DocumentReadResult::unreadable},
        {sub, kTextCodeMik, DocumentReadResult::refused},
        {long_path, kTextCodeCp1251, DocumentReadResult::refused},
        {"/dev/null", kTextCodeCp1251, DocumentReadResult::unreadable},
    };
    for (Case& c : cases) {
        EXPECT_EQ(read_document_file(c.path, c.code).result, c.result) << c.path;
    }
}

TEST(DocumentReading, AFileWithoutReadPermission) {
    TempFolder folder;
    std::string secret = folder.write("secret.txt", "secret");
    ::chmod(secret.c_str(), 0);
    ::chmod(folder.root().c_str(), 0755);
    // Root reads files whatever their mode, so the check runs without privileges; the folder is
    // opened to others so that the file's own mode 0 is what stops the read.
    EXPECT_EQ(as_unprivileged([&] {
                  return read_document_file(secret, kTextCodeCp1251).result ==
                             DocumentReadResult::unreadable &&
                         read_document_file(secret, kTextCodeMik).result ==
                             DocumentReadResult::refused;
              }),
              true);
}

TEST(DocumentReading, NamesAreWindows1251AndFilesUtf8) {
    TempFolder folder;
    folder.write("свитък.txt", "text");
    // The file on disk has a UTF-8 name, while read_document_file takes the path in Windows-1251
    // and has to convert it to find the file.
    std::string path = folder.root() + "/" + utf8_to_cp1251("свитък.txt");
    DocumentRead got = read_document_file(path, kTextCodeCp1251);
    EXPECT_EQ(got.result, DocumentReadResult::read);
    EXPECT_EQ(got.text, "text");
}

TEST(DocumentReading, RecognisesUtf8ByItsMarkOrItsMultiByteSequences) {
    TempFolder folder;
    struct Case {
        const char* name;
        std::string bytes;
        // asked is the caller's code, and code the one the reader settled on. ASCII proves
        // nothing, so asked stands; bytes that are not UTF-8 turn an asked UTF-8 into
        // Windows-1251; an asked MIK is kept even for UTF-8 bytes, so Ж, bytes D0 96, comes out as
        // D0 D6.
        TextCode asked;
        TextCode code;
        bool mark;
        std::string text;
    } cases[] = {
        {"mark.txt", "\xEF\xBB\xBFplain", kTextCodeCp1251, kTextCodeUtf8, true, "plain"},
        {"mark only.txt", "\xEF\xBB\xBF", kTextCodeCp1251, kTextCodeUtf8, true, ""},
        // Read as UTF-8 the broken bytes would be lost; as Windows-1251 every byte stays.
        {"mark before no utf-8.txt", "\xEF\xBB\xBF\xCD\xCE", kTextCodeUtf8, kTextCodeCp1251, false,
         "\xEF\xBB\xBF\xCD\xCE"},
        {"cyrillic.txt", "Здравей, Ω 😀\r\n", kTextCodeCp1251, kTextCodeUtf8, false,
         "Здравей, Ω 😀\r\n"},
        {"ascii.txt", "plain\n", kTextCodeCp1251, kTextCodeCp1251, false, "plain\n"},
        {"ascii as utf-8.txt", "plain\n", kTextCodeUtf8, kTextCodeUtf8, false, "plain\n"},
        {"windows-1251.txt", "\xC7\xE4\xF0\xE0\xE2\xE5\xE9", kTextCodeCp1251, kTextCodeCp1251,
         false, "\xC7\xE4\xF0\xE0\xE2\xE5\xE9"},
        {"windows-1251 asked as utf-8.txt", "\xC0\xE7", kTextCodeUtf8, kTextCodeCp1251, false,
         "\xC0\xE7"},
        {"almost utf-8.txt", "Ж\xD0", kTextCodeCp1251, kTextCodeCp1251, false, "Ж\xD0"},
        {"utf-8 bytes in a mik file.mik", "Ж", kTextCodeMik, kTextCodeMik, false, "\xD0\xD6"},
        {"zero.txt", std::string("Ж\0tail", 7), kTextCodeCp1251, kTextCodeUtf8, false, "Ж"},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        DocumentRead got = read_document_file(folder.write(c.name, c.bytes), c.asked);
        EXPECT_EQ(got.result, DocumentReadResult::read);
        EXPECT_EQ(got.code, c.code);
        EXPECT_EQ(got.byte_order_mark, c.mark);
        EXPECT_EQ(got.text, c.text);
    }
}
