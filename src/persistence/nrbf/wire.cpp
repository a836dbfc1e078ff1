// What the reader and the writer share about the bytes: record names, primitive sizes, UTF-8
// decoding and encoding, and printable forms of text for messages.

#include "persistence/nrbf/wire.h"

#include <array>
#include <cstdio>

namespace qm::nrbf::wire {

// Names record codes for messages, and turns UTF-8 into code points and back. DecodeUtf8 judges
// one sequence at a time, and FirstInvalidUtf8 steps through a text with it; the writer refuses a
// text if that stops before the end. AppendUtf8 goes the other way, and Printable prepares text
// for error messages. The functions share no state.
std::string RecordName(uint8_t type) {
  // A name's position is its code, so the order must match RecordType.
  static constexpr std::array<std::string_view, 18> kNames = {"SerializedStreamHeader",
                                                              "ClassWithId",
                                                              "SystemClassWithMembers",
                                                              "ClassWithMembers",
                                                              "SystemClassWithMembersAndTypes",
                                                              "ClassWithMembersAndTypes",
                                                              "BinaryObjectString",
                                                              "BinaryArray",
                                                              "MemberPrimitiveTyped",
                                                              "MemberReference",
                                                              "ObjectNull",
                                                              "MessageEnd",
                                                              "BinaryLibrary",
                                                              "ObjectNullMultiple256",
                                                              "ObjectNullMultiple",
                                                              "ArraySinglePrimitive",
                                                              "ArraySingleObject",
                                                              "ArraySingleString"};
  if (type < kNames.size()) return std::string(kNames[type]) + " (" + std::to_string(type) + ")";
  return "record type " + std::to_string(type);
}

bool IsValueType(uint8_t code) { return code >= 1 && code <= 16 && code != 4; }

size_t FixedSize(PrimitiveType type) {
  switch (type) {
    case PrimitiveType::Boolean:
    case PrimitiveType::Byte:
    case PrimitiveType::SByte: return 1;
    case PrimitiveType::Int16:
    case PrimitiveType::UInt16: return 2;
    case PrimitiveType::Int32:
    case PrimitiveType::UInt32:
    case PrimitiveType::Single: return 4;
    case PrimitiveType::Int64:
    case PrimitiveType::UInt64:
    case PrimitiveType::Double:
    case PrimitiveType::TimeSpan:
    case PrimitiveType::DateTime: return 8;
    // The writer handles Char and Decimal before it asks for a size, so there 0 means an invalid
    // type.
    default: return 0;
  }
}

// `at` must be less than text.size(), as the first byte is read unchecked. On failure *cp is left
// as it was.
size_t DecodeUtf8(std::string_view text, size_t at, char32_t* cp) {
  // Where char is signed, bytes from 0x80 up would be negative and fail the range tests below
  // without this cast.
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
  const uint8_t b0 = byte(at);
  if (b0 < 0x80) {
    *cp = b0;
    return 1;
  }
  size_t len = 0;
  char32_t value = 0;
  char32_t min = 0;
  // 0xC0 and 0xC1 could only start overlong forms, so they fall through to the failure branch with
  // stray continuation bytes.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2, value = b0 & 0x1Fu, min = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3, value = b0 & 0x0Fu, min = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4, value = b0 & 0x07u, min = 0x10000;
  } else {
    return 0;
  }
  if (text.size() - at < len) return 0;
  for (size_t i = 1; i < len; ++i) {
    const uint8_t b = byte(at + i);
    if ((b & 0xC0) != 0x80) return 0;
    // Each continuation byte adds six bits: C3 A9 starts as 3, then (3 << 6) | 0x29 gives 0xE9.
    value = (value << 6) | (b & 0x3Fu);
  }
  // The first byte alone can't rule these out: E0 80 80 decodes to 0, below 0x800, and F4 90 80 80
  // to 0x110000.
  if (value < min || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  *cp = value;
  return len;
}

size_t FirstInvalidUtf8(std::string_view text) {
  size_t at = 0;
  while (at < text.size()) {
    char32_t cp = 0;
    const size_t len = DecodeUtf8(text, at, &cp);
    if (len == 0) return at;
    at += len;
  }
  return at;
}

// Does not check cp: the caller must rule out surrogates and values past 0x10FFFF, as the writer
// does for a Char.
void AppendUtf8(std::string& out, char32_t cp) {
  const auto put = [&](uint32_t b) { out.push_back(static_cast<char>(static_cast<uint8_t>(b))); };
  const auto c = static_cast<uint32_t>(cp);
  if (c < 0x80) {
    put(c);
  } else if (c < 0x800) {
    put(0xC0 | (c >> 6)), put(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    // For example, 0x20AC becomes E2 82 AC.
    put(0xE0 | (c >> 12)), put(0x80 | ((c >> 6) & 0x3F)), put(0x80 | (c & 0x3F));
  } else {
    put(0xF0 | (c >> 18)), put(0x80 | ((c >> 12) & 0x3F)), put(0x80 | ((c >> 6) & 0x3F)), put(0x80 | (c & 0x3F));
  }
}

}  // namespace qm::nrbf::wire

namespace qm::nrbf {

// The limit counts output bytes, escapes included; the last character and the dots may run past
// it.
std::string Printable(std::string_view text, size_t limit) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<uint8_t>(text[i]);
    if (out.size() >= limit && (c & 0xC0) != 0x80) {  // cut between characters
      out += "...";
      break;
    }
    // The writer puts this text between single quotes, so a quote inside is escaped too. Bytes
    // from 0x80 up pass unchanged.
    if (c < 0x20 || c == 0x7F || c == '\'' || c == '\\') {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", c);
      out += buf;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

}  // namespace qm::nrbf
