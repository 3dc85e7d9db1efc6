#pragma once
// The formats a speech file can be written in, and the quality a user asks of them.

enum class AudioFormat { wav, flac, ogg, opus, mp3 };

inline constexpr float min_audio_quality = 0.0f;
inline constexpr float max_audio_quality = 10.0f;
