// kivo-say run as a program on a fixture voice.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fixture_voice.h"
#include "platform/cp1251.h"
#include "platform/wav_header.h"
#include "temp_folder.h"

namespace fs = std::filesystem;

namespace {

struct SayResult {
    int status = -1;
    std::string out;
    std::string err;
};

std::string read_file(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// Runs kivo-say with arguments from the folder cwd, standard input from input, and
// environment (assignments for the shell) in front of it.
SayResult kivo_say(const TempFolder& scratch, const std::string& arguments,
                   const std::string& input, const fs::path& cwd,
                   const std::string& environment = "") {
    const std::string in = scratch.write("stdin.txt", input);
    const fs::path out = scratch.path() / "stdout.txt";
    const fs::path err = scratch.path() / "stderr.txt";
    const std::string command = "cd '" + cwd.string() + "' && " + environment +
                                "'" KIVO_SAY_PATH "' " + arguments + " < '" + in + "' > '" +
                                out.string() + "' 2> '" + err.string() + "'";
    SayResult run;
    int result = std::system(command.c_str());
    run.status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
    run.out = read_file(out);
    run.err = read_file(err);
    return run;
}

class KivoSayTest : public testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(work_dir());
        write_fixture_voice(voice, 5);
    }
    fs::path voice_dir() const { return voice.path(); }
    fs::path work_dir() const { return scratch.path() / "work"; }
    SayResult say(const std::string& arguments, const std::string& input = "") {
        return kivo_say(scratch, "--voice '" + voice_dir().string() + "' " + arguments, input,
                        work_dir());
    }

    TempFolder scratch;
    TempFolder voice{"_voice"};
};

// Two utterances at utterance length 5: "аааааа" and ",бв".
const std::string two_utterances_utf8 = "ААААаа,бВ";

TEST_F(KivoSayTest, PlanPrintsEachUtterancesCodesOnALineOfItsOwn) {
    SayResult run = say("--plan", utf8_to_cp1251(two_utterances_utf8));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "0 1 1 1 1 1 1 0 3\n0 2 4 0 3\n");
    EXPECT_EQ(run.err, "") << "quiet unless traced";
    EXPECT_FALSE(fs::exists(voice_dir() / "render.wav"));

    // The loaders' progress lines, on standard error, then one line end.
    SayResult traced = say("--trace --plan", utf8_to_cp1251(two_utterances_utf8));
    EXPECT_EQ(traced.status, 0);
    EXPECT_EQ(traced.out, run.out);
    EXPECT_EQ(traced.err,
              "\nZaredi_WAV_HDR - wavhdr.wav\nTembre=1.000000\n\nDa_Zaredi = 0\n"
              "PaketiraneDa_zardi_pak= 0\n");
}

TEST_F(KivoSayTest, PlanOfAnEmptyTextIsTheAddedSpacesAndFullStop) {
    SayResult run = say("--plan --utf8", "");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "0 0 3\n");
}

TEST_F(KivoSayTest, OutputFileHoldsTheRendersOfAllUtterancesInOrder) {
    fs::path input = work_dir() / "text.txt";
    std::ofstream(input) << two_utterances_utf8;

    // Worked out from the fixture: space 5, а 7, б 3, full stop 4 samples, в 3 periods of 6.
    std::vector<std::pair<int, std::int16_t>> runs = {
        {5, 100}, {42, 200}, {5, 100},  {4, 400},             // " аааааа ."
        {5, 100}, {3, -300}, {18, 500}, {5, 100}, {4, 400}};  // " ,бв ."
    std::string expected_data;
    for (auto [count, value] : runs) {
        for (int i = 0; i < count; ++i) {
            expected_data += static_cast<char>(static_cast<std::uint16_t>(value) & 0xFF);
            expected_data += static_cast<char>(static_cast<std::uint16_t>(value) >> 8);
        }
    }
    ASSERT_EQ(expected_data.size(), 91u * 2);

    // A buffer with room for 20 samples renders each utterance in parts; all of them count.
    for (int output_length : {100000, 64}) {
        SCOPED_TRACE(output_length);
        write_fixture_voice(voice, 5, output_length);
        SayResult run = say("--utf8 -o out.wav text.txt");
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, "");

        const std::string wav = read_file(work_dir() / "out.wav");
        ASSERT_EQ(wav.size(), wav_header_size + expected_data.size());
        const auto* header = reinterpret_cast<const std::uint8_t*>(wav.data());
        EXPECT_EQ(read_le32(header + wav_data_size_offset), 182u);
        EXPECT_EQ(read_le32(header + wav_riff_size_offset), 182u + 36);
        EXPECT_EQ(read_le32(header + 24), 16000u) << "the format of the last sound read";
        EXPECT_EQ(wav.substr(wav_header_size), expected_data);
        EXPECT_FALSE(fs::exists(voice_dir() / "render.wav")) << "no render writes its own file";
        EXPECT_FALSE(fs::exists(work_dir() / "out.wav.partial"));
    }
}

TEST_F(KivoSayTest, WithoutPlanOrOutputEveryUtteranceIsPlayed) {
    // ALSA's default device captures into a WAV file through a configuration of our own.
    const fs::path captured = scratch.path() / "captured.wav";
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
    EXPECT_EQ(wav.size() - wav_header_size, static_cast<std::size_t>(22 + 56 + 22 + 35) * 2);
    EXPECT_EQ(read_le32(reinterpret_cast<const std::uint8_t*>(wav.data()) + 24), 16000u);
    // The voice's own per-render file is still written, as the editor writes it.
    EXPECT_TRUE(fs::exists(voice_dir() / "render.wav"));
}

TEST_F(KivoSayTest, WithoutASoundDeviceNothingIsPlayedAndTheStatusSaysSo) {
    const std::string config = scratch.write("asound.conf", "pcm.!default { type hw card 99 }\n");
    SayResult run = kivo_say(scratch, "--voice '" + voice_dir().string() + "'", "x", work_dir(),
                             "ALSA_CONFIG_PATH='" + config + "' ");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("no sound device"), std::string::npos) << run.err;
}

TEST_F(KivoSayTest, ErrorsGiveOneLineAndTheirStatus) {
    struct Case {
        std::string arguments;
        int status;
        std::string err_part;
    } cases[] = {
        {"--bogus", 2, "usage: kivo-say"},
        {"-o", 2, "usage: kivo-say"},
        {"one.txt two.txt", 2, "only one input file"},
        {"--plan -o x.wav", 2, "usage: kivo-say"},
        {"missing.txt", 1, "cannot read \"missing.txt\""},
        {"'" + scratch.path().string() + "'", 1, "cannot read"},
        {"-o '" + (scratch.path() / "no" / "such" / "out.wav").string() + "'", 1, "cannot write"},
    };
    for (const Case& c : cases) {
        SayResult run = say(c.arguments, "x");
        EXPECT_EQ(run.status, c.status) << c.arguments;
        EXPECT_NE(run.err.find(c.err_part), std::string::npos) << c.arguments << ": " << run.err;
        EXPECT_EQ(run.out, "") << c.arguments;
    }
}

TEST_F(KivoSayTest, AVoiceThatCannotBeLoadedIsNamed) {
    fs::remove(voice_dir() / "osnova_kivo.txt");
    SayResult run = say("--plan", "x");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find((voice_dir() / "osnova_kivo.txt").string()), std::string::npos)
        << run.err;

    run = kivo_say(scratch, "--voice '" + (scratch.path() / "nowhere").string() + "' --plan", "x",
                   work_dir());
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("cannot enter the voice folder"), std::string::npos) << run.err;
}

TEST_F(KivoSayTest, AVoiceTableThatCannotBeOpenedFailsAndIsNamed) {
    for (const char* table : {"sounds.txt", "units.txt", "expansion.txt"}) {
        write_fixture_voice(voice, 5);
        fs::remove(voice_dir() / table);
        SayResult run = say("--plan", "x");
        EXPECT_EQ(run.status, 1) << table;
        EXPECT_NE(run.err.find("cannot open \"" + (voice_dir() / table).string() + "\""),
                  std::string::npos)
            << run.err;
        EXPECT_EQ(run.out, "") << table;
    }
}

TEST_F(KivoSayTest, HelpPrintsTheUsage) {
    SayResult run = kivo_say(scratch, "--help", "", work_dir());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(
        run.out.rfind("usage: kivo-say [--voice DIR] [--utf8] [--speed F] [--timbre F]", 0), 0u)
        << run.out;

    run = kivo_say(scratch, "--version", "", work_dir());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out.rfind("kivo-say ", 0), 0u) << run.out;
    EXPECT_EQ(run.out.find('\n'), run.out.size() - 1) << "one line";
}

}  // namespace
