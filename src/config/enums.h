/*
 * Pairs explicitly numbered enumerations with templates that turn values into text and back.
 * EnumName and ParseEnumName both scan the table given by EnumNames, whose specializations are in
 * enums.cpp, while ToInt exposes the number for arithmetic and indexing. Since saved records hold
 * the numbers, add new values without renumbering old ones.
 */
#pragma once
// The enumerations shared by the configuration, the simulation, the stored records and the
// interface, and their name tables for data files and logs. Their numeric values are written into
// saved records.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

namespace qm {

// Consecutive numbers matter: GetNextMilestonedMapConfig adds 1 to reach the next milestone.
enum class MilestoneEnum : int32_t { None = -1, M0 = 0, M1 = 1, M2 = 2, M3 = 3 };
enum class MapChainingEnum : int32_t { None = 0, Continue = 1, Reset = 2 };
enum class MapStateEnum : int32_t { AtNight = 0, AtDay = 1 };
// The sprite names are built by casting 1 to 9 to this type, so the shapes must stay without gaps.
enum class ShopTypeEnum : int32_t {
  None = 0,
  HorizontalLine = 1,
  Rectangle = 2,
  HalfSquare = 3,
  Triangle = 4,
  Square = 5,
  Dot = 6,
  VerticalLine2Stack = 7,
  Diamond = 8,
  HorizontalLine2Stack = 9,
};
enum class InfluencerTypeEnum : int32_t { None = 0, Credit = 1, Sales = 2, Brainwash = 3 };
// A to D index the colour lists and emitter sprites from 0; Unknown is negative and fails their
// range checks.
enum class EmitterTypeEnum : int32_t { Unknown = -1, A = 0, B = 1, C = 2, D = 3 };
enum class WalkerStateEnum : int32_t { Unknown = 0, Walking = 1, Shopping = 2, Waiting = 3 };
enum class WalkerEmitterStateEnum : int32_t { Idle = 0, WaitingForEmission = 1, Emitting = 2, Empty = 3 };
enum class WindowStateEnum : int32_t { Unavailable = 0, LightOff = 1, LightOn = 2, Robbed = 3 };
enum class EmotionEnum : int32_t { None = 0, Crowded = 1, Visited = 2 };
enum class AwaitingActionTypeEnum : int32_t { Buy = 0, Upgrade = 1, Exchange = 2 };
enum class CapsuleToggleType : int32_t { Refused = 0, Revenue = 1, Occupancy = 2 };
// Indexes TimeScaleDaySpeed.
enum class DaySpeedEnum : int32_t { Normal = 0, Speed = 1, ExtraSpeed = 2 };
enum class InGameElementSelectableType : int32_t { Unknown = -1, Shop = 0, Influencer = 1, WalkerEmitter = 2 };
enum class CalendarSpecialEventTypeEnum : int32_t { Default = 0, Halloween = 1 };
enum class AchievementEnum : int32_t {
  None = 0,
  UnlockedFirstLeaderboard = 1,
  WatchedCreditsTillTheEnd = 2,
  UnlockedMapOfTheMoment = 3,
  Completed_Tutorial = 10,
  Completed_MAP_000 = 11,
  Completed_MAP_005 = 12,
  Completed_MAP_001 = 13,
  Completed_MAP_009 = 14,
  Completed_MAP_002 = 15,
  Completed_MAP_006 = 16,
  Completed_MAP_003 = 17,
  Completed_MAP_007 = 18,
  Completed_MAP_008 = 19,
};

template <class E>
using EnumTable = std::span<const std::pair<std::string_view, E>>;

// Name tables, in declaration order, for every enumeration written by name in data files
// and logs.
template <class E>
EnumTable<E> EnumNames();

// A value without a row, such as a bad number cast to the enumeration, gives "?".
template <class E>
std::string_view EnumName(E value) {
  for (const auto& [name, v] : EnumNames<E>()) {
    if (v == value) return name;
  }
  return "?";
}

// The match is exact, including case; an unknown name gives nullopt, leaving the response to the
// caller.
template <class E>
std::optional<E> ParseEnumName(std::string_view name) {
  for (const auto& [n, v] : EnumNames<E>()) {
    if (n == name) return v;
  }
  return std::nullopt;
}

template <class E>
constexpr int32_t ToInt(E e) {
  return static_cast<int32_t>(e);
}

}  // namespace qm
