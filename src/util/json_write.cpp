// LineWriter: one JSON value written as a single compact line, with commas, escapes and numbers as
// the tools print them.

#include "util/json_write.h"

#include <charconv>
#include <cmath>
#include <stdexcept>
#include <system_error>

#include "util/json.h"

namespace qm::json {

namespace {

// Callers run their checks before touching out_ or the flags, so a refused call leaves the line as
// it was.
[[noreturn]] void Misuse(const char* what) { throw std::logic_error(std::string("qm::json::LineWriter: ") + what); }

}  // namespace

// Runs before each value and decides on the comma. In an array the comma goes here; in an object
// Key has already written it, so the value only uses up afterKey_.
void LineWriter::BeforeValue() {
  if (levels_.empty()) {
    if (done_) Misuse("a second value at the top level");
    return;
  }
  Level& level = levels_.back();
  if (level.object) {
    if (!afterKey_) Misuse("a value in an object without a key");
    afterKey_ = false;
    return;
  }
  if (!level.empty) out_ += ',';
  level.empty = false;
}

// The End methods pop their level before calling this, so closing the outermost object or array
// marks the line as done, while closing a nested one does not.
void LineWriter::AfterValue() {
  if (levels_.empty()) done_ = true;
}

LineWriter& LineWriter::BeginObject() {
  BeforeValue();
  out_ += '{';
  // Pushed after BeforeValue, which has to see the enclosing level to place the comma there.
  levels_.push_back({true, true});
  return *this;
}

LineWriter& LineWriter::EndObject() {
  if (levels_.empty() || !levels_.back().object) Misuse("EndObject without an open object");
  // Without this check the line could end in a key with no value, as in {"a":}.
  if (afterKey_) Misuse("EndObject right after a key");
  levels_.pop_back();
  out_ += '}';
  AfterValue();
  return *this;
}

LineWriter& LineWriter::BeginArray() {
  BeforeValue();
  out_ += '[';
  levels_.push_back({false, true});
  return *this;
}

LineWriter& LineWriter::EndArray() {
  // No afterKey_ check is needed: when the innermost level is an array, BeginArray or a nested
  // value has already cleared the flag.
  if (levels_.empty() || levels_.back().object) Misuse("EndArray without an open array");
  levels_.pop_back();
  out_ += ']';
  AfterValue();
  return *this;
}

LineWriter& LineWriter::Key(std::string_view key) {
  if (levels_.empty() || !levels_.back().object) Misuse("a key outside an object");
  if (afterKey_) Misuse("two keys in a row");
  Level& level = levels_.back();
  if (!level.empty) out_ += ',';
  level.empty = false;
  Escaped(key);
  out_ += ':';
  afterKey_ = true;
  return *this;
}

LineWriter& LineWriter::String(std::string_view value) {
  BeforeValue();
  Escaped(value);
  AfterValue();
  return *this;
}

LineWriter& LineWriter::Int(int64_t value) {
  BeforeValue();
  // The longest value, -9223372036854775808, takes 20 characters.
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out_.append(buffer, result.ptr);
  AfterValue();
  return *this;
}

LineWriter& LineWriter::Bool(bool value) {
  BeforeValue();
  out_ += value ? "true" : "false";
  AfterValue();
  return *this;
}

LineWriter& LineWriter::Null() {
  BeforeValue();
  out_ += "null";
  AfterValue();
  return *this;
}

LineWriter& LineWriter::Float(float value) {
  // Comes before BeforeValue because Null makes that call itself; a second one would add a comma
  // in an array or throw in an object.
  if (!std::isfinite(value)) return Null();
  BeforeValue();
  // Same digits as printf's %.9g, but independent of the C locale's decimal point.
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 9);
  out_.append(buffer, result.ptr);
  AfterValue();
  return *this;
}

// Also drops levels left open, so a writer abandoned halfway through a line can be used again.
void LineWriter::Clear() {
  out_.clear();
  levels_.clear();
  afterKey_ = false;
  done_ = false;
}

void LineWriter::Escaped(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out_ += '"';
  std::size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '"' || c == '\\') {
      out_ += '\\';
      out_ += static_cast<char>(c);
      ++i;
    } else if (c < 0x20U) {
      out_ += "\\u00";
      out_ += kHex[c >> 4U];
      out_ += kHex[c & 0xFU];
      ++i;
    } else if (c < 0x80U) {
      out_ += static_cast<char>(c);
      ++i;
    } else {
      char32_t cp = 0;
      const std::size_t length = detail::DecodeUtf8(text, i, &cp);
      if (length == 0) {
        // Replaces a single byte and tries again at the next, so a valid character after a bad
        // byte is kept.
        out_ += "\xEF\xBF\xBD";
        ++i;
      } else {
        out_.append(text.substr(i, length));
        i += length;
      }
    }
  }
  out_ += '"';
}

}  // namespace qm::json
