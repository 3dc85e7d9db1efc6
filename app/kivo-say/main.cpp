// kivo-say: speaks a text with the КИВО synthesizer, writes it to one WAV file, or prints the
// sound codes or the stressed words of its utterances.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/kivo-say/chapter_files.h"
#include "app/kivo-say/command_line.h"
#include "app/kivo-say/interrupt_cleanup.h"
#include "app/kivo-say/progress.h"
#include "app/kivo-say/text_source.h"
#include "documents/book_reading.h"
#include "engine/speech_engine.h"
#include "engine/speech_file.h"
#include "engine/voice_settings.h"
#include "frontend/speak_utterance.h"
#include "frontend/speech_to_wav.h"
#include "frontend/stress_display.h"
#include "frontend/voice_folder.h"
#include "frontend/voice_loader.h"
#include "platform/cp1251.h"
#include "platform/device_sound_output.h"
#include "platform/program_name.h"

namespace fs = std::filesystem;

namespace {

constexpr int exit_usage = 2;
constexpr int exit_failure = 1;

// At most this many engines render at once: the writing of the WAV file, not the rendering,
// sets the pace of a page beyond four, and each engine holds its own tables (0.6 MB) and
// sample buffers (about 2 MB), so memory stays well under 32 MB.
constexpr unsigned max_render_workers = 4;

int fail(const std::string& message) {
    std::fprintf(stderr, "%s: %s\n", program_name, message.c_str());
    return exit_failure;
}

std::string input_name(const SayOptions& options) {
    const bool standard = options.input_path.empty() || options.input_path == "-";
    return standard ? std::string("standard input") : "\"" + options.input_path + "\"";
}

// "a", "b", ... with each name as seen from the voice folder.
std::string quoted_names(const fs::path& voice, const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) {
        text += (text.empty() ? "\"" : ", \"") + (voice / name).string() + "\"";
    }
    return text;
}

// The command line's settings over the voice's, as the voice menus set them.
void apply_settings(SpeechEngine& engine, const SayOptions& options) {
    VoiceSettings settings = voice_settings(engine);
    if (options.speed) {
        settings.speed_on = 1;
        settings.speed_factor = *options.speed;
    }
    if (options.timbre) {
        settings.timbre_on = 1;
        settings.timbre_factor = *options.timbre;
    }
    if (options.utterance_length) {
        settings.utterance_length = *options.utterance_length;
    }
    apply_voice_settings(engine, settings);
}

void print_plan(const SpeechEngine& engine, bool& first_piece) {
    for (int k = 0; k < plan_capacity && engine.buffers.plan[k] >= 0; ++k) {
        std::fprintf(stdout, first_piece ? "%d" : " %d", static_cast<int>(engine.buffers.plan[k]));
        first_piece = false;
    }
}

int print_plans(SpeechEngine& engine, TextSource& text) {
    std::string utterance;
    char following_mark = '\0';
    while (next_text_utterance(text, engine.settings.utterance_length, utterance, following_mark)) {
        bool first_piece = true;
        plan_utterance(
            engine, utterance, [&](SpeechEngine& e) { print_plan(e, first_piece); },
            following_mark);
        std::fputc('\n', stdout);
    }
    return std::fflush(stdout) == 0 ? 0 : fail("cannot write the plan");
}

int print_stress(SpeechEngine& engine, TextSource& text) {
    std::string utterance;
    char following_mark = '\0';
    while (next_text_utterance(text, engine.settings.utterance_length, utterance, following_mark)) {
        const std::string line = stressed_text(engine, utterance) + "\n";
        std::fwrite(line.data(), 1, line.size(), stdout);
    }
    return std::fflush(stdout) == 0 ? 0 : fail("cannot write the words");
}

int render_workers() {
    return static_cast<int>(
        std::clamp(std::thread::hardware_concurrency(), 1u, max_render_workers));
}

// Anything but spaces and line ends: a text the voice has something to say for.
bool speakable(const std::string& utterance) {
    return std::any_of(utterance.begin(), utterance.end(),
                       [](char byte) { return static_cast<unsigned char>(byte) > ' '; });
}

// A voice that speaks nothing for a text with words in it is broken; staying silent with
// status 0 would look like success.
int no_sound() {
    return fail("the text gave no sound: the voice's sounds cannot be read");
}

AudioOptions audio_options(const SayOptions& options, const TextSource& text) {
    AudioOptions audio;
    audio.format = options.format
                       ? *options.format
                       : audio_format_of_path(options.output_path).value_or(AudioFormat::wav);
    audio.quality = options.quality;
    audio.title = text.title;
    audio.author = text.author;
    return audio;
}

int write_speech(SpeechEngine& engine, TextSource& text, const SayOptions& options) {
    const std::string& path = options.output_path;
    const std::string name = path == "-" ? std::string("standard output") : "\"" + path + "\"";
    SpeechFile out;
    if (!open_speech_file(out, path, audio_options(options, text), engine.wav_header)) {
        return fail("cannot write " + name + ": " + speech_file_error(out));
    }
    remove_on_interrupt(speech_file_temporary(out));
    Progress progress;
    start_progress(progress, text.input_size);
    bool words = false;
    const UtteranceSource next = [&](std::string& utterance, char& following_mark) {
        const bool more =
            next_text_utterance(text, engine.settings.utterance_length, utterance, following_mark);
        words = words || (more && speakable(utterance));
        progress.done = text.bytes_read - static_cast<std::int64_t>(text.text.size());
        return more;
    };
    const SampleSink sink = [&](const std::int16_t* samples, std::size_t count,
                                const WavHeader& render_format) {
        advance_progress(progress, count,
                         static_cast<int>(read_le32(render_format.bytes + wav_rate_offset)));
        return append_speech_samples(out, samples, count, render_format);
    };
    WavHeader format = {};
    bool written = write_speech_samples(engine, next, sink, format, render_workers());
    end_progress(progress);
    if (text.read_failed) {
        abandon_speech_file(out);  // the speech of part of the text is no speech of it
        remove_on_interrupt("");
        return exit_failure;  // speak names the input that could not be read
    }
    if (written && words && out.frames == 0) {
        abandon_speech_file(out);
        remove_on_interrupt("");
        return no_sound();
    }
    written = written && finish_speech_file(out, format);
    remove_on_interrupt("");
    return written ? 0 : fail("cannot write " + name + ": " + speech_file_error(out));
}

int write_chapters(SpeechEngine& engine, BookText& book, const SayOptions& options) {
    ChapterRun run;
    run.folder = options.output_path;
    if (run.folder.back() != '/') {
        run.folder += '/';
    }
    run.audio.format = options.format.value_or(AudioFormat::opus);
    run.audio.quality = options.quality;
    run.audio.author = book.author;
    run.workers = render_workers();
    // The chapters' files are encoded side by side: each gets its share of the processors.
    const std::size_t side_by_side =
        std::clamp<std::size_t>(book.chapters.size(), 1, static_cast<std::size_t>(run.workers));
    run.audio.encoders = static_cast<int>(
        std::max<std::size_t>(1, std::thread::hardware_concurrency() / side_by_side));
    Progress progress;  // started once the chapters' texts are made
    run.progress = &progress;
    std::string error;
    const bool written = write_chapter_files(engine, book, run, error);
    end_progress(progress);
    return written ? 0 : fail(error);
}

int play_speech(SpeechEngine& engine, TextSource& text) {
    DeviceSoundOutput sound_output;
    engine.sound_output = &sound_output;
    engine.settings.play = 1;
    std::string utterance;
    bool words = false;
    bool sounded = false;
    char following_mark = '\0';
    while (next_text_utterance(text, engine.settings.utterance_length, utterance, following_mark)) {
        speak_utterance(engine, utterance, following_mark);
        words = words || speakable(utterance);
        sounded = sounded || engine.buffers.write_pos > lead_samples;
    }
    engine.sound_output = nullptr;
    if (sound_output.device_failed()) {
        return exit_failure;  // its warning has said why
    }
    return words && !sounded ? no_sound() : 0;
}

// The engine is the caller's, so that it may outlive the run (end_run).
int speak(const SayOptions& options, TextSource& text, std::unique_ptr<SpeechEngine>& engine,
          BookText* book = nullptr) {
    std::optional<fs::path> voice = find_voice_folder(options.voice_dir);
    if (!voice) {
        return fail(options.voice_dir.empty()
                        ? "cannot find a voice folder holding " + std::string(voice_config_name)
                        : "cannot enter the voice folder \"" + options.voice_dir + "\"");
    }
    engine = std::make_unique<SpeechEngine>(options.trace ? stderr : nullptr, voice->c_str());
    std::vector<std::string> unopened_tables;
    std::vector<std::string> refusals;
    if (!load_voice(*engine, &unopened_tables, &refusals)) {
        return fail("cannot load the voice: cannot open \"" +
                    (*voice / voice_config_name).string() + "\"");
    }
    if (options.trace) {
        std::fputc('\n', stderr);  // ends the last trace line
    }
    if (!unopened_tables.empty()) {
        return fail("cannot load the voice: cannot open " + quoted_names(*voice, unopened_tables));
    }
    if (!refusals.empty()) {
        return fail("cannot load the voice: " + refusals.front());
    }
    if (!voice_has_units(*engine)) {
        return fail("cannot load the voice: its unit table " +
                    quoted_names(*voice, {engine->text.units_path}) + " holds no units");
    }
    apply_settings(*engine, options);

    int status = 0;
    if (options.plan_only) {
        status = print_plans(*engine, text);
    } else if (options.stress_only) {
        status = print_stress(*engine, text);
    } else {
        allocate_buffers(*engine);
        if (!engine->buffers.samples) {
            return exit_failure;  // allocate_buffers has said why
        }
        status = options.output_path.empty()           ? play_speech(*engine, text)
                 : book != nullptr && options.chapters ? write_chapters(*engine, *book, options)
                                                       : write_speech(*engine, text, options);
    }
    // A read error after the first block; the output file, if any, was not kept.
    return text.read_failed ? fail("cannot read " + input_name(options)) : status;
}

bool names_a_file(const SayOptions& options) {
    return !options.input_path.empty() && options.input_path != "-";
}

// The text of a plain input as it is, in UTF-8.
int print_text(TextSource& text) {
    const Setting whole{max_utterance_length};
    std::string utterance;
    char following_mark = '\0';
    while (next_text_utterance(text, whole, utterance, following_mark)) {
        const std::string piece = cp1251_to_utf8(utterance);
        std::fwrite(piece.data(), 1, piece.size(), stdout);
    }
    if (text.read_failed) {
        return exit_failure;
    }
    return std::fflush(stdout) == 0 ? 0 : fail("cannot write the text");
}

// A book given as the input: its text printed, or held for speaking. Nothing is written when
// the book cannot be read.
int open_book(const SayOptions& options, TextSource& text, BookText& book, bool& done) {
    done = false;
    if (!names_a_file(options) || book_format(options.input_path) == BookFormat::none) {
        if (options.chapters) {
            done = true;
            return fail("--chapters needs a book: EPUB, FB2, ODT, DOCX, HTML or PDF");
        }
        return 0;
    }
    BookRead read = read_book(options.input_path);
    if (!read.read) {
        done = true;
        return fail("cannot read " + input_name(options) + ": " + read.error);
    }
    // A chapter at a time, so that a long book is not held twice over.
    if (options.text_only) {
        done = true;
        for (std::size_t k = 0; k < read.book.chapters.size(); ++k) {
            const std::string plain =
                (k > 0 ? "\n" : "") + chapter_plain_text(read.book.chapters[k]);
            std::fwrite(plain.data(), 1, plain.size(), stdout);
        }
        return std::fflush(stdout) == 0 ? 0 : fail("cannot write the text");
    }
    text.title = read.book.title;
    text.author = read.book.author;
    // Chapters are spoken from the book itself; one file from its speech text alone.
    if (options.chapters) {
        hold_text_source(text, {});
        book = std::move(read.book);
        return 0;
    }
    std::string speech;
    std::size_t most = 0;  // Windows-1251 takes no more bytes than UTF-8
    for (const BookChapter& chapter : read.book.chapters) {
        for (const std::string& paragraph : chapter.paragraphs) {
            most += paragraph.size() + 2;
        }
    }
    speech.reserve(most + read.book.chapters.size());
    for (const BookChapter& chapter : read.book.chapters) {
        speech += (speech.empty() ? "" : "\n") + utf8_to_speech_text(chapter_speech_text(chapter));
    }
    read.book = {};
    hold_text_source(text, std::move(speech));
    return 0;
}

// The run's last step, once its files are written and closed and its threads have ended.
// What it still holds (the voice, the engines and their buffers, the text) goes back to the
// system with the process at once, so it is not taken apart piece by piece first (frees and
// unmaps of several megabytes). The sanitizer builds tear it all down, so that their leak
// check sees every block freed.
int end_run(int status) {
    if (std::fflush(stdout) != 0 && status == 0) {
        status = fail("cannot write to standard output");
    }
#ifndef KIVO_TEAR_DOWN_AT_EXIT
    std::_Exit(status);
#endif
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    program_name = "kivo-say";
    std::string error;
    std::optional<SayOptions> parsed =
        parse_say_options(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!parsed) {
        std::fprintf(stderr, "%s: %s; try --help\n", program_name, error.c_str());
        return exit_usage;
    }
    const SayOptions& options = *parsed;
    if (options.help) {
        std::fputs(say_usage, stdout);
        return end_run(0);
    }
    if (options.version) {
        std::fputs("kivo-say " KIVO_VERSION "\n", stdout);
        return end_run(0);
    }
    TextSource text;
    BookText book;
    bool done = false;
    const int book_status = open_book(options, text, book, done);
    if (done) {
        return book_status;
    }
    std::unique_ptr<SpeechEngine> engine;
    if (text.whole) {
        return end_run(speak(options, text, engine, &book));  // a book's text
    }
    if (!open_text_source(text, options.input_path, options.code,
                          options.trace ? stderr : nullptr)) {
        return fail("cannot read " + input_name(options));
    }
    const int status = options.text_only ? print_text(text) : speak(options, text, engine);
    close_text_source(text);
    return end_run(status);
}
