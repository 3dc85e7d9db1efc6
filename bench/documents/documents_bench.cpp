// Opening and saving a 10 MB document, in Windows-1251 (argument 0) and in UTF-8 (argument 1),
// beside `cp` of the same file.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "documents/document_commands.h"
#include "documents/document_file.h"
#include "documents/replacement_file.h"
#include "documents/document_state.h"
#include "platform/application.h"
#include "platform/cp1251.h"
#include "platform/edit_control.h"
#include "platform/qt/qt_edit_control.h"

namespace {

constexpr std::size_t kDocumentBytes = 10'000'000;

// Bulgarian-looking lines of Windows-1251 letters with CR LF ends.
std::string make_document() {
    // The fixed seed makes each run produce the same bytes. A word has 2 to 10 letters, from 2
    // plus a remainder of 0 to 8, and the letters lie in 0xE0 to 0xFF, the small letters а to я.
    // About one word in twelve ends a line.
    std::string text;
    text.reserve(kDocumentBytes);
    unsigned seed = 1;
    while (text.size() + 2 < kDocumentBytes) {
        seed = seed * 1103515245u + 12345u;
        std::size_t word = 2 + (seed >> 16) % 9;
        for (std::size_t i = 0; i < word; ++i) {
            text += static_cast<char>(0xE0 + (seed >> (i % 16)) % 32);
        }
        text += (seed >> 8) % 12 == 0 ? "\r\n" : " ";
    }
    // The last word may overshoot, so the text is cut to 9,999,998 bytes; the final line end
    // brings it to exactly 10,000,000.
    text.resize(kDocumentBytes - 2);
    text += "\r\n";
    return text;
}

// The same kind of text in UTF-8, also 10 MB, with an Ω and an emoji (characters Windows-1251
// lacks) in every few hundred words.
std::string make_utf8_document() {
    // Each Cyrillic letter takes two bytes in UTF-8, so the converted text is far longer than 10
    // MB and is cut down at the end.
    std::string text = cp1251_to_utf8(make_document());
    for (std::size_t at = 0, words = 0; (at = text.find(' ', at)) != std::string::npos; ++at) {
        // The 300th space becomes an emoji, the 600th an Ω, and so on in turn. The space after the
        // inserted character is counted as well, as the search goes on just behind the first one.
        if (++words % 300 == 0) {
            text.replace(at, 1, words % 600 == 0 ? " Ω " : " 😀 ");
        }
    }
    // Cuts after the last line end that fits, so the size is at most 10,000,000 bytes and no
    // multi-byte character is split.
    text.resize(text.rfind("\r\n", kDocumentBytes - 2) + 2);
    return text;
}

struct BenchFolder {
    BenchFolder() {
        // mkdtemp writes the unique name over the six X's, so it needs a buffer of its own that
        // may be changed.
        std::string pattern = (std::filesystem::temp_directory_path() / "kivo-bench-XXXXXX");
        root = ::mkdtemp(pattern.data());
        source = root + "/source.txt";
        std::ofstream(source, std::ios::binary) << make_document();
        utf8_source = root + "/utf8.txt";
        std::ofstream(utf8_source, std::ios::binary) << make_utf8_document();
    }
    ~BenchFolder() { std::filesystem::remove_all(root); }
    // Reads the benchmark's first argument, so a benchmark that calls this must be registered with
    // Arg.
    const std::string& source_of(const benchmark::State& state) const {
        return state.range(0) == 0 ? source : utf8_source;
    }
    std::string root;
    std::string source;
    std::string utf8_source;
};

BenchFolder& folder() {
    // Built at the first call and shared by all the benchmarks; its destructor removes the folder
    // and the files in it when the program exits.
    static BenchFolder f;
    return f;
}

void BM_CpOfTheSameFile(benchmark::State& state) {
    // The time measured includes starting a shell and cp, not just the copying.
    std::string command = "cp " + folder().source + " " + folder().root + "/copy.txt";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("cp failed");
        }
    }
}

void BM_ReadDocumentFile(benchmark::State& state) {
    for (auto _ : state) {
        DocumentRead read = read_document_file(folder().source, 1251);
        benchmark::DoNotOptimize(read.text.data());
    }
}

void BM_WriteInStreamChunks(benchmark::State& state) {
    // The text is made before the loop, so only the replacement is timed: begin, the chunks in
    // order, then finish. The last chunk is shorter when the size is not a multiple of the chunk
    // size.
    std::string text = make_document();
    std::string target = folder().root + "/saved.txt";
    for (auto _ : state) {
        ReplacementFile file;
        begin_replacement(file, target);
        for (std::size_t at = 0; at < text.size(); at += edit_stream_chunk_size) {
            std::size_t count = std::min<std::size_t>(edit_stream_chunk_size, text.size() - at);
            write_replacement_chunk(file, text.data() + at, count);
        }
        if (!finish_replacement(file)) {
            state.SkipWithError("save failed");
        }
    }
}

// The whole command as the user meets it: the file read into the editor's real control.
void BM_OpenDocumentIntoTheEditor(benchmark::State& state) {
    QtEditControl control(nullptr);
    DocumentSession session;
    session.edit_control = &control;
    const std::string& source = folder().source_of(state);
    for (auto _ : state) {
        // Opening can change the text code, so it is set back each time and every iteration starts
        // from the same state.
        session.document.text_code = kTextCodeCp1251;
        if (!open_document(session, source.c_str()) || !session.document.opened) {
            state.SkipWithError("open failed");
        }
    }
    // Read after the loop, this shows which code the last open settled on: 1 for UTF-8, 0 for
    // anything else.
    state.counters["utf8"] = session.document.text_code == kTextCodeUtf8;
    state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(source)) / 1e6;
}

// Save of the document opened above: streamed out of the control, written beside the
// file, flushed to disk and put in its place.
void BM_SaveDocumentFromTheEditor(benchmark::State& state) {
    QtEditControl control(nullptr);
    DocumentSession session;
    session.edit_control = &control;
    std::string target = folder().root + "/saved.txt";
    const std::string& source = folder().source_of(state);
    // The benchmark saves over a copy, because the source files are shared with the other
    // benchmarks and must stay as they were made.
    std::filesystem::copy_file(source, target, std::filesystem::copy_options::overwrite_existing);
    session.document.text_code = kTextCodeCp1251;
    open_document(session, target.c_str());
    for (auto _ : state) {
        save_document(session);
    }
    // The text is saved without edits, so the file must keep the source's byte count.
    if (std::filesystem::file_size(target) != std::filesystem::file_size(source)) {
        state.SkipWithError("saved size differs");
    }
}

}  // namespace

BENCHMARK(BM_CpOfTheSameFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadDocumentFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteInStreamChunks)->Unit(benchmark::kMillisecond);
// Each argument is a separate run: 0 opens the Windows-1251 file, 1 the UTF-8 one.
BENCHMARK(BM_OpenDocumentIntoTheEditor)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveDocumentFromTheEditor)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // The variable is set before this call because Qt chooses its platform plugin when the
    // application starts; the 0 above keeps a value the user has already set. The benchmarks
    // create their controls later, from RunSpecifiedBenchmarks, when the platform is up.
    start_platform(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
