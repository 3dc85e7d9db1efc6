// The memory file: a rectangle, the last document's path up to '#', its text code.

#include <cstdlib>
#include <cstring>

#include "fuzz_input.h"
#include "shell/memory_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    InputFile input = open_input_file(data, size);
    const MemoryFileContents contents = read_memory_file(input.path, ScreenSize{1920, 1080});
    close_input_file(input);

    const std::size_t room = sizeof contents.last_document_path;
    if (strnlen(contents.last_document_path, room) >= room) {
        std::abort();
    }
    return 0;
}
