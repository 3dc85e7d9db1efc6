#pragma once
// A small formant synthesizer: a glottal pulse through second-order resonators in cascade
// for voiced sounds, shaped noise through parallel resonators for frication. Everything is
// computed from the parameters alone (fixed noise seeds), so a sound is the same on every run.

#include <cstdint>
#include <optional>
#include <vector>

#include "tools/voicebuild/sound_recipe.h"

inline constexpr int sample_rate = 22050;

using Samples = std::vector<double>;

// A sound at unit RMS in its loud part (silence stays zero). Kind T gives one pitch period
// of a steady voiced sound, cut from the middle of a long sustained rendering between two
// rising zero crossings, so that repeating it continues its own ringing; empty when no clean
// cut exists. Kind N gives the whole sound: frication, affricate, stop, burst, tap or pause.
Samples synthesize(const SoundRecipe& params);

// Gives every sound another draw of its noise, with the same statistics; 0, the default, is
// the voice's own. A change to the voice is a gain only if it holds over several draws.
void set_noise_draw(std::uint32_t draw);

// Brings the loud part to the params's level and rounds to 16 bits; none when it would clip.
std::optional<std::vector<std::int16_t>> to_pcm(const SoundRecipe& params, const Samples& sound);
