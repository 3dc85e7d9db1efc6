#pragma once
// Loading a whole voice from "osnova_kivo.txt" in the current directory.

#include <string>
#include <vector>

#include "engine/speech_engine.h"

// Reads the voice settings with the package step, the sound list, the unit table, the rule
// tables and the output settings, in that order. Returns false, leaving the engine as it was,
// when the configuration cannot be opened. A sound list, unit or rule file that cannot be
// opened is named in a line on standard error, or, when unopened_tables is given, listed
// there instead; a unit or rule table is then left empty, the sound table as it was. A table
// that asks for more than a voice may have is left empty too, and why is said on standard
// error, or listed in refusals when given.
//
// The front end's tables are each read completely before they replace the engine's, but the
// load as a whole is not atomic: it must not overlap an utterance being spoken.
bool load_voice(SpeechEngine& engine, std::vector<std::string>* unopened_tables = nullptr,
                std::vector<std::string>* refusals = nullptr);

// False when the unit table holds nothing but the space unit every table has: such a voice
// cannot say a word, which counts as a voice that could not be loaded.
bool voice_has_units(const SpeechEngine& engine);
