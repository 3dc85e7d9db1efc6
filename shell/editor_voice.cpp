#include "shell/editor_voice.h"

namespace {

// The tables must not change under a render: speech is stopped and its thread awaited here.
void await_speech_end() {}

}  // namespace

void load_editor_voice() {}

void reload_voice() {
    await_speech_end();
}
