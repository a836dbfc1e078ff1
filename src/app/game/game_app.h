#pragma once
// The game without its platform: GameOptions (where the files are), PlatformHooks (what the game
// asks of the platform) and GameApp, which loads the configuration, brings up the services and
// scenes and runs the start-up, so that quillmark and the tests only feed input and run the frames.

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "config/libraries.h"
#include "config/loaders.h"
#include "engine/audio/audio.h"
#include "engine/draw/draw.h"
#include "engine/draw/render.h"
#include "engine/input/input_map.h"
#include "engine/input/pointer.h"
#include "engine/runtime/engine.h"
#include "engine/runtime/localisation.h"
#include "engine/runtime/preferences.h"
#include "engine/runtime/template.h"
#include "engine/sequence/sequence_library.h"
#include "persistence/user_data.h"
#include "presentation/map_presentation.h"
#include "presentation/sound_settings.h"
#include "services/achievement_manager.h"
#include "services/crash_reporter.h"
#include "services/debug_monitor.h"
#include "services/leaderboard_manager.h"
#include "services/notification_manager.h"
#include "services/store_manager.h"
#include "ui/menus/menus_context.h"

namespace qm {

class SoundManager;
class LoadingScreen;
class CutsceneManager;

// Where the game's files are and what the platform tells it.
struct GameOptions {
  std::filesystem::path assetsDir;
  std::filesystem::path dataDir;
  std::string version;
  std::string platform;
  bool logToFile = true;
  // The date the calendar reads for the Map of the Moment; none: the device's local date.
  std::optional<CalendarDate> today;
};

// What the game asks of the platform.
struct PlatformHooks {
  IAudio* audio = nullptr;                    // required
  Preferences* preferences = nullptr;         // the platform's store; by default one in the data directory
  const ITextMeasure* textMeasure = nullptr;  // optional
  std::function<Viewport()> viewport;         // the window's pixel size
  std::function<void(int32_t)> setTargetFrameRate;
  std::function<void()> quit;                         // ends the frame loop
  std::function<bool(std::string_view)> keyPressed;   // the key (by name) went down this frame
  std::function<bool(std::string_view)> keyReleased;  // the key (by name) came up this frame
  // Switches between full screen and a window of 80 % of the screen; none: there is no window.
  std::function<void(bool fullscreen)> setFullscreen;
};

// The whole game without its platform: configuration, services, scenes and start-up. The
// program around it feeds input, runs the frames and presents what RenderSystem builds.
class GameApp {
 public:
  static constexpr std::string_view kLoadingSceneName = "LoadingScene";
  // The preferences file of the data directory.
  static constexpr std::string_view kPreferencesFile = "preferences.json";

  // Loads and checks every authored file; throws json::DataError (naming the file) when one is
  // wrong.
  GameApp(GameOptions options, PlatformHooks platform);
  ~GameApp();
  GameApp(const GameApp&) = delete;
  GameApp& operator=(const GameApp&) = delete;

  Engine& engine() { return engine_; }
  RenderSystem& renderer() { return *render_; }
  InputMap& input() { return input_; }
  PointerState& pointer() { return pointer_; }
  Preferences& preferences() { return *preferences_; }
  Localisation& localisation() { return *localisation_; }
  const GameConfig& config() const { return config_; }
  const DrawableRegistry& drawables() const { return drawables_; }
  SoundManager& sound() { return *sound_; }
  UserDataManager& userData() { return *userData_; }
  // The won and lost cutscenes' rotation (also published as PersistenceManager::Cutscenes).
  CutsceneManager& cutscenes() { return *cutsceneManager_; }

  // Opens the loading scene; the start-up runs from there.
  void Start();
  // Pause, resume and quit of the application, and window changes.
  void HandleAppEvents(const AppEvents& events);
  // Shuts the user data and storage down (once), as when the application quits.
  void Shutdown();

  // Where the object at `path` (names from a root of a loaded scene, separated by '/') shows on
  // the window: a canvas object's rectangle centre, a map object's position (its collider's
  // centre when it has one). Nothing when it is absent or inactive.
  std::optional<Vec2> LocateOnScreen(std::string_view path) const;
  // Every active object's path with where it shows ("PATH X Y" lines), in scene order.
  std::string DescribeShownObjects() const;

  // The content scene shown now: the active scene's name.
  std::string ActiveSceneName() const;
  // Set when the start-up could not complete; the screen then explains why.
  const std::optional<std::string>& StartupError() const { return startupError_; }

 private:
  // Stops (and lets again) the frame loop's fixed steps, the day simulation's clock.
  void HoldFixedSteps(bool hold);
  // What the screens around the maps are built from.
  MenusContext MenusContextOf();
  void RegisterScenes();
  std::optional<Vec2> ScreenPositionOf(const SceneObject& object) const;
  void BuildLoadingScene(Scene& scene);
  void BuildGlobalScene(Scene& scene);

  GameOptions options_;
  PlatformHooks platform_;
  GameConfig config_;
  TemplateLibrary templates_;
  SpriteLibrary sprites_;
  AudioLibrary audio_;
  std::unique_ptr<SentenceLibrary> sentences_;
  std::unique_ptr<CutsceneLibrary> cutscenes_;
  std::unique_ptr<CutsceneManager> cutsceneManager_;
  SequenceLibrary sequences_;  // the authored animations under assets/sequences
  AchievementsSO achievements_;
  DrawableRegistry drawables_;
  std::unique_ptr<Preferences> ownPreferences_;
  Preferences* preferences_ = nullptr;
  std::unique_ptr<Localisation> localisation_;
  std::unique_ptr<CrashReporter> crashReporter_;
  DebugMonitor debugMonitor_;

  Engine engine_;
  std::unique_ptr<RenderSystem> render_;
  InputMap input_;
  PointerState pointer_;

  StoreManager store_;
  std::unique_ptr<LeaderboardManager> leaderboards_;
  std::unique_ptr<AchievementManager> achievementManager_;
  NotificationManager notifications_;
  std::unique_ptr<SoundManager> sound_;
  std::unique_ptr<UserDataManager> userData_;

  struct MapScene {
    MapSceneData data;
    MapPresentation presentation;
    const MapEntryConfigSO* entry;
    const MapConfigSO* map;
  };
  std::map<std::string, MapScene> maps_;
  std::optional<std::string> startupError_;
  AppEvents appEvents_;  // this frame's
  bool shutDown_ = false;
  bool paused_ = false;
  std::optional<GameSession> sessionBeforePause_;
  std::optional<int> heldMaxFixedSteps_;  // the frame's step limit while the steps are held
};

}  // namespace qm
