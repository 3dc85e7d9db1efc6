/*
 * Plays sound through a separately loaded device module. The module is loaded once and shared by
 * all objects here, while each object opens its own player on its first play(). stop() and
 * device_failed() only look at a player already opened, without taking open_mutex_, so they never
 * open a device.
 */
#include "platform/device_sound_output.h"

#include <cstdio>
#include <utility>

#include "platform/program_module.h"
#include "platform/program_name.h"

namespace {

const ProgramModule& sound_devices() {
    static const ProgramModule module =
        load_program_module(sound_devices_module, sound_devices_entry);
    return module;
}

const SoundDevices* devices() {
    return static_cast<const SoundDevices*>(sound_devices().table);
}

}  // namespace

DeviceSoundOutput::DeviceSoundOutput(std::string device) : device_(std::move(device)) {}

DeviceSoundOutput::~DeviceSoundOutput() {
    if (SoundOutput* opened = player_.load()) {
        // The player was made by the module, so the module must also destroy it.
        devices()->close(opened);
    }
}

SoundOutput* DeviceSoundOutput::player() {
    std::lock_guard lock(open_mutex_);
    // A failed load is remembered and warned about once. If open() returns null, nothing is
    // recorded and the next play() tries again.
    if (player_.load() == nullptr && !module_failed_) {
        if (devices() == nullptr) {
            std::fprintf(stderr,
                         "%s: the sound output cannot be loaded: %s; speech is not played\n",
                         program_name, sound_devices().error.c_str());
            module_failed_ = true;
        } else {
            player_ = devices()->open(device_.c_str(), program_name);
        }
    }
    return player_.load();
}

void DeviceSoundOutput::play(const std::uint8_t* wav_image, std::size_t bytes) {
    if (SoundOutput* opened = player()) {
        opened->play(wav_image, bytes);
    }
}

void DeviceSoundOutput::stop() {
    if (SoundOutput* opened = player_.load()) {
        opened->stop();
    }
}

bool DeviceSoundOutput::device_failed() const {
    const SoundOutput* opened = player_.load();
    return module_failed_ || (opened != nullptr && devices()->device_failed(*opened));
}
