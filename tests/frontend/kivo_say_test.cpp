// kivo-say run as a program on a fixture voice.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "fixture_voice.h"
#include "platform/cp1251.h"
#include "platform/wav_header.h"
#include "tests/documents/book_fixtures.h"
#include "tests/support/shared_folder.h"
#include "tests/support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// The status is -1 until a run has ended with an exit status of its own.
struct SayResult {
    int status = -1;
    std::string out;
    std::string err;
};

// A file that is missing or cannot be opened reads as an empty string, so checks for content must
// not rest on "empty" to show that a file exists.
std::string read_file(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// Runs kivo-say (or a copy of it at program) with arguments from the folder cwd, standard
// input from input, and environment (assignments for the shell) in front of it.
SayResult kivo_say(const TempFolder& scratch, const std::string& arguments,
                   const std::string& input, const fs::path& cwd,
                   const std::string& environment = "",
                   const std::string& program = KIVO_SAY_PATH) {
    // The input comes from a regular file, not a pipe; tests that need a pipe build their own
    // command.
    const std::string in = scratch.write("stdin.txt", input);
    const fs::path out = scratch.path() / "stdout.txt";
    const fs::path err = scratch.path() / "stderr.txt";
    // The arguments go in unquoted so that the shell splits them, and a caller must quote its own
    // paths. The environment is placed directly before the program's name, so it has to end with a
    // space. The redirections use paths from scratch and hold whatever cwd is.
    const std::string command = "cd '" + cwd.string() + "' && " + environment + "'" + program +
                                "' " + arguments + " < '" + in + "' > '" + out.string() + "' 2> '" +
                                err.string() + "'";
    SayResult run;
    int result = std::system(command.c_str());
    // This is the status of the shell, which passes on the program's own; -1 means that the shell
    // itself was ended by a signal.
    run.status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
    run.out = read_file(out);
    run.err = read_file(err);
    return run;
}

// Gives each test a fresh fixture voice and an empty work folder to run in. The captured streams
// lie in scratch, one level above the work folder, so a listing of the work folder shows just what
// the test and the program put there.
class KivoSayTest : public testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(work_dir());
        // The utterance length of 5 is what the expected plans and sample counts below are worked
        // out from.
        write_fixture_voice(voice, 5);
    }
    fs::path voice_dir() const { return voice.path(); }
    fs::path work_dir() const { return scratch.path() / "work"; }
    // Runs in the work folder, so relative names in the arguments, such as out.wav, land there.
    SayResult say(const std::string& arguments, const std::string& input = "") {
        return kivo_say(scratch, "--voice '" + voice_dir().string() + "' " + arguments, input,
                        work_dir());
    }

    TempFolder scratch;
    TempFolder voice;
};

// Output that cannot be written is an error however little there is: the usage, the version,
// a plan.
TEST_F(KivoSayTest, AStandardOutputThatCannotBeWrittenEndsWithStatusOne) {
    // A write to /dev/full fails with "no space left", as on a full disk. The expected messages
    // tell a failed plan from other output.
    const std::pair<std::string, std::string> cases[] = {
        {"--help", "kivo-say: cannot write to standard output\n"},
        {"--version", "kivo-say: cannot write to standard output\n"},
        {"--plan", "kivo-say: cannot write the plan\n"}};
    for (const auto& [arguments, message] : cases) {
        SCOPED_TRACE(arguments);
        const fs::path err = scratch.path() / "full_stderr.txt";
        // The echoed text gives --plan something to read; --help and --version have no use for it.
        const std::string command = "echo aaa | '" + std::string(KIVO_SAY_PATH) + "' --voice '" +
                                    voice_dir().string() + "' " + arguments +
                                    " > /dev/full 2> '" + err.string() + "'";
        const int result = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(result));
        EXPECT_EQ(WEXITSTATUS(result), 1);
        // The whole of standard error is compared, so a second message would fail the test too.
        EXPECT_EQ(read_file(err), message);
    }
}

// Two utterances at utterance length 5: "аааааа" and ",бв".
const std::string two_utterances_utf8 = "ААААаа,бВ";

// The capitals fold to small letters, and each plan has a space before the text and a space and
// full stop after it. The comma has no unit in the fixture and leaves no code: ",бв" gives 0 2 4 0
// 3.
TEST_F(KivoSayTest, PlanPrintsEachUtterancesCodesOnALineOfItsOwn) {
    SayResult run = say("--plan", utf8_to_cp1251(two_utterances_utf8));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "0 1 1 1 1 1 1 0 3\n0 2 4 0 3\n");
    EXPECT_EQ(run.err, "") << "quiet unless traced";
    // The fixture has its own file writing switched on, so a render.wav here would mean that
    // planning had also rendered.
    EXPECT_FALSE(fs::exists(voice_dir() / "render.wav"));

    // The text's code and the loaders' progress lines, on standard error, then one line end.
    SayResult traced = say("--trace --plan", utf8_to_cp1251(two_utterances_utf8));
    EXPECT_EQ(traced.status, 0);
    // Tracing must not touch standard output, which may be read by another program.
    EXPECT_EQ(traced.out, run.out);
    EXPECT_EQ(traced.err,
              "kivo-say: the text is read as Windows-1251\n"
              "\nZaredi_WAV_HDR - wavhdr.wav\nTembre=1.000000\n\nDa_Zaredi = 0\n"
              "PaketiraneDa_zardi_pak= 0\n");
}

TEST_F(KivoSayTest, PlanOfAnEmptyTextIsTheAddedSpacesAndFullStop) {
    SayResult run = say("--plan --utf8", "");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "0 0 3\n");
}

// The largest memory a run of kivo-say with arguments held, in KiB; -1 when it did not run
// to its end with status 0.
long peak_memory_kib(const std::vector<std::string>& arguments) {
    // execv wants pointers to writable characters, so the words are copied. The pointers in argv
    // stay good because words is not changed after they are taken.
    std::vector<std::string> words = arguments;
    std::vector<char*> argv{const_cast<char*>(KIVO_SAY_PATH)};
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    // The child is started directly, without a shell, so that the figure from wait4 is the
    // program's own.
    const pid_t child = ::fork();
    if (child == 0) {
        // The plan of a large text is long, and here nobody reads it.
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        // A sanitized build keeps freed memory for a while; what is held is what counts here.
        const char* asan = std::getenv("ASAN_OPTIONS");
        // Settings that are already there are kept, and these are added after them.
        const std::string options = (asan != nullptr ? std::string(asan) + ":" : std::string()) +
                                    "quarantine_size_mb=0:thread_local_quarantine_size_kb=0";
        ::setenv("ASAN_OPTIONS", options.c_str(), 1);
        ::execv(KIVO_SAY_PATH, argv.data());
        ::_exit(127);
    }
    int status = 0;
    // On Linux ru_maxrss is given in KiB, the unit this function promises.
    rusage used{};
    ::wait4(child, &status, 0, &used);
    // A failed execv ends the child with 127, so it also comes out as -1 and not as a tiny figure
    // that would pass.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? used.ru_maxrss : -1;
}

TEST_F(KivoSayTest, MemoryStaysFlatOnATextWithoutMarks) {
    // Zero bytes, as the test gave it: no mark, no word's end. Measured against a
    // short text, so that a sanitizer's own memory counts on both sides.
    const std::string zeros = scratch.write("zeros.txt", std::string(16u << 20, '\0'));
    const std::string short_text = scratch.write("short.txt", "Здравей.");
    const long peak =
        peak_memory_kib({"--voice", voice_dir().string(), "--plan", "--cp1251", zeros});
    const long base =
        peak_memory_kib({"--voice", voice_dir().string(), "--plan", "--cp1251", short_text});
    // A run that failed gives -1, which would make the difference below meaningless, so both
    // figures are checked first.
    ASSERT_GT(peak, 0);
    ASSERT_GT(base, 0);
    // The limit is 12 MiB above the short text's peak. Holding the 16 MiB input even once would go
    // past it.
    EXPECT_LT(peak - base, 12 * 1024) << "16 MiB of text must not be gathered whole";
}

// An empty text is spoken as every utterance is, padded and ended by a full stop: its WAV holds
// the render of the plan --plan prints for it (the voice's pause), not a bare header.
TEST_F(KivoSayTest, AnEmptyTextGivesTheWavOfItsPlan) {
    EXPECT_EQ(say("--plan", "").out, "0 0 3\n");
    const fs::path out = work_dir() / "empty.wav";
    SayResult run = say("-o '" + out.string() + "'", "");
    // The file is taken apart only after a good run, since a missing one would read as an empty
    // string.
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string wav = read_file(out);
    ASSERT_GT(wav.size(), wav_header_size) << "the pause's samples";
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(wav.data());
    // The header's data size must be what really follows it, so the size was filled in for this
    // short output too.
    EXPECT_EQ(read_le32(bytes + wav_data_size_offset), wav.size() - wav_header_size);
}

TEST_F(KivoSayTest, OutputFileHoldsTheRendersOfAllUtterancesInOrder) {
    fs::path input = work_dir() / "text.txt";
    // The text is written as UTF-8, which is why the run below says --utf8.
    std::ofstream(input) << two_utterances_utf8;

    // Worked out from the fixture: space 5, а 7, б 3, full stop 4 samples, в 3 periods of 6.
    std::vector<std::pair<int, std::int16_t>> runs = {
        {5, 100}, {42, 200}, {5, 100},  {4, 400},             // " аааааа ."
        {5, 100}, {3, -300}, {18, 500}, {5, 100}, {4, 400}};  // " ,бв ."
    std::string expected_data;
    // Each run is laid down low byte first, the same order that wav_bytes writes.
    for (auto [count, value] : runs) {
        for (int i = 0; i < count; ++i) {
            expected_data += static_cast<char>(static_cast<std::uint16_t>(value) & 0xFF);
            expected_data += static_cast<char>(static_cast<std::uint16_t>(value) >> 8);
        }
    }
    // The first utterance has 5 + 42 + 5 + 4 = 56 samples, where 42 is six times 7, and the second
    // 5 + 3 + 18 + 5 + 4 = 35. Together that is 91 samples, or 182 bytes.
    ASSERT_EQ(expected_data.size(), 91u * 2);

    // A buffer with room for 20 samples renders each utterance in parts; all of them count.
    for (int output_length : {100000, 64}) {
        SCOPED_TRACE(output_length);
        // The voice is written anew because the buffer's size is one of its configuration tokens;
        // both sizes must give the same file.
        write_fixture_voice(voice, 5, output_length);
        SayResult run = say("text.txt -o out.wav --utf8");  // options in any order
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "");

        const std::string wav = read_file(work_dir() / "out.wav");
        // The exact size shows that the second utterance adds its samples and no second header.
        ASSERT_EQ(wav.size(), wav_header_size + expected_data.size());
        const auto* header = reinterpret_cast<const std::uint8_t*>(wav.data());
        EXPECT_EQ(read_le32(header + wav_data_size_offset), 182u);
        // The RIFF size counts what follows its own field: the 182 data bytes and the 36 header
        // bytes left after the first 8.
        EXPECT_EQ(read_le32(header + wav_riff_size_offset), 182u + 36);
        // Byte 24 holds the sample rate. In the fixture the full stop alone has 16000, and it ends
        // both utterances.
        EXPECT_EQ(read_le32(header + 24), 16000u) << "the format of the last sound read";
        EXPECT_EQ(wav.substr(wav_header_size), expected_data);
        EXPECT_FALSE(fs::exists(voice_dir() / "render.wav")) << "no render writes its own file";
        // The partial file is a stage of writing and must be gone once the output is in place.
        EXPECT_FALSE(fs::exists(work_dir() / "out.wav.partial"));
    }
}

TEST_F(KivoSayTest, WithoutPlanOrOutputEveryUtteranceIsPlayed) {
    // ALSA's default device captures into a WAV file through a configuration of our own.
    const fs::path captured = scratch.path() / "captured.wav";
    // The null slave throws the sound away after it is captured, so the test needs no sound card.
    const std::string config = scratch.write(
        "asound.conf", "pcm.!default {\n  type file\n  slave.pcm { type null }\n  file \"" +
                           captured.string() + "\"\n  format \"wav\"\n}\n");
    SayResult run = kivo_say(scratch, "--voice '" + voice_dir().string() + "'",
                             utf8_to_cp1251(two_utterances_utf8), work_dir(),
                             "ALSA_CONFIG_PATH='" + config + "' ");
    ASSERT_EQ(run.status, 0) << run.err;
    // Each played image holds the 22 silent samples after its header, then the render.
    const std::string wav = read_file(captured);
    ASSERT_GE(wav.size(), wav_header_size);
    // 56 and 35 are the samples of the two utterances, each after its 22 silent ones: 135 samples,
    // 270 bytes.
    EXPECT_EQ(wav.size() - wav_header_size, static_cast<std::size_t>(22 + 56 + 22 + 35) * 2);
    EXPECT_EQ(read_le32(reinterpret_cast<const std::uint8_t*>(wav.data()) + 24), 16000u);
    // The voice's own per-render file is still written, as the editor writes it.
    EXPECT_TRUE(fs::exists(voice_dir() / "render.wav"));
}

TEST_F(KivoSayTest, WithoutASoundDeviceNothingIsPlayedAndTheStatusSaysSo) {
    // The default device points to a card number that is not expected to exist, so opening it
    // fails whether or not the machine has sound.
    const std::string config = scratch.write("asound.conf", "pcm.!default { type hw card 99 }\n");
    SayResult run = kivo_say(scratch, "--voice '" + voice_dir().string() + "'", "x", work_dir(),
                             "ALSA_CONFIG_PATH='" + config + "' ");
    EXPECT_EQ(run.status, 1);
    // rfind with position 0 can match only at the start, which makes this a test for a prefix; the
    // same form is used throughout.
    EXPECT_EQ(run.err.rfind("kivo-say: no sound device", 0), 0u) << run.err;
    // The first line end must be the last character. An empty string would satisfy this as well,
    // so it counts only together with the check of the prefix.
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line";
}

// Status 2 is for arguments that are wrong in themselves, status 1 for a run that failed on a
// file. The rows cover both, with numbers out of range, numbers followed by other characters, and
// missing values.
TEST_F(KivoSayTest, ErrorsGiveOneLineAndTheirStatus) {
    struct Case {
        std::string arguments;
        int status;
        std::string err_part;
    } cases[] = {
        {"--bogus", 2, "unknown option --bogus"},
        {"-o", 2, "-o needs a value"},
        {"one.txt two.txt", 2, "only one input file"},
        {"--plan -o x.wav", 2, "only one of --plan, --text, --stress and -o"},
        {"-o ''", 2, "-o needs a file name"},
        {"--speed 0", 2, "--speed needs a factor from 0.05 to 20, not \"0\""},
        {"--speed 1,5", 2, "--speed needs a factor"},
        {"--speed nan", 2, "--speed needs a factor"},
        {"--timbre 5", 2, "--timbre needs a factor from 0.25 to 4"},
        {"--timbre", 2, "--timbre needs a value"},
        {"--utterance 0", 2, "--utterance needs a length from 1 to 100000"},
        {"--utterance 1.5", 2, "--utterance needs a length"},
        {"missing.txt", 1, "cannot read \"missing.txt\""},
        {"'" + scratch.path().string() + "'", 1, "cannot read"},
        {"-o '" + (scratch.path() / "no" / "such" / "out.wav").string() + "'", 1, "cannot write"},
    };
    for (const Case& c : cases) {
        // There is always some text on standard input, so no row can fail for want of it.
        SayResult run = say(c.arguments, "x");
        EXPECT_EQ(run.status, c.status) << c.arguments;
        EXPECT_EQ(run.err.rfind("kivo-say: ", 0), 0u) << c.arguments << ": " << run.err;
        EXPECT_NE(run.err.find(c.err_part), std::string::npos) << c.arguments << ": " << run.err;
        // Every error is one line; a usage error's points to the help.
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << c.arguments;
        // The comparison works both ways: a usage error must point to the help, and a failed file
        // must not.
        EXPECT_EQ(c.status == 2, run.err.ends_with("; try --help\n")) << c.arguments;
        EXPECT_EQ(run.out, "") << c.arguments;
    }
}

TEST_F(KivoSayTest, AVoiceThatCannotBeLoadedIsNamed) {
    // Without its configuration the voice cannot even name its tables, so the message must give
    // the full path of this file.
    fs::remove(voice_dir() / "osnova_kivo.txt");
    SayResult run = say("--plan", "x");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find((voice_dir() / "osnova_kivo.txt").string()), std::string::npos)
        << run.err;

    // Here the folder itself is missing, which is reported differently from a folder that lacks a
    // file.
    run = kivo_say(scratch, "--voice '" + (scratch.path() / "nowhere").string() + "' --plan", "x",
                   work_dir());
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("cannot enter the voice folder"), std::string::npos) << run.err;
}

TEST_F(KivoSayTest, AVoiceTableThatCannotBeOpenedFailsAndIsNamed) {
    for (const char* table : {"sounds.txt", "units.txt", "expansion.txt"}) {
        // Writing the whole voice again brings back the table that the previous turn removed, so
        // just one is missing at a time.
        write_fixture_voice(voice, 5);
        fs::remove(voice_dir() / table);
        SayResult run = say("--plan", "x");
        EXPECT_EQ(run.status, 1) << table;
        EXPECT_NE(run.err.find("cannot open \"" + (voice_dir() / table).string() + "\""),
                  std::string::npos)
            << run.err;
        // A voice that cannot be loaded must not leave half a plan on standard output.
        EXPECT_EQ(run.out, "") << table;
    }
}

TEST_F(KivoSayTest, AVoiceAskingForMorePitchedSoundsThanAVoiceMayHaveIsRefused) {
    std::ifstream in(voice_dir() / "osnova_kivo.txt");
    const std::string plain{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // The fixture's configuration ends at token 35, so these become tokens 36 and 37, the second
    // of which names the intonation file.
    voice.write("osnova_kivo.txt", plain + "\n-\npitch.txt\n");
    // 1001 is one more than a voice may have; the number asked for is refused, although the file
    // holds a single row.
    voice.write("pitch.txt", "levels 1 2\nvariants 1 1001\nvariant 3 1 1 2\n");
    SayResult run = say("--plan", "x");
    EXPECT_EQ(run.status, 1);
    // Comparing the full text also pins that the loader's own reason reaches the user behind the
    // program's prefix.
    EXPECT_EQ(run.err, "kivo-say: cannot load the voice: the intonation file \"" +
                           (voice_dir() / "pitch.txt").string() +
                           "\" asks for 1001 pitched sounds; a voice may have at most 1000\n");
    EXPECT_EQ(run.out, "");
}

TEST_F(KivoSayTest, ABrokenVoiceThatWouldSpeakNothingFailsAndSaysWhy) {
    // No units but the space: an error at load, for every way of speaking.
    voice.write("units.txt", "1 0\nEND\n");
    // An output file and playing are both tried. The voice fails while it is loaded, so the second
    // needs no sound device.
    for (const char* arguments : {"-o out.wav", ""}) {
        SayResult run = say(arguments, "x");
        EXPECT_EQ(run.status, 1) << arguments;
        EXPECT_NE(run.err.find("holds no units"), std::string::npos) << run.err;
    }
    // Units whose sounds cannot be read: a text with words gives no sound and says so, and
    // leaves no file; a text of spaces alone is a short, valid silence.
    write_fixture_voice(voice, 5);
    // The tables still name the sounds, so the voice loads and the lack shows only once a text is
    // spoken.
    for (const FixtureSound& sound : fixture_sounds) {
        fs::remove(voice_dir() / sound.file);
    }
    // The bytes are а, б, в in Windows-1251, each of which has a unit in the fixture.
    SayResult run = say("-o out.wav", "\xE0\xE1\xE2");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("the text gave no sound"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(work_dir() / "out.wav"));
    // The same voice given nothing but spaces succeeds: there were no words to lose, and the
    // result is a header with no samples.
    run = say("-o out.wav", "   \n");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(read_file(work_dir() / "out.wav").size(), wav_header_size);
}

TEST_F(KivoSayTest, ACharacterWindows1251LacksIsSpokenAsAPause) {
    // Not as a question mark, which would end the utterance there.
    const SayResult foreign = say("--utf8 --plan", "аа😀ббΩв?");
    // The plan of the text with plain spaces is the measure, so the test holds whatever codes the
    // pauses get.
    const SayResult spaces = say("--utf8 --plan", "аа бб в?");
    EXPECT_EQ(foreign.status, 0) << foreign.err;
    EXPECT_EQ(foreign.out, spaces.out);
}

// The text tells its code as a document tells the editor; --utf8 and --cp1251 say it instead.
TEST_F(KivoSayTest, TheTextsCodeIsToldByTheTextUnlessAnOptionSaysIt) {
    const std::string utf8 = "Здравей, свят!\n";
    const std::string cp1251 = utf8_to_cp1251(utf8);
    // The text's first bytes outside ASCII come only after 70000 others. A decision made on the
    // first block alone would have nothing to go by, and the two rows that use this need opposite
    // answers.
    const std::string ascii_block(70000, 'a');  // more than the first block of a pipe
    // A UTF-8 mark at the start is dropped when the rest is UTF-8. When the rest is not, the mark
    // does not decide: its three bytes are read as Windows-1251 letters like the others. An option
    // overrides what the bytes suggest.
    struct Case {
        const char* options;
        std::string input;
        std::string text;  // what --text prints, in UTF-8
    } cases[] = {
        {"", utf8, utf8},
        {"", cp1251, utf8},
        {"", "\xEF\xBB\xBF" + utf8, utf8},
        {"", "\xEF\xBB\xBF" + cp1251, cp1251_to_utf8("\xEF\xBB\xBF" + cp1251)},
        {"", ascii_block + utf8, ascii_block + utf8},
        {"", ascii_block + cp1251, ascii_block + utf8},
        {"--cp1251", utf8, cp1251_to_utf8(utf8)},
        {"--utf8", "\xEF\xBB\xBF" + utf8, utf8},
    };
    for (const Case& c : cases) {
        const std::string in = scratch.write("piped.txt", c.input);
        // cat makes standard input a pipe, which cannot be rewound after a look at its start, so
        // what was read to find the code must still be printed.
        const std::string command = "cat '" + in + "' | '" KIVO_SAY_PATH "' --voice '" +
                                    voice_dir().string() + "' --text " + c.options + " > '" +
                                    (scratch.path() / "out.txt").string() + "' 2> '" +
                                    (scratch.path() / "err.txt").string() + "'";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        EXPECT_EQ(read_file(scratch.path() / "out.txt"), c.text) << c.options << c.input.size();
        EXPECT_EQ(read_file(scratch.path() / "err.txt"), "") << "nothing said unless asked";
    }
    // With --trace the choice is named on standard error, which the runs above leave empty.
    EXPECT_EQ(say("--text --trace", utf8).err, "kivo-say: the text is read as UTF-8\n");
    EXPECT_EQ(say("--text --trace", cp1251).err, "kivo-say: the text is read as Windows-1251\n");
}

TEST_F(KivoSayTest, HelpPrintsTheUsage) {
    // No voice is named in this run or the next; neither answer may depend on one.
    SayResult run = kivo_say(scratch, "--help", "", work_dir());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out.rfind("usage: kivo-say [--voice DIR] [--utf8 | --cp1251] [--speed F]", 0), 0u)
        << run.out;

    run = kivo_say(scratch, "--version", "", work_dir());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out.rfind("kivo-say ", 0), 0u) << run.out;
    EXPECT_EQ(run.out.find('\n'), run.out.size() - 1) << "one line";
}

// The sound file names of a folder, each with its size, in name order.
std::vector<std::string> listing(const fs::path& folder) {
    // Hidden files and folders are listed like the rest, so a temporary file left behind shows up
    // in the tests that compare a whole listing.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    // A directory is read in no fixed order; sorting makes the names comparable with a written
    // list.
    std::sort(names.begin(), names.end());
    return names;
}

// Runs a shell command line; its exit status.
int shell(const std::string& command) {
    const int result = std::system(command.c_str());
    return WIFEXITED(result) ? WEXITSTATUS(result) : -1;
}

// Sets token number `token` (from 1) of the voice configuration.
void set_voice_token(const fs::path& voice, int token, const std::string& value) {
    // The file is read as words parted by white space and written back one to a line, so a value
    // must be a single word without spaces.
    std::ifstream in(voice / "osnova_kivo.txt");
    std::vector<std::string> tokens{std::istream_iterator<std::string>(in), {}};
    // Numbers start at 1, so token 8 is element 7; at throws for a token beyond the end instead of
    // writing past it.
    tokens.at(static_cast<std::size_t>(token - 1)) = value;
    std::ofstream out(voice / "osnova_kivo.txt");
    for (const std::string& t : tokens) {
        out << t << "\n";
    }
}

// A text of many utterances at utterance length 5.
std::string long_text(int utterances) {
    // The result is in Windows-1251, one byte to a letter. Each repetition ends with a comma,
    // which gives the splitter a place to cut.
    std::string text;
    for (int i = 0; i < utterances; ++i) {
        text += utf8_to_cp1251("ааааааабв,");
    }
    return text;
}

// Gives the two four-byte size fields joined, the one part of the header that may differ between a
// file and a stream.
std::string size_fields(const std::string& wav) {
    return wav.substr(wav_riff_size_offset, 4) + wav.substr(wav_data_size_offset, 4);
}

TEST_F(KivoSayTest, PipesFifosAndStandardOutputGetTheFilesBytesAndAreNeverReplaced) {
    const std::string text = scratch.write("text.txt", long_text(300));
    const std::string say_path = "'" KIVO_SAY_PATH "' --voice '" + voice_dir().string() + "' ";
    const fs::path work = work_dir();
    // An ordinary file comes first and serves as the measure for each of the other ways out.
    ASSERT_EQ(shell("cd '" + work.string() + "' && " + say_path + "-o file.wav '" + text + "'"), 0);
    const std::string file = read_file(work / "file.wav");
    ASSERT_GT(file.size(), 20000u);
    // Both size fields are 0xFFFFFFFF in a stream, because the header leaves before the length is
    // known and cannot be rewritten.
    const std::string streaming(8, '\xFF');
    ASSERT_NE(size_fields(file), streaming);

    ASSERT_EQ(mkfifo((work / "fifo").c_str(), 0600), 0);
    // The link leads to the program's own standard output. Replacing the link by a finished file
    // would send nothing down the pipe.
    ASSERT_EQ(symlink("/proc/self/fd/1", (work / "out-link.wav").c_str()), 0);
    // The FIFO's reader is started in the background, since opening a FIFO for writing waits for a
    // reader, and wait lets it finish before its file is read. A redirect into a file can be
    // rewound, so its sizes are filled in.
    struct Case {
        std::string command;  // run in the work folder
        std::string result;   // where the WAV ends up
        bool seekable;
    } cases[] = {
        {say_path + "-o - '" + text + "' | cat > piped.wav", "piped.wav", false},
        {say_path + "-o - '" + text + "' > redirected.wav", "redirected.wav", true},
        {"cat fifo > from-fifo.wav & " + say_path + "-o fifo '" + text + "'; wait", "from-fifo.wav",
         false},
        {say_path + "-o out-link.wav '" + text + "' | cat > through-link.wav", "through-link.wav",
         false},
        {say_path + "-o /dev/stdout '" + text + "' | cat > dev-stdout.wav", "dev-stdout.wav",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        const fs::path err = scratch.path() / "err.txt";
        // The braces gather the errors of each part of the command. A pipeline's status is that of
        // its last member, cat, so the empty error text and the size below are what show that
        // kivo-say succeeded.
        ASSERT_EQ(
            shell("cd '" + work.string() + "' && { " + c.command + "; } 2> '" + err.string() + "'"),
            0);
        EXPECT_EQ(read_file(err), "");
        const std::string wav = read_file(work / c.result);
        ASSERT_EQ(wav.size(), file.size());
        EXPECT_EQ(size_fields(wav), c.seekable ? size_fields(file) : streaming);
        EXPECT_EQ(wav.substr(0, wav_riff_size_offset), file.substr(0, wav_riff_size_offset));
        // These 32 bytes run from after the RIFF size up to the data size at byte 40; with the
        // first four they make up the header without its sizes.
        EXPECT_EQ(wav.substr(8, 32), file.substr(8, 32));
        // The samples are compared inside EXPECT_TRUE, so a failure does not print the whole
        // sound.
        EXPECT_TRUE(wav.compare(wav_header_size, std::string::npos, file, wav_header_size) == 0);
    }
    // The names written to must still be what they were: a FIFO and two links, not regular files
    // put in their place.
    EXPECT_EQ(fs::status(work / "fifo").type(), fs::file_type::fifo);
    EXPECT_TRUE(fs::is_symlink(work / "out-link.wav"));
    EXPECT_TRUE(fs::is_symlink("/dev/stdout"));
}

// Opus is written as the speech is made: its first audio pages come out while the text is
// still arriving.
TEST_F(KivoSayTest, OpusComesOutWhileItsTextIsStillArriving) {
    const fs::path work = work_dir();
    ASSERT_EQ(mkfifo((work / "text.fifo").c_str(), 0600), 0);
    const std::string command = "cd '" + work.string() + "' && '" KIVO_SAY_PATH "' --voice '" +
                                voice_dir().string() + "' -o - --format opus text.fifo > out.opus";
    // The program runs on a thread of its own because this one must feed it: opening the FIFO
    // below waits until kivo-say opens it to read.
    std::thread say([&] { EXPECT_EQ(shell(command), 0); });
    const int fifo = ::open((work / "text.fifo").c_str(), O_WRONLY);  // once kivo-say reads it
    std::string text;  // half a minute of the test voice's speech
    for (int k = 0; k < 20000; ++k) {
        text += utf8_to_cp1251("ааааааабв. ");
    }
    // The text is larger than a pipe holds, so the write returns only when kivo-say has read most
    // of it. The FIFO stays open afterwards, so the program cannot yet know that the text is over.
    EXPECT_EQ(::write(fifo, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    // Counts Ogg pages by the mark each starts with, reading the file afresh each time because it
    // is still growing.
    const auto pages = [&] {
        const std::string opus = read_file(work / "out.opus");
        std::size_t count = 0;
        for (std::size_t at = opus.find("OggS"); at != std::string::npos;
             at = opus.find("OggS", at + 4)) {
            ++count;
        }
        return count;
    };
    // The head and the tags are two pages; a minute at most for the first page of speech.
    for (int tries = 0; tries < 600 && pages() < 3; ++tries) {
        // 600 waits of 100 ms make up the minute.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_GE(pages(), 3u);
    ::close(fifo);
    // The join comes after the FIFO is closed; before that the program would go on waiting for
    // text and the thread would not end.
    say.join();
    // Closing the text brings out the rest of the speech, so there are more pages than the three
    // needed above.
    EXPECT_GT(pages(), 3u);
}

TEST_F(KivoSayTest, AFailedWriteLeavesNoFileAndEndsWithStatusOne) {
    // The output has to be larger than the small file systems and limits below allow.
    const std::string text = scratch.write("text.txt", long_text(3000));
    const std::string say_path = "'" KIVO_SAY_PATH "' --voice '" + voice_dir().string() + "' ";

    // A folder the user may not write; root, for whom permissions are waived, becomes "nobody".
    const fs::path locked = scratch.path() / "locked";
    fs::create_directory(locked);
    // Nobody but root gets a write bit here, and only when the test runs as root; the program then
    // runs as user 65534, to whom that bit does not apply.
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read |
                                fs::perms::others_exec |
                                (getuid() == 0 ? fs::perms::owner_write : fs::perms::none));
    const std::string as_user =
        getuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
    // A file the user may not write, in a folder anyone may write.
    const fs::path shared = scratch.path() / "shared";
    fs::create_directory(shared);
    fs::permissions(shared, fs::perms::all);
    // The folder would let the user replace this read-only file under its name. The test asks that
    // the program refuse instead and leave the old content.
    std::ofstream(shared / "out.wav") << "kept";
    fs::permissions(shared / "out.wav",
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // A full file system: a small tmpfs where one may be mounted, else a file size limit.
    const fs::path full = scratch.path() / "full";
    fs::create_directory(full);
    // Mounting needs privileges, so its success decides which of the two ways the third case uses.
    const bool mounted = ::mount("tmpfs", full.c_str(), "tmpfs", 0, "size=16k") == 0;
    // Without a mount, a file size limit stands in. Its signal is ignored so that the write fails
    // with EFBIG; by default the signal would end the program before it could report anything.
    struct Case {
        fs::path folder;
        std::string command;
        std::string reason;
    } cases[] = {
        {locked, as_user + say_path + "-o out.wav '" + text + "'", std::strerror(EACCES)},
        {shared, as_user + say_path + "-o out.wav '" + text + "'", std::strerror(EACCES)},
        {full,
         (mounted ? "" : "trap '' XFSZ; ulimit -f 8; ") + say_path + "-o out.wav '" + text + "'",
         mounted ? std::strerror(ENOSPC) : std::strerror(EFBIG)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        const fs::path err = scratch.path() / "err.txt";
        // The subshell keeps the trap and the limit away from the redirect, and its errors go to a
        // file outside the folder that is examined.
        EXPECT_EQ(shell("cd '" + c.folder.string() + "' && (" + c.command + ") 2> '" +
                        err.string() + "'"),
                  1);
        const std::string message = read_file(err);
        EXPECT_EQ(message.rfind("kivo-say: cannot write \"out.wav\": " + c.reason, 0), 0u)
            << message;
        EXPECT_EQ(message.find('\n'), message.size() - 1) << "one line";
        // A partial file would show here as an extra name. In the shared folder the old file alone
        // may remain.
        EXPECT_EQ(listing(c.folder), c.folder == shared ? std::vector<std::string>{"out.wav"}
                                                        : std::vector<std::string>{});
    }
    EXPECT_EQ(read_file(shared / "out.wav"), "kept");
    // The mount is taken down before the test ends, since a folder with something mounted on it
    // cannot be removed.
    if (mounted) {
        ::umount(full.c_str());
    }
}

TEST_F(KivoSayTest, ALinkAnotherUserPlacedInASharedFolderIsNotFollowed) {
    SharedFolder folder;
    // The test needs two users, one to place the link and one to run into it, so without root it
    // is skipped.
    if (!folder.ready) {
        GTEST_SKIP() << "needs root, to act as root beside the user nobody in a sticky folder";
    }
    const std::string victim = folder.root.write("victim1", "root's own file");
    const std::string theirs = folder.path("out1.wav");
    // The link is made by the other user, because its owner is what decides whether it may be
    // followed.
    ASSERT_TRUE(as_other_user([&] { return ::symlink(victim.c_str(), theirs.c_str()) == 0; }));
    SayResult run = say("-o '" + theirs + "'", "Здравей.");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              "kivo-say: cannot write \"" + theirs + "\": " + std::strerror(EACCES) + "\n");
    EXPECT_EQ(read_file(victim), "root's own file");
    // symlink_status looks at the link and not at what it names, so this shows that the link was
    // not replaced either.
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(theirs)));

    // Root's own link there is opened by the kernel and the file it names written.
    const std::string own = folder.path("out2.wav");
    // The same folder and target with a link of root's own must work, which shows that the refusal
    // above depends on who owns the link.
    ASSERT_EQ(::symlink(victim.c_str(), own.c_str()), 0);
    run = say("-o '" + own + "'", "Здравей.");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(read_file(victim).substr(0, 4), "RIFF");
}

TEST_F(KivoSayTest, CtrlCWhileWritingLeavesNoFile) {
    // The text arrives through a pipe that stays open, so the run is caught mid-write.
    int text_pipe[2];
    ASSERT_EQ(pipe(text_pipe), 0);
    posix_spawn_file_actions_t actions;
    // The child gets the pipe's read end as standard input and gives up the write end; a copy left
    // open in the child would keep the pipe from ever ending.
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, text_pipe[0], 0);
    posix_spawn_file_actions_addclose(&actions, text_pipe[1]);
    const fs::path output = work_dir() / "out.wav";
    // argv holds pointers into these strings, so they are named variables that live past the
    // spawn.
    const std::string voice_arg = voice_dir().string();
    const std::string output_arg = output.string();
    const char* argv[] = {KIVO_SAY_PATH, "--voice",          voice_arg.c_str(),
                          "-o",          output_arg.c_str(), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(
        posix_spawn(&pid, KIVO_SAY_PATH, &actions, nullptr, const_cast<char**>(argv), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(text_pipe[0]);
    // The text is far smaller than a pipe's buffer, so the write returns whether or not the child
    // has begun to read.
    const std::string text = long_text(100);
    ASSERT_EQ(write(text_pipe[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));

    // Its temporary file has grown: utterances are being written.
    bool writing = false;
    // Waits up to 5 seconds, 500 turns of 10 ms, until some file in the work folder is larger than
    // a bare header. Its name does not matter.
    for (int wait = 0; wait < 500 && !writing; ++wait) {
        for (const std::string& name : listing(work_dir())) {
            writing = writing || fs::file_size(work_dir() / name) > wav_header_size;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(writing);
    kill(pid, SIGINT);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // The write end is closed only after the child has ended. Closed earlier, it would end the
    // text, and the run might finish normally before the signal took effect.
    close(text_pipe[1]);
    // The program must end by the signal itself and not by an exit status, so that a calling shell
    // can see that it was interrupted.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
    // Neither the output nor its temporary file may be left.
    EXPECT_TRUE(listing(work_dir()).empty());
}

TEST_F(KivoSayTest, SettingOptionsRenderAsTheVoiceWithThoseSettings) {
    const std::string text = utf8_to_cp1251("ааабвввв, вваб, ввв.");
    // Each row pairs an option with the configuration tokens that say the same. Speed and timbre
    // take two, a switch and a factor: --speed 0.48 stands for token 27 set to 1 and token 28 to
    // 0.48.
    struct Case {
        std::string option;
        std::vector<std::pair<int, std::string>> tokens;  // the same setting in the voice
    } cases[] = {
        {"--speed 0.48", {{27, "1"}, {28, "0.48"}}},
        {"--speed 2.7", {{27, "1"}, {28, "2.7"}}},
        {"--timbre 0.72", {{1, "1"}, {2, "0.72"}}},
        {"--timbre 2.1", {{1, "1"}, {2, "2.1"}}},
        {"--utterance 15", {{8, "15"}}},
    };
    write_fixture_voice(voice, 5);
    ASSERT_EQ(say("-o plain.wav", text).status, 0);
    const std::string plain = read_file(work_dir() / "plain.wav");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        // A fresh voice removes the tokens that the previous row changed, so each option is tried
        // on the plain settings.
        write_fixture_voice(voice, 5);
        SayResult run = say(c.option + " -o option.wav", text);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        for (const auto& [token, value] : c.tokens) {
            // The tokens are set only after the run with the option, so that run cannot have taken
            // them from the voice.
            set_voice_token(voice_dir(), token, value);
        }
        ASSERT_EQ(say("-o voice.wav", text).status, 0);
        const std::string with_option = read_file(work_dir() / "option.wav");
        EXPECT_EQ(with_option, read_file(work_dir() / "voice.wav"));
        // Without this check an option that did nothing would still pass if the token did nothing
        // either.
        EXPECT_NE(with_option, plain) << "the setting changes the speech";
    }
}

}  // namespace

TEST_F(KivoSayTest, ABookIsReadAsItsTextWhateverItsName) {
    // The name ends in .bin, so the program has to recognise the book by its content.
    write_epub_fixture((work_dir() / "book.bin").string());
    SayResult shown = say("--text book.bin");
    ASSERT_EQ(shown.status, 0) << shown.err;
    EXPECT_EQ(shown.out, fixture_book_text);

    // Spoken as the text with a full stop after each heading.
    std::ofstream(work_dir() / "book.txt")
        << "Глава първа.\nЕдин хладен ден.\nВтори абзац с бележка.\n\nГлава втора.\n"
           "Край на книгата.\n";
    // Two spoken files are compared byte for byte, so the full stops after the headings are tested
    // without listing any samples.
    ASSERT_EQ(say("book.bin -o book.wav").status, 0);
    ASSERT_EQ(say("--utf8 book.txt -o text.wav").status, 0);
    EXPECT_EQ(read_file(work_dir() / "book.wav"), read_file(work_dir() / "text.wav"));

    SayResult plain = say("--text plain.txt");
    EXPECT_EQ(plain.status, 1) << "a missing file";
    // The file is in Windows-1251 and the output below in UTF-8, so a plain text still goes
    // through the finding of its code.
    std::ofstream(work_dir() / "plain.txt") << utf8_to_cp1251("Обикновен текст.\n");
    plain = say("--text plain.txt");
    EXPECT_EQ(plain.out, "Обикновен текст.\n");
}

TEST_F(KivoSayTest, ABookThatCannotBeReadWritesNothing) {
    // The archive is a sound one, but the container file inside it breaks off in its first tag, so
    // reading fails after the book has been recognised.
    write_zip((work_dir() / "bomb.epub").string(),
              {{"mimetype", "application/epub+zip"}, {"META-INF/container.xml", "<container"}});
    SayResult run = say("bomb.epub -o out.wav");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err.rfind("kivo-say: cannot read \"bomb.epub\": it is not well-formed XML", 0),
              0u)
        << run.err;
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line";
    EXPECT_FALSE(fs::exists(work_dir() / "out.wav"));
    // The single entry is the book itself; neither an output nor a partial file has joined it.
    EXPECT_EQ(count_entries(work_dir().string()), 1);
}

// ALSA's default device capturing into a file, through a configuration of the test's own.
std::string capturing_alsa(const TempFolder& scratch, const fs::path& captured) {
    const std::string config = scratch.write(
        "asound.conf", "pcm.!default {\n  type file\n  slave.pcm { type null }\n  file \"" +
                           captured.string() + "\"\n  format \"wav\"\n}\n");
    // The trailing space matters, since the string is put straight before the program's name or
    // before further assignments.
    return "ALSA_CONFIG_PATH='" + config + "' ";
}

// The book readers, the encoders and the sound device's player bring large libraries; a run
// loads them only once it reads a book, writes a compressed file or plays. The dynamic
// loader's trace names every file it maps, those opened later included.
TEST_F(KivoSayTest, OnlyABookACompressedFileOrPlayingLoadsTheLibrariesItNeeds) {
    write_epub_fixture((work_dir() / "book.epub").string());
    std::ofstream(work_dir() / "text.txt") << "Здравей, свят.";
    const std::string alsa = capturing_alsa(scratch, scratch.path() / "captured.wav");
    // Parts of file names are enough, because the trace gives full paths that differ from system
    // to system.
    const std::vector<std::string> readers = {"books.so", "libpoppler", "libxml2", "libzip"};
    const std::vector<std::string> encoders = {"encoders.so", "libsndfile", "libopus", "libogg"};
    const std::vector<std::string> player = {"alsa.so", "libasound"};
    // The three flags say which group of libraries a run should load; the first two rows load none
    // of them.
    struct {
        const char* arguments;
        bool book;
        bool compressed;
        bool played;
    } const cases[] = {
        {"--utf8 text.txt -o text.wav", false, false, false},
        {"--utf8 --plan text.txt", false, false, false},
        {"--utf8 text.txt", false, false, true},
        {"--text book.epub", true, false, false},
        {"book.epub -o book.wav", true, false, false},
        {"--utf8 text.txt -o text.flac", false, true, false},
        {"--utf8 text.txt -o text.opus", false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        // LD_DEBUG makes the dynamic loader write its trace to standard error, so run.err is
        // searched here and not expected to be empty.
        const SayResult run =
            kivo_say(scratch, "--voice '" + voice_dir().string() + "' " + c.arguments, "",
                     work_dir(), alsa + "LD_DEBUG=files ");
        ASSERT_EQ(run.status, 0) << run.err;
        // Checks both directions: a needed group must be loaded in full, and no member of another
        // may appear.
        const auto loaded = [&](const std::vector<std::string>& names, bool expected) {
            for (const std::string& name : names) {
                EXPECT_EQ(run.err.find(name) != std::string::npos, expected) << name;
            }
        };
        loaded(readers, c.book);
        loaded(encoders, c.compressed);
        loaded(player, c.played);
    }
}

// A copy of the program without its module folder beside it: plain text is still written as
// WAV, and a book, a compressed file or playing fails with one line naming the missing module.
TEST_F(KivoSayTest, AMissingModuleGivesOneLineAndWritesNothing) {
    const fs::path bin = scratch.path() / "moved" / "bin";
    fs::create_directories(bin);
    // Only the program is copied. The messages below show where it looks for its modules: lib/kivo
    // beside its own bin folder.
    fs::copy_file(KIVO_SAY_PATH, bin / "kivo-say");
    write_epub_fixture((work_dir() / "book.epub").string());
    std::ofstream(work_dir() / "text.txt") << "Здравей, свят.";
    const fs::path captured = scratch.path() / "captured.wav";
    const std::string alsa = capturing_alsa(scratch, captured);
    auto moved_say = [&](const std::string& arguments) {
        return kivo_say(scratch, "--voice '" + voice_dir().string() + "' " + arguments, "",
                        work_dir(), alsa, (bin / "kivo-say").string());
    };
    // Writing a WAV from plain text needs no module, so the moved program itself is shown to work
    // before the failures are tried.
    EXPECT_EQ(moved_say("--utf8 text.txt -o text.wav").status, 0);
    const std::string unreadable =
        "kivo-say: cannot read \"book.epub\": the book readers cannot be loaded: ";
    struct {
        const char* arguments;
        std::string start;
        const char* module;
    } const cases[] = {
        {"--text book.epub", unreadable, "/moved/lib/kivo/books.so"},
        {"book.epub -o book.wav", unreadable, "/moved/lib/kivo/books.so"},
        {"--utf8 text.txt -o text.flac",
         "kivo-say: cannot write \"text.flac\": the audio encoders cannot be loaded: ",
         "/moved/lib/kivo/encoders.so"},
        {"--utf8 text.txt",
         "kivo-say: the sound output cannot be loaded: ", "/moved/lib/kivo/alsa.so"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const SayResult run = moved_say(c.arguments);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err.rfind(c.start, 0), 0u) << run.err;
        EXPECT_NE(run.err.find(c.module), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line: " << run.err;
    }
    // text.wav is from the first run; the failed runs added nothing, not even an empty text.flac.
    EXPECT_EQ(listing(work_dir()), (std::vector<std::string>{"book.epub", "text.txt", "text.wav"}));
    EXPECT_FALSE(fs::exists(captured)) << "nothing played";
}

TEST_F(KivoSayTest, TheOutputsFormatFollowsItsNameOrFormatAndStreamsThroughAPipe) {
    const std::string text = scratch.write("text.txt", long_text(100));
    const std::string say_path = "'" KIVO_SAY_PATH "' --voice '" + voice_dir().string() + "' ";
    const fs::path work = work_dir();
    auto in_work = [&](const std::string& command) {
        return shell("cd '" + work.string() + "' && " + command);
    };
    // The WAV gives the samples and the rate that each compressed file is measured against.
    ASSERT_EQ(in_work(say_path + "-o speech.wav '" + text + "'"), 0);
    const std::string wav = read_file(work / "speech.wav");
    const std::string samples = wav.substr(wav_header_size);
    const double rate =
        read_le32(reinterpret_cast<const std::uint8_t*>(wav.data()) + wav_rate_offset);
    // The format comes from the name's ending, or from --format where the name says nothing or
    // something else. Rows that end in cat write to a pipe, where the encoder cannot go back.
    struct Case {
        std::string arguments;  // writing into `result`
        std::string result;
        std::string magic;  // how the file starts
    } cases[] = {
        {"-o speech.flac", "speech.flac", "fLaC"},
        {"-o speech.ogg", "speech.ogg", "OggS"},
        {"-o speech.bin --format flac", "speech.bin", "fLaC"},
        {"-o - --format flac | cat > piped.flac", "piped.flac", "fLaC"},
        {"-o - --format ogg | cat > piped.ogg", "piped.ogg", "OggS"},
        {"-o - --format opus | cat > piped.opus", "piped.opus", "OggS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const std::string raw = (work / "decoded.raw").string();
        // The text comes before the arguments, because a row may end with a pipe into another
        // command.
        ASSERT_EQ(in_work(say_path + "'" + text + "' " + c.arguments), 0);
        EXPECT_EQ(read_file(work / c.result).substr(0, 4), c.magic);
        if (c.result.ends_with(".opus")) {  // decoded at 48 kHz
            ASSERT_EQ(in_work("ffmpeg -v error -y -i " + c.result + " -f s16le " + raw), 0);
            // Opus decodes at 48000, so the byte count is scaled back: at a voice rate of 16000 it
            // is divided by 3. The tolerance of 2 bytes is one sample of rounding.
            EXPECT_NEAR(read_file(raw).size() * rate / 48000, samples.size(), 2.0);
            continue;
        }
        const std::string type = c.magic == "fLaC" ? "flac" : "vorbis";
        ASSERT_EQ(in_work("sox -t " + type + " " + c.result + " -t raw -e signed -b 16 " + raw), 0);
        const std::string decoded = read_file(raw);
        // Vorbis changes the samples but must keep their number; FLAC must give back the very same
        // bytes.
        EXPECT_EQ(decoded.size(), samples.size());
        if (c.magic == "fLaC") {
            EXPECT_EQ(decoded, samples);
        }
    }
    // A book's title and author become the file's tags.
    write_epub_fixture((work / "book.epub").string());
    ASSERT_EQ(in_work(say_path + "book.epub -o book.opus"), 0);
    ASSERT_EQ(in_work("ffprobe -v error -show_entries stream_tags -of compact book.opus > tags"),
              0);
    // ffprobe prints the tags on one line parted by "|", so this also pins that the artist follows
    // the title.
    EXPECT_NE(read_file(work / "tags").find("TITLE=Под игото|tag:ARTIST=Иван Вазов"),
              std::string::npos)
        << read_file(work / "tags");
}

TEST_F(KivoSayTest, FormatAndQualityMustBeKnown) {
    struct {
        const char* arguments;
        const char* err_part;
    } const cases[] = {
        {"-o x.wav --format aac", "--format needs wav, flac, ogg, opus or mp3, not \"aac\""},
        {"-o x.opus --quality 11", "--quality needs a quality from 0 to 10"},
        {"--format opus", "--format and --quality need -o"},
        {"--text -o x.wav", "only one of --plan, --text, --stress and -o"},
        {"--stress --plan", "only one of --plan, --text, --stress and -o"},
    };
    // Each row is wrong in its arguments alone, so the status is 2 even though there is text to
    // read.
    for (const auto& c : cases) {
        SayResult run = say(c.arguments, "x");
        EXPECT_EQ(run.status, 2) << c.arguments;
        EXPECT_NE(run.err.find(c.err_part), std::string::npos) << c.arguments << ": " << run.err;
    }
}

TEST_F(KivoSayTest, ChaptersBecomeFilesOfTheirOwnWithAPlaylist) {
    const fs::path work = work_dir();
    write_epub_fixture((work / "book.epub").string());
    SayResult run = say("book.epub --chapters -o parts/ --format flac");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "") << "no progress line when standard error is no terminal";
    // The files are numbered in the order of the chapters and named after their headings; the
    // playlist bears the book's title.
    const std::vector<std::string> expected = {"01 Глава първа.flac", "02 Глава втора.flac",
                                               "Под игото.m3u"};
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(work / "parts")) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    ASSERT_EQ(names, expected);
    const std::string playlist = read_file(work / "parts" / "Под игото.m3u");
    EXPECT_TRUE(playlist.starts_with("#EXTM3U\n#EXTINF:")) << playlist;
    // The seconds after each #EXTINF: are left out of the comparison; titles, file names and their
    // order are checked.
    EXPECT_NE(playlist.find(",Глава първа\n01 Глава първа.flac\n#EXTINF:"), std::string::npos);
    EXPECT_TRUE(playlist.ends_with(",Глава втора\n02 Глава втора.flac\n")) << playlist;

    // Each file holds its chapter's speech, as the chapter alone would be spoken.
    const std::string chapters[] = {"Глава първа.\nЕдин хладен ден.\nВтори абзац с бележка.\n",
                                    "Глава втора.\nКрай на книгата.\n"};
    // The first two expected names are the chapters; the third is the playlist and holds no sound.
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        std::ofstream(work / "chapter.txt") << chapters[k];
        ASSERT_EQ(say("--utf8 chapter.txt -o chapter.wav").status, 0);
        ASSERT_EQ(shell("cd '" + work.string() + "' && sox 'parts/" + expected[k] +
                        "' -t raw -e signed -b 16 decoded.raw"),
                  0);
        // FLAC loses nothing, so the decoded samples must equal the chapter's WAV after its
        // header.
        EXPECT_TRUE(read_file(work / "decoded.raw") ==
                    read_file(work / "chapter.wav").substr(wav_header_size));
    }
}

// A written stress and ѝ are spoken in a chapter file as in the book spoken into one file.
TEST_F(KivoSayTest, AChapterKeepsItsWrittenStress) {
    const fs::path work = work_dir();
    // The book has a single section, so its one chapter file and the whole book must hold the same
    // speech.
    write_file((work / "book.fb2").string(),
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?><FictionBook><body><section><title>"
               "<p>Замък</p></title><p>Видях замъ́к, а не за́мък, и ѝ казах.</p></section>"
               "</body></FictionBook>");
    ASSERT_EQ(say("book.fb2 --chapters -o parts/ --format flac").status, 0);
    ASSERT_EQ(say("book.fb2 -o whole.wav").status, 0);
    ASSERT_EQ(shell("cd '" + work.string() +
                    "' && sox 'parts/01 Замък.flac' -t raw -e signed -b 16 decoded.raw"),
              0);
    EXPECT_TRUE(read_file(work / "decoded.raw") ==
                read_file(work / "whole.wav").substr(wav_header_size));
}

TEST_F(KivoSayTest, ChapterNamesAreSafeForEveryFileSystem) {
    const fs::path work = work_dir();
    // The first heading has a colon, quotes, a slash, a question mark and a dot and space at its
    // end; 01 Какво ново старо is what remains. The second section has no heading, and the book no
    // title.
    write_file((work / "book.fb2").string(),
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?><FictionBook><body>"
               "<section><title><p>Какво: \"ново\"/старо?. </p></title><p>Текст.</p></section>"
               "<section><p>Без заглавие.</p></section></body></FictionBook>");
    ASSERT_EQ(say("book.fb2 --chapters -o parts").status, 0);
    // No --format is given, and the chapters come out as Opus.
    EXPECT_TRUE(fs::exists(work / "parts" / "01 Какво ново старо.opus"));
    EXPECT_TRUE(fs::exists(work / "parts" / "kniga.m3u")) << "a book without a title";

    std::ofstream(work / "plain.txt") << "текст";
    SayResult plain = say("--chapters -o parts2/ plain.txt");
    // That the text is no book shows only when the file is read, so the status is 1; the missing
    // -o below is a wrong use of the options and gives 2.
    EXPECT_EQ(plain.status, 1);
    EXPECT_NE(plain.err.find("--chapters needs a book"), std::string::npos) << plain.err;
    // The folder must not be made before it is known that there are chapters to put in it.
    EXPECT_FALSE(fs::exists(work / "parts2"));
    EXPECT_EQ(say("--chapters book.fb2").status, 2) << "a folder is needed";
}

TEST_F(KivoSayTest, OnATerminalOneProgressLineShowsTheShareTheAudioAndTheTimeLeft) {
    const std::string text = scratch.write("text.txt", long_text(100));
    const std::string log = (scratch.path() / "terminal.txt").string();
    // script gives kivo-say a terminal and keeps what it shows.
    ASSERT_EQ(shell("cd '" + work_dir().string() +
                    "' && script -qec \"'" KIVO_SAY_PATH "' --voice '" + voice_dir().string() +
                    "' -o out.ogg '" + text + "'\" " + "/dev/null > '" + log + "'"),
              0);
    const std::string shown = read_file(log);
    // The last state shown must be the finished one: the whole share and no time left.
    EXPECT_NE(shown.find("100%"), std::string::npos) << shown;
    EXPECT_NE(shown.find(" of audio made, 0:00 left"), std::string::npos) << shown;
    // The line is redrawn without line ends, so the only one comes when the work is done.
    EXPECT_EQ(shown.find('\n'), shown.size() - 1) << "one line, redrawn in place";
    EXPECT_TRUE(fs::exists(work_dir() / "out.ogg"));
}
