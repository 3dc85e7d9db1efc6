#include "frontend/voice_loader.h"

#include <cstdio>
#include <optional>

#include "engine/sound_inventory.h"
#include "engine/sound_table.h"
#include "engine/token_reader.h"
#include "engine/voice_config.h"
#include "engine/voice_file.h"
#include "engine/voice_path.h"
#include "frontend/intonation.h"
#include "frontend/number_words.h"
#include "frontend/rule_tables.h"
#include "frontend/sound_joins.h"
#include "frontend/stress_file.h"
#include "frontend/unit_table.h"
#include "frontend/voice_folder.h"
#include "platform/program_name.h"

namespace {

void report_unopened(const char* path) {
    std::fprintf(stderr, "%s: cannot open the voice table \"%s\"\n", program_name, path);
}

// The number words, the intonation, the stress and the joins, each only when the voice names
// its file.
// The inventory was read before the tables; only its joins are read here.
void load_voice_extensions(SpeechEngine& engine, TokenText& inventory, bool inventory_opened,
                           const UnopenedFile& unopened) {
    engine.text.number_words = NumberWords{};
    engine.text.intonation = Intonation{};
    engine.text.stress = Stress{};
    engine.text.joins.count = 0;
    if (engine.text.number_words_path[0] != '\0' &&
        !load_number_words(engine, engine.text.number_words_path)) {
        unopened(engine.text.number_words_path);
    }
    if (engine.text.intonation_path[0] != '\0' &&
        !load_intonation(engine, engine.text.intonation_path)) {
        unopened(engine.text.intonation_path);
    }
    if (engine.text.stress_path[0] != '\0' && !load_stress(engine, engine.text.stress_path)) {
        unopened(engine.text.stress_path);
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

bool load_voice(SpeechEngine& engine, std::vector<std::string>* unopened_tables) {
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
    TokenText inventory;
    const bool inventory_opened = read_inventory(engine, configuration, inventory);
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
    load_voice_extensions(engine, inventory, inventory_opened, unopened);
    return true;
}

bool voice_has_units(const SpeechEngine& engine) {
    return engine.text.units_count > 1;
}
