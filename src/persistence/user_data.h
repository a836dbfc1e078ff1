#pragma once
// The player's persistent state: game-wide flags, the session (the map being played and its
// day history) and the best results, behind the single facade the rest of the game uses.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "config/catalogue.h"
#include "config/configs.h"
#include "persistence/completion.h"
#include "persistence/records.h"
#include "simulation/day_history.h"
#include "simulation/interfaces.h"

namespace qm {

class Preferences;

// Day history records to and from their stored form inside the session.
ShopModel ToShopModel(const SavedShop& stored);
InfluencerModel ToInfluencerModel(const SavedInf& stored);
MapDay ToMapDay(const SavedMapDay& stored);  // an absent influencer array reads as no influencers
MapModel ToMapModel(const SavedMap& stored);
SavedShop ToSavedShop(const ShopModel& shop);
SavedInf ToSavedInf(const InfluencerModel& influencer);
SavedMapDay ToSavedMapDay(const MapDayModel& day);  // always with an influencer array
SavedMap ToSavedMap(const MapModel& map);

// Game-wide flags.
class GameData {
 public:
  // Reset(0). The catalogue (when given) names the current Map of the Moment.
  explicit GameData(const MapEntryConfigLibrarySO* catalogue = nullptr);
  // From the stored form; no uncommitted changes.
  explicit GameData(const SavedGameDataV0& stored);
  SavedGameDataV0 ToSavedGameDataV0() const;

  int32_t ResetVersion = 0;
  bool HasSeenIntro = false;
  int32_t ManualDiscoveredIndex = 0;
  bool ShouldAskForReview = false;
  int32_t NbTimeHasAskedForReview = 0;
  std::optional<MapID> PreviousMapOfTheMomentID;
  bool ShouldNotifyNewMapOfTheMoment = true;
  bool HasLocallyUncommitedChanges = true;

  void Reset(int32_t resetVersion, const MapEntryConfigLibrarySO* catalogue);
  bool HasAskedForRatingMoreThanEnough() const { return NbTimeHasAskedForReview > 5; }
  // Reconciles this copy with another one (a copy reset later wins); true when this changed.
  bool MergeWith(const GameData& other);
  void CommitLocalChanges() { HasLocallyUncommitedChanges = false; }
  std::string ToString() const;
};

// The map being (or last) played and what the menus selected. Only HasQuitWhilePlaying and
// LastPlayedMap are stored.
class GameSession {
 public:
  GameSession();
  explicit GameSession(const SavedGameSessionV0& stored);
  SavedGameSessionV0 ToSavedGameSessionV0() const;

  bool HasQuitWhilePlaying = false;
  std::optional<MapModel> LastPlayedMap;
  std::optional<std::string> SelectedMapEntryID;
  std::optional<MapID> SelectedMapID;
  bool IsTransitioningToMapEntrySceneFromMotMMenu = false;

  std::string ToString() const;
};

// Today's date as (day of month 1-31, month 1-12), for choosing the Map of the Moment.
struct CalendarDate {
  int day = 1;
  int month = 1;
};
using DateProvider = std::function<CalendarDate()>;

// The single facade over the player's persistent state. Every change is saved at once, whole,
// through SaveGameHelper (binary, in a file of the data directory).
class UserDataManager : public IUserData {
 public:
  // Without a date provider the device's local date is used.
  UserDataManager(MapEntryConfigLibrarySO& catalogue, const SettingsSO& settings, DateProvider today = {});

  // ---- Life cycle ----
  // Saves run from Init (which may store the game data) until Exit; before, after, when Init
  // stopped, or while the storage helper is shut down, a save is refused and logged, so that
  // empty or half-loaded records never replace the stored ones.
  void Init();
  void Exit();
  bool IsInitialized() const { return isInitialized_; }
  // Why the last Init stopped (empty when it did not), and the stored name at fault.
  const std::string& InitError() const { return initError_; }
  const std::string& InitErrorFileName() const { return initErrorFileName_; }
  void SetMapOfTheMomentFromCalendar();

  // ---- Day loop ----
  void UpdateSavedGame(const std::string& entryID, const MapID& mapID, MapDay pastDay, bool isEndOfGame) override;
  void StartPlayingANewMap(const MapID& mapID) override;
  void StartPlayingNextMilestone(const MapID& nextMapID) override;
  void UpdateLastReloadedDayIndex(int32_t dayIndex) override;
  void QuitPlayingAMap();
  bool GameSession_HasQuitWhilePlaying() const override { return session_.HasQuitWhilePlaying; }
  const MapModel* GameSession_LastPlayedMap() const override;
  int32_t GameSession_LastPlayedMapLastDayIndex() const override;
  MapDay GetLastPlayedMapDayAtIndex(int32_t index) const override;
  void ResetGameSession();

  // ---- Menus (memory only) ----
  const std::string* GameSession_SelectedMapEntryID() const override;
  const MapID* GameSession_SelectedMapID() const override;
  bool GameSession_IsTransitioningToMapEntrySceneFromMotMMenu() const {
    return session_.IsTransitioningToMapEntrySceneFromMotMMenu;
  }
  void UpdateSelectedMapEntryID(const std::string& mapEntryID);
  void UpdateSelectedMapID(const MapID& mapID);
  void UpdateIsTransitioningToMapEntrySceneFromMotMMenu(bool fromMapOfTheMoment);
  // Takes over the in-memory selection of another session (after the records were read again).
  void RestoreSelection(const GameSession& from);

  // ---- Game data ----
  bool GameData_HasSeenIntro() const { return data_.HasSeenIntro; }
  int32_t GameData_ManualDiscoveredIndex() const { return data_.ManualDiscoveredIndex; }
  bool GameData_ShouldAskForReview() const { return data_.ShouldAskForReview; }
  bool GameData_ShouldNotifyNewMapOfTheMoment() const { return data_.ShouldNotifyNewMapOfTheMoment; }
  bool GameData_HasAskedForRatingMoreThanEnough() const { return data_.HasAskedForRatingMoreThanEnough(); }
  void UpdateGameData_HasSeenIntro();
  void UpdateGameData_ManualDiscoveredIndex(int32_t newMax);
  void UpdateGameData_ShouldAskForReview();
  void UpdateGameData_HasJustAskedForReview();
  void UpdateGameData_ShouldNotifyNewMapOfTheMoment();
  void UpdateGameData_HasLaunchedMapOfTheMoment();
  void UserForceResetGameData();

  // ---- Completion ----
  int64_t GetMapBestTotalMoneyAtIndex(const std::string& entryID, const MapID& mapID, int32_t index) const override;
  int64_t GetMapMaxTotalMoney(const std::string& entryID, const MapID& mapID) const override;
  int32_t GetLastBestDayIndex(const std::string& entryID, const MapID& mapID) const;
  bool IsEntryFirstMilestonedMapCompleted(int entryIndex) const;
  bool HasEntryEverBeenPlayed(int entryIndex) const;
  bool HasCompletedFirstMilestoneOfTheUnlockingMapEntry() const;
  bool HasUnlockedMapOfTheMoment() const;
  void UserForceResetMapCompletion(const std::string& entryID, const MapID& mapID);
  void ForceUpdateStats() {}

  // ---- The records themselves, read-only ----
  const GameSession& Session() const { return session_; }
  const GameCompletion& Completions() const { return completion_; }
  const GameData& Data() const { return data_; }

  // Stored names.
  std::string GameSessionFileName() const;
  std::string GameDataFileName() const;
  std::string MapCompletionFileName(const MapID& mapID) const;

 private:
  void HandleGameSessionChange();
  void HandleGameDataChange();
  void HandleMapCompletionChange(const std::string& entryID, const MapID& mapID);
  void SaveGameSessionLocally();
  void SaveGameDataLocally();
  void SaveMapCompletionLocally(const std::string& entryID, const MapID& mapID);
  bool Fail(std::string fileName, std::string message);
  // Whether `fileName` may be written now; logs the refusal when not.
  bool CanSave(const std::string& fileName) const;

  MapEntryConfigLibrarySO& catalogue_;
  const SettingsSO& settings_;
  DateProvider today_;
  GameSession session_;
  GameCompletion completion_;
  GameData data_;
  bool isInitialized_ = false;
  bool isInitializing_ = false;
  bool isCloudAvailable_ = false;
  std::string initError_;
  std::string initErrorFileName_;
};

// The music and sound switches, kept in the preferences store and mirrored in the settings.
class UserPreferencesManager {
 public:
  static constexpr const char* IS_MUSIC_ON = "IsMusicOn";
  static constexpr const char* IS_SOUND_ON = "IsSoundOn";

  UserPreferencesManager(Preferences& preferences, SettingsSO& settings)
      : preferences_(preferences), settings_(settings) {}
  // Each switch is on when its key is absent, else exactly when the stored value is 1.
  void Load();
  void Init() { Load(); }
  void ToggleMusic(bool isOn);
  void ToggleSound(bool isOn);
  void Reset();  // both switches on
  void Exit() {}
  bool IsMusicOn() const { return settings_.IsMusicOn; }
  bool IsSoundOn() const { return settings_.IsSoundOn; }

 private:
  Preferences& preferences_;
  SettingsSO& settings_;
};

}  // namespace qm
