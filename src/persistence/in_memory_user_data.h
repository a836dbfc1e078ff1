#pragma once
// InMemoryUserData, the user data without files, for the tests and benchmarks that play maps
// without a data directory.

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "persistence/completion.h"
#include "simulation/interfaces.h"

namespace qm {

// A user data facade that keeps the session and the completions in memory only: the same
// records and rules as the stored facade, without files.
class InMemoryUserData : public IUserData {
 public:
  void SelectMap(std::string entryID, MapID mapID) {
    selectedEntry_ = std::move(entryID);
    selectedMap_ = std::move(mapID);
  }

  const std::string* GameSession_SelectedMapEntryID() const override {
    return selectedEntry_ ? &*selectedEntry_ : nullptr;
  }
  const MapID* GameSession_SelectedMapID() const override { return selectedMap_ ? &*selectedMap_ : nullptr; }
  const MapModel* GameSession_LastPlayedMap() const override { return lastPlayed_.get(); }
  bool GameSession_HasQuitWhilePlaying() const override { return hasQuitWhilePlaying_; }
  int32_t GameSession_LastPlayedMapLastDayIndex() const override;
  MapDay GetLastPlayedMapDayAtIndex(int32_t index) const override;
  void StartPlayingANewMap(const MapID& mapID) override;
  void StartPlayingNextMilestone(const MapID& nextMapID) override;
  void UpdateLastReloadedDayIndex(int32_t dayIndex) override;
  int64_t GetMapMaxTotalMoney(const std::string& entryID, const MapID& mapID) const override;
  int64_t GetMapBestTotalMoneyAtIndex(const std::string& entryID, const MapID& mapID, int32_t index) const override;
  void UpdateSavedGame(const std::string& entryID, const MapID& mapID, MapDay pastDay, bool isEndOfGame) override;

  int saveCount = 0;  // how many times a record would have been written

 private:
  std::optional<std::string> selectedEntry_;
  std::optional<MapID> selectedMap_;
  std::unique_ptr<MapModel> lastPlayed_;
  bool hasQuitWhilePlaying_ = false;
  GameCompletion completions_;
};

}  // namespace qm
