/*
 * Finds, loads and hands out voices, one slot in loaded_ and failed_ for each entry of voices_,
 * with index 0 as the default. load_default has to succeed before choose or base is used, because
 * both count on a loaded engine at current_. choose loads other voices on demand through load,
 * which takes tables from an engine already loaded from the same folder when there is one. Each
 * engine keeps a pointer to the output, so the output must outlive the shelf.
 */
#include "app/sd_kivo/voice_shelf.h"

#include <filesystem>
#include <optional>
#include <system_error>

#include "engine/voice_settings.h"
#include "frontend/voice_folder.h"
#include "frontend/voice_loader.h"

namespace fs = std::filesystem;

namespace {

// The bundled voice as installed beside the module: <prefix>/lib/speech-dispatcher-modules
// holds the module, <prefix>/share/kivo/voices/default the voice.
fs::path voice_beside_module() {
    std::error_code error;
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    return error ? fs::path()
                 : (program.parent_path() / KIVO_VOICE_FROM_MODULE_DIR).lexically_normal();
}

// The folder a voice is read from: its own, else the first bundled voice there is (never
// the server's working directory).
std::optional<fs::path> voice_folder(const ModuleVoice& voice) {
    // A voice that names its folder is looked for there only; the bundled folders are no fallback
    // for it.
    if (!voice.folder.empty()) {
        return find_voice_folder(voice.folder, {});
    }
    std::vector<fs::path> bundled = bundled_voice_folders();
    // The folder beside the module is tried second, after the first bundled one. The list must
    // hold at least one entry for this position to exist.
    bundled.insert(bundled.begin() + 1, voice_beside_module());
    for (const fs::path& dir : bundled) {
        std::error_code error;
        if (fs::is_regular_file(dir / voice_config_name, error)) {
            return find_voice_folder(dir, {});
        }
    }
    return std::nullopt;
}

// Reports just one reason, the first that applies: the configuration, then files that did not
// open, then refused content, then an empty unit table. Any of them makes the whole voice
// unusable.
bool load_voice_of(SpeechEngine& engine, const fs::path& folder, std::string& error) {
    std::vector<std::string> unopened;
    std::vector<std::string> refusals;
    if (!load_voice(engine, &unopened, &refusals)) {
        error = "cannot open \"" + (folder / voice_config_name).string() + "\"";
        return false;
    }
    if (!unopened.empty()) {
        error = "cannot open \"" + (folder / unopened.front()).string() + "\"";
        return false;
    }
    if (!refusals.empty()) {
        error = refusals.front();
        return false;
    }
    if (!voice_has_units(engine)) {
        error =
            "the unit table \"" + (folder / engine.text.units_path).string() + "\" holds no units";
        return false;
    }
    return true;
}

}  // namespace

// Members are initialised in the order of their declaration, so voices_ is already filled when the
// two vectors take their size from it; moving it below them in the class would break that.
VoiceShelf::VoiceShelf(std::vector<ModuleVoice> voices, SoundOutput& output)
    : voices_(std::move(voices)),
      output_(output),
      loaded_(voices_.size()),
      failed_(voices_.size(), false) {}

VoiceShelf::~VoiceShelf() = default;

// The slot is filled only at the very end, so a failure at any step leaves it empty and drops the
// half-built engine.
bool VoiceShelf::load(std::size_t index, std::string& error) {
    const ModuleVoice& voice = voices_[index];
    const std::optional<fs::path> folder = voice_folder(voice);
    if (!folder) {
        error = voice.folder.empty()
                    ? "no voice folder holding " + std::string(voice_config_name) + " was found"
                    : "no voice folder \"" + voice.folder.string() + "\"";
        return false;
    }
    auto engine = std::make_unique<SpeechEngine>(nullptr, folder->c_str());
    if (const LoadedVoice* same = loaded_from(*folder)) {
        share_voice(*same->engine, *engine);
        // The settings come from the base recorded when the first voice was loaded, not from
        // whatever its engine holds now.
        apply_voice_settings(*engine, same->base);
    } else if (!load_voice_of(*engine, *folder, error)) {
        return false;
    }
    allocate_buffers(*engine);
    if (!engine->buffers.samples) {
        error = "cannot allocate the voice's sample buffer";
        return false;
    }
    // Speech goes to the module's output only, never into a WAV file of the voice.
    engine->settings.write_wav = 0;
    engine->settings.play = 1;
    engine->sound_output = &output_;
    auto loaded = std::make_unique<LoadedVoice>();
    // The base is read before the engine is moved away, and after the output settings above are in
    // place.
    loaded->base = voice_settings(*engine);
    loaded->engine = std::move(engine);
    loaded_[index] = std::move(loaded);
    return true;
}

// Voices of one folder are loaded once: a later one shares the first one's tables.
const VoiceShelf::LoadedVoice* VoiceShelf::loaded_from(const fs::path& folder) const {
    for (const std::unique_ptr<LoadedVoice>& loaded : loaded_) {
        // Paths are compared as written, so one folder reached by two spellings is loaded twice.
        // Empty slots are voices not loaded yet or failed.
        if (loaded && folder == loaded->engine->voice_folder) {
            return loaded.get();
        }
    }
    return nullptr;
}

bool VoiceShelf::load_default(std::string& error) {
    if (!load(0, error)) {
        error = "voice \"" + voices_[0].name + "\": " + error;
        return false;
    }
    current_ = 0;
    return true;
}

SpeechEngine& VoiceShelf::choose(const std::string& synthesis_voice, std::string& error) {
    // An unknown name leaves 0, the default; of two voices with the same name the later one wins.
    std::size_t wanted = 0;
    for (std::size_t i = 0; i < voices_.size(); ++i) {
        if (voices_[i].name == synthesis_voice) {
            wanted = i;
        }
    }
    // A voice is tried once. If the second voice cannot be loaded, the first request for it fills
    // error and gets the default engine; later requests get the default engine again and leave
    // error as it was.
    if (wanted != 0 && !loaded_[wanted] && !failed_[wanted]) {
        std::string why;
        if (!load(wanted, why)) {
            failed_[wanted] = true;
            error = "voice \"" + voices_[wanted].name + "\": " + why + "; the default voice speaks";
        }
    }
    current_ = loaded_[wanted] ? wanted : 0;
    return *loaded_[current_]->engine;
}
