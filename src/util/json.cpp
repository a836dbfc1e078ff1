// The JSON parser: the pointer table of a document, UTF-8 and escapes, numbers kept as text,
// duplicate keys and nesting limits, and the error messages with line and column.
//
// Contents:
//   PathTable
//   UTF-8 and text helpers
//   Parser
//   Value
//   Messages

#include "util/json.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdint>
#include <mutex>
#include <numeric>
#include <unordered_map>

namespace qm::json {

namespace detail {

// ---- PathTable ----

// The JSON pointers of one document. Entry 0 is the root; every other entry names its parent's
// entry and ends its own segment (an escaped key or an array index) in one string where the
// segments sit back to back. The full text of a pointer is put together when somebody asks for
// it, usually for a message, and kept from then on.
class PathTable {
 public:
  // Entry 0 ends at offset 0, so the first real entry finds its segment's start in the same way as
  // the later ones, by looking at the entry before it.
  PathTable() { entries_.push_back({0, 0}); }
  PathTable(const PathTable&) = delete;
  PathTable& operator=(const PathTable&) = delete;

  // The parser appends the new segment to segments() and then calls Add.
  std::string& segments() { return segments_; }
  // Must follow each segment's append at once, with nothing else appended between, because the
  // segment's end is read off the current size of segments_. For {"a":[7]} the segments become
  // "a0" and the entries {0,0}, {0,1}, {1,2}; Pointer(2) then walks 2, 1 and builds "/a/0".
  uint32_t Add(uint32_t parent) {
    entries_.push_back({parent, segments_.size()});
    return static_cast<uint32_t>(entries_.size() - 1);
  }

  // Const for callers, yet it fills the cache built_, hence the mutable members and the lock.
  // Add() and segments() take no lock: the parser makes its last entry before Run() returns the
  // tree.
  const std::string& Pointer(uint32_t entry) const {
    static const std::string root;
    if (entry == 0) return root;
    const std::lock_guard<std::mutex> lock(mutex_);
    auto [it, added] = built_.try_emplace(entry);
    if (added) {
      std::vector<uint32_t> chain;  // one entry per level, so at most 65
      for (uint32_t e = entry; e != 0; e = entries_[e].parent) chain.push_back(e);
      for (auto e = chain.rbegin(); e != chain.rend(); ++e) {
        // The start comes from the entry numbered one lower, which need not be the parent. The
        // chain leaves out entry 0, so the subtraction can't wrap.
        const std::size_t begin = entries_[*e - 1].end;
        it->second.append(1, '/').append(segments_, begin, entries_[*e].end - begin);
      }
    }
    return it->second;
  }

 private:
  struct Entry {
    uint32_t parent;
    std::size_t end;  // the segment starts where the previous entry's ends
  };
  std::vector<Entry> entries_;
  std::string segments_;
  mutable std::mutex mutex_;
  mutable std::unordered_map<uint32_t, std::string> built_;  // node-based: references stay valid
};

// ---- UTF-8 and text helpers ----

std::size_t DecodeUtf8(std::string_view text, std::size_t at, char32_t* cp) {
  const std::size_t left = text.size() - at;
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
  auto continuation = [&](std::size_t i) { return (byte(i) & 0xC0U) == 0x80U; };
  // Read without a bounds check, so `at` must be less than text.size(); the callers here test for
  // the end first.
  const unsigned lead = byte(0);
  if (lead < 0x80U) {
    *cp = lead;
    return 1;
  }
  std::size_t length = 0;
  unsigned low = 0x80U;   // allowed range of the second byte, which rules out overlong forms,
  unsigned high = 0xBFU;  // surrogates and code points past U+10FFFF
  // Leads C0 and C1 could only start overlong forms of ASCII, and F5 and above would pass
  // U+10FFFF; together with stray continuation bytes they fall through to the 0 below.
  if (lead >= 0xC2U && lead <= 0xDFU) {
    length = 2;
  } else if (lead >= 0xE0U && lead <= 0xEFU) {
    length = 3;
    // E0 followed by less than A0 would encode a value below U+0800, which fits in two bytes; ED
    // followed by more than 9F would land in the surrogates D800 to DFFF.
    if (lead == 0xE0U) low = 0xA0U;
    if (lead == 0xEDU) high = 0x9FU;
  } else if (lead >= 0xF0U && lead <= 0xF4U) {
    length = 4;
    if (lead == 0xF0U) low = 0x90U;
    if (lead == 0xF4U) high = 0x8FU;
  } else {
    return 0;
  }
  // The length test has to come first, since it is what makes byte(1) and the loop's later reads
  // stay inside the text.
  if (left < length || byte(1) < low || byte(1) > high) return 0;
  // Keeps the payload bits of the lead: the mask is 1F, 0F or 07 for lengths 2, 3 and 4. For E2 82
  // AC the value goes 2, then 0x82, then 0x20AC.
  char32_t value = lead & (0xFFU >> (length + 1));
  for (std::size_t i = 1; i < length; ++i) {
    if (!continuation(i)) return 0;
    value = (value << 6) | (byte(i) & 0x3FU);
  }
  *cp = value;
  return length;
}

namespace {

// The first keys of an object are checked for duplicates as they come, by a plain scan; the
// keys of bigger objects are sorted once the object is complete, so that a huge one stays
// n log n.
constexpr std::size_t kScanLimit = 16;

bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
// Wider than any JSON token on purpose of its callers: it takes in a whole run such as "nullx" or
// "12abc", so that the run is rejected and echoed in one piece.
bool IsWordChar(unsigned char c) { return IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }

// Lines and columns are reported as int, but an input just under 4 GiB can hold more than INT_MAX
// characters; such positions stick at INT_MAX instead of turning negative.
int ClampToInt(std::size_t n) { return n > INT_MAX ? INT_MAX : static_cast<int>(n); }

// Uses the lowest four bits only, so callers can pass a shifted value without masking it.
char HexDigit(unsigned v) { return "0123456789ABCDEF"[v & 0xFU]; }

// Four digits up to U+FFFF and six above it: a line feed gives "U+000A", and 0x1F600 gives
// "U+01F600".
std::string CodePointName(char32_t cp) {
  std::string out = "U+";
  const int digits = cp > 0xFFFFU ? 6 : 4;
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) {
    out += HexDigit(static_cast<unsigned>(cp >> shift));
  }
  return out;
}

// Does not check cp, so the caller must have ruled out surrogates and values past U+10FFFF. U+00E9
// becomes C3 A9: 0xE9 >> 6 is 3, and the low six bits are 0x29.
void AppendUtf8(std::string& out, char32_t cp) {
  auto put = [&](unsigned v) { out += static_cast<char>(static_cast<unsigned char>(v)); };
  if (cp < 0x80U) {
    put(cp);
  } else if (cp < 0x800U) {
    put(0xC0U | (cp >> 6));
    put(0x80U | (cp & 0x3FU));
  } else if (cp < 0x10000U) {
    put(0xE0U | (cp >> 12));
    put(0x80U | ((cp >> 6) & 0x3FU));
    put(0x80U | (cp & 0x3FU));
  } else {
    put(0xF0U | (cp >> 18));
    put(0x80U | ((cp >> 12) & 0x3FU));
    put(0x80U | ((cp >> 6) & 0x3FU));
    put(0x80U | (cp & 0x3FU));
  }
}

// Characters that would break a message across lines, or are invisible or reorder the text
// around them when echoed to a terminal.
bool NeedsEscapeInMessage(char32_t cp) {
  return cp < 0x20U || cp == 0x7FU || (cp >= 0x80U && cp <= 0x9FU) || (cp >= 0x200BU && cp <= 0x200FU) ||
         (cp >= 0x2028U && cp <= 0x202EU) || (cp >= 0x2060U && cp <= 0x2069U) || cp == 0xFEFFU;
}

// Works in one pass, so the '~' of an escape it has just written is not escaped again: "a/b~"
// becomes "a~1b~0". After this a '/' in a finished pointer can only be a separator.
void AppendPointerSegment(std::string& out, std::string_view key) {
  for (char c : key) {
    if (c == '~') {
      out += "~0";
    } else if (c == '/') {
      out += "~1";
    } else {
      out += c;
    }
  }
}

// The limit counts bytes, which is why the text must be ASCII: a cut inside a longer UTF-8
// sequence would put malformed text into the message.
std::string Cut(std::string_view ascii, std::size_t limit) {
  if (ascii.size() <= limit) return std::string(ascii);
  return std::string(ascii.substr(0, limit)) + "...";
}

}  // namespace

// ---- Parser ----

class Parser {
 public:
  // Holds a view, so the text has to stay alive until Run() returns; the values copy what they
  // keep. The position is never rewound, so one Parser serves for one Run().
  Parser(std::string_view text, int maxDepth) : text_(text), maxDepth_(maxDepth) {}

  Value Run() {
    // The limit also covers the 32-bit member numbers in CheckLaterKeys. Comparing as uint64_t
    // keeps the shift valid where size_t has 32 bits.
    if (static_cast<uint64_t>(text_.size()) >= (uint64_t{1} << 32)) {
      Fail("input too large (4 GiB or more)");
    }
    // Without this test the mark would still be refused, but only as an unexpected character
    // U+FEFF where a value should start.
    if (text_.substr(0, 3) == "\xEF\xBB\xBF") {
      Fail("the input starts with a byte order mark (save the file as UTF-8 without one)");
    }
    SkipWhitespace();
    if (AtEnd()) Fail("empty input");
    Value root;
    // The root keeps path_ 0, the table's root entry; its children get their table from
    // SetIndexPath and SetKeyPath.
    root.paths_ = paths_;
    ParseValue(root, 0);
    SkipWhitespace();
    if (!AtEnd()) Expected("end of input after the document");
    return root;
  }

 private:
  using Member = Value::Member;

  struct Pos {
    int line;
    int column;
  };

  bool AtEnd() const { return pos_ >= text_.size(); }
  unsigned char Peek() const { return static_cast<unsigned char>(text_[pos_]); }
  bool PeekIs(char c) const { return !AtEnd() && text_[pos_] == c; }
  bool PeekDigit() const { return !AtEnd() && IsDigit(Peek()); }

  // The column is the bytes since the line start, less the continuation bytes, plus 1. In the line
  // "é" x, quotes included, the x is at byte 5 with one extra byte, so its column is 5 - 0 - 1 + 1
  // = 5.
  Pos Here() const { return {ClampToInt(line_), ClampToInt(pos_ - lineStart_ - extraBytesOnLine_ + 1)}; }

  [[noreturn]] void Fail(Pos at, const std::string& problem, ParseError::Reason why = ParseError::Reason::Syntax,
                         std::string key = {}) const {
    throw ParseError(at.line, at.column, problem, why, std::move(key));
  }
  [[noreturn]] void Fail(const std::string& problem) const { Fail(Here(), problem); }
  [[noreturn]] void Expected(const char* what) const {
    Fail(std::string("expected ") + what + ", found " + DescribeHere());
  }

  // What sits at the current position, for "expected X, found Y".
  std::string DescribeHere() const {
    if (AtEnd()) return "end of input";
    const unsigned char c = Peek();
    if (c == '/' && pos_ + 1 < text_.size() && (text_[pos_ + 1] == '/' || text_[pos_ + 1] == '*')) {
      return "a comment (comments are not allowed)";
    }
    if (c > 0x20U && c < 0x7FU) return std::string("'") + static_cast<char>(c) + "'";
    char32_t cp = 0;
    if (DecodeUtf8(text_, pos_, &cp) == 0) {
      return std::string("byte 0x") + HexDigit(c >> 4U) + HexDigit(c) + " (not valid UTF-8)";
    }
    if (NeedsEscapeInMessage(cp) || cp == 0x20U) return "character " + CodePointName(cp);
    std::string out = "'";
    AppendUtf8(out, cp);
    return out + "' (" + CodePointName(cp) + ")";
  }

  [[noreturn]] void TooDeep() const {
    Fail(Here(), "nesting deeper than " + std::to_string(maxDepth_) + " levels", ParseError::Reason::TooDeep);
  }

  // The only place where the line number moves, because strings refuse raw line breaks. A '\r' is
  // skipped like a blank, so "\r\n" counts as one line break. line_, lineStart_ and
  // extraBytesOnLine_ have to change together, or Here() gives wrong columns.
  void SkipWhitespace() {
    while (!AtEnd()) {
      const char c = text_[pos_];
      if (c == ' ' || c == '\t' || c == '\r') {
        ++pos_;
      } else if (c == '\n') {
        ++pos_;
        ++line_;
        lineStart_ = pos_;
        extraBytesOnLine_ = 0;
      } else {
        break;
      }
    }
  }

  // `out` arrives with its path already set; `depth` is the number of arrays and objects
  // around it. The recursion is bounded by maxDepth_ whatever the input.
  void ParseValue(Value& out, int depth) {
    // Taken before the branches below move the position, so that the value records its first
    // character.
    const Pos start = Here();
    out.line_ = start.line;
    out.column_ = start.column;
    if (AtEnd()) Expected("a value");
    const unsigned char c = Peek();
    if (c == '{') {
      ParseObject(out, depth + 1);
    } else if (c == '[') {
      ParseArray(out, depth + 1);
    } else if (c == '"') {
      out.kind_ = Kind::String;
      out.data_ = ParseString();
    } else if (c == '-' || c == '+' || c == '.' || IsDigit(c)) {
      // A leading '+' or '.' can't start a JSON number, but ParseNumber has a message that names
      // the mistake.
      ParseNumber(out);
    } else if (IsWordChar(c)) {
      ParseWord(out);
    } else {
      Expected("a value");
    }
  }

  // Run() turns away inputs of 4 GiB or more and every value takes at least one byte of input,
  // so the path entries can be numbered in 32 bits.
  void SetIndexPath(Value& child, const Value& parent, std::size_t index) {
    std::string& segments = paths_->segments();
    // The largest 64-bit index has 20 digits, so to_chars can't run out of room and its error code
    // needs no check.
    char digits[24];
    const auto written = std::to_chars(digits, digits + sizeof digits, index);
    segments.append(digits, written.ptr);
    child.paths_ = paths_;
    child.path_ = paths_->Add(parent.path_);
  }

  // Has to run before the child itself is parsed: the child's own elements and members take
  // child.path_ as their parent.
  void SetKeyPath(Value& child, const Value& parent, std::string_view key) {
    AppendPointerSegment(paths_->segments(), key);
    child.paths_ = paths_;
    child.path_ = paths_->Add(parent.path_);
  }

  void ParseArray(Value& out, int depth) {
    // The container counts itself, scalars don't. With maxDepth 1, [1] is accepted and [[1]] fails
    // at column 2; the test comes before the bracket is consumed so that the error points at it.
    if (depth > maxDepth_) TooDeep();
    ++pos_;
    out.kind_ = Kind::Array;
    auto& items = out.data_.emplace<std::vector<Value>>();
    SkipWhitespace();
    if (PeekIs(']')) {
      ++pos_;
      return;
    }
    for (;;) {
      // The reference holds through the nested ParseValue call, since items grows again only in
      // the next round.
      Value& item = items.emplace_back();
      SetIndexPath(item, out, items.size() - 1);
      ParseValue(item, depth);
      SkipWhitespace();
      if (PeekIs(',')) {
        ++pos_;
        SkipWhitespace();
        // Checked here for a clearer message; ParseValue would otherwise complain about a missing
        // value at the ']'.
        if (PeekIs(']')) Fail("trailing comma before ']'");
      } else if (PeekIs(']')) {
        ++pos_;
        return;
      } else {
        Expected("',' or ']' after an array element");
      }
    }
  }

  void ParseObject(Value& out, int depth) {
    if (depth > maxDepth_) TooDeep();
    ++pos_;
    out.kind_ = Kind::Object;
    auto& members = out.data_.emplace<std::vector<Member>>();
    SkipWhitespace();
    if (PeekIs('}')) {
      ++pos_;
      return;
    }
    // Element i belongs to member kScanLimit + i, which CheckLaterKeys uses to find its way back
    // to a position.
    std::vector<Pos> laterKeys;  // where the keys past the first kScanLimit are
    for (;;) {
      if (!PeekIs('"')) {
        Expected(members.empty() ? "a string key or '}'" : "a string key after ','");
      }
      const Pos keyPos = Here();
      std::string key = ParseString();
      if (members.size() < kScanLimit) {
        for (const Member& m : members) {
          if (m.first == key) Fail(keyPos, "duplicate key " + Quote(key), ParseError::Reason::DuplicateKey, key);
        }
      } else {
        laterKeys.push_back(keyPos);
      }
      SkipWhitespace();
      if (!PeekIs(':')) Expected("':' after an object key");
      ++pos_;
      SkipWhitespace();
      Member& member = members.emplace_back(std::move(key), Value());
      // Reads the key from the member, because the local string has been moved from.
      SetKeyPath(member.second, out, member.first);
      ParseValue(member.second, depth);
      SkipWhitespace();
      if (PeekIs(',')) {
        ++pos_;
        SkipWhitespace();
        if (PeekIs('}')) Fail("trailing comma before '}'");
      } else if (PeekIs('}')) {
        ++pos_;
        if (!laterKeys.empty()) CheckLaterKeys(members, laterKeys);
        return;
      } else {
        Expected("',' or '}' after an object member");
      }
    }
  }

  // Finds duplicates among the keys of a big object by sorting them, and reports the first
  // member in source order that repeats an earlier key, as the plain scan would have.
  void CheckLaterKeys(const std::vector<Member>& members, const std::vector<Pos>& laterKeys) {
    // Sorts member numbers instead of members. Equal keys keep their source order, so in each run
    // of equals all but the first are repeats, and the lowest such number wins. With "a" at 3 and
    // 17 and "b" at 16 and 18, the candidates are 17 and 18, and 17 is reported at laterKeys[1].
    std::vector<uint32_t> order(members.size());
    std::iota(order.begin(), order.end(), 0U);
    std::stable_sort(order.begin(), order.end(),
                     [&](uint32_t a, uint32_t b) { return members[a].first < members[b].first; });
    std::size_t first = members.size();
    for (std::size_t i = 1; i < order.size(); ++i) {
      if (members[order[i]].first == members[order[i - 1]].first) {
        first = std::min<std::size_t>(first, order[i]);
      }
    }
    if (first < members.size()) {
      // The subtraction can't wrap: a repeat among the first kScanLimit members would already have
      // stopped ParseObject.
      Fail(laterKeys[first - kScanLimit], "duplicate key " + Quote(members[first].first),
           ParseError::Reason::DuplicateKey, members[first].first);
    }
  }

  // At the opening quote; returns the decoded text and leaves the position after the closing one.
  std::string ParseString() {
    // Kept so that an unterminated string is reported at its opening quote and not at the end of
    // the input.
    const Pos start = Here();
    ++pos_;
    std::string out;
    for (;;) {
      // Plain ASCII is copied in whole runs; only a quote, a backslash, a control character or a
      // non-ASCII byte leaves the inner loop.
      const std::size_t runStart = pos_;
      while (!AtEnd()) {
        const unsigned char c = Peek();
        if (c == '"' || c == '\\' || c < 0x20U || c >= 0x80U) break;
        ++pos_;
      }
      out.append(text_.substr(runStart, pos_ - runStart));
      if (AtEnd()) Fail(start, "unterminated string");
      const unsigned char c = Peek();
      if (c == '"') {
        ++pos_;
        return out;
      }
      if (c == '\\') {
        ParseEscape(out, start);
      } else if (c == '\n' || c == '\r') {
        Fail("line break in string (missing closing quote?)");
      } else if (c < 0x20U) {
        Fail("unescaped control character " + CodePointName(c) + " in string");
      } else {
        char32_t cp = 0;
        const std::size_t length = DecodeUtf8(text_, pos_, &cp);
        if (length == 0) Fail("invalid UTF-8 in string");
        out.append(text_.substr(pos_, length));
        pos_ += length;
        // Multi-byte characters are accepted only inside strings, so no other place has to add to
        // this count.
        extraBytesOnLine_ += length - 1;
      }
    }
  }

  // Four hex digits at `at`, or -1.
  long Hex4(std::size_t at) const {
    // The first comparison keeps the unsigned subtraction from wrapping when `at` lies past the
    // end. The position does not move; the caller steps over the digits.
    if (at > text_.size() || text_.size() - at < 4) return -1;
    long value = 0;
    for (std::size_t i = at; i < at + 4; ++i) {
      const char c = text_[i];
      long digit = 0;
      if (c >= '0' && c <= '9') {
        digit = c - '0';
      } else if (c >= 'a' && c <= 'f') {
        digit = c - 'a' + 10;
      } else if (c >= 'A' && c <= 'F') {
        digit = c - 'A' + 10;
      } else {
        return -1;
      }
      value = value * 16 + digit;
    }
    return value;
  }

  void ParseEscape(std::string& out, Pos stringStart) {
    const Pos at = Here();
    ++pos_;
    if (AtEnd()) Fail(stringStart, "unterminated string");
    const char c = text_[pos_];
    switch (c) {
      case '"': out += '"'; break;
      case '\\': out += '\\'; break;
      case '/': out += '/'; break;
      case 'b': out += '\b'; break;
      case 'f': out += '\f'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case 'u': {
        const long first = Hex4(pos_ + 1);
        if (first < 0) Fail(at, "invalid \\u escape (expected 4 hex digits)");
        // Copied before the position moves: six bytes from the backslash on, so messages show the
        // escape just as the source spells it.
        const std::string written(text_.substr(pos_ - 1, 6));
        pos_ += 5;
        auto cp = static_cast<char32_t>(first);
        if (cp >= 0xDC00U && cp <= 0xDFFFU) {
          Fail(at, "unpaired surrogate " + written + " in string");
        }
        if (cp >= 0xD800U && cp <= 0xDBFFU) {
          // A missing or malformed second escape gives -1, which the range test below refuses
          // along with values that are no low surrogate.
          const long second = PeekIs('\\') && pos_ + 1 < text_.size() && text_[pos_ + 1] == 'u' ? Hex4(pos_ + 2) : -1;
          if (second < 0xDC00 || second > 0xDFFF) {
            Fail(at, "unpaired surrogate " + written + " in string");
          }
          cp = 0x10000U + ((cp - 0xD800U) << 10) + (static_cast<char32_t>(second) - 0xDC00U);
          pos_ += 6;
        }
        AppendUtf8(out, cp);
        return;
      }
      default:
        if (static_cast<unsigned char>(c) > 0x20U && static_cast<unsigned char>(c) < 0x7FU) {
          Fail(at, std::string("invalid escape '\\") + c + "' in string");
        }
        Fail(at, "invalid escape in string");
    }
    ++pos_;
  }

  void ParseNumber(Value& out) {
    const Pos start = Here();
    const std::size_t begin = pos_;
    // Rescans from the number's start to show the whole token, so 1.2.3 is echoed in full although
    // reading stopped at the second dot. It always throws, and the steps below count on that.
    auto fail = [&](const char* why) {
      std::size_t end = begin;
      while (end < text_.size()) {
        const auto c = static_cast<unsigned char>(text_[end]);
        if (!IsWordChar(c) && c != '.' && c != '+' && c != '-') break;
        ++end;
      }
      std::string problem = "invalid number '" + Cut(text_.substr(begin, end - begin), 40) + "'";
      if (why != nullptr) problem += std::string(" (") + why + ")";
      Fail(start, problem);
    };
    if (PeekIs('+')) fail("a leading '+' is not allowed");
    if (PeekIs('.')) fail("expected a digit before '.'");
    if (PeekIs('-')) {
      ++pos_;
      if (!PeekDigit()) fail("expected a digit after '-'");
    }
    // At least one digit is certain here: ParseValue sends only '-', '+', '.' or a digit, and the
    // first three have been dealt with. A zero must stand alone before the fraction, so 0.5 and -0
    // pass and 012 fails.
    if (PeekIs('0')) {
      ++pos_;
      if (PeekDigit()) fail("leading zeros are not allowed");
    } else {
      while (PeekDigit()) ++pos_;
    }
    if (PeekIs('.')) {
      ++pos_;
      if (!PeekDigit()) fail("expected a digit after '.'");
      while (PeekDigit()) ++pos_;
    }
    if (PeekIs('e') || PeekIs('E')) {
      ++pos_;
      if (PeekIs('+') || PeekIs('-')) ++pos_;
      if (!PeekDigit()) fail("expected a digit in the exponent");
      while (PeekDigit()) ++pos_;
    }
    // Without this, the valid start of 12abc or 1-2 would be taken as the number, and the caller
    // would report the rest as a missing comma or bracket.
    if (!AtEnd() && (IsWordChar(Peek()) || PeekIs('.') || PeekIs('+') || PeekIs('-'))) {
      fail(nullptr);
    }
    out.kind_ = Kind::Number;
    // No conversion and no range check happen here: 1e999 is accepted, and whoever converts the
    // text has to deal with overflow.
    out.data_ = std::string(text_.substr(begin, pos_ - begin));
  }

  void ParseWord(Value& out) {
    const Pos start = Here();
    const std::size_t begin = pos_;
    while (!AtEnd() && IsWordChar(Peek())) ++pos_;
    // The whole run is compared, so "nullx" is not read as null. -Infinity never gets here, as its
    // '-' leads to ParseNumber.
    const std::string_view word = text_.substr(begin, pos_ - begin);
    if (word == "true" || word == "false") {
      out.kind_ = Kind::Bool;
      out.bool_ = word == "true";
      return;
    }
    if (word == "null") {
      out.kind_ = Kind::Null;
      return;
    }
    if (word == "NaN" || word == "Infinity") {
      Fail(start, "invalid literal '" + std::string(word) + "' (NaN and Infinity are not allowed)");
    }
    Fail(start, "invalid literal '" + Cut(word, 40) + "' (expected true, false or null)");
  }

  std::string_view text_;
  int maxDepth_;
  // Writable only through the parser; the values share it as const and keep it alive after the
  // parser is gone.
  std::shared_ptr<PathTable> paths_ = std::make_shared<PathTable>();
  std::size_t pos_ = 0;
  std::size_t line_ = 1;
  std::size_t lineStart_ = 0;
  // UTF-8 continuation bytes between lineStart_ and pos_, so that columns count characters.
  std::size_t extraBytesOnLine_ = 0;
};

}  // namespace detail

// ---- Value ----

namespace {

// A logic_error, unlike ParseError, points to a mistake in the calling code and not in the data.
[[noreturn]] void WrongKind(const char* wanted) {
  throw std::logic_error(std::string("qm::json::Value: not ") + wanted);
}

}  // namespace

bool Value::boolean() const {
  if (kind_ != Kind::Bool) WrongKind("a bool");
  return bool_;
}

const std::string& Value::text() const {
  if (kind_ != Kind::String && kind_ != Kind::Number) WrongKind("a string or number");
  return std::get<std::string>(data_);
}

const std::vector<Value>& Value::items() const {
  if (kind_ != Kind::Array) WrongKind("an array");
  return std::get<std::vector<Value>>(data_);
}

const std::vector<Value::Member>& Value::members() const {
  if (kind_ != Kind::Object) WrongKind("an object");
  return std::get<std::vector<Member>>(data_);
}

const Value* Value::find(std::string_view key) const {
  // A linear scan on every call, and members() throws if this is not an object. Parsed objects
  // have unique keys, so the first match is the only one.
  for (const Member& m : members()) {
    if (m.first == key) return &m.second;
  }
  return nullptr;
}

const std::string& Value::pointer() const {
  static const std::string none;
  // The text lives in the shared table, so the reference stays good as long as some value of the
  // document exists. A default-constructed value has no table and gets the static empty string.
  return paths_ ? paths_->Pointer(path_) : none;
}

ParseError::ParseError(int atLine, int atColumn, const std::string& problem, Reason why, std::string repeatedKey)
    : std::runtime_error("line " + std::to_string(atLine) + ", column " + std::to_string(atColumn) + ": " + problem),
      line(atLine), column(atColumn), reason(why), key(std::move(repeatedKey)) {}

Value Parse(std::string_view text, int maxDepth) {
  // A bad limit is the caller's error, hence not a ParseError. The upper bound also caps how deep
  // ParseValue can recurse.
  if (maxDepth < 1 || maxDepth > kMaxDepth) throw std::invalid_argument("qm::json::Parse: maxDepth out of range");
  return detail::Parser(text, maxDepth).Run();
}

// ---- Messages ----

namespace detail {

bool AppendOneLine(std::string& out, std::string_view text, std::size_t limit, bool escapeQuotes) {
  // Counts source characters, not output bytes: an escape or a malformed byte counts as one. With
  // limit 2, "a", line feed, "b" gives a\n and returns true.
  std::size_t shown = 0;
  std::size_t i = 0;
  while (i < text.size() && shown < limit) {
    char32_t cp = 0;
    std::size_t length = DecodeUtf8(text, i, &cp);
    if (length == 0) {
      // Not from a parsed document (those are valid UTF-8); show the byte.
      const auto b = static_cast<unsigned char>(text[i]);
      out += "\\x";
      out += HexDigit(b >> 4U);
      out += HexDigit(b);
      // Steps over just the one bad byte, so decoding can pick up again at the next one.
      length = 1;
    } else if (escapeQuotes && (cp == '"' || cp == '\\')) {
      out += '\\';
      out += static_cast<char>(cp);
    } else if (cp == '\n') {
      out += "\\n";
    } else if (cp == '\t') {
      out += "\\t";
    } else if (cp == '\r') {
      out += "\\r";
    } else if (NeedsEscapeInMessage(cp)) {
      out += "\\u";
      // Four digits are enough, because the highest code point NeedsEscapeInMessage picks is
      // U+FEFF; a range above U+FFFF added there would lose its top digits here.
      for (int shift = 12; shift >= 0; shift -= 4) {
        out += HexDigit(static_cast<unsigned>(cp >> shift));
      }
    } else {
      out.append(text.substr(i, length));
    }
    i += length;
    ++shown;
  }
  return i < text.size();
}

}  // namespace detail

std::string Quote(std::string_view text) {
  std::string out = "\"";
  const bool cut = detail::AppendOneLine(out, text, 60, true);
  out += '"';
  // The dots go after the closing quote, so they can't be taken for part of the text. Exactly 60
  // characters are shown whole, without dots.
  if (cut) out += "...";
  return out;
}

}  // namespace qm::json
