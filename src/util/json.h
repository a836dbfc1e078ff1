#pragma once

// A small, strict JSON reader for the game's authored data files.
//
// Parse() accepts exactly RFC 8259 JSON in UTF-8 and nothing more: no comments, no trailing
// commas, no NaN, no byte order mark. On top of that it rejects duplicate keys within one object
// and nesting deeper than 64 levels (or a caller's lower limit). Every value remembers where it
// starts (line and column) and its JSON pointer, so that whoever reads the tree can point at the
// exact place that is wrong.
//
// Numbers keep their source text: a float field is converted from that text in one rounding
// step, and a 64-bit integer from its digits, never through a double.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace qm::json {

enum class Kind { Null, Bool, Number, String, Array, Object };

namespace detail {
class Parser;
class PathTable;

// Length (1 to 4) of the well-formed UTF-8 sequence that starts at text[at], or 0 if the bytes
// there are not one: stray continuation bytes, truncated sequences, overlong forms, UTF-16
// surrogates and anything past U+10FFFF are all malformed. Stores the code point in *cp.
std::size_t DecodeUtf8(std::string_view text, std::size_t at, char32_t* cp);

// Appends at most `limit` characters of text to out, escaping whatever would break a one-line
// message (and '"' and '\\' if escapeQuotes). Returns whether the text was cut.
bool AppendOneLine(std::string& out, std::string_view text, std::size_t limit, bool escapeQuotes);
}  // namespace detail

class Value {
 public:
  using Member = std::pair<std::string, Value>;

  // A null value that belongs to no document (pointer "", line and column 0).
  Value() = default;

  Kind kind() const { return kind_; }
  bool isNull() const { return kind_ == Kind::Null; }
  bool isBool() const { return kind_ == Kind::Bool; }
  bool isNumber() const { return kind_ == Kind::Number; }
  bool isString() const { return kind_ == Kind::String; }
  bool isArray() const { return kind_ == Kind::Array; }
  bool isObject() const { return kind_ == Kind::Object; }

  // The accessors below throw std::logic_error when called on a value of another kind; check
  // kind() first (the typed readers in json_read.h do).
  bool boolean() const;
  // String: the decoded UTF-8 value. Number: the number exactly as written in the source.
  const std::string& text() const;
  const std::vector<Value>& items() const;
  // In source order.
  const std::vector<Member>& members() const;
  // The member's value, or nullptr if the object has no such key.
  const Value* find(std::string_view key) const;

  // JSON pointer (RFC 6901) of this value in its document: "" for the root, "/paths/0/x" below
  // it, with '~' written as "~0" and '/' as "~1" inside keys.
  const std::string& pointer() const;
  // Where the value starts, 1-based. Columns count characters, not bytes.
  int line() const { return line_; }
  int column() const { return column_; }

 private:
  friend class detail::Parser;

  Kind kind_ = Kind::Null;
  bool bool_ = false;
  int line_ = 0;
  int column_ = 0;
  uint32_t path_ = 0;  // this value's entry in paths_
  std::variant<std::monostate, std::string, std::vector<Value>, std::vector<Member>> data_;
  // One table for the whole document, where each value only adds its own key or index: the
  // pointers cost memory in proportion to the document, however deep or wide it is.
  std::shared_ptr<const detail::PathTable> paths_;
};

struct ParseError : std::runtime_error {
  // What is wrong, for readers that put the limits above in words of their own.
  enum class Reason { Syntax, DuplicateKey, TooDeep };

  // what() is "line L, column C: <problem>".
  ParseError(int atLine, int atColumn, const std::string& problem, Reason why = Reason::Syntax,
             std::string repeatedKey = {});
  int line;
  int column;
  Reason reason;
  std::string key;  // the decoded key that appears twice, for DuplicateKey
};

// The deepest nesting of arrays and objects Parse() allows.
inline constexpr int kMaxDepth = 64;

// Throws ParseError for anything that is not a single well-formed JSON document. A reader whose
// documents nest less deeply may lower the limit, so that it is met where the text goes too deep
// (the first array or object past maxDepth), before whatever else is wrong further on; maxDepth
// is 1 to kMaxDepth.
Value Parse(std::string_view text, int maxDepth = kMaxDepth);

// Echoes text from a data file inside a one-line message: in double quotes, with quotes,
// backslashes, control and line-breaking characters escaped, cut after 60 characters.
std::string Quote(std::string_view text);

}  // namespace qm::json
