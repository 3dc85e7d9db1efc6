#include "engine/speech_engine.h"

// In a file of its own, so that only programs that use the one engine construct it. Quiet:
// the editor turns the loaders' progress lines on with --trace.
SpeechEngine speech_engine{nullptr};
