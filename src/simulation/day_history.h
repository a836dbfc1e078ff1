#pragma once

// The day history as the game keeps it in memory: a snapshot of the map after each whole day (money,
// total, debt, free shops, the open shops and influencers; DayIndex counts the days played, 1 after the
// first), the history of the milestone being played, and the runs kept as best results. Snapshots never
// change once built, so the session and the completions share them; their stored forms are in
// persistence/.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "config/enums.h"
#include "config/map_id.h"

namespace qm {

// One open shop in a day snapshot.
struct ShopModel {
  int32_t ShopID = 0;
  ShopTypeEnum ShopType = ShopTypeEnum::None;
  int32_t UpgradeLevel = 0;
  ShopModel() = default;
  ShopModel(int32_t shopID, ShopTypeEnum shopType, int32_t level)
      : ShopID(shopID), ShopType(shopType), UpgradeLevel(level) {}
  std::string ToString() const;
  friend bool operator==(const ShopModel&, const ShopModel&) = default;
};

// One open influencer in a day snapshot.
struct InfluencerModel {
  int32_t InfluencerID = 0;
  InfluencerTypeEnum InfluencerType = InfluencerTypeEnum::None;
  InfluencerModel() = default;
  InfluencerModel(int32_t id, InfluencerTypeEnum type) : InfluencerID(id), InfluencerType(type) {}
  std::string ToString() const;
  friend bool operator==(const InfluencerModel&, const InfluencerModel&) = default;
};

// The state of a map after a number of whole days. Never changed once built, so snapshots
// are shared freely between the session history and best results.
class MapDayModel {
 public:
  MapDayModel(int32_t dayIndex, int64_t currentMoney, int64_t currentTotalMoney, int64_t currentTotalDebt,
              int32_t currentNbFreeShop, std::vector<ShopModel> shops, std::vector<InfluencerModel> influencers)
      : DayIndex(dayIndex), CurrentMoney(currentMoney), CurrentTotalMoney(currentTotalMoney),
        CurrentTotalDebt(currentTotalDebt), CurrentNbFreeShop(currentNbFreeShop), shops_(std::move(shops)),
        influencers_(std::move(influencers)) {}

  const int32_t DayIndex;
  const int64_t CurrentMoney;
  const int64_t CurrentTotalMoney;
  const int64_t CurrentTotalDebt;
  const int32_t CurrentNbFreeShop;
  const std::vector<ShopModel>& Shops() const { return shops_; }
  const std::vector<InfluencerModel>& Influencers() const { return influencers_; }
  std::string ToString() const;
  bool SameValues(const MapDayModel& o) const {
    return DayIndex == o.DayIndex && CurrentMoney == o.CurrentMoney && CurrentTotalMoney == o.CurrentTotalMoney &&
           CurrentTotalDebt == o.CurrentTotalDebt && CurrentNbFreeShop == o.CurrentNbFreeShop && shops_ == o.shops_ &&
           influencers_ == o.influencers_;
  }

 private:
  std::vector<ShopModel> shops_;
  std::vector<InfluencerModel> influencers_;
};

using MapDay = std::shared_ptr<const MapDayModel>;

// The day history of the milestone being played.
class MapModel {
 public:
  explicit MapModel(qm::MapID mapID) : MapID_(std::move(mapID)) {}
  // The next milestone of the same map continues the previous one's history.
  MapModel(qm::MapID nextMilestoneMapID, const MapModel& previousMilestone)
      : MapID_(std::move(nextMilestoneMapID)), days_(previousMilestone.days_) {}

  const qm::MapID& MapID() const { return MapID_; }
  const std::vector<MapDay>& Days() const { return days_; }
  void AddPastDay(MapDay pastDay);
  void ResetToDayIndex(int32_t dayIndex);
  std::string ToString() const;

 private:
  qm::MapID MapID_;
  std::vector<MapDay> days_;
};

// One complete run kept as a best result: its days up to the one it is the best for.
class BestPerDay {
 public:
  explicit BestPerDay(std::vector<MapDay> savedDays) : days_(std::move(savedDays)) {}
  const std::vector<MapDay>& SavedMapDays() const { return days_; }
  std::string ToString() const;

 private:
  std::vector<MapDay> days_;
};

}  // namespace qm
