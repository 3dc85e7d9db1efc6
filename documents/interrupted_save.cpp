/*
 * Asks the user what to do with the backup of an interrupted save, then restores, discards or
 * keeps it. Abandoned temporaries are removed first, whether or not a backup is found.
 */
#include "documents/interrupted_save.h"

#include <optional>
#include <string>

#include "documents/document_file.h"
#include "documents/replacement_file.h"
#include "platform/cp1251_literal.h"
#include "platform/dialogs.h"

void offer_interrupted_backup(MainWindow* owner, const char* path) {
    // Half-written copies of saves killed before are of no use to anyone.
    remove_abandoned_temporaries(system_path(path));
    // Takes path as the caller gave it, while the clean-up above works on the file-system name
    // from system_path.
    std::optional<std::string> backup = find_interrupted_backup(path);
    if (!backup) {
        return;
    }
    // Appended piece by piece: clang 14 crashes on this text written as one expression.
    std::string text = "Записът на \""_cp1251;
    // The path is already Windows-1251, like the converted literals around it, so the pieces join
    // without conversion.
    text += path;
    text += "\" е прекъснат и файлът може да е повреден. Съдържанието му отпреди "
            "записа е запазено.\nДа го възстановя ли? (\"Не\" изтрива запазеното, "
            "\"Отказ\" го пази за по-късно.)"_cp1251;
    switch (ask_question(owner, text.c_str(), "Прекъснат запис"_cp1251)) {
        case QuestionAnswer::yes:
            if (!restore_interrupted_backup(path, *backup)) {
                show_message_box(owner, "Запазеното съдържание не може да бъде върнато."_cp1251,
                                 "Неуспех!"_cp1251);
            }
            break;
        case QuestionAnswer::no:
            discard_interrupted_backup(*backup);
            break;
        // Nothing is touched, so a later call can offer the backup again.
        case QuestionAnswer::cancel:
            break;
    }
}
