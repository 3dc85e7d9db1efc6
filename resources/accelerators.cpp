/*
 * Lists the keys of the command table for one scheme, leaving out entries without one, separators
 * among them.
 */
#include "resources/accelerators.h"

#include "resources/commands.h"

std::vector<Accelerator> accelerators(KeyScheme scheme) {
    std::vector<Accelerator> table;
    for (const Command& command : commands()) {
        const CommandKey key = key_in(command, scheme);
        if (key.key != 0) {
            table.push_back({key.key, key.shift, command.id});
        }
    }
    return table;
}
