// The user data facade over real files: first launch, playing, quitting and resuming a map,
// restarting at a stored day, winning, the version and kind refusals at start-up, the game
// data flags, the Map of the Moment notification and the completion queries.
//
// Contents:
//   Fixture
//   Playing, quitting and resuming
//   Refused saves and stored records that stop start-up
//   Completions and game data
//   Map of the Moment and the catalogue
//   Merging, stored forms and preferences

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/runtime/preferences.h"
#include "persistence/save_game_helper.h"
#include "persistence/user_data.h"
#include "user_data_test_support.h"

namespace qm {
namespace {

namespace fs = std::filesystem;
using test::Day;
using test::RunOf;
using test::Totals;

// Both IDs share the map "MAP_0" and differ only in milestone, so tests can tell state kept per
// milestone from state kept per map.
const MapID kM0("MAP_0", MilestoneEnum::M0);
const MapID kM1("MAP_0", MilestoneEnum::M1);
const std::string kSession = "SavedGameSession.bin";
const std::string kData = "SavedGameData.bin";
// The name is built from the map ID and the milestone: "MAP_0" with M0 gives this file, and the
// same map with M1 gives SavedMapCompletion_MAP_0_M1.bin.
const std::string kCompletionM0 = "SavedMapCompletion_MAP_0_M0.bin";

// ---- Fixture ----

std::string ReadFile(const fs::path& file) {
  // Binary mode keeps the bytes untranslated, because tests compare whole files to show that
  // nothing was rewritten. A file that can't be opened reads as an empty string.
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void Store(const StoredRecord& record, const std::string& name) {
  // Saving through the same helper as the game gives a well-formed record, so a start-up that
  // stops on it does so for its version or kind. A failed ASSERT here leaves only this helper; the
  // calling test goes on.
  ASSERT_TRUE(SaveGameHelper::Save(&record, SaveGameFormat::Binary, SaveGameContainer::File, name));
}

// Tests launch one facade, change something, let it go and launch another on the same directory,
// so what the second one reports has come through the files. The catalogue, settings and date are
// fixture members, which a test sets before calling Launch.
class UserDataTest : public ::testing::Test {
 protected:
  // A launch of the game on the data directory: a new facade, initialised.
  std::unique_ptr<UserDataManager> Launch() {
    // The clock reads the fixture's date at the time of the call, so assigning today before a
    // launch is enough to move the game to another day. The lambda holds the fixture pointer, so a
    // manager must not outlive its test.
    auto manager = std::make_unique<UserDataManager>(catalogue, settings, [this] { return today; });
    // The outcome of Init is not checked here, since some tests need the manager of a stopped
    // start-up. Tests that depend on success check IsInitialized or loaded values themselves.
    manager->Init();
    return manager;
  }
  // Plays the milestone from a fresh start through the ended days with these totals.
  void Play(UserDataManager& user, const MapID& mapID, const std::vector<int64_t>& totals) {
    // The map has to be started first: a day end for a map other than the last played one resets
    // the session instead of being stored.
    user.StartPlayingANewMap(mapID);
    // The last argument says whether the map has ended. With false the day joins the session's
    // history as well as the completion's bests.
    for (const MapDay& d : RunOf(totals)) user.UpdateSavedGame("E0", mapID, d, false);
  }

  test::DataDir dir;
  SettingsSO settings;
  // Three entries, E0 to E2, so the valid entry indices are 0 to 2. In the tests entry "E0" goes
  // with map "MAP_0", and so on by number.
  MapEntryConfigLibrarySO catalogue = test::Catalogue(3);
  // The day comes first here, so this is 10 March. MotMCalendarItem takes the month first, which
  // is easy to mix up when adding cases.
  CalendarDate today{10, 3};
};

// ---- Playing, quitting and resuming ----

TEST_F(UserDataTest, FirstLaunchStartsEmptyAndWritesNothing) {
  // The recorder has to exist before the launch, because the lines checked at the end are logged
  // while Init runs.
  const test::LogRecorder log;
  const auto user = Launch();
  ASSERT_TRUE(user->IsInitialized());
  EXPECT_EQ(user->InitError(), "");
  EXPECT_EQ(user->GameSession_LastPlayedMap(), nullptr);
  EXPECT_FALSE(user->GameSession_HasQuitWhilePlaying());
  // Day indices count from 0, so -1 is the answer when there is no last day.
  EXPECT_EQ(user->GameSession_LastPlayedMapLastDayIndex(), -1);
  // There is one element per catalogue entry even with nothing stored; it is the list of
  // completions inside it that is empty.
  ASSERT_EQ(user->Completions().MapEntryCompletions().size(), 3u);
  for (const auto& entry : user->Completions().MapEntryCompletions()) EXPECT_TRUE(entry.MapCompletions().empty());
  EXPECT_TRUE(user->GameData_ShouldNotifyNewMapOfTheMoment());
  EXPECT_FALSE(user->GameData_HasSeenIntro());
  EXPECT_EQ(user->GameData_ManualDiscoveredIndex(), 0);
  // Start-up works with default records in memory and leaves them unsaved, so a launch without any
  // play creates no files.
  EXPECT_TRUE(dir.Files().empty());
  for (const char* line : {"GameSession()", "GameSession Loaded", "MapCompletions Loaded", "User Data Initialized"}) {
    EXPECT_TRUE(log.Has(line)) << line;
  }
}

TEST_F(UserDataTest, TheFirstDayOfANewMilestoneSavesTheSessionAndCreatesItsCompletion) {
  {
    // The block ends the first manager without calling Exit, so anything the second launch finds
    // was saved by the updates themselves.
    const auto user = Launch();
    user->StartPlayingANewMap(kM0);
    // Starting a map saves the session at once, while the completion file appears only with the
    // first ended day.
    EXPECT_EQ(dir.Files(), std::set<std::string>{kSession});
    user->UpdateSavedGame("E0", kM0, Day(1, 50), false);
    EXPECT_EQ(dir.Files(), (std::set<std::string>{kSession, kCompletionM0}));
    EXPECT_FALSE(user->Completions().HasMapCompletionLocallyUncommitedChanges("E0", kM0));
  }
  const test::LogRecorder log;
  const auto user = Launch();
  // The two log texts tell how the session was built: "GameSession()" from nothing, as on a first
  // launch, and this one from a stored record.
  EXPECT_TRUE(log.Has("GameSession(savedGameSession)"));
  ASSERT_NE(user->GameSession_LastPlayedMap(), nullptr);
  EXPECT_EQ(user->GameSession_LastPlayedMap()->MapID(), kM0);
  EXPECT_EQ(Totals(user->GameSession_LastPlayedMap()->Days()), (std::vector<int64_t>{50}));
  // Day 1 is found at index 0. A milestone without a completion, such as kM1 below, answers 0
  // instead of failing.
  EXPECT_EQ(user->GetMapBestTotalMoneyAtIndex("E0", kM0, 0), 50);
  EXPECT_EQ(user->GetMapMaxTotalMoney("E0", kM0), 50);
  EXPECT_EQ(user->GetMapMaxTotalMoney("E0", kM1), 0);
}

TEST_F(UserDataTest, AMapQuitWhilePlayingIsResumedAtItsLastDay) {
  // The days carry shops and an influencer so that the comparison after the relaunch covers the
  // nested lists as well as the totals.
  const std::vector<MapDay> played = {
      Day(1, 50, {ShopModel(3, ShopTypeEnum::Diamond, 0)}),
      Day(2, 130, {ShopModel(3, ShopTypeEnum::Diamond, 1)}, {InfluencerModel(1, InfluencerTypeEnum::Credit)})};
  {
    const auto user = Launch();
    user->StartPlayingANewMap(kM0);
    for (const MapDay& d : played) user->UpdateSavedGame("E0", kM0, d, false);
  }
  {
    const auto user = Launch();
    // Nothing told the first manager that play had stopped, so the flag set when the map was
    // started is still stored. Only the explicit QuitPlayingAMap below clears it, and that call
    // keeps the history.
    EXPECT_TRUE(user->GameSession_HasQuitWhilePlaying());
    ASSERT_EQ(user->GameSession_LastPlayedMapLastDayIndex(), 1);
    for (int32_t i = 0; i < 2; ++i) {
      ASSERT_NE(user->GetLastPlayedMapDayAtIndex(i), nullptr);
      // The loaded days are different objects from the played ones, so their contents are compared
      // rather than the pointers.
      EXPECT_TRUE(user->GetLastPlayedMapDayAtIndex(i)->SameValues(*played[static_cast<size_t>(i)])) << i;
    }
    user->QuitPlayingAMap();
  }
  const auto user = Launch();
  EXPECT_FALSE(user->GameSession_HasQuitWhilePlaying());
  EXPECT_EQ(user->GameSession_LastPlayedMapLastDayIndex(), 1);
}

TEST_F(UserDataTest, RestartingAtAStoredDayKeepsTheEarlierDaysAndTheBests) {
  {
    const auto user = Launch();
    Play(*user, kM0, {50, 120, 200});
    // The index names the day to be played again, so that day and the later ones are dropped: {50,
    // 120, 200} restarted at index 1 leaves {50}.
    user->UpdateLastReloadedDayIndex(1);
  }
  {
    const auto user = Launch();
    EXPECT_TRUE(user->GameSession_HasQuitWhilePlaying());
    EXPECT_EQ(Totals(user->GameSession_LastPlayedMap()->Days()), (std::vector<int64_t>{50}));
    user->UpdateSavedGame("E0", kM0, Day(2, 110), false);  // worse than the stored day 2
    user->UpdateSavedGame("E0", kM0, Day(3, 260), false);  // better than the stored day 3
  }
  const auto user = Launch();
  // The history follows the latest run while the bests keep the higher total per day. At index 1
  // the best of 120 and 110 stays 120; at index 2 the best of 200 and 260 becomes 260.
  EXPECT_EQ(Totals(user->GameSession_LastPlayedMap()->Days()), (std::vector<int64_t>{50, 110, 260}));
  EXPECT_EQ(user->GetMapBestTotalMoneyAtIndex("E0", kM0, 1), 120);
  EXPECT_EQ(user->GetMapBestTotalMoneyAtIndex("E0", kM0, 2), 260);
  EXPECT_EQ(user->GetMapMaxTotalMoney("E0", kM0), 260);
  // Restarting at index 0 drops all the days but keeps the last played map itself, so the pointer
  // is still valid on the next line.
  user->UpdateLastReloadedDayIndex(0);
  EXPECT_TRUE(user->GameSession_LastPlayedMap()->Days().empty());
}

TEST_F(UserDataTest, WinningOnTheLastDayStoresItInTheCompletionOnly) {
  {
    const auto user = Launch();
    Play(*user, kM0, {50, 120});
    // With true the map is over: the final day goes to the completion and the session is no longer
    // marked as being played.
    user->UpdateSavedGame("E0", kM0, Day(3, 400), true);
  }
  const auto user = Launch();
  EXPECT_FALSE(user->GameSession_HasQuitWhilePlaying());
  EXPECT_EQ(Totals(user->GameSession_LastPlayedMap()->Days()), (std::vector<int64_t>{50, 120}));
  const MapCompletion* completion = user->Completions().GetMapCompletion("E0", kM0);
  ASSERT_NE(completion, nullptr);
  ASSERT_NE(completion->GetBestAtIndex(2), nullptr);
  // A best holds the whole run up to its day, not just that day. The entry at index 2 is therefore
  // the session's {50, 120} followed by the winning 400.
  EXPECT_EQ(Totals(completion->GetBestAtIndex(2)->SavedMapDays()), (std::vector<int64_t>{50, 120, 400}));
  EXPECT_EQ(user->GetMapMaxTotalMoney("E0", kM0), 400);
  // This counts from 1, unlike GetBestAtIndex: with bests up to index 2 it answers 3. That leaves
  // 0 free to mean that there are no bests.
  EXPECT_EQ(user->GetLastBestDayIndex("E0", kM0), 3);
}

TEST_F(UserDataTest, ADayEndForAnotherMapResetsTheSession) {
  const test::LogRecorder log;
  {
    const auto user = Launch();
    Play(*user, kM0, {50});
    // The session belongs to kM0, so this day has no history to join. The facade resets the
    // session, logs the error and drops the day without creating a completion for kM1.
    user->UpdateSavedGame("E0", kM1, Day(2, 90), false);
    EXPECT_EQ(user->GameSession_LastPlayedMap(), nullptr);
    EXPECT_FALSE(user->GameSession_HasQuitWhilePlaying());
    EXPECT_TRUE(log.Has("Reset Game Session"));
    EXPECT_TRUE(log.Has("UpdateSavedGame ERROR : LastPlayedMap is null || mapID does not match LastPLayedMapID!"));
    EXPECT_EQ(user->Completions().GetMapCompletion("E0", kM1), nullptr);
  }
  EXPECT_FALSE(dir.Has("SavedMapCompletion_MAP_0_M1.bin"));
  const auto user = Launch();
  // The reset was saved too, as the relaunch finds no last map. The completion of kM0 is a
  // separate record and keeps its 50.
  EXPECT_EQ(user->GameSession_LastPlayedMap(), nullptr);
  EXPECT_EQ(user->GetMapMaxTotalMoney("E0", kM0), 50);
}

TEST_F(UserDataTest, LastPlayedMapDayAtAnIndex) {
  const auto user = Launch();
  EXPECT_EQ(user->GetLastPlayedMapDayAtIndex(0), nullptr);  // no history
  Play(*user, kM0, {10, 20, 30});
  const struct {
    int32_t index;
    std::optional<int64_t> total;
  } cases[] = {{-1, std::nullopt}, {0, 10}, {2, 30}, {3, std::nullopt}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    const MapDay d = user->GetLastPlayedMapDayAtIndex(c.index);
    // A null day is turned into nullopt before it is dereferenced, so one comparison covers both
    // the missing days and the totals. With three days played, -1 and 3 are the nearest indices
    // outside the range.
    EXPECT_EQ(d ? std::optional(d->CurrentTotalMoney) : std::nullopt, c.total);
  }
}

TEST_F(UserDataTest, TheNextMilestoneContinuesTheHistory) {
  {
    const auto user = Launch();
    Play(*user, kM0, {10, 20});
    // The days already played are carried over and only the map ID changes, so {10, 20} now
    // belongs to kM1. StartPlayingANewMap is the call that begins without a history.
    user->StartPlayingNextMilestone(kM1);
    EXPECT_EQ(*user->GameSession_SelectedMapID(), kM1);
    EXPECT_TRUE(user->GameSession_HasQuitWhilePlaying());
  }
  const auto user = Launch();
  ASSERT_NE(user->GameSession_LastPlayedMap(), nullptr);
  EXPECT_EQ(user->GameSession_LastPlayedMap()->MapID(), kM1);
  EXPECT_EQ(Totals(user->GameSession_LastPlayedMap()->Days()), (std::vector<int64_t>{10, 20}));
  user->ResetGameSession();
  // After a reset there is no history to carry over, so the same call must start kM1 with no days
  // rather than rely on a last played map.
  user->StartPlayingNextMilestone(kM1);
  EXPECT_TRUE(user->GameSession_LastPlayedMap()->Days().empty());
}

TEST_F(UserDataTest, SelectionLivesInMemoryOnly) {
  const test::LogRecorder log;
  {
    const auto user = Launch();
    user->UpdateSelectedMapID(kM1);
    // Choosing an entry clears the chosen map, so the map has to be selected after its entry. The
    // next lines check this and then select the map again.
    user->UpdateSelectedMapEntryID("E1");
    EXPECT_EQ(*user->GameSession_SelectedMapEntryID(), "E1");
    EXPECT_EQ(user->GameSession_SelectedMapID(), nullptr);
    user->UpdateSelectedMapID(kM1);
    user->UpdateIsTransitioningToMapEntrySceneFromMotMMenu(true);
    EXPECT_TRUE(user->GameSession_IsTransitioningToMapEntrySceneFromMotMMenu());
    EXPECT_TRUE(log.Has("UpdateSelectedMapEntryID E1"));
    EXPECT_TRUE(dir.Files().empty());
    // This writes a session file, so the next launch loads a real stored session. That the
    // selection is still missing then shows it is no part of the record.
    user->StartPlayingANewMap(kM1);
  }
  const auto user = Launch();
  EXPECT_EQ(user->GameSession_SelectedMapEntryID(), nullptr);
  EXPECT_EQ(user->GameSession_SelectedMapID(), nullptr);
  EXPECT_FALSE(user->GameSession_IsTransitioningToMapEntrySceneFromMotMMenu());
}

TEST_F(UserDataTest, ExitLeavesFreshRecordsAndSavesNothing) {
  const auto user = Launch();
  Play(*user, kM0, {10});
  // Exit swaps the records in memory for fresh ones. Saving them at that point would wipe the
  // player's progress, so the bytes are kept to compare afterwards.
  const std::string before = ReadFile(dir.path() / kSession);
  user->UpdateGameData_HasSeenIntro();
  const std::set<std::string> files = dir.Files();
  user->Exit();
  EXPECT_FALSE(user->IsInitialized());
  // The stored session still has its map and the stored game data its intro flag; only the copies
  // in memory are emptied.
  EXPECT_EQ(user->GameSession_LastPlayedMap(), nullptr);
  EXPECT_TRUE(user->Completions().MapEntryCompletions().empty());
  EXPECT_FALSE(user->GameData_HasSeenIntro());
  EXPECT_EQ(dir.Files(), files);
  EXPECT_EQ(ReadFile(dir.path() / kSession), before);
}

// ---- Refused saves and stored records that stop start-up ----

// Every stored file of the directory with its bytes.
std::map<std::string, std::string> StoredFiles(const fs::path& dir) {
  std::map<std::string, std::string> files;
  // The map is ordered by file name, so two snapshots compare equal whatever order the directory
  // is listed in. A file added, removed or changed makes them differ.
  for (const auto& e : fs::directory_iterator(dir)) files[e.path().filename().string()] = ReadFile(e.path());
  return files;
}

// Twelve kinds of change are tried in four states, 48 cases in all. A manager that is down holds
// fresh or partly loaded records, and saving those would replace good ones on disk.
TEST_F(UserDataTest, ChangesToUserDataThatIsNotUpRefuseToSaveAndLeaveTheStoredRecords) {
  using Op = std::function<void(UserDataManager&)>;
  const struct {
    const char* name;
    Op change;
  } changes[] = {
      {"a day end", [](auto& u) { u.UpdateSavedGame("E0", kM0, Day(3, 30), false); }},
      {"the end of the map", [](auto& u) { u.UpdateSavedGame("E0", kM0, Day(3, 500), true); }},
      {"a new map", [](auto& u) { u.StartPlayingANewMap(kM1); }},
      {"the next milestone", [](auto& u) { u.StartPlayingNextMilestone(kM1); }},
      {"a restart at a stored day", [](auto& u) { u.UpdateLastReloadedDayIndex(0); }},
      {"an in-game quit", [](auto& u) { u.QuitPlayingAMap(); }},
      {"a session reset", [](auto& u) { u.ResetGameSession(); }},
      {"the intro seen", [](auto& u) { u.UpdateGameData_HasSeenIntro(); }},
      {"a manual page", [](auto& u) { u.UpdateGameData_ManualDiscoveredIndex(3); }},
      {"a review request", [](auto& u) { u.UpdateGameData_ShouldAskForReview(); }},
      {"the Map of the Moment launched", [](auto& u) { u.UpdateGameData_HasLaunchedMapOfTheMoment(); }},
      {"a forced game data reset", [](auto& u) { u.UserForceResetGameData(); }},
  };
  enum class Down { UserData, Storage, StartUpStopped, NeverStarted };
  const struct {
    const char* name;
    Down down;
    const char* reason;
  } states[] = {
      {"user data shut down (application paused or quit)", Down::UserData, "the user data is shut down"},
      {"storage shut down", Down::Storage, "the storage is shut down"},
      {"start-up stopped on a record of another version", Down::StartUpStopped, "the user data is shut down"},
      {"never initialised", Down::NeverStarted, "the user data is shut down"},
  };
  for (const auto& state : states) {
    for (const auto& change : changes) {
      SCOPED_TRACE(std::string(state.name) + ": " + change.name);
      // Each case gets its own directory, which takes over from the fixture's for the launches and
      // saves that follow, so files from one case can't affect the next.
      const test::DataDir data;
      std::unique_ptr<UserDataManager> user = Launch();
      Play(*user, kM0, {10, 20});
      // Playing stores the session and the completion but not the game data, so a manual page is
      // recorded to get the third file. The next line makes sure there is something to lose in all
      // three.
      user->UpdateGameData_ManualDiscoveredIndex(1);
      ASSERT_TRUE(data.Has(kSession) && data.Has(kData) && data.Has(kCompletionM0));
      if (state.down == Down::StartUpStopped) {
        // The last field is the record's version, here 1. The record belongs to a milestone of the
        // catalogue, so the relaunch reads it and stops.
        Store(MCV0{0, "MAP_1", 1, {}, 1}, "SavedMapCompletion_MAP_1_M1.bin");
        user = Launch();
        ASSERT_FALSE(user->IsInitialized());
      } else if (state.down == Down::NeverStarted) {
        // The manager is built directly rather than through Launch, because Launch would call
        // Init.
        user = std::make_unique<UserDataManager>(catalogue, settings, [this] { return today; });
      } else if (state.down == Down::UserData) {
        user->Exit();
      } else {
        // Only the storage goes down and the manager stays initialised, so the refusal has to name
        // the storage as its reason and not the user data.
        SaveGameHelper::Exit();
      }
      // The snapshot is taken after the state is set up, so it includes the record of another
      // version added for a stopped start-up.
      const auto before = StoredFiles(data.path());

      // The recorder starts after the set-up, so a refusal found in it comes from the change under
      // test.
      test::LogRecorder log;
      change.change(*user);
      EXPECT_EQ(StoredFiles(data.path()), before) << "nothing stored was replaced";
      bool refused = false;
      for (size_t i = 0; i < log.lines.size(); ++i) {
        // Level, opening words and reason must all match on the same line. The text between them
        // is left open, as it differs with the record being saved.
        refused = refused ||
                  (log.levels[i] == LogLevel::Error && log.lines[i].starts_with("(UserDataManager) refused to save ") &&
                   log.lines[i].ends_with(state.reason));
      }
      EXPECT_TRUE(refused) << "the refusal is logged as an error: " << ::testing::PrintToString(log.lines);
      // The storage is shared by all managers through static calls, so one that was shut down
      // would stay down for the next case. It is brought up again after every case, whichever
      // state was tested.
      SaveGameHelper::Init();
    }
  }
}

// A version this code can't read must stop the launch rather than count as absent, because an
// absent record would be replaced at the next save. The messages carry the version found, 1, 1 and
// 7 in these cases.
TEST_F(UserDataTest, AStoredRecordOfAnotherVersionStopsStartUp) {
  const struct {
    const char* name;
    std::string file;
    StoredRecord record;
    std::string message;
  } cases[] = {
      {"session", kSession, SavedGameSessionV0{true, std::nullopt, 1},
       "FATAL ERROR : GameSession Versionning NOT implemented for version N°1"},
      {"completion", "SavedMapCompletion_MAP_1_M1.bin", MCV0{0, "MAP_1", 1, {}, 1},
       "FATAL ERROR : MapCompletion Versionning NOT implemented for version N°1"},
      {"game data", kData, SavedGameDataV0{0, true, 0, false, 0, std::nullopt, 0, false, 7},
       "FATAL ERROR : GameData Versionning NOT implemented for version N°7"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const test::DataDir data;
    Store(c.record, c.file);
    const std::string stored = ReadFile(data.path() / c.file);
    const auto user = Launch();
    EXPECT_FALSE(user->IsInitialized());
    EXPECT_EQ(user->InitError(), c.message);
    EXPECT_EQ(user->InitErrorFileName(), c.file);
    // The refused record must keep its exact bytes, so that a game that understands the version
    // can still load it.
    EXPECT_EQ(ReadFile(data.path() / c.file), stored);
  }
}

// These records are intact but lie under another record's file name. The kind is read from the
// stored data, so the mismatch is found and stops the launch, unlike bytes that can't be read at
// all.
TEST_F(UserDataTest, AStoredRecordOfAnotherKindStopsStartUp) {
  const struct {
    const char* name;
    std::string file;
    StoredRecord record;
    const char* storedKind;
    const char* expectedKind;
  } cases[] = {
      {"game data as the session", kSession, SavedGameDataV0{}, "SavedGameDataV0", "SavedGameSessionV0"},
      {"a session as a completion", "SavedMapCompletion_MAP_2_M0.bin", SavedGameSessionV0{}, "SavedGameSessionV0",
       "MCV0"},
      {"a completion as the game data", kData, MCV0{0, "MAP_0", 0, {}, 0}, "MCV0", "SavedGameDataV0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const test::DataDir data;
    Store(c.record, c.file);
    const auto user = Launch();
    EXPECT_FALSE(user->IsInitialized());
    EXPECT_EQ(user->InitErrorFileName(), c.file);
    // The message must name the file, the kind found and the kind expected. The pieces are
    // searched for one by one, so the wording around them may change.
    EXPECT_NE(user->InitError().find(c.file), std::string::npos) << user->InitError();
    EXPECT_NE(user->InitError().find(c.storedKind), std::string::npos) << user->InitError();
    EXPECT_NE(user->InitError().find(c.expectedKind), std::string::npos) << user->InitError();
  }
}

TEST_F(UserDataTest, ADamagedRecordReadsAsAbsentAndIsReplacedAtItsNextSave) {
  // The temporary stream closes at the end of the statement, so the bytes are on disk before the
  // launch. As they don't form a record, start-up goes on as if there were none and the next save
  // writes over them.
  std::ofstream(dir.path() / kSession, std::ios::binary) << "not a stored record";
  {
    const auto user = Launch();
    ASSERT_TRUE(user->IsInitialized());
    EXPECT_EQ(user->GameSession_LastPlayedMap(), nullptr);
    Play(*user, kM0, {10});
  }
  const auto user = Launch();
  ASSERT_NE(user->GameSession_LastPlayedMap(), nullptr);
  EXPECT_EQ(user->GameSession_LastPlayedMapLastDayIndex(), 0);
}

// ---- Completions and game data ----

TEST_F(UserDataTest, CompletionsOfMilestonesNoEntryListsStayOnDiskUnread) {
  // The record is valid but its map is in no catalogue entry. Loading goes by the milestones the
  // entries list, so this file is neither loaded nor removed.
  Store(MCV0{0, "GONE", 0, {MCBst{{MCDay{1, 5, 10, 0, 0, {}, std::nullopt}}}}, 0}, "SavedMapCompletion_GONE_M0.bin");
  const std::string stored = ReadFile(dir.path() / "SavedMapCompletion_GONE_M0.bin");
  const auto user = Launch();
  ASSERT_TRUE(user->IsInitialized());
  for (const auto& entry : user->Completions().MapEntryCompletions()) EXPECT_TRUE(entry.MapCompletions().empty());
  EXPECT_EQ(ReadFile(dir.path() / "SavedMapCompletion_GONE_M0.bin"), stored);
}

TEST_F(UserDataTest, ForcedResetOfACompletionIsStored) {
  {
    const auto user = Launch();
    Play(*user, kM0, {10, 20});
    // The reset empties the bests but keeps the completion, with its reset version raised from 0
    // to 1. The raised version marks the emptied copy as the later one.
    user->UserForceResetMapCompletion("E0", kM0);
    // An unknown entry changes nothing, even with a known map ID: the version checked below is 1,
    // not 2.
    user->UserForceResetMapCompletion("NO_SUCH_ENTRY", kM0);
  }
  const auto user = Launch();
  const MapCompletion* completion = user->Completions().GetMapCompletion("E0", kM0);
  ASSERT_NE(completion, nullptr);
  EXPECT_EQ(completion->ResetVersion(), 1);
  EXPECT_TRUE(completion->Bests().empty());
  EXPECT_EQ(user->GetMapMaxTotalMoney("E0", kM0), 0);
  EXPECT_EQ(user->GetLastBestDayIndex("E0", kM0), 0);
}

TEST_F(UserDataTest, GameDataUpdatesSaveOnlyWhatChanges) {
  using Op = std::function<void(UserDataManager&)>;
  // The manual page only moves forward: going from 2 to 4 is saved, while 2 after 4 is ignored.
  // Having asked for a review counts only while a request is pending; it then clears the request
  // and raises the count from 0 to 1.
  const struct {
    const char* name;
    Op before;  // already done, and saved, in an earlier session
    Op update;
    bool saved;
    std::function<bool(const UserDataManager&)> holds;  // after a relaunch
  } cases[] = {
      {"intro seen",
       {},
       [](auto& u) { u.UpdateGameData_HasSeenIntro(); },
       true,
       [](const auto& u) { return u.GameData_HasSeenIntro(); }},
      {"intro seen again", [](auto& u) { u.UpdateGameData_HasSeenIntro(); },
       [](auto& u) { u.UpdateGameData_HasSeenIntro(); }, false,
       [](const auto& u) { return u.GameData_HasSeenIntro(); }},
      {"a new manual page", [](auto& u) { u.UpdateGameData_ManualDiscoveredIndex(2); },
       [](auto& u) { u.UpdateGameData_ManualDiscoveredIndex(4); }, true,
       [](const auto& u) { return u.GameData_ManualDiscoveredIndex() == 4; }},
      {"an earlier manual page", [](auto& u) { u.UpdateGameData_ManualDiscoveredIndex(4); },
       [](auto& u) { u.UpdateGameData_ManualDiscoveredIndex(2); }, false,
       [](const auto& u) { return u.GameData_ManualDiscoveredIndex() == 4; }},
      {"a review request",
       {},
       [](auto& u) { u.UpdateGameData_ShouldAskForReview(); },
       true,
       [](const auto& u) { return u.GameData_ShouldAskForReview(); }},
      {"a review request while one is pending", [](auto& u) { u.UpdateGameData_ShouldAskForReview(); },
       [](auto& u) { u.UpdateGameData_ShouldAskForReview(); }, false,
       [](const auto& u) { return u.GameData_ShouldAskForReview(); }},
      {"asked for a review with none pending",
       {},
       [](auto& u) { u.UpdateGameData_HasJustAskedForReview(); },
       false,
       [](const auto& u) { return u.Data().NbTimeHasAskedForReview == 0; }},
      {"asked for the pending review", [](auto& u) { u.UpdateGameData_ShouldAskForReview(); },
       [](auto& u) { u.UpdateGameData_HasJustAskedForReview(); }, true,
       [](const auto& u) { return !u.GameData_ShouldAskForReview() && u.Data().NbTimeHasAskedForReview == 1; }},
      {"a forced reset", [](auto& u) { u.UpdateGameData_HasSeenIntro(); }, [](auto& u) { u.UserForceResetGameData(); },
       true, [](const auto& u) { return !u.GameData_HasSeenIntro() && u.Data().ResetVersion == 1; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const test::DataDir data;
    {
      const auto user = Launch();
      // Some cases have no earlier step, and calling an empty std::function would throw.
      if (c.before) c.before(*user);
      // The file left by the earlier step is deleted while the manager keeps its state in memory,
      // so a file found after the update can only have been written by that update.
      fs::remove(data.path() / kData);
      c.update(*user);
      EXPECT_EQ(data.Has(kData), c.saved);
      // Without a save there is no file left to load, so the relaunch check applies to the saving
      // cases only.
      if (!c.saved) continue;
      EXPECT_FALSE(user->Data().HasLocallyUncommitedChanges);
    }
    EXPECT_TRUE(c.holds(*Launch()));
  }
}

TEST_F(UserDataTest, RatingRequestsAreEnoughAfterSix) {
  const auto user = Launch();
  for (int i = 1; i <= 6; ++i) {
    // A request has to be pending for the next call to count, so both calls are needed in each
    // round. The answer turns true at the sixth: 5 is not yet more than enough.
    user->UpdateGameData_ShouldAskForReview();
    user->UpdateGameData_HasJustAskedForReview();
    EXPECT_EQ(user->GameData_HasAskedForRatingMoreThanEnough(), i > 5) << i;
  }
}

// ---- Map of the Moment and the catalogue ----

// Calendar: the Map of the Moment MOTM_J from June 20 (entry E1), MOTM_N from November 2 (entry E2).
class UserDataMapOfTheMomentTest : public UserDataTest {
 protected:
  UserDataMapOfTheMomentTest() {
    // The month comes before the day in these items, so {6, 20} is June 20. The calendar is set in
    // the constructor, before any test launches the game.
    catalogue.MotMCalendar = {MotMCalendarItem{6, 20, test::MapOfTheMoment("E1", "MOTM_J")},
                              MotMCalendarItem{11, 2, test::MapOfTheMoment("E2", "MOTM_N")}};
  }
};

TEST_F(UserDataMapOfTheMomentTest, TheCalendarPicksTodaysMapWrappingAroundTheYear) {
  // An item holds from its own day until the next one starts: 19 June still has MOTM_N and 20 June
  // already has MOTM_J. On 5 January no item of the year has started, so the last one, MOTM_N,
  // carries over from the year before.
  const struct {
    CalendarDate date;
    const char* map;
  } cases[] = {{{5, 1}, "MOTM_N"},   {{19, 6}, "MOTM_N"}, {{20, 6}, "MOTM_J"},
               {{31, 10}, "MOTM_J"}, {{2, 11}, "MOTM_N"}, {{31, 12}, "MOTM_N"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.date.day) + "/" + std::to_string(c.date.month));
    // The date has to change before the launch, since start-up is what picks the map and leaves it
    // in the catalogue for the checks below.
    today = c.date;
    const auto user = Launch();
    ASSERT_NE(catalogue.MapOfTheMomentMapConfig(), nullptr);
    EXPECT_EQ(catalogue.MapOfTheMomentMapConfig()->MapID.IdText(), c.map);
  }
}

TEST_F(UserDataMapOfTheMomentTest, ANewMapOfTheMomentIsNotifiedOnce) {
  today = {5, 1};
  {
    const auto user = Launch();  // first launch: the current map counts as already known
    EXPECT_TRUE(user->GameData_ShouldNotifyNewMapOfTheMoment());
    EXPECT_EQ(user->Data().PreviousMapOfTheMomentID, MapID("MOTM_N", MilestoneEnum::M0));
    EXPECT_TRUE(dir.Files().empty());
    // Launching the map is what ends the notification and saves the game data. MOTM_N is now
    // stored as the known map with its notification off.
    user->UpdateGameData_HasLaunchedMapOfTheMoment();
    EXPECT_FALSE(user->GameData_ShouldNotifyNewMapOfTheMoment());
    EXPECT_TRUE(dir.Has(kData));
  }
  const std::string stored = ReadFile(dir.path() / kData);
  {
    const test::LogRecorder log;
    const auto user = Launch();  // same map: nothing to tell, nothing written
    EXPECT_FALSE(user->GameData_ShouldNotifyNewMapOfTheMoment());
    EXPECT_FALSE(log.Has("Game Data Saved Locally"));
    EXPECT_EQ(ReadFile(dir.path() / kData), stored);
  }
  // On 25 June the calendar gives MOTM_J, which differs from the stored MOTM_N, so the
  // notification comes back on and MOTM_J becomes the known map.
  today = {25, 6};
  {
    const auto user = Launch();
    EXPECT_TRUE(user->GameData_ShouldNotifyNewMapOfTheMoment());
    EXPECT_EQ(user->Data().PreviousMapOfTheMomentID, MapID("MOTM_J", MilestoneEnum::M0));
  }
  // Another start on the same date still notifies, because the map has not been launched; merely
  // starting the game does not use the notification up.
  const auto user = Launch();
  EXPECT_TRUE(user->GameData_ShouldNotifyNewMapOfTheMoment());
  EXPECT_EQ(user->Data().PreviousMapOfTheMomentID, MapID("MOTM_J", MilestoneEnum::M0));
}

TEST_F(UserDataMapOfTheMomentTest, TheCurrentMapOfTheMomentsCompletionIsLoadedWithItsEntry) {
  const MapID june("MOTM_J", MilestoneEnum::M0);
  // 1 July falls in the period of MOTM_J, so its completion is loaded under entry E1 along with
  // the entry's own maps.
  today = {1, 7};
  {
    const auto user = Launch();
    user->StartPlayingANewMap(june);
    user->UpdateSavedGame("E1", june, Day(1, 77), false);
  }
  EXPECT_TRUE(dir.Has("SavedMapCompletion_MOTM_J_M0.bin"));
  EXPECT_EQ(Launch()->GetMapMaxTotalMoney("E1", june), 77);
  today = {3, 11};  // another map is current: the June map's completion is not loaded
  EXPECT_EQ(Launch()->GetMapMaxTotalMoney("E1", june), 0);
}

TEST_F(UserDataTest, UnlockingTheMapOfTheMomentTakesTheFirstMilestoneOfEitherUnlockingEntry) {
  catalogue = test::Catalogue(6);
  settings.UnLockMapEntryIndex = 3;
  // With the unlocking index 3, entries 3 and 4 both unlock the map, but only entry 3 counts as
  // the unlocking entry. Entries 2 and 5 lie just outside, and the total needed is 100, so 99 on
  // entry 3 is not enough.
  const struct {
    std::optional<int> completedEntry;
    int64_t total;
    bool unlocked;
    bool unlockingEntryCompleted;
  } cases[] = {{std::nullopt, 0, false, false}, {2, 100, false, false}, {3, 99, false, false}, {3, 100, true, true},
               {4, 150, true, false},           {5, 100, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.completedEntry.value_or(-1));
    const test::DataDir data;
    const auto user = Launch();
    if (c.completedEntry) {
      const std::string entry = "E" + std::to_string(*c.completedEntry);
      const MapID first("MAP_" + std::to_string(*c.completedEntry), MilestoneEnum::M0);
      user->StartPlayingANewMap(first);
      user->UpdateSavedGame(entry, first, Day(1, c.total), true);
      EXPECT_TRUE(user->HasEntryEverBeenPlayed(*c.completedEntry));
      // The map is ended with true in every case, yet completion follows the total alone: ending
      // entry 3 with 99 leaves it played but not completed.
      EXPECT_EQ(user->IsEntryFirstMilestonedMapCompleted(*c.completedEntry), c.total >= 100);
    }
    EXPECT_EQ(user->HasUnlockedMapOfTheMoment(), c.unlocked);
    EXPECT_EQ(user->HasCompletedFirstMilestoneOfTheUnlockingMapEntry(), c.unlockingEntryCompleted);
  }
  // An index of -1 names no entry, so both queries must answer false without looking into the
  // catalogue.
  settings.UnLockMapEntryIndex = -1;
  const auto user = Launch();
  EXPECT_FALSE(user->HasUnlockedMapOfTheMoment());
  EXPECT_FALSE(user->HasCompletedFirstMilestoneOfTheUnlockingMapEntry());
}

TEST_F(UserDataTest, EntryQueriesOutsideTheCatalogue) {
  const auto user = Launch();
  // The catalogue has entries 0 to 2, so these are the nearest indices outside it. The queries
  // answer false for them.
  for (int index : {-1, 3}) {
    EXPECT_FALSE(user->IsEntryFirstMilestonedMapCompleted(index)) << index;
    EXPECT_FALSE(user->HasEntryEverBeenPlayed(index)) << index;
  }
  EXPECT_FALSE(user->HasEntryEverBeenPlayed(0));
  // Only the first milestone counts for an entry.
  user->StartPlayingANewMap(kM1);
  // The total of 1000 is far above what a first milestone needs, but it was made on M1. The entry
  // therefore counts as played and still not as completed.
  user->UpdateSavedGame("E0", kM1, Day(1, 1000), true);
  EXPECT_TRUE(user->HasEntryEverBeenPlayed(0));
  EXPECT_FALSE(user->IsEntryFirstMilestonedMapCompleted(0));
}

// ---- Merging, stored forms and preferences ----

TEST(UserDataGameData, MergingTwoCopies) {
  auto copy = [](int32_t version, bool intro, int32_t manual, bool ask, int32_t nbAsk) {
    GameData d;
    d.ResetVersion = version;
    d.HasSeenIntro = intro;
    d.ManualDiscoveredIndex = manual;
    d.ShouldAskForReview = ask;
    d.NbTimeHasAskedForReview = nbAsk;
    // Committing clears the mark of unsaved changes, so a mark found after the merge was set by
    // the merge itself.
    d.CommitLocalChanges();
    return d;
  };
  // The reset version decides first: the copy with the higher one wins whole, even when its manual
  // page drops from 5 to 2. With equal versions the fields are merged: the higher manual page is
  // kept, and the review flag comes with the higher count, so (true, 1) merged with (false, 2)
  // gives (false, 2). With equal counts a pending request is taken.
  const struct {
    const char* name;
    GameData mine;
    GameData other;
    bool changed;
    GameData after;
  } cases[] = {
      {"a copy reset later wins", copy(0, true, 5, true, 3), copy(1, false, 2, false, 0), true,
       copy(1, false, 2, false, 0)},
      {"a stale copy is ignored", copy(2, false, 1, false, 0), copy(1, true, 9, true, 4), false,
       copy(2, false, 1, false, 0)},
      {"intro and manual page are taken", copy(0, false, 1, false, 0), copy(0, true, 3, false, 0), true,
       copy(0, true, 3, false, 0)},
      {"more review requests are taken", copy(0, false, 0, true, 1), copy(0, false, 0, false, 2), true,
       copy(0, false, 0, false, 2)},
      {"a pending request with as many requests", copy(0, false, 0, false, 2), copy(0, false, 0, true, 2), true,
       copy(0, false, 0, true, 2)},
      {"fewer requests are ignored", copy(0, false, 4, false, 3), copy(0, false, 1, true, 1), false,
       copy(0, false, 4, false, 3)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GameData mine = c.mine;
    // The two copies get different maps, milestones and flags, so anything copied across by the
    // merge would show in the last two checks.
    mine.PreviousMapOfTheMomentID = MapID("MOTM", MilestoneEnum::M0);
    mine.ShouldNotifyNewMapOfTheMoment = false;
    GameData other = c.other;
    other.PreviousMapOfTheMomentID = MapID("ELSE", MilestoneEnum::M2);
    other.ShouldNotifyNewMapOfTheMoment = true;
    EXPECT_EQ(mine.MergeWith(other), c.changed);
    EXPECT_EQ(mine.ResetVersion, c.after.ResetVersion);
    EXPECT_EQ(mine.HasSeenIntro, c.after.HasSeenIntro);
    EXPECT_EQ(mine.ManualDiscoveredIndex, c.after.ManualDiscoveredIndex);
    EXPECT_EQ(mine.ShouldAskForReview, c.after.ShouldAskForReview);
    EXPECT_EQ(mine.NbTimeHasAskedForReview, c.after.NbTimeHasAskedForReview);
    // The mark of unsaved changes agrees with the returned value, so a merge that takes nothing
    // over leaves nothing to save.
    EXPECT_EQ(mine.HasLocallyUncommitedChanges, c.changed);
    // The Map of the Moment state is not merged.
    EXPECT_EQ(mine.PreviousMapOfTheMomentID, MapID("MOTM", MilestoneEnum::M0));
    EXPECT_FALSE(mine.ShouldNotifyNewMapOfTheMoment);
  }
}

TEST(UserDataStoredForm, GameDataWithAndWithoutAPreviousMapOfTheMoment) {
  GameData data;
  EXPECT_EQ(data.PreviousMapOfTheMomentID, std::nullopt);
  SavedGameDataV0 stored = data.ToSavedGameDataV0();
  // A missing ID alone means that there is no previous map; the 0 in mMotM carries no meaning
  // then. New game data also starts with its notification on.
  EXPECT_EQ(stored.idMotM, std::nullopt);
  EXPECT_EQ(stored.mMotM, 0);
  EXPECT_TRUE(stored.notifMotM);
  EXPECT_EQ(GameData(stored).PreviousMapOfTheMomentID, std::nullopt);
  // A record just loaded equals what is stored, so it must not be marked as having changes to
  // save.
  EXPECT_FALSE(GameData(stored).HasLocallyUncommitedChanges);

  data.PreviousMapOfTheMomentID = MapID("MOTM", MilestoneEnum::M2);
  data.ManualDiscoveredIndex = 3;
  data.NbTimeHasAskedForReview = 2;
  stored = data.ToSavedGameDataV0();
  EXPECT_EQ(stored.idMotM, std::optional<std::string>("MOTM"));
  EXPECT_EQ(stored.mMotM, 2);
  const GameData loaded(stored);
  EXPECT_EQ(loaded.PreviousMapOfTheMomentID, MapID("MOTM", MilestoneEnum::M2));
  EXPECT_EQ(loaded.ManualDiscoveredIndex, 3);
  EXPECT_EQ(loaded.NbTimeHasAskedForReview, 2);
  stored.idMotM = "";
  EXPECT_EQ(GameData(stored).PreviousMapOfTheMomentID, std::nullopt);
}

TEST(UserDataStoredForm, SessionWithAndWithoutALastPlayedMap) {
  GameSession session;
  session.HasQuitWhilePlaying = true;
  // The selection is set so that its absence after loading proves something: the stored form has
  // no place for it, while the flag beside it survives.
  session.SelectedMapEntryID = "E0";
  SavedGameSessionV0 stored = session.ToSavedGameSessionV0();
  EXPECT_EQ(stored.lastMap, std::nullopt);
  EXPECT_TRUE(stored.p);
  const GameSession loaded(stored);
  EXPECT_FALSE(loaded.LastPlayedMap.has_value());
  EXPECT_TRUE(loaded.HasQuitWhilePlaying);
  EXPECT_FALSE(loaded.SelectedMapEntryID.has_value());

  MapModel map(kM1);
  map.AddPastDay(Day(1, 10, {ShopModel(4, ShopTypeEnum::Triangle, 2)}));
  map.AddPastDay(Day(2, 30, {}, {InfluencerModel(7, InfluencerTypeEnum::Brainwash)}));
  session.LastPlayedMap = map;
  stored = session.ToSavedGameSessionV0();
  ASSERT_TRUE(stored.lastMap.has_value());
  EXPECT_EQ(stored.lastMap->id, std::optional<std::string>("MAP_0"));
  EXPECT_EQ(stored.lastMap->m, 1);
  ASSERT_EQ(stored.lastMap->days.size(), 2u);
  // The type is stored as a number, 4 for Triangle here and 3 for Brainwash below. Records on disk
  // hold these numbers, so renumbering either enum would change what existing saves mean.
  EXPECT_EQ(stored.lastMap->days[0].shops, (std::vector<SavedShop>{SavedShop{4, 4, 2}}));
  // A day without influencers stores an empty list rather than leaving it out; a missing list is a
  // separate form that loading must also accept.
  EXPECT_EQ(stored.lastMap->days[0].infs, std::optional(std::vector<SavedInf>{}));
  EXPECT_EQ(stored.lastMap->days[1].infs, std::optional(std::vector<SavedInf>{SavedInf{7, 3}}));

  stored.lastMap->days[0].infs.reset();  // stored before influencers were
  const GameSession back(stored);
  ASSERT_TRUE(back.LastPlayedMap.has_value());
  EXPECT_EQ(back.LastPlayedMap->MapID(), kM1);
  ASSERT_EQ(back.LastPlayedMap->Days().size(), 2u);
  // The missing list loads as an empty one, so the day still equals the original, which had no
  // influencers.
  EXPECT_TRUE(back.LastPlayedMap->Days()[0]->SameValues(*map.Days()[0]));
  EXPECT_TRUE(back.LastPlayedMap->Days()[1]->SameValues(*map.Days()[1]));
}

TEST(UserDataPreferences, SwitchesAreStoredAsOneOrZero) {
  const test::DataDir dir;
  const fs::path file = dir.path() / "prefs";
  const struct {
    const char* name;
    std::optional<int32_t> music;
    std::optional<int32_t> sound;
    bool musicOn;
    bool soundOn;
  } cases[] = {{"absent keys", std::nullopt, std::nullopt, true, true},
               {"stored off", 0, 0, false, false},
               {"stored on and off", 1, 0, true, false},
               {"anything but 1 is off", 2, 1, false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Preferences prefs(file);
    // The cases share one file, so the keys of the case before must go, or "absent keys" would
    // depend on the order of the table.
    prefs.DeleteAll();
    if (c.music) prefs.SetInt("IsMusicOn", *c.music);
    if (c.sound) prefs.SetInt("IsSoundOn", *c.sound);
    SettingsSO settings;
    // The settings start opposite to the expected values, so a match can only come from Init. For
    // absent keys this shows that the switches default to on rather than keep the settings as they
    // were.
    settings.IsMusicOn = !c.musicOn;
    settings.IsSoundOn = !c.soundOn;
    UserPreferencesManager manager(prefs, settings);
    manager.Init();
    EXPECT_EQ(manager.IsMusicOn(), c.musicOn);
    EXPECT_EQ(manager.IsSoundOn(), c.soundOn);
  }

  Preferences prefs(file);
  SettingsSO settings;
  UserPreferencesManager manager(prefs, settings);
  // The argument is the new state, not a request to flip it, so the result does not depend on what
  // the last case left in the file.
  manager.ToggleMusic(false);
  manager.ToggleSound(true);
  EXPECT_FALSE(settings.IsMusicOn);
  // A second store on the same file sees the new values, so the toggles write them without a
  // separate save.
  const Preferences reread(file);
  // The fallback of -1 is neither of the stored values, so a key that was never written can't pass
  // for off or on.
  EXPECT_EQ(reread.GetInt("IsMusicOn", -1), 0);
  EXPECT_EQ(reread.GetInt("IsSoundOn", -1), 1);
  // Music was just switched off, so its being on afterwards shows that Reset goes back to the
  // default for both switches.
  manager.Reset();
  EXPECT_TRUE(manager.IsMusicOn());
  EXPECT_TRUE(manager.IsSoundOn());
}

}  // namespace
}  // namespace qm
