// MapID's text form and hash.

#include "config/map_id.h"

namespace qm {

const std::string& MapID::IdText() const {
  // Static, so the returned reference stays valid after the call.
  static const std::string kEmpty;
  return ID ? *ID : kEmpty;
}

size_t MapID::GetHashCode() const {
  // An absent ID is unequal to an empty one, so it hashes from a constant instead.
  const size_t h = ID ? std::hash<std::string>{}(*ID) : 0x9e3779b9u;
  return h * 31u + static_cast<size_t>(static_cast<uint32_t>(ToInt(Milestone)));
}

std::string MapID::ToString() const { return IdText() + "." + std::string(EnumName(Milestone)); }

}  // namespace qm
