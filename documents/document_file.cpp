#include "documents/document_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "documents/mik_conversion.h"
#include "documents/text_mode_reading.h"
#include "platform/cp1251.h"

namespace {

// Reads a whole regular file; a FIFO or device is never waited on.
bool read_whole_file(const std::string& name, std::string& bytes) {
    int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return false;
    }
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
              static_cast<std::uint64_t>(info.st_size) < kMaxDocumentBytes;
    if (ok) {
        bytes.resize(static_cast<std::size_t>(info.st_size));
        std::size_t got = 0;
        while (got < bytes.size()) {
            ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n < 0) {
                ok = false;
                break;
            }
            if (n == 0) {
                break;
            }
            got += static_cast<std::size_t>(n);
        }
        bytes.resize(got);
    }
    ::close(fd);
    return ok;
}

void cut_at_zero_byte(std::string& text) {
    std::size_t zero = text.find('\0');
    if (zero != std::string::npos) {
        text.resize(zero);
    }
}

}  // namespace

std::string system_path(std::string_view path) {
    return cp1251_to_utf8(path);
}

DocumentRead read_document_file(std::string_view path, TextCode code) {
    DocumentRead out{DocumentReadResult::refused, {}};
    if (path.size() > kMaxPathBytes || path.find('\0') != std::string_view::npos) {
        return out;
    }
    std::string name = system_path(path);
    struct stat info {};
    if (::stat(name.c_str(), &info) != 0) {
        out.result = DocumentReadResult::no_file;
        return out;
    }
    if (S_ISREG(info.st_mode) && static_cast<std::uint64_t>(info.st_size) >= kMaxDocumentBytes) {
        return out;
    }
    bool mik = code == kTextCodeMik;
    if (mik && info.st_size == 0) {
        return out;
    }
    if (!read_whole_file(name, out.text)) {
        out.text.clear();
        out.result = mik ? DocumentReadResult::refused : DocumentReadResult::unreadable;
        return out;
    }
    if (mik) {
        apply_text_mode(out.text);
        convert_mik_to_cp1251(out.text);
    }
    cut_at_zero_byte(out.text);
    out.result = DocumentReadResult::read;
    return out;
}
