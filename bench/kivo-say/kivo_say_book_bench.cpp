// kivo-say on books, as a whole process: a 1 MB Bulgarian book (FB2, made here from the
// benchmark page) to one Opus file, beside espeak-ng -v bg --stdout | opusenc on the same text;
// the peak memory of a 20 MB book spoken whole into a pipe, to one Opus file and to Opus
// chapter files; and a WAV past 4 GiB, finished as RF64. KIVO_BENCH_BOOK_MB and
// KIVO_BENCH_BIG_BOOK_MB change the two books' sizes. Prints the figures and the goals beside
// them.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "bench/support/child_run.h"

namespace fs = std::filesystem;

namespace {

// atof returns 0 for text that is not a number, so an unset, empty, wordy, zero or negative value
// gives the fallback, while "2.5" gives 2.5.
double megabytes_from(const char* variable, double fallback) {
    const char* value = std::getenv(variable);
    return value != nullptr && std::atof(value) > 0 ? std::atof(value) : fallback;
}

std::vector<std::string> page_paragraphs() {
    std::ifstream in(KIVO_BENCH_PAGE);
    std::vector<std::string> paragraphs;
    for (std::string line; std::getline(in, line);) {
        // Blank lines only part the paragraphs on the page; kept, they would become empty <p>
        // elements.
        if (!line.empty()) {
            paragraphs.push_back(line);
        }
    }
    return paragraphs;
}

// An FB2 book of about the given size (UTF-8 bytes of text): the page's paragraphs over and
// over, a chapter every twenty pages.
void write_book(const fs::path& path, double megabytes) {
    const std::vector<std::string> paragraphs = page_paragraphs();
    std::ofstream out(path, std::ios::binary);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<FictionBook><description><title-info>"
           "<book-title>Малката гара</book-title><author><first-name>КИВО</first-name>"
           "</author></title-info></description><body>\n";
    // Megabytes are decimal here: 1.0 asks for 1,000,000 bytes.
    const auto wanted = static_cast<std::uint64_t>(megabytes * 1e6);
    std::uint64_t written = 0;
    for (int page = 0; written < wanted; ++page) {
        // Page 0 only opens a chapter, while pages 20, 40 and so on first close the one before.
        // Page 40 begins chapter 40 / 20 + 1 = 3.
        if (page % 20 == 0) {
            out << (page > 0 ? "</section>" : "") << "<section><title><p>Глава " << page / 20 + 1
                << "</p></title>\n";
        }
        for (const std::string& paragraph : paragraphs) {
            out << "<p>" << paragraph << "</p>\n";
            // Counts the text and its line break but not the tags, so the file comes out larger
            // than asked. The size is checked only between pages, which lets the text run over by
            // up to one page.
            written += paragraph.size() + 1;
        }
    }
    // Closes the last chapter, which the loop always leaves open.
    out << "</section></body></FictionBook>\n";
}

void book_to_opus(const fs::path& dir, const std::string& say, const std::string& voice) {
    const double megabytes = megabytes_from("KIVO_BENCH_BOOK_MB", 1.0);
    const fs::path book = dir / "book.fb2";
    write_book(book, megabytes);
    const fs::path text = dir / "book.txt";
    // kivo-say extracts the text itself, so espeak-ng later speaks the same words without having
    // to read FB2. The command goes through a shell for the redirection, hence the quotes round
    // the paths.
    std::system(("'" + say + "' --text '" + book.string() + "' > '" + text.string() + "'").c_str());
    std::printf("a %.1f MB book (%.1f MB of text) to Opus, whole process, one run each\n",
                static_cast<double>(fs::file_size(book)) / 1e6,
                static_cast<double>(fs::file_size(text)) / 1e6);
    const fs::path opus = dir / "book.opus";
    std::vector<Run> runs;
    for (int k = 0; k < 3; ++k) {
        // All three runs write to the same path, so the size printed below is that of the last
        // one.
        runs.push_back(run({say, "--voice", voice, book.string(), "-o", opus.string()}));
    }
    // Sorted by time, the middle one of three is the median. Success is still asked of all three,
    // so a failed run shows even when it is not the one reported.
    std::sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.ms < b.ms; });
    const Run& ours = runs[1];
    std::printf("  kivo-say book.fb2 -o book.opus (median of 3)  %9.1f s  %6.1f MB out%s\n",
                ours.ms / 1000, static_cast<double>(fs::file_size(opus)) / 1e6,
                std::all_of(runs.begin(), runs.end(), [](const Run& r) { return r.ok; })
                    ? ""
                    : "   (FAILED)");
    // The figures for kivo-say are already printed, so only the comparison is lost when either
    // tool is absent.
    if (!installed("espeak-ng") || !installed("opusenc")) {
        std::printf("  espeak-ng or opusenc is not installed: the comparison is skipped\n");
        return;
    }
    const fs::path theirs_opus = dir / "espeak.opus";
    // The shell waits for the pipeline, so the time covers speaking and encoding together, as it
    // does for kivo-say, which does both in one process.
    const Run theirs =
        run({"sh", "-c",
             "espeak-ng -v bg --stdout -f '" + text.string() +
                 "' | opusenc --quiet --bitrate 24 - '" + theirs_opus.string() + "'"});
    std::printf("  espeak-ng -v bg --stdout | opusenc            %9.1f s%s\n", theirs.ms / 1000,
                theirs.ok ? "" : "   (FAILED)");
    // Above 1 means kivo-say is faster: 30 s against 2.5 s prints 12.0.
    std::printf("  espeak-ng and opusenc / kivo-say: %.1f (goal: at least 10)\n",
                theirs.ms / ours.ms);
}

void big_book_memory(const fs::path& dir, const std::string& say, const std::string& voice) {
    const double megabytes = megabytes_from("KIVO_BENCH_BIG_BOOK_MB", 20.0);
    const fs::path book = dir / "big.fb2";
    write_book(book, megabytes);
    // Reading without speaking comes first as a base: what the later peaks add to this one comes
    // from speech and encoding.
    const Run read = run({say, "--text", book.string()});
    std::printf("a %.1f MB book: read whole (--text), peak memory %.1f MB, %.1f s%s\n",
                static_cast<double>(fs::file_size(book)) / 1e6,
                static_cast<double>(read.peak_kb) / 1024, read.ms / 1000,
                read.ok ? "" : "   (FAILED)");
    // The speech goes to standard output and is counted as it passes through the pipe, so
    // gigabytes of WAV need no room on the disk.
    const Run spoken = run({say, "--voice", voice, book.string(), "-o", "-"}, true);
    // Sizes are divided by powers of ten but memory by 1024, so a peak of 65,536 kB prints as 64.0
    // MB.
    std::printf(
        "  spoken whole into a pipe: %.1f GB of WAV in %.1f s, peak memory %.1f MB "
        "(goal: under 64 MB)%s\n",
        static_cast<double>(spoken.piped_bytes) / 1e9, spoken.ms / 1000,
        static_cast<double>(spoken.peak_kb) / 1024, spoken.ok ? "" : "   (FAILED)");
    const fs::path opus = dir / "big.opus";
    const Run encoded = run({say, "--voice", voice, book.string(), "-o", opus.string()});
    std::printf(
        "  to one Opus file: %.0f MB in %.1f s, peak memory %.1f MB (goal: under 64 MB)%s\n",
        static_cast<double>(fs::file_size(opus)) / 1e6, encoded.ms / 1000,
        static_cast<double>(encoded.peak_kb) / 1024, encoded.ok ? "" : "   (FAILED)");
    // The sizes are already printed, and removing each large output before the next step keeps the
    // disk space needed down.
    fs::remove(opus);
    const fs::path chapters = dir / "chapters";
    // The folder is not made here. The directory iterator below throws if it does not exist, so
    // kivo-say has to have created it by then.
    const Run split =
        run({say, "--voice", voice, book.string(), "--chapters", "-o", chapters.string() + "/"});
    // The empty braces stand for the end iterator, so the distance is the number of entries in the
    // folder.
    std::printf(
        "  to Opus chapter files (--chapters): %zu files in %.1f s, peak memory %.1f MB "
        "(goal: under 64 MB)%s\n",
        static_cast<std::size_t>(std::distance(fs::directory_iterator(chapters), {})),
        split.ms / 1000, static_cast<double>(split.peak_kb) / 1024, split.ok ? "" : "   (FAILED)");
    fs::remove_all(chapters);
    fs::remove(book);
}

// Checks that a long WAV ends up with the right kind of header, which kivo-say can know only once
// the length is past what a 32-bit size field holds.
void wav_past_4_gib(const fs::path& dir, const std::string& say, const std::string& voice) {
    const fs::path book = dir / "long.fb2";
    // The size is fixed, not taken from the environment, because the check needs more than 4 GiB,
    // about 4.29 GB; a much shorter book would not get there.
    write_book(book, 2.6);  // about 4.4 GB of speech
    const fs::path wav = dir / "long.wav";
    const Run written = run({say, "--voice", voice, book.string(), "-o", wav.string()});
    // Starts as four zero bytes, so a file that is missing or too short cannot compare equal to
    // RF64.
    std::string head(4, '\0');
    std::ifstream(wav, std::ios::binary).read(head.data(), 4);
    const fs::path samples = dir / "samples.txt";
    // sox is asked for the number of samples as an outside reader of the header. Its error output
    // goes to the same file, so a complaint is printed where the count would be.
    std::system(("sox --i -s '" + wav.string() + "' > '" + samples.string() + "' 2>&1").c_str());
    std::ifstream counted(samples);
    const std::string count((std::istreambuf_iterator<char>(counted)), {});
    // Only the first line of sox's answer is shown, and it is there for the reader to judge: the
    // verdict rests on the run's success and the first four bytes.
    std::printf(
        "a WAV past 4 GiB: %.2f GB written in %.1f s, it starts \"%s\", sox counts %s"
        "  (%s)\n",
        static_cast<double>(fs::file_size(wav)) / 1e9, written.ms / 1000, head.c_str(),
        count.substr(0, count.find('\n')).c_str(),
        written.ok && head == "RF64" ? "RF64 as it should be" : "FAILED");
    fs::remove(wav);
}

}  // namespace

// The parts run one after another, and the later two delete their largest files as they go.
// Whatever is left goes with the folder at the end. Failures appear in the printed lines, not in
// the exit status.
int main() {
    char pattern[] = "/tmp/kivo-say-book-bench-XXXXXX";
    const fs::path dir = mkdtemp(pattern);
    const std::string say = KIVO_SAY_PATH;
    const std::string voice = KIVO_VOICE_DIR;
    book_to_opus(dir, say, voice);
    big_book_memory(dir, say, voice);
    wav_past_4_gib(dir, say, voice);
    fs::remove_all(dir);
    return 0;
}
