#pragma once
// Settings and flags that the GUI thread may change while the speaking thread renders are
// 32-bit atomics: each write stays a single 32-bit store, and readers see whole values.
//
// A copy reads each value once, so an engine made from another's loaded voice takes the
// settings as they stand (share_voice in speech_engine.h).

#include <atomic>
#include <cstdint>

template <typename T>
struct AtomicSetting : std::atomic<T> {
    using std::atomic<T>::atomic;
    using std::atomic<T>::operator=;
    AtomicSetting() = default;
    AtomicSetting(const AtomicSetting& other) : std::atomic<T>(other.load()) {}
    AtomicSetting& operator=(const AtomicSetting& other) {
        this->store(other.load());
        return *this;
    }
};

using Flag = AtomicSetting<std::int32_t>;
using Setting = AtomicSetting<std::int32_t>;
using FloatSetting = AtomicSetting<float>;
static_assert(Flag::is_always_lock_free && FloatSetting::is_always_lock_free);
