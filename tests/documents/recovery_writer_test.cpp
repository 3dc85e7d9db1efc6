/*
 * Checks a writer that carries out write and removal requests for one recovery file in the
 * background, where a newer request may replace one still waiting. It is started with the file's
 * path, has to be waited for before the file is looked at, and carries out what is still queued
 * when it is stopped.
 */
#include "documents/recovery_writer.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/temp_folder.h"

TEST(RecoveryWriter, TheLatestRequestWinsAndStoppingCarriesItOut) {
    TempFolder folder;
    std::string file = folder.path("editor.recovery");
    RecoveryWriter writer;
    start_recovery_writer(writer, file);
    RecoveryRecord record;
    for (int i = 0; i < 50; ++i) {
        record.text = std::string(100000, 'a') + std::to_string(i);
        queue_recovery_write(writer, record);
    }
    wait_for_recovery_writer(writer);
    ASSERT_TRUE(read_recovery_file(file));
    EXPECT_EQ(read_recovery_file(file)->text, record.text);
    // The fifty requests may shrink to fewer writes, so one is all that is certain.
    EXPECT_GE(recovery_writes_done(writer), 1);

    queue_recovery_write(writer, record);
    // Whether the write before it has run or still waits, the removal is the latest request and no
    // file may remain.
    queue_recovery_removal(writer);
    wait_for_recovery_writer(writer);
    EXPECT_FALSE(std::filesystem::exists(file));

    record.text = "last words";
    queue_recovery_write(writer, record);
    stop_recovery_writer(writer);
    EXPECT_EQ(read_recovery_file(file)->text, "last words");
}
