#pragma once
// The compressed formats of a speech file behind one interface: FLAC, Ogg Vorbis and MP3
// through libsndfile, Ogg Opus through opus_stream.h. They make the encoders' module
// (encoders.so, platform/program_module.h), which speech_file.cpp opens at the first
// compressed file, so that a program writing WAV or playing never loads those libraries.
//
//     CompressedAudio* audio = open_compressed_audio(fd, settings, error);  // or nullptr
//     write_compressed_audio(*audio, samples, count, error);                // as often as needed
//     finish_compressed_audio(*audio, error);
//     close_compressed_audio(audio);  // always; before finishing it abandons the encoding

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/audio_format.h"

struct CompressedSettings {
    AudioFormat format = AudioFormat::flac;  // any but WAV
    int sample_rate = 0;                     // of the samples given
    int input_rate = 0;  // of the speech before any conversion, which Opus tells decoders
    float quality = 0;   // min_audio_quality to max_audio_quality
    int threads = 1;     // Opus encoders working at once
    std::string title;   // UTF-8 tags, left out when empty
    std::string author;
    std::string album;
};

struct CompressedAudio;

// fd stays the caller's.
CompressedAudio* open_compressed_audio(int fd, const CompressedSettings& settings,
                                       std::string& error);
bool write_compressed_audio(CompressedAudio& audio, const std::int16_t* samples, std::size_t count,
                            std::string& error);
bool finish_compressed_audio(CompressedAudio& audio, std::string& error);
void close_compressed_audio(CompressedAudio* audio);

// The module's table: its entry point returns one, and the name of the entry point changes
// whenever the table does.
struct AudioEncoders {
    CompressedAudio* (*open)(int fd, const CompressedSettings& settings, std::string& error);
    bool (*write)(CompressedAudio& audio, const std::int16_t* samples, std::size_t count,
                  std::string& error);
    bool (*finish)(CompressedAudio& audio, std::string& error);
    void (*close)(CompressedAudio* audio);
};

inline constexpr char audio_encoders_module[] = "encoders.so";
inline constexpr char audio_encoders_entry[] = "kivo_audio_encoders_1";
