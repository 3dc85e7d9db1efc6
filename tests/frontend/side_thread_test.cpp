// A side thread runs its work once, and is not left kept off its caller's processor.

#include "frontend/side_thread.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>

#include <atomic>

namespace {

TEST(SideThread, RunsItsWorkAndMayThenRunOnEveryProcessorItsCallerMay) {
    cpu_set_t callers;
    CPU_ZERO(&callers);
    ASSERT_EQ(sched_getaffinity(0, sizeof callers, &callers), 0);
    std::atomic<bool> let_run{false};
    int runs = 0;
    cpu_set_t own;
    CPU_ZERO(&own);
    std::thread side = start_side_thread([&] {
        ++runs;
        while (!let_run.load()) {
            std::this_thread::yield();
        }
        pthread_getaffinity_np(pthread_self(), sizeof own, &own);
    });
    let_side_thread_run_here(side);
    let_run.store(true);
    side.join();
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(CPU_EQUAL(&own, &callers)) << CPU_COUNT(&own) << " of " << CPU_COUNT(&callers);
}

}  // namespace
