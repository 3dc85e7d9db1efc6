// The entry point of encoders.so: the one symbol the module shows.

#include "engine/compressed_audio.h"
#include "platform/module_build.h"

KIVO_MODULE_ENTRY const void* kivo_audio_encoders_1() {
    static const AudioEncoders encoders = {open_compressed_audio, write_compressed_audio,
                                           finish_compressed_audio, close_compressed_audio};
    return &encoders;
}
