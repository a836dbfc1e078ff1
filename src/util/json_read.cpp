// Typed reads of JSON values (integers and floats in range, strings, object members), loading
// documents from files and text, and the one-line messages of DataError.

#include "util/json_read.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <memory>
#include <system_error>

namespace qm::json {

namespace {

// Results are at most 63 bytes: 60 from the text and three dots. The cut counts bytes, which is
// fine for number text but would split a multi-byte character in anything else.
std::string Cut(std::string_view ascii) {
  constexpr std::size_t kLimit = 60;
  if (ascii.size() <= kLimit) return std::string(ascii);
  return std::string(ascii.substr(0, kLimit)) + "...";
}

// The "found ..." half of a message.
std::string Found(const Value& v) {
  switch (v.kind()) {
    case Kind::Null: return "found null";
    case Kind::Bool: return v.boolean() ? "found true" : "found false";
    case Kind::Number: return "found number " + Cut(v.text());
    case Kind::String: return "found string " + Quote(v.text());
    case Kind::Array: return "found an array";
    case Kind::Object: return "found an object";
  }
  return "found something else";
}

[[noreturn]] void FailExpected(const Document& doc, const Value& v, std::string_view what) {
  doc.Fail(v, std::string("expected ") + std::string(what) + ", " + Found(v));
}

// Parses the number's own text straight into T instead of going through a double, so
// 9007199254740993 keeps its last digit. The text test comes first because from_chars would read
// "1.5" as 1 and stop at the dot.
template <class T>
T ReadInteger(const Document& doc, const Value& v, std::string_view rangeProblem) {
  if (!v.isNumber() || v.text().find_first_of(".eE") != std::string::npos) {
    FailExpected(doc, v, "an integer");
  }
  const std::string& text = v.text();
  T out{};
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  // Kept apart from the next test so that 2147483648 read as int32_t is reported as out of range
  // and not as something other than an integer.
  if (ec == std::errc::result_out_of_range) doc.Fail(v, rangeProblem);
  // from_chars succeeds on a leading part of the text, so the end pointer must also have reached
  // the last character.
  if (ec != std::errc() || end != text.data() + text.size()) FailExpected(doc, v, "an integer");
  return out;
}

// Whether a JSON number's magnitude is at least 1, from its text alone. Only asked about
// numbers that do not fit a float or double, to tell overflow (an error) from underflow (zero);
// those are many orders of magnitude away from 1 either way.
bool AtLeastOne(std::string_view text) {
  // Holds the exponent low enough that another step of times ten plus a digit still fits in
  // int64_t, however many exponent digits the text has.
  constexpr int64_t kClamp = int64_t{1} << 50;
  std::size_t i = text.empty() || text[0] != '-' ? 0 : 1;
  int64_t intDigits = 0;
  int64_t firstNonZero = -1;  // position among all mantissa digits
  int64_t digits = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits, ++intDigits) {
    if (firstNonZero < 0 && text[i] != '0') firstNonZero = digits;
  }
  if (i < text.size() && text[i] == '.') {
    for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits) {
      if (firstNonZero < 0 && text[i] != '0') firstNonZero = digits;
    }
  }
  int64_t exponent = 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    const bool negative = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    for (; i < text.size(); ++i) {
      exponent = std::min(exponent * 10 + (text[i] - '0'), kClamp);
    }
    if (negative) exponent = -exponent;
  }
  // A mantissa of zeros is zero whatever its exponent, as in "0e999". Otherwise, for "0.05e400",
  // intDigits is 1, firstNonZero is 2 and the exponent is 400, which gives 399 and so true;
  // "123e-500" gives 3 - 0 - 500 and so false.
  if (firstNonZero < 0) return false;
  // The number is 0.d... times 10^(intDigits - firstNonZero + exponent).
  return intDigits - firstNonZero + exponent > 0;
}

// Follows the same steps as ReadInteger, except that an out-of-range result is not yet a failure:
// from_chars reports numbers that are too large and too small with the same error code.
template <class T>
T ReadFloating(const Document& doc, const Value& v, std::string_view rangeProblem) {
  if (!v.isNumber()) FailExpected(doc, v, "a number");
  const std::string& text = v.text();
  T out{};
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out, std::chars_format::general);
  if (ec == std::errc::result_out_of_range) {
    // The text decides, because out holds no usable value after a range error: "1e999" fails here,
    // while "-1e-999" goes on and becomes negative zero, keeping its sign.
    if (AtLeastOne(text)) doc.Fail(v, rangeProblem);
    return text[0] == '-' ? -T{0} : T{0};
  }
  if (ec != std::errc() || end != text.data() + text.size()) FailExpected(doc, v, "a number");
  if (!std::isfinite(out)) doc.Fail(v, rangeProblem);
  return out;
}

}  // namespace

Document Document::Load(const std::filesystem::path& file) {
  std::string name = file.string();
  auto cannotRead = [&](int error) {
    return DataError(name + ": cannot read: " + std::generic_category().message(error));
  };
  // Cleared so that the ferror branch below cannot report an error left over from before this
  // call; if errno is still 0 there, EIO is used instead.
  errno = 0;
  // The unique_ptr closes the file on every way out, including the throws, and does not call
  // fclose when fopen returned null.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(file.c_str(), "rb"), &std::fclose);
  if (!f) throw cannotRead(errno);
  std::string text;
  char buffer[1 << 16];
  for (;;) {
    // A short count means either the end or an error, and ferror tells them apart after the loop.
    // A file of exactly 65536 bytes takes a second read that returns 0.
    const std::size_t got = std::fread(buffer, 1, sizeof buffer, f.get());
    text.append(buffer, got);
    if (got < sizeof buffer) break;
  }
  if (std::ferror(f.get())) throw cannotRead(errno != 0 ? errno : EIO);
  return FromText(std::move(name), text);
}

Document Document::FromText(std::string name, std::string_view text) {
  try {
    // Parsing finishes before name is moved from, so the handler below can still put the name in
    // its message.
    Value root = Parse(text);
    return Document(std::move(name), std::move(root));
  } catch (const ParseError& e) {
    throw DataError(name + ": " + e.what());
  }
}

// Walks the pointer one segment at a time so that the 60 limit applies to each key and not to the
// whole path. An empty pointer is the root and adds nothing between the name and the problem.
void Document::Fail(const Value& at, std::string_view problem) const {
  std::string message = name_;
  message += ": ";
  const std::string& pointer = at.pointer();
  if (!pointer.empty()) {
    // Keys are echoed from the file: keep them on one line and cut the long ones.
    std::size_t begin = 1;
    for (;;) {
      // For the last segment find returns npos, which min turns into the pointer's size. With
      // "/a/b" the rounds cover [1, 2) and [3, 4), and the second ends the loop.
      const std::size_t end = std::min(pointer.find('/', begin), pointer.size());
      message += '/';
      if (detail::AppendOneLine(message, std::string_view(pointer).substr(begin, end - begin), 60, false)) {
        message += "...";
      }
      if (end == pointer.size()) break;
      begin = end + 1;
    }
    message += ": ";
  }
  message += problem;
  throw DataError(message);
}

// Only the addresses of doc and v are kept, so both must outlive the reader.
ObjectReader::ObjectReader(const Document& doc, const Value& v) : doc_(&doc), value_(&v) {
  if (!v.isObject()) FailExpected(doc, v, "an object");
  // One flag for each member, at the same index as in members(); Take sets them and Finish looks
  // for those still false.
  taken_.assign(v.members().size(), false);
}

// The key is recorded even when the object lacks it, so that the list in Finish also offers
// optional keys that were not used. Asking twice for a key lists it once.
const Value* ObjectReader::Take(std::string_view key) {
  bool known = false;
  for (const std::string& k : asked_) known = known || k == key;
  if (!known) asked_.emplace_back(key);
  const auto& members = value_->members();
  for (std::size_t i = 0; i < members.size(); ++i) {
    // The search stops at the first match, so a later member with the same key would stay unmarked
    // and be refused by Finish.
    if (members[i].first == key) {
      taken_[i] = true;
      return &members[i].second;
    }
  }
  return nullptr;
}

const Value& ObjectReader::Required(std::string_view key) {
  const Value* v = Take(key);
  // An absent member has no value to point at, so the message carries the pointer of the object
  // itself.
  if (v == nullptr) doc_->Fail(*value_, "missing key " + Quote(key));
  return *v;
}

const Value* ObjectReader::Optional(std::string_view key) { return Take(key); }

// Call this after the last read: a key asked for later would still count as unknown here. Members
// are checked in source order and the first leftover throws, so one message names one key.
void ObjectReader::Finish() {
  const auto& members = value_->members();
  for (std::size_t i = 0; i < members.size(); ++i) {
    if (taken_[i] || members[i].first == "editor") continue;
    std::string problem = "unknown key " + Quote(members[i].first);
    if (!asked_.empty()) {
      // Keeps the message short: with 15 keys asked for, the first 12 are listed, followed by ",
      // ...".
      constexpr std::size_t kListed = 12;
      problem += " (known keys: ";
      for (std::size_t k = 0; k < asked_.size() && k < kListed; ++k) {
        if (k > 0) problem += ", ";
        problem += asked_[k];
      }
      if (asked_.size() > kListed) problem += ", ...";
      problem += ")";
    }
    // Failing on the member's value, not on the object, makes the pointer in the message lead to
    // the unknown key.
    doc_->Fail(members[i].second, problem);
  }
}

bool ReadBool(const Document& doc, const Value& v) {
  if (!v.isBool()) FailExpected(doc, v, "true or false");
  return v.boolean();
}

std::string ReadString(const Document& doc, const Value& v) {
  if (!v.isString()) FailExpected(doc, v, "a string");
  return v.text();
}

std::optional<std::string> ReadNullableString(const Document& doc, const Value& v) {
  // Must come before the string test, which would refuse null.
  if (v.isNull()) return std::nullopt;
  if (!v.isString()) FailExpected(doc, v, "a string or null");
  return v.text();
}

int32_t ReadInt32(const Document& doc, const Value& v) {
  return ReadInteger<int32_t>(doc, v, "integer out of range for 32 bits");
}

int64_t ReadInt64(const Document& doc, const Value& v) {
  return ReadInteger<int64_t>(doc, v, "integer out of range for 64 bits");
}

float ReadFloat(const Document& doc, const Value& v) {
  return ReadFloating<float>(doc, v, "number out of range for a 32-bit float");
}

double ReadDouble(const Document& doc, const Value& v) {
  return ReadFloating<double>(doc, v, "number out of range for a 64-bit float");
}

// The result refers into v, so it must not be used after the document that holds v is gone.
const std::vector<Value>& ReadArray(const Document& doc, const Value& v) {
  if (!v.isArray()) FailExpected(doc, v, "an array");
  return v.items();
}

namespace detail {

// ReadEnum comes here after its table gave no match, so a string means an unknown name and
// anything else means the wrong kind of value. Both calls to Fail throw, which is why ReadEnum
// needs no return after this one.
void FailEnum(const Document& doc, const Value& v, std::string_view what, const std::string& names) {
  if (v.isString()) {
    doc.Fail(v, "unknown " + std::string(what) + " " + Quote(v.text()) + " (expected one of: " + names + ")");
  }
  doc.Fail(v, "expected a string for the " + std::string(what) + " (one of: " + names + "), " + Found(v));
}

}  // namespace detail

}  // namespace qm::json
