// Debian's real speech-dispatcher with sd_kivo as its module, driven by spd-say.

#include <gtest/gtest.h>
#include <time.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <thread>
#include <vector>

#include "private_server.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

const std::string greeting = "Добър ден, как сте?";

// The server plays every sound at its fixed device volume 85, a gain of (85 + 100) / 200.
constexpr float server_gain = 0.925f;

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::int16_t> samples_of(const std::string& bytes, std::size_t from) {
    std::vector<std::int16_t> samples(bytes.size() > from ? (bytes.size() - from) / 2 : 0);
    std::memcpy(samples.data(), bytes.data() + from, samples.size() * 2);
    return samples;
}

std::int64_t now_ns() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

#define START_OR_SKIP(server)                                              \
    do {                                                                   \
        const PrivateServer::Start started = (server).start();             \
        if (started == PrivateServer::Start::cannot_start) {               \
            GTEST_SKIP() << "no speech-dispatcher here: " << (server).why(); \
        }                                                                  \
        ASSERT_EQ(started, PrivateServer::Start::ready) << (server).why(); \
    } while (0)

// The server's sound captured into a WAV file by ALSA's file plugin.
class CapturingServer : public testing::Test {
protected:
    CapturingServer()
        : capture_(fs::temp_directory_path() / ("kivo_spd_capture_" + std::to_string(getpid()) +
                                                ".wav")),
          server_("pcm.kivo_capture {\n type file\n slave.pcm { type null }\n file \"" +
                      capture_.string() + "\"\n format \"wav\"\n}\n",
                  "kivo_capture") {}
    ~CapturingServer() override { fs::remove(capture_); }

    std::vector<std::int16_t> captured() const { return samples_of(read_file(capture_), 44); }

    fs::path capture_;
    PrivateServer server_;
};

TEST_F(CapturingServer, SpeaksTheSamplesKivoSayWrites) {
    START_OR_SKIP(server_);
    ASSERT_EQ(server_.spd_say("-w -o kivo -l bg " + shell_quoted(greeting)), 0);
    const std::vector<std::int16_t> heard = captured();

    const fs::path text = server_.folder() / "greeting.txt";
    const fs::path wav = server_.folder() / "greeting.wav";
    std::ofstream(text) << greeting;
    const std::string command = std::string("'" KIVO_SAY_PATH "' --utf8 -o ") +
                                shell_quoted(wav.string()) + " " + shell_quoted(text.string());
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::vector<std::int16_t> written = samples_of(read_file(wav), 44);
    ASSERT_GT(written.size(), 20000u);
    ASSERT_EQ(heard.size(), written.size());
    for (std::size_t i = 0; i < written.size(); ++i) {
        const auto expected = static_cast<std::int16_t>(written[i] * server_gain);
        ASSERT_LE(std::abs(heard[i] - expected), 1) << "sample " << i;
    }

    // A faster rate, fewer samples.
    ASSERT_EQ(server_.spd_say("-w -o kivo -l bg -r 50 " + shell_quoted(greeting)), 0);
    const std::size_t faster = captured().size() - heard.size();
    EXPECT_GT(faster, 0u);
    EXPECT_LT(faster, heard.size());
}

TEST_F(CapturingServer, ListsTheModuleAndItsBulgarianVoice) {
    START_OR_SKIP(server_);
    std::string modules;
    ASSERT_EQ(server_.spd_say("-O", &modules), 0);
    EXPECT_NE(modules.find("\nkivo\n"), std::string::npos) << modules;
    std::string voices;
    ASSERT_EQ(server_.spd_say("-o kivo -L", &voices), 0);
    std::istringstream lines(voices);
    std::string name, language, variant;
    std::getline(lines, name);  // the heading
    lines >> name >> language >> variant;
    EXPECT_EQ(name, "kivo");
    EXPECT_EQ(language, "bg");
}

// The server's sound going to a device that takes it no faster than it plays, so a stop
// can be timed. The sound is widened to 96 kHz stereo on its way, so that the little the
// pipe holds is a few milliseconds of it.
TEST(PacedServer, StopEndsTheSoundWithin100Milliseconds) {
    const fs::path log = fs::temp_directory_path() / ("kivo_spd_paced_" + std::to_string(getpid()));
    constexpr int bytes_per_second = 96000 * 2 * 2;
    PrivateServer server(
        "pcm.kivo_paced {\n type plug\n slave { pcm \"kivo_pipe\"\n rate 96000\n channels 2\n"
        " format S16_LE }\n}\n"
        "pcm.kivo_pipe {\n type file\n slave.pcm { type null }\n file \"|exec '" PACED_SINK_PATH
        "' " + std::to_string(bytes_per_second) + " '" + log.string() +
            "'\"\n format \"raw\"\n}\n",
        "kivo_paced");
    START_OR_SKIP(server);

    std::string text;
    for (int i = 0; i < 40; ++i) {
        text += "Днес времето е хубаво, а утре ще вали дъжд. ";
    }
    ASSERT_EQ(server.spd_say("-o kivo -l bg " + shell_quoted(text)), 0);
    auto log_lines = [&] {
        std::vector<std::pair<std::int64_t, std::int64_t>> lines;
        std::ifstream in(log);
        long long when = 0;
        long long bytes = 0;
        while (in >> when >> bytes) {
            lines.emplace_back(when, bytes);
        }
        return lines;
    };
    // Half a second of speech is heard first.
    for (int i = 0; i < 500; ++i) {
        auto lines = log_lines();
        if (!lines.empty() && lines.back().second > bytes_per_second / 2) {
            break;
        }
        std::this_thread::sleep_for(10ms);
    }
    const std::int64_t stop_at = now_ns();
    ASSERT_EQ(server.spd_say("-S"), 0);
    std::this_thread::sleep_for(1s);

    const auto lines = log_lines();
    ASSERT_FALSE(lines.empty());
    ASSERT_GT(lines.back().second, bytes_per_second / 2) << "the speech was not heard";
    const double heard_after_stop_ms = (lines.back().first - stop_at) / 1e6;
    EXPECT_LT(heard_after_stop_ms, 100.0);
    EXPECT_LT(lines.back().second, bytes_per_second * 20) << "the whole text was heard";
    fs::remove(log);
}

}  // namespace
