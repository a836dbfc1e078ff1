#pragma once

// Typed, strict reading of data files on top of json.h.
//
// Everything that is wrong with a file ends in one DataError whose message is a single line
// naming the file, the JSON pointer of the offending value and what was expected there:
//
//   maps/harbor.json: /shops/2/kind: unknown shop kind "Bakery" (expected one of: bakery, inn)
//
// Loaders are written as a straight sequence of reads; the first problem throws, so nothing is
// ever half-loaded.

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "util/json.h"

namespace qm::json {

class DataError : public std::runtime_error {
 public:
  using runtime_error::runtime_error;  // what() is the full one-line message
};

// A parsed file or text together with the name used in its messages.
class Document {
 public:
  // Throws DataError "<file>: cannot read: <reason>" or "<file>: line L, column C: <problem>".
  static Document Load(const std::filesystem::path& file);
  // Same for text that did not come from a file; `name` stands in for the file name.
  static Document FromText(std::string name, std::string_view text);

  const Value& root() const { return root_; }
  const std::string& name() const { return name_; }

  // Throws DataError "<name>: <pointer of at>: <problem>", or "<name>: <problem>" at the root.
  [[noreturn]] void Fail(const Value& at, std::string_view problem) const;

 private:
  Document(std::string name, Value root) : name_(std::move(name)), root_(std::move(root)) {}

  std::string name_;
  Value root_;
};

// Reads the members of one object. Every key has to be asked for through Required or Optional
// before Finish, except "editor", which any object may carry for the map editor's own notes.
class ObjectReader {
 public:
  // Fails with "expected an object" unless v is one.
  ObjectReader(const Document& doc, const Value& v);

  // Fails on the object with "missing key \"<key>\"" when absent.
  const Value& Required(std::string_view key);
  // nullptr when absent.
  const Value* Optional(std::string_view key);
  // Fails on the first member nobody asked for: "unknown key \"<key>\"" followed by the keys
  // that were asked for, which catches most typos.
  void Finish();

  const Document& doc() const { return *doc_; }
  const Value& value() const { return *value_; }

 private:
  const Value* Take(std::string_view key);

  const Document* doc_;
  const Value* value_;
  std::vector<bool> taken_;         // per member, in source order
  std::vector<std::string> asked_;  // for the unknown-key message
};

// Conversions. Each fails on the value, saying what was expected and what was found.
bool ReadBool(const Document& doc, const Value& v);
std::string ReadString(const Document& doc, const Value& v);
// null reads as nullopt.
std::optional<std::string> ReadNullableString(const Document& doc, const Value& v);
// Integer text only: "1.0" and "1e3" are not integers. Exact for every value in range.
int32_t ReadInt32(const Document& doc, const Value& v);
int64_t ReadInt64(const Document& doc, const Value& v);
// Any number, rounded once from its decimal text to the nearest float (or double). Numbers too
// small for the type read as zero; numbers too large fail.
float ReadFloat(const Document& doc, const Value& v);
double ReadDouble(const Document& doc, const Value& v);
const std::vector<Value>& ReadArray(const Document& doc, const Value& v);

namespace detail {
[[noreturn]] void FailEnum(const Document& doc, const Value& v, std::string_view what, const std::string& names);
}

// Reads an enumeration by its exact name from a table of (name, value) pairs. Fails with
// "unknown <what> \"X\" (expected one of: A, B, C)".
template <class E>
E ReadEnum(const Document& doc, const Value& v, std::string_view what,
           std::span<const std::pair<std::string_view, E>> table) {
  if (v.isString()) {
    for (const auto& [name, value] : table) {
      if (name == v.text()) return value;
    }
  }
  std::string names;
  for (const auto& entry : table) {
    if (!names.empty()) names += ", ";
    names += entry.first;
  }
  detail::FailEnum(doc, v, what, names);
}

// The same for tables declared as arrays, so that E is deduced.
template <class E, std::size_t N>
E ReadEnum(const Document& doc, const Value& v, std::string_view what,
           const std::array<std::pair<std::string_view, E>, N>& table) {
  return ReadEnum<E>(doc, v, what, std::span<const std::pair<std::string_view, E>>(table));
}
template <class E, std::size_t N>
E ReadEnum(const Document& doc, const Value& v, std::string_view what,
           const std::pair<std::string_view, E> (&table)[N]) {
  return ReadEnum<E>(doc, v, what, std::span<const std::pair<std::string_view, E>>(table));
}

}  // namespace qm::json
