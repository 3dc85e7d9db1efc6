// An utterance end to end with a small voice: text, passes, units, plan, render.

#include <cstdlib>
#include <string>
#include <string_view>

#include "front_end_checks.h"
#include "frontend/speak_utterance.h"
#include "small_voice.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    SpeechEngine& engine = small_voice_engine();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    plan_utterance(engine, text, require_ended_plan);
    speak_utterance(engine, text);
    if (engine.buffers.write_pos < 0 ||
        engine.buffers.write_pos > engine.buffers.buffer_output_length) {
        std::abort();
    }
    return 0;
}
