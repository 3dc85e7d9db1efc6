/*
 * Creates the editor's engine, loads its voice and keeps editor.voice_ready and
 * editor.loaded_voice in step with the result. The engine must be in the state before either
 * loading function is called, as both dereference it.
 */
#include "shell/editor_voice.h"

#include <optional>

#include "engine/speech_engine.h"
#include "frontend/speech_to_wav.h"
#include "frontend/voice_loader.h"
#include "platform/cp1251_literal.h"
#include "platform/dialogs.h"
#include "platform/main_window.h"
#include "shell/editor_state.h"
#include "shell/voice_choices.h"

std::unique_ptr<SpeechEngine> make_editor_engine(
    std::FILE* trace, const std::vector<std::filesystem::path>& bundled) {
    const std::optional<std::filesystem::path> folder = find_voice_folder({}, bundled);
    return std::make_unique<SpeechEngine>(trace, folder ? folder->c_str() : nullptr);
}

namespace {

// Taken while no speaking thread runs, as a copy must not overlap a render.
void keep_loaded_voice(EditorState& editor) {
    editor.loaded_voice.reset();
    if (editor.voice_ready) {
        editor.loaded_voice = engine_like(*editor.engine);
    }
}

}  // namespace

bool load_editor_voice(EditorState& editor) {
    SpeechEngine& engine = *editor.engine;
    // The tests stop at the first failure: without a folder nothing is loaded, and a loaded voice
    // still needs units to count as ready.
    editor.voice_ready =
        engine.voice_folder[0] != '\0' && load_voice(engine) && voice_has_units(engine);
    // The copy is taken before the remembered choices are applied, so it holds the voice as
    // loaded.
    keep_loaded_voice(editor);
    apply_remembered_voice_choices(editor);
    allocate_buffers(engine);
    if (!editor.voice_ready) {
        show_message_box(nullptr, "Не мога да заредя гласа! Редакторът ще работи без говор."_cp1251,
                         "Грешка!"_cp1251);
    }
    return editor.voice_ready;
}

bool reload_voice(EditorState& editor) {
    const bool loaded = load_voice(*editor.engine) && voice_has_units(*editor.engine);
    // A failed reload leaves voice_ready as it was, so an editor that had speech is not marked as
    // without it.
    if (loaded) {
        editor.voice_ready = true;
    }
    keep_loaded_voice(editor);
    forget_voice_choices(editor);
    if (editor.main_window != nullptr) {
        show_voice_check_marks(*editor.main_window, *editor.engine);
    }
    return loaded;
}
