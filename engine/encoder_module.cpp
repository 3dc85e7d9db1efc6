// The entry point of encoders.so: the one symbol the module shows. Nothing leaves the module
// as an exception: kivo-say carries a C++ runtime of its own, and an exception must not pass
// from one runtime into the other.

#include <exception>

#include "engine/compressed_audio.h"
#include "platform/module_build.h"

namespace {

CompressedAudio* guarded_open(int fd, const CompressedSettings& settings,
                              std::string& error) noexcept {
    try {
        return open_compressed_audio(fd, settings, error);
    } catch (const std::exception& failure) {
        error = failure.what();
        return nullptr;
    }
}

bool guarded_write(CompressedAudio& audio, const std::int16_t* samples, std::size_t count,
                   std::string& error) noexcept {
    try {
        return write_compressed_audio(audio, samples, count, error);
    } catch (const std::exception& failure) {
        error = failure.what();
        return false;
    }
}

bool guarded_finish(CompressedAudio& audio, std::string& error) noexcept {
    try {
        return finish_compressed_audio(audio, error);
    } catch (const std::exception& failure) {
        error = failure.what();
        return false;
    }
}

}  // namespace

KIVO_MODULE_ENTRY const void* kivo_audio_encoders_1() {
    static const AudioEncoders encoders = {guarded_open, guarded_write, guarded_finish,
                                           close_compressed_audio};
    return &encoders;
}
