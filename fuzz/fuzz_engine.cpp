/*
 * Builds the engine on the first call and shares it afterwards.
 */
#include "fuzz_engine.h"

SpeechEngine& fuzz_engine() {
    static SpeechEngine engine(nullptr);
    return engine;
}
