/*
 * Turns the errno of a failed save into a short Bulgarian reason in Windows-1251 bytes; a value
 * not listed, 0 included, gets the general wording at the end.
 */
#include "documents/write_failure.h"

#include <cerrno>

#include "platform/cp1251_literal.h"

const char* write_failure_reason(int error) {
    switch (error) {
        case ENOSPC:
        case EDQUOT:
            return "няма място на диска"_cp1251;
        case EROFS:
            return "дискът е само за четене"_cp1251;
        case EACCES:
        case EPERM:
            return "нямате право да пишете там"_cp1251;
        // ENOTDIR means that a part of the path is not a folder, so it shares this answer.
        case ENOENT:
        case ENOTDIR:
            return "папката я няма"_cp1251;
        case EFBIG:
            return "файлът става по-голям, отколкото е позволено"_cp1251;
        case EISDIR:
            return "на това място има папка"_cp1251;
        case ENAMETOOLONG:
            return "името е твърде дълго"_cp1251;
        case EIO:
            return "дискът не приема записа"_cp1251;
        default:
            return "записът не успя"_cp1251;
    }
}
