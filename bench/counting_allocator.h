#pragma once

// What the counting operator new of counting_allocator.cpp tells the program it is linked into
// (the benchmarks and the allocation test): how many allocations, and how many bytes, so far.

#include <cstdint>

namespace qmbench {

struct AllocationStats {
  uint64_t count = 0;
  uint64_t bytes = 0;
};
AllocationStats AllocationsSoFar();
// Prints a backtrace of each of the next `count` allocations on standard error (0 stops).
void TraceNextAllocations(int count);

}  // namespace qmbench
