#pragma once
// The sound package: every sound of the voice in one sample store, built from the sound list
// or read from a package file.
//
// A build or read that fails leaves no package consulted (fetches read the WAV files) and says
// so once on standard error.

#include <optional>

#include "engine/speech_engine.h"
#include "engine/token_reader.h"

// Builds the package from the sound list at path and writes it to package_out_path when
// save_package is on. Records with an index above 149 are skipped; a sound that does not fit
// into the store whole is left out of it and read from its WAV file when fetched. False when
// the list cannot be opened or the store cannot be allocated. The sounds come from the voice's
// packed sounds file when it names one (packed_sounds.h). The list's text, as read, is left in
// sound_list when that is given.
bool build_package(SpeechEngine& engine, const char* sound_list_path,
                   std::optional<TokenText>* sound_list = nullptr);

// Reads a package file. A file shorter than its counts, or whose entries point outside its
// store, is refused whole and the previous package is kept but not consulted.
bool read_package(SpeechEngine& engine, const char* path);

// Writes the package file: the 24,016-byte directory image, the sample count, the samples.
// False, writing nothing, for a large inventory: the directory has room for 150 entries.
bool write_package(const SpeechEngine& engine, const char* path);
