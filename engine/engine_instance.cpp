#include "engine/speech_engine.h"

// In a file of its own, so that only programs that use the one engine construct it.
SpeechEngine speech_engine;
