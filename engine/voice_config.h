#pragma once
// The voice configuration "osnova_kivo.txt": settings, then the tables, then the output
// settings. The voice loader reads the file and calls these around the table loaders.
//
// A token missing at the end of the file, or of the wrong kind, ends the reading of the file:
// every member whose token was not read keeps its value. A word longer than its member is cut
// to the member's size.

#include <cstdint>
#include <optional>

#include "engine/speech_engine.h"
#include "engine/token_reader.h"
#include "engine/voice_limits.h"

// Tokens 1 to 29, the trace lines, then the package step (read or build). False when the
// tokens ended before the 29th. A package built from the sound list leaves the list's text in
// sound_list, when given, so that the sound table is read from it and not from the file again.
bool read_voice_settings(SpeechEngine& engine, TokenText& configuration,
                         std::optional<TokenText>* sound_list = nullptr);

// Tokens 30 to 35: one integer and two words that are ignored, then output_path, write_wav and
// play. False when the tokens ended before the 35th.
bool read_output_settings(SpeechEngine& engine, TokenText& configuration);

// Tokens 36 to 38, which a voice may add: the number words file, the intonation file and the
// stress file. A token that is missing, or "-", names no file; the extension then stays off.
void read_extension_settings(SpeechEngine& engine, TokenText& configuration);
