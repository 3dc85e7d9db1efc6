#pragma once
// One engine for the whole fuzzing run: building one zero-fills megabytes, far slower than a
// reader's run. Every reader replaces what it reads, so runs do not leak into each other.

#include "engine/speech_engine.h"

SpeechEngine& fuzz_engine();
