// The edit control over the real Qt widget: the byte image, positions, lines and streaming.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QScrollBar>
#include <QTest>
#include <string>
#include <vector>

#include "platform/cp1251.h"
#include "platform/qt/qt_edit_control.h"
#include "platform/utf8.h"

namespace {

// Expected values are written as UTF-8 literals and turned into the control's own units, one byte
// for each character. A character that Windows-1251 lacks would become '?' here, before the
// control sees it.
std::string bg(const char* utf8) {
    return utf8_to_cp1251(utf8);
}

// Types any characters, as a keyboard with the right layout would.
void type(QWidget* widget, const QString& text) {
    // The loop walks UTF-16 units, so an emoji would arrive as two key events with half a
    // character each. Callers type only characters of one unit; the tests bring emoji in by
    // pasting or by setting the text.
    for (QChar c : text) {
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// Keeps the chunk borders, which streamed() then joins away. The bytes are copied inside the
// callback, and returning true asks for the next chunk.
std::vector<std::string> stream_chunks(const EditControl& edit) {
    std::vector<std::string> chunks;
    edit.stream_out([&chunks](const char* bytes, std::int32_t count) {
        chunks.emplace_back(bytes, static_cast<std::size_t>(count));
        return true;
    });
    return chunks;
}

std::string streamed(const EditControl& edit) {
    std::string all;
    for (const std::string& chunk : stream_chunks(edit)) {
        all += chunk;
    }
    return all;
}

std::string utf8_streamed(const EditControl& edit) {
    std::string all;
    edit.stream_out_utf8([&all](const char* bytes, std::int32_t count) {
        all.append(bytes, static_cast<std::size_t>(count));
        return true;
    });
    return all;
}

std::string range(const EditControl& edit, std::int32_t start, std::int32_t end) {
    // The buffer has one byte more than the range for the terminator, and is filled with 'X' so
    // that a missing terminator shows. A range past the end is fine: 25 to 1000 makes 976 bytes,
    // of which a text of length 27 fills two and the terminator.
    std::vector<char> buffer(static_cast<std::size_t>(std::max(0, end - start)) + 1, 'X');
    std::int32_t copied =
        edit.text_range(start, end, buffer.data(), static_cast<std::int32_t>(buffer.size()));
    EXPECT_EQ(buffer[static_cast<std::size_t>(copied)], '\0');
    return std::string(buffer.data(), static_cast<std::size_t>(copied));
}

// The widget shows what the byte image holds: each byte's character, one break per line end.
QString shown_text(const std::string& bytes) {
    QString shown;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // The CR of a CR LF pair is skipped and its LF gives the break, while a lone CR gives one
        // itself. So "a\r\r\nb" shows two breaks between the letters, not three.
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
            continue;
        }
        bool line_end = bytes[i] == '\n' || bytes[i] == '\r';
        shown += line_end ? QChar::ParagraphSeparator
                          : QChar(cp1251_to_unicode(static_cast<unsigned char>(bytes[i])));
    }
    return shown;
}

// GoogleTest builds a new fixture for each test, so no text, limit or undo history passes from one
// test to the next. The clipboard belongs to the application, so tests that paste fill it first.
class EditControlTest : public testing::Test {
protected:
    QtEditControl edit{nullptr};
    std::string image() const { return streamed(edit); }
};

TEST_F(EditControlTest, EveryByteButZeroComesBackAsItWent) {
    std::string all;
    // Zero is left out because set_text takes a C string, which a zero byte would end.
    for (int byte = 1; byte < 256; ++byte) {
        all += static_cast<char>(byte);
    }
    all += all;  // bytes after the line ends too
    ASSERT_TRUE(edit.set_text(all.c_str()));
    EXPECT_EQ(edit.text_length(), static_cast<std::int32_t>(all.size()));
    EXPECT_EQ(image(), all);
    EXPECT_EQ(range(edit, 0, edit.text_length()), all);
    // The image alone could match while the widget shows something else, so the widget's text is
    // compared too. In this text LF and CR both stand alone, and each must show as one paragraph
    // break.
    EXPECT_EQ(edit.document()->toRawText(), shown_text(all));
}

struct LineCase {
    const char* name;
    std::string text;
    std::vector<std::int32_t> line_starts;
};

TEST_F(EditControlTest, LineEndsKeepTheirStyleAndLinesTheirStarts) {
    // Starts are byte offsets, and a line end counts with the line it closes. In "mixed", "a\r\n"
    // takes 3 bytes, "b\n" 2, "c\r" 2 and "d\r\n" 3, which gives 0, 3, 5, 7 and 10. The last start
    // equals the text length, because a final line end opens an empty line; the empty text also
    // has one line.
    const LineCase cases[] = {
        {"crlf", "one\r\ntwo\r\n\r\nfour", {0, 5, 10, 12}},
        {"lf", "one\ntwo\n\nfour\n", {0, 4, 8, 9, 14}},
        {"mixed", "a\r\nb\nc\rd\r\n", {0, 3, 5, 7, 10}},
        {"cr lf split by a lone cr", "a\r\r\nb", {0, 2, 4}},
        {"empty", "", {0}},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(edit.set_text(c.text.c_str()));
        EXPECT_EQ(image(), c.text);
        ASSERT_EQ(edit.line_count(), static_cast<std::int32_t>(c.line_starts.size()));
        for (std::size_t line = 0; line < c.line_starts.size(); ++line) {
            auto number = static_cast<std::int32_t>(line);
            EXPECT_EQ(edit.line_start(number), c.line_starts[line]);
            EXPECT_EQ(edit.line_from_position(c.line_starts[line]), number);
        }
        // The two lookups treat bad input differently: a line number out of range gives -1, while
        // a position past the end counts as the last line.
        EXPECT_EQ(edit.line_start(-1), -1);
        EXPECT_EQ(edit.line_start(edit.line_count()), -1);
        EXPECT_EQ(edit.line_from_position(edit.text_length() + 100), edit.line_count() - 1);
    }
}

TEST_F(EditControlTest, CyrillicPositionsRangesAndSelection) {
    // Each Cyrillic letter is one byte here, not the two of UTF-8. The first two lines take 9
    // letters and spaces plus CR LF, 11 bytes each, so the third starts at 22 and its five letters
    // end at 27.
    std::string text = bg("Първи ред\r\nВтори ред\r\nТрети");
    ASSERT_TRUE(edit.set_text(text.c_str()));
    EXPECT_EQ(edit.text_length(), 27);
    EXPECT_EQ(edit.line_start(1), 11);
    EXPECT_EQ(edit.line_start(2), 22);
    EXPECT_EQ(edit.line_from_position(9), 0);   // the CR
    EXPECT_EQ(edit.line_from_position(10), 0);  // the LF
    EXPECT_EQ(edit.line_from_position(11), 1);
    EXPECT_EQ(range(edit, 11, 16), bg("Втори"));
    EXPECT_EQ(range(edit, 6, 13), bg("ред\r\nВт"));
    // A range is cut to the text at both ends: 25 to 1000 gives the last two letters, and -5 to 3
    // gives the first three.
    EXPECT_EQ(range(edit, 25, 1000), bg("ти"));
    EXPECT_EQ(range(edit, -5, 3), bg("Пър"));

    edit.set_selection(22, 27);
    EXPECT_EQ(edit.selection().start, 22);
    EXPECT_EQ(edit.selection().end, 27);
    EXPECT_EQ(edit.textCursor().selectedText(), QString::fromUtf8("Трети"));
    char selected[16];
    EXPECT_EQ(edit.copy_selected_text(selected, sizeof selected), 5);
    EXPECT_EQ(std::string(selected), bg("Трети"));

    edit.set_selection(6, 13);
    // The widget holds one break where the image holds CR LF, so the copied selection must have
    // both bytes: 3 + 2 + 2 makes 7. The returned count leaves out the terminator.
    EXPECT_EQ(edit.copy_selected_text(selected, sizeof selected), 7);
    EXPECT_EQ(std::string(selected), bg("ред\r\nВт"));

    // Four bytes hold three characters and the terminator. Text that does not fit is cut, and the
    // count is what was copied, not what was asked for.
    char small[4];
    EXPECT_EQ(edit.copy_text(small, sizeof small), 3);
    EXPECT_EQ(std::string(small), bg("Пър"));
    EXPECT_EQ(edit.text_range(0, 10, small, sizeof small), 3);
    EXPECT_EQ(small[3], '\0');
}

TEST_F(EditControlTest, TheSelectionCanStayVisibleWithoutTheFocus) {
    // The palette is copied before the call, since the call changes the inactive colours. Qt draws
    // with the inactive group when the window lacks the focus, so those colours must equal the
    // active ones.
    QPalette before = edit.palette();
    edit.keep_selection_visible();
    for (auto role : {QPalette::Highlight, QPalette::HighlightedText}) {
        EXPECT_EQ(edit.palette().color(QPalette::Inactive, role),
                  before.color(QPalette::Active, role));
    }
}

TEST_F(EditControlTest, StreamsInConsecutiveChunksAndStopsWhenAsked) {
    std::string text;
    for (int i = 0; text.size() < 10'000; ++i) {
        text += bg("ред ") + std::to_string(i) + "\r\n";
    }
    ASSERT_TRUE(edit.set_text(text.c_str()));
    std::vector<std::string> chunks = stream_chunks(edit);
    // The division rounds up, so a text one byte longer than a chunk needs two. With the size
    // limit checked below, this count means that no chunk is split more than necessary.
    ASSERT_EQ(chunks.size(), (text.size() + edit_stream_chunk_size - 1) / edit_stream_chunk_size);
    std::string joined;
    for (const std::string& chunk : chunks) {
        EXPECT_LE(chunk.size(), static_cast<std::size_t>(edit_stream_chunk_size));
        joined += chunk;
    }
    EXPECT_EQ(joined, text);

    int calls = 0;
    const auto refusing = [&calls](const char*, std::int32_t) {
        ++calls;
        return false;
    };
    // Returning false ends the streaming after that one call, and the refused chunk is not counted
    // in the result.
    EXPECT_EQ(edit.stream_out(refusing), 0);
    EXPECT_EQ(calls, 1);
}

TEST_F(EditControlTest, TypedLineEndsFollowTheTextsStyle) {
    const std::pair<const char*, const char*> cases[] = {
        {"a\r\nb", "a\r\nb\r\nx"},
        {"a\nb", "a\nb\nx"},
        {"", "\r\nx"},
    };
    for (auto [before, after] : cases) {
        SCOPED_TRACE(before);
        ASSERT_TRUE(edit.set_text(before));
        edit.moveCursor(QTextCursor::End);
        QTest::keyClick(&edit, Qt::Key_Return);
        // Return and Shift+Return each add a break and Backspace takes one away, so a single line
        // end must remain before the x. In a CR LF text Backspace has to remove both bytes of the
        // break, or a stray CR would be left.
        QTest::keyClick(&edit, Qt::Key_Return, Qt::ShiftModifier);
        QTest::keyClick(&edit, Qt::Key_Backspace);
        QTest::keyClicks(&edit, "x");
        EXPECT_EQ(image(), after);
    }
}

// Text with lone CR line ends types LF ones; a lone CR that an edit brings right before a LF
// must not fuse with it into one CR LF line end.
TEST_F(EditControlTest, ALoneCrNeverFusesWithTheLfAnEditPutsAfterIt) {
    struct Case {
        const char* name;
        const char* before;
        std::int32_t start;
        std::int32_t end;
        const char* pasted;  // nullptr: Enter
        const char* after;
    };
    // In the first four cases the lone CR that would touch a LF becomes a LF itself, so "a\rb"
    // with Enter at 2 gives "a\n\nb", still two line ends. In the last case the text's style is CR
    // LF, so Enter adds a whole pair after the CR. That CR can stay, because the pair's own CR
    // stands between it and the LF.
    const Case cases[] = {
        {"enter after a lone cr", "a\rb", 2, 2, nullptr, "a\n\nb"},
        {"enter after two lone crs", "a\r\r", 3, 3, nullptr, "a\n\n\n"},
        {"a deletion between cr and lf", "a\rb\nc", 2, 3, "", "a\n\nc"},
        {"a pasted line end", "x\ry", 2, 2, "\n", "x\n\ny"},
        {"crlf typed after a lone cr stays apart", "x\r\ny\rz", 5, 5, nullptr, "x\r\ny\r\r\nz"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(edit.set_text(c.before));
        edit.set_selection(c.start, c.end);
        if (c.pasted == nullptr) {
            QTest::keyClick(&edit, Qt::Key_Return);
        } else if (c.pasted[0] == '\0') {
            QTest::keyClick(&edit, Qt::Key_Delete);
        } else {
            QApplication::clipboard()->setText(c.pasted);
            edit.paste();
        }
        EXPECT_EQ(image(), c.after);
        // Had CR and LF fused, the image would count one break where the widget shows two, and
        // later positions would be off by one.
        EXPECT_EQ(edit.document()->toRawText(), shown_text(image()));
    }
}

TEST_F(EditControlTest, EditsKeepTheImageInStepWithTheWidget) {
    ASSERT_TRUE(edit.set_text(bg("ред\r\nдва\nтри").c_str()));
    edit.set_selection(3, 5);  // the CR LF
    QTest::keyClick(&edit, Qt::Key_Delete);
    EXPECT_EQ(image(), bg("реддва\nтри"));

    edit.set_selection(0, 0);
    type(&edit, QString::fromUtf8("Ж€"));
    EXPECT_EQ(image(), bg("Ж€реддва\nтри"));
    EXPECT_EQ(range(edit, 0, 2), bg("Ж€"));

    // Three calls cover the two typed characters and the deletion. Undoing the deletion must bring
    // back CR LF and not the LF that the other line has, so the bytes of a removed line end have
    // to be restored too.
    edit.undo();
    edit.undo();
    edit.undo();
    EXPECT_EQ(image(), bg("ред\r\nдва\nтри"));
    EXPECT_EQ(edit.document()->toRawText(), shown_text(image()));
}

// Characters Windows-1251 lacks stay in the widget; the byte image holds one '?' for each.
TEST_F(EditControlTest, TypedAndPastedCharactersWindows1251LacksAreKept) {
    ASSERT_TRUE(edit.set_text("ab"));
    edit.set_selection(1, 1);
    type(&edit, QString::fromUtf8("ä中"));
    QApplication::clipboard()->setText(QString::fromUtf8("€😀ü\nя"));
    edit.paste();
    // The pasted LF becomes CR LF, the style used when the text has no line end yet. The euro sign
    // has its own byte, 0x88, so only ä, 中, 😀 and ü count as unstorable, and the emoji counts once
    // although the widget holds two units for it.
    EXPECT_EQ(image(), std::string("a??\x88?") + "?\r\n" + bg("я") + "b");
    EXPECT_EQ(edit.unstorable_count(), 4);
    EXPECT_EQ(utf8_streamed(edit), "aä中€😀ü\r\nяb");
    EXPECT_EQ(edit.document()->toRawText(), QString::fromUtf8("aä中€😀ü\u2029яb"));
}

struct UnicodeCase {
    const char* name;
    std::string utf8;
    std::string image;  // the Windows-1251 bytes, '?' for each character they lack
    std::int32_t unstorable;
    std::string back;  // what UTF-8 streaming gives, when not utf8 itself
};

TEST_F(EditControlTest, UnicodeTextComesBackWholeBesideItsByteImage) {
    // A combining accent is a character with its own '?', so omega, emoji and accent make three.
    // The malformed byte cannot come back: the text keeps U+FFFD in its place, and that is what
    // streams out. Its literal is split in two because "\xFFb" would be read as one longer hex
    // escape.
    const UnicodeCase cases[] = {
        {"bulgarian and quotes", "„Здравей“ – €5…\r\nкрай\r\n", bg("„Здравей“ – €5…\r\nкрай\r\n"),
         0, ""},
        {"omega, emoji, combining accent, lf", "Ω😀е\u0301\nб", "??" + bg("е") + "?\n" + bg("б"), 3,
         ""},
        {"lone cr and the last line without an end", "a\rΩ", "a\r?", 1, ""},
        {"a malformed byte reads as U+FFFD",
         "a\xFF"
         "b",
         "a?b", 1, "a\uFFFDb"},
    };
    for (const UnicodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(edit.set_unicode_text(c.utf8));
        EXPECT_EQ(image(), c.image);
        // The length counts image bytes, not UTF-8 bytes: "a\rΩ" has four in UTF-8 but a length of
        // three.
        EXPECT_EQ(edit.text_length(), static_cast<std::int32_t>(c.image.size()));
        EXPECT_EQ(edit.unstorable_count(), c.unstorable);
        EXPECT_EQ(utf8_streamed(edit), c.back.empty() ? c.utf8 : c.back);
    }
}

// An emoji takes two units in the widget and one byte in the image; ranges, lines, selection
// and edits after it must still line up.
TEST_F(EditControlTest, PositionsStayInStepAcrossEmojiAndLineEnds) {
    // In the image the second line starts at 4, with emoji at 4 and 5, б at 6 and CR LF at 7 and
    // 8, so the third starts at 9. In the widget the same б stands at 8, since three emoji before
    // it add a unit each and the CR LF before it is one unit less.
    ASSERT_TRUE(edit.set_unicode_text("😀а\r\n😀😀б\r\nв"));
    EXPECT_EQ(image(), "?" + bg("а") + "\r\n??" + bg("б") + "\r\n" + bg("в"));
    EXPECT_EQ(edit.line_start(1), 4);
    EXPECT_EQ(edit.line_start(2), 9);
    EXPECT_EQ(edit.line_from_position(7), 1);
    edit.set_selection(5, 7);
    EXPECT_EQ(edit.textCursor().selectedText(), QString::fromUtf8("😀б"));
    EXPECT_EQ(edit.selection().start, 5);
    EXPECT_EQ(edit.selection().end, 7);
    EXPECT_EQ(range(edit, 4, 7), "??" + bg("б"));

    // The insertion replaces the selected emoji and б, three widget units but two image bytes,
    // with two characters of one unit and one byte each. Two emoji and the omega remain
    // unstorable.
    edit.textCursor().insertText(QString::fromUtf8("Ωж"));
    EXPECT_EQ(utf8_streamed(edit), "😀а\r\n😀Ωж\r\nв");
    EXPECT_EQ(image(), "?" + bg("а") + "\r\n??" + bg("ж") + "\r\n" + bg("в"));
    EXPECT_EQ(edit.unstorable_count(), 3);
    edit.set_selection(7, 7);
    EXPECT_EQ(edit.textCursor().position(), 8);
    // The three keys remove ж, Ω and the emoji. The last one must take both units of the emoji and
    // one image byte, or half a character would stay in the widget.
    QTest::keyClick(&edit, Qt::Key_Backspace);
    QTest::keyClick(&edit, Qt::Key_Backspace);
    QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_EQ(utf8_streamed(edit), "😀а\r\n\r\nв");
    EXPECT_EQ(edit.unstorable_count(), 1);
    edit.undo();  // brings back the emoji deleted last
    EXPECT_EQ(utf8_streamed(edit), "😀а\r\n😀\r\nв");
    EXPECT_EQ(image(), "?" + bg("а") + "\r\n?\r\n" + bg("в"));
}

// Speech reads the byte image: a foreign character's '?' would end an utterance and make it
// a question, so speech gets a space (a pause) there; real question marks stay.
TEST_F(EditControlTest, SpeechGetsAPauseWhereAForeignCharacterStands) {
    ASSERT_TRUE(edit.set_unicode_text("Да? 😀 Ω\r\nне?"));
    std::string whole = image();
    edit.blank_unstorable(whole, 0);
    EXPECT_EQ(whole, bg("Да?") + "    \r\n" + bg("не?"));
    std::string tail = range(edit, 5, 12);
    // The second argument is the position in the text where the string begins. Here the '?' at
    // index 1 stands at position 6, the omega, and becomes a space; the one at the end stands at
    // position 11, a real question mark, and stays.
    edit.blank_unstorable(tail, 5);
    EXPECT_EQ(tail, "  \r\n" + bg("не?"));
    EXPECT_EQ(image(), bg("Да? ? ?\r\nне?")) << "the text itself is left as it is";
}

// A written accent reaches the speech as its stress mark and ѝ as и, each in its own byte, so
// the positions of what follows stay those of the text.
TEST_F(EditControlTest, SpeechGetsTheWrittenStressAndIForIWithGrave) {
    ASSERT_TRUE(edit.set_unicode_text("За\u0301мък и замъ\u0300к, ѝ Ѝ?"));
    std::string whole = image();
    // The acute and the grave accent both become the same stress mark. No byte is added or
    // removed, and the written question mark at the end is kept.
    edit.blank_unstorable(whole, 0);
    EXPECT_EQ(whole, bg("За") + written_stress_mark + bg("мък и замъ") + written_stress_mark +
                         bg("к, и И?"));
}

TEST_F(EditControlTest, AWindows1251TextHasNothingForeign) {
    // A text with a foreign character comes first, so a record of it that outlived the next
    // set_text would show in the count.
    ASSERT_TRUE(edit.set_unicode_text("Ω"));
    // bg() has already turned the omega into '?', so the control receives two ordinary question
    // marks and gives both back.
    ASSERT_TRUE(edit.set_text(bg("за\r\nΩ?").c_str()));
    EXPECT_EQ(edit.unstorable_count(), 0);
    EXPECT_EQ(utf8_streamed(edit), "за\r\n??");
}

TEST_F(EditControlTest, CutCopyPasteAndUndoWorkOnTheBytes) {
    ASSERT_TRUE(edit.set_text(bg("едно\r\nдве").c_str()));
    // Positions 2 to 8 hold "но", CR LF and "дв". After the cut the text has no line end left, and
    // the pasted break still comes back as CR LF.
    edit.set_selection(2, 8);
    edit.cut();
    EXPECT_EQ(image(), bg("еде"));
    edit.set_selection(3, 3);
    edit.paste();
    EXPECT_EQ(image(), bg("едено\r\nдв"));
    edit.set_selection(0, 2);
    edit.copy();
    edit.set_selection(9, 9);
    edit.paste();
    EXPECT_EQ(image(), bg("едено\r\nдвед"));
    edit.undo();
    EXPECT_EQ(image(), bg("едено\r\nдв"));
}

TEST_F(EditControlTest, TextBeyondTheLimitIsRefusedOrCut) {
    edit.set_text_limit(10);
    EXPECT_TRUE(edit.set_text("0123456789"));
    // set_text takes all or nothing: a text one byte too long is refused and the old one stays. A
    // paste is cut instead, so with 8 of 10 bytes used only "ab" gets in.
    EXPECT_FALSE(edit.set_text("0123456789A"));
    EXPECT_EQ(image(), "0123456789");

    ASSERT_TRUE(edit.set_text("01234567"));
    edit.moveCursor(QTextCursor::End);
    QApplication::clipboard()->setText("abcdef");
    edit.paste();
    EXPECT_EQ(image(), "01234567ab");
    QTest::keyClicks(&edit, "z");
    QTest::keyClick(&edit, Qt::Key_Return);
    EXPECT_EQ(image(), "01234567ab");

    ASSERT_TRUE(edit.set_text("012345678"));
    edit.moveCursor(QTextCursor::End);
    // Enter needs two bytes for CR LF and only one is free, so it adds nothing, not even half a
    // line end. The z then takes the last byte and the y is refused.
    QTest::keyClick(&edit, Qt::Key_Return);
    QTest::keyClicks(&edit, "zy");
    EXPECT_EQ(image(), "012345678z");
}

TEST_F(EditControlTest, ScrollsByLinesAndReportsTheFirstVisibleLine) {
    std::string text;
    for (int i = 0; i < 500; ++i) {
        text += "line " + std::to_string(i) + "\r\n";
    }
    ASSERT_TRUE(edit.set_text(text.c_str()));
    edit.resize(300, 200);
    edit.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
    EXPECT_EQ(edit.first_visible_line(), 0);
    edit.scroll_by(0, 40);
    EXPECT_EQ(edit.first_visible_line(), 40);
    edit.scroll_by(0, -15);
    EXPECT_EQ(edit.first_visible_line(), 25);

    // Horizontal steps are character widths, so a fixed font makes twelve steps a known number of
    // pixels. The line of 400 characters gives the scroll bar enough room to move that far.
    edit.use_system_fixed_font();
    ASSERT_TRUE(edit.set_text((std::string(400, 'x') + "\r\nshort").c_str()));
    edit.scroll_by(12, 0);
    EXPECT_EQ(edit.horizontalScrollBar()->value(), 12 * edit.fontMetrics().horizontalAdvance(u'x'));
}

// The spoken-text highlight is no selection: the caret and the selection stay, typing goes on
// at the caret, and the highlight goes with the first edit.
TEST_F(EditControlTest, TheHighlightLeavesTheSelectionAndGoesWithAnEdit) {
    ASSERT_TRUE(edit.set_text(bg("Първи ред\r\nвтори ред").c_str()));
    edit.set_selection(2, 5);
    // Highlighting must not count as an edit, while typing must, so the number is kept for both
    // comparisons below.
    const std::uint32_t edits = edit.edit_count();
    edit.set_highlight(11, 16);
    EXPECT_EQ(edit.highlight().start, 11);
    EXPECT_EQ(edit.highlight().end, 16);
    ASSERT_EQ(edit.extraSelections().size(), 1);
    EXPECT_EQ(edit.extraSelections()[0].cursor.selectedText(), QString::fromUtf8("втори"));
    EXPECT_EQ(edit.selection().start, 2);
    EXPECT_EQ(edit.selection().end, 5);
    EXPECT_EQ(edit.caret(), 5);
    EXPECT_EQ(edit.edit_count(), edits);

    edit.set_selection(1, 1);
    type(&edit, QString::fromUtf8("ж"));
    EXPECT_EQ(range(edit, 0, 4), bg("Пжър"));
    EXPECT_GT(edit.edit_count(), edits);
    // Equal start and end mean that there is no highlight; typing one character is enough to clear
    // it.
    EXPECT_EQ(edit.highlight().end, edit.highlight().start);
    EXPECT_TRUE(edit.extraSelections().isEmpty());

    edit.set_highlight(3, 400);  // cut to the text
    EXPECT_EQ(edit.highlight().end, edit.text_length());
    ASSERT_TRUE(edit.set_text("new"));
    EXPECT_TRUE(edit.extraSelections().isEmpty());
    edit.set_highlight(2, 2);
    EXPECT_TRUE(edit.extraSelections().isEmpty());
}

TEST_F(EditControlTest, AHighlightOutOfViewIsScrolledIntoIt) {
    std::string text;
    for (int i = 0; i < 500; ++i) {
        text += "line " + std::to_string(i) + "\r\n";
    }
    ASSERT_TRUE(edit.set_text((text + std::string(400, 'x') + " end").c_str()));
    edit.resize(300, 200);
    edit.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
    const std::int32_t line_300 = edit.line_start(300);
    edit.set_highlight(line_300, line_300 + 8);
    EXPECT_LE(edit.first_visible_line(), 300);
    EXPECT_GT(edit.first_visible_line() + 5, 300);
    EXPECT_EQ(edit.caret(), 0);

    const std::int32_t end = edit.text_length();
    edit.set_highlight(end - 3, end);
    EXPECT_GT(edit.horizontalScrollBar()->value(), 0);
    // The last line is far wider than the window, so its end is visible only if the view also
    // moved sideways. The highlight's own cursor is measured, as the caret is still at the start.
    const QRect shown = edit.cursorRect(edit.extraSelections()[0].cursor);
    EXPECT_GE(shown.left(), 0);
    EXPECT_LE(shown.right(), edit.viewport()->width());
    EXPECT_EQ(edit.caret(), 0);
}

}  // namespace

namespace {

// A long UTF-8 text leaves in pieces of at most one chunk that never cut a character.
TEST_F(EditControlTest, LongUnicodeTextStreamsWholeInPiecesThatKeepCharactersWhole) {
    std::string text;
    for (int i = 0; i < 60000; ++i) {
        // Characters of one to four bytes alternate, so a cut at a fixed byte count would soon
        // fall inside one: i = 0 gives an emoji, 1 gives "Жa", 3 gives CR LF and 5 gives an omega.
        text += i % 7 == 0 ? "😀" : i % 5 == 0 ? "Ω" : i % 3 == 0 ? "\r\n" : "Жa";
    }
    ASSERT_TRUE(edit.set_unicode_text(text));
    std::vector<std::string> pieces;
    edit.stream_out_utf8([&pieces](const char* bytes, std::int32_t count) {
        pieces.emplace_back(bytes, static_cast<std::size_t>(count));
        return true;
    });
    std::string all;
    for (const std::string& piece : pieces) {
        EXPECT_LE(piece.size(), EditTextImage::utf8_piece_size);
        EXPECT_TRUE(is_valid_utf8(piece));
        all += piece;
    }
    // More than two pieces proves that the text was really split, so the checks on each piece
    // meant something.
    EXPECT_GT(pieces.size(), 2u);
    EXPECT_EQ(all, text);
}

}  // namespace
