#pragma once
// Writes a whole voice into a folder: the sound WAV files and the same packed in one file,
// "wavhdr.wav", the sound list, the unit table, the five rule files, the extension files and
// the voice configuration "osnova_kivo.txt".

#include <string>

#include "tools/voicebuild/stress_sources.h"

// Names of the files the voice configuration points to, relative to the voice folder.
namespace voice_file {
inline constexpr const char* configuration = "osnova_kivo.txt";
inline constexpr const char* header_template = "wavhdr.wav";
inline constexpr const char* sound_list = "zvuci.txt";
inline constexpr const char* sound_folder = "zvuci";
inline constexpr const char* units = "edinici.txt";
inline constexpr const char* letter_rule = "bukva.txt";
inline constexpr const char* expansions = "razshirenia.txt";
inline constexpr const char* space_rule = "intervali.txt";
inline constexpr const char* pair_rule = "dvoiki.txt";
inline constexpr const char* abbreviations = "sakrashtenia.txt";
inline constexpr const char* number_words = "chisla.txt";
inline constexpr const char* intonation = "intonacia.txt";
inline constexpr const char* stress = "udarenia.txt";
inline constexpr const char* inventory = "inventar.txt";
inline constexpr const char* packed_sounds = "zvuci.paket";  // the WAV files of zvuci/ in one
}  // namespace voice_file

// Builds the voice of voice_table.cpp into folder (created when missing), with the stress file
// learned from the free data when sources are given. On failure says why in error (a capacity
// exceeded, a sound that clips, an unknown name, data that cannot be read) and writes nothing
// more.
bool build_voice(const std::string& folder, std::string& error,
                 const StressSources* sources = nullptr);
