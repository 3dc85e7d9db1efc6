#include "shell/editor_voice.h"

#include "engine/speech_engine.h"
#include "frontend/voice_loader.h"
#include "platform/alsa/alsa_sound_output.h"
#include "platform/cp1251_literal.h"
#include "platform/dialogs.h"
#include "platform/main_window.h"
#include "shell/editor_state.h"
#include "shell/voice_choices.h"

namespace {

SoundOutput& editor_sound_output() {
    static AlsaSoundOutput output;
    return output;
}

}  // namespace

bool load_editor_voice(EditorState& editor, const std::vector<std::filesystem::path>& bundled) {
    SpeechEngine& engine = *editor.engine;
    std::optional<std::filesystem::path> folder = find_voice_folder({}, bundled);
    bool entered = folder && set_voice_folder(engine, folder->c_str());
    if (entered) {
        // The engine was made before the program found its voice folder.
        load_wav_header(engine, "wavhdr.wav");
    }
    editor.voice_ready = entered && load_voice(engine);
    apply_remembered_voice_choices(editor);
    allocate_buffers(engine);
    if (engine.sound_output == nullptr) {
        engine.sound_output = &editor_sound_output();
    }
    if (!editor.voice_ready) {
        show_message_box(nullptr, "Не мога да заредя гласа! Редакторът ще работи без говор."_cp1251,
                         "Грешка!"_cp1251);
    }
    return editor.voice_ready;
}

bool reload_voice(EditorState& editor) {
    const bool loaded = load_voice(*editor.engine);
    if (loaded) {
        editor.voice_ready = true;
    }
    forget_voice_choices(editor);
    if (editor.main_window != nullptr) {
        show_voice_check_marks(*editor.main_window, *editor.engine);
    }
    return loaded;
}
