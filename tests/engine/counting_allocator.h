#pragma once
// Replaces the global allocation functions of the program it is linked into, so that a test
// or benchmark can count the heap allocations of a stretch of code, or make them fail.

namespace kivo_test {

void start_counting_allocations();
long stop_counting_allocations();  // allocations since the start

// While on, every allocation fails (nothrow forms return null, the others throw).
void make_allocations_fail(bool fail);

}  // namespace kivo_test
