#include "resources/accelerators.h"

#include "resources/command_ids.h"

// Ctrl+R and Ctrl+L cut and paste, although the menu shows Ctrl+X and Ctrl+V: those two reach
// the editor's own keys instead.
const std::array<Accelerator, 18> accelerators = {{
    {'N', command_id::new_document},
    {'E', command_id::maximize},
    {'S', command_id::minimize},
    {'O', command_id::open},
    {'M', command_id::open_mik},
    {'K', command_id::save_as},
    {'P', command_id::reload_document},
    {'B', command_id::statistics},
    {'R', command_id::cut},
    {'L', command_id::paste},
    {'Q', command_id::search},
    {'W', command_id::search_again},
    {'F', command_id::save},
    {'1', command_id::exit},
    {'9', command_id::back},
    {'0', command_id::forward},
    {'G', command_id::speak},
    {'H', command_id::stop_speaking},
}};

const std::array<Accelerator, 3> shift_accelerators = {{
    {'G', command_id::speak_from_caret},
    {'S', command_id::save_speech},
    {'H', command_id::stop_saving_speech},
}};
