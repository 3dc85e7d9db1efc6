#pragma once
// How stress sounds: a vowel the front end marked stressed or unstressed is held for more or
// fewer periods and is louder or softer, by the factors of the voice's stress file, and a
// reduced one may lie between its own vowel and the one it reduces to. An unmarked sound,
// and every sound of a voice without stress, renders as it always did.

#include <cstdint>

#include "engine/speech_engine.h"

// The factors for plan[i]: 1 when it is unmarked.
float stress_length(const SpeechEngine& engine, int i);
float stress_gain(const SpeechEngine& engine, int i);

// Mixes a period of plan[i], when it is a reduced vowel's sound, with the same sound of the
// vowel it was reduced from, by the voice's reduce_share; any other period is left alone.
void mix_reduced_origin(SpeechEngine& engine, int i, std::int16_t* period, std::uint32_t length);

// Multiplies count samples by gain, held inside the 16-bit range; a gain of 1 changes nothing.
void apply_gain(std::int16_t* samples, std::uint32_t count, float gain);
