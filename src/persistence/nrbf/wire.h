#pragma once
// What the reader and the writer share about the bytes of the format.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "persistence/nrbf/nrbf.h"

namespace qm::nrbf::wire {

enum RecordType : uint8_t {
  kHeader = 0,
  kClassWithId = 1,
  kSystemClassWithMembers = 2,
  kClassWithMembers = 3,
  kSystemClassWithMembersAndTypes = 4,
  kClassWithMembersAndTypes = 5,
  kBinaryObjectString = 6,
  kBinaryArray = 7,
  kMemberPrimitiveTyped = 8,
  kMemberReference = 9,
  kObjectNull = 10,
  kMessageEnd = 11,
  kBinaryLibrary = 12,
  kObjectNullMultiple256 = 13,
  kObjectNullMultiple = 14,
  kArraySinglePrimitive = 15,
  kArraySingleObject = 16,
  kArraySingleString = 17,
};

// BinaryArrayType values beyond ArrayShape: the kinds with lower bounds.
inline constexpr uint8_t kFirstOffsetArrayType = 3;
inline constexpr uint8_t kLastOffsetArrayType = 5;

// "ClassWithId (1)", or "record type 42" for a code that is none.
std::string RecordName(uint8_t type);

// A PrimitiveType that a value can have (not Null, String or an unused code).
bool IsValueType(uint8_t code);

// Bytes of a fixed-size primitive; 0 for Char and Decimal, whose size varies.
size_t FixedSize(PrimitiveType type);

// Length (1 to 4) of the well-formed UTF-8 sequence at text[at] (no overlong forms, no
// surrogates, nothing past U+10FFFF), or 0. Stores the code point in *cp.
size_t DecodeUtf8(std::string_view text, size_t at, char32_t* cp);
// Offset of the first byte that is not well-formed UTF-8, or text.size().
size_t FirstInvalidUtf8(std::string_view text);
void AppendUtf8(std::string& out, char32_t cp);

}  // namespace qm::nrbf::wire
