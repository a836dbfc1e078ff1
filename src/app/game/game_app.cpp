// GameApp: the loading dots, the table of playable maps by scene name, the application events
// (pause, resume, quit), the lookups scripts use to find objects on screen, and the registration
// and building of the global, loading and content scenes.

#include "app/game/game_app.h"

#include <cmath>
#include <cstdio>

#include "app/game/scenes.h"
#include "engine/runtime/log.h"
#include "engine/runtime/physics.h"
#include "engine/ui/ui.h"
#include "input/input_controls_helper.h"
#include "persistence/save_game_helper.h"
#include "persistence/user_data.h"
#include "presentation/audio_library.h"
#include "presentation/sound_manager.h"
#include "presentation/sprites.h"
#include "services/registries.h"
#include "services/scene_transition.h"
#include "services/service_holder.h"
#include "services/startup.h"
#include "ui/ingame/map_scene.h"
#include "ui/menus/credits_scene.h"
#include "ui/menus/cutscene_art.h"
#include "ui/menus/cutscene_templates.h"
#include "ui/menus/cutscenes.h"
#include "ui/menus/intro_scene.h"
#include "ui/menus/language_scene.h"
#include "ui/menus/map_entry_scene.h"
#include "ui/menus/menu_scene.h"
#include "ui/menus/vignettes.h"

namespace qm {

namespace {

// Three dots that rise in turn while the game loads.
class LoadingDots : public Component {
 public:
  void Awake() override { WantUpdate(); }
  // Unscaled time keeps the dots moving whatever the game's time scale is.
  void Update() override { phase_ = static_cast<float>(engine().time.unscaledTime); }
  float phase() const { return phase_; }

 private:
  // Seconds of unscaled time; the drawing code turns them into an angle.
  float phase_ = 0.0f;
};

// Every map the catalogue can lead to (regular entries and the calendar's Maps of the Moment)
// with the entry it belongs to, by scene name.
std::map<std::string, std::pair<const MapEntryConfigSO*, const MapConfigSO*>> CatalogueScenes(
    const MapEntryConfigLibrarySO& catalogue) {
  // The values point into the catalogue, which must outlive this table. try_emplace keeps the
  // first entry for a scene name, so a map that is both a regular one and a Map of the Moment
  // keeps its regular entry, because regular entries are added first.
  std::map<std::string, std::pair<const MapEntryConfigSO*, const MapConfigSO*>> scenes;
  auto addEntry = [&scenes](const MapEntryConfigSO* entry) {
    if (entry == nullptr) return;
    for (const auto& map : entry->MilestonedMaps) {
      if (map != nullptr) scenes.try_emplace(map->SceneName, entry, map.get());
    }
  };
  for (const auto& entry : catalogue._mapEntryConfigs) addEntry(entry.get());
  for (const auto& item : catalogue.MotMCalendar) {
    const MapOfTheMomentConfigSO* motm = item.MapOfTheMomentConfig();
    // Calendar items without a moment, or whose moment has no map, lead to no scene and are
    // skipped.
    if (motm != nullptr && motm->MapConfig != nullptr) {
      scenes.try_emplace(motm->MapConfig->SceneName, catalogue.GetMapEntry(motm->EntryID), motm->MapConfig.get());
    }
  }
  return scenes;
}

}  // namespace

// The order matters: assets first, then the data directory, then the preferences that localisation
// and sound read, then the services, and the scene builders last. An exception on the way leaves
// the object unbuilt, so the destructor's clean-up of the static pointers does not run.
GameApp::GameApp(GameOptions options, PlatformHooks platform)
    : options_(std::move(options)), platform_(std::move(platform)) {
  const auto& assets = options_.assetsDir;
  config_ = LoadGameConfig(assets);
  sentences_ = std::make_unique<SentenceLibrary>(LoadSentences(assets / "sentences.json"));
  cutscenes_ = std::make_unique<CutsceneLibrary>(LoadCutscenes(assets / "cutscenes.json"));
  RegisterCutsceneTemplates(templates_, assets);
  cutsceneManager_ = std::make_unique<CutsceneManager>(*cutscenes_, templates_);
  // A static pointer to an object this app owns; the destructor clears it through
  // PersistenceManager::Clear.
  PersistenceManager::Cutscenes = cutsceneManager_.get();
  audio_ = LoadAudioAssets(assets / "audio.json").library;
  sequences_ = SequenceLibrary::LoadDirectory(assets / "sequences");
  input_ = InputMap(LoadGameInputBindings(assets / "input.json"));
  // Every map of the catalogue is read and checked now, so a broken map stops the start.
  for (const auto& [sceneName, entryAndMap] : CatalogueScenes(config_.catalogue)) {
    MapSceneData data = LoadCheckedMapScene(config_, sceneName);
    // The presentation must be read from the data before the next line moves that data into the
    // table.
    MapPresentation presentation = ReadMapPresentation(data, (assets / "maps" / (sceneName + ".json")).string());
    maps_.emplace(sceneName, MapScene{std::move(data), std::move(presentation), entryAndMap.first, entryAndMap.second});
  }

  // The directory has to exist before saves and the app's own preferences file are placed in it.
  std::filesystem::create_directories(options_.dataDir);
  SaveGameHelper::SetDataDirectory(options_.dataDir);
  // The platform's preferences are used when it supplies some, and then they are not owned here.
  // Otherwise the app creates its own in the data directory. Code below uses preferences_ in both
  // cases and need not know which it is.
  preferences_ = platform_.preferences;
  if (preferences_ == nullptr) {
    ownPreferences_ = std::make_unique<Preferences>(options_.dataDir / kPreferencesFile);
    preferences_ = ownPreferences_.get();
  }
  SaveGameHelper::SetPreferences(preferences_);
  localisation_ = std::make_unique<Localisation>(Localisation::LoadDirectory(assets / "lang"), *preferences_);
  crashReporter_ = std::make_unique<CrashReporter>(options_.logToFile);

  RegisterSpriteDrawings(drawables_);
  RegisterCutsceneDrawings(drawables_);
  RegisterVignetteDrawings(drawables_);
  render_ = std::make_unique<RenderSystem>(drawables_, platform_.textMeasure);
  // Without a viewport hook the render settings keep their default size, and resize events change
  // nothing either.
  if (platform_.viewport) render_->settings.viewport = platform_.viewport();

  // Checked here because the sound manager below is given the dereferenced pointer.
  if (platform_.audio == nullptr) throw std::invalid_argument("GameApp needs an audio backend");
  leaderboards_ = std::make_unique<LeaderboardManager>(store_);
  achievementManager_ = std::make_unique<AchievementManager>(store_);
  store_.QuitApplication = platform_.quit;
  sound_ = std::make_unique<SoundManager>(engine_, *platform_.audio, audio_, *preferences_);
  sound_->LoadPreferences();
  DateProvider today;
  // A fixed date from the options is copied into the provider, so each call gives the same day.
  // Without one, the provider is passed on empty.
  if (options_.today) today = [date = *options_.today] { return date; };
  userData_ = std::make_unique<UserDataManager>(config_.catalogue, config_.settings, today);

  // Must stay last: the builders copy raw pointers to the services made above, and a service
  // created after this call would be null in those copies.
  RegisterScenes();
}

// Shutdown comes first because it still needs the user data and preferences. The static helpers
// are cleared next, before the members they may point to are destroyed.
GameApp::~GameApp() {
  Shutdown();
  InputControlsHelper::Init(nullptr);
  PersistenceManager::Clear();
  ConfigAssetsManager::Clear();
  SaveGameHelper::SetPreferences(nullptr);
}

void GameApp::Start() { engine_.LoadScene(kLoadingSceneName); }

// Acts on changes of state, not on repeated events: a second pause while paused does nothing, nor
// does a resume without a pause. When one batch carries both, the pause is handled before the
// resume. The events are also stored, because the playable maps read them through a pointer to
// appEvents_.
void GameApp::HandleAppEvents(const AppEvents& events) {
  appEvents_ = events;
  if (events.resized && platform_.viewport) render_->settings.viewport = platform_.viewport();
  if (events.paused && !paused_) {
    paused_ = true;
    HoldFixedSteps(true);
    // Before the user data is initialised there is no session to remember, and the empty value
    // makes the resume skip Main::OnApplicationResume.
    if (userData_->IsInitialized()) sessionBeforePause_ = Main::OnApplicationPause(*userData_);
  }
  if (events.resumed && paused_) {
    paused_ = false;
    if (!startupError_ && sessionBeforePause_) Main::OnApplicationResume(*userData_, *sessionBeforePause_);
    sessionBeforePause_.reset();
    // After a shutdown the steps stay held, even if a resume still arrives.
    if (!shutDown_) HoldFixedSteps(false);
  }
  if (events.quitRequested) {
    // State is stored and preferences flushed before the platform is asked to quit, since the hook
    // may end the program.
    Shutdown();
    if (platform_.quit) platform_.quit();
  }
}

void GameApp::Shutdown() {
  // The quit event and the destructor both come here; the exchange lets only the first call do the
  // work.
  if (std::exchange(shutDown_, true)) return;
  HoldFixedSteps(true);
  Main::OnApplicationQuit(*userData_);
  // Flushed after the quit handling, so preferences changed during it are written too.
  preferences_->Flush();
}

void GameApp::HoldFixedSteps(bool hold) {
  // The events arrive while a frame polls its input, before its fixed steps: from the pause
  // (or the quit) on, with the user data and storage shut down, no step runs, so no day can
  // end and store itself; the time that passes meanwhile is dropped, not caught up.
  if (hold) {
    // The limit is saved only by the first hold. With a limit of 5, a pause saves 5 and sets 0; a
    // quit during that pause finds the saved 5 and leaves it. Saving again would store 0, and
    // releasing the hold would then restore 0.
    if (!heldMaxFixedSteps_) heldMaxFixedSteps_ = std::exchange(engine_.maxFixedStepsPerFrame, 0);
  } else if (heldMaxFixedSteps_) {
    engine_.maxFixedStepsPerFrame = *heldMaxFixedSteps_;
    heldMaxFixedSteps_.reset();
  }
}

// Finds an object by a slash-separated path that starts at a root, and returns its screen
// position, or nothing when no active object matches. If several roots lead to a match, the last
// one found wins, so later scenes take precedence over earlier ones.
std::optional<Vec2> GameApp::LocateOnScreen(std::string_view path) const {
  std::vector<std::string_view> names;
  for (size_t start = 0; start <= path.size();) {
    // A missing slash gives npos, which is clamped to the path's length. For "A/B" the names are
    // "A" (slash at 1, next start 2) and "B" (slash at 3, next start 4, which ends the loop). An
    // empty path still gives one empty name, so names.front() is valid.
    const size_t slash = std::min(path.find('/', start), path.size());
    names.push_back(path.substr(start, slash - start));
    start = slash + 1;
  }
  const SceneObject* found = nullptr;
  for (const auto& scene : engine_.scenes()) {
    for (const SceneObject* root : scene->roots()) {
      if (root->name() != names.front() || root->destroyed()) continue;
      const SceneObject* at = root;
      for (size_t i = 1; i < names.size() && at != nullptr; ++i) {
        // Only the first child with the right name that is not destroyed is followed, even if it
        // is inactive. There is no going back to try a later sibling with the same name.
        const SceneObject* next = nullptr;
        for (const SceneObject* child : at->children()) {
          if (child->name() == names[i] && !child->destroyed()) {
            next = child;
            break;
          }
        }
        at = next;
      }
      // Checked at the end of the path only, since activeInHierarchy also covers the parents.
      if (at != nullptr && at->activeInHierarchy()) found = at;
    }
  }
  if (found == nullptr) return std::nullopt;
  return ScreenPositionOf(*found);
}

// Canvas objects are located by the centre of their rectangle, through the canvas transform.
// Others go through the camera, at the offset of their collider, so that the point falls on the
// part that takes input rather than on the object's origin. A box collider overrides a circle when
// both are present.
std::optional<Vec2> GameApp::ScreenPositionOf(const SceneObject& object) const {
  const RenderSettings& settings = render_->settings;
  if (const auto* rect = object.Get<RectTransform>()) {
    return settings.canvas.CanvasToScreen(settings.viewport).Apply(rect->WorldRect().center());
  }
  Vec3 local;
  if (const auto* circle = object.Get<CircleCollider2D>()) local = Vec3{circle->offset.x, circle->offset.y, 0.0f};
  if (const auto* box = object.Get<BoxCollider2D>()) local = Vec3{box->offset.x, box->offset.y, 0.0f};
  return settings.camera.WorldToScreenPoint(object.LocalToWorld(local).xy(), settings.viewport);
}

// Gives one line per shown object, its path and then x and y rounded to whole pixels, such as
// "Panel/Button 120 45". Parents come before their children, and the paths have the form
// LocateOnScreen takes.
std::string GameApp::DescribeShownObjects() const {
  std::string out;
  std::function<void(const SceneObject&, const std::string&)> visit = [&](const SceneObject& o,
                                                                          const std::string& prefix) {
    // Returning here leaves out the whole subtree, so children of a hidden object are not listed.
    if (o.destroyed() || !o.activeSelf()) return;
    const std::string path = prefix.empty() ? o.name() : prefix + "/" + o.name();
    if (const auto at = ScreenPositionOf(o)) {
      char where[64];
      std::snprintf(where, sizeof where, " %.0f %.0f\n", static_cast<double>(at->x), static_cast<double>(at->y));
      out += path + where;
    }
    for (const SceneObject* child : o.children()) visit(*child, path);
  };
  for (const auto& scene : engine_.scenes()) {
    for (const SceneObject* root : scene->roots()) visit(*root, "");
  }
  return out;
}

std::string GameApp::ActiveSceneName() const {
  return engine_.activeScene() != nullptr ? engine_.activeScene()->name() : std::string();
}

// ---- Scenes ------------------------------------------------------------------------------------

MenusContext GameApp::MenusContextOf() {
  // The context holds pointers, not copies, so menus see later changes to the settings and
  // services. This app must outlive every scene built from it.
  MenusContext menus;
  menus.panels.settings = &config_.settings;
  menus.panels.sound = sound_.get();
  menus.panels.localisation = localisation_.get();
  menus.panels.sequences = &sequences_;
  menus.render = &render_->settings;
  menus.pointer = &pointer_;
  menus.userData = userData_.get();
  menus.catalogue = &config_.catalogue;
  menus.localisation = localisation_.get();
  menus.store = &store_;
  menus.achievements = achievementManager_.get();
  menus.leaderboards = leaderboards_.get();
  menus.notifications = &notifications_;
  // The hook is tested at each call; a platform without it reports that no key was released.
  menus.keyReleased = [this](std::string_view key) { return platform_.keyReleased && platform_.keyReleased(key); };
  menus.quit = [this] {
    if (platform_.quit) platform_.quit();
  };
  // Both functions stay empty when the platform cannot switch to fullscreen, which lets a menu
  // test for support. The hook takes only the flag, so the requested width and height are dropped.
  if (platform_.setFullscreen) {
    menus.setFullscreen = [this](bool fullscreen, int, int) { platform_.setFullscreen(fullscreen); };
    menus.screenResolution = [this] {
      // Read at the time of the call, so the answer follows window resizes.
      const Viewport v = render_->settings.viewport;
      return std::pair<int, int>{v.width, v.height};
    };
  }
  menus.version = options_.version;
  menus.preferences = preferences_;
  return menus;
}

void GameApp::RegisterScenes() {
  engine_.RegisterSceneBuilder(std::string(kLoadingSceneName), [this](Scene& scene) { BuildLoadingScene(scene); });
  engine_.RegisterSceneBuilder(std::string(LoadingScreen::kGlobalSceneName),
                               [this](Scene& scene) { BuildGlobalScene(scene); });

  // The screens around the maps.
  const MenusContext menus = MenusContextOf();
  const std::pair<const char*, void (*)(Scene&, const MenusContext&)> screens[] = {
      {"Intro", BuildIntroScene},
      {"MenuScene", BuildMenuScene},
      {"MapEntryScene", BuildMapEntryScene},
      {"LanguageSelectionScene", BuildLanguageSelectionScene},
      {"Credits", BuildCreditsScene},
  };
  for (const auto& [name, build] : screens) {
    // The context and the function pointer are copied into the builder, because both the local
    // context and the array are gone by the time a scene is built.
    engine_.RegisterSceneBuilder(name, [menus, build = build](Scene& scene) { build(scene, menus); });
  }

  PlayableMapContext playable;
  playable.services.settings = &config_.settings;
  playable.services.catalogue = &config_.catalogue;
  playable.services.shopConfigs = &config_.shopConfigs;
  playable.services.influencerConfigs = &config_.influencerConfigs;
  playable.services.userData = userData_.get();
  playable.services.sound = sound_.get();
  playable.services.achievements = achievementManager_.get();
  playable.services.leaderboards = leaderboards_.get();
  playable.userData = userData_.get();
  playable.sound = sound_.get();
  playable.sentences = sentences_.get();
  playable.sequences = &sequences_;
  playable.cutscenes = cutsceneManager_.get();
  playable.localisation = localisation_.get();
  playable.render = &render_->settings;
  playable.pointer = &pointer_;
  playable.escapePressed = [this] { return platform_.keyPressed && platform_.keyPressed("Escape"); };
  // HandleAppEvents overwrites this same object, so a running map sees the latest events without
  // being told.
  playable.appEvents = &appEvents_;
  for (const auto& [sceneName, mapScene] : maps_) {
    // The builder keeps this pointer into maps_, so entries must not be removed or replaced once
    // the scenes are registered.
    const MapScene* map = &mapScene;
    engine_.RegisterSceneBuilder(sceneName, [playable, map](Scene& scene) {
      // The captured context is shared by all builds of this scene and is const inside the lambda;
      // each build fills in the map's presentation on a copy of its own.
      PlayableMapContext c = playable;
      c.presentation = map->presentation;
      BuildPlayableMapScene(scene, map->data, c);
    });
  }
}

void GameApp::BuildGlobalScene(Scene& scene) {
  // The name comes from LoadingScreen, so the object is created under the same name that class
  // publishes.
  SceneObject& controllers = scene.CreateObject(std::string(LoadingScreen::kGlobalControllersName));
  controllers.Add<SceneTransitionUIController>();
  controllers.Add<ServiceHolder<SoundManager>>(*sound_);
  controllers.Add<ServiceHolder<StoreManager>>(store_);
  controllers.Add<ServiceHolder<LeaderboardManager>>(*leaderboards_);
  controllers.Add<ServiceHolder<AchievementManager>>(*achievementManager_);
  controllers.Add<ServiceHolder<NotificationManager>>(notifications_);

  // The on-screen debug text, drawn over everything when it has something to say.
  SceneObject& monitorObject = scene.CreateObject("Debug Monitor");
  auto& monitor = monitorObject.Add<ShapeRenderer>();
  monitor.space = RenderSpace::Canvas;
  // One above the transition's order, so the text stays readable during a scene change.
  monitor.sortingOrder = SceneTransitionUIController::kSortingOrder + 1;
  const DebugMonitor* debug = &debugMonitor_;
  monitor.draw = [debug](DrawList& list, const ShapeRenderer&, const RenderContext&) {
    // The text is read anew at each draw through the captured pointer, and nothing is drawn while
    // it is empty.
    if (debug->Text().empty()) return;
    TextStyle style;
    style.size = 22.0f;
    style.color = screen_colours::kAccent;
    list.Text(debug->Position, debug->Text(), style);
  };
}

void GameApp::BuildLoadingScene(Scene& scene) {
  const RenderSettings& settings = render_->settings;
  AddCanvasBackground(scene, settings, screen_colours::kNightTop, screen_colours::kNightBottom);

  SceneObject& mainObject = scene.CreateObject("Main");
  // Kept inactive until all its fields are filled, so that activation finds them complete. A new
  // field of Main must be set before the SetActive(true) below.
  mainObject.SetActive(false);
  Main& main = mainObject.Add<Main>();
  main._settingsSO = &config_.settings;
  main._mapEntryConfigLibrarySO = &config_.catalogue;
  main._templateLibrarySO = &templates_;
  main._spriteLibrarySO = &sprites_;
  main._audioSO = &audio_;
  main._cutsceneLibrarySO = cutscenes_.get();
  main._sentenceLibrarySO = sentences_.get();
  main._achievementsSO = &achievements_;
  main.userData = userData_.get();
  main.application.version = options_.version;
  main.application.platform = options_.platform;
  main.application.screenSize = platform_.viewport;
  // Asked for at each call, so a language chosen later is reported correctly.
  main.application.languageCode = [this] { return localisation_->CurrentLanguage(); };
  main.application.setTargetFrameRate = platform_.setTargetFrameRate;
  mainObject.SetActive(true);

  AddCanvasLabel(scene, nullptr, "Title", "Quillmark", 120.0f, screen_colours::kInk, {0.5f, 0.40f}, {}, settings)
      .style.bold = true;

  // The loading dots under the title.
  SceneObject& dotsObject = scene.CreateObject("Loading Dots");
  dotsObject.Add<CanvasAnchor>(settings, Vec2{0.5f, 0.54f}, Vec2{});
  LoadingDots& dots = dotsObject.Add<LoadingDots>();
  auto& dotsRenderer = dotsObject.Add<ShapeRenderer>();
  dotsRenderer.space = RenderSpace::Canvas;
  const LoadingDots* dotsState = &dots;
  dotsRenderer.draw = [dotsState](DrawList& list, const ShapeRenderer& self, const RenderContext&) {
    for (int i = 0; i < 3; ++i) {
      // Each dot trails the one before by 0.6 radians, which is 0.2 seconds at 3 radians per
      // second. The negative half of the sine is cut off, so a dot rests between hops. At phase
      // 0.52 the first dot is at its full 14 units, the second at about 11 and the third at about
      // 5; the cycle takes about 2.1 seconds.
      const float t = dotsState->phase() * 3.0f - static_cast<float>(i) * 0.6f;
      const float lift = std::max(0.0f, std::sin(t)) * 14.0f;
      Color c = screen_colours::kAccent;
      // Multiplying by the renderer's own alpha lets the dots fade with it.
      c.a *= self.color.a;
      // The centres lie at -36, 0 and 36 around the anchor. Canvas y grows downwards, so the lift
      // is subtracted.
      list.FillCircle(Vec2{(static_cast<float>(i) - 1.0f) * 36.0f, -lift}, 10.0f, c);
    }
  };

  // Translated once, when the scene is built; the label does not follow a later change of language
  // by itself.
  TextRenderer& loadingText = AddCanvasLabel(scene, nullptr, "Loading Text", localisation_->Translate("loading/text"),
                                             36.0f, screen_colours::kMutedInk, {0.5f, 0.62f}, {}, settings);
  TextRenderer& invite = AddCanvasLabel(scene, nullptr, "Engagement Invite", localisation_->Translate("loading/invite"),
                                        30.0f, screen_colours::kMutedInk, {0.5f, 1.0f}, {0.0f, -80.0f}, settings);
  TextRenderer& errorText =
      AddCanvasLabel(scene, nullptr, "Error Text", "", 30.0f, screen_colours::kError, {0.5f, 0.66f}, {}, settings);
  // Both error labels start hidden, at the same anchor with the problem 42 units below the title,
  // and are handed to the loading screen further down.
  errorText.object().SetActive(false);
  TextRenderer& errorProblemText = AddCanvasLabel(scene, nullptr, "Error Problem Text", "", 30.0f,
                                                  screen_colours::kError, {0.5f, 0.66f}, {0.0f, 42.0f}, settings);
  errorProblemText.object().SetActive(false);

  SceneObject& screenObject = scene.CreateObject("LoadingScreen");
  // As with Main above, the screen stays inactive until its references are set; it also needs the
  // main component and the labels, so it is built last.
  screenObject.SetActive(false);
  LoadingScreen& screen = screenObject.Add<LoadingScreen>();
  screen._loadingText = &loadingText;
  screen._engagementInvite = &invite.object();
  screen._errorText = &errorText;
  screen._errorProblemText = &errorProblemText;
  screen.main = &main;
  screen.userData = userData_.get();
  screen.inputPlayer = &input_;
  screen._errorTitle = localisation_->Translate("loading/error");
  // Hides the dots and records the failure as "file: problem". Once startupError_ is set,
  // HandleAppEvents no longer resumes a session. The dots are captured by reference, so this
  // callback may run only while the loading scene exists.
  screen.onStartupFailed = [this, &dotsObject](const std::string& file, const std::string& problem) {
    dotsObject.SetActive(false);
    startupError_ = file + ": " + problem;
  };
  screenObject.SetActive(true);
}

}  // namespace qm
