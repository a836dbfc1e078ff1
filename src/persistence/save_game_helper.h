#pragma once
// SaveGameHelper, the one place where the player's records are written to and read from storage,
// and the Base64 text of binary records in the preferences store.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "persistence/records.h"

namespace qm {

class Preferences;

enum class SaveGameFormat : int32_t { JSON = 0, Binary = 1 };
enum class SaveGameContainer : int32_t { File = 0, PreferencesStore = 1 };

// The one place where records are written to and read from storage: in a file of the
// persistent data directory or a string value of the preferences store, as binary or JSON.
// Saves never destroy the previous good copy (a temporary file is written, flushed and
// renamed over it); a damaged record reads as absent, and the save that replaces it first
// keeps it beside as NAME.corrupt (NAME.corrupt.1, NAME.corrupt.2, ... when earlier damaged
// copies are kept already; a kept copy is never overwritten).
class SaveGameHelper {
 public:
  static void Init();
  static void Exit();
  static bool IsInitialized();
  static void OnApplicationLostFocus() {}

  // Where files go (the persistent data directory) and which preferences store is used.
  static void SetDataDirectory(std::filesystem::path directory);
  static const std::filesystem::path& DataDirectory();
  static void SetPreferences(Preferences* preferences);

  static std::filesystem::path GetSavePath(std::string_view filename);
  // True when the record was stored; failures are logged. A name that is not a plain file
  // name (separators, "..", control characters) is refused.
  static bool Save(const StoredRecord* objectToSave, SaveGameFormat format, SaveGameContainer container,
                   std::string_view filenameOrKey);
  // The stored record, or nothing when absent, unreadable or of another kind (logged).
  template <class T>
  static std::optional<T> Load(SaveGameFormat format, SaveGameContainer container, std::string_view filenameOrKey);
  static std::optional<StoredRecord> LoadAny(SaveGameFormat format, SaveGameContainer container,
                                             std::string_view filenameOrKey, std::string_view expectedKind);
  template <class T>
  static T Deserialize(SaveGameFormat format, std::string_view data);  // throws RecordError
  static bool Delete(SaveGameContainer container, std::string_view filenameOrKey);
  static bool DoesSaveGameExist(SaveGameContainer container, std::string_view filenameOrKey);

  // Whether a name can be stored under: a plain file-name component (not empty, not "." or
  // "..", no '/' or '\\', no control characters).
  static bool IsValidName(std::string_view filenameOrKey);
  // For tests: makes a chosen step of writing a file fail (see SetFileWriteFaultForTests in
  // engine/runtime/preferences.h for the stages); nullptr removes the fault.
  static void SetWriteFaultForTests(std::function<bool(std::string_view stage)> fault);

  // No cloud store on this platform.
  static bool IsCloudAvailable() { return false; }
  static bool SaveToCloud(const StoredRecord*, SaveGameFormat, std::string_view) { return false; }
  static void LoadFromCloud(SaveGameFormat, std::string_view) {}
  static std::optional<std::string> LoadFromCloudWithoutRaisingReceivedEvent(SaveGameFormat, std::string_view) {
    return std::nullopt;
  }
  static void LoadMapFromCloud(SaveGameFormat, std::string_view, const void*, std::string_view) {}
  static void RemoveObsoleteMapsFromCloud() {}
};

// Base64 text (standard alphabet, with padding) of stored binary forms in the preferences store.
std::string EncodeBase64(std::span<const uint8_t> bytes);
std::optional<std::vector<uint8_t>> DecodeBase64(std::string_view text);  // nothing for malformed text

}  // namespace qm
