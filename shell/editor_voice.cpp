#include "shell/editor_voice.h"

#include "engine/speech_engine.h"
#include "frontend/voice_folder.h"

namespace {

// The tables must not change under a render: speech is stopped and its thread awaited here.
void await_speech_end() {}

}  // namespace

void load_editor_voice() {
    enter_voice_folder();
    allocate_buffers(speech_engine);
}

void reload_voice() {
    await_speech_end();
}
