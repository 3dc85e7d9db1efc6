// The entry point of alsa.so: the one symbol the module shows.

#include "platform/alsa/alsa_sound_output.h"
#include "platform/device_sound_output.h"
#include "platform/module_build.h"
#include "platform/program_name.h"

namespace {

SoundOutput* open_alsa(const char* device, const char* program) {
    program_name = program;  // the module's own copy
    return new AlsaSoundOutput(device);
}

bool alsa_failed(const SoundOutput& output) {
    return static_cast<const AlsaSoundOutput&>(output).device_failed();
}

void close_alsa(SoundOutput* output) {
    delete output;
}

}  // namespace

KIVO_MODULE_ENTRY const void* kivo_sound_devices_1() {
    static const SoundDevices devices = {open_alsa, alsa_failed, close_alsa};
    return &devices;
}
