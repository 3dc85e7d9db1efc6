// Debian's real speech-dispatcher with sd_kivo as its module, driven by spd-say.

#include <gtest/gtest.h>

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

#include "paced_device.h"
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

// spd-say -S while a long text is heard, on a device that takes the sound no faster than a
// card plays it. The module plays on its own ALSA output here: with server-side audio the
// server plays the sound, and the module's part of a stop (no more audio, 703 STOP at once)
// is timed by the module's own tests. A card falls silent when its playback is dropped; a
// probe preloaded into the server and the module logs when that happens. (The paced device
// itself, ALSA's file plugin, writes out the buffer it holds at a drop where a card discards
// it, so what it takes after the stop is checked with that allowance only.)
TEST(PacedServer, StopSilencesTheSoundWithin100Milliseconds) {
    const fs::path dir = fs::temp_directory_path() / ("kivo_spd_paced_" + std::to_string(getpid()));
    fs::create_directories(dir);
    const fs::path log = dir / "paced.log";
    const fs::path drops = dir / "drops.log";
    PrivateServer server(paced_alsa_config("kivo_paced", log), "kivo_paced", "alsa");
    server.add_server_environment("LD_PRELOAD=" + shell_quoted(ALSA_DROP_PROBE_PATH) +
                                  " KIVO_ALSA_DROP_LOG=" + shell_quoted(drops.string()) +
                                  " ASAN_OPTIONS=verify_asan_link_order=0");
    const PrivateServer::Start started = server.start();
    if (started == PrivateServer::Start::cannot_start) {
        fs::remove_all(dir);
        GTEST_SKIP() << "no speech-dispatcher here: " << server.why();
    }
    ASSERT_EQ(started, PrivateServer::Start::ready) << server.why();

    std::string text;
    for (int i = 0; i < 40; ++i) {
        text += "Днес времето е хубаво, а утре ще вали дъжд. ";
    }
    ASSERT_EQ(server.spd_say("-o kivo -l bg " + shell_quoted(text)), 0);
    ASSERT_TRUE(wait_until_heard(log, 0.5)) << "the speech was not heard";
    const std::int64_t stop_at = monotonic_ns();
    ASSERT_EQ(server.spd_say("-S"), 0);
    std::this_thread::sleep_for(1s);

    std::ifstream drop_lines(drops);
    long long dropped_at = 0;
    while (drop_lines >> dropped_at && dropped_at < stop_at) {
    }
    ASSERT_GE(dropped_at, stop_at) << "the playback was never dropped";
    EXPECT_LT(static_cast<double>(dropped_at - stop_at) / 1e6, 100.0);
    const std::vector<PacedPiece> pieces = paced_log(log);
    EXPECT_LT(static_cast<double>(pieces.back().when_ns - stop_at) / 1e6, 500.0);
    EXPECT_LT(pieces.back().bytes_so_far, paced_bytes_per_second * 10) << "the whole text was heard";

    // The next message is heard at once.
    const std::int64_t before = pieces.back().bytes_so_far;
    const std::int64_t spoken_at = monotonic_ns();
    ASSERT_EQ(server.spd_say("-o kivo -l bg " + shell_quoted("Добър ден.")), 0);
    ASSERT_TRUE(wait_until_heard(log, static_cast<double>(before) / paced_bytes_per_second + 0.01));
    const std::vector<PacedPiece> after = paced_log(log);
    std::size_t first = 0;
    while (after[first].bytes_so_far <= before) {
        ++first;
    }
    EXPECT_LT(static_cast<double>(after[first].when_ns - spoken_at) / 1e6, 200.0);
    fs::remove_all(dir);
}

}  // namespace
