// The real editor program, closed or killed and started again: what was typed and not saved
// comes back, with its path and its code.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <thread>
#include <vector>

#include "documents/recovery_file.h"
#include "platform/cp1251_literal.h"
#include "tests/shell/editor_child.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// The tests expect a star before this title while the text is unsaved, and the document's path in
// brackets after it.
const std::string base_title = "КИВО 07.05.2004";

// The error_code lets a folder that does not exist yet count as empty instead of throwing, which
// the waiting functions below rely on. The order of the files found is unspecified.
std::vector<std::string> state_files(const TempFolder& folder, const std::string& suffix) {
    std::vector<std::string> found;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder.path("state/kivo"), error)) {
        if (entry.path().string().ends_with(suffix)) {
            found.push_back(entry.path().string());
        }
    }
    return found;
}

// Plants the editor's memory file before the editor starts: a line of four numbers, the path
// closed by '#', and the text code. The tests then open that document with "command 205".
void remember_document(const TempFolder& folder, const std::string& path, int code) {
    fs::create_directories(folder.path("config/kivo"));
    write_file(folder.path("config/kivo/pamet.slv"),
               "20 20 600 400\n" + path + "#\n" + std::to_string(code));
}

// The one recovery file once its text begins with start; nothing after 15 seconds.
std::optional<RecoveryRecord> wait_for_recovery(const TempFolder& folder,
                                                const std::string& start) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (std::chrono::steady_clock::now() < deadline) {
        for (const std::string& file : state_files(folder, ".recovery")) {
            std::optional<RecoveryRecord> record = read_recovery_file(file);
            // Several editors may keep files in the same folder, so start has to tell the wanted
            // text from theirs, and a new refresh from an older one.
            if (record && record->text.starts_with(start)) {
                return record;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return std::nullopt;
}

// The recovery's removal is queued to its writer's thread: true once no recovery file is left,
// false after 15 seconds.
bool wait_for_no_recovery(const TempFolder& folder) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (!state_files(folder, ".recovery").empty()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

}  // namespace

// Follows one document through a close with unsaved text and a second start. The first editor must
// exit normally and leave one recovery; the second must show that text as unsaved, save it to the
// same path and remove the recovery.
TEST(EditorRestart, ClosingKeepsTheTextAndTheNextStartShowsItUntilSaved) {
    TempFolder folder;
    // "АБ" and "аб" in MIK, with DOS line ends.
    std::string doc = folder.write("doc.mik", "\x80\x81\r\n\xA0\xA1\r\n");
    // 128 is the code for MIK, in which the document was just written.
    remember_document(folder, doc, 128);
    {
        EditorChild editor(folder.root());
        ASSERT_TRUE(editor.ready());
        ASSERT_TRUE(editor.send("command 205"));
        EXPECT_EQ(editor.report()["title"], base_title + " [" + doc + "]");
        ASSERT_TRUE(editor.send("type ok "));
        EXPECT_EQ(editor.report()["title"], "*" + base_title + " [" + doc + "]");
        ASSERT_TRUE(editor.send("ctrl 1"));
        EXPECT_EQ(editor.wait_for_exit(), 0);
    }
    std::vector<std::string> kept = state_files(folder, ".recovery");
    ASSERT_EQ(kept.size(), 1u);
    std::optional<RecoveryRecord> record = read_recovery_file(kept[0]);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->path, doc);
    EXPECT_EQ(record->text_code, 128);
    // Three characters were typed at the start of the text, "ok ", so the caret stands at 3.
    EXPECT_EQ(record->caret, 3);
    // The record holds Windows-1251 with bare line feeds: the MIK bytes 80 81 and A0 A1 have
    // become C0 C1 and E0 E1, and the carriage returns are gone.
    EXPECT_EQ(record->text, "ok \xC0\xC1\n\xE0\xE1\n");
    {
        EditorChild editor(folder.root());
        ASSERT_TRUE(editor.ready());
        std::map<std::string, std::string> shown = editor.report();
        EXPECT_EQ(shown["title"], "*" + base_title + " [" + doc + "]");
        EXPECT_EQ(shown["status"], "Незаписаният текст е възстановен.");
        EXPECT_EQ(shown["text"], "ok АБ\nаб\n");
        EXPECT_EQ(shown["caret"], "3");
        // Saved as the MIK document it is: Windows-1251 with DOS line ends.
        ASSERT_TRUE(editor.send("ctrl F"));
        EXPECT_EQ(editor.report()["title"], base_title + " [" + doc + "]");
        EXPECT_EQ(read_file(doc), "ok \xC0\xC1\r\n\xE0\xE1\r\n");
        EXPECT_TRUE(wait_for_no_recovery(folder)) << "saved, so no longer kept";
        ASSERT_TRUE(editor.send("ctrl 1"));
        EXPECT_EQ(editor.wait_for_exit(), 0);
    }
    // No entries at all, so whatever the editor kept beside the recovery has gone as well.
    EXPECT_EQ(count_entries(folder.path("state/kivo")), 0);
    // The first line, "20 20 600 400" with its line end, is 13 + 1 = 14 characters and is skipped.
    // The code is still 128, although the bytes just saved are Windows-1251.
    EXPECT_EQ(read_file(folder.path("config/kivo/pamet.slv")).substr(14), doc + "#\n128");
}

// Closing must not wait for a speaking thread that cannot come back, and the text must be kept
// even so.
TEST(EditorRestart, ClosingWhileTheSoundDeviceHangsEndsTheProgramAndKeepsTheText) {
    TempFolder folder;
    // A device that takes the first sound and then nothing more, for half a minute: the
    // speaking thread stays inside ALSA's write and never hears a stop.
    const std::string started = folder.path("device-opened");
    // ALSA's file plugin pipes the sound into a shell command when the file name starts with '|'.
    // The shell writes its process id, which also shows that the device was opened, and then
    // becomes a sleep that reads nothing from the pipe.
    write_file(folder.path("asound.conf"),
               "pcm.!default { type plug\n slave.pcm \"hung\" }\n"
               "pcm.hung { type file\n slave.pcm { type null }\n format \"raw\"\n"
               " file \"|echo $$ > '" +
                   started + "'; exec sleep 30\"\n}\n");
    // The child copies this process's environment, so the variable is changed here for as long as
    // the editor runs and then put back. The old value is copied into a string because setenv may
    // invalidate the pointer from getenv.
    const char* old_config = std::getenv("ALSA_CONFIG_PATH");
    const std::string kept_config = old_config != nullptr ? old_config : "";
    ::setenv("ALSA_CONFIG_PATH", folder.path("asound.conf").c_str(), 1);
    {
        EditorChild editor(folder.root());
        ASSERT_TRUE(editor.ready());
        ASSERT_TRUE(editor.send("type Днес времето е хубаво, а утре ще вали дъжд."));
        ASSERT_TRUE(editor.send("ctrl G"));
        // Waits up to 500 x 10 ms = 5 s for the device to be opened.
        for (int i = 0; i < 500 && !fs::exists(started); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the pipe fills up
        ASSERT_TRUE(editor.send("ctrl 1"));
        // 5 s is well below the 30 s of the sleep, so the exit cannot be owed to the device
        // letting go.
        EXPECT_EQ(editor.wait_for_exit(5000), 0);
    }
    if (old_config != nullptr) {
        ::setenv("ALSA_CONFIG_PATH", kept_config.c_str(), 1);
    } else {
        ::unsetenv("ALSA_CONFIG_PATH");
    }
    // exec kept the shell's process id, so this names the sleep, which could otherwise go on after
    // the test.
    const std::string device_pid = read_file(started);
    ASSERT_FALSE(device_pid.empty()) << "the editor never reached the device";
    ::kill(std::atoi(device_pid.c_str()), SIGKILL);
    std::optional<RecoveryRecord> record = wait_for_recovery(folder, "Днес"_cp1251);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->text, "Днес времето е хубаво, а утре ще вали дъжд."_cp1251);
}

// A kept text belongs to one running editor at a time. The second editor starts empty because the
// first still runs; once the first is killed, the third gets its text, and the fourth starts empty
// again because the third holds it.
TEST(EditorRestart, AfterAKillTheLastRefreshComesBackToOneEditorOnly) {
    TempFolder folder;
    EditorChild first(folder.root());
    ASSERT_TRUE(first.ready());
    ASSERT_TRUE(first.send("type kept"));
    ASSERT_TRUE(wait_for_recovery(folder, "kept"));

    EditorChild second(folder.root());
    ASSERT_TRUE(second.ready());
    EXPECT_EQ(second.report()["length"], "0") << "the first editor still runs";
    ASSERT_TRUE(second.send("type its own"));
    // Both recoveries now lie in the same folder, told apart by how their texts start.
    ASSERT_TRUE(wait_for_recovery(folder, "its own"));

    // kill() reaps the process after SIGKILL, so the first editor is surely gone when the third
    // starts.
    first.kill(SIGKILL);
    EditorChild third(folder.root());
    ASSERT_TRUE(third.ready());
    std::map<std::string, std::string> shown = third.report();
    EXPECT_EQ(shown["text"], "kept");
    EXPECT_EQ(shown["title"], "*" + base_title);
    EditorChild fourth(folder.root());
    ASSERT_TRUE(fourth.ready());
    EXPECT_EQ(fourth.report()["length"], "0") << "the third has taken it over";

    // The end of the session closes each at once and keeps each one's text.
    second.kill(SIGTERM);
    third.kill(SIGTERM);
    // 0 shows an orderly end: a process that died of the signal itself would give -1.
    EXPECT_EQ(second.wait_for_exit(), 0);
    EXPECT_EQ(third.wait_for_exit(), 0);
    std::vector<std::string> texts;
    for (const std::string& file : state_files(folder, ".recovery")) {
        texts.push_back(read_recovery_file(file)->text);
    }
    // The folder's order is unspecified, so the texts are sorted before they are compared.
    std::sort(texts.begin(), texts.end());
    // Two texts and not three: "kept" passed from the first editor to the third without being
    // doubled, and the fourth, where nothing was typed, adds none.
    EXPECT_EQ(texts, (std::vector<std::string>{"its own", "kept"}));
}

// A refresh cut off by a kill must not damage the recovery already there: the file under the known
// name has to be readable afterwards, and the next start has to show its text.
TEST(EditorRestart, AKillDuringTheRefreshLeavesThePreviousRecoveryReadable) {
    TempFolder folder;
    // A line has 17 bytes, so the loop below ends with 588235 lines, 9999995 bytes. The size makes
    // a refresh last long enough for a kill to fall inside it.
    std::string line = "\xC5\xE4\xE8\xED \xF0\xE5\xE4 \xF2\xE5\xEA\xF1\xF2.\r\n";
    std::string big;
    while (big.size() + line.size() < 10'000'000) {
        big += line;
    }
    std::string doc = folder.write("big.txt", big);
    remember_document(folder, doc, 1251);
    EditorChild editor(folder.root());
    ASSERT_TRUE(editor.ready());
    ASSERT_TRUE(editor.send("command 205"));
    ASSERT_TRUE(editor.send("type a"));
    // A first complete recovery must exist before the second change, or there would be no previous
    // one to preserve.
    ASSERT_TRUE(wait_for_recovery(folder, "a" + line));

    ASSERT_TRUE(editor.send("type b"));
    std::string recovery = state_files(folder, ".recovery").at(0);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    // A third entry in the folder is taken as the sign that a new refresh is being written. The
    // loop does not sleep, so as not to miss that short time. If the sign does not come within 15
    // s the kill happens anyway, and the recovery must still be readable.
    while (count_entries(folder.path("state/kivo")) < 3 &&
           std::chrono::steady_clock::now() < deadline) {
    }
    editor.kill(SIGKILL);

    std::optional<RecoveryRecord> left = read_recovery_file(recovery);
    ASSERT_TRUE(left) << "the recovery is whole, whichever refresh it holds";
    EXPECT_TRUE(left->text == "a" + big || left->text == "ba" + big);
    EditorChild next(folder.root());
    ASSERT_TRUE(next.ready());
    std::map<std::string, std::string> shown = next.report();
    // The editor counts a CR LF as one character.
    std::size_t breaks = std::count(left->text.begin(), left->text.end(), '\n');
    EXPECT_EQ(shown["length"], std::to_string(left->text.size() - breaks));
    EXPECT_TRUE(shown["text"].starts_with(left->text.substr(0, 1) == "a" ? "aЕдин" : "baЕдин"));
}

// KIVO_SAVE_KILLS=50 kills as often as the test did; a few serve each run of the tests.
int save_kills() {
    const char* asked = std::getenv("KIVO_SAVE_KILLS");
    // Anything that atoi reads as 0, such as a word, is raised to 1, so at least one kill takes
    // place.
    return asked != nullptr ? std::max(1, std::atoi(asked)) : 4;
}

// The backup lies beside the document under a hidden name, ".big.txt.kivo-backup" for big.txt;
// comparing just the beginning allows for an ending after it.
bool has_backup(const TempFolder& folder, const std::string& document) {
    for (const auto& entry : fs::directory_iterator(folder.root())) {
        if (entry.path().filename().string().starts_with("." + document + ".kivo-backup")) {
            return true;
        }
    }
    return false;
}

// Kills the editor at random instants of a save. The document must then hold the whole old text or
// the whole new one, or else a backup must lie beside it and the next start must offer it.
// Accepting the offer has to bring the old text back.
TEST(EditorRestart, ASaveInPlaceKilledAtAnyInstantLeavesTheOldTheNewOrTheOfferedBackup) {
    TempFolder folder;
    std::string line = "\xC5\xE4\xE8\xED \xF0\xE5\xE4 \xF2\xE5\xEA\xF1\xF2.\r\n";
    std::string old_text;
    while (old_text.size() + line.size() < 10'000'000) {
        old_text += line;
    }
    const std::string new_text = "n" + old_text;
    std::string doc = folder.write("big.txt", old_text);
    // A second name for the same file. A save that put a new file in the document's place would
    // leave this name with the old text, so comparing the two later shows that the file itself was
    // written.
    ASSERT_EQ(::link(doc.c_str(), folder.path("big-link.txt").c_str()), 0);
    remember_document(folder, doc, 1251);

    // One whole save, to spread the kills over its length.
    std::chrono::steady_clock::duration save_time{};
    {
        EditorChild editor(folder.root());
        ASSERT_TRUE(editor.ready());
        ASSERT_TRUE(editor.send("command 205"));
        ASSERT_TRUE(editor.send("type n"));
        auto start = std::chrono::steady_clock::now();
        ASSERT_TRUE(editor.send("ctrl F"));
        // send() returns once the key is answered, and the next check confirms that the file is
        // complete by then, so this is the length of a whole save.
        save_time = std::chrono::steady_clock::now() - start;
        ASSERT_TRUE(read_file(doc) == new_text);
        editor.kill(SIGKILL);
    }
    std::mt19937 random(std::random_device{}());
    // The instants reach to 5/4 of the measured time, so some kills may fall after the save: 80 ms
    // measured gives 0 to 100 ms. The seed differs from run to run.
    std::uniform_int_distribution<std::int64_t> instant(
        0, std::chrono::duration_cast<std::chrono::microseconds>(save_time).count() * 5 / 4);
    int offered = 0;
    int broken = 0;
    for (int kill = 0; kill < save_kills(); ++kill) {
        SCOPED_TRACE(kill);
        write_file(doc, old_text);  // in place: the link stays
        {
            EditorChild editor(folder.root());
            ASSERT_TRUE(editor.ready());
            ASSERT_TRUE(editor.send("command 205"));
            ASSERT_TRUE(editor.send("type n"));
            // Posted and not sent, as waiting for the answer would put the kill after the save.
            ASSERT_TRUE(editor.post("ctrl F"));
            std::this_thread::sleep_for(std::chrono::microseconds(instant(random)));
            editor.kill(SIGKILL);
        }
        // Read before the next editor starts, since that start may lead to the backup being put
        // back.
        std::string left = read_file(doc);
        bool whole = left == old_text || left == new_text;
        broken += whole ? 0 : 1;
        EXPECT_TRUE(whole || has_backup(folder, "big.txt")) << "a broken file with no backup";

        EditorChild next(folder.root());
        ASSERT_TRUE(next.ready());
        std::string asked = next.question();
        // A half-written file has to raise the question. A whole one may raise it too, so the
        // answer below depends on the question and not on whole.
        EXPECT_TRUE(whole || asked.starts_with("Записът на \"" + doc + "\" е прекъснат"))
            << "a broken file, and nothing said: " << asked;
        if (!asked.empty()) {
            ++offered;
            ASSERT_TRUE(next.send("click Да"));
            next.report();  // answered once the box has closed and the backup is back
            EXPECT_TRUE(read_file(doc) == old_text) << "the backup holds the old text";
        }
        // Both names must still show the same contents, after the kill and after a restored backup
        // alike.
        EXPECT_TRUE(read_file(folder.path("big-link.txt")) == read_file(doc));
        // Once the next start has been dealt with, no backup may be left, whether or not one was
        // offered.
        EXPECT_FALSE(has_backup(folder, "big.txt"));
        next.kill(SIGKILL);
    }
    std::printf(
        "%d kills of a save in place: %d left the file half written, %d starts offered "
        "the backup\n",
        save_kills(), broken, offered);
}

// The status line once the refreshes fail, and once they work again; nothing after 15 s.
std::string wait_for_status(EditorChild& editor, const std::string& wanted) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    std::string shown;
    while (std::chrono::steady_clock::now() < deadline) {
        shown = editor.report()["status"];
        if (shown == wanted) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // When the time runs out this is the last status seen, so the caller's failed comparison shows
    // what the editor said instead.
    return shown;
}

// The document's 200000 characters exceed the limit of 65536 bytes, so its recovery cannot be
// written until the limit is lifted. The editor must say so in its status line, and say again when
// the text is being kept once more.
TEST(EditorRestart, ARecoveryThatCannotBeWrittenIsToldOnceUntilItWorksAgain) {
    TempFolder folder;
    std::string doc = folder.write("doc.txt", std::string(200000, 'x'));
    remember_document(folder, doc, 1251);
    // The editor may make no file larger than 64 KiB, as a full disk would stop it.
    std::signal(SIGXFSZ, SIG_IGN);
    // Both settings pass to the child through fork and exec. With SIGXFSZ ignored, a write beyond
    // the limit fails with an error instead of ending the editor. This process takes its own limit
    // back as soon as the child has started.
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    // Just the soft limit is lowered; a lowered hard limit could not be raised again without
    // privileges.
    small.rlim_cur = 64 * 1024;
    ::setrlimit(RLIMIT_FSIZE, &small);
    EditorChild editor(folder.root());
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ASSERT_TRUE(editor.ready());
    ASSERT_TRUE(editor.send("command 205"));
    ASSERT_TRUE(editor.send("type a"));
    EXPECT_EQ(wait_for_status(editor,
                              "Незаписаният текст не може да се пази: файлът става "
                              "по-голям, отколкото е позволено."),
              "Незаписаният текст не може да се пази: файлът става по-голям, отколкото е "
              "позволено.");
    // The failed refresh must not leave a partial file under the recovery's name.
    EXPECT_TRUE(state_files(folder, ".recovery").empty());

    // Lifts the limit in the editor while it runs, as if space had been freed on a full disk.
    ASSERT_EQ(::prlimit(editor.pid(), RLIMIT_FSIZE, &saved, nullptr), 0);
    ASSERT_TRUE(editor.send("type b"));
    EXPECT_EQ(wait_for_status(editor, "Незаписаният текст отново се пази."),
              "Незаписаният текст отново се пази.");
    // "a" and "b" stand before the document's first "x", so the recovery now holds both changes,
    // including the one made while nothing could be written.
    EXPECT_TRUE(wait_for_recovery(folder, "abx"));
    editor.kill(SIGKILL);
}

// The editor shows the text up to the zero byte, so saving it would lose "def" from the file. That
// the file holds more has to survive the kill together with the text, or the restarted editor
// would save without asking.
TEST(EditorRestart, ARestoredTextStillAsksBeforeSavingOverWhatFollowsAZeroByte) {
    TempFolder folder;
    // The length is given because a string made from the literal alone would end at the zero byte,
    // after "abc".
    const std::string bytes("abc\0def\n", 8);
    std::string doc = folder.write("zero.txt", bytes);
    remember_document(folder, doc, 1251);
    {
        EditorChild editor(folder.root());
        ASSERT_TRUE(editor.ready());
        ASSERT_TRUE(editor.send("command 205"));
        EXPECT_EQ(editor.question(), "Файлът съдържа нулев байт: текстът след него не е показан.");
        ASSERT_TRUE(editor.send("click OK"));
        ASSERT_TRUE(editor.send("type Z"));
        ASSERT_TRUE(wait_for_recovery(folder, "Zabc"));
        editor.kill(SIGKILL);
    }
    EditorChild next(folder.root());
    ASSERT_TRUE(next.ready());
    EXPECT_EQ(next.report()["text"], "Zabc");
    ASSERT_TRUE(next.post("ctrl F"));
    std::string asked;
    // The box opens some time after the key, so the question is asked for up to 100 times, 50 ms
    // apart.
    for (int tries = 0; tries < 100 && asked.empty(); ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        asked = next.question();
    }
    EXPECT_TRUE(asked.starts_with("Файлът съдържа текст след нулев байт")) << asked;
    ASSERT_TRUE(next.send("click Не"));
    EXPECT_EQ(read_file(doc), bytes) << "the tail after the zero byte is still there";
    next.kill(SIGKILL);
}

// When others may write in the state folder, the editor must neither take up a recovery found
// there nor put one there, and its status line must say why.
TEST(EditorRestart, ARecoveryFolderOthersMayWriteInKeepsNothingAndSaysSo) {
    TempFolder folder;
    fs::create_directories(folder.path("state/kivo"));
    RecoveryRecord forged;
    forged.path = folder.path("forged-target.txt");
    forged.text = "the attacker's text";
    // A well-formed recovery with a lock file beside it, so that the empty editor below can be put
    // down to the folder's permissions and not to an unreadable file.
    ASSERT_TRUE(write_recovery_file(folder.path("state/kivo/editor-1-1.recovery"), forged));
    write_file(folder.path("state/kivo/editor-1-1.lock"), "");
    fs::permissions(folder.path("state/kivo"), fs::perms::all);
    EditorChild editor(folder.root());
    ASSERT_TRUE(editor.ready());
    std::map<std::string, std::string> shown = editor.report();
    EXPECT_EQ(shown["status"], "Незаписаният текст не се пази: папката му е достъпна и за други.");
    EXPECT_EQ(shown["length"], "0") << "nothing read from there";
    ASSERT_TRUE(editor.send("type typed"));
    ASSERT_TRUE(editor.send("ctrl 1"));
    EXPECT_EQ(editor.wait_for_exit(), 0);
    // The text typed before closing added no file, and the planted ones were not removed either.
    EXPECT_EQ(count_entries(folder.path("state/kivo")), 2) << "only the two planted files";
}

// An open question must neither hold up the end of the program nor cost the text: the editor has
// to exit normally without an answer and leave what was typed in a recovery.
TEST(EditorRestart, TheEndOfTheSessionClosesAnOpenQuestionAndKeepsTheText) {
    TempFolder folder;
    EditorChild editor(folder.root());
    ASSERT_TRUE(editor.ready());
    ASSERT_TRUE(editor.send("type asked"));
    // New asks whether to save the changes; the session ends while the question is open.
    ASSERT_TRUE(editor.send("command 9071"));
    // kill() does not wait after SIGTERM, so the exit status is left for the next line, where 0
    // means that the editor closed by itself.
    editor.kill(SIGTERM);
    EXPECT_EQ(editor.wait_for_exit(), 0);
    std::vector<std::string> kept = state_files(folder, ".recovery");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(read_recovery_file(kept[0])->text, "asked");
}
