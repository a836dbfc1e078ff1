#pragma once
// The stored forms of the player's records: flat transfer records with short field names
// (the names written into the files), each starting with the version `v`. They are written
// in the binary object-graph format the .NET runtime's binary formatter reads and writes,
// and can also be written as JSON text. Every field is also listed in the record's table
// (persistence/record_fields.h), which all these forms are walked from.

#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace qm {

struct SavedShop {  // stored name "SavedGameSessionV0+SavedShop"
  int32_t id = 0;
  int32_t t = 0;
  int32_t up = 0;
  friend bool operator==(const SavedShop&, const SavedShop&) = default;
};
struct SavedInf {  // "SavedGameSessionV0+SavedInf"
  int32_t id = 0;
  int32_t t = 0;
  friend bool operator==(const SavedInf&, const SavedInf&) = default;
};
struct SavedMapDay {  // "SavedGameSessionV0+SavedMapDay"
  int32_t index = 0;
  int64_t money = 0;
  int64_t total = 0;
  int64_t debt = 0;
  int32_t nbFree = 0;
  std::vector<SavedShop> shops;
  std::optional<std::vector<SavedInf>> infs;  // absent in days stored before influencers were
  friend bool operator==(const SavedMapDay&, const SavedMapDay&) = default;
};
struct SavedMap {  // "SavedGameSessionV0+SavedMap"
  std::optional<std::string> id;
  int32_t m = 0;
  std::vector<SavedMapDay> days;
  friend bool operator==(const SavedMap&, const SavedMap&) = default;
};
struct SavedGameSessionV0 {  // "SavedGameSessionV0"
  bool p = false;
  std::optional<SavedMap> lastMap;
  int32_t v = 0;
  friend bool operator==(const SavedGameSessionV0&, const SavedGameSessionV0&) = default;
};

struct SavedGameDataV0 {  // "SavedGameDataV0"
  int32_t rzt = 0;
  bool intro = false;
  int32_t manualIndex = 0;
  bool askR = false;
  int32_t nbAskR = 0;
  std::optional<std::string> idMotM;
  int32_t mMotM = 0;
  bool notifMotM = false;
  int32_t v = 0;
  friend bool operator==(const SavedGameDataV0&, const SavedGameDataV0&) = default;
};

struct MCShp {  // "MCV0+Shp"
  int32_t id = 0;
  int32_t t = 0;
  int32_t up = 0;
  friend bool operator==(const MCShp&, const MCShp&) = default;
};
struct MCInf {  // "MCV0+Inf"
  int32_t id = 0;
  int32_t t = 0;
  friend bool operator==(const MCInf&, const MCInf&) = default;
};
struct MCDay {  // "MCV0+Day"
  int32_t id = 0;
  int64_t mon = 0;
  int64_t tot = 0;
  int64_t dbt = 0;
  int32_t nbF = 0;
  std::vector<MCShp> shps;
  std::optional<std::vector<MCInf>> infs;
  friend bool operator==(const MCDay&, const MCDay&) = default;
};
struct MCBst {  // "MCV0+Bst"; no days for a position without a best
  std::vector<MCDay> days;
  friend bool operator==(const MCBst&, const MCBst&) = default;
};
struct MCV0 {  // "MCV0"
  int32_t rzt = 0;
  std::optional<std::string> id;
  int32_t m = 0;
  std::vector<MCBst> bsts;
  int32_t v = 0;
  friend bool operator==(const MCV0&, const MCV0&) = default;
};

using StoredRecord = std::variant<SavedGameDataV0, SavedGameSessionV0, MCV0>;

// The library name written into the binary form: the assembly the record types belong to, as a
// .NET reader of these files must name it.
inline constexpr std::string_view kRecordLibraryName =
    "Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";

// A stream that is not a record of ours, or not the kind expected. The message says why.
class RecordError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Binary form.
std::vector<uint8_t> ToBinary(const StoredRecord& record);
StoredRecord FromBinary(std::span<const uint8_t> bytes);  // throws RecordError
template <class T>
T FromBinaryAs(std::span<const uint8_t> bytes);  // throws RecordError, also for another kind

// JSON text form: one object, the field names as keys (including "v"), nested records as
// objects, arrays as arrays, absent strings and records as null, 64-bit values as integers.
std::string ToJson(const StoredRecord& record);
StoredRecord FromJson(std::string_view kind, std::string_view text);  // kind: "SavedGameDataV0", ...
template <class T>
T FromJsonAs(std::string_view text);

// The stored class name of a record kind ("SavedGameDataV0", "SavedGameSessionV0", "MCV0").
std::string_view KindName(const StoredRecord& record);
int32_t VersionOf(const StoredRecord& record);

// Text forms for the debug log.
std::string ToLogText(const SavedGameDataV0& r);
std::string ToLogText(const SavedGameSessionV0& r);
std::string ToLogText(const MCV0& r);

}  // namespace qm
