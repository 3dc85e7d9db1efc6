#pragma once
// The running editor's state in one record, made by the editor's start-up (or a test) and
// passed to the commands. The window procedure and the dialog procedures are closures that
// hold it, so no global is needed.

#include <memory>
#include <string>

#include "documents/document_commands.h"
#include "frontend/speaking_thread.h"
#include "shell/search_commands.h"
#include "shell/speech_saving_state.h"
#include "shell/spoken_highlight.h"
#include "shell/typed_messages.h"
#include "shell/unsaved_text_state.h"
#include "shell/voice_choices_state.h"
#include "shell/window_choices_state.h"

class SpeechEngine;
class StatusBar;

// The documents' part comes first, so the document commands take the editor's state as it is.
struct EditorState : DocumentSession {
    StatusBar* status_bar = nullptr;
    std::string memory_file;      // where the memory file lives (tests use a temporary folder)
    std::string recovery_folder;  // where unsaved text is kept; empty: it is not
    std::string start_file;       // named on the command line (Windows-1251); opened at start-up
    SpeechEngine* engine = nullptr;
    bool voice_ready = false;  // false while the editor runs without speech
    // The voice as last loaded, which the speech saving's engines are made from: the editor's
    // own engine may be speaking when a saving begins. None while there is no speech.
    std::shared_ptr<const SpeechEngine> loaded_voice;
    Speaking speaking;
    bool stop_asked = false;  // the speech now running was stopped, so its end is no finish
    SpokenHighlight spoken_highlight;
    SpeechSaving saving;
    VoiceChoices voice_choices;
    std::string voice_choices_file;  // beside the memory file; empty: choices are not kept
    WindowChoices window_choices;
    std::string window_choices_file;  // beside the memory file; empty: choices are not kept
    SearchState search;
    TypingState typing;
    UnsavedTextKeeping unsaved;
};
