#pragma once
// MapID, the identity of a map milestone (the map's ID and its milestone) as the catalogue, the
// simulation and the stored records use it, with its hash.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "config/enums.h"

namespace qm {

// A milestone's identity: the map's ID (absent for a default-built value) and its milestone.
class MapID {
 public:
  MapID() = default;
  explicit MapID(std::string id) : ID(std::move(id)) {}
  MapID(std::string id, MilestoneEnum milestone) : ID(std::move(id)), Milestone(milestone) {}

  std::optional<std::string> ID;
  MilestoneEnum Milestone = MilestoneEnum::None;

  // The ID as text; empty when absent.
  const std::string& IdText() const;
  bool Equals(const MapID* other) const { return other != nullptr && (other == this || *this == *other); }
  friend bool operator==(const MapID& a, const MapID& b) { return a.ID == b.ID && a.Milestone == b.Milestone; }
  size_t GetHashCode() const;
  std::string ToString() const;  // "ID.M0", for messages
};

}  // namespace qm

template <>
struct std::hash<qm::MapID> {
  size_t operator()(const qm::MapID& m) const { return m.GetHashCode(); }
};
