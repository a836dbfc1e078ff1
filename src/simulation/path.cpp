// The path's link index and a walker's travel on one segment: how far it may go in this step (up to the
// entry point of the next open shop, unless it ignores them, or to the segment's end) and which
// influencer links it crosses on the way. Links at equal distances keep the map file's order, as a scan
// of the whole list would.

#include "simulation/path.h"

#include <algorithm>

#include "simulation/shop.h"

namespace qm {

ShopController* EntryPointController::Shop() const {
  return ShopPlaceHolder != nullptr ? ShopPlaceHolder->Shop : nullptr;
}

namespace {
// Groups links by segment, each group sorted by distance with list order kept for ties.
template <class Ref, class Link, class MakeRef>
void Index(const std::vector<Link>& links, size_t segments, std::vector<Ref>& refs, std::vector<uint32_t>& begin,
           MakeRef makeRef) {
  std::vector<std::vector<Ref>> bySegment(segments);
  for (const Link& link : links) {
    if (link.SegmentIndex >= 0 && static_cast<size_t>(link.SegmentIndex) < segments) {
      bySegment[static_cast<size_t>(link.SegmentIndex)].push_back(makeRef(link));
    }
  }
  refs.clear();
  begin.assign(1, 0);
  for (auto& group : bySegment) {
    std::stable_sort(group.begin(), group.end(), [](const Ref& a, const Ref& b) { return a.distance < b.distance; });
    refs.insert(refs.end(), group.begin(), group.end());
    begin.push_back(static_cast<uint32_t>(refs.size()));
  }
}
}  // namespace

void PathController::IndexLinks() {
  const size_t n = SegmentLength.size();
  Index(EntryPointLinks, n, entryRefs_, entryBegin_, [](const LinkPathEntryPoint& l) {
    return EntryRef{l.Distance, l.EntryPointController->ShopPlaceHolder, &l};
  });
  Index(InfluencerLinks, n, influencerRefs_, influencerBegin_, [](const LinkPathInfluencerPlaceHolder& l) {
    return InfluencerRef{l.Distance, &l};
  });
}

float PathController::AttemptTravellingOnSegment(int segmentIndex, float startingDistance, float distanceToTravel,
                                                 bool ignoreEntryPoint, const LinkPathEntryPoint*& closest,
                                                 std::vector<const LinkPathInfluencerPlaceHolder*>& ordered) const {
  closest = nullptr;
  ordered.clear();
  const auto seg = static_cast<size_t>(segmentIndex);
  const float end = startingDistance + distanceToTravel;
  float travel = distanceToTravel;

  // The nearest open entry point in (start, end]: the links are sorted by distance with
  // ties in list order, so the first open one is the one a scan of the whole list keeps.
  if (!ignoreEntryPoint) {
    const EntryRef* it = entryRefs_.data() + entryBegin_[seg];
    const EntryRef* last = entryRefs_.data() + entryBegin_[seg + 1];
    it = std::upper_bound(it, last, startingDistance, [](float d, const EntryRef& r) { return d < r.distance; });
    for (; it != last && it->distance <= end; ++it) {
      const ShopController* shop = it->location != nullptr ? it->location->Shop : nullptr;
      if (shop != nullptr && shop->IsOpen()) {
        closest = it->link;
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
  const InfluencerRef* it = influencerRefs_.data() + influencerBegin_[seg];
  const InfluencerRef* last = influencerRefs_.data() + influencerBegin_[seg + 1];
  it = std::upper_bound(it, last, startingDistance, [](float d, const InfluencerRef& r) { return d < r.distance; });
  for (; it != last && it->distance <= limit; ++it) ordered.push_back(it->link);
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
