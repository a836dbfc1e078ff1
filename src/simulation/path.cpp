#include "simulation/path.h"

#include <algorithm>

#include "simulation/shop.h"

namespace qm {

ShopController* EntryPointController::Shop() const {
  return ShopPlaceHolder != nullptr ? ShopPlaceHolder->Shop : nullptr;
}

void PathController::IndexLinks() {
  const size_t n = SegmentLength.size();
  entryBySegment_.assign(n, {});
  influencerBySegment_.assign(n, {});
  for (const auto& link : EntryPointLinks) {
    if (link.SegmentIndex >= 0 && static_cast<size_t>(link.SegmentIndex) < n) {
      entryBySegment_[static_cast<size_t>(link.SegmentIndex)].push_back(&link);
    }
  }
  for (const auto& link : InfluencerLinks) {
    if (link.SegmentIndex >= 0 && static_cast<size_t>(link.SegmentIndex) < n) {
      influencerBySegment_[static_cast<size_t>(link.SegmentIndex)].push_back(&link);
    }
  }
  auto byDistance = [](const auto* a, const auto* b) { return a->Distance < b->Distance; };
  for (auto& v : entryBySegment_) std::stable_sort(v.begin(), v.end(), byDistance);
  for (auto& v : influencerBySegment_) std::stable_sort(v.begin(), v.end(), byDistance);
}

float PathController::AttemptTravellingOnSegment(
    int segmentIndex, float startingDistance, float distanceToTravel, bool ignoreEntryPoint,
    const LinkPathEntryPoint*& closest, std::vector<const LinkPathInfluencerPlaceHolder*>& ordered) const {
  closest = nullptr;
  ordered.clear();
  const auto seg = static_cast<size_t>(segmentIndex);
  const float end = startingDistance + distanceToTravel;
  float travel = distanceToTravel;

  // The nearest open entry point in (start, end]: links are sorted by distance, equal
  // distances in list order, so the first open one is the one a scan of the list would keep.
  if (!ignoreEntryPoint) {
    const auto& links = entryBySegment_[seg];
    auto it = std::upper_bound(links.begin(), links.end(), startingDistance,
                               [](float d, const LinkPathEntryPoint* l) { return d < l->Distance; });
    for (; it != links.end() && (*it)->Distance <= end; ++it) {
      const ShopController* shop = (*it)->EntryPointController->Shop();
      if (shop != nullptr && shop->IsOpen()) {
        closest = *it;
        break;
      }
    }
  }
  if (closest != nullptr) {
    travel = closest->Distance - startingDistance;
  } else if (SegmentLength[seg] < end) {
    travel = SegmentLength[seg] - startingDistance;
  }

  const float limit = startingDistance + travel;
  const auto& links = influencerBySegment_[seg];
  auto it = std::upper_bound(links.begin(), links.end(), startingDistance,
                             [](float d, const LinkPathInfluencerPlaceHolder* l) { return d < l->Distance; });
  for (; it != links.end() && (*it)->Distance <= limit; ++it) ordered.push_back(*it);
  return travel;
}

bool PathController::GetCoordAtDistance(float distance, Vec2& coord) const {
  for (size_t i = 0; i < SegmentLength.size(); ++i) {
    if (distance <= SegmentLength[i]) {
      coord = Positions[i] + distance * UnitVectors[i];
      return true;
    }
    distance -= SegmentLength[i];
  }
  coord = {};
  return false;
}

}  // namespace qm
