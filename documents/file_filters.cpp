/*
 * Supplies the labels and patterns offered by the file dialogs.
 */
#include "documents/file_filters.h"

#include "platform/cp1251_literal.h"

// The table is built on the first call and shared by later ones. Order matters: the entry at array
// position 0 is filter index 1, the number FileDialogMemory holds.
const std::array<FileFilter, kFileFilterCount>& file_filters() {
    // Pair 8 names "*.glg" yet lists "*.slv" files.
    static const std::array<FileFilter, kFileFilterCount> filters = {{
        {"Текст (*.txt)"_cp1251, "*.txt"},
        {"Слово (*.slv)"_cp1251, "*.slv"},
        {"Свръхслово (*.htm)"_cp1251, "*.htm"},
        {"Си (*.c*)"_cp1251, "*.c*"},
        {"Си++ (*.cpp)"_cp1251, "*.cpp"},
        {"Паскал (*.pas)"_cp1251, "*.pas"},
        {"Асемблер (*.asm)"_cp1251, "*.asm"},
        {"Глаголица (*.glg)"_cp1251, "*.slv"},
        {"Всичко (*.*)"_cp1251, "*.*"},
    }};
    return filters;
}
