#pragma once
// Replaces the global allocation functions of the program it is linked into, so that a test
// or benchmark can count the heap allocations of a stretch of code.

namespace kivo_test {

void start_counting_allocations();
long stop_counting_allocations();  // allocations since the start

}  // namespace kivo_test
