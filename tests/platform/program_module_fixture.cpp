// A module for the loader's test: its table is one number.

#include "platform/module_build.h"

KIVO_MODULE_ENTRY const void* kivo_test_table() {
    static const int table = 42;
    return &table;
}
