// The history's bookkeeping and its texts for the debug log. Adding a day first drops every day from
// its index on, so a history played again after a restart never holds two versions of one day.

#include "simulation/day_history.h"

namespace qm {

std::string ShopModel::ToString() const {
  return "<b>ShopID =</b>" + std::to_string(ShopID) + "." + std::string(EnumName(ShopType)) + "(" +
         std::to_string(UpgradeLevel) + ")";
}

std::string InfluencerModel::ToString() const {
  return "<b>InfluencerID =</b>" + std::to_string(InfluencerID) + "." + std::string(EnumName(InfluencerType));
}

std::string MapDayModel::ToString() const {
  std::string s = DayIndex >= 2 ? "\n\t\t" : "";
  s += "\t<b>i =</b>" + std::to_string(DayIndex) + "<b> Money =</b>" + std::to_string(CurrentMoney) + "<b> Tot =</b>" +
       std::to_string(CurrentTotalMoney) + "\t<b>Shops ={</b>";
  for (const auto& shop : shops_) s += shop.ToString() + "\t";
  s += "<b>}</b>\t<b>Infs ={</b>";
  for (const auto& inf : influencers_) s += inf.ToString() + "\t";
  s += "<b>}</b>";
  return s;
}

void MapModel::AddPastDay(MapDay pastDay) {
  ResetToDayIndex(pastDay->DayIndex - 1);
  days_.push_back(std::move(pastDay));
}

void MapModel::ResetToDayIndex(int32_t dayIndex) {
  std::erase_if(days_, [dayIndex](const MapDay& d) { return d->DayIndex > dayIndex; });
}

std::string MapModel::ToString() const {
  std::string s =
      "<b>MapID =</b>" + MapID_.IdText() + "<b>M =</b>" + std::string(EnumName(MapID_.Milestone)) + "\t<b>Days ={</b>";
  for (const auto& d : days_) s += d->ToString() + "\n";
  return s + "<b>}</b>";
}

std::string BestPerDay::ToString() const {
  std::string s = "\n<b>BestSavedMap ={</b>";
  for (const auto& d : days_) s += d->ToString();
  return s + "<b>}</b>";
}

}  // namespace qm
