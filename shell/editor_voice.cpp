#include "shell/editor_voice.h"

#include "engine/speech_engine.h"
#include "frontend/voice_loader.h"
#include "platform/alsa/alsa_sound_output.h"
#include "platform/cp1251_literal.h"
#include "platform/dialogs.h"

namespace {

SoundOutput& editor_sound_output() {
    static AlsaSoundOutput output;
    return output;
}

}  // namespace

bool load_editor_voice(const std::vector<std::filesystem::path>& bundled) {
    std::optional<std::filesystem::path> folder = find_voice_folder({}, bundled);
    bool entered = folder && set_voice_folder(speech_engine, folder->c_str());
    if (entered) {
        // The engine was made before the program found its voice folder.
        load_wav_header(speech_engine, "wavhdr.wav");
    }
    editor_voice_ready = entered && load_voice(speech_engine);
    allocate_buffers(speech_engine);
    if (speech_engine.sound_output == nullptr) {
        speech_engine.sound_output = &editor_sound_output();
    }
    if (!editor_voice_ready) {
        show_message_box(nullptr, "Не мога да заредя гласа! Редакторът ще работи без говор."_cp1251,
                         "Грешка!"_cp1251);
    }
    return editor_voice_ready;
}

void reload_voice() {
    if (load_voice(speech_engine)) {
        editor_voice_ready = true;
    }
}
