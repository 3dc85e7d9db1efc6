/*
 * Loads modules by file and entry name and checks the outcome: a table that can be read, or a null
 * table with a one-line error. A module that lacks the entry is reported like one of another
 * build.
 */
#include "platform/program_module.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Case {
    const char* file;
    const char* entry;
    bool loads;
    const char* error_part;  // what the one-line error must say
};

TEST(ProgramModule, OnlyAModuleOfThisBuildWithItsEntryIsCalled) {
    const Case cases[] = {
        {"test_this_build.so", "kivo_test_table", true, ""},
        {"test_other_build.so", "kivo_test_table", false, "of another version"},
        {"test_this_build.so", "kivo_no_such_table", false, "of another version"},
        {"test_missing.so", "kivo_test_table", false, "test_missing.so"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file + std::string(" ") + c.entry);
        const ProgramModule module = load_program_module(c.file, c.entry);
        if (c.loads) {
            // Stops the test on a null table, which the next line would dereference. The expected
            // 42 is the number the fixture module's table holds.
            ASSERT_NE(module.table, nullptr) << module.error;
            EXPECT_EQ(*static_cast<const int*>(module.table), 42);
        } else {
            EXPECT_EQ(module.table, nullptr);
            EXPECT_NE(module.error.find(c.error_part), std::string::npos) << module.error;
            EXPECT_EQ(module.error.find('\n'), std::string::npos);
        }
    }
}

}  // namespace
