#pragma once

// Paths and entry points. A PathController is the polyline walkers follow, with the segment lengths and
// directions stored in the map file, and its links: where the entry point of a shop location sits on a
// segment, and where a segment crosses an influencer area. The links are indexed per segment and sorted
// by distance, so that a walker's step looks only at what lies ahead of it on its segment.

#include <cstdint>
#include <vector>

#include "engine/runtime/math.h"
#include "engine/runtime/scene.h"

namespace qm {

class ShopPlaceHolderController;
class ShopController;
class InfluencerPlaceHolderController;

// Where a path reaches a shop location's entrance.
class EntryPointController : public Component {
 public:
  ShopPlaceHolderController* ShopPlaceHolder = nullptr;
  ShopController* Shop() const;
  Vec2 Coord() const { return object().WorldPosition().xy(); }
  void SetPosition(Vec3 position) {
    if (!(object().transform.localPosition == position)) object().transform.localPosition = position;
  }
};

struct LinkPathEntryPoint {
  qm::EntryPointController* EntryPointController = nullptr;
  int32_t SegmentIndex = 0;
  float Distance = 0.0f;
  bool ProjectVertically = true;
};

struct LinkPathInfluencerPlaceHolder {
  qm::InfluencerPlaceHolderController* InfluencerPlaceHolderController = nullptr;
  int32_t SegmentIndex = 0;
  float Distance = 0.0f;
};

// A walker path: a polyline with its stored segment lengths and directions, and the links
// to the entry points and influencer areas along it.
class PathController : public Component {
 public:
  std::vector<Vec2> Positions;
  std::vector<float> SegmentLength;
  std::vector<Vec2> UnitVectors;
  std::vector<LinkPathEntryPoint> EntryPointLinks;
  std::vector<LinkPathInfluencerPlaceHolder> InfluencerLinks;

  // Builds the per-segment lookup tables; call once the links are set.
  void IndexLinks();

  int positionCount() const { return static_cast<int>(Positions.size()); }
  Vec2 GetPosition(int i) const { return Positions[static_cast<size_t>(i)]; }
  void SetPosition(int i, Vec2 p) { Positions[static_cast<size_t>(i)] = p; }
  Vec2 GetDepartureCoord() const { return Positions.empty() ? Vec2{} : Positions[0]; }
  int SegmentCount() const { return static_cast<int>(SegmentLength.size()); }
  bool IsSegmentLeftToRight(int i) const { return UnitVectors[static_cast<size_t>(i)].x >= 0.0f; }

  // How far a walker at `startingDistance` on the segment may travel this step: up to the
  // nearest entry point of an open shop (unless ignored) or the end of the segment. The
  // influencer links crossed on the way are written to `orderedInfluencerPlaceHolders`
  // (cleared first; pass a reused buffer), sorted by distance.
  float AttemptTravellingOnSegment(
      int segmentIndex, float startingDistance, float distanceToTravel, bool ignoreEntryPoint,
      const LinkPathEntryPoint*& closestOpenedLinkPathEntryPoint,
      std::vector<const LinkPathInfluencerPlaceHolder*>& orderedInfluencerPlaceHolders) const;

  bool GetCoordAtDistance(float distance, Vec2& coord) const;

 private:
  // Links of each segment, sorted by distance (equal distances keep list order), in flat
  // arrays with the distance inline: segment i's links are [begin[i], begin[i + 1]).
  struct EntryRef {
    float distance;
    const ShopPlaceHolderController* location;
    const LinkPathEntryPoint* link;
  };
  struct InfluencerRef {
    float distance;
    const LinkPathInfluencerPlaceHolder* link;
  };
  std::vector<EntryRef> entryRefs_;
  std::vector<uint32_t> entryBegin_;
  std::vector<InfluencerRef> influencerRefs_;
  std::vector<uint32_t> influencerBegin_;
};

}  // namespace qm
