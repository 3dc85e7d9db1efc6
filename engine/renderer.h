#pragma once
// Turns the plan into samples, then writes and plays them as the settings say.
//
// A plan longer than the sample buffer is rendered in consecutive parts, each written and
// played as a whole render is (the WAV file ends holding the last part), the buffer reset
// between them. A part ends before the sound (or the transition after a sound) that would
// reach the buffer's end; a transition so left out is not made across the cut. Only a single
// sound larger than the whole buffer is cut at its end. write_pos never passes the buffer's
// size and ends as the last part left it.

#include "engine/speech_engine.h"

// Precondition: reset_output since the last render. Does nothing before allocate_buffers.
// Allocates nothing.
void render_plan(SpeechEngine& engine);

// The header with its sizes set, then samples[0 .. write_pos - 1]. When output_path cannot be
// created nothing is written, a warning goes to standard error once, and false is returned.
bool write_wav_file(SpeechEngine& engine);

// Lays the header over the first wav_header_size bytes of samples and plays the image through
// engine.sound_output (nothing is played without one). Returns when playback has ended.
void play_output(SpeechEngine& engine);

// How many times a tonal row's period is appended: periods or the row's count, times the
// speed factor, divided by the timbre factor, times the length a stress mark gives it; 0
// becomes 1, a negative count appends nothing.
std::int32_t tonal_repeat_count(const SpeechEngine& engine, const SoundEntry& row,
                                double length = 1.0);
