#include "documents/file_filters.h"

#include "platform/cp1251.h"

const std::array<FileFilter, kFileFilterCount>& file_filters() {
    static const std::array<FileFilter, kFileFilterCount> filters = {{
        {utf8_to_cp1251("Текст (*.txt)"), "*.txt"},
        {utf8_to_cp1251("Слово (*.slv)"), "*.slv"},
        {utf8_to_cp1251("Свръхслово (*.htm)"), "*.htm"},
        {utf8_to_cp1251("Си (*.c*)"), "*.c*"},
        {utf8_to_cp1251("Си++ (*.cpp)"), "*.cpp"},
        {utf8_to_cp1251("Паскал (*.pas)"), "*.pas"},
        {utf8_to_cp1251("Асемблер (*.asm)"), "*.asm"},
        {utf8_to_cp1251("Глаголица (*.glg)"), "*.slv"},
        {utf8_to_cp1251("Всичко (*.*)"), "*.*"},
    }};
    return filters;
}
