#pragma once
// Settings and flags that the GUI thread may change while the speaking thread renders are
// 32-bit atomics: each write stays a single 32-bit store, and readers see whole values.

#include <atomic>
#include <cstdint>

using Flag = std::atomic<std::int32_t>;
using Setting = std::atomic<std::int32_t>;
using FloatSetting = std::atomic<float>;
static_assert(Flag::is_always_lock_free && FloatSetting::is_always_lock_free);
