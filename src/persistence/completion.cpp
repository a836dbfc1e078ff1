// The player's completions: their stored forms, a milestone's best run per number of days and
// highest total, resets, merging, and the completions of a map entry.

#include "persistence/completion.h"

#include <algorithm>

#include "engine/runtime/log.h"
#include "persistence/record_fields.h"

namespace qm {

// Keeps the best runs of each milestone by number of days: a run of n days competes only for
// position n - 1, on the total money of its last day. Calls pass from GameCompletion to the
// MapEntryCompletion of an entry and on to the MapCompletion of a MapID. New runs and merged
// copies go through the same comparison, CheckLastAndUpdateAsBestIfNeeded, while the reset version
// decides which of two copies may contribute at all. The highest total is derived from the bests
// and is not stored, so it is recalculated after loading or changing them.
MapID ToMapID(const std::optional<std::string>& id, int32_t milestone) {
  MapID mapID;
  mapID.ID = id;
  mapID.Milestone = static_cast<MilestoneEnum>(milestone);
  return mapID;
}

// ---- Stored form of the day history inside a completion ----

ShopModel ToShopModel(const MCShp& stored) { return record_fields::ToModel(stored); }
InfluencerModel ToInfluencerModel(const MCInf& stored) { return record_fields::ToModel(stored); }
MapDay ToMapDay(const MCDay& stored) { return record_fields::ToSharedModel(stored); }
MCShp ToMCShp(const ShopModel& shop) { return record_fields::ToStored<MCShp>(shop); }
MCInf ToMCInf(const InfluencerModel& influencer) { return record_fields::ToStored<MCInf>(influencer); }
MCDay ToMCDay(const MapDayModel& day) { return record_fields::ToStored<MCDay>(day); }

std::shared_ptr<const BestPerDay> ToBestPerDay(const MCBst& stored) {
  // The empty position is kept as nullptr instead of being skipped, since a best's index stands
  // for its day count. Stored lists of 0, 0 and 3 days load as nullptr, nullptr and a best at
  // index 2.
  if (stored.days.empty()) return nullptr;
  std::vector<MapDay> days;
  days.reserve(stored.days.size());
  for (const MCDay& d : stored.days) days.push_back(ToMapDay(d));
  return std::make_shared<const BestPerDay>(std::move(days));
}

MCBst ToMCBst(const BestPerDay* best) {
  MCBst stored;
  if (best != nullptr) {
    for (const MapDay& d : best->SavedMapDays()) stored.days.push_back(ToMCDay(*d));
  }
  return stored;
}

// ---- MapCompletion ----

MapCompletion::MapCompletion(qm::MapID mapID, const std::vector<MapDay>& pastSavedMapDays) : mapID_(std::move(mapID)) {
  // A run of 3 days makes two empty positions and then lands at index 2. The test is needed
  // because size() - 1 on an empty run would wrap around to a huge unsigned value.
  if (!pastSavedMapDays.empty()) {
    bests_.resize(pastSavedMapDays.size() - 1);
    bests_.push_back(std::make_shared<const BestPerDay>(pastSavedMapDays));
  }
  RecalculateMaxTotalMoney();
  hasLocallyUncommitedChanges_ = true;
}

// Restores the reset version together with the bests, so that a later MergeWith still ranks this
// copy correctly against others. The flag ends up false because the content matches what was
// stored.
MapCompletion::MapCompletion(const MCV0& stored) : resetVersion_(stored.rzt), mapID_(ToMapID(stored.id, stored.m)) {
  bests_.reserve(stored.bsts.size());
  for (const MCBst& b : stored.bsts) bests_.push_back(ToBestPerDay(b));
  RecalculateMaxTotalMoney();
  hasLocallyUncommitedChanges_ = false;
}

// Writes empty positions too, which keeps the indexes intact on reloading. Producing the stored
// form does not clear the uncommitted flag; that takes CommitLocalChanges.
MCV0 MapCompletion::ToMCV0() const {
  MCV0 stored;
  stored.v = 0;
  stored.rzt = resetVersion_;
  stored.id = mapID_.ID;
  stored.m = ToInt(mapID_.Milestone);
  stored.bsts.reserve(bests_.size());
  for (const Best& b : bests_) stored.bsts.push_back(ToMCBst(b.get()));
  return stored;
}

// Drops the bests and takes the given version as it is; UserForceResetMapCompletion is what raises
// it by one. The maximum can be set to 0 directly because no days remain to scan.
void MapCompletion::Reset(int32_t resetVersion) {
  resetVersion_ = resetVersion;
  bests_.clear();
  maxTotalMoney_ = 0;
  hasLocallyUncommitedChanges_ = true;
}

bool MapCompletion::CheckLastAndUpdateAsBestIfNeeded(const std::vector<MapDay>& lastSavedMapDays,
                                                     bool skipRecalculateMaxTotalMoney) {
  if (lastSavedMapDays.empty()) return false;
  // The day count alone picks the position: 5 days give k = 4, whatever map day the caller has in
  // mind.
  const size_t k = lastSavedMapDays.size() - 1;
  auto newBest = std::make_shared<const BestPerDay>(lastSavedMapDays);
  if (k < bests_.size()) {
    const Best& current = bests_[k];
    // Only day k is compared, so higher totals on earlier days do not help a run. Against a best
    // ending on 500, a run ending on 500 is refused and one ending on 501 replaces it. An empty
    // position, or a best too short to have a day k, gives way without a comparison.
    if (current && k < current->SavedMapDays().size() &&
        current->SavedMapDays()[k]->CurrentTotalMoney >= lastSavedMapDays[k]->CurrentTotalMoney) {
      return false;  // a tie keeps the older best
    }
    bests_[k] = std::move(newBest);
  } else {
    // Here k is at least the current size, so resize never cuts bests off. With 2 positions and a
    // run of 5 days it adds empty positions 2 and 3, and the run becomes position 4.
    bests_.resize(k);
    bests_.push_back(std::move(newBest));
  }
  hasLocallyUncommitedChanges_ = true;
  // A caller that skips this has to recalculate itself once it is done, as MergeWith does after
  // its loop.
  if (!skipRecalculateMaxTotalMoney) RecalculateMaxTotalMoney();
  return true;
}

const BestPerDay* MapCompletion::GetBestAtIndex(int32_t index) const {
  // The negative test must come before the cast, which would turn -1 into a very large index.
  if (index < 0 || static_cast<size_t>(index) >= bests_.size()) return nullptr;
  const Best& best = bests_[static_cast<size_t>(index)];
  return best && !best->SavedMapDays().empty() ? best.get() : nullptr;
}

int64_t MapCompletion::GetBestTotalMoneyAtIndex(int32_t index) const {
  const BestPerDay* best = GetBestAtIndex(index);
  // A best loaded from storage may hold fewer days than its position implies; position 4 with only
  // 3 days reads as 0.
  if (best == nullptr || static_cast<size_t>(index) >= best->SavedMapDays().size()) return 0;
  return best->SavedMapDays()[static_cast<size_t>(index)]->CurrentTotalMoney;
}

void MapCompletion::RecalculateMaxTotalMoney() {
  int64_t max = 0;
  bool any = false;
  for (const Best& best : bests_) {
    if (!best) continue;
    for (const MapDay& d : best->SavedMapDays()) {
      // The first total found seeds the maximum, so totals of -50 and -20 give -20 and not 0.
      // Every day counts, not just the last: a run with 100, 300 and 250 gives 300.
      max = any ? std::max(max, d->CurrentTotalMoney) : d->CurrentTotalMoney;
      any = true;
    }
  }
  maxTotalMoney_ = any ? max : 0;
}

// Compares reset versions before looking at runs. With this copy at 1 and the other at 2, this one
// is emptied, moves to 2 and then takes the other's bests. With this copy at 2 and the other at 1,
// nothing is taken. Only this copy changes, so bringing both level needs a merge in each
// direction.
bool MapCompletion::MergeWith(const MapCompletion* other) {
  if (other == nullptr) return false;
  bool changed = false;
  if (other->resetVersion_ > resetVersion_) {
    Reset(other->resetVersion_);  // the other copy was reset later
    changed = true;
  }
  if (other->resetVersion_ != resetVersion_) return changed;  // the other copy is stale
  bool tookAny = false;
  for (size_t i = 0; i < other->bests_.size(); ++i) {
    const Best& best = other->bests_[i];
    // The offer below finds its position from the day count, so a best whose length does not match
    // its index would compete for a different position; it is passed over.
    if (best && best->SavedMapDays().size() == i + 1) {
      // The call stands before tookAny so that short-circuiting cannot skip later offers once one
      // has been accepted.
      tookAny = CheckLastAndUpdateAsBestIfNeeded(best->SavedMapDays(), true) || tookAny;
    }
  }
  // If only the reset changed this copy, Reset has already set the maximum to 0 and no rescan is
  // needed.
  if (!tookAny) return changed;
  RecalculateMaxTotalMoney();
  return true;
}

std::string MapCompletion::ToString() const {
  std::string s = "<b>Map ID =</b>" + mapID_.IdText() + "<b>M =</b>" + std::string(EnumName(mapID_.Milestone)) +
                  "<b> Max =</b>" + std::to_string(maxTotalMoney_) + "\t<b>Bests ={</b>";
  for (const Best& b : bests_) s += (b ? b->ToString() : std::string()) + "\n";
  return s + "<b>}</b>";
}

// ---- MapEntryCompletion ----

MapCompletion* MapEntryCompletion::GetMapCompletion(const MapID& mapID) {
  for (MapCompletion& c : completions_) {
    if (c.MapID() == mapID) return &c;
  }
  return nullptr;
}

const MapCompletion* MapEntryCompletion::GetMapCompletion(const MapID& mapID) const {
  // The non-const overload only searches, so casting the const away modifies nothing; the result
  // is const again on return.
  return const_cast<MapEntryCompletion*>(this)->GetMapCompletion(mapID);
}

void MapEntryCompletion::LoadSavedMapCompletion(const MCV0& stored) {
  MapCompletion loaded(stored);
  // The completion already present wins and the later one is discarded, which keeps MapIDs unique
  // in the list.
  if (GetMapCompletion(loaded.MapID()) != nullptr) {
    DebugHelper::Log("INCONSISTENCY : Trying to load Identical Saved MAPID (" + loaded.MapID().IdText() + "," +
                     std::string(EnumName(loaded.MapID().Milestone)) + ") INTO ENTRY (" + entryID_ + ").");
    return;
  }
  completions_.push_back(std::move(loaded));
}

bool MapEntryCompletion::UpdateMapCompletion(const MapID& mapID, const MapDay& pastDay,
                                             std::vector<MapDay> pastSavedDays, bool isEndOfGame) {
  // Before the end of the game the history is expected to contain the day already, so it is
  // appended only at the end. The vector is the function's own copy, so the caller's history does
  // not grow. A null day is left out.
  if (isEndOfGame && pastDay) pastSavedDays.push_back(pastDay);
  if (MapCompletion* existing = GetMapCompletion(mapID)) {
    return existing->CheckLastAndUpdateAsBestIfNeeded(pastSavedDays, false);
  }
  // A first completion counts as a change even when the run has no days.
  completions_.emplace_back(mapID, pastSavedDays);
  return true;
}

void MapEntryCompletion::UserForceResetMapCompletion(const MapID& mapID) {
  // Raising the version makes the reset win over copies made before it: after going from 3 to 4,
  // merging in a copy at 3 brings none of its bests back.
  if (MapCompletion* c = GetMapCompletion(mapID)) c->Reset(c->ResetVersion() + 1);
}

bool MapEntryCompletion::MergeMapCompletionWith(const MapID& mapID, const MapCompletion* otherMapCompletion) {
  if (MapCompletion* existing = GetMapCompletion(mapID)) return existing->MergeWith(otherMapCompletion);
  // The temporary starts at reset version 0 without positions, and is added only if the merge
  // changed it. A null other copy therefore adds nothing, while one at version 2 without bests is
  // still added, to carry its reset.
  MapCompletion fresh(mapID, {});
  if (!fresh.MergeWith(otherMapCompletion)) return false;
  completions_.push_back(std::move(fresh));
  return true;
}

std::string MapEntryCompletion::ToString() const {
  std::string s = "\t<b>MapCompletions ={</b>";
  for (const MapCompletion& c : completions_) s += c.ToString() + "\n";
  return s + "<b>}</b>";
}

// ---- GameCompletion ----

void GameCompletion::AddMapEntriesFromConfigLibrary(const MapEntryConfigLibrarySO& catalogue) {
  // Appends without looking for existing IDs, so it belongs before anything else that adds
  // entries, and should run once per GameCompletion.
  for (std::string& id : catalogue.GetMapEntryIDs()) entries_.emplace_back(std::move(id));
}

MapEntryCompletion* GameCompletion::GetMapEntryCompletion(const std::string& entryID) {
  for (MapEntryCompletion& e : entries_) {
    if (e.EntryID() == entryID) return &e;
  }
  return nullptr;
}

const MapEntryCompletion* GameCompletion::GetMapEntryCompletion(const std::string& entryID) const {
  return const_cast<GameCompletion*>(this)->GetMapEntryCompletion(entryID);
}

MapCompletion* GameCompletion::GetMapCompletion(const std::string& entryID, const MapID& mapID) {
  MapEntryCompletion* entry = GetMapEntryCompletion(entryID);
  return entry != nullptr ? entry->GetMapCompletion(mapID) : nullptr;
}

const MapCompletion* GameCompletion::GetMapCompletion(const std::string& entryID, const MapID& mapID) const {
  return const_cast<GameCompletion*>(this)->GetMapCompletion(entryID, mapID);
}

// Adding an entry can reallocate the vector, so entry and completion pointers obtained earlier
// must not be used after a call that may add one.
MapEntryCompletion& GameCompletion::GetOrAddEntry(const std::string& entryID) {
  if (MapEntryCompletion* e = GetMapEntryCompletion(entryID)) return *e;
  return entries_.emplace_back(entryID);
}

bool GameCompletion::UpdateMapCompletion(const std::string& entryID, const MapID& mapID, const MapDay& pastDay,
                                         std::vector<MapDay> pastSavedDays, bool isEndOfGame) {
  return GetOrAddEntry(entryID).UpdateMapCompletion(mapID, pastDay, std::move(pastSavedDays), isEndOfGame);
}

bool GameCompletion::MergeMapCompletionWith(const std::string& entryID, const MapID& mapID,
                                            const MapCompletion* otherMapCompletion) {
  // The entry is created before the merge is tried and stays, empty, even when the merge returns
  // false.
  return GetOrAddEntry(entryID).MergeMapCompletionWith(mapID, otherMapCompletion);
}

bool GameCompletion::HasMapCompletionLocallyUncommitedChanges(const std::string& entryID, const MapID& mapID) const {
  const MapCompletion* c = GetMapCompletion(entryID, mapID);
  return c != nullptr && c->HasLocallyUncommitedChanges();
}

std::string GameCompletion::ToString() const {
  std::string s = "\t<b>MapEntryCompletions ={</b>";
  for (const MapEntryCompletion& e : entries_) s += e.ToString() + "\n";
  return s + "<b>}</b>";
}

}  // namespace qm
