// Opening a document: the first byte picks Windows-1251 or MIK, the rest is the file.

#include <cstdlib>

#include "documents/document_file.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const TextCode code = (data[0] & 1) ? kTextCodeMik : kTextCodeCp1251;
    InputFile input = open_input_file(data + 1, size - 1);
    const DocumentRead read = read_document_file(input.path, code);
    close_input_file(input);

    if (read.result == DocumentReadResult::read &&
        (read.text.size() > size - 1 || read.text.find('\0') != std::string::npos)) {
        std::abort();
    }
    return 0;
}
