#pragma once
// Preferences, the player's switches kept in one file of the data directory, and the durable file
// replacement (with its fault hooks for tests) that every stored file is written with.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace qm {

// The persistent key-value store of the player's switches (integers, floats, strings), kept
// in one file of the data directory and written atomically on Flush.
class Preferences {
 public:
  explicit Preferences(std::filesystem::path file);  // loads the file when it exists
  bool HasKey(std::string_view key) const;
  int32_t GetInt(std::string_view key, int32_t defaultValue = 0) const;
  float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
  std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
  void SetInt(std::string_view key, int32_t value);
  void SetFloat(std::string_view key, float value);
  void SetString(std::string_view key, std::string_view value);
  void DeleteKey(std::string_view key);
  void DeleteAll();
  bool Flush();  // false (logged) when the file could not be written

  // A stored value as it is, whatever its type; nothing when the key is absent.
  using Value = std::variant<int32_t, float, std::string>;
  std::optional<Value> Find(std::string_view key) const;
  void Set(std::string_view key, Value value);
  const std::filesystem::path& file() const { return file_; }

 private:
  std::filesystem::path file_;
  std::map<std::string, std::variant<int32_t, float, std::string>, std::less<>> values_;
};

// Replaces `file` with `bytes` so that a crash or a full disk never leaves a partly written
// file under its name: the bytes go to a temporary file in the same directory, which is flushed
// to disk and renamed over `file`, then the directory itself is synced. On failure the reason
// is in `error`, the temporary file is removed and the previous file is left as it was, except
// when only the final directory sync fails (the new content is then already in place).
// The preferences and the save storage write through this.
bool ReplaceFileDurably(const std::filesystem::path& file, std::string_view bytes, std::string& error);

// Flushes the entries of a directory (a rename or removal in it) to disk.
bool SyncDirectory(const std::filesystem::path& directory, std::string& error);

// For tests: a function asked before each step of a durable write ("create", "write", "fsync",
// "rename", "sync-directory", and "keep" for the save storage's renaming of an unreadable
// record); when it returns true, that step fails as an I/O error would ("write" after writing
// half of the bytes, as a full disk does). nullptr removes it.
void SetFileWriteFaultForTests(std::function<bool(std::string_view stage)> fault);
bool FileWriteFaultAt(std::string_view stage);

}  // namespace qm
