// The start-up of the whole game without a platform: the loading screen, the global services,
// the first-scene choice and the error screen, through the real scenes, services and storage.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "app/game/game_app.h"
#include "app/support/sim_runner.h"
#include "config/plan.h"
#include "persistence/records.h"
#include "persistence/save_game_helper.h"
#include "persistence/user_data.h"
#include "presentation/fake_audio.h"
#include "services/log_capture.h"
#include "services/registries.h"
#include "services/scene_transition.h"
#include "services/startup.h"
#include "simulation/game_controller.h"
#include "simulation/shop.h"
#include "support/test_files.h"
#include "ui/ingame/game_ui_controller.h"

namespace qm {
namespace {

namespace fs = std::filesystem;
constexpr double kFrame = 1.0 / 60.0;

struct Game {
  explicit Game(const fs::path& dataDir) {
    GameOptions options;
    options.assetsDir = QM_DEFAULT_ASSETS_DIR;
    options.dataDir = dataDir;
    options.version = "test";
    options.platform = "Linux";
    options.logToFile = false;
    PlatformHooks platform;
    platform.audio = &audio;
    platform.viewport = [] { return Viewport{1280, 720}; };
    platform.quit = [this] { quit = true; };
    app = std::make_unique<GameApp>(options, platform);
    app->Start();
  }
  // Runs frames until `done` holds or `seconds` have passed; false on timeout.
  bool RunUntil(const std::function<bool()>& done, double seconds) {
    for (double t = 0.0; t < seconds; t += kFrame) {
      if (done()) return true;
      app->engine().Frame(static_cast<float>(kFrame));
      time += kFrame;
    }
    return done();
  }
  std::string Scene() const { return app->ActiveSceneName(); }

  test::FakeAudio audio;
  std::unique_ptr<GameApp> app;
  bool quit = false;
  double time = 0.0;
};

// Opens the stored user data of `dataDir` as the game would, lets `change` act on it, and
// closes it again.
void WithStoredUserData(const fs::path& dataDir,
                        const std::function<void(const GameConfig&, UserDataManager&)>& change) {
  const GameConfig config = LoadGameConfig(QM_DEFAULT_ASSETS_DIR);
  SaveGameHelper::SetDataDirectory(dataDir);
  SaveGameHelper::Init();
  MapEntryConfigLibrarySO catalogue = config.catalogue;
  UserDataManager userData(catalogue, config.settings);
  userData.Init();
  ASSERT_TRUE(userData.IsInitialized());
  change(config, userData);
  userData.Exit();
  SaveGameHelper::Exit();
}

// Plays the tutorial's sample plan on the stored user data of `dataDir`.
void CompleteTheTutorial(const fs::path& dataDir) {
  WithStoredUserData(dataDir, [](const GameConfig& config, UserDataManager& userData) {
    const Plan plan = LoadPlan(fs::path(QM_DEFAULT_ASSETS_DIR) / "plans" / "TUTO01_M0.json");
    userData.UpdateSelectedMapEntryID(plan.entry);
    userData.UpdateSelectedMapID(plan.map);
    SimRunner runner(config, plan, userData, [](const std::string&) {});
    EXPECT_EQ(runner.Run(), "won");
  });
}

// Leaves the stored session as if the player closed the game inside `mapID`'s map.
void QuitInsideMap(const fs::path& dataDir, const MapID& mapID) {
  WithStoredUserData(dataDir, [&mapID](const GameConfig&, UserDataManager& userData) {
    userData.StartPlayingANewMap(mapID);
    EXPECT_TRUE(userData.GameSession_HasQuitWhilePlaying());
  });
}

bool Logged(const test::LogCapture& log, LogLevel level, std::string_view message) {
  for (const auto& line : log.lines()) {
    if (line.level == level && line.message == message) return true;
  }
  return false;
}

TEST(StartupTest, AFirstLaunchShowsTheLoadingScreenForItsMinimumTimeThenTheIntro) {
  const test::TempDir data;
  test::LogCapture log;
  Game game(data.path());
  game.RunUntil([] { return false; }, LoadingScreen::kMinimumDuration - 0.1);
  EXPECT_EQ(game.Scene(), GameApp::kLoadingSceneName);
  ASSERT_NE(PersistenceManager::SceneTransition, nullptr);
  ASSERT_NE(PersistenceManager::Sound, nullptr);
  ASSERT_NE(ConfigAssetsManager::Settings, nullptr);

  ASSERT_TRUE(game.RunUntil([&] { return game.Scene() == "Intro"; }, 3.0));
  EXPECT_GE(game.time, LoadingScreen::kMinimumDuration);
  EXPECT_EQ(game.app->engine().FindScene(GameApp::kLoadingSceneName), nullptr);
  EXPECT_NE(game.app->engine().FindScene("GlobalScene"), nullptr);
  // Entry 0 and its first milestone are selected for the tutorial.
  const UserDataManager& user = game.app->userData();
  ASSERT_NE(user.GameSession_SelectedMapEntryID(), nullptr);
  EXPECT_EQ(*user.GameSession_SelectedMapEntryID(), "TUTO01");
  ASSERT_NE(user.GameSession_SelectedMapID(), nullptr);
  EXPECT_EQ(user.GameSession_SelectedMapID()->IdText(), "TUTO");
  // The start-up line names the product, version, platform, resolution and language.
  EXPECT_TRUE(
      Logged(log, LogLevel::Message, "Quillmark - Version: test - Linux - Resolution: 1280x720 - Language: en"));
  // The transition has faded out again.
  EXPECT_TRUE(game.RunUntil([&] { return !PersistenceManager::SceneTransition->IsTransitioning(); }, 2.0));
  EXPECT_FALSE(PersistenceManager::SceneTransition->TransitionCanvas()->activeSelf());
}

TEST(StartupTest, APlayerWhoLeftInsideAMapReturnsToItAndARemovedMapLeadsToTheMenu) {
  const struct {
    const char* name;
    MapID lastPlayed;
    std::string scene;
    bool errorLine;
  } cases[] = {
      {"map in the catalogue", MapID{"MAP_000", MilestoneEnum::M0}, "MAP_000", false},
      {"map removed from the catalogue", MapID{"MAP_GONE", MilestoneEnum::M0}, "MenuScene", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const test::TempDir data;
    CompleteTheTutorial(data.path());
    QuitInsideMap(data.path(), c.lastPlayed);
    test::LogCapture log;
    Game game(data.path());
    ASSERT_TRUE(game.RunUntil([&] { return game.Scene() == c.scene; }, 8.0)) << game.Scene();
    EXPECT_EQ(Logged(log, LogLevel::Error, LoadingScreen::kInvalidSessionError), c.errorLine);
    if (c.errorLine) {
      EXPECT_FALSE(game.app->userData().GameSession_HasQuitWhilePlaying());
    } else {
      ASSERT_NE(game.app->userData().GameSession_SelectedMapID(), nullptr);
      EXPECT_EQ(*game.app->userData().GameSession_SelectedMapID(), c.lastPlayed);
    }
  }
}

TEST(StartupTest, ARecordOfAnUnknownVersionStopsOnAScreenNamingTheFile) {
  const test::TempDir data;
  SaveGameHelper::SetDataDirectory(data.path());
  SaveGameHelper::Init();
  const StoredRecord session = SavedGameSessionV0{true, std::nullopt, 1};
  ASSERT_TRUE(SaveGameHelper::Save(&session, SaveGameFormat::Binary, SaveGameContainer::File, "SavedGameSession.bin"));
  const std::string stored = test::ReadFile(data.path() / "SavedGameSession.bin");

  test::LogCapture log;
  Game game(data.path());
  game.RunUntil([] { return false; }, 8.0);
  EXPECT_EQ(game.Scene(), GameApp::kLoadingSceneName);
  ASSERT_TRUE(game.app->StartupError().has_value());
  EXPECT_EQ(*game.app->StartupError(), (data.path() / "SavedGameSession.bin").string() +
                                           ": FATAL ERROR : GameSession Versionning NOT implemented for version N°1");
  EXPECT_TRUE(Logged(log, LogLevel::Error, "FATAL ERROR : GameSession Versionning NOT implemented for version N°1"));
  // The screen says so and names the file.
  Scene* loading = game.app->engine().FindScene(GameApp::kLoadingSceneName);
  ASSERT_NE(loading, nullptr);
  const SceneObject* title = loading->Find("Loading Text");
  const SceneObject* error = loading->Find("Error Text");
  const SceneObject* problem = loading->Find("Error Problem Text");
  ASSERT_NE(title, nullptr);
  ASSERT_NE(error, nullptr);
  ASSERT_NE(problem, nullptr);
  EXPECT_EQ(title->Get<TextRenderer>()->text, game.app->localisation().Translate("loading/error"));
  EXPECT_TRUE(error->activeInHierarchy());
  EXPECT_TRUE(problem->activeInHierarchy());
  // A label is drawn as one line: the file and the problem each get their own.
  EXPECT_EQ(error->Get<TextRenderer>()->text, (data.path() / "SavedGameSession.bin").string());
  EXPECT_EQ(problem->Get<TextRenderer>()->text,
            "FATAL ERROR : GameSession Versionning NOT implemented for version N°1");
  for (const SceneObject* label : {title, error, problem}) {
    const std::string& text = label->Get<TextRenderer>()->text;
    EXPECT_EQ(std::find_if(text.begin(), text.end(),
                           [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }),
              text.end())
        << label->name() << " holds a control character, which the font draws as a missing-glyph box: " << text;
  }
  // Nothing was written over the player's file.
  EXPECT_EQ(test::ReadFile(data.path() / "SavedGameSession.bin"), stored);
}

TEST(StartupTest, QuittingShutsTheUserDataDownAndPauseAndResumeKeepTheSelection) {
  const test::TempDir data;
  test::LogCapture log;
  Game game(data.path());
  ASSERT_TRUE(game.RunUntil([&] { return game.Scene() == "Intro"; }, 8.0));
  const MapID selected = *game.app->userData().GameSession_SelectedMapID();

  AppEvents pause;
  pause.paused = true;
  game.app->HandleAppEvents(pause);
  EXPECT_FALSE(game.app->userData().IsInitialized());
  AppEvents resume;
  resume.resumed = true;
  game.app->HandleAppEvents(resume);
  ASSERT_TRUE(game.app->userData().IsInitialized());
  ASSERT_NE(game.app->userData().GameSession_SelectedMapID(), nullptr);
  EXPECT_EQ(*game.app->userData().GameSession_SelectedMapID(), selected);

  AppEvents quit;
  quit.quitRequested = true;
  game.app->HandleAppEvents(quit);
  EXPECT_TRUE(game.quit);
  EXPECT_TRUE(Logged(log, LogLevel::Message, "Application Quit"));
  EXPECT_FALSE(game.app->userData().IsInitialized());
}

// The map scene's day loop and interface, once the map is set up and listens to the player.
struct PlayingMap {
  GameController* game = nullptr;
  GameUIController* ui = nullptr;
};

PlayingMap WaitForTheMap(Game& game, std::string_view sceneName) {
  PlayingMap map;
  game.RunUntil(
      [&] {
        const Scene* scene = game.app->engine().FindScene(sceneName);
        const SceneObject* root = scene != nullptr ? scene->Find("GameRoot") : nullptr;
        map.game = root != nullptr ? root->Get<GameController>() : nullptr;
        map.ui = root != nullptr ? root->Get<GameUIController>() : nullptr;
        return map.ui != nullptr && map.ui->IsListening() && game.Scene() == sceneName &&
               !PersistenceManager::SceneTransition->IsTransitioning();
      },
      10.0);
  return map;
}

// On the map the player left, opens a shop and presses play.
PlayingMap StartADay(Game& game) {
  PlayingMap map = WaitForTheMap(game, "MAP_000");
  if (map.game == nullptr) return map;
  ShopController& shop = *map.game->Shops().front();
  shop.OpenShop(shop.ShopConfigs().front().ShopType);
  map.ui->HandleInputPlay();
  return map;
}

TEST(StartupTest, APauseInTheFrameWhereADayWouldEndHoldsTheDayUntilTheResume) {
  const test::TempDir data;
  CompleteTheTutorial(data.path());
  QuitInsideMap(data.path(), MapID{"MAP_000", MilestoneEnum::M0});

  // How many frames the day lasts from the press on, played on a copy of the same data.
  int dayFrames = 0;
  {
    const test::TempDir copy;
    fs::copy(data.path(), copy.path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    Game reference(copy.path());
    const PlayingMap map = StartADay(reference);
    ASSERT_NE(map.game, nullptr);
    ASSERT_EQ(map.game->MapState(), MapStateEnum::AtDay);
    while (map.game->MapState() == MapStateEnum::AtDay && dayFrames < 60 * 600) {
      reference.app->engine().Frame(static_cast<float>(kFrame));
      ++dayFrames;
    }
    ASSERT_EQ(map.game->MapState(), MapStateEnum::AtNight);
    ASSERT_EQ(reference.app->userData().GameSession_LastPlayedMapLastDayIndex(), 0);
  }

  // The same day, with the application sent to the background in the frame of its last step.
  Game game(data.path());
  AppEvents next;  // what the platform reports at the next frame's input poll
  game.app->engine().pollInput = [&] { game.app->HandleAppEvents(std::exchange(next, AppEvents{})); };
  const PlayingMap map = StartADay(game);
  ASSERT_NE(map.game, nullptr);
  for (int i = 0; i + 1 < dayFrames; ++i) game.app->engine().Frame(static_cast<float>(kFrame));
  ASSERT_EQ(map.game->MapState(), MapStateEnum::AtDay);
  const fs::path sessionFile = data.path() / "SavedGameSession.bin";
  const std::string stored = test::ReadFile(sessionFile);

  next.paused = true;
  game.RunUntil([] { return false; }, 30.0);  // thirty seconds in the background
  EXPECT_FALSE(game.app->userData().IsInitialized());
  EXPECT_EQ(map.game->MapState(), MapStateEnum::AtDay) << "no day ends while the storage is shut down";
  EXPECT_EQ(test::ReadFile(sessionFile), stored) << "the stored session is left as it was";

  next.resumed = true;
  game.app->engine().Frame(static_cast<float>(kFrame));
  ASSERT_TRUE(game.app->userData().IsInitialized());
  ASSERT_NE(game.app->userData().GameSession_LastPlayedMap(), nullptr);
  EXPECT_EQ(game.app->userData().GameSession_LastPlayedMapLastDayIndex(), -1);
  // The pause showed the back panel; once the player resumes, the day ends and is stored.
  if (map.ui->GameIsPaused()) {
    ASSERT_TRUE(game.RunUntil([&] { return map.ui->IsListening(); }, 2.0));
    map.ui->HandleInputHideBackPanelAndResume();
  }
  ASSERT_TRUE(game.RunUntil([&] { return map.game->MapState() == MapStateEnum::AtNight; }, 2.0));
  EXPECT_EQ(game.app->userData().GameSession_LastPlayedMapLastDayIndex(), 0);
  EXPECT_TRUE(game.app->userData().GameSession_HasQuitWhilePlaying());
  EXPECT_NE(test::ReadFile(sessionFile), stored);
}

}  // namespace
}  // namespace qm
