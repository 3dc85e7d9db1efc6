// The entry point of alsa.so: the one symbol the module shows.

#include <exception>

#include "platform/alsa/alsa_sound_output.h"
#include "platform/device_sound_output.h"
#include "platform/module_build.h"
#include "platform/program_name.h"

namespace {

// Nothing leaves the module as an exception: kivo-say carries a C++ runtime of its own. A
// device that cannot be set up is no player: speech is not played.
SoundOutput* open_alsa(const char* device, const char* program) noexcept {
    program_name = program;  // the module's own copy
    try {
        return new AlsaSoundOutput(device);
    } catch (const std::exception&) {
        return nullptr;
    }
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
