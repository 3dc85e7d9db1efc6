#pragma once
// A whole text's speech into one WAV stream, the same bytes whoever writes it (kivo-say -o,
// the editor's "save the speech").
//
//     WavStream out;
//     if (!speech_to_wav(engine, text, path, out)) -> wav_stream_error(out) says why
//
// or, for a caller that must know the temporary file before the speech is rendered:
//     open_wav_stream(out, path, engine.wav_header), then write_speech_wav(engine, text, out,
//     format), then finish_wav_stream(out, format).
//
// The text is cut into utterances as the speaking thread cuts it (without its requests); each
// render, and each part of a render longer than the sample buffer, adds its samples from
// index 44 on (the header's room and the silent samples after it are left out).

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/speech_engine.h"
#include "engine/speech_file.h"
#include "engine/wav_stream.h"

// Opens path, writes the speech of text and finishes the file; false with the reason in
// out's error state (wav_stream_error) when any step failed, and then nothing is left of a
// regular file. engine has its voice loaded and its buffers allocated; its settings apply.
//
// With workers > 1 the utterances are rendered on up to that many engines at once, written
// in order; the extra engines share engine's voice and take its settings (engine_like).
// engine's sound output and its write_wav and play flags are restored afterwards; a voice
// file of its own is not written.
bool speech_to_wav(SpeechEngine& engine, std::string_view text, const std::string& path,
                   WavStream& out, int workers = 1);

// The render part of speech_to_wav into an open stream. Returns false when a write failed.
// format receives the header of the engine that rendered the last utterance (sizes unset).
bool write_speech_wav(SpeechEngine& engine, std::string_view text, WavStream& out,
                      WavHeader& format, int workers = 1);

// Gives the next utterance and the mark that follows it (see speak_utterance), false when
// there is none; called by one engine at a time, in order. For a text that is not held whole
// (a stream being read).
using UtteranceSource = std::function<bool(std::string& utterance, char& following_mark)>;

bool write_speech_wav(SpeechEngine& engine, const UtteranceSource& source, WavStream& out,
                      WavHeader& format, int workers = 1);

// The same into a file of any audio format (speech_file.h).
bool write_speech_file(SpeechEngine& engine, const UtteranceSource& source, SpeechFile& out,
                       WavHeader& format, int workers = 1);

// Receives each render's samples in order, with the render's format and the number of the
// utterance (from 0, in the order the source gave them); false stops the writing.
using SampleSink =
    std::function<bool(const std::int16_t* samples, std::size_t count, const WavHeader& format)>;

bool write_speech_samples(SpeechEngine& engine, const UtteranceSource& source,
                          const SampleSink& sink, WavHeader& format, int workers = 1);

// A second engine of engine's voice and settings (share_voice); its buffers are allocated by
// whoever renders on it (allocate_buffers). No render may run on engine meanwhile.
std::unique_ptr<SpeechEngine> engine_like(const SpeechEngine& engine);
