// The streaming WAV writer on real files, links and FIFOs in a temporary folder.

#include "engine/wav_stream.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Gives each test an empty folder of its own, so listing the folder shows at once whether a
// temporary file was left behind.
class WavStreamTest : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name into this array, so it can't be a constant string.
        char pattern[] = "/tmp/kivo_wav_stream_XXXXXX";
        folder = mkdtemp(pattern);
    }
    void TearDown() override { fs::remove_all(folder); }

    // Reads until the end of the data without asking for a size first, so it also serves as the
    // reading end of a FIFO.
    static std::string read_file(const fs::path& path) {
        std::ifstream file(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    }
    std::vector<std::string> names() const {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(folder)) {
            found.push_back(entry.path().filename().string());
        }
        std::sort(found.begin(), found.end());
        return found;
    }

    // Header, then the samples in two appends, then the end.
    static bool write_speech(const std::string& path, WavStream& out) {
        const std::int16_t first[] = {1, -2, 3};
        // The highest and lowest sample values, whose bytes show the order they are written in.
        const std::int16_t second[] = {0x7FFF, -0x8000};
        return open_wav_stream(out, path, format) && append_wav_samples(out, first, 3) &&
               append_wav_samples(out, second, 2) && finish_wav_stream(out, format);
    }
    // For wav_streaming_size both size fields hold that marker; any other argument gives the sizes
    // for 10 data bytes.
    static std::string expected_wav(std::uint32_t size_field) {
        WavHeader header = format;
        set_wav_sizes(header, 10);
        if (size_field == wav_streaming_size) {
            write_le32(header.bytes + wav_data_size_offset, size_field);
            write_le32(header.bytes + wav_riff_size_offset, size_field);
        }
        // The samples are spelled out as little-endian bytes, -2 being FE FF. The length is given
        // because the text contains zero bytes, where a plain string would end.
        return std::string(reinterpret_cast<const char*>(header.bytes), wav_header_size) +
               std::string("\x01\x00\xFE\xFF\x03\x00\xFF\x7F\x00\x80", 10);
    }

    static inline const WavHeader format = pcm_wav_header(22050, 1, 0);
    fs::path folder;
};

TEST_F(WavStreamTest, ARegularFileAppearsCompleteWithItsSizesAndNothingElseStays) {
    const fs::path path = folder / "out.wav";
    for (bool existed : {false, true}) {
        SCOPED_TRACE(existed);
        if (existed) {
            // Longer than the new contents would notice: if the old file were written over in
            // place, or its rights not carried over, the second round would show it.
            std::ofstream(path) << "an older and longer file than the new one";
            fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
        }
        WavStream out;
        ASSERT_TRUE(write_speech(path, out)) << wav_stream_error(out);
        EXPECT_EQ(read_file(path), expected_wav(10));
        EXPECT_EQ(names(), std::vector<std::string>{"out.wav"});
        if (existed) {
            EXPECT_EQ(fs::status(path).permissions(),
                      fs::perms::owner_read | fs::perms::owner_write);
        }
    }
}

// Each write's blocks are reserved before it: where the writes end, so do the file's blocks.
TEST_F(WavStreamTest, AFileTakesTheDiskItsBytesNeedAndKeepsThem) {
    struct stat place {};
    ASSERT_EQ(::stat(folder.c_str(), &place), 0);
    const auto block = static_cast<std::size_t>(place.st_blksize);
    // With 4096-byte blocks and a 44-byte header this is (12288 - 44) / 2 = 6122 samples, so the
    // file ends exactly on a block boundary and a single block too many is visible.
    const std::size_t samples = (3 * block - wav_header_size) / 2;  // the file: three blocks
    std::vector<std::int16_t> speech(samples);
    for (std::size_t i = 0; i < samples; ++i) {
        speech[i] = static_cast<std::int16_t>(i * 37);
    }
    const fs::path path = folder / "out.wav";
    WavStream out;
    ASSERT_TRUE(open_wav_stream(out, path, format));
    // The parts grow as 1, 10, 73, 514, 3601, so writes begin and end at uneven places within
    // blocks. The old part is added to the position before the next is computed, and the last
    // write is cut to what remains.
    for (std::size_t at = 0, part = 1; at < samples; at += part, part = part * 7 + 3) {
        ASSERT_TRUE(append_wav_samples(out, speech.data() + at, std::min(part, samples - at)));
    }
    ASSERT_TRUE(finish_wav_stream(out, format)) << wav_stream_error(out);
    struct stat file {};
    ASSERT_EQ(::stat(path.c_str(), &file), 0);
    EXPECT_EQ(static_cast<std::size_t>(file.st_size), 3 * block);
    // st_blocks counts units of 512 bytes whatever the file system's block size. Fewer are
    // allowed, since a file system may store data more tightly.
    EXPECT_LE(static_cast<std::size_t>(file.st_blocks) * 512, 3 * block);
    const std::string bytes = read_file(path);
    EXPECT_EQ(bytes.substr(wav_header_size),
              std::string(reinterpret_cast<const char*>(speech.data()), samples * 2));
}

// Standard output on a file of the caller's that takes no more than 64 KiB: the failed write
// gives back the blocks reserved for it.
TEST_F(WavStreamTest, AFailedWriteToTheCallersFileLeavesNoBlocksPastItsEnd) {
    const fs::path path = folder / "limited.wav";
    // The size limit can't be raised again by an ordinary process, so it is set in a child and the
    // test process keeps its own.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const rlimit limit{64 * 1024, 64 * 1024};
        // Going past the limit raises this signal, which would end the child; ignored, it lets the
        // write return an error instead.
        std::signal(SIGXFSZ, SIG_IGN);
        if (fd < 0 || ::dup2(fd, STDOUT_FILENO) < 0 || ::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
            ::_exit(2);
        }
        // About a million samples, 2 MiB, far more than the 64 KiB allowed.
        const std::vector<std::int16_t> speech(1 << 20, 1000);
        WavStream out;
        // The name - stands for standard output, which is the limited file by now. The child
        // leaves with 0 when writing failed as it should, 1 when it succeeded and 2 when the setup
        // failed; _exit skips the clean-up that belongs to the parent.
        const bool wrote = open_wav_stream(out, "-", format) &&
                           append_wav_samples(out, speech.data(), speech.size());
        ::_exit(wrote ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0) << "the write past the limit must fail";
    struct stat file {};
    ASSERT_EQ(::stat(path.c_str(), &file), 0);
    const auto block = static_cast<std::int64_t>(file.st_blksize);
    // Rounds the file's size up to whole blocks: 5000 bytes with 4096-byte blocks become 8192.
    // Blocks beyond that would be a reservation not given back.
    const std::int64_t used = (file.st_size + block - 1) / block * block;
    EXPECT_LE(static_cast<std::int64_t>(file.st_blocks) * 512, used);
}

TEST_F(WavStreamTest, UntilItIsFinishedTheFileIsNotThereAndAnAbandonedOneLeavesNothing) {
    const fs::path path = folder / "out.wav";
    std::ofstream(path) << "old";
    {
        // The inner scope makes the destructor run without finish_wav_stream, as when speech is
        // broken off.
        WavStream out;
        const std::int16_t samples[] = {5, 6};
        ASSERT_TRUE(open_wav_stream(out, path, format));
        ASSERT_TRUE(append_wav_samples(out, samples, 2));
        EXPECT_EQ(read_file(path), "old");
        EXPECT_EQ(names().size(), 2u) << "the temporary file beside it";
    }  // destroyed unfinished
    EXPECT_EQ(read_file(path), "old");
    EXPECT_EQ(names(), std::vector<std::string>{"out.wav"});
}

TEST_F(WavStreamTest, ALinkStaysALinkAndTheFileItNamesIsReplaced) {
    fs::create_directory(folder / "real");
    std::ofstream(folder / "real" / "target.wav") << "old";
    // The target is relative to the link's folder, not to the working directory, so following the
    // link has to take that into account.
    fs::create_symlink("real/target.wav", folder / "link.wav");
    WavStream out;
    ASSERT_TRUE(write_speech((folder / "link.wav").string(), out)) << wav_stream_error(out);
    EXPECT_TRUE(fs::is_symlink(folder / "link.wav"));
    EXPECT_EQ(read_file(folder / "real" / "target.wav"), expected_wav(10));
    EXPECT_EQ(fs::directory_iterator(folder / "real")->path().filename(), "target.wav");
}

TEST_F(WavStreamTest, AFifoIsWrittenDirectlyWithTheStreamingSizesAndNoLimit) {
    const fs::path fifo = folder / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string received;
    // Opening a FIFO for writing waits for a reader, so the reading runs in a thread of its own
    // and ends when the writer closes.
    std::thread reader([&] { received = read_file(fifo); });
    WavStream out;
    out.data_limit = 4;  // no size field to overflow
    const bool written = write_speech(fifo.string(), out);
    // Joined before the first assertion: a failed one returns from the test, and destroying a
    // thread that is still joinable ends the program.
    reader.join();
    ASSERT_TRUE(written) << wav_stream_error(out);
    // A FIFO can't be rewound to fill in the sizes at the end, so the header carries the streaming
    // marker from the start.
    EXPECT_EQ(received, expected_wav(wav_streaming_size));
    EXPECT_EQ(fs::status(fifo).type(), fs::file_type::fifo) << "never replaced";
    EXPECT_EQ(names(), std::vector<std::string>{"fifo"});
}

TEST_F(WavStreamTest, ADeviceIsAStreamWithoutLimit) {
    WavStream out;
    // Ten bytes are written against a limit of 4, so success shows that the limit is not applied
    // to a device.
    out.data_limit = 4;
    ASSERT_TRUE(write_speech("/dev/null", out)) << wav_stream_error(out);
    EXPECT_FALSE(out.seekable);
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

TEST_F(WavStreamTest, SpeechLongerThanAWavHoldsBecomesRf64) {
    // The WAV's limit made small: the file's data moves up behind the RF64 header.
    const fs::path path = folder / "out.wav";
    WavStream out;
    // The 10 data bytes exceed this, which forces the change of format without a file of several
    // gigabytes.
    out.riff_limit = 8;
    ASSERT_TRUE(write_speech(path.string(), out)) << wav_stream_error(out);
    const std::string rf64 = read_file(path);
    const std::string wav = expected_wav(10);
    ASSERT_EQ(rf64.size(), rf64_header_size + 10);
    // The 32-bit size field holds all ones, the sign that the real sizes stand in the ds64 chunk
    // that follows.
    EXPECT_EQ(rf64.substr(0, 16), std::string("RF64\xFF\xFF\xFF\xFFWAVEds64", 16));
    // The format chunk moves from offset 12 to 48, behind the 36 bytes of the ds64 chunk with its
    // own header; its 24 bytes must be unchanged.
    EXPECT_EQ(rf64.substr(48, 24), wav.substr(12, 24)) << "the format as it was";
    EXPECT_EQ(rf64.substr(rf64_header_size), wav.substr(wav_header_size));
    const std::string decoded = (folder / "decoded.raw").string();
    // An independent decoder, which has to be installed, must find the same samples in the
    // converted file.
    ASSERT_EQ(std::system(("sox '" + path.string() + "' -t raw '" + decoded + "'").c_str()), 0);
    EXPECT_EQ(read_file(decoded), wav.substr(wav_header_size));
    fs::remove(decoded);

    // Exactly at the limit stays WAV.
    WavStream at_limit;
    // The limit itself is still allowed. The RF64 file of the first half is in the way and gets
    // replaced by a plain WAV.
    at_limit.riff_limit = 10;
    ASSERT_TRUE(write_speech(path.string(), at_limit));
    EXPECT_EQ(read_file(path), wav);
}

TEST_F(WavStreamTest, SpeechLongerThanTheOutputHoldsIsRefusedAndLeavesNothing) {
    const fs::path path = folder / "out.wav";
    const std::int16_t samples[4] = {};
    // The limit is reached exactly, not one sample early.
    WavStream exact;
    // Eight bytes hold exactly four samples, so the fifth is the first one refused.
    exact.data_limit = 8;
    ASSERT_TRUE(open_wav_stream(exact, path.string(), format));
    EXPECT_TRUE(append_wav_samples(exact, samples, 4));
    EXPECT_FALSE(append_wav_samples(exact, samples, 1));
    EXPECT_TRUE(exact.too_long);
    // The failure is lasting: later appends and the finish fail too, and the temporary file is
    // gone by the end.
    EXPECT_FALSE(append_wav_samples(exact, samples, 1)) << "nothing after a failure";
    EXPECT_FALSE(finish_wav_stream(exact, format));
    EXPECT_TRUE(names().empty());
    EXPECT_NE(wav_stream_error(exact).find("longer than the output holds"), std::string::npos);
}

TEST_F(WavStreamTest, ANameThatFillsItsFolderEntryIsWrittenToo) {
    // 251 + 4 = 255 bytes, the longest name common Linux file systems take. A temporary name made
    // by lengthening this one would not fit.
    const std::string name = std::string(251, 'x') + ".wav";
    WavStream out;
    ASSERT_TRUE(write_speech((folder / name).string(), out)) << wav_stream_error(out);
    EXPECT_EQ(read_file(folder / name), expected_wav(10));
    EXPECT_EQ(names(), std::vector<std::string>{name});
}

TEST_F(WavStreamTest, AnOutputThatCannotBeCreatedSaysWhy) {
    WavStream out;
    EXPECT_FALSE(open_wav_stream(out, (folder / "no" / "out.wav").string(), format));
    // The reason given is the system's own text for the error, here that the folder does not
    // exist.
    EXPECT_EQ(wav_stream_error(out), std::strerror(ENOENT));
    EXPECT_TRUE(names().empty());

    // A file the user may not write stays as it is (root may write any).
    if (getuid() != 0) {
        std::ofstream(folder / "kept.wav") << "kept";
        fs::permissions(folder / "kept.wav", fs::perms::owner_read);
        WavStream refused;
        // Replacing a file needs write permission for its folder only, so the file's own rights
        // have to be checked separately for this to be refused.
        EXPECT_FALSE(open_wav_stream(refused, (folder / "kept.wav").string(), format));
        EXPECT_EQ(wav_stream_error(refused), std::strerror(EACCES));
        EXPECT_EQ(read_file(folder / "kept.wav"), "kept");
    }
}

}  // namespace
