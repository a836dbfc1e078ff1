#pragma once
// The player's best results, kept apart from the map being played: for every milestone ever
// played, the best run at each number of days and the highest total money ever reached.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "config/catalogue.h"
#include "config/map_id.h"
#include "persistence/records.h"
#include "simulation/day_history.h"

namespace qm {

// A MapID from its stored fields (an absent ID string stays absent).
MapID ToMapID(const std::optional<std::string>& id, int32_t milestone);

// Day history records to and from their stored form inside a completion.
ShopModel ToShopModel(const MCShp& stored);
InfluencerModel ToInfluencerModel(const MCInf& stored);
MapDay ToMapDay(const MCDay& stored);  // an absent influencer array reads as no influencers
MCShp ToMCShp(const ShopModel& shop);
MCInf ToMCInf(const InfluencerModel& influencer);
MCDay ToMCDay(const MapDayModel& day);  // always with an influencer array, empty when none
// A best with no days reads as an empty position (nullptr).
std::shared_ptr<const BestPerDay> ToBestPerDay(const MCBst& stored);
MCBst ToMCBst(const BestPerDay* best);  // no days for an empty position

// The completion of one map milestone.
class MapCompletion {
 public:
  // One position per number of days played; nullptr when no best is recorded for that count.
  using Best = std::shared_ptr<const BestPerDay>;

  // A new completion from a first run of n days: positions 0 to n - 2 empty, position n - 1
  // holds a copy of the run; an empty run gives no positions. Has uncommitted changes.
  MapCompletion(qm::MapID mapID, const std::vector<MapDay>& pastSavedMapDays);
  // From the stored form; no uncommitted changes.
  explicit MapCompletion(const MCV0& stored);
  MCV0 ToMCV0() const;

  int32_t ResetVersion() const { return resetVersion_; }
  const qm::MapID& MapID() const { return mapID_; }
  const std::vector<Best>& Bests() const { return bests_; }
  int64_t MaxTotalMoney() const { return maxTotalMoney_; }
  bool HasLocallyUncommitedChanges() const { return hasLocallyUncommitedChanges_; }

  void Reset(int32_t resetVersion);
  // Offers a run (its days from the first one) for the position of its last day; true when it
  // became that position's best. A tie keeps the older best.
  bool CheckLastAndUpdateAsBestIfNeeded(const std::vector<MapDay>& lastSavedMapDays, bool skipRecalculateMaxTotalMoney);
  // nullptr for a negative index, one past the last position or an empty position.
  const BestPerDay* GetBestAtIndex(int32_t index) const;
  // Total money of day `index` of the best at position `index`; 0 when there is none.
  int64_t GetBestTotalMoneyAtIndex(int32_t index) const;
  void RecalculateMaxTotalMoney();
  // Reconciles this copy with another one (a copy reset later wins); true when this changed.
  bool MergeWith(const MapCompletion* other);
  void CommitLocalChanges() { hasLocallyUncommitedChanges_ = false; }
  std::string ToString() const;

 private:
  int32_t resetVersion_ = 0;
  qm::MapID mapID_;
  std::vector<Best> bests_;
  int64_t maxTotalMoney_ = 0;
  bool hasLocallyUncommitedChanges_ = false;
};

// The completions of one map entry's milestones, at most one per MapID. Pointers to the
// completions stay valid until a completion is added.
class MapEntryCompletion {
 public:
  explicit MapEntryCompletion(std::string mapEntryID) : entryID_(std::move(mapEntryID)) {}

  const std::string& EntryID() const { return entryID_; }
  const std::vector<MapCompletion>& MapCompletions() const { return completions_; }
  MapCompletion* GetMapCompletion(const MapID& mapID);
  const MapCompletion* GetMapCompletion(const MapID& mapID) const;

  // Adds the stored completion unless one for its MapID exists (then logs the inconsistency).
  void LoadSavedMapCompletion(const MCV0& stored);
  // Feeds an ended day: `pastSavedDays` is a copy of the session's history; at the end of the
  // map `pastDay` is appended to it first. True when a best or a completion was made.
  bool UpdateMapCompletion(const MapID& mapID, const MapDay& pastDay, std::vector<MapDay> pastSavedDays,
                           bool isEndOfGame);
  void UserForceResetMapCompletion(const MapID& mapID);
  bool MergeMapCompletionWith(const MapID& mapID, const MapCompletion* otherMapCompletion);
  std::string ToString() const;

 private:
  std::string entryID_;
  std::vector<MapCompletion> completions_;
};

// Every entry's completions, at most one entry completion per entry ID.
class GameCompletion {
 public:
  const std::vector<MapEntryCompletion>& MapEntryCompletions() const { return entries_; }
  // One empty entry completion per catalogue entry, in catalogue order.
  void AddMapEntriesFromConfigLibrary(const MapEntryConfigLibrarySO& catalogue);
  MapEntryCompletion* GetMapEntryCompletion(const std::string& entryID);
  const MapEntryCompletion* GetMapEntryCompletion(const std::string& entryID) const;
  MapCompletion* GetMapCompletion(const std::string& entryID, const MapID& mapID);
  const MapCompletion* GetMapCompletion(const std::string& entryID, const MapID& mapID) const;
  // Both create the entry completion when there is none.
  bool UpdateMapCompletion(const std::string& entryID, const MapID& mapID, const MapDay& pastDay,
                           std::vector<MapDay> pastSavedDays, bool isEndOfGame);
  bool MergeMapCompletionWith(const std::string& entryID, const MapID& mapID, const MapCompletion* otherMapCompletion);
  bool HasMapCompletionLocallyUncommitedChanges(const std::string& entryID, const MapID& mapID) const;
  std::string ToString() const;

 private:
  MapEntryCompletion& GetOrAddEntry(const std::string& entryID);
  std::vector<MapEntryCompletion> entries_;
};

}  // namespace qm
