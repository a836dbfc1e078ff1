// SaveGameHelper: the data directory, reading and writing records in files or in the preferences
// store, as binary or JSON, keeping damaged records aside before they are replaced, and Base64 for
// the preferences store.
//
// Contents:
//   State, names and places
//   Reading and writing
//   Base64
//   SaveGameHelper

#include "persistence/save_game_helper.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <set>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "engine/runtime/log.h"
#include "engine/runtime/preferences.h"

namespace qm {
namespace {

namespace fs = std::filesystem;

// ---- State, names and places ----

struct HelperState {
  // Flag set by Init and cleared by Exit. Nothing in Save, Load or Delete looks at it;
  // UserDataManager::CanSave asks for it through IsInitialized before it writes.
  bool initialized = false;
  // Empty until a directory is set or DataDirectory is first asked for one, which then fills in
  // the default.
  std::optional<fs::path> dataDirectory;
  // Borrowed, not owned: whoever passes the store to SetPreferences must keep it alive while it is
  // set here. Null means no store, which RequirePreferences turns into an exception.
  Preferences* preferences = nullptr;
  // Stored records a load found but could not read ("F" + file path, "P" + preferences key):
  // the next save of the same name keeps them as NAME.corrupt before replacing them.
  std::set<std::string, std::less<>> unreadable;
};

// One state shared by all the static methods. As a function-local static it is built on the first
// call, so code that runs during static initialization elsewhere can already use it.
HelperState& State() {
  static HelperState state;
  return state;
}

// Tries the places in order of precedence, and a variable set to the empty string counts as unset.
// The first variable is taken as the directory itself, while the others get a subdirectory:
// XDG_DATA_HOME=/x gives /x/quillmark, and HOME=/h gives /h/.local/share/quillmark.
fs::path DefaultDataDirectory() {
  if (const char* dir = std::getenv("QUILLMARK_DATA_DIR"); dir != nullptr && *dir != '\0') return fs::path(dir);
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg != '\0') {
    return fs::path(xdg) / "quillmark";
  }
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    return fs::path(home) / ".local" / "share" / "quillmark";
  }
  return fs::current_path() / "quillmark-data";
}

// A name as it can be shown on one log line: control characters as \xNN, cut when very long.
std::string Printable(std::string_view name) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out = "\"";
  for (std::size_t i = 0; i < name.size() && i < 120; ++i) {
    // Made unsigned first: where char is signed, the bytes of UTF-8 text would be negative and
    // pass for control characters. Quotes and backslashes are escaped too, so the quoted text
    // stays unambiguous. A line feed, 0x0A, becomes \x0A from its high half 0 and low half 10.
    const auto b = static_cast<unsigned char>(name[i]);
    if (b < 0x20 || b == 0x7F || b == '"' || b == '\\') {
      out += "\\x";
      out += kHex[b >> 4];
      out += kHex[b & 0xFu];
    } else {
      out += name[i];
    }
  }
  // The limit counts bytes of the name, not of the output, which can be up to four times longer
  // when bytes are escaped.
  if (name.size() > 120) out += "...";
  return out + "\"";
}

// An enum class variable can hold a number outside its named values after a cast, so the format is
// checked before it is relied on.
bool IsKnown(SaveGameFormat format) { return format == SaveGameFormat::JSON || format == SaveGameFormat::Binary; }

// Logs and refuses a name that could reach outside the data directory.
bool CheckName(std::string_view name, std::string_view operation) {
  if (SaveGameHelper::IsValidName(name)) return true;
  DebugHelper::LogError("(SaveGameHelper) " + std::string(operation) + " : refused the name " + Printable(name) +
                        ", which is not a plain file name");
  return false;
}

// The first letter keeps a file and a preferences key of the same name apart. For files the full
// path is used, so after a change of data directory a mark does not carry over to a file of the
// same name there.
std::string UnreadableKey(SaveGameContainer container, std::string_view name) {
  if (container == SaveGameContainer::File) return "F" + SaveGameHelper::GetSavePath(name).string();
  return "P" + std::string(name);
}

// Where a record is, for log lines.
std::string Where(SaveGameContainer container, std::string_view name) {
  if (container == SaveGameContainer::PreferencesStore) return "preferences key " + std::string(name);
  return std::string(name) + " (" + SaveGameHelper::GetSavePath(name).string() + ")";
}

// Throws instead of returning null. Its callers run inside the try blocks of Save, LoadWith and
// Delete, which log the message and report failure.
Preferences& RequirePreferences() {
  if (State().preferences == nullptr) throw std::runtime_error("no preferences store is set");
  return *State().preferences;
}

// ---- Reading and writing ----

std::string ReadWholeFile(const fs::path& path) {
  // O_CLOEXEC keeps the descriptor from leaking into a program started while the file is being
  // read.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw std::runtime_error("cannot open it: " + std::generic_category().message(errno));
  std::string data;
  std::array<char, 65536> buffer{};
  while (true) {
    const ssize_t n = ::read(fd, buffer.data(), buffer.size());
    if (n < 0) {
      // A signal can interrupt the read before any byte arrives; that is no failure, so the read
      // is tried again.
      if (errno == EINTR) continue;
      // Saved before close, which may change errno, so that the message tells why the read failed.
      const int e = errno;
      ::close(fd);
      throw std::runtime_error("cannot read it: " + std::generic_category().message(e));
    }
    // Zero bytes is the end of the file. A shorter count than the buffer is not, so the loop goes
    // on until it sees zero.
    if (n == 0) break;
    data.append(buffer.data(), static_cast<std::size_t>(n));
  }
  ::close(fd);
  return data;
}

bool ExistsUnchecked(SaveGameContainer container, std::string_view name) {
  switch (container) {
    case SaveGameContainer::File: {
      // With an error code, exists does not throw: a path that cannot be examined counts as
      // absent.
      std::error_code ec;
      return fs::exists(SaveGameHelper::GetSavePath(name), ec);
    }
    case SaveGameContainer::PreferencesStore:
      return State().preferences != nullptr && State().preferences->HasKey(name);
  }
  throw std::invalid_argument("container unknown");
}

// Where an unreadable record is kept before it is replaced: NAME.corrupt, or NAME.corrupt.1,
// NAME.corrupt.2, ... when earlier copies are kept already. A kept copy is never overwritten.
std::string KeptCopyName(std::string_view name, const std::function<bool(const std::string&)>& taken) {
  // For "a.bin" the names tried are a.bin.corrupt, a.bin.corrupt.1, a.bin.corrupt.2 and so on,
  // until the caller's test says one is free.
  const std::string first = std::string(name) + ".corrupt";
  std::string candidate = first;
  for (uint64_t n = 1; taken(candidate); ++n) candidate = first + "." + std::to_string(n);
  return candidate;
}

void SaveToFile(std::string_view name, std::string_view data) {
  auto& state = State();
  const fs::path path = SaveGameHelper::GetSavePath(name);
  std::error_code ec;
  fs::create_directories(path.parent_path(), ec);
  if (ec) throw std::runtime_error("cannot create the directory " + path.parent_path().string() + ": " + ec.message());

  const std::string key = UnreadableKey(SaveGameContainer::File, name);
  // Marked by an earlier failed load. The damaged file must be moved away before the replacement
  // below, which would otherwise destroy it.
  if (const auto it = state.unreadable.find(key); it != state.unreadable.end()) {
    // symlink_status looks at the link itself, so a link with a missing target still counts as
    // present and is moved too. If the file has vanished since the load there is nothing to keep,
    // and just the mark is dropped.
    if (fs::exists(fs::symlink_status(path, ec))) {
      const std::string keptName = KeptCopyName(name, [&path](const std::string& candidate) {
        std::error_code ignored;
        return fs::exists(fs::symlink_status(path.parent_path() / candidate, ignored));
      });
      const fs::path kept = path.parent_path() / keptName;
      const bool injected = FileWriteFaultAt("keep");
      // A failed rename stops the save: the damaged record stays where it is, still marked, and
      // the next save tries again.
      if (injected || ::rename(path.c_str(), kept.c_str()) != 0) {
        const std::string reason = injected ? "injected failure" : std::generic_category().message(errno);
        throw std::runtime_error("cannot keep the unreadable " + std::string(name) + " as " + keptName + ": " + reason);
      }
      DebugHelper::Log("(SaveGameHelper) kept unreadable " + std::string(name) + " as " + keptName, true);
    }
    // Dropped before the new file is written. The damaged copy has already moved, so even if the
    // write below fails, a later save has nothing more to put aside.
    state.unreadable.erase(it);
  }

  std::string error;
  if (!ReplaceFileDurably(path, data, error)) throw std::runtime_error(error);
}

void SaveToPreferences(std::string_view name, std::string_view data) {
  auto& state = State();
  Preferences& preferences = RequirePreferences();
  // A copy of the whole store, taken before any change, so that a failed flush can undo the kept
  // copy and the new value together.
  const Preferences before = preferences;
  const std::string key = UnreadableKey(SaveGameContainer::PreferencesStore, name);
  const bool keep = state.unreadable.contains(key) && preferences.HasKey(name);
  const std::string keptKey =
      keep ? KeptCopyName(name, [&preferences](const std::string& candidate) { return preferences.HasKey(candidate); })
           : std::string();
  // Must come before SetString, which overwrites the damaged value. The value is copied with its
  // own type, since a value that is not text is one of the things LoadWith marks as unreadable.
  if (keep) preferences.Set(keptKey, *preferences.Find(name));
  preferences.SetString(name, data);
  if (!preferences.Flush()) {
    // Memory is put back to match what was there before the save. The mark is still set, so the
    // next attempt keeps the damaged value again.
    preferences = before;
    throw std::runtime_error("the preferences store could not be written");
  }
  if (keep) DebugHelper::Log("(SaveGameHelper) kept unreadable " + std::string(name) + " as " + keptKey, true);
  state.unreadable.erase(key);
}

// The common part of every load: absent gives nothing silently; anything that exists but cannot
// be read is logged, remembered for the .corrupt rule and gives nothing.
template <class R, class FromBytes, class FromText>
std::optional<R> LoadWith(SaveGameFormat format, SaveGameContainer container, std::string_view name,
                          FromBytes fromBytes, FromText fromText) {
  if (!CheckName(name, "Load")) return std::nullopt;
  // Tells the handler whether a record was really there. It stays false when the container or
  // format is at fault, so a wrong argument does not get a good record marked as damaged.
  bool found = false;
  try {
    if (!ExistsUnchecked(container, name)) return std::nullopt;
    if (!IsKnown(format)) throw std::invalid_argument("format unknown");
    found = true;
    std::vector<uint8_t> bytes;
    std::string text;
    if (container == SaveGameContainer::File) {
      text = ReadWholeFile(SaveGameHelper::GetSavePath(name));
    } else {
      const auto value = RequirePreferences().Find(name);
      // Points into the local value, so the text is copied out before that goes out of scope. A
      // missing value and one of another type both end in the error below.
      const auto* stored = value ? std::get_if<std::string>(&*value) : nullptr;
      if (stored == nullptr) throw RecordError("the stored value is not text");
      text = *stored;
    }
    std::optional<R> result;
    if (format == SaveGameFormat::Binary) {
      if (container == SaveGameContainer::File) {
        bytes.assign(text.begin(), text.end());
      } else {
        // Undoes the Base64 step that Save applies to binary records in the preferences store.
        // Files hold the raw bytes and skip it.
        auto decoded = DecodeBase64(text);
        if (!decoded) throw RecordError("the stored value is not Base64 text");
        bytes = std::move(*decoded);
      }
      // An empty binary record gives nothing without an error or a mark, so the next save replaces
      // it directly.
      if (!bytes.empty()) result = fromBytes(std::span<const uint8_t>(bytes));
    } else {
      result = fromText(std::string_view(text));
    }
    // A load that succeeds clears the mark of an earlier failure; otherwise the next save would
    // put a readable record aside as damaged.
    State().unreadable.erase(UnreadableKey(container, name));
    return result;
  } catch (const std::exception& e) {
    DebugHelper::LogError("(SaveGameHelper) cannot load " + Where(container, name) + ": " + e.what());
    if (found) State().unreadable.insert(UnreadableKey(container, name));
    return std::nullopt;
  }
}

constexpr std::string_view kBase64Alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// ---- Base64 ----

int Base64Value(char ch) {
  if (ch >= 'A' && ch <= 'Z') return ch - 'A';
  if (ch >= 'a' && ch <= 'z') return ch - 'a' + 26;
  if (ch >= '0' && ch <= '9') return ch - '0' + 52;
  if (ch == '+') return 62;
  if (ch == '/') return 63;
  return -1;
}

}  // namespace

std::string EncodeBase64(std::span<const uint8_t> bytes) {
  std::string out;
  // Four characters for each started group of three bytes: 4 bytes give (4 + 2) / 3 * 4 = 8.
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  // Written as i + 2 < size because size - 2 would wrap round to a huge number for inputs of fewer
  // than two bytes.
  for (; i + 2 < bytes.size(); i += 3) {
    const uint32_t n = (uint32_t{bytes[i]} << 16) | (uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
    out += kBase64Alphabet[(n >> 18) & 63u];
    out += kBase64Alphabet[(n >> 12) & 63u];
    out += kBase64Alphabet[(n >> 6) & 63u];
    out += kBase64Alphabet[n & 63u];
  }
  // One or two bytes are left. The single byte 0x4D gives the values 19 and 16 and so "TQ=="; the
  // pair 0x4D 0x61 gives 19, 22 and 4 and so "TWE=".
  if (const std::size_t rest = bytes.size() - i; rest > 0) {
    const uint32_t n = (uint32_t{bytes[i]} << 16) | (rest == 2 ? uint32_t{bytes[i + 1]} << 8 : 0u);
    out += kBase64Alphabet[(n >> 18) & 63u];
    out += kBase64Alphabet[(n >> 12) & 63u];
    out += rest == 2 ? kBase64Alphabet[(n >> 6) & 63u] : '=';
    out += '=';
  }
  return out;
}

std::optional<std::vector<uint8_t>> DecodeBase64(std::string_view text) {
  // Line breaks and missing padding are refused, not skipped. Empty text passes and gives an empty
  // vector, which is distinct from no result.
  if (text.size() % 4 != 0) return std::nullopt;
  std::vector<uint8_t> out;
  out.reserve(text.size() / 4 * 3);
  for (std::size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    // Padding counts in the last group alone. An '=' anywhere else reaches Base64Value, which
    // returns -1 for it, and the text is refused.
    const std::size_t padding = last ? (text[i + 3] == '=' ? (text[i + 2] == '=' ? 2u : 1u) : 0u) : 0u;
    uint32_t n = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      int v = 0;
      if (k < 4 - padding) {
        v = Base64Value(text[i + k]);
        if (v < 0) return std::nullopt;
      }
      // Padded places add zero bits so that the bytes stay aligned: "TQ==" gives 19, 16, 0, 0,
      // which is 0x4D0000, and just the top byte 0x4D is written.
      n = (n << 6) | static_cast<uint32_t>(v);
    }
    out.push_back(static_cast<uint8_t>(n >> 16));
    if (padding < 2) out.push_back(static_cast<uint8_t>(n >> 8));
    if (padding < 1) out.push_back(static_cast<uint8_t>(n));
  }
  return out;
}

void SaveGameHelper::Init() { State().initialized = true; }
void SaveGameHelper::Exit() { State().initialized = false; }
bool SaveGameHelper::IsInitialized() { return State().initialized; }

void SaveGameHelper::SetDataDirectory(std::filesystem::path directory) { State().dataDirectory = std::move(directory); }

// ---- SaveGameHelper ----

const std::filesystem::path& SaveGameHelper::DataDirectory() {
  auto& state = State();
  // Worked out once and then remembered, so later changes to the environment have no effect;
  // SetDataDirectory still replaces it.
  if (!state.dataDirectory) state.dataDirectory = DefaultDataDirectory();
  return *state.dataDirectory;
}

void SaveGameHelper::SetPreferences(Preferences* preferences) { State().preferences = preferences; }

// Does not check the name. Joining with an absolute path would drop the data directory altogether,
// which is why the public operations call CheckName first.
std::filesystem::path SaveGameHelper::GetSavePath(std::string_view filename) { return DataDirectory() / filename; }

bool SaveGameHelper::IsValidName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (const char ch : name) {
    const auto b = static_cast<unsigned char>(ch);
    if (ch == '/' || ch == '\\' || b < 0x20 || b == 0x7F) return false;
  }
  return true;
}

void SaveGameHelper::SetWriteFaultForTests(std::function<bool(std::string_view stage)> fault) {
  SetFileWriteFaultForTests(std::move(fault));
}

bool SaveGameHelper::Save(const StoredRecord* objectToSave, SaveGameFormat format, SaveGameContainer container,
                          std::string_view filenameOrKey) {
  // A null record is a caller's mistake and throws, unlike the storage failures below, which are
  // logged and return false.
  if (objectToSave == nullptr) {
    DebugHelper::LogError("Save : objectToSave is null");
    throw std::invalid_argument("Save : objectToSave is null");
  }
  if (!CheckName(filenameOrKey, "Save")) return false;
  try {
    std::string data;
    switch (format) {
      case SaveGameFormat::JSON: data = ToJson(*objectToSave); break;
      case SaveGameFormat::Binary: {
        const auto bytes = ToBinary(*objectToSave);
        // The preferences store holds text, so binary bytes go in as Base64. JSON is already text
        // and is the same in both containers.
        data = container == SaveGameContainer::PreferencesStore ? EncodeBase64(bytes)
                                                                : std::string(bytes.begin(), bytes.end());
        break;
      }
      default: throw std::invalid_argument("format unknown");
    }
    switch (container) {
      case SaveGameContainer::File: SaveToFile(filenameOrKey, data); return true;
      case SaveGameContainer::PreferencesStore: SaveToPreferences(filenameOrKey, data); return true;
    }
    // Reached just for a container value outside the enum; both named cases return.
    throw std::invalid_argument("container unknown");
  } catch (const std::exception& e) {
    DebugHelper::LogException("(SaveGameHelper) cannot save " + Printable(filenameOrKey) + ": " + e.what());
    return false;
  }
}

template <class T>
std::optional<T> SaveGameHelper::Load(SaveGameFormat format, SaveGameContainer container,
                                      std::string_view filenameOrKey) {
  return LoadWith<T>(
      format, container, filenameOrKey, [](std::span<const uint8_t> bytes) { return FromBinaryAs<T>(bytes); },
      [](std::string_view text) { return FromJsonAs<T>(text); });
}

std::optional<StoredRecord> SaveGameHelper::LoadAny(SaveGameFormat format, SaveGameContainer container,
                                                    std::string_view filenameOrKey, std::string_view expectedKind) {
  return LoadWith<StoredRecord>(
      format, container, filenameOrKey,
      [expectedKind](std::span<const uint8_t> bytes) {
        StoredRecord record = FromBinary(bytes);
        // Throwing inside LoadWith makes a record of another kind count as unreadable: it is
        // logged, and the next save under that name keeps it aside. An empty expected kind accepts
        // whatever the bytes hold.
        if (!expectedKind.empty() && KindName(record) != expectedKind) {
          throw RecordError("the stored record is a " + std::string(KindName(record)) + ", not a " +
                            std::string(expectedKind));
        }
        return record;
      },
      [expectedKind](std::string_view text) { return FromJson(expectedKind, text); });
}

template <class T>
T SaveGameHelper::Deserialize(SaveGameFormat format, std::string_view data) {
  switch (format) {
    case SaveGameFormat::JSON: return FromJsonAs<T>(data);
    case SaveGameFormat::Binary: {
      // Binary data is expected as Base64 text here, as in the preferences store, not as the raw
      // bytes of a file. Errors go to the caller instead of being logged.
      const auto bytes = DecodeBase64(data);
      if (!bytes) throw RecordError("the stored value is not Base64 text");
      return FromBinaryAs<T>(*bytes);
    }
  }
  throw RecordError("format unknown");
}

bool SaveGameHelper::Delete(SaveGameContainer container, std::string_view filenameOrKey) {
  if (!CheckName(filenameOrKey, "Delete")) return false;
  try {
    switch (container) {
      case SaveGameContainer::File: {
        const fs::path path = GetSavePath(filenameOrKey);
        std::error_code ec;
        // remove returns false without an error when there is no such file, so deleting an absent
        // record succeeds. After a real removal the directory is synced to make it last through a
        // crash; a failed sync is just a warning, as the file is already gone.
        if (fs::remove(path, ec)) {
          std::string error;
          if (!SyncDirectory(path.parent_path(), error)) DebugHelper::LogWarning("(SaveGameHelper) " + error);
        }
        if (ec) throw fs::filesystem_error("cannot delete it", path, ec);
        break;
      }
      case SaveGameContainer::PreferencesStore: {
        Preferences& preferences = RequirePreferences();
        const Preferences before = preferences;
        preferences.DeleteKey(filenameOrKey);
        if (!preferences.Flush()) {
          // Puts the key back in memory, so a failed delete leaves the store as it was.
          preferences = before;
          throw std::runtime_error("the preferences store could not be written");
        }
        break;
      }
      default: throw std::invalid_argument("container unknown");
    }
    // Nothing is left to keep aside, so a record saved later under this name must not be taken for
    // the damaged one.
    State().unreadable.erase(UnreadableKey(container, filenameOrKey));
    return true;
  } catch (const std::exception& e) {
    DebugHelper::LogException("(SaveGameHelper) cannot delete " + Printable(filenameOrKey) + ": " + e.what());
    return false;
  }
}

bool SaveGameHelper::DoesSaveGameExist(SaveGameContainer container, std::string_view filenameOrKey) {
  if (!CheckName(filenameOrKey, "DoesSaveGameExist")) return false;
  // Tells that something is stored, not that it can be read: a damaged record gives true here
  // while Load gives nothing. An unknown container throws to the caller, as there is no try block
  // here.
  return ExistsUnchecked(container, filenameOrKey);
}

// The template bodies are in this source file, so other files can link just the record types
// instantiated here. A new record kind needs its own lines for Load and Deserialize.
template std::optional<SavedGameDataV0> SaveGameHelper::Load<SavedGameDataV0>(SaveGameFormat, SaveGameContainer,
                                                                              std::string_view);
template std::optional<SavedGameSessionV0> SaveGameHelper::Load<SavedGameSessionV0>(SaveGameFormat, SaveGameContainer,
                                                                                    std::string_view);
template std::optional<MCV0> SaveGameHelper::Load<MCV0>(SaveGameFormat, SaveGameContainer, std::string_view);
template SavedGameDataV0 SaveGameHelper::Deserialize<SavedGameDataV0>(SaveGameFormat, std::string_view);
template SavedGameSessionV0 SaveGameHelper::Deserialize<SavedGameSessionV0>(SaveGameFormat, std::string_view);
template MCV0 SaveGameHelper::Deserialize<MCV0>(SaveGameFormat, std::string_view);

}  // namespace qm
