#include "resources/accelerators_9999.h"

// Ctrl+R and Ctrl+L cut and paste, although the menu shows Ctrl+X and Ctrl+V: those two reach
// the editor's own keys instead.
const std::array<Accelerator, 18> accelerators_9999 = {{
    {'N', 9071},
    {'E', 9000},
    {'S', 9010},
    {'O', 9074},
    {'M', 9075},
    {'K', 9072},
    {'P', 9065},
    {'B', 9066},
    {'R', 9076},
    {'L', 9077},
    {'Q', 9079},
    {'W', 9080},
    {'F', 9172},
    {'1', 9073},
    {'9', 9085},
    {'0', 9084},
    {'G', 9082},
    {'H', 9083},
}};
