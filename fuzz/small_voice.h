#pragma once
// A voice of a few sounds written to a scratch folder and loaded once, for the harnesses that
// run text through the front end and the renderer. Play and WAV writing are off.

#include "engine/speech_engine.h"

// The scratch folder holding the voice, written on the first call.
const char* small_voice_folder();

SpeechEngine& small_voice_engine();
