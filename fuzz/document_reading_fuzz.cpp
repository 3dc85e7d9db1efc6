// Opening a document: the first byte picks the code asked for (Windows-1251, MIK or UTF-8),
// the rest is the file.

#include <cstdlib>

#include "documents/document_file.h"
#include "fuzz_input.h"
#include "platform/utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const TextCode asked[] = {kTextCodeCp1251, kTextCodeMik, kTextCodeUtf8};
    const TextCode code = asked[data[0] % 3];
    InputFile input = open_input_file(data + 1, size - 1);
    const DocumentRead read = read_document_file(input.path, code);
    close_input_file(input);

    if (read.result != DocumentReadResult::read) {
        return 0;
    }
    const bool utf8 = read.code == kTextCodeUtf8;
    if (read.text.size() > size - 1 || read.text.find('\0') != std::string::npos ||
        (utf8 && !is_valid_utf8(read.text)) || (code == kTextCodeMik && read.code != code)) {
        std::abort();
    }
    return 0;
}
