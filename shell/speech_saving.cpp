/*
 * Renders text into a sound file on a worker thread while the editor stays usable.
 * start_saving_speech fills the SpeechSaving job and launches the worker, which takes one
 * utterance at a time and reports through spoken, result and ended; the GUI side raises cancel,
 * polls on a timer and finally joins. A job counts as running until it is joined, so
 * finish_saving_speech has to run before the next saving can start.
 */
#include "shell/speech_saving.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>

#include "documents/document_file.h"
#include "engine/speech_engine.h"
#include "engine/voice_settings.h"
#include "engine/wav_stream.h"
#include "frontend/speaking_thread.h"
#include "frontend/speech_to_wav.h"
#include "frontend/utterance_splitter.h"
#include "platform/cp1251_literal.h"
#include "platform/dialogs.h"
#include "platform/main_window.h"
#include "shell/editor_state.h"
#include "shell/speaking_commands.h"
#include "shell/status_messages.h"
#include "shell/timer_ids.h"

namespace {

// The editor's voice with the settings taken from its engine.
std::unique_ptr<SpeechEngine> saving_engine(const SpeechSaving& job) {
    if (!job.voice) {
        return nullptr;
    }
    std::unique_ptr<SpeechEngine> engine = engine_like(*job.voice);
    apply_voice_settings(*engine, job.settings);
    allocate_buffers(*engine);
    // Without a sample buffer the engine cannot render, and the null result makes save fail before
    // it opens a file.
    return engine->buffers.samples ? std::move(engine) : nullptr;
}

SavingResult save(SpeechSaving& job) {
    std::unique_ptr<SpeechEngine> engine = saving_engine(job);
    SpeechFile out;
    AudioOptions options;
    options.format = job.format;
    // The engine is tested first because opening the file reads its wav_header.
    if (!engine || !open_speech_file(out, job.path, options, engine->wav_header)) {
        return SavingResult::failed;
    }
    UtteranceScan scan{job.text};
    // The writer pulls its text through this function, and false ends the text. cancel is looked
    // at before each utterance, so a stop takes effect at the next boundary and not in the middle
    // of one.
    const UtteranceSource source = [&](std::string& utterance, char& following_mark) {
        std::string_view next;
        if (job.cancel != 0 || !next_utterance(scan, engine->settings.utterance_length, {}, next)) {
            return false;
        }
        utterance.assign(next);
        following_mark = mark_after(scan);
        // Progress counts the text handed to the engine, so it runs slightly ahead of the sound
        // written.
        job.spoken = scan.pos;
        return true;
    };
    WavHeader format = {};
    const bool written = write_speech_file(*engine, source, out, format);
    // A cancelled source ends just as a finished text does, so cancel must be tested before
    // written is believed; otherwise a cut-off file would be completed and reported as saved.
    if (job.cancel != 0) {
        abandon_speech_file(out);
        return SavingResult::cancelled;
    }
    return written && finish_speech_file(out, format) ? SavingResult::saved : SavingResult::failed;
}

void run_saving(SpeechSaving* job) {
    job->result = save(*job);
    // Raised last, so that the join which follows it on the GUI thread has almost nothing left to
    // wait for.
    job->ended = 1;
}

std::string progress_message(const SpeechSaving& job) {
    const auto total = static_cast<std::int64_t>(job.text.size());
    // 250 bytes taken out of 1000 show as 25%; an empty text shows 0 and avoids a division by
    // zero.
    const std::int64_t percent = total > 0 ? job.spoken * 100 / total : 0;
    char message[128];
    std::snprintf(message, sizeof message, "%s %lld%% (%s)", "Записвам звука:"_cp1251,
                  static_cast<long long>(percent), "Ctrl+Shift+H спира"_cp1251);
    return message;
}

void report(EditorState& editor, SavingResult result) {
    switch (result) {
        case SavingResult::saved:
            show_status(editor.status_bar, status_message::speech_saved);
            break;
        case SavingResult::cancelled:
            show_status(editor.status_bar, status_message::speech_saving_cancelled);
            break;
        case SavingResult::failed:
            show_status(editor.status_bar, status_message::speech_not_saved);
            show_message_box(editor.main_window, "Не мога да запиша звука!"_cp1251,
                             "Неуспех!"_cp1251);
            break;
    }
}

// In the order of the formats, so a filter's index names its format.
constexpr FileFilter sound_filters[] = {
    {"Звук (*.wav)"_cp1251, "*.wav"},       {"FLAC, без загуби (*.flac)"_cp1251, "*.flac"},
    {"Ogg Vorbis (*.ogg)"_cp1251, "*.ogg"}, {"Opus, най-малък (*.opus)"_cp1251, "*.opus"},
    {"MP3 (*.mp3)"_cp1251, "*.mp3"},
};
// Must keep the order of sound_filters. A new format needs an entry in both tables and a higher
// bound in chosen_format.
constexpr AudioFormat filter_formats[] = {AudioFormat::wav, AudioFormat::flac, AudioFormat::ogg,
                                          AudioFormat::opus, AudioFormat::mp3};

// The format the name asks for; a name without one gets the chosen filter's, and its extension.
AudioFormat chosen_format(std::string& path, std::int32_t filter_index) {
    // The typed extension wins over the filter: a name ending in .ogg gives Ogg Vorbis even with
    // the WAV filter chosen.
    if (std::optional<AudioFormat> named = audio_format_of_path(path)) {
        return *named;
    }
    // Filters count from 1, so 3 picks entry 2, Ogg Vorbis, and "speech" becomes "speech.ogg". An
    // index outside 1 to 5 falls back to WAV.
    const std::size_t index =
        filter_index >= 1 && filter_index <= 5 ? static_cast<std::size_t>(filter_index - 1) : 0;
    const AudioFormat format = filter_formats[index];
    path += std::string(".") + audio_format_extension(format);
    return format;
}

}  // namespace

bool start_saving_speech(SpeechSaving& job, std::shared_ptr<const SpeechEngine> voice,
                         const SpeechEngine& engine, std::string text, std::string path,
                         std::int32_t filter_index) {
    // This has to precede any change to job: the worker may still be reading it, and assigning to
    // a joinable std::thread terminates the program.
    if (saving_speech(job)) {
        return false;
    }
    job.text = std::move(text);
    // chosen_format may append an extension to path, so path is moved into the job only
    // afterwards.
    job.format = chosen_format(path, filter_index);
    job.path = std::move(path);
    job.voice = std::move(voice);
    // Taken on the caller's thread, so the worker reads the job's settings and not the engine the
    // editor speaks with.
    job.settings = voice_settings(engine);
    job.spoken = 0;
    // Flags left from an earlier job would spoil this one: cancel would stop it before the first
    // utterance, and ended would make the first tick join a thread still rendering.
    job.cancel = 0;
    job.ended = 0;
    job.result = SavingResult::failed;
    try {
        // The worker keeps the job's address, so the job must neither move nor be destroyed before
        // the join.
        job.thread = std::thread(run_saving, &job);
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

SavingResult finish_saving_speech(SpeechSaving& job) {
    // With no thread to join, the call just returns the stored result, so closing can make it
    // unconditionally. The text and the voice are released after the join because the worker uses
    // both.
    if (job.thread.joinable()) {
        job.thread.join();
    }
    job.text = {};
    job.voice.reset();
    return job.result;
}

bool saving_speech(const SpeechSaving& job) {
    // Stays true after the worker has finished, until the join; a new saving is refused in that
    // gap.
    return job.thread.joinable();
}

void save_speech_command(EditorState& editor) {
    if (saving_speech(editor.saving) || editor.edit_control == nullptr) {
        return;
    }
    const std::optional<FileDialogChoice> choice =
        run_platform_file_dialog(editor.main_window, FileDialogMode::save_as, sound_filters, 1);
    if (choice) {
        save_speech_to(editor, system_path(choice->path), choice->filter_index);
    }
}

void save_speech_to(EditorState& editor, std::string path, std::int32_t filter_index) {
    // Tested again because this function can be called without the dialog, and so without the
    // checks made before it.
    if (saving_speech(editor.saving) || editor.edit_control == nullptr ||
        editor.engine == nullptr) {
        return;
    }
    TextOrigin origin;
    std::string text = text_to_speak(*editor.edit_control, origin);
    if (!start_saving_speech(editor.saving, editor.loaded_voice, *editor.engine, std::move(text),
                             std::move(path), filter_index)) {
        report(editor, SavingResult::failed);
        return;
    }
    show_status(editor.status_bar, progress_message(editor.saving).c_str());
    if (editor.main_window != nullptr) {
        editor.main_window->start_timer(timer_id::speech_saving, speech_saving_interval_ms);
    }
}

void stop_saving_speech_command(EditorState& editor) {
    // Only raises the flag. The worker abandons its file, and a later tick reports the result and
    // joins.
    editor.saving.cancel = 1;
}

bool speech_saving_timer_tick(EditorState& editor, std::uint16_t id) {
    if (id != timer_id::speech_saving) {
        return false;
    }
    if (editor.saving.ended == 0) {
        show_status(editor.status_bar, progress_message(editor.saving).c_str());
        return true;
    }
    if (editor.main_window != nullptr) {
        // Stopped before the report because a failure opens a message box: a tick handled while it
        // is open would find ended still set and report again.
        editor.main_window->stop_timer(timer_id::speech_saving);
    }
    report(editor, finish_saving_speech(editor.saving));
    return true;
}

void end_speech_saving_for_close(EditorState& editor) {
    // Must come before the join, or closing would wait until the whole text is rendered.
    editor.saving.cancel = 1;
    finish_saving_speech(editor.saving);
}
