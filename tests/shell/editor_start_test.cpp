// The real editor started as a user starts it from a terminal: `kivo FILE`.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/temp_folder.h"
#include "tests/shell/editor_child.h"

namespace fs = std::filesystem;

namespace {

const std::string base_title = "КИВО 07.05.2004";

TEST(EditorStart, AFileNamedOnTheCommandLineOpensAsTypedFromTheStartFolder) {
    TempFolder folder;
    fs::create_directories(folder.path("notes"));
    folder.write("notes/first.txt", "first");
    // UTF-8 with a mark, a character Windows-1251 lacks and an emoji: shown whole.
    std::string second = folder.write("notes/бележки.txt", "\xEF\xBB\xBFЗдравей, Ω 😀\r\nкрай\r\n");
    EditorChild editor(folder.root(), {"notes/first.txt", "notes/бележки.txt"});
    ASSERT_TRUE(editor.ready());
    std::map<std::string, std::string> shown = editor.report();
    EXPECT_EQ(shown["text"], "Здравей, Ω 😀\nкрай\n") << "the last file named, like a drop";
    EXPECT_EQ(shown["title"], base_title + " [" + second + "]");
    ASSERT_TRUE(editor.send("ctrl F"));
    EXPECT_EQ(read_file(second), "\xEF\xBB\xBFЗдравей, Ω 😀\r\nкрай\r\n") << "saved unchanged";
    ASSERT_TRUE(editor.send("ctrl 1"));
    EXPECT_EQ(editor.wait_for_exit(), 0);
}

}  // namespace
