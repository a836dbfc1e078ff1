// Stored records in the binary form: any bytes either read, or give one FormatError (the object
// graph reader) or RecordError (the records) whose message is one line. What reads is
// consistent: the graph writes and reads back to the same bytes, the record survives both its
// forms, and a record of one kind is refused as any other. And reading stays small: no single
// allocation, and never all live allocations together, exceed a fixed multiple of the input.
#include <malloc.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <span>
#include <string_view>
#include <variant>

#include "persistence/nrbf/nrbf.h"
#include "persistence/records.h"

namespace {

// Allocations made while `g_tracking`: the largest one, and the most bytes live at once.
bool g_tracking = false;
size_t g_largest = 0;
int64_t g_live = 0;
int64_t g_peak = 0;

void* Allocate(size_t n) {
  void* p = std::malloc(n == 0 ? 1 : n);
  if (p == nullptr) throw std::bad_alloc();
  if (g_tracking) {
    if (n > g_largest) g_largest = n;
    g_live += static_cast<int64_t>(malloc_usable_size(p));
    if (g_live > g_peak) g_peak = g_live;
  }
  return p;
}

void Release(void* p) noexcept {
  if (p == nullptr) return;
  if (g_tracking) g_live -= static_cast<int64_t>(malloc_usable_size(p));
  std::free(p);
}

// The reader keeps at most about a hundred bytes of graph per byte of input (a member of an
// untyped class costs one byte of input and one Member of the graph); the records less.
constexpr size_t kLargestPerByte = 128;
constexpr size_t kLivePerByte = 512;
constexpr size_t kSlack = 64 * 1024;

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "nrbf_fuzz: %s\n", what);
  std::abort();
}

void CheckOneLine(std::string_view message) {
  if (message.empty() || message.find('\n') != std::string_view::npos) Fail("an error message that is not one line");
}

void CheckAllocations(size_t size, const char* phase) {
  if (g_largest > kLargestPerByte * size + kSlack) {
    std::fprintf(stderr, "nrbf_fuzz: %s: an allocation of %zu bytes for %zu bytes of input\n", phase, g_largest, size);
    std::abort();
  }
  if (static_cast<size_t>(g_peak) > kLivePerByte * size + kSlack) {
    std::fprintf(stderr, "nrbf_fuzz: %s: %lld bytes live for %zu bytes of input\n", phase,
                 static_cast<long long>(g_peak), size);
    std::abort();
  }
}

void Track() {
  g_largest = 0;
  g_live = 0;
  g_peak = 0;
  g_tracking = true;
}

template <class T>
void CheckKindOnly(const qm::StoredRecord& record, std::span<const uint8_t> bytes) {
  try {
    const T typed = qm::FromBinaryAs<T>(bytes);
    if (!std::holds_alternative<T>(record) || !(std::get<T>(record) == typed))
      Fail("FromBinaryAs disagrees with FromBinary");
  } catch (const qm::RecordError& e) {
    if (std::holds_alternative<T>(record)) Fail("FromBinaryAs refuses the kind FromBinary read");
    CheckOneLine(e.what());
  }
}

}  // namespace

// The whole replaceable set but the aligned forms (left to the runtime, in pairs), so that
// whatever the fuzzing engine allocates is released by the matching function.
void* operator new(size_t n) { return Allocate(n); }
void* operator new[](size_t n) { return Allocate(n); }
void* operator new(size_t n, const std::nothrow_t&) noexcept {
  try {
    return Allocate(n);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](size_t n, const std::nothrow_t& tag) noexcept { return operator new(n, tag); }
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, size_t) noexcept { Release(p); }
void operator delete[](void* p, size_t) noexcept { Release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Release(p); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);

  // The object graph.
  Track();
  try {
    const qm::nrbf::Graph graph = qm::nrbf::Read(bytes);
    g_tracking = false;
    CheckAllocations(size, "nrbf::Read");
    try {
      qm::nrbf::CheckAcyclic(graph);
    } catch (const qm::nrbf::FormatError& e) {
      CheckOneLine(e.what());
    }
    const std::vector<uint8_t> written = qm::nrbf::Write(graph);
    if (qm::nrbf::Write(qm::nrbf::Read(written)) != written) Fail("a graph that does not write back to the same bytes");
  } catch (const qm::nrbf::FormatError& e) {
    g_tracking = false;
    CheckAllocations(size, "nrbf::Read");
    CheckOneLine(e.what());
  }

  // The records.
  Track();
  try {
    const qm::StoredRecord record = qm::FromBinary(bytes);
    g_tracking = false;
    CheckAllocations(size, "FromBinary");
    if (!(qm::FromBinary(qm::ToBinary(record)) == record)) Fail("a record that does not survive its binary form");
    if (!(qm::FromJson(qm::KindName(record), qm::ToJson(record)) == record))
      Fail("a record that does not survive JSON");
    CheckKindOnly<qm::SavedGameDataV0>(record, bytes);
    CheckKindOnly<qm::SavedGameSessionV0>(record, bytes);
    CheckKindOnly<qm::MCV0>(record, bytes);
  } catch (const qm::RecordError& e) {
    g_tracking = false;
    CheckAllocations(size, "FromBinary");
    CheckOneLine(e.what());
  }
  g_tracking = false;
  return 0;
}
