#pragma once
// The map catalogue: map entries with their milestones, the Map of the Moment calendar, and
// MapEntryConfigLibrarySO, which answers which maps exist, in which order, and which one is the Map
// of the Moment today.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "config/configs.h"

namespace qm {

// A map entry: a map with its milestones, first milestone first.
class MapEntryConfigSO {
 public:
  std::string ID;
  std::string _title;
  std::optional<std::string> Vignette;  // drawable name, or no picture
  std::optional<std::string> Music;     // music clip name, or silence
  std::vector<std::shared_ptr<const MapConfigSO>> MilestonedMaps;

  const std::string& Title() const { return _title; }
  const MapConfigSO* GetMilestonedMapConfig(const MapID* mapID) const;
  const MapConfigSO* GetFirstMilestonedMap() const;
  const MapConfigSO* GetNextMilestonedMapConfig(const MapID& wonMapID) const;
  const MapConfigSO* TryToGetUniqueMapConfig() const;
};

struct MapOfTheMomentConfigSO {
  std::string EntryID;
  std::shared_ptr<const MapConfigSO> MapConfig;
  CalendarSpecialEventTypeEnum CalendarEventType = CalendarSpecialEventTypeEnum::Default;
};

struct MotMCalendarItem {
  int32_t _month = 1;
  int32_t _day = 1;
  std::shared_ptr<const MapOfTheMomentConfigSO> _MotMConfigSO;
  int32_t Month() const { return _month; }
  int32_t Day() const { return _day; }
  const MapOfTheMomentConfigSO* MapOfTheMomentConfig() const { return _MotMConfigSO.get(); }
};

// A milestone as the tools find it: the entry it is played under, the milestone, and the Map of the
// Moment it belongs to when it is not one of the entry's own (the default one or a calendar item's),
// which must be the catalogue's Map of the Moment while it is played.
struct FoundMilestone {
  const MapEntryConfigSO* entry = nullptr;
  const MapConfigSO* milestone = nullptr;
  std::shared_ptr<const MapOfTheMomentConfigSO> mapOfTheMoment;
};

struct EntryAndMapID {
  std::string EntryID;
  qm::MapID MapID;
  friend bool operator==(const EntryAndMapID&, const EntryAndMapID&) = default;
};

// The catalogue of map entries, obsolete maps and the Map of the Moment calendar.
class MapEntryConfigLibrarySO {
 public:
  std::vector<std::shared_ptr<const MapEntryConfigSO>> _mapEntryConfigs;
  std::vector<MotMCalendarItem> MotMCalendar;
  std::vector<std::shared_ptr<const MapConfigSO>> _obsoleteMapConfigs;
  std::shared_ptr<const MapOfTheMomentConfigSO> MapOfTheMoment;

  std::vector<std::string> GetMapEntryIDs() const;
  const MapEntryConfigSO* GetMapEntry(const std::string& entryID) const;
  int GetMapEntryIndex(const std::string& entryID) const;
  const MapEntryConfigSO* GetMapEntryConfigAtIndex(int index) const;
  std::vector<MapID> GetEntryMapIDs(const std::string& entryID, bool includeMapOfTheMomentIfAny) const;
  const MapConfigSO* GetMapConfigInMapEntry(const MapEntryConfigSO* mapEntry, const MapID& mapID,
                                            bool searchInMapOfTheMoment) const;
  const MapConfigSO* GetMapConfigFromEntryAndMapIDs(const std::string& entryID, const MapID& mapID,
                                                    bool searchInMapOfTheMoment) const;
  const MapConfigSO* TryToGetMapConfigFromLastPlayedMapID(const MapID& mapID,
                                                          const MapEntryConfigSO** foundMapEntry) const;
  int TryToGetEntryIndexFromLastPlayedMapID(const MapID& mapID) const;
  bool ContainsMapID(const MapID& mapID, bool searchInMapOfTheMoment) const;
  std::vector<MapID> GetObsoleteMapIDs() const;
  std::vector<MapID> GetNonMotMMapIDs() const;
  const std::string* MapOfTheMomentEntryID() const;
  const MapConfigSO* MapOfTheMomentMapConfig() const;
  CalendarSpecialEventTypeEnum CalendarSpecialEvent() const;
  // Picks the Map of the Moment in force on the given date (the device's local date in the game).
  void SetupMapOfTheMoment(int day, int month);
  void SetupMapOfTheMoment();
  const MotMCalendarItem* GetMapOfTheMomentCalendarItem(int day, int month) const;
  const MotMCalendarItem* GetNextMapOfTheMomentCalendarItem(int day, int month) const;
  // Every milestone of every entry, the Map of the Moment and the calendar's maps.
  std::vector<const MapConfigSO*> AllMilestones() const;
  // The milestone `mapID` played under entry `entryID`, whatever today's date: one of the entry's
  // own, else the default Map of the Moment or a calendar item's map offered under that entry.
  // `nameOrMapID` in the second form is an entry's ID (its milestone `milestone`) or the map ID of a
  // Map of the Moment (default or calendar). Nothing when no such milestone exists.
  std::optional<FoundMilestone> FindMilestone(const std::string& entryID, const MapID& mapID) const;
  std::optional<FoundMilestone> FindMilestone(const std::string& nameOrMapID, MilestoneEnum milestone) const;
};

}  // namespace qm
