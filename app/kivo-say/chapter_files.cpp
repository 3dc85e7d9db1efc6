#include "app/kivo-say/chapter_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "app/kivo-say/interrupt_cleanup.h"
#include "frontend/speech_to_wav.h"
#include "frontend/utterance_splitter.h"
#include "platform/cp1251.h"
#include "platform/file_replacement.h"

namespace {

constexpr std::size_t max_name_bytes = 100;
constexpr std::string_view unsafe_characters = "/\\:*?\"<>|";

std::size_t utf8_length_at(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    return std::min(length, text.size() - at);
}

void trim(std::string& name) {
    while (!name.empty() && (name.back() == ' ' || name.back() == '.')) {
        name.pop_back();
    }
    const std::size_t start = name.find_first_not_of(' ');
    name.erase(0, start == std::string::npos ? name.size() : start);
}

// Utterances handed out chapter by chapter; the sink, called in order, moves from file to file
// as the utterances of the next chapter come.
struct ChapterWriting {
    ChapterWriting(const BookText& b, const ChapterRun& r) : book(b), run(r) {}

    const BookText& book;
    const ChapterRun& run;
    std::vector<std::string> texts;  // each chapter's speech, Windows-1251
    std::vector<std::string> names;
    std::unique_ptr<std::atomic<std::int64_t>[]> first_utterance;  // by chapter

    std::size_t chapter = 0;  // the source's
    UtteranceScan scan;
    std::int64_t handed = 0;

    std::size_t open_files = 0;  // the sink's: files opened so far
    std::size_t finished_files = 0;
    std::unique_ptr<SpeechFile> out;
    std::vector<std::uint64_t> frames;
    int sample_rate = 0;
    WavHeader format = {};
    std::string error;
};

std::size_t chapter_of(const ChapterWriting& writing, std::int64_t utterance) {
    std::size_t chapter = 0;
    while (chapter + 1 < writing.texts.size() &&
           writing.first_utterance[chapter + 1].load() <= utterance) {
        ++chapter;
    }
    return chapter;
}

bool finish_open_file(ChapterWriting& writing) {
    if (!writing.out) {
        return true;
    }
    remove_on_interrupt("");
    const bool finished = finish_speech_file(*writing.out, writing.format);
    writing.finished_files += finished ? 1 : 0;
    if (!finished) {
        writing.error =
            "cannot write \"" + writing.out->path + "\": " + speech_file_error(*writing.out);
    }
    writing.out.reset();
    return finished;
}

bool open_next_file(ChapterWriting& writing) {
    if (!finish_open_file(writing)) {
        return false;
    }
    const std::size_t k = writing.open_files++;
    AudioOptions audio = writing.run.audio;
    audio.title = writing.book.chapters[k].title;
    audio.album = writing.book.title;
    writing.out = std::make_unique<SpeechFile>();
    const std::string path = writing.run.folder + writing.names[k];
    if (!open_speech_file(*writing.out, path, audio, writing.format)) {
        writing.error = "cannot write \"" + path + "\": " + speech_file_error(*writing.out);
        writing.out.reset();
        return false;
    }
    remove_on_interrupt(speech_file_temporary(*writing.out));
    return true;
}

bool take_samples(ChapterWriting& writing, const std::int16_t* samples, std::size_t count,
                  const WavHeader& format, std::int64_t utterance) {
    writing.format = format;
    const std::size_t chapter = chapter_of(writing, utterance);
    while (writing.open_files <= chapter) {
        if (!open_next_file(writing)) {
            return false;
        }
    }
    if (!append_speech_samples(*writing.out, samples, count, format)) {
        writing.error =
            "cannot write \"" + writing.out->path + "\": " + speech_file_error(*writing.out);
        return false;
    }
    writing.frames[chapter] += count;
    writing.sample_rate = static_cast<int>(read_le32(format.bytes + wav_rate_offset));
    if (writing.run.progress != nullptr) {
        advance_progress(*writing.run.progress, count, writing.sample_rate);
    }
    return true;
}

bool next_chapter_utterance(ChapterWriting& writing, const SpeechEngine& engine,
                            std::string& utterance, char& following_mark) {
    while (writing.chapter < writing.texts.size()) {
        std::string_view next;
        if (next_utterance(writing.scan, engine.settings.utterance_length, {}, next)) {
            utterance.assign(next);
            following_mark = mark_after(writing.scan);
            if (writing.run.progress != nullptr) {
                writing.run.progress->done += static_cast<std::int64_t>(next.size());
            }
            ++writing.handed;
            return true;
        }
        if (++writing.chapter < writing.texts.size()) {
            writing.first_utterance[writing.chapter] = writing.handed;
            writing.scan = UtteranceScan{writing.texts[writing.chapter]};
        }
    }
    return false;
}

std::string playlist(const ChapterWriting& writing) {
    std::string text = "#EXTM3U\n";
    for (std::size_t k = 0; k < writing.names.size(); ++k) {
        const long seconds = writing.sample_rate > 0
                                 ? static_cast<long>(writing.frames[k] / writing.sample_rate)
                                 : -1;
        text += "#EXTINF:" + std::to_string(seconds) + "," + writing.book.chapters[k].title + "\n" +
                writing.names[k] + "\n";
    }
    return text;
}

bool write_playlist(ChapterWriting& writing) {
    const std::string name = safe_file_name(writing.book.title);
    const std::string path = writing.run.folder + (name.empty() ? "kniga" : name) + ".m3u";
    FileReplacement file;
    if (!begin_file_replacement(file, path) || !write_all_bytes(file.fd, playlist(writing)) ||
        !commit_file_replacement(file)) {
        writing.error =
            "cannot write \"" + path + "\": " + std::strerror(file.error ? file.error : EIO);
        return false;
    }
    return true;
}

bool make_folder(const std::string& folder, std::string& error) {
    struct stat status;
    if (::stat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
        return true;
    }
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
        const std::size_t length = utf8_length_at(title, at);
        const auto byte = static_cast<unsigned char>(title[at]);
        const bool unsafe = byte < 0x20 || byte == 0x7F ||
                            (length == 1 && unsafe_characters.find(title[at]) != std::string::npos);
        if (unsafe || title[at] == ' ') {
            if (!name.empty() && name.back() != ' ') {
                name += ' ';
            }
        } else if (name.size() + length <= max_name_bytes) {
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
    const std::size_t width = std::max<std::size_t>(2, std::to_string(count).size());
    digits.insert(0, width - std::min(width, digits.size()), '0');
    const std::string name = safe_file_name(title);
    return digits + (name.empty() ? "" : " " + name) + "." + audio_format_extension(format);
}

bool write_chapter_files(SpeechEngine& engine, const BookText& book, const ChapterRun& run,
                         std::string& error) {
    if (!make_folder(run.folder, error)) {
        return false;
    }
    ChapterWriting writing(book, run);
    const std::size_t count = book.chapters.size();
    writing.first_utterance = std::make_unique<std::atomic<std::int64_t>[]>(count);
    for (std::size_t k = 0; k < count; ++k) {
        writing.texts.push_back(utf8_to_cp1251(chapter_speech_text(book.chapters[k]), ' '));
        writing.names.push_back(
            chapter_file_name(k + 1, count, book.chapters[k].title, run.audio.format));
        writing.first_utterance[k] = k == 0 ? 0 : INT64_MAX;
    }
    writing.frames.assign(count, 0);
    writing.format = engine.wav_header;
    writing.scan = UtteranceScan{writing.texts.empty() ? std::string_view() : writing.texts[0]};
    const UtteranceSource source = [&](std::string& utterance, char& following_mark) {
        return next_chapter_utterance(writing, engine, utterance, following_mark);
    };
    const SampleSink sink = [&](const std::int16_t* samples, std::size_t frames,
                                const WavHeader& format, std::int64_t utterance) {
        return take_samples(writing, samples, frames, format, utterance);
    };
    WavHeader format = {};
    bool written = write_speech_samples(engine, source, sink, format, run.workers);
    // Chapters that gave no sound still get their (silent) file.
    while (written && writing.open_files < count) {
        written = open_next_file(writing);
    }
    written = written && finish_open_file(writing) && write_playlist(writing);
    if (!written) {
        if (writing.out) {
            abandon_speech_file(*writing.out);
        }
        remove_on_interrupt("");
        for (std::size_t k = 0; k < writing.finished_files; ++k) {
            ::unlink((run.folder + writing.names[k]).c_str());
        }
        error = writing.error.empty() ? "cannot write the chapters" : writing.error;
    }
    return written;
}
