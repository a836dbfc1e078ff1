#pragma once
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "simulation/interfaces.h"

namespace qm {

// A user data facade that keeps the session and the best runs in memory only: the same
// rules as the stored one (history, best per day with ties kept, maximum total money),
// without files.
class InMemoryUserData : public IUserData {
 public:
  void SelectMap(std::string entryID, MapID mapID) {
    selectedEntry_ = std::move(entryID);
    selectedMap_ = std::move(mapID);
  }

  const std::string* GameSession_SelectedMapEntryID() const override { return selectedEntry_ ? &*selectedEntry_ : nullptr; }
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
  struct Completion {
    std::vector<std::shared_ptr<const BestPerDay>> bests;  // null: no best for that day count
    int64_t maxTotalMoney = 0;
  };
  using Key = std::pair<std::string, MapID>;
  struct KeyLess {
    bool operator()(const Key& a, const Key& b) const {
      if (a.first != b.first) return a.first < b.first;
      if (a.second.IdText() != b.second.IdText()) return a.second.IdText() < b.second.IdText();
      return ToInt(a.second.Milestone) < ToInt(b.second.Milestone);
    }
  };
  const Completion* Find(const std::string& entryID, const MapID& mapID) const;

  std::optional<std::string> selectedEntry_;
  std::optional<MapID> selectedMap_;
  std::unique_ptr<MapModel> lastPlayed_;
  bool hasQuitWhilePlaying_ = false;
  std::map<Key, Completion, KeyLess> completions_;
};

}  // namespace qm
