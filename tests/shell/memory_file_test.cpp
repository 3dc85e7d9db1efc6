// Reading and writing the memory file on real files in a temporary folder.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/cp1251.h"
#include "shell/memory_file.h"

namespace {

namespace fs = std::filesystem;

// Exercises the memory file, which holds a window rectangle, a document path ended by # and a text
// code. The fixture gives each test an empty folder and a path in it; tables of file contents go
// through read_memory_file against this 800 by 600 screen. Other tests write a file and read it
// back, fit stored rectangles to a screen and check where the file is looked for. Broken input is
// expected to give defaults field by field, not an error.
constexpr ScreenSize screen{800, 600};

class MemoryFileTest : public testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name keep programs running at the same time out of each
        // other's folders; remove_all below clears what an earlier run with the same id may have
        // left.
        folder = fs::temp_directory_path() /
                 ("kivo_memory_" + std::to_string(::getpid()) + "_" +
                  testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
        path = (folder / "pamet.slv").string();
    }
    void TearDown() override { fs::remove_all(folder); }

    void write(const std::string& contents) const {
        // The temporary stream is destroyed at the end of the statement, so the contents are
        // flushed and the file closed before anything reads it.
        std::ofstream(path, std::ios::binary) << contents;
    }
    std::string read() const {
        std::ifstream in(path, std::ios::binary);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }

    fs::path folder;
    std::string path;
};

struct ReadCase {
    const char* name;
    bool exists;
    std::string contents;
    WindowRect rect;
    std::string document_path;
    std::int32_t text_code;
};

TEST_F(MemoryFileTest, ReadingRules) {
    const WindowRect fallback{20, 20, 600, 400};
    // These lengths surround the limit of 50 path bytes. With 49 the # is still found and the code
    // after it is read; with 50 the path is kept whole but the code comes out as 0; with 60 the
    // path is also cut to its first 50 bytes.
    const std::string p49(49, 'a');
    const std::string p50(50, 'b');
    const std::string p60(60, 'c');
    // A coordinate may be at most twice the screen's size: 2 * 800 = 1600 across and 2 * 600 =
    // 1200 down are accepted, 1601 and 1201 are not. One bad coordinate replaces the whole
    // rectangle with the fallback, yet the path and the code that follow are still taken. A
    // missing file gives code 1251, an existing file without a code gives 0.
    const ReadCase cases[] = {
        {"missing file", false, "", fallback, "", 1251},
        {"whole file",
         true,
         "10 30 500 450\n/home/a.txt#\n128",
         {10, 30, 500, 450},
         "/home/a.txt",
         128},
        {"short rectangle", true, "10 30 500\n/x#\n1251", fallback, "/x", 1251},
        {"left twice the screen width",
         true,
         "1600 0 1600 1200\nx#\n1251",
         {1600, 0, 1600, 1200},
         "x",
         1251},
        {"left one more", true, "1601 0 1600 1200\nx#\n1251", fallback, "x", 1251},
        {"right one more", true, "0 0 1601 10\nx#\n1251", fallback, "x", 1251},
        {"top one more", true, "0 1201 10 10\nx#\n1251", fallback, "x", 1251},
        {"bottom one more", true, "0 0 10 1201\nx#\n1251", fallback, "x", 1251},
        {"negative coordinates",
         true,
         "-32000 -32000 -31840 -31970\nx#\n1251",
         {-32000, -32000, -31840, -31970},
         "x",
         1251},
        {"right before left", true, "500 20 100 10\nx#\n1251", {500, 20, 100, 10}, "x", 1251},
        {"path of 49", true, "5 6 7 8\n" + p49 + "#\n1251", {5, 6, 7, 8}, p49, 1251},
        {"path of 50", true, "5 6 7 8\n" + p50 + "#\n1251", {5, 6, 7, 8}, p50, 0},
        {"path of 60", true, "5 6 7 8\n" + p60 + "#\n1251", {5, 6, 7, 8}, p60.substr(0, 50), 0},
        {"ends before #", true, "1 2 3 4\n/doc.txt", {1, 2, 3, 4}, "/doc.txt", 0},
        {"only the rectangle", true, "1 2 3 4", {1, 2, 3, 4}, "", 0},
        {"no code", true, "1 2 3 4\n/doc.txt#\n", {1, 2, 3, 4}, "/doc.txt", 0},
        {"blank lines before the path", true, "1 2 3 4 \n\n\t  /p#7", {1, 2, 3, 4}, "/p", 7},
        {"empty file", true, "", fallback, "", 0},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(path);
        if (c.exists) {
            write(c.contents);
        }
        MemoryFileContents memory = read_memory_file(path, screen);
        EXPECT_EQ(memory.rect.left, c.rect.left);
        EXPECT_EQ(memory.rect.top, c.rect.top);
        EXPECT_EQ(memory.rect.right, c.rect.right);
        EXPECT_EQ(memory.rect.bottom, c.rect.bottom);
        EXPECT_EQ(std::string(memory.last_document_path), c.document_path);
        EXPECT_EQ(memory.text_code, c.text_code);
    }
}

TEST(WindowRectFitting, TheWindowStaysOnTheScreenAndWithinIt) {
    const ScreenSize screen{1280, 1024};
    // Size is settled before position. {1200, 900, 1800, 1300} is 600 by 400, so it moves to left
    // 1280 - 600 = 680 and top 1024 - 400 = 624. Inside-out and tiny rectangles come out 580 by
    // 380. In the last row the width, INT32_MAX - INT32_MIN, does not fit in 32 bits.
    const struct {
        const char* name;
        WindowRect stored;
        WindowRect fitted;
    } cases[] = {
        {"already on the screen", {20, 20, 600, 400}, {20, 20, 600, 400}},
        {"inside out", {2000, 2000, -2000, -2000}, {700, 644, 1280, 1024}},
        {"larger than the screen", {0, 0, 2560, 2048}, {0, 0, 1280, 1024}},
        {"off to the left and up", {-500, -300, 100, 100}, {0, 0, 600, 400}},
        {"left by a minimised window", {-32000, -32000, -31840, -31970}, {0, 0, 580, 380}},
        {"past the right edge", {1200, 900, 1800, 1300}, {680, 624, 1280, 1024}},
        {"the widest possible", {INT32_MIN, 0, INT32_MAX, 300}, {0, 0, 1280, 300}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fit_window_rect(c.stored, screen), c.fitted);
    }
    // A screen of zero size means no limits are known, so the rectangle must come back unchanged,
    // not squeezed to nothing.
    EXPECT_EQ(fit_window_rect({5, 6, 7, 8}, ScreenSize{}), (WindowRect{5, 6, 7, 8}))
        << "no screen known";
}

TEST_F(MemoryFileTest, AFifoInItsPlaceGivesTheDefaultsAtOnce) {
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    // Reading would wait for a writer for ever; nothing is read from it at all.
    const MemoryFileContents memory = read_memory_file(path, screen);
    EXPECT_EQ(memory.rect.right, default_window_rect.right);
    EXPECT_EQ(memory.text_code, 1251);
    EXPECT_STREQ(memory.last_document_path, "");
}

TEST_F(MemoryFileTest, WritesThreeLinesAndReadsThemBack) {
    std::string document = utf8_to_cp1251("/home/мария/писмо.txt");
    // Neither config nor kivo exists yet under the test's folder, so the write succeeds only if
    // the missing parents are created.
    fs::path nested = folder / "config" / "kivo" / "pamet.slv";
    ASSERT_TRUE(write_memory_file(nested.string(), {-8, 12, 700, 500}, document.c_str(), 128));
    // read() opens whatever path names, so it has to point at the nested file first.
    path = nested.string();
    EXPECT_EQ(read(), "-8 12 700 500\n" + document + "#\n128");
    MemoryFileContents memory = read_memory_file(path, screen);
    EXPECT_EQ(std::string(memory.last_document_path), document);
    EXPECT_EQ(memory.text_code, 128);
    EXPECT_EQ(memory.rect.left, -8);
}

TEST_F(MemoryFileTest, AFileThatCannotBeCreatedIsReportedNotFatal) {
    write("a plain file");
    // A plain file stands where a folder is needed, so creation fails whatever the user's rights;
    // a test built on permissions would behave differently for root.
    std::string inside_a_file = path + "/kivo/pamet.slv";
    EXPECT_FALSE(write_memory_file(inside_a_file, {1, 2, 3, 4}, "x", 1251));
}

TEST_F(MemoryFileTest, LocationFollowsXdgConfigHome) {
    // The old values are copied into strings because setenv may invalidate the pointers that
    // getenv returned. They are put back at the end, since the environment is shared by the whole
    // process.
    std::string old_config = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
    std::string old_home = std::getenv("HOME") ? std::getenv("HOME") : "";
    ::setenv("XDG_CONFIG_HOME", "/tmp/cfg", 1);
    ::setenv("HOME", "/home/u", 1);
    EXPECT_EQ(memory_file_path(), "/tmp/cfg/kivo/pamet.slv");
    ::setenv("XDG_CONFIG_HOME", "", 1);
    EXPECT_EQ(memory_file_path(), "/home/u/.config/kivo/pamet.slv");
    ::setenv("XDG_CONFIG_HOME", "relative", 1);
    // A relative XDG_CONFIG_HOME is ignored, as an empty one is, and the location falls back to
    // .config under HOME.
    EXPECT_EQ(memory_file_path(), "/home/u/.config/kivo/pamet.slv");
    ::setenv("XDG_CONFIG_HOME", old_config.c_str(), 1);
    ::setenv("HOME", old_home.c_str(), 1);
}

}  // namespace
