/*
 * Keeps the player's progress in memory: the days of the run being played, and for each entry and
 * map the best run found for each day index. A run begins with a new map or the next milestone,
 * UpdateSavedGame then adds its ended days and compares it with the stored bests, and going back
 * to an earlier day resets the same run. The getters read these two stores and fall back to null,
 * 0 or -1 when nothing is there.
 */
#include "simulation/in_memory_user_data.h"

#include <algorithm>

#include "engine/core/log.h"

namespace qm {

int32_t InMemoryUserData::GameSession_LastPlayedMapLastDayIndex() const {
  // The size is cast before 1 is subtracted, so a run with no days gives -1 instead of wrapping
  // round; three days give 2.
  return lastPlayed_ ? static_cast<int32_t>(lastPlayed_->Days().size()) - 1 : -1;
}

MapDay InMemoryUserData::GetLastPlayedMapDayAtIndex(int32_t index) const {
  if (!lastPlayed_ || index < 0 || static_cast<size_t>(index) >= lastPlayed_->Days().size()) return nullptr;
  return lastPlayed_->Days()[static_cast<size_t>(index)];
}

void InMemoryUserData::StartPlayingANewMap(const MapID& mapID) {
  hasQuitWhilePlaying_ = true;
  lastPlayed_ = std::make_unique<MapModel>(mapID);
  ++saveCount;
}

void InMemoryUserData::StartPlayingNextMilestone(const MapID& nextMapID) {
  selectedMap_ = nextMapID;
  hasQuitWhilePlaying_ = true;
  // The new model is built from the old one before the assignment releases it, so the source is
  // still alive while it is read.
  lastPlayed_ = lastPlayed_ ? std::make_unique<MapModel>(nextMapID, *lastPlayed_) : std::make_unique<MapModel>(nextMapID);
  ++saveCount;
}

void InMemoryUserData::UpdateLastReloadedDayIndex(int32_t dayIndex) {
  hasQuitWhilePlaying_ = true;
  if (lastPlayed_) {
    lastPlayed_->ResetToDayIndex(dayIndex);
  } else {
    DebugHelper::LogError("ResetMapSavedDaysToDayIndex ERROR : LastSavedMap is NULL!");
  }
  ++saveCount;
}

const InMemoryUserData::Completion* InMemoryUserData::Find(const std::string& entryID, const MapID& mapID) const {
  auto it = completions_.find(Key(entryID, mapID));
  return it == completions_.end() ? nullptr : &it->second;
}

int64_t InMemoryUserData::GetMapMaxTotalMoney(const std::string& entryID, const MapID& mapID) const {
  const Completion* c = Find(entryID, mapID);
  return c != nullptr ? c->maxTotalMoney : 0;
}

int64_t InMemoryUserData::GetMapBestTotalMoneyAtIndex(const std::string& entryID, const MapID& mapID,
                                                      int32_t index) const {
  const Completion* c = Find(entryID, mapID);
  if (c == nullptr || index < 0 || static_cast<size_t>(index) >= c->bests.size()) return 0;
  // The index is used twice: it picks the best run stored for that day, then that day within the
  // run.
  const auto& best = c->bests[static_cast<size_t>(index)];
  if (!best || static_cast<size_t>(index) >= best->SavedMapDays().size()) return 0;
  return best->SavedMapDays()[static_cast<size_t>(index)]->CurrentTotalMoney;
}

void InMemoryUserData::UpdateSavedGame(const std::string& entryID, const MapID& mapID, MapDay pastDay,
                                       bool isEndOfGame) {
  if (isEndOfGame) {
    hasQuitWhilePlaying_ = false;
  } else if (lastPlayed_ && lastPlayed_->MapID() == mapID) {
    hasQuitWhilePlaying_ = true;
    lastPlayed_->AddPastDay(pastDay);
  } else {
    DebugHelper::Log("Reset Game Session", true);
    lastPlayed_.reset();
    hasQuitWhilePlaying_ = false;
    ++saveCount;
    DebugHelper::LogError("UpdateSavedGame ERROR : LastPlayedMap is null || mapID does not match LastPLayedMapID!");
    return;
  }
  ++saveCount;

  std::vector<MapDay> run = lastPlayed_ ? lastPlayed_->Days() : std::vector<MapDay>{};
  // The final day goes into this local copy and not into lastPlayed_. With two stored days, the
  // run compared here has three and k is 2.
  if (isEndOfGame) run.push_back(pastDay);
  if (run.empty()) return;
  Completion& c = completions_[Key(entryID, mapID)];
  const size_t k = run.size() - 1;
  if (k < c.bests.size()) {
    const auto& best = c.bests[k];
    if (best && k < best->SavedMapDays().size() &&
        best->SavedMapDays()[k]->CurrentTotalMoney >= run[k]->CurrentTotalMoney) {
      return;  // ties keep the older best
    }
  } else {
    // Slots added below k stay empty, which is why readers test each one for null. With no bests
    // yet and k at 2, slots 0 and 1 are null.
    c.bests.resize(k + 1);
  }
  c.bests[k] = std::make_shared<const BestPerDay>(run);
  // The maximum is rebuilt from the runs still stored, and counts each of their days, not just the
  // last: totals of 300, 800 and 600 give 800.
  c.maxTotalMoney = 0;
  for (const auto& best : c.bests) {
    if (!best) continue;
    for (const MapDay& d : best->SavedMapDays()) c.maxTotalMoney = std::max(c.maxTotalMoney, d->CurrentTotalMoney);
  }
  // A new best counts as a second save, after the one for the session above.
  ++saveCount;
}

}  // namespace qm
