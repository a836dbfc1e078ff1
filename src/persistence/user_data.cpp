// The user data: the game data and the session with their stored forms, and UserDataManager, which
// loads them at start-up, saves them, follows the day loop, the menus and the completions, and the
// player's preferences.
//
// Contents:
//   Stored form of the day history inside the session
//   GameData
//   GameSession
//   UserDataManager: life cycle
//   Saving
//   Day loop
//   Menus
//   Game data
//   Completion
//   UserPreferencesManager

#include "persistence/user_data.h"

#include <utility>

#include "engine/runtime/log.h"
#include "engine/runtime/preferences.h"
#include "persistence/record_fields.h"
#include "persistence/save_game_helper.h"

namespace qm {

namespace {

// The same format and place must be used for loading and saving, so both are fixed here. The file
// names below end in ".bin" to match.
constexpr SaveGameFormat kFormat = SaveGameFormat::Binary;
constexpr SaveGameContainer kContainer = SaveGameContainer::File;

const char* TrueFalse(bool b) { return b ? "True" : "False"; }

// A stored record read for Init: absent, found, or a reason to stop.
template <class T>
struct LoadOutcome {
  // At most one of the two fields is set. With neither, there was no usable record and Init goes
  // on with fresh values.
  std::optional<T> record;
  std::string error;
};

template <class T>
LoadOutcome<T> LoadRecord(const std::string& name, std::string_view kind, std::string_view recordName) {
  LoadOutcome<T> outcome;
  // The kind is compared below instead of being passed in. LoadAny would treat another kind as
  // damaged and return nothing, and Init would carry on with fresh data; here it becomes an error
  // that stops Init.
  std::optional<StoredRecord> stored = SaveGameHelper::LoadAny(kFormat, kContainer, name, {});  // any kind
  // Also taken for a damaged file. SaveGameHelper has marked it by then, so the first save under
  // this name moves it aside before writing fresh data.
  if (!stored) return outcome;
  if (KindName(*stored) != kind) {
    outcome.error = "FATAL ERROR : " + name + " holds a " + std::string(KindName(*stored)) + " record where a " +
                    std::string(kind) + " record was expected";
    return outcome;
  }
  const int32_t version = VersionOf(*stored);
  // Just version 0 can be read. Going on with fresh values would let the next save replace a
  // record of another version, so Init is made to stop.
  if (version != 0) {
    outcome.error = "FATAL ERROR : " + std::string(recordName) + " Versionning NOT implemented for version N°" +
                    std::to_string(version);
    return outcome;
  }
  // Cannot throw for a wrong alternative as long as callers pass the kind name that belongs to T,
  // since the kind was compared above.
  outcome.record = std::get<T>(std::move(*stored));
  return outcome;
}

}  // namespace

// ---- Stored form of the day history inside the session ----

ShopModel ToShopModel(const SavedShop& stored) { return record_fields::ToModel(stored); }
InfluencerModel ToInfluencerModel(const SavedInf& stored) { return record_fields::ToModel(stored); }
MapDay ToMapDay(const SavedMapDay& stored) { return record_fields::ToSharedModel(stored); }

MapModel ToMapModel(const SavedMap& stored) {
  MapModel map(ToMapID(stored.id, stored.m));
  // A stored history rises by one day from day 1, so appending keeps every day in order.
  for (const SavedMapDay& d : stored.days) map.AddPastDay(ToMapDay(d));
  return map;
}

SavedShop ToSavedShop(const ShopModel& shop) { return record_fields::ToStored<SavedShop>(shop); }
SavedInf ToSavedInf(const InfluencerModel& influencer) { return record_fields::ToStored<SavedInf>(influencer); }
SavedMapDay ToSavedMapDay(const MapDayModel& day) { return record_fields::ToStored<SavedMapDay>(day); }

// The reverse of ToMapModel. Each day is dereferenced, so the history must hold no null day;
// UpdateSavedGame turns a null day away before it can be added.
SavedMap ToSavedMap(const MapModel& map) {
  SavedMap stored;
  stored.id = map.MapID().ID;
  stored.m = ToInt(map.MapID().Milestone);
  stored.days.reserve(map.Days().size());
  for (const MapDay& d : map.Days()) stored.days.push_back(ToSavedMapDay(*d));
  return stored;
}

// ---- GameData ----

GameData::GameData(const MapEntryConfigLibrarySO* catalogue) { Reset(0, catalogue); }

// The version is not looked at here, because LoadRecord has already refused anything but 0. The
// values match the stored copy, so nothing counts as uncommitted.
GameData::GameData(const SavedGameDataV0& stored)
    : ResetVersion(stored.rzt), HasSeenIntro(stored.intro), ManualDiscoveredIndex(stored.manualIndex),
      ShouldAskForReview(stored.askR), NbTimeHasAskedForReview(stored.nbAskR),
      ShouldNotifyNewMapOfTheMoment(stored.notifMotM), HasLocallyUncommitedChanges(false) {
  // An absent or empty ID means no previous Map of the Moment, and the stored milestone is then
  // ignored.
  if (stored.idMotM && !stored.idMotM->empty()) {
    PreviousMapOfTheMomentID = ToMapID(stored.idMotM, stored.mMotM);
  }
}

SavedGameDataV0 GameData::ToSavedGameDataV0() const {
  SavedGameDataV0 stored;
  stored.v = 0;
  stored.rzt = ResetVersion;
  stored.intro = HasSeenIntro;
  stored.manualIndex = ManualDiscoveredIndex;
  stored.askR = ShouldAskForReview;
  stored.nbAskR = NbTimeHasAskedForReview;
  // Without a previous map the ID stays absent and the milestone 0, which the constructor above
  // reads back as none.
  if (PreviousMapOfTheMomentID) {
    stored.idMotM = PreviousMapOfTheMomentID->ID;
    stored.mMotM = ToInt(PreviousMapOfTheMomentID->Milestone);
  }
  stored.notifMotM = ShouldNotifyNewMapOfTheMoment;
  return stored;
}

void GameData::Reset(int32_t resetVersion, const MapEntryConfigLibrarySO* catalogue) {
  ResetVersion = resetVersion;
  HasSeenIntro = false;
  ManualDiscoveredIndex = 0;
  ShouldAskForReview = false;
  NbTimeHasAskedForReview = 0;
  const MapConfigSO* mapOfTheMoment = catalogue != nullptr ? catalogue->MapOfTheMomentMapConfig() : nullptr;
  // The current Map of the Moment is recorded as already known, yet the notice below is switched
  // on. A new player is thus told of it, while UpdateGameData_ShouldNotifyNewMapOfTheMoment finds
  // no change and does not save.
  PreviousMapOfTheMomentID = mapOfTheMoment != nullptr ? std::optional<MapID>(mapOfTheMoment->MapID) : std::nullopt;
  ShouldNotifyNewMapOfTheMoment = true;
  HasLocallyUncommitedChanges = true;
}

// Combines two copies of the same player's data, with the reset count deciding which values still
// hold. Returns whether this copy was changed, in which case it is also marked as uncommitted.
bool GameData::MergeWith(const GameData& other) {
  bool changed = false;
  if (other.ResetVersion > ResetVersion) {
    // The other copy was reset later. The previous Map of the Moment is not merged, so it is kept.
    const std::optional<MapID> previous = PreviousMapOfTheMomentID;
    const bool notify = ShouldNotifyNewMapOfTheMoment;
    // Clears progress and takes over the other copy's count, so the test below finds them equal
    // and the other copy's progress is merged in. With own count 1 and other count 2, this copy
    // restarts at 2.
    Reset(other.ResetVersion, nullptr);
    PreviousMapOfTheMomentID = previous;
    ShouldNotifyNewMapOfTheMoment = notify;
    changed = true;
  }
  // Without this, progress from before a reset would come back: with own count 2 and other count
  // 1, nothing is taken over.
  if (other.ResetVersion != ResetVersion) return changed;  // the other copy is stale
  if (other.HasSeenIntro && !HasSeenIntro) {
    HasSeenIntro = true;
    changed = true;
  }
  if (other.ManualDiscoveredIndex > ManualDiscoveredIndex) {
    ManualDiscoveredIndex = other.ManualDiscoveredIndex;
    changed = true;
  }
  // The copy that has asked more often is the newer one, so its pending flag comes with its count.
  // Own count 1 with a request pending and other count 2 with none give 2 and none pending.
  if (other.NbTimeHasAskedForReview > NbTimeHasAskedForReview) {
    NbTimeHasAskedForReview = other.NbTimeHasAskedForReview;
    ShouldAskForReview = other.ShouldAskForReview;
    changed = true;
  } else if (other.NbTimeHasAskedForReview == NbTimeHasAskedForReview && other.ShouldAskForReview) {
    ShouldAskForReview = true;
    changed = true;
  }
  if (changed) HasLocallyUncommitedChanges = true;
  return changed;
}

std::string GameData::ToString() const { return std::string("\t<b>HasSeenIntro =</b>") + TrueFalse(HasSeenIntro); }

// ---- GameSession ----

GameSession::GameSession() { DebugHelper::Log("GameSession()", true); }

// Restores the play state alone. The menu selection is not part of the stored record, so it starts
// out empty.
GameSession::GameSession(const SavedGameSessionV0& stored) : HasQuitWhilePlaying(stored.p) {
  DebugHelper::Log("GameSession(savedGameSession)", true);
  if (stored.lastMap) LastPlayedMap = ToMapModel(*stored.lastMap);
}

// Leaves out the selected entry, the selected map and the transition flag, which live in memory
// just as long as the session object.
SavedGameSessionV0 GameSession::ToSavedGameSessionV0() const {
  SavedGameSessionV0 stored;
  stored.v = 0;
  stored.p = HasQuitWhilePlaying;
  if (LastPlayedMap) stored.lastMap = ToSavedMap(*LastPlayedMap);
  return stored;
}

std::string GameSession::ToString() const {
  return std::string("\t<b>HasQuitWhilePlaying =</b>") + TrueFalse(HasQuitWhilePlaying) + "\t<b>LastSavedMap ={</b>" +
         (LastPlayedMap ? LastPlayedMap->ToString() : std::string()) + "<b>}</b>";
}

// ---- UserDataManager: life cycle ----

UserDataManager::UserDataManager(MapEntryConfigLibrarySO& catalogue, const SettingsSO& settings, DateProvider today)
    : catalogue_(catalogue), settings_(settings), today_(std::move(today)), data_(&catalogue) {}

std::string UserDataManager::GameSessionFileName() const { return settings_.SavedGameSessionFileName + ".bin"; }

std::string UserDataManager::GameDataFileName() const { return settings_.SavedGameDataFileName + ".bin"; }

// The milestone is part of the name, so the completions of one map at different milestones go to
// separate files. Changing this form would make completions already stored under the old names
// look absent.
std::string UserDataManager::MapCompletionFileName(const MapID& mapID) const {
  return settings_.SavedMapCompletionFileName + "_" + mapID.IdText() + "_" + std::string(EnumName(mapID.Milestone)) +
         ".bin";
}

void UserDataManager::SetMapOfTheMomentFromCalendar() {
  // Without a date provider the catalogue is left to choose the date by itself.
  if (today_) {
    const CalendarDate date = today_();
    catalogue_.SetupMapOfTheMoment(date.day, date.month);
  } else {
    catalogue_.SetupMapOfTheMoment();
  }
}

// Records which file stopped Init and why. As isInitialized_ is still false at that point, CanSave
// refuses later saves and the file that could not be used is not overwritten.
bool UserDataManager::Fail(std::string fileName, std::string message) {
  initErrorFileName_ = std::move(fileName);
  initError_ = std::move(message);  // reported by the caller
  return false;
}

// Guards the methods that write records. Saving is allowed during Init as well, because the check
// for a new Map of the Moment stores the game data before Init is finished. A refusal is logged
// and the caller simply returns.
bool UserDataManager::CanSave(const std::string& fileName) const {
  const char* reason = nullptr;
  if (!isInitialized_ && !isInitializing_) {
    reason = "the user data is shut down";
  } else if (!SaveGameHelper::IsInitialized()) {
    reason = "the storage is shut down";
  }
  if (reason == nullptr) return true;
  DebugHelper::LogError("(UserDataManager) refused to save " + fileName + ": " + reason);
  return false;
}

void UserDataManager::Init() {
  // Cleared first so that a repeated Init that stops on an error does not leave the user data
  // looking ready from the time before.
  isInitialized_ = false;
  // Set while the records are read; every way out of Init clears it.
  isInitializing_ = true;
  // The destructor clears the flag on the early returns and on exceptions too. A flag left set
  // would let CanSave accept saves after a failed Init.
  struct Initializing {
    bool& flag;
    ~Initializing() { flag = false; }
  } initializing{isInitializing_};
  initError_.clear();
  initErrorFileName_.clear();
  // Must come before the rest: the completion files looked for, the fresh game data and the check
  // for a new Map of the Moment all depend on what the catalogue holds for today.
  SetMapOfTheMomentFromCalendar();

  // The session.
  const std::string sessionName = GameSessionFileName();
  auto session = LoadRecord<SavedGameSessionV0>(sessionName, "SavedGameSessionV0", "GameSession");
  if (!session.error.empty()) {
    Fail(sessionName, std::move(session.error));
    return;
  }
  session_ = session.record ? GameSession(*session.record) : GameSession();
  if (settings_.GameSessionSaveToCloudIfPossible) static_cast<void>(SaveGameHelper::IsCloudAvailable());
  DebugHelper::Log("GameSession Loaded", true);
  SaveGameHelper::RemoveObsoleteMapsFromCloud();

  // Every completion of every catalogue entry, its Map of the Moment included.
  completion_ = GameCompletion();
  completion_.AddMapEntriesFromConfigLibrary(catalogue_);
  const bool completionsFromCloud = settings_.MapCompletionSaveToCloudIfPossible && SaveGameHelper::IsCloudAvailable();
  // One file is tried for each map of each entry, and most of a new player's are simply absent.
  // The first one of a wrong kind or version ends Init, leaving the later ones unread.
  for (size_t e = 0; e < completion_.MapEntryCompletions().size(); ++e) {
    const std::string entryID = completion_.MapEntryCompletions()[e].EntryID();
    for (const MapID& mapID : catalogue_.GetEntryMapIDs(entryID, true)) {
      const std::string name = MapCompletionFileName(mapID);
      auto stored = LoadRecord<MCV0>(name, "MCV0", "MapCompletion");
      if (!stored.error.empty()) {
        Fail(name, std::move(stored.error));
        return;
      }
      // The entry ID was taken from completion_ itself, so the lookup is used without a null
      // check.
      if (stored.record) completion_.GetMapEntryCompletion(entryID)->LoadSavedMapCompletion(*stored.record);
      if (completionsFromCloud) SaveGameHelper::LoadMapFromCloud(kFormat, entryID, &mapID, name);
    }
  }
  DebugHelper::Log("MapCompletions Loaded", true);

  // The game data.
  const std::string dataName = GameDataFileName();
  auto data = LoadRecord<SavedGameDataV0>(dataName, "SavedGameDataV0", "GameData");
  if (!data.error.empty()) {
    Fail(dataName, std::move(data.error));
    return;
  }
  data_ = data.record ? GameData(*data.record) : GameData(&catalogue_);
  // Needs the loaded data: it compares the previous map stored there with today's. It can save the
  // game data at once, which works because isInitializing_ is still set.
  UpdateGameData_ShouldNotifyNewMapOfTheMoment();
  if (settings_.GameDataSaveToCloudIfPossible && SaveGameHelper::IsCloudAvailable()) {
    SaveGameHelper::LoadFromCloud(kFormat, dataName);
  }

  // Set last, after the three kinds of record have been read, so a partly loaded state does not
  // count as ready.
  isInitialized_ = true;
  DebugHelper::Log("User Data Initialized", true);
}

// Empties the data without saving. The flag is cleared first, so CanSave refuses to write these
// empty values over the stored records.
void UserDataManager::Exit() {
  isInitialized_ = false;
  session_ = GameSession();
  completion_ = GameCompletion();
  data_ = GameData(&catalogue_);
}

// ---- Saving ----

void UserDataManager::HandleGameSessionChange() {
  if (!CanSave(GameSessionFileName())) return;
  // The cloud copy is an extra for the session, and the local save follows in either case. Game
  // data and completions differ: with a cloud they return after starting a load.
  if (settings_.GameSessionSaveToCloudIfPossible && SaveGameHelper::IsCloudAvailable()) {
    const StoredRecord stored = session_.ToSavedGameSessionV0();
    SaveGameHelper::SaveToCloud(&stored, kFormat, GameSessionFileName());
  }
  SaveGameSessionLocally();
}

void UserDataManager::SaveGameSessionLocally() {
  if (!CanSave(GameSessionFileName())) return;
  const StoredRecord stored = session_.ToSavedGameSessionV0();
  SaveGameHelper::Save(&stored, kFormat, kContainer, GameSessionFileName());
  DebugHelper::Log("Game Session Saved Locally");
}

void UserDataManager::HandleGameDataChange() {
  if (!CanSave(GameDataFileName())) return;
  if (settings_.GameDataSaveToCloudIfPossible && SaveGameHelper::IsCloudAvailable()) {
    SaveGameHelper::LoadFromCloud(kFormat, GameDataFileName());  // merged and saved when it arrives
    return;
  }
  SaveGameDataLocally();
}

void UserDataManager::SaveGameDataLocally() {
  if (!CanSave(GameDataFileName())) return;
  const StoredRecord stored = data_.ToSavedGameDataV0();
  const bool saved = SaveGameHelper::Save(&stored, kFormat, kContainer, GameDataFileName());
  DebugHelper::Log("Game Data Saved Locally", true);
  // Committed just when the write succeeded. After a failure the data stays marked as uncommitted.
  if (saved) data_.CommitLocalChanges();
}

void UserDataManager::HandleMapCompletionChange(const std::string& entryID, const MapID& mapID) {
  if (!CanSave(MapCompletionFileName(mapID))) return;
  if (settings_.MapCompletionSaveToCloudIfPossible && SaveGameHelper::IsCloudAvailable()) {
    SaveGameHelper::LoadMapFromCloud(kFormat, entryID, &mapID, MapCompletionFileName(mapID));
    return;
  }
  SaveMapCompletionLocally(entryID, mapID);
}

void UserDataManager::SaveMapCompletionLocally(const std::string& entryID, const MapID& mapID) {
  MapCompletion* completion = completion_.GetMapCompletion(entryID, mapID);
  // A map without a completion has nothing to store, so no file is written for it.
  if (completion == nullptr) return;
  const std::string name = MapCompletionFileName(mapID);
  if (!CanSave(name)) return;
  const StoredRecord stored = completion->ToMCV0();
  const bool saved = SaveGameHelper::Save(&stored, kFormat, kContainer, name);
  DebugHelper::Log("Map Completion Saved Locally " + name);
  // As with the game data, a failed write leaves the completion marked as having uncommitted
  // changes.
  if (saved) completion->CommitLocalChanges();
}

// ---- Day loop ----

void UserDataManager::UpdateSavedGame(const std::string& entryID, const MapID& mapID, MapDay pastDay,
                                      bool isEndOfGame) {
  if (!pastDay) {
    DebugHelper::LogError("UpdateSavedGame ERROR : pastDay is null!");
    return;
  }
  // Shut-down user data holds an empty session: the day must not reset it, nor be stored.
  if (!CanSave(GameSessionFileName())) return;
  if (isEndOfGame) {
    session_.HasQuitWhilePlaying = false;  // the last day goes to the completion only
  } else if (session_.LastPlayedMap && session_.LastPlayedMap->MapID() == mapID) {
    session_.HasQuitWhilePlaying = true;
    session_.LastPlayedMap->AddPastDay(pastDay);
  } else {
    ResetGameSession();
    DebugHelper::LogError("UpdateSavedGame ERROR : LastPlayedMap is null || mapID does not match LastPLayedMapID!");
    return;
  }
  // The session is stored before the completion is updated, so the play state is saved even when
  // the day brings no change to the completion.
  HandleGameSessionChange();

  // A copy, as the completion takes its own list. During play it already ends with pastDay; at the
  // end of the game it does not, because the day was not added above. That is why pastDay and
  // isEndOfGame are passed along as well.
  std::vector<MapDay> days = session_.LastPlayedMap ? session_.LastPlayedMap->Days() : std::vector<MapDay>{};
  // Returns whether the completion needs storing, so that days which change nothing cause no write
  // of the completion file.
  if (completion_.UpdateMapCompletion(entryID, mapID, pastDay, std::move(days), isEndOfGame)) {
    HandleMapCompletionChange(entryID, mapID);
  }
}

// Discards the history of the map played before, and stores the new empty one right away.
void UserDataManager::StartPlayingANewMap(const MapID& mapID) {
  session_.HasQuitWhilePlaying = true;
  session_.LastPlayedMap.emplace(mapID);
  HandleGameSessionChange();
}

void UserDataManager::StartPlayingNextMilestone(const MapID& nextMapID) {
  session_.SelectedMapID = nextMapID;
  session_.HasQuitWhilePlaying = true;
  if (session_.LastPlayedMap) {
    // Built before emplace, which destroys the old map first: passing the old map straight to
    // emplace would read it after its end.
    MapModel next(nextMapID, *session_.LastPlayedMap);
    session_.LastPlayedMap.emplace(std::move(next));
  } else {
    session_.LastPlayedMap.emplace(nextMapID);
  }
  HandleGameSessionChange();
}

void UserDataManager::UpdateLastReloadedDayIndex(int32_t dayIndex) {
  session_.HasQuitWhilePlaying = true;
  if (session_.LastPlayedMap) {
    // Takes the history back to the given day, so play goes on from there and the session is
    // stored in that state. With no map the error is logged and the session is stored all the
    // same.
    session_.LastPlayedMap->ResetToDayIndex(dayIndex);
  } else {
    DebugHelper::LogError("ResetMapSavedDaysToDayIndex ERROR : LastSavedMap is NULL!");
  }
  HandleGameSessionChange();
}

void UserDataManager::QuitPlayingAMap() {
  // Clears just the flag; the map and its days stay in the session and in its file.
  session_.HasQuitWhilePlaying = false;
  HandleGameSessionChange();
}

// Points into the session, so the pointer must not be kept across a new map, a reset or Exit,
// which replace or destroy the map.
const MapModel* UserDataManager::GameSession_LastPlayedMap() const {
  return session_.LastPlayedMap ? &*session_.LastPlayedMap : nullptr;
}

int32_t UserDataManager::GameSession_LastPlayedMapLastDayIndex() const {
  // Counts from 0: three days give 2. No map and a map without days both give -1, an index for
  // which GetLastPlayedMapDayAtIndex returns null.
  return session_.LastPlayedMap ? static_cast<int32_t>(session_.LastPlayedMap->Days().size()) - 1 : -1;
}

MapDay UserDataManager::GetLastPlayedMapDayAtIndex(int32_t index) const {
  if (!session_.LastPlayedMap || index < 0) return nullptr;
  const std::vector<MapDay>& days = session_.LastPlayedMap->Days();
  return static_cast<size_t>(index) < days.size() ? days[static_cast<size_t>(index)] : nullptr;
}

void UserDataManager::ResetGameSession() {
  DebugHelper::Log("Reset Game Session", true);
  // Drops the menu selection along with the play state, since both are in the session. The empty
  // session is then stored over the old one.
  session_ = GameSession();
  HandleGameSessionChange();
}

// ---- Menus ----

const std::string* UserDataManager::GameSession_SelectedMapEntryID() const {
  return session_.SelectedMapEntryID ? &*session_.SelectedMapEntryID : nullptr;
}

const MapID* UserDataManager::GameSession_SelectedMapID() const {
  return session_.SelectedMapID ? &*session_.SelectedMapID : nullptr;
}

void UserDataManager::UpdateSelectedMapEntryID(const std::string& mapEntryID) {
  session_.SelectedMapEntryID = mapEntryID;
  // The selected map belonged to the entry chosen before, so it is cleared until a map of the new
  // entry is picked. Selections are not stored, so no save follows.
  session_.SelectedMapID.reset();
  DebugHelper::Log("UpdateSelectedMapEntryID " + mapEntryID, true);
}

void UserDataManager::UpdateSelectedMapID(const MapID& mapID) { session_.SelectedMapID = mapID; }

void UserDataManager::UpdateIsTransitioningToMapEntrySceneFromMotMMenu(bool fromMapOfTheMoment) {
  session_.IsTransitioningToMapEntrySceneFromMotMMenu = fromMapOfTheMoment;
}

// Copies the menu state alone from another session, for example one taken before a reset. The play
// state is left as it is and nothing is saved.
void UserDataManager::RestoreSelection(const GameSession& from) {
  session_.SelectedMapEntryID = from.SelectedMapEntryID;
  session_.SelectedMapID = from.SelectedMapID;
  session_.IsTransitioningToMapEntrySceneFromMotMMenu = from.IsTransitioningToMapEntrySceneFromMotMMenu;
}

// ---- Game data ----

void UserDataManager::UpdateGameData_HasSeenIntro() {
  // The updates of the game data return early when nothing would change, which avoids a file write
  // for each repeated call.
  if (data_.HasSeenIntro) return;
  data_.HasSeenIntro = true;
  data_.HasLocallyUncommitedChanges = true;
  HandleGameDataChange();
}

void UserDataManager::UpdateGameData_ManualDiscoveredIndex(int32_t newMax) {
  // The index can just rise: with 3 reached, 2 and 3 are ignored and 4 is stored. MergeWith
  // likewise keeps the larger of two.
  if (newMax <= data_.ManualDiscoveredIndex) return;
  data_.ManualDiscoveredIndex = newMax;
  data_.HasLocallyUncommitedChanges = true;
  HandleGameDataChange();
}

void UserDataManager::UpdateGameData_ShouldAskForReview() {
  if (data_.ShouldAskForReview) return;
  data_.ShouldAskForReview = true;
  data_.HasLocallyUncommitedChanges = true;
  HandleGameDataChange();
}

void UserDataManager::UpdateGameData_HasJustAskedForReview() {
  // Counts a request just while one is pending, so a second call in a row does not raise the
  // count. MergeWith relies on that count to tell which copy is newer.
  if (!data_.ShouldAskForReview) return;
  data_.ShouldAskForReview = false;
  data_.NbTimeHasAskedForReview += 1;
  data_.HasLocallyUncommitedChanges = true;
  HandleGameDataChange();
}

void UserDataManager::UpdateGameData_ShouldNotifyNewMapOfTheMoment() {
  const MapConfigSO* mapOfTheMoment = catalogue_.MapOfTheMomentMapConfig();
  if (mapOfTheMoment == nullptr) return;
  // The same map as last time: the notice flag keeps its value, so a player who has already
  // launched this map is not told again.
  if (data_.PreviousMapOfTheMomentID && *data_.PreviousMapOfTheMomentID == mapOfTheMoment->MapID) return;
  data_.ShouldNotifyNewMapOfTheMoment = true;
  data_.PreviousMapOfTheMomentID = mapOfTheMoment->MapID;
  data_.HasLocallyUncommitedChanges = true;
  // Stored locally at once instead of through HandleGameDataChange, which with a cloud would start
  // a load and return without writing.
  SaveGameDataLocally();
}

void UserDataManager::UpdateGameData_HasLaunchedMapOfTheMoment() {
  if (!data_.ShouldNotifyNewMapOfTheMoment) return;
  data_.ShouldNotifyNewMapOfTheMoment = false;
  data_.HasLocallyUncommitedChanges = true;
  SaveGameDataLocally();
}

void UserDataManager::UserForceResetGameData() {
  // One more than before, so that MergeWith in another copy sees a later reset and drops its own
  // progress: from 3, this copy goes to 4 and a copy still at 3 follows.
  data_.Reset(data_.ResetVersion + 1, &catalogue_);
  HandleGameDataChange();
}

// ---- Completion ----

int64_t UserDataManager::GetMapBestTotalMoneyAtIndex(const std::string& entryID, const MapID& mapID,
                                                     int32_t index) const {
  // An unknown map gives 0, the same answer as a map with no money earned, so callers need no
  // separate case.
  const MapCompletion* c = completion_.GetMapCompletion(entryID, mapID);
  return c != nullptr ? c->GetBestTotalMoneyAtIndex(index) : 0;
}

int64_t UserDataManager::GetMapMaxTotalMoney(const std::string& entryID, const MapID& mapID) const {
  const MapCompletion* c = completion_.GetMapCompletion(entryID, mapID);
  return c != nullptr ? c->MaxTotalMoney() : 0;
}

int32_t UserDataManager::GetLastBestDayIndex(const std::string& entryID, const MapID& mapID) const {
  const MapCompletion* c = completion_.GetMapCompletion(entryID, mapID);
  if (c == nullptr || c->Bests().empty()) return 0;
  const MapCompletion::Best& last = c->Bests().back();
  // The last best can be null or have no days; both give 0, as does a map without a completion. A
  // result of 0 therefore does not prove that a day was stored.
  if (!last || last->SavedMapDays().empty()) return 0;
  return last->SavedMapDays().back()->DayIndex;
}

bool UserDataManager::IsEntryFirstMilestonedMapCompleted(int entryIndex) const {
  const MapEntryConfigSO* entry = catalogue_.GetMapEntryConfigAtIndex(entryIndex);
  const MapConfigSO* first = entry != nullptr ? entry->GetFirstMilestonedMap() : nullptr;
  // A map without daily goals does not count as completed, whatever money was earned on it.
  if (first == nullptr || first->DailyGoals.empty()) return false;
  // Reaching the goal exactly is enough: with a goal of 500, a best total of 500 completes the map
  // and 499 does not.
  return GetMapMaxTotalMoney(entry->ID, first->MapID) >= first->TotalMoneyGoal();
}

bool UserDataManager::HasEntryEverBeenPlayed(int entryIndex) const {
  const MapEntryConfigSO* entry = catalogue_.GetMapEntryConfigAtIndex(entryIndex);
  if (entry == nullptr) return false;
  const MapEntryCompletion* completions = completion_.GetMapEntryCompletion(entry->ID);
  return completions != nullptr && !completions->MapCompletions().empty();
}

bool UserDataManager::HasCompletedFirstMilestoneOfTheUnlockingMapEntry() const {
  const int32_t index = settings_.UnLockMapEntryIndex;
  // An index of -1 in the settings means that no entry unlocks anything, so it is not looked up in
  // the catalogue.
  return index != -1 && IsEntryFirstMilestonedMapCompleted(index);
}

bool UserDataManager::HasUnlockedMapOfTheMoment() const {
  const int32_t index = settings_.UnLockMapEntryIndex;
  if (index == -1) return false;
  // Either of two neighbouring entries is enough: with index 2, completing the first milestoned
  // map of entry 2 or entry 3 unlocks it. An entry the catalogue does not have counts as not
  // completed.
  return IsEntryFirstMilestonedMapCompleted(index) || IsEntryFirstMilestonedMapCompleted(index + 1);
}

void UserDataManager::UserForceResetMapCompletion(const std::string& entryID, const MapID& mapID) {
  MapEntryCompletion* entry = completion_.GetMapEntryCompletion(entryID);
  if (entry == nullptr) return;
  // Reset in memory first, then passed to the usual save path, so the stored completion follows
  // the reset.
  entry->UserForceResetMapCompletion(mapID);
  HandleMapCompletionChange(entryID, mapID);
}

// ---- UserPreferencesManager ----

void UserPreferencesManager::Load() {
  // A missing key means on, so a new player starts with music and sound. When the key exists, just
  // the value 1 is on; 0 or any other number is off.
  settings_.IsMusicOn = !preferences_.HasKey(IS_MUSIC_ON) || preferences_.GetInt(IS_MUSIC_ON) == 1;
  settings_.IsSoundOn = !preferences_.HasKey(IS_SOUND_ON) || preferences_.GetInt(IS_SOUND_ON) == 1;
}

void UserPreferencesManager::ToggleMusic(bool isOn) {
  settings_.IsMusicOn = isOn;
  // Stored as 1 or 0, the form Load compares with, and flushed at once so that the choice lasts
  // beyond this run.
  preferences_.SetInt(IS_MUSIC_ON, isOn ? 1 : 0);
  preferences_.Flush();
}

void UserPreferencesManager::ToggleSound(bool isOn) {
  settings_.IsSoundOn = isOn;
  preferences_.SetInt(IS_SOUND_ON, isOn ? 1 : 0);
  preferences_.Flush();
}

// Changes the settings in memory alone; the stored keys stay as they are, and a later Load reads
// them again.
void UserPreferencesManager::Reset() {
  settings_.IsMusicOn = true;
  settings_.IsSoundOn = true;
}

}  // namespace qm
