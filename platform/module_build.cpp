// Every module says which build made it, so a program of another build refuses it.

#include "platform/module_build.h"

KIVO_MODULE_ENTRY const char* kivo_module_build() {
    return KIVO_MODULE_BUILD;
}
