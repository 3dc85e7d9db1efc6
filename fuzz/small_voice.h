#pragma once
// A voice of a few sounds written to a scratch folder and loaded once, for the harnesses that
// run text through the front end and the renderer. Play and WAV writing are off.

#include "engine/speech_engine.h"

SpeechEngine& small_voice_engine();
