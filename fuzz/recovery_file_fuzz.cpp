// The editor's recovery file: a header of fields, then the path, the title and the text.

#include <cstdlib>
#include <string_view>

#include "documents/document_file.h"
#include "documents/recovery_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::optional<RecoveryRecord> record = parse_recovery(bytes);
    if (!record) {
        return 0;
    }
    if (record->caret < 0 || record->title.size() > 1024 || record->path.size() > size ||
        record->text.size() > size) {
        std::abort();
    }
    // What is read back is what would be written again.
    const std::optional<RecoveryRecord> again =
        parse_recovery(recovery_header(*record) + record->text + "\n");
    if (!again || again->text != record->text || again->path != record->path) {
        std::abort();
    }
    return 0;
}
