#include "frontend/voice_loader.h"

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>

#include "engine/sound_inventory.h"
#include "engine/sound_table.h"
#include "engine/token_reader.h"
#include "engine/voice_config.h"
#include "engine/voice_file.h"
#include "engine/voice_path.h"
#include "frontend/intonation.h"
#include "frontend/number_words.h"
#include "frontend/rule_tables.h"
#include "frontend/side_thread.h"
#include "frontend/sound_joins.h"
#include "frontend/stress_file.h"
#include "frontend/unit_table.h"
#include "frontend/voice_folder.h"
#include "platform/program_name.h"

namespace {

constexpr int stress_token = 38;

// The stress file is the voice's largest table, so it is read on a thread of its own beside
// the rest of the voice's loading (side_thread.h), under the name the configuration's 38th
// token gives. Should the configuration not name it after all (a bad token before it ends the
// reading), the result is dropped and the file read again as named.
class StressAhead {
public:
    StressAhead(const SpeechEngine& engine, const TokenText& configuration) {
        TokenText ahead{configuration.bytes};
        std::string_view token;
        for (int k = 0; k < stress_token; ++k) {
            token = next_token(ahead);
        }
        if (token.empty() || token == "-") {
            return;
        }
        name_ = token.substr(0, path_size - 1);
        const std::string path = voice_path(engine.voice_folder, name_.c_str()).c_str();
        const int rows = engine.sound.sound_rows;
        try {
            thread_ = start_side_thread(
                [this, path, rows] { opened_ = read_stress(path.c_str(), rows, stress_); });
        } catch (const std::system_error&) {
            opened_ = read_stress(path.c_str(), rows, stress_);
        }
    }
    ~StressAhead() { wait(); }
    StressAhead(const StressAhead&) = delete;
    StressAhead& operator=(const StressAhead&) = delete;

    // Gives stress the tables read for name; false, giving nothing, when they were read for
    // another. opened says whether the file could be opened.
    bool take(const char* name, Stress& stress, bool& opened) {
        wait();
        if (name_.empty() || name_ != name) {
            return false;
        }
        stress = std::move(stress_);
        opened = opened_;
        return true;
    }

private:
    void wait() {
        if (thread_.joinable()) {
            let_side_thread_run_here(thread_);
            thread_.join();
        }
    }

    std::string name_;
    Stress stress_;
    bool opened_ = false;
    std::thread thread_;
};

void report_unopened(const char* path) {
    std::fprintf(stderr, "%s: cannot open the voice table \"%s\"\n", program_name, path);
}

using RefusedFile = std::function<void(const std::string& why)>;

// The number words, the intonation, the stress and the joins, each only when the voice names
// its file.
// The inventory was read before the tables; only its joins are read here.
void load_voice_extensions(SpeechEngine& engine, StressAhead& stress, TokenText& inventory,
                           bool inventory_opened, const UnopenedFile& unopened,
                           const RefusedFile& refused) {
    engine.text.number_words = NumberWords{};
    engine.text.intonation = Intonation{};
    engine.text.stress = Stress{};
    engine.text.joins.count = 0;
    if (engine.text.number_words_path[0] != '\0' &&
        !load_number_words(engine, engine.text.number_words_path)) {
        unopened(engine.text.number_words_path);
    }
    if (engine.text.intonation_path[0] != '\0') {
        std::string refusal;
        if (!load_intonation(engine, engine.text.intonation_path, &refusal)) {
            unopened(engine.text.intonation_path);
        } else if (!refusal.empty()) {
            refused(refusal);
        }
    }
    if (engine.text.stress_path[0] != '\0') {
        bool opened = false;
        if (!stress.take(engine.text.stress_path, engine.text.stress, opened)) {
            opened = load_stress(engine, engine.text.stress_path);
        }
        if (!opened) {
            unopened(engine.text.stress_path);
        }
    }
    if (engine.text.inventory_path[0] != '\0') {
        if (inventory_opened) {
            read_joins(engine, inventory);
        } else {
            unopened(engine.text.inventory_path);
        }
    }
}

}  // namespace

bool load_voice(SpeechEngine& engine, std::vector<std::string>* unopened_tables,
                std::vector<std::string>* refusals) {
    TokenText configuration;
    if (!read_token_text(voice_path(engine.voice_folder, voice_config_name).c_str(),
                         voice_table_size_limit, configuration)) {
        return false;
    }
    const UnopenedFile unopened = [unopened_tables](const char* path) {
        if (unopened_tables != nullptr) {
            unopened_tables->emplace_back(path);
        } else {
            report_unopened(path);
        }
    };
    const RefusedFile refused = [refusals](const std::string& why) {
        if (refusals != nullptr) {
            refusals->push_back(why);
        } else {
            std::fprintf(stderr, "%s: %s\n", program_name, why.c_str());
        }
    };
    TokenText inventory;
    const bool inventory_opened = read_inventory(engine, configuration, inventory);
    StressAhead stress(engine, configuration);
    std::optional<TokenText> sound_list;
    read_voice_settings(engine, configuration, &sound_list);
    if (sound_list) {
        read_sound_list(engine, *sound_list);
    } else if (!load_sound_list(engine, engine.sound.sound_list_path)) {
        unopened(engine.sound.sound_list_path);
    }
    if (!load_unit_table(engine, engine.text.units_path)) {
        unopened(engine.text.units_path);
    }
    load_rule_tables(engine, unopened);
    read_output_settings(engine, configuration);
    read_extension_settings(engine, configuration);
    load_voice_extensions(engine, stress, inventory, inventory_opened, unopened, refused);
    return true;
}

bool voice_has_units(const SpeechEngine& engine) {
    return engine.text.units_count > 1;
}
