#pragma once
// The sound table read from the sound list, and the fetch of a sound's samples.
//
// Every fetch writes into dst[index] .. dst[dst_size - 1] at most: a sound that does not fit is
// cut at the end of the destination, and the result is the number of samples written.

#include <cstdint>

#include "engine/speech_engine.h"
#include "engine/token_reader.h"

inline constexpr int no_packaged_sound = -1;

// Fills rows of sound_table from the sound list file. Records whose index is sound_rows or
// above (100, unless the voice's inventory asks for more) are read and skipped. False when the
// file cannot be opened.
bool load_sound_list(SpeechEngine& engine, const char* path);
// The same from the list's text.
void read_sound_list(SpeechEngine& engine, TokenText& list);

// A sound file's header is adopted only when it is a 16-bit PCM header (is_pcm16_header);
// any other file gives no samples. A header claiming more data than the file holds is cut to
// what the file holds. Both are reported once per file on standard error.
//
// The samples of the sound whose file name is name, resampled by timbre_factor when timbre is on.
std::uint32_t fetch_segment(SpeechEngine& engine, const char* name, std::uint32_t index,
                            std::int16_t* dst, std::uint32_t dst_size);

// The same without timbre: the package's copy or the WAV file's samples as recorded.
// A missing, headerless or refused WAV file gives no samples and leaves wav_header alone.
std::uint32_t fetch_segment_raw(SpeechEngine& engine, const char* name, std::uint32_t index,
                                std::int16_t* dst, std::uint32_t dst_size);

// The same for a row of the sound table, found through the rows' package index.
std::uint32_t fetch_sound(SpeechEngine& engine, const SoundEntry& row, std::uint32_t index,
                          std::int16_t* dst, std::uint32_t dst_size);
std::uint32_t fetch_sound_raw(SpeechEngine& engine, const SoundEntry& row, std::uint32_t index,
                              std::int16_t* dst, std::uint32_t dst_size);

// The first entry among sound.package.names[0 .. entry_count - 1] equal to name, or
// no_packaged_sound. How many samples of a sound file to take: its header's count, cut to the bytes
// after the header. False, with one report per file, when the header is not adopted.
bool usable_sound_samples(SpeechEngine& engine, const char* name, const WavHeader& header,
                          std::uint64_t file_size, std::uint32_t& samples);

int find_packaged_sound(const SpeechEngine& engine, const char* name);

// Copies entry i's samples from the store into dst (at most dst_size, never beyond the store)
// and returns the sample count a lookup yields: the recorded data size / 2, but never more
// than was copied.
std::uint32_t copy_packaged_sound(const SpeechEngine& engine, int i, std::int16_t* dst,
                                  std::uint32_t dst_size);

// Rebuilds the name index that find_packaged_sound uses and the rows' index that fetch_sound
// uses; the package builder and reader and the sound list's reader call it, and so must
// anything else that changes sound.package.names, entry_count or a held package's rows.
void index_package(SpeechEngine& engine);
