#pragma once
// What the engine itself renders for a text with the bundled voice, as kivo-say -o collects
// it: every played part's samples after its header and the 22 silent samples.

#include <cstdint>
#include <string>
#include <vector>

// text is UTF-8 Cyrillic; it is spoken utterance by utterance as the editor cuts it.
std::vector<std::int16_t> rendered_speech(const std::string& text);

// The bundled voice's folder in the source tree.
std::string bundled_voice_folder();
