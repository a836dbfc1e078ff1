/*
 * Appends little-endian numbers, length-prefixed strings and whole records to one growing byte
 * vector, each call returning the stream so that records chain in the order they are written.
 * Nothing is checked: the caller numbers the ids, supplies the values or elements that a class or
 * array record announces, and closes the stream with end(). FromHex makes the same kind of vector
 * from hex text.
 */
#pragma once
// Builds streams byte by byte for tests, in the words of the format's records.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace qm::nrbf::testing {

class Stream {
 public:
  Stream& u8(uint8_t b) {
    bytes.push_back(b);
    return *this;
  }
  Stream& u8s(std::initializer_list<uint8_t> bs) {
    bytes.insert(bytes.end(), bs.begin(), bs.end());
    return *this;
  }
  Stream& i32(int32_t v) {
    // Converted to unsigned first, so that a negative value shifts as its two's complement bits:
    // -1 gives FF FF FF FF.
    for (int i = 0; i < 4; ++i) u8(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
    return *this;
  }
  Stream& i64(int64_t v) {
    for (int i = 0; i < 8; ++i) u8(static_cast<uint8_t>(static_cast<uint64_t>(v) >> (8 * i)));
    return *this;
  }
  Stream& raw(std::string_view s) {
    bytes.insert(bytes.end(), s.begin(), s.end());
    return *this;
  }
  // LengthPrefixedString.
  Stream& str(std::string_view s) {
    auto n = static_cast<uint32_t>(s.size());
    // The loop body runs at least once, so an empty string still gets its length byte 0. 300 gives
    // AC 02.
    do {
      const auto low = static_cast<uint8_t>(n & 0x7F);
      n >>= 7;
      u8(n != 0 ? static_cast<uint8_t>(low | 0x80) : low);
    } while (n != 0);
    return raw(s);
  }

  Stream& header(int32_t root = 1) { return u8(0).i32(root).i32(-1).i32(1).i32(0); }
  Stream& library(int32_t id, std::string_view name = "Lib") { return u8(12).i32(id).str(name); }
  Stream& string(int32_t id, std::string_view s) { return u8(6).i32(id).str(s); }
  Stream& ref(int32_t id) { return u8(9).i32(id); }
  Stream& null() { return u8(10); }
  Stream& end() { return u8(11); }
  // ClassWithMembersAndTypes whose members are all Int32 (values follow).
  Stream& intClass(int32_t id, std::string_view name, std::initializer_list<std::string_view> members,
                   int32_t lib = 2) {
    u8(5).i32(id).str(name).i32(static_cast<int32_t>(members.size()));
    for (std::string_view m : members) str(m);
    // The type codes of all members come before their extra data: 0 (primitive) for each member,
    // then 8 (Int32) for each.
    for (size_t i = 0; i < members.size(); ++i) u8(0);
    for (size_t i = 0; i < members.size(); ++i) u8(8);
    return i32(lib);
  }
  // ClassWithMembersAndTypes whose members are all Object (each value a record).
  Stream& objectClass(int32_t id, std::string_view name, std::initializer_list<std::string_view> members,
                      int32_t lib = 2) {
    u8(5).i32(id).str(name).i32(static_cast<int32_t>(members.size()));
    for (std::string_view m : members) str(m);
    // Object members have no extra data, so the library id follows the codes directly.
    for (size_t i = 0; i < members.size(); ++i) u8(2);
    return i32(lib);
  }
  // BinaryArray, Single, rank 1, of a class of library `lib` (elements follow).
  Stream& classArray(int32_t id, int32_t length, std::string_view element, int32_t lib = 2) {
    return u8(7).i32(id).u8(0).i32(1).i32(length).u8(4).str(element).i32(lib);
  }

  std::vector<uint8_t> bytes;
};

inline std::vector<uint8_t> FromHex(std::string_view hex) {
  std::vector<uint8_t> out;
  // Takes digits and lower-case letters; an upper-case letter would give a wrong value.
  const auto digit = [](char c) { return static_cast<uint8_t>(c <= '9' ? c - '0' : c - 'a' + 10); };
  // Spaces and newlines may stand between pairs, not inside one. A single character left at the
  // end is not read.
  for (size_t i = 0; i + 1 < hex.size();) {
    if (hex[i] == ' ' || hex[i] == '\n') {
      ++i;
      continue;
    }
    out.push_back(static_cast<uint8_t>(digit(hex[i]) << 4 | digit(hex[i + 1])));
    i += 2;
  }
  return out;
}

}  // namespace qm::nrbf::testing
