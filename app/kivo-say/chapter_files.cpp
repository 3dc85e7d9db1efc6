/*
 * Speaks a book into one audio file per chapter and lists the files in an M3U playlist. The speech
 * texts and file names are all made first; then up to eight engines draw chapter numbers from one
 * atomic counter, and each stores its results in that chapter's own entries of the shared vectors.
 * The first failure raises a flag that stops the other engines. Only after the threads have joined
 * are the results read: either the playlist is written, or the finished chapters are deleted
 * again.
 */
#include "app/kivo-say/chapter_files.h"

#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <latch>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

#include "app/kivo-say/interrupt_cleanup.h"
#include "frontend/speech_to_wav.h"
#include "frontend/utterance_splitter.h"
#include "platform/cp1251.h"
#include "platform/file_replacement.h"
#include "platform/utf8.h"

namespace {

// Bytes, not letters: a Cyrillic title, at two bytes a letter in UTF-8, keeps about fifty. The
// chapter number and the extension come on top.
constexpr std::size_t max_name_bytes = 100;
constexpr std::string_view unsafe_characters = "/\\:*?\"<>|";

// Spaces and dots go from the end in any mixture, but only spaces from the front: "  .a. ."
// becomes ".a", and a title of dots alone becomes empty.
void trim(std::string& name) {
    while (!name.empty() && (name.back() == ' ' || name.back() == '.')) {
        name.pop_back();
    }
    const std::size_t start = name.find_first_not_of(' ');
    name.erase(0, start == std::string::npos ? name.size() : start);
}

// The chapters, taken one by one by the run's engines, each written whole by the engine that
// took it: chapters render and encode side by side, each file in its own order.
struct ChapterWriting {
    ChapterWriting(const BookText& b, const ChapterRun& r) : book(b), run(r) {}

    // Held by reference, so the book and the run must outlive the threads. The titles are read
    // from here while writing and again for the playlist.
    const BookText& book;
    const ChapterRun& run;
    std::vector<std::string> texts;  // each chapter's speech, Windows-1251
    std::vector<std::string> names;
    // Each increment hands one chapter to one engine. It runs past the last chapter, since an
    // engine stops on drawing a number that is too high.
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    std::mutex progress_mutex;

    // By chapter, each written by the one thread that took the chapter, read after the join.
    std::vector<std::uint64_t> frames;
    // Stays 0 for a chapter that gave no samples, which the playlist shows as length -1.
    std::vector<int> sample_rates;
    // char rather than bool: vector<bool> packs neighbours into one byte, so threads finishing
    // adjacent chapters would race.
    std::vector<char> written;
    std::vector<std::string> errors;
};

// Utterances are pulled through source and samples pushed through sink until the text ends or
// something fails. False means this chapter failed or was stopped by another's failure; only the
// former leaves a message in errors[k].
bool write_chapter(ChapterWriting& writing, SpeechEngine& engine, std::size_t k, int slot) {
    // A copy, since run is shared by all the engines while the title differs by chapter.
    AudioOptions audio = writing.run.audio;
    audio.title = writing.book.chapters[k].title;
    audio.album = writing.book.title;
    const std::string path = writing.run.folder + writing.names[k];
    SpeechFile out;
    if (!open_speech_file(out, path, audio, engine.wav_header)) {
        writing.errors[k] = "cannot write \"" + path + "\": " + speech_file_error(out);
        return false;
    }
    remove_on_interrupt(speech_file_temporary(out), slot);
    UtteranceScan scan{writing.texts[k]};
    const UtteranceSource source = [&](std::string& utterance, char& following_mark) {
        std::string_view next;
        // Checked before each utterance, so a failure elsewhere ends this chapter after the
        // utterance in hand.
        if (writing.failed || !next_utterance(scan, engine.settings.utterance_length, {}, next)) {
            return false;
        }
        utterance.assign(next);
        // Must follow next_utterance, as it reads the scan where that call left it.
        following_mark = mark_after(scan);
        if (writing.run.progress != nullptr) {
            // Counted in Windows-1251 bytes, the unit of the total given to start_progress.
            writing.run.progress->done += static_cast<std::int64_t>(next.size());
        }
        return true;
    };
    const SampleSink sink = [&](const std::int16_t* samples, std::size_t count,
                                const WavHeader& format) {
        writing.frames[k] += count;
        writing.sample_rates[k] = static_cast<int>(read_le32(format.bytes + wav_rate_offset));
        if (writing.run.progress != nullptr) {
            // All the engines advance the same Progress.
            std::lock_guard lock(writing.progress_mutex);
            advance_progress(*writing.run.progress, count, writing.sample_rates[k]);
        }
        return append_speech_samples(out, samples, count, format);
    };
    WavHeader format = engine.wav_header;
    // One worker for the rendering: the chapters already run side by side, one engine each.
    const bool rendered = write_speech_samples(engine, source, sink, format, 1);
    // The flag is looked at again because a stopped source looks just like the end of the text;
    // without this, a chapter cut short would be finished as if whole.
    const bool finished = rendered && !writing.failed && finish_speech_file(out, format);
    remove_on_interrupt("", slot);
    if (!finished) {
        abandon_speech_file(out);
        if (!writing.failed) {  // not stopped for another chapter's failure
            writing.errors[k] = "cannot write \"" + path + "\": " + speech_file_error(out);
        }
    }
    return finished;
}

void write_chapters_on(ChapterWriting& writing, SpeechEngine& engine, int slot) {
    // A number drawn after a failure is dropped, leaving that chapter unwritten and without a
    // message.
    for (std::size_t k = writing.next++; k < writing.texts.size() && !writing.failed;
         k = writing.next++) {
        writing.written[k] = write_chapter(writing, engine, k, slot) ? 1 : 0;
        if (writing.written[k] == 0) {
            // Set only after write_chapter returns, so inside that call a raised flag means
            // another chapter's failure.
            writing.failed = true;
        }
    }
}

// Up to run.workers engines at once, the first the caller's, the others sharing its voice,
// each copied on its own thread before the caller's engine renders; a helper without room
// for its buffers leaves its chapters to the others.
void write_all_chapters(ChapterWriting& writing, SpeechEngine& engine) {
    // The smallest of three limits: 4 workers, 3 chapters and 8 slots give min(3, 2, 7) = 2
    // helpers. The caller has refused an empty book, so texts.size() - 1 cannot wrap.
    const std::size_t helpers = std::min<std::size_t>(
        {static_cast<std::size_t>(std::max(writing.run.workers, 1)) - 1, writing.texts.size() - 1,
         static_cast<std::size_t>(interrupt_slots) - 1});
    std::latch copied(static_cast<std::ptrdiff_t>(helpers));
    // Declared after the latch, so on return the threads are joined before the latch is destroyed.
    // That join also lets write_chapter_files read the results without a lock.
    std::vector<std::jthread> threads;
    for (std::size_t h = 1; h <= helpers; ++h) {
        threads.emplace_back([&writing, &engine, &copied, h] {
            const std::unique_ptr<SpeechEngine> helper = engine_like(engine);
            copied.count_down();
            allocate_buffers(*helper);
            if (helper->buffers.samples) {
                write_chapters_on(writing, *helper, static_cast<int>(h));
            }
        });
    }
    // The caller's engine must stay still until every helper has copied it; rendering earlier
    // would change it under their reads.
    copied.wait();
    // Slot 0 is the caller's and the helpers hold 1 upwards, so no engine displaces another's path
    // in the interrupt cleanup.
    write_chapters_on(writing, engine, 0);
}

std::string playlist(const ChapterWriting& writing) {
    std::string text = "#EXTM3U\n";
    for (std::size_t k = 0; k < writing.names.size(); ++k) {
        const int rate = writing.sample_rates[k];
        // Whole seconds, rounded down: 100000 frames at 22050 Hz give 4. In M3U, -1 marks an
        // unknown length.
        const long seconds = rate > 0 ? static_cast<long>(writing.frames[k] / rate) : -1;
        text += "#EXTINF:" + std::to_string(seconds) + "," + writing.book.chapters[k].title + "\n" +
                writing.names[k] + "\n";
    }
    return text;
}

bool write_playlist(ChapterWriting& writing, std::string& error) {
    const std::string name = safe_file_name(writing.book.title);
    const std::string path = writing.run.folder + (name.empty() ? "kniga" : name) + ".m3u";
    FileReplacement file;
    if (!begin_file_replacement(file, path) || !write_all_bytes(file.fd, playlist(writing)) ||
        !commit_file_replacement(file, CommitFlush::by_system)) {
        // EIO stands in when the failure left no error code.
        error = "cannot write \"" + path + "\": " + std::strerror(file.error ? file.error : EIO);
        return false;
    }
    return true;
}

bool make_folder(const std::string& folder, std::string& error) {
    struct stat status;
    if (::stat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
        return true;
    }
    // Makes the last level only: a missing parent is an error.
    if (::mkdir(folder.c_str(), 0777) != 0) {
        error = "cannot make the folder \"" + folder + "\": " + std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace

std::string safe_file_name(const std::string& title) {
    std::string name;
    for (std::size_t at = 0; at < title.size();) {
        // At least 1, so the loop moves on even where the sequence length is 0.
        const std::size_t length = std::max<std::size_t>(1, utf8_sequence_length(title, at));
        const auto byte = static_cast<unsigned char>(title[at]);
        const bool unsafe = byte < 0x20 || byte == 0x7F ||
                            (length == 1 && unsafe_characters.find(title[at]) != std::string::npos);
        if (unsafe || title[at] == ' ') {
            // A run of spaces and unsafe characters becomes one space, and none at the start:
            // "A/B: C." gives "A B C." and, trimmed, "A B C". The space may be byte 101, but then
            // nothing more fits and trim removes it.
            if (!name.empty() && name.back() != ' ') {
                name += ' ';
            }
        } else if (name.size() + length <= max_name_bytes) {
            // A character goes in whole or not at all: at 99 bytes, a two-byte letter ends the
            // name.
            name.append(title, at, length);
        } else {
            break;
        }
        at += length;
    }
    trim(name);
    return name;
}

std::string chapter_file_name(std::size_t number, std::size_t count, const std::string& title,
                              AudioFormat format) {
    std::string digits = std::to_string(number);
    // Padded to the width of the count, so names sort in book order: chapter 7 of 120 is "007", of
    // 9 "07". The number also keeps chapters with equal titles apart.
    const std::size_t width = std::max<std::size_t>(2, std::to_string(count).size());
    // The inner min keeps the unsigned subtraction from wrapping when number has more digits than
    // width.
    digits.insert(0, width - std::min(width, digits.size()), '0');
    const std::string name = safe_file_name(title);
    return digits + (name.empty() ? "" : " " + name) + "." + audio_format_extension(format);
}

bool write_chapter_files(SpeechEngine& engine, BookText& book, const ChapterRun& run,
                         std::string& error) {
    if (book.chapters.empty() || !make_folder(run.folder, error)) {
        return false;
    }
    ChapterWriting writing(book, run);
    const std::size_t count = book.chapters.size();
    std::int64_t text_bytes = 0;
    for (std::size_t k = 0; k < count; ++k) {
        writing.texts.push_back(utf8_to_speech_text(chapter_speech_text(book.chapters[k])));
        book.chapters[k].paragraphs = {};
        text_bytes += static_cast<std::int64_t>(writing.texts.back().size());
        writing.names.push_back(
            chapter_file_name(k + 1, count, book.chapters[k].title, run.audio.format));
    }
    // The paragraphs' memory, in small blocks between others, goes back to the system before
    // the engines and encoders take theirs: a book's text is most of a run's memory.
    malloc_trim(0);
    if (run.progress != nullptr) {
        start_progress(*run.progress, text_bytes);
    }
    // Sized before any thread starts: the engines write by index, and growth would move the
    // entries under them.
    writing.frames.assign(count, 0);
    writing.sample_rates.assign(count, 0);
    writing.written.assign(count, 0);
    writing.errors.assign(count, {});
    write_all_chapters(writing, engine);
    bool all = !writing.failed;
    for (std::size_t k = 0; k < count && all; ++k) {
        all = writing.written[k] != 0;
    }
    if (all && write_playlist(writing, error)) {
        return true;
    }
    for (std::size_t k = 0; k < count; ++k) {
        // Only chapters completed by this run; write_chapter has already abandoned the rest.
        if (writing.written[k] != 0) {
            ::unlink((run.folder + writing.names[k]).c_str());
        }
        // A playlist error is kept; otherwise the lowest-numbered chapter with a message gives the
        // reason.
        if (error.empty() && !writing.errors[k].empty()) {
            error = writing.errors[k];
        }
    }
    if (error.empty()) {
        error = "cannot write the chapters: the voice could not be loaded again";
    }
    return false;
}
