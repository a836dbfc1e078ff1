// Preferences: reading and writing the preferences file (its text form and checksum below), and the
// durable replacement of files that the preferences and the save storage write through.

#include "engine/runtime/preferences.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/runtime/log.h"

// The preferences file is a small line-based text:
//
//   QuillmarkPreferences 1
//   i KEY 42
//   f KEY 0.75
//   s KEY some%20text
//   end COUNT CRC
//
// One line per value, sorted by key; keys and texts are written with every byte that is '%',
// a space, a control character or DEL as %XX. The last line holds the number of value lines
// and the CRC-32 (hexadecimal) of everything before it, so that a cut or altered file is
// recognised as damaged instead of being half read.

namespace qm {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kHeader = "QuillmarkPreferences 1";

// Holds the one fault hook of the process. It is returned by reference so that
// SetFileWriteFaultForTests can replace it in place; until then it is empty, which
// FileWriteFaultAt takes as "no fault".
std::function<bool(std::string_view)>& WriteFault() {
  static std::function<bool(std::string_view)> fault;
  return fault;
}

std::string ErrnoText(int error) { return std::generic_category().message(error); }

// Table-driven CRC-32: the table, built on the first call, holds the effect of each possible byte,
// so the loop below handles a whole byte per step instead of eight single bits.
uint32_t Crc32(std::string_view bytes) {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      // Shifts one bit out at the low end and folds in the reflected polynomial when that bit was
      // set.
      for (int k = 0; k < 8; ++k) c = (c & 1u) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  // Starting from all ones and inverting at the end belong to the standard CRC-32; an empty text
  // therefore gives 0.
  uint32_t crc = 0xFFFFFFFFu;
  for (const char ch : bytes) crc = table[(crc ^ static_cast<unsigned char>(ch)) & 0xFFu] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

// Makes a key or text fit into one field of one line: "a b%" becomes "a%20b%25". Since no space or
// newline survives, ParseText can cut lines and fields before it unescapes anything.
std::string Escape(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
    // Where char is signed, bytes from 0x80 up would be negative, compare as below the space and
    // index kHex out of range. As unsigned values they are copied unchanged, so UTF-8 text stays
    // readable in the file.
    const auto b = static_cast<unsigned char>(ch);
    if (b == '%' || b <= ' ' || b == 0x7F) {
      out += '%';
      out += kHex[b >> 4];
      out += kHex[b & 0xFu];
    } else {
      out += ch;
    }
  }
  return out;
}

// Accepts upper-case digits only, the form Escape writes; -1 marks anything else, so "%2f" is
// refused by Unescape.
int HexDigit(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  return -1;
}

// The inverse of Escape, with nothing returned when a '%' is not followed by two hex digits.
std::optional<std::string> Unescape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // Both digits must exist: "%2" has size 2, and 0 + 2 >= 2 refuses it before text[i + 2] is
    // read.
    if (i + 2 >= text.size()) return std::nullopt;
    const int hi = HexDigit(text[i + 1]);
    const int lo = HexDigit(text[i + 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  return out;
}

// Succeeds only when the whole text is one number in range: "42x" stops before the x and is
// refused, and so are an empty text, a leading space and a value too large for the type.
// from_chars ignores the locale, so the decimal sign is a point everywhere.
template <class Number>
std::optional<Number> ParseNumber(std::string_view text) {
  Number value{};
  const auto* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end || text.empty()) return std::nullopt;
  return value;
}

// Writes the shortest text that reads back as exactly the same value, so floats survive saving and
// loading unchanged.
template <class Number>
std::string NumberText(Number value) {
  std::array<char, 64> buffer{};
  const auto [ptr, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  return std::string(buffer.data(), ec == std::errc() ? ptr : buffer.data());
}

// Splits at single spaces into exactly `count` fields (fields never contain spaces).
std::optional<std::vector<std::string_view>> Fields(std::string_view line, std::size_t count) {
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  while (true) {
    // Each space ends a field, even an empty one: "s name " gives "s", "name" and "". An empty
    // string value therefore still makes three fields and loads correctly.
    const auto at = line.find(' ', start);
    fields.push_back(line.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) break;
    start = at + 1;
  }
  if (fields.size() != count) return std::nullopt;
  return fields;
}

using Values = std::map<std::string, Preferences::Value, std::less<>>;

// The values of a preferences text, or the reason it is damaged.
std::variant<Values, std::string> ParseText(std::string_view text) {
  if (text.empty() || text.back() != '\n') return std::string("it does not end with a complete line");
  // Searches from before the final newline to find the one that ends the previous line. Everything
  // up to and including that newline is the body; the rest, without its own newline, is the
  // closing line.
  const auto lastStart = text.rfind('\n', text.size() - 2);
  const std::size_t bodySize = lastStart == std::string_view::npos ? 0 : lastStart + 1;
  const std::string_view body = text.substr(0, bodySize);
  const std::string_view last = text.substr(bodySize, text.size() - bodySize - 1);

  const auto end = Fields(last, 3);
  if (!end || (*end)[0] != "end") return std::string("its closing line is missing");
  const auto count = ParseNumber<std::size_t>((*end)[1]);
  const auto crcText = (*end)[2];
  uint32_t crc = 0;
  const auto [ptr, ec] = std::from_chars(crcText.data(), crcText.data() + crcText.size(), crc, 16);
  if (!count || ec != std::errc() || ptr != crcText.data() + crcText.size() || crcText.empty()) {
    return std::string("its closing line is malformed");
  }
  // Checked before any value is read. The sum covers the header, the value lines and their
  // newlines, but not the closing line itself.
  if (Crc32(body) != crc) return std::string("its checksum does not match");

  Values values;
  std::size_t lineNumber = 0;
  std::size_t start = 0;
  while (start < body.size()) {
    // Always finds a newline, because a body that is not empty ends with one.
    const auto stop = body.find('\n', start);
    const std::string_view line = body.substr(start, stop - start);
    start = stop + 1;
    ++lineNumber;
    if (lineNumber == 1) {
      if (line != kHeader) return std::string("it is not a preferences file of this game");
      continue;
    }
    const auto fields = Fields(line, 3);
    const auto bad = "line " + std::to_string(lineNumber) + " is malformed";
    if (!fields) return bad;
    const auto key = Unescape((*fields)[1]);
    // A key may appear once only; a repeated one marks the file as damaged rather than letting one
    // of the values win.
    if (!key || values.contains(*key)) return bad;
    const std::string_view type = (*fields)[0];
    const std::string_view valueText = (*fields)[2];
    if (type == "i") {
      const auto v = ParseNumber<int32_t>(valueText);
      if (!v) return bad;
      values.emplace(*key, *v);
    } else if (type == "f") {
      const auto v = ParseNumber<float>(valueText);
      if (!v) return bad;
      values.emplace(*key, *v);
    } else if (type == "s") {
      auto v = Unescape(valueText);
      if (!v) return bad;
      values.emplace(*key, std::move(*v));
    } else {
      return bad;
    }
  }
  if (lineNumber == 0) return std::string("it has no header");
  // The header is not counted: a header followed by two value lines needs "end 2".
  if (*count != values.size()) return std::string("it holds a different number of values than it says");
  return values;
}

// Builds the form that ParseText accepts. The map's order sorts the lines by key, so equal values
// always give the same bytes.
std::string ToText(const Values& values) {
  std::string body(kHeader);
  body += '\n';
  for (const auto& [key, value] : values) {
    if (const auto* i = std::get_if<int32_t>(&value)) {
      body += "i " + Escape(key) + " " + NumberText(*i);
    } else if (const auto* f = std::get_if<float>(&value)) {
      body += "f " + Escape(key) + " " + NumberText(*f);
    } else {
      body += "s " + Escape(key) + " " + Escape(std::get<std::string>(value));
    }
    body += '\n';
  }
  std::array<char, 16> crc{};
  // A 32-bit value needs at most 8 hex digits, so the buffer of 16 is large enough and the
  // conversion cannot fail.
  const auto [ptr, ec] = std::to_chars(crc.data(), crc.data() + crc.size(), Crc32(body), 16);
  (void)ec;
  return body + "end " + std::to_string(values.size()) + " " + std::string(crc.data(), ptr) + "\n";
}

}  // namespace

// Leaves the store empty when the file is absent, unreadable or damaged; the last two are logged.
// Values are taken over only after the whole text has parsed, so a damaged file never contributes
// some of them.
Preferences::Preferences(std::filesystem::path file) : file_(std::move(file)) {
  std::error_code ec;
  if (!fs::exists(file_, ec)) return;
  std::ifstream in(file_, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A failed open leaves the stream in a failed state and the text empty; catching it here reports
  // a read problem instead of a damaged file.
  if (!in && !in.eof()) {
    DebugHelper::LogWarning("(Preferences) cannot read " + file_.string() + "; starting with no preferences");
    return;
  }
  auto parsed = ParseText(text);
  if (auto* reason = std::get_if<std::string>(&parsed)) {
    DebugHelper::LogWarning("(Preferences) " + file_.string() + " is damaged (" + *reason +
                            "); starting with no preferences");
    return;
  }
  values_ = std::move(std::get<Values>(parsed));
}

bool Preferences::HasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

int32_t Preferences::GetInt(std::string_view key, int32_t defaultValue) const {
  const auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  // The stored type must match exactly. A key that holds a float or a string yields the default
  // here, without conversion; GetFloat and GetString do the same for their types.
  const auto* v = std::get_if<int32_t>(&it->second);
  return v != nullptr ? *v : defaultValue;
}

float Preferences::GetFloat(std::string_view key, float defaultValue) const {
  const auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  const auto* v = std::get_if<float>(&it->second);
  return v != nullptr ? *v : defaultValue;
}

std::string Preferences::GetString(std::string_view key, std::string_view defaultValue) const {
  const auto it = values_.find(key);
  if (it == values_.end()) return std::string(defaultValue);
  const auto* v = std::get_if<std::string>(&it->second);
  return v != nullptr ? *v : std::string(defaultValue);
}

void Preferences::SetInt(std::string_view key, int32_t value) { Set(key, value); }
void Preferences::SetFloat(std::string_view key, float value) { Set(key, value); }
void Preferences::SetString(std::string_view key, std::string_view value) { Set(key, std::string(value)); }

void Preferences::DeleteKey(std::string_view key) {
  const auto it = values_.find(key);
  if (it != values_.end()) values_.erase(it);
}

void Preferences::DeleteAll() { values_.clear(); }

std::optional<Preferences::Value> Preferences::Find(std::string_view key) const {
  const auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

// Replaces the old value whatever its type, so SetString on a key that held an integer makes
// GetInt return its default afterwards. The change stays in memory until Flush.
void Preferences::Set(std::string_view key, Value value) {
  const auto it = values_.find(key);
  if (it != values_.end()) {
    it->second = std::move(value);
  } else {
    values_.emplace(std::string(key), std::move(value));
  }
}

bool Preferences::Flush() {
  std::string error;
  std::error_code ec;
  // The result is not checked here: if the directory is still missing, creating the temporary file
  // fails and that reason is logged.
  if (file_.has_parent_path()) fs::create_directories(file_.parent_path(), ec);
  if (!ReplaceFileDurably(file_, ToText(values_), error)) {
    DebugHelper::LogError("(Preferences) cannot write " + file_.string() + ": " + error);
    return false;
  }
  return true;
}

void SetFileWriteFaultForTests(std::function<bool(std::string_view stage)> fault) { WriteFault() = std::move(fault); }

bool FileWriteFaultAt(std::string_view stage) {
  const auto& fault = WriteFault();
  return fault && fault(stage);
}

bool SyncDirectory(const std::filesystem::path& directory, std::string& error) {
  // A file name without a directory has an empty parent path, which stands for the current
  // directory.
  const fs::path dir = directory.empty() ? fs::path(".") : directory;
  if (FileWriteFaultAt("sync-directory")) {
    error = "cannot sync the directory " + dir.string() + ": injected failure";
    return false;
  }
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    error = "cannot open the directory " + dir.string() + ": " + ErrnoText(errno);
    return false;
  }
  const bool ok = ::fsync(fd) == 0;
  // Saved before close, which may overwrite errno.
  const int syncError = errno;
  ::close(fd);
  if (!ok) {
    error = "cannot sync the directory " + dir.string() + ": " + ErrnoText(syncError);
    return false;
  }
  return true;
}

bool ReplaceFileDurably(const std::filesystem::path& file, std::string_view bytes, std::string& error) {
  const fs::path dir = file.parent_path();
  // Kept beside the target because rename replaces a file atomically only within one file system.
  // For "data/prefs" it is "data/.prefs.tmp".
  const fs::path temp = dir / ("." + file.filename().string() + ".tmp");
  int fd = -1;
  // Shared exit for failures up to the rename: closes the descriptor if it is still open, removes
  // the temporary file and returns false. The reason arrives as finished text, so close and unlink
  // cannot change it.
  const auto fail = [&](const std::string& what, const std::string& reason) {
    if (fd >= 0) ::close(fd);
    ::unlink(temp.c_str());
    error = what + ": " + reason;
    return false;
  };

  if (FileWriteFaultAt("create")) return fail("cannot create " + temp.string(), "injected failure");
  // O_TRUNC reuses a temporary file left by an interrupted run, and O_NOFOLLOW refuses to write
  // through a symbolic link of that name.
  fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666);
  if (fd < 0) {
    const int e = errno;
    error = "cannot create " + temp.string() + ": " + ErrnoText(e);
    return false;  // nothing of ours to remove
  }

  const bool writeFault = FileWriteFaultAt("write");
  const std::size_t limit = writeFault ? bytes.size() / 2 : bytes.size();
  std::size_t done = 0;
  while (done < limit) {
    // write may take fewer bytes than asked, so the loop continues from what was done; an
    // interruption by a signal (EINTR) is simply retried.
    const ssize_t n = ::write(fd, bytes.data() + done, limit - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail("cannot write " + temp.string(), ErrnoText(errno));
    }
    done += static_cast<std::size_t>(n);
  }
  if (writeFault) return fail("cannot write " + temp.string(), ErrnoText(ENOSPC) + " (injected failure)");

  if (FileWriteFaultAt("fsync")) return fail("cannot flush " + temp.string(), "injected failure");
  // Must come before the rename: otherwise a crash could leave the new name on disk pointing at
  // content that was never written.
  if (::fsync(fd) != 0) return fail("cannot flush " + temp.string(), ErrnoText(errno));
  const int closing = fd;
  // Cleared before closing so that fail does not close the same descriptor a second time.
  fd = -1;
  if (::close(closing) != 0) return fail("cannot close " + temp.string(), ErrnoText(errno));

  if (FileWriteFaultAt("rename"))
    return fail("cannot rename " + temp.string() + " to " + file.string(), "injected failure");
  if (::rename(temp.c_str(), file.c_str()) != 0) {
    return fail("cannot rename " + temp.string() + " to " + file.string(), ErrnoText(errno));
  }
  // Makes the rename itself durable. The temporary name no longer exists here, so a failure only
  // reports the error and has nothing to clean up.
  return SyncDirectory(dir, error);
}

}  // namespace qm
