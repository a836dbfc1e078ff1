#pragma once

// Writes one JSON value, normally an object, as a single line with no spaces, the way the tools
// print their events:
//
//   {"event":"dayEnd","day":1,"shops":[{"id":1}]}
//
// Commas and colons go in by themselves and keys stay in the order they were written. The line
// is built in memory without a trailing newline; Clear() makes the writer ready for the next.
// Calls out of order (a value in an object without a key, an unbalanced End, a second value at
// the top) are bugs in the caller and throw std::logic_error.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qm::json {

class LineWriter {
 public:
  LineWriter& BeginObject();
  LineWriter& EndObject();
  LineWriter& BeginArray();
  LineWriter& EndArray();
  LineWriter& Key(std::string_view key);

  // UTF-8 goes through as is; '"', '\\' and control characters are escaped. Bytes that are not
  // valid UTF-8 are written as U+FFFD so that the line always stays valid JSON.
  LineWriter& String(std::string_view value);
  LineWriter& Int(int64_t value);
  LineWriter& Bool(bool value);
  LineWriter& Null();
  // "%.9g", enough digits to read back as the same float. NaN and infinities are written as null.
  LineWriter& Float(float value);

  const std::string& str() const { return out_; }
  void Clear();

 private:
  struct Level {
    bool object;
    bool empty;
  };

  void BeforeValue();
  void AfterValue();
  void Escaped(std::string_view text);

  std::string out_;
  std::vector<Level> levels_;
  bool afterKey_ = false;
  bool done_ = false;  // a whole value has been written at the top
};

}  // namespace qm::json
