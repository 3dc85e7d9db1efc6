/*
 * Feeds 16-bit mono samples to one of two encoders: an Opus stream, or a libsndfile handle for the
 * other formats. A successful open sets exactly one of the two members of CompressedAudio, and the
 * later calls pick their path by which one is set, not by the format. Finishing releases that
 * encoder and leaves both members null, so nothing but close_compressed_audio may follow it.
 */
#include "engine/compressed_audio.h"

#include <sndfile.h>

#include <cmath>

#include "engine/opus_stream.h"

struct CompressedAudio {
    SNDFILE* sound = nullptr;  // FLAC, Ogg Vorbis, MP3
    OpusStreamPtr opus;
};

namespace {

int sndfile_format(AudioFormat format) {
    switch (format) {
        case AudioFormat::flac:
            return SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
        case AudioFormat::ogg:
            return SF_FORMAT_OGG | SF_FORMAT_VORBIS;
        case AudioFormat::mp3:
            return SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
        // Opus never gets here, since open_compressed_audio sends it to open_opus. For WAV the 0
        // below names no format, and sf_open_fd refuses it.
        case AudioFormat::wav:
        case AudioFormat::opus:
            break;
    }
    return 0;
}

// Opus's quality is linear in the bit rate, from 6 kb/s at 0 to 256 kb/s at 10.
bool open_opus(CompressedAudio& audio, int fd, const CompressedSettings& settings,
               std::string& error) {
    OpusSettings opus;
    opus.sample_rate = settings.sample_rate;
    opus.input_rate = settings.input_rate;
    // A quality of 0.72 gives 6000 + 18000 = 24000 bits a second.
    opus.bitrate = static_cast<int>(std::lround(6000 + settings.quality * 25000));
    opus.threads = settings.threads;
    opus.title = settings.title;
    opus.artist = settings.author;
    opus.album = settings.album;
    audio.opus = open_opus_stream(fd, opus, error);
    return audio.opus != nullptr;
}

// libsndfile's compression level runs from 0 (best) to 1 (smallest).
bool open_sound(CompressedAudio& audio, int fd, const CompressedSettings& settings,
                std::string& error) {
    SF_INFO info = {};
    info.samplerate = settings.sample_rate;
    info.channels = 1;
    info.format = sndfile_format(settings.format);
    // SF_FALSE keeps sf_close from closing fd, which stays the caller's.
    audio.sound = sf_open_fd(fd, SFM_WRITE, &info, SF_FALSE);
    if (audio.sound == nullptr) {
        // There is no handle to ask after a failed open; with null, libsndfile tells why the last
        // open failed.
        error = sf_strerror(nullptr);
        return false;
    }
    // The tags and the level below must be set before the first samples, when the encoder fixes
    // its header and settings.
    if (!settings.title.empty()) {
        sf_set_string(audio.sound, SF_STR_TITLE, settings.title.c_str());
    }
    if (!settings.author.empty()) {
        sf_set_string(audio.sound, SF_STR_ARTIST, settings.author.c_str());
    }
    if (!settings.album.empty()) {
        sf_set_string(audio.sound, SF_STR_ALBUM, settings.album.c_str());
    }
    // The scale is turned round: quality 10 gives level 0, quality 7.5 gives 0.25 and quality 0
    // gives 1.
    double level = 1.0 - settings.quality / max_audio_quality;
    sf_command(audio.sound, SFC_SET_COMPRESSION_LEVEL, &level, sizeof level);
    return true;
}

}  // namespace

CompressedAudio* open_compressed_audio(int fd, const CompressedSettings& settings,
                                       std::string& error) {
    auto* audio = new CompressedAudio;
    const bool opened = settings.format == AudioFormat::opus
                            ? open_opus(*audio, fd, settings, error)
                            : open_sound(*audio, fd, settings, error);
    if (!opened) {
        delete audio;
        return nullptr;
    }
    return audio;
}

bool write_compressed_audio(CompressedAudio& audio, const std::int16_t* samples, std::size_t count,
                            std::string& error) {
    if (audio.opus != nullptr) {
        if (!append_opus_samples(*audio.opus, samples, count)) {
            error = opus_stream_error(*audio.opus);
            return false;
        }
        return true;
    }
    const sf_count_t frames = static_cast<sf_count_t>(count);
    // Fewer frames taken than given counts as a failure. With one channel a frame is one sample,
    // so count needs no conversion.
    if (count > 0 && sf_write_short(audio.sound, samples, frames) != frames) {
        error = sf_strerror(audio.sound);
        return false;
    }
    return true;
}

bool finish_compressed_audio(CompressedAudio& audio, std::string& error) {
    if (audio.opus != nullptr) {
        const bool finished = finish_opus_stream(*audio.opus);
        if (!finished) {
            error = opus_stream_error(*audio.opus);
        }
        audio.opus.reset();
        return finished;
    }
    SNDFILE* sound = audio.sound;
    // sf_close frees the handle even when it reports an error, so the member is cleared first and
    // close_compressed_audio cannot close it twice.
    audio.sound = nullptr;
    if (sf_close(sound) != 0) {
        error = "the encoder could not finish the file";
        return false;
    }
    return true;
}

// Before a finish this closes the libsndfile handle, or lets the deletion of the OpusStreamPtr
// stop the encoder threads. After one it just frees the object.
void close_compressed_audio(CompressedAudio* audio) {
    if (audio == nullptr) {
        return;
    }
    if (audio->sound != nullptr) {
        sf_close(audio->sound);
    }
    delete audio;
}
