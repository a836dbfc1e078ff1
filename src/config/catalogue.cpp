// The map catalogue's lookups: the milestones of an entry, the entries and their map IDs, obsolete
// maps, and the Map of the Moment calendar by day and month.

#include "config/catalogue.h"

#include <algorithm>
#include <ctime>

namespace qm {

// Answers lookups on the catalogue by walking its vectors in order, so the first match wins and a
// miss comes back as null, -1, nullopt or an empty list. SetupMapOfTheMoment chooses
// MapOfTheMoment from the calendar, and the lookups that take a Map of the Moment flag read that
// shared field, so their answers depend on the last setup. Searches under an entry try its own
// milestones before the Map of the Moment. FindMilestone also goes through the whole calendar,
// whatever the date. The raw pointers returned point into objects held by the catalogue's shared
// pointers.
const MapConfigSO* MapEntryConfigSO::GetMilestonedMapConfig(const MapID* mapID) const {
  if (mapID == nullptr) return nullptr;
  for (auto& m : MilestonedMaps) {
    if (m->MapID == *mapID) return m.get();
  }
  return nullptr;
}

const MapConfigSO* MapEntryConfigSO::GetFirstMilestonedMap() const {
  return MilestonedMaps.empty() ? nullptr : MilestonedMaps.front().get();
}

// Goes by milestone number, not list position: after M1 (1) it looks for 2, which is M2. After M3
// it looks for 4, which no milestone has, so the result is null. A won map from outside this entry
// also gives null.
const MapConfigSO* MapEntryConfigSO::GetNextMilestonedMapConfig(const MapID& wonMapID) const {
  if (GetMilestonedMapConfig(&wonMapID) == nullptr) return nullptr;
  const int next = ToInt(wonMapID.Milestone) + 1;
  for (auto& m : MilestonedMaps) {
    if (ToInt(m->MapID.Milestone) == next) return m.get();
  }
  return nullptr;
}

// An entry with several milestones has no unique map, except TUTO01, which answers with its first.
const MapConfigSO* MapEntryConfigSO::TryToGetUniqueMapConfig() const {
  if (MilestonedMaps.empty()) return nullptr;
  if (MilestonedMaps.size() == 1) return MilestonedMaps.front().get();
  return ID == "TUTO01" ? MilestonedMaps.front().get() : nullptr;
}

std::vector<std::string> MapEntryConfigLibrarySO::GetMapEntryIDs() const {
  std::vector<std::string> ids;
  for (auto& e : _mapEntryConfigs) ids.push_back(e->ID);
  return ids;
}

const MapEntryConfigSO* MapEntryConfigLibrarySO::GetMapEntry(const std::string& entryID) const {
  for (auto& e : _mapEntryConfigs) {
    if (e->ID == entryID) return e.get();
  }
  return nullptr;
}

int MapEntryConfigLibrarySO::GetMapEntryIndex(const std::string& entryID) const {
  for (size_t i = 0; i < _mapEntryConfigs.size(); ++i) {
    if (_mapEntryConfigs[i]->ID == entryID) return static_cast<int>(i);
  }
  return -1;
}

// The inverse of GetMapEntryIndex; its -1 for an unknown entry gives null here.
const MapEntryConfigSO* MapEntryConfigLibrarySO::GetMapEntryConfigAtIndex(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= _mapEntryConfigs.size()) return nullptr;
  return _mapEntryConfigs[static_cast<size_t>(index)].get();
}

// An unknown entry and an entry without maps both give an empty list. The Map of the Moment's ID
// comes last, after the entry's own milestones.
std::vector<MapID> MapEntryConfigLibrarySO::GetEntryMapIDs(const std::string& entryID,
                                                           bool includeMapOfTheMomentIfAny) const {
  std::vector<MapID> ids;
  const MapEntryConfigSO* entry = GetMapEntry(entryID);
  if (entry == nullptr) return ids;
  for (auto& m : entry->MilestonedMaps) ids.push_back(m->MapID);
  if (includeMapOfTheMomentIfAny && MapOfTheMoment && MapOfTheMoment->EntryID == entry->ID &&
      MapOfTheMoment->MapConfig) {
    ids.push_back(MapOfTheMoment->MapConfig->MapID);
  }
  return ids;
}

const MapConfigSO* MapEntryConfigLibrarySO::GetMapConfigInMapEntry(const MapEntryConfigSO* mapEntry, const MapID& mapID,
                                                                   bool searchInMapOfTheMoment) const {
  if (mapEntry == nullptr) return nullptr;
  if (const MapConfigSO* m = mapEntry->GetMilestonedMapConfig(&mapID)) return m;
  // The Map of the Moment counts only under the entry it names, so the same map ID asked for under
  // another entry is not found.
  if (searchInMapOfTheMoment && MapOfTheMoment && MapOfTheMoment->EntryID == mapEntry->ID &&
      MapOfTheMoment->MapConfig && MapOfTheMoment->MapConfig->MapID == mapID) {
    return MapOfTheMoment->MapConfig.get();
  }
  return nullptr;
}

const MapConfigSO* MapEntryConfigLibrarySO::GetMapConfigFromEntryAndMapIDs(const std::string& entryID,
                                                                           const MapID& mapID,
                                                                           bool searchInMapOfTheMoment) const {
  return GetMapConfigInMapEntry(GetMapEntry(entryID), mapID, searchInMapOfTheMoment);
}

// Entries are tried in catalogue order, each with its Map of the Moment, before the next entry is
// looked at. foundMapEntry may be null; otherwise it is written on both outcomes, with null on a
// miss.
const MapConfigSO* MapEntryConfigLibrarySO::TryToGetMapConfigFromLastPlayedMapID(
    const MapID& mapID, const MapEntryConfigSO** foundMapEntry) const {
  for (auto& e : _mapEntryConfigs) {
    if (const MapConfigSO* m = GetMapConfigInMapEntry(e.get(), mapID, true)) {
      if (foundMapEntry != nullptr) *foundMapEntry = e.get();
      return m;
    }
  }
  if (foundMapEntry != nullptr) *foundMapEntry = nullptr;
  return nullptr;
}

// Makes the same walk as TryToGetMapConfigFromLastPlayedMapID, so the index and the entry found
// there agree.
int MapEntryConfigLibrarySO::TryToGetEntryIndexFromLastPlayedMapID(const MapID& mapID) const {
  for (size_t i = 0; i < _mapEntryConfigs.size(); ++i) {
    if (GetMapConfigInMapEntry(_mapEntryConfigs[i].get(), mapID, true) != nullptr) return static_cast<int>(i);
  }
  return -1;
}

bool MapEntryConfigLibrarySO::ContainsMapID(const MapID& mapID, bool searchInMapOfTheMoment) const {
  for (auto& e : _mapEntryConfigs) {
    if (e->GetMilestonedMapConfig(&mapID) != nullptr) return true;
  }
  // Only the map ID is compared here; the entry named by the Map of the Moment plays no part.
  return searchInMapOfTheMoment && MapOfTheMoment && MapOfTheMoment->MapConfig &&
         MapOfTheMoment->MapConfig->MapID == mapID;
}

std::vector<MapID> MapEntryConfigLibrarySO::GetObsoleteMapIDs() const {
  std::vector<MapID> ids;
  for (auto& m : _obsoleteMapConfigs) ids.push_back(m->MapID);
  return ids;
}

// Without a current Map of the Moment there is nothing to exclude against, and the list is empty
// rather than the whole calendar.
std::vector<MapID> MapEntryConfigLibrarySO::GetNonMotMMapIDs() const {
  std::vector<MapID> ids;
  if (!MapOfTheMoment || !MapOfTheMoment->MapConfig) return ids;
  for (auto& item : MotMCalendar) {
    const MapOfTheMomentConfigSO* motm = item.MapOfTheMomentConfig();
    if (motm == nullptr || !motm->MapConfig) continue;
    const MapID& id = motm->MapConfig->MapID;
    if (id == MapOfTheMoment->MapConfig->MapID) continue;
    // A map can stand on several calendar dates; keeping its first appearance leaves the IDs
    // unique and in calendar order.
    if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
  }
  return ids;
}

// The pointer leads into the current Map of the Moment, so don't keep it across
// SetupMapOfTheMoment, which can release that config.
const std::string* MapEntryConfigLibrarySO::MapOfTheMomentEntryID() const {
  return MapOfTheMoment ? &MapOfTheMoment->EntryID : nullptr;
}
const MapConfigSO* MapEntryConfigLibrarySO::MapOfTheMomentMapConfig() const {
  return MapOfTheMoment ? MapOfTheMoment->MapConfig.get() : nullptr;
}
CalendarSpecialEventTypeEnum MapEntryConfigLibrarySO::CalendarSpecialEvent() const {
  return MapOfTheMoment ? MapOfTheMoment->CalendarEventType : CalendarSpecialEventTypeEnum::Default;
}

// When the calendar offers no item, the Map of the Moment already set stays in place.
void MapEntryConfigLibrarySO::SetupMapOfTheMoment(int day, int month) {
  if (const MotMCalendarItem* item = GetMapOfTheMomentCalendarItem(day, month)) {
    MapOfTheMoment = item->_MotMConfigSO;
  }
}

void MapEntryConfigLibrarySO::SetupMapOfTheMoment() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // tm_mon counts from 0 while the calendar's months count from 1.
  SetupMapOfTheMoment(local.tm_mday, local.tm_mon + 1);
}

// Finds the latest item on or before the date, stepping back month by month and from January to
// December. With items on 1 and 15 March, 10 March gives the first. Thirteen tries come back to
// the starting month: with a single item on 20 May, 10 May fails at first and succeeds on the
// thirteenth try, when the day is 31.
const MotMCalendarItem* MapEntryConfigLibrarySO::GetMapOfTheMomentCalendarItem(int day, int month) const {
  for (int tries = 0; tries < 13; ++tries) {
    const MotMCalendarItem* best = nullptr;
    for (auto& item : MotMCalendar) {
      if (item._month == month && item._day <= day && (best == nullptr || item._day > best->_day)) best = &item;
    }
    if (best != nullptr) return best;
    month = month == 1 ? 12 : month - 1;
    // From the end of an earlier month every day in it qualifies, so its last item wins.
    day = 31;
  }
  return nullptr;
}

// Takes the first match in list order without comparing days, so it relies on the calendar being
// sorted by day within a month.
const MotMCalendarItem* MapEntryConfigLibrarySO::GetNextMapOfTheMomentCalendarItem(int day, int month) const {
  for (auto& item : MotMCalendar) {
    if (item._month == month && item._day > day) return &item;
  }
  const int nextMonth = month == 12 ? 1 : month + 1;
  for (auto& item : MotMCalendar) {
    if (item._month == nextMonth) return &item;
  }
  return nullptr;
}

// Repeats are kept: once SetupMapOfTheMoment has picked a calendar item, that item's map appears
// twice.
std::vector<const MapConfigSO*> MapEntryConfigLibrarySO::AllMilestones() const {
  std::vector<const MapConfigSO*> all;
  for (auto& e : _mapEntryConfigs) {
    for (auto& m : e->MilestonedMaps) all.push_back(m.get());
  }
  if (MapOfTheMoment && MapOfTheMoment->MapConfig) all.push_back(MapOfTheMoment->MapConfig.get());
  for (auto& item : MotMCalendar) {
    if (item._MotMConfigSO && item._MotMConfigSO->MapConfig) all.push_back(item._MotMConfigSO->MapConfig.get());
  }
  return all;
}

namespace {
// The default Map of the Moment first, then the calendar's in calendar order.
std::vector<std::shared_ptr<const MapOfTheMomentConfigSO>> MapsOfTheMoment(const MapEntryConfigLibrarySO& catalogue) {
  // Configs without a map are left out here, which is why both FindMilestone forms can dereference
  // MapConfig unchecked.
  std::vector<std::shared_ptr<const MapOfTheMomentConfigSO>> all;
  if (catalogue.MapOfTheMoment && catalogue.MapOfTheMoment->MapConfig) all.push_back(catalogue.MapOfTheMoment);
  for (auto& item : catalogue.MotMCalendar) {
    if (item._MotMConfigSO && item._MotMConfigSO->MapConfig) all.push_back(item._MotMConfigSO);
  }
  return all;
}
}  // namespace

std::optional<FoundMilestone> MapEntryConfigLibrarySO::FindMilestone(const std::string& entryID,
                                                                     const MapID& mapID) const {
  const MapEntryConfigSO* entry = GetMapEntry(entryID);
  if (entry == nullptr) return std::nullopt;
  if (const MapConfigSO* own = entry->GetMilestonedMapConfig(&mapID)) return FoundMilestone{entry, own, nullptr};
  for (auto& motm : MapsOfTheMoment(*this)) {
    if (motm->EntryID == entryID && motm->MapConfig->MapID == mapID) {
      // The shared pointer is copied into the result, so it outlives the temporary list; for an
      // entry's own milestone it stays null.
      return FoundMilestone{entry, motm->MapConfig.get(), motm};
    }
  }
  return std::nullopt;
}

// An entry ID takes precedence over a map ID: once an entry matches, a milestone it lacks gives
// nullopt without trying the Maps of the Moment.
std::optional<FoundMilestone> MapEntryConfigLibrarySO::FindMilestone(const std::string& nameOrMapID,
                                                                     MilestoneEnum milestone) const {
  if (const MapEntryConfigSO* entry = GetMapEntry(nameOrMapID)) {
    for (auto& m : entry->MilestonedMaps) {
      if (m->MapID.Milestone == milestone) return FindMilestone(nameOrMapID, m->MapID);
    }
    return std::nullopt;
  }
  for (auto& motm : MapsOfTheMoment(*this)) {
    // A Map of the Moment whose entry is not in the catalogue is passed over, so a later one with
    // the same map ID can still be found.
    if (motm->MapConfig->MapID == MapID(nameOrMapID, milestone) && GetMapEntry(motm->EntryID) != nullptr) {
      return FindMilestone(motm->EntryID, motm->MapConfig->MapID);
    }
  }
  return std::nullopt;
}

}  // namespace qm
