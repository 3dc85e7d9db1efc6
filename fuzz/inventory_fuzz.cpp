// The inventory file's joins, then texts through the front end; and the same bytes as a voice
// configuration, whose 39th token the inventory reader looks for.

#include <cstdio>

#include "engine/sound_inventory.h"
#include "engine/voice_file.h"
#include "front_end_checks.h"
#include "frontend/sound_joins.h"
#include "frontend/speak_utterance.h"
#include "fuzz_input.h"
#include "small_voice.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    SpeechEngine& engine = small_voice_engine();
    InputFile input = open_input_file(data, size);
    load_joins(engine, input.path.c_str());
    for (const char* text : {"\xE0\xE1\xE2 \xE2\xE2\xE0.", "\xE0\xE1\xE0\xE1\xE0\xE1\xE0\xE1?"}) {
        plan_utterance(engine, text, require_ended_plan);
    }
    TokenText configuration;
    TokenText inventory;
    if (read_token_text(input.path.c_str(), voice_table_size_limit, configuration)) {
        read_inventory(engine, configuration, inventory);
        read_joins(engine, inventory);
    }
    close_input_file(input);
    // The shared voice keeps its own sizes and has no joins.
    engine.text.joins.count = 0;
    engine.text.inventory_path[0] = '\0';
    engine.sound.packed_sounds_path[0] = '\0';
    engine.sound.sound_rows = sound_table_size;
    engine.sound.package_entry_limit = package_entries;
    engine.sound.package_store_limit = package_capacity;
    engine.text.unit_limit = unit_capacity;
    return 0;
}
