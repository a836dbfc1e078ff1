// The benchmark program's global operator new and operator delete (every standard form): they
// count the allocations, and on request print a backtrace of the next few ones, so that a
// benchmark can tell how many allocations a stretch of simulation makes and where they come
// from.

#include <execinfo.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "counting_allocator.h"

namespace qmbench {

namespace {

// The replaced operators at the end forward to Allocate or AllocateAligned, the nothrow ones
// through wrappers that turn an exception into nullptr. Both allocators pass through Count before
// asking the C library for memory, and Count enters Trace only while a trace budget is left. The
// totals only grow and are not reset, so a caller measures a stretch of code by subtracting two
// AllocationsSoFar readings. Memory comes from malloc or posix_memalign, which is why each delete
// can simply call free.
std::atomic<uint64_t> gCount{0};
std::atomic<uint64_t> gBytes{0};
std::atomic<int> gTraceLeft{0};
// Stops recursion should anything inside Trace allocate through operator new. It is per thread, so
// one thread's trace does not suppress another's.
thread_local bool tInTrace = false;

void WriteText(const char* text, std::size_t size) {
  while (size > 0) {
    // write may accept only part of the text, so the loop continues from where it stopped. An
    // error drops the rest silently, as there is nowhere to report it from inside operator new.
    const ssize_t n = ::write(2, text, size);
    if (n <= 0) return;
    text += n;
    size -= static_cast<std::size_t>(n);
  }
}

// Prints where this allocation comes from. Runs inside operator new: it must not allocate
// through operator new itself (backtrace and backtrace_symbols_fd do not).
void Trace(std::size_t size) {
  if (tInTrace) return;
  int left = gTraceLeft.load(std::memory_order_relaxed);
  // Claims one unit of the budget. A failed exchange reloads left, so with 1 left and two threads
  // competing, one stores 0 and prints while the other sees 0 and returns; the budget cannot go
  // negative.
  while (left > 0 && !gTraceLeft.compare_exchange_weak(left, left - 1, std::memory_order_relaxed)) {
  }
  if (left <= 0) return;
  tInTrace = true;
  char line[96];
  // snprintf returns the untruncated length, so the buffer must hold the longest line: 17
  // characters, up to 20 digits for a 64-bit size, then 19 more make 56 of the 96.
  const int n = std::snprintf(line, sizeof line, "== allocation of %zu bytes, backtrace:\n", size);
  if (n > 0) WriteText(line, static_cast<std::size_t>(n));
  void* frames[48];
  const int depth = ::backtrace(frames, 48);
  ::backtrace_symbols_fd(frames, depth, 2);
  tInTrace = false;
}

// Runs once per request, before the memory is obtained, so a request that then fails is counted
// too and retries are not counted again. Relaxed order is enough for plain totals, but the two are
// not updated as one unit.
void Count(std::size_t size) {
  gCount.fetch_add(1, std::memory_order_relaxed);
  gBytes.fetch_add(size, std::memory_order_relaxed);
  if (gTraceLeft.load(std::memory_order_relaxed) > 0) Trace(size);
}

void* Allocate(std::size_t size) {
  Count(size);
  for (;;) {
    // malloc(0) may return null, which would look like exhaustion here; asking for 1 byte gives a
    // distinct pointer. Count has still recorded 0 bytes.
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    std::new_handler handler = std::get_new_handler();
    if (handler == nullptr) throw std::bad_alloc();
    // The handler must free some memory, install another handler, throw or end the program; if it
    // just returns, the loop tries again without limit.
    handler();
  }
}

void* AllocateAligned(std::size_t size, std::align_val_t alignment) {
  Count(size);
  auto align = static_cast<std::size_t>(alignment);
  // posix_memalign requires a multiple of the pointer size. With 8-byte pointers a request for 4
  // becomes 8, which also satisfies the weaker alignment.
  if (align < sizeof(void*)) align = sizeof(void*);
  for (;;) {
    void* p = nullptr;
    if (::posix_memalign(&p, align, size == 0 ? 1 : size) == 0) return p;
    std::new_handler handler = std::get_new_handler();
    if (handler == nullptr) throw std::bad_alloc();
    handler();
  }
}

// Catches whatever the new handler throws as well as bad_alloc, since an exception leaving a
// noexcept function would terminate the program.
void* AllocateNoThrow(std::size_t size) noexcept {
  try {
    return Allocate(size);
  } catch (...) {
    return nullptr;
  }
}

void* AllocateAlignedNoThrow(std::size_t size, std::align_val_t alignment) noexcept {
  try {
    return AllocateAligned(size, alignment);
  } catch (...) {
    return nullptr;
  }
}

}  // namespace

AllocationStats AllocationsSoFar() {
  return {gCount.load(std::memory_order_relaxed), gBytes.load(std::memory_order_relaxed)};
}

void TraceNextAllocations(int count) {
  if (count > 0) {
    // The first backtrace loads the unwinder, which allocates: do it before arming.
    void* frames[4];
    ::backtrace(frames, 4);
  }
  // Replaces whatever budget was left rather than adding to it; a negative count disarms like 0.
  gTraceLeft.store(count > 0 ? count : 0, std::memory_order_relaxed);
}

}  // namespace qmbench

void* operator new(std::size_t size) { return qmbench::Allocate(size); }
void* operator new[](std::size_t size) { return qmbench::Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return qmbench::AllocateNoThrow(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return qmbench::AllocateNoThrow(size); }
void* operator new(std::size_t size, std::align_val_t alignment) { return qmbench::AllocateAligned(size, alignment); }
void* operator new[](std::size_t size, std::align_val_t alignment) { return qmbench::AllocateAligned(size, alignment); }
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return qmbench::AllocateAlignedNoThrow(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return qmbench::AllocateAlignedNoThrow(size, alignment);
}

// The size and alignment passed to the other forms are ignored because free needs only the
// pointer, and it does nothing for null.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
