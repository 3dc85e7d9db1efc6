#include "resources/accelerators.h"

#include "resources/commands.h"

std::vector<Accelerator> accelerators() {
    std::vector<Accelerator> table;
    for (const Command& command : commands()) {
        if (command.key != 0) {
            table.push_back({command.key, command.shift, command.id});
        }
    }
    return table;
}
