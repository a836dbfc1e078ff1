// InMemoryUserData: the session and the completions kept in memory, under the same rules as the
// stored facade.

#include "persistence/in_memory_user_data.h"

#include "engine/runtime/log.h"

namespace qm {

// Holds one session, the map last played with its day history, beside the completions, and updates
// both from each ended day. Starting a map or milestone replaces the session, reloading cuts it
// back to a day, and UpdateSavedGame extends it and then offers its history to the completions.
// Nothing is written out; saveCount goes up where a save is due instead.
int32_t InMemoryUserData::GameSession_LastPlayedMapLastDayIndex() const {
  // The cast comes before the subtraction, so a session without days gives -1 and no unsigned
  // wrap-around. That is the same answer as for no session.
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
  // The new model is built from the old one before the assignment frees it, so the old session
  // must not be reset first.
  lastPlayed_ =
      lastPlayed_ ? std::make_unique<MapModel>(nextMapID, *lastPlayed_) : std::make_unique<MapModel>(nextMapID);
  ++saveCount;
}

void InMemoryUserData::UpdateLastReloadedDayIndex(int32_t dayIndex) {
  hasQuitWhilePlaying_ = true;
  if (lastPlayed_) {
    lastPlayed_->ResetToDayIndex(dayIndex);
  } else {
    DebugHelper::LogError("ResetMapSavedDaysToDayIndex ERROR : LastSavedMap is NULL!");
  }
  // Counted even when there was no session to cut back.
  ++saveCount;
}

int64_t InMemoryUserData::GetMapMaxTotalMoney(const std::string& entryID, const MapID& mapID) const {
  const MapCompletion* c = completions_.GetMapCompletion(entryID, mapID);
  return c != nullptr ? c->MaxTotalMoney() : 0;
}

int64_t InMemoryUserData::GetMapBestTotalMoneyAtIndex(const std::string& entryID, const MapID& mapID,
                                                      int32_t index) const {
  const MapCompletion* c = completions_.GetMapCompletion(entryID, mapID);
  return c != nullptr ? c->GetBestTotalMoneyAtIndex(index) : 0;
}

void InMemoryUserData::UpdateSavedGame(const std::string& entryID, const MapID& mapID, MapDay pastDay,
                                       bool isEndOfGame) {
  if (isEndOfGame) {
    // The final day is not added to the session here; the completion update appends it to its own
    // copy of the history.
    hasQuitWhilePlaying_ = false;
  } else if (lastPlayed_ && lastPlayed_->MapID() == mapID) {
    hasQuitWhilePlaying_ = true;
    lastPlayed_->AddPastDay(pastDay);
  } else {
    DebugHelper::Log("Reset Game Session", true);
    // A day for another map, or without a session, discards the session and returns before the
    // completions are touched.
    lastPlayed_.reset();
    hasQuitWhilePlaying_ = false;
    ++saveCount;
    DebugHelper::LogError("UpdateSavedGame ERROR : LastPlayedMap is null || mapID does not match LastPLayedMapID!");
    return;
  }
  ++saveCount;

  // Copied after AddPastDay, so that during a map the history already includes the day just ended.
  std::vector<MapDay> days = lastPlayed_ ? lastPlayed_->Days() : std::vector<MapDay>{};
  // A day that also makes a new best raises saveCount by two, once for the session and once for
  // the completions.
  if (completions_.UpdateMapCompletion(entryID, mapID, pastDay, std::move(days), isEndOfGame)) ++saveCount;
}

}  // namespace qm
