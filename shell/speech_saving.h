#pragma once
// Saving the speech of the selection, or of the whole text, into a WAV file the user names.
// An engine of its own renders it on a thread of its own, with the voice settings in force
// when the command was given, so the editor (and its speech) goes on meanwhile. The file holds
// the same bytes as kivo-say -o gives for that text and those settings, and appears complete
// or not at all. A timer of the main window shows the progress in the status line and notes
// the end; the stop command ends the rendering before the next utterance and leaves no file.

#include <cstdint>
#include <memory>
#include <string>

#include "shell/speech_saving_state.h"

class SpeechEngine;
struct EditorState;

inline constexpr std::int32_t speech_saving_interval_ms = 100;

// Starts the thread that saves the speech of text into path with the loaded voice and
// engine's voice settings; false when a saving runs already or no thread could be had. The
// format is the one path's extension names, else that of the dialog's filter (1 WAV, 2 FLAC,
// 3 Ogg Vorbis, 4 Opus, 5 MP3), whose extension path then gets.
bool start_saving_speech(SpeechSaving& job, std::shared_ptr<const SpeechEngine> voice,
                         const SpeechEngine& engine, std::string text, std::string path,
                         std::int32_t filter_index = 1);
// Joins the thread (at once once ended is raised) and gives its result.
SavingResult finish_saving_speech(SpeechSaving& job);
bool saving_speech(const SpeechSaving& job);

// The editor's commands: the save dialog and then the saving, and its stop.
void save_speech_command(EditorState& editor);
// What the save command does once the file is named (path: its file-system name).
void save_speech_to(EditorState& editor, std::string path, std::int32_t filter_index = 1);
void stop_saving_speech_command(EditorState& editor);
// A timer tick of the main window; false when it is not the saving's timer.
bool speech_saving_timer_tick(EditorState& editor, std::uint16_t id);
// Closing the window: the saving stops and its thread is awaited; no file is left.
void end_speech_saving_for_close(EditorState& editor);
