/*
 * Sends the operator new forms defined here through one helper over malloc, which counts calls
 * while counting is on and yields null while failing is on; the delete forms all end in free, to
 * match. The state is atomic because code on other threads may allocate at the same time.
 */
#include "tests/engine/counting_allocator.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<bool> counting{false};
std::atomic<long> allocations{0};
std::atomic<bool> failing{false};

void* allocate(std::size_t size) noexcept {
    if (counting) {
        ++allocations;
    }
    // malloc(0) may return null, which would pass for a failure, so a size of zero asks for one
    // byte.
    return failing ? nullptr : std::malloc(size ? size : 1);
}

}  // namespace

namespace kivo_test {

void start_counting_allocations() {
    allocations = 0;
    counting = true;
}

long stop_counting_allocations() {
    counting = false;
    return allocations;
}

void make_allocations_fail(bool fail) {
    failing = fail;
}

}  // namespace kivo_test

void* operator new(std::size_t size) {
    if (void* p = allocate(size)) {
        return p;
    }
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
