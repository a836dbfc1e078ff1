#pragma once
// A real playable map for the in-game interface tests: the game's own assets (settings,
// catalogue, MAP_000's scene, sentences, texts, input bindings), the stored user data in a
// temporary data directory, and BuildPlayableMapScene, driven frame by frame with a pointer the
// test fills like the platform would.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "config/libraries.h"
#include "config/loaders.h"
#include "engine/input/input_map.h"
#include "engine/runtime/engine.h"
#include "engine/runtime/localisation.h"
#include "engine/runtime/log.h"
#include "engine/runtime/preferences.h"
#include "input/input_controls_helper.h"
#include "persistence/save_game_helper.h"
#include "persistence/user_data.h"
#include "presentation/map_presentation.h"
#include "simulation/game_controller.h"
#include "simulation/shop.h"
#include "support/test_files.h"
#include "ui/ingame/game_ui_controller.h"
#include "ui/ingame/map_scene.h"
#include "ui/ingame/map_ui_canvas.h"

namespace qm::test {

class PlayableMap {
 public:
  static inline const std::filesystem::path kAssets = QM_DEFAULT_ASSETS_DIR;

  explicit PlayableMap(std::string sceneName = "MAP_000", MapID mapID = MapID("MAP_000", MilestoneEnum::M0),
                       std::string entryID = "MAP_000", Viewport viewport = {1920, 1080})
      : config_(LoadGameConfig(kAssets)), preferences_(dir_.path() / "preferences.json"),
        localisation_(Localisation::LoadDirectory(kAssets / "lang"), preferences_),
        sentences_(LoadSentences(kAssets / "sentences.json")), input_(LoadGameInputBindings(kAssets / "input.json")) {
    LogSink::SetConsole(nullptr);
    SaveGameHelper::SetDataDirectory(dir_.path());
    SaveGameHelper::Init();
    userData_ = std::make_unique<UserDataManager>(config_.catalogue, config_.settings);
    userData_->Init();
    userData_->UpdateSelectedMapEntryID(entryID);
    userData_->UpdateSelectedMapID(mapID);
    InputControlsHelper::Init(&input_);
    engine_.pollInput = [this] { input_.Update(controller); };
    engine_.time.fixedStep = config_.settings.FixedStep;
    render_.viewport = viewport;

    const MapSceneData data = LoadCheckedMapScene(config_, sceneName);
    PlayableMapContext context;
    context.services.settings = &config_.settings;
    context.services.catalogue = &config_.catalogue;
    context.services.shopConfigs = &config_.shopConfigs;
    context.services.influencerConfigs = &config_.influencerConfigs;
    context.services.userData = userData_.get();
    context.userData = userData_.get();
    context.sentences = &sentences_;
    context.localisation = &localisation_;
    context.render = &render_;
    context.pointer = &pointer_;
    context.escapePressed = [this] { return escape_; };
    context.transitionToScene = [this](const std::string& name) { transitions.push_back(name); };
    context.presentation = ReadMapPresentation(data, (kAssets / "maps" / (sceneName + ".json")).string());
    Scene& scene = engine_.CreateScene(sceneName);
    built_ = BuildPlayableMapScene(scene, data, context);
  }
  ~PlayableMap() {
    for (const auto& s : engine_.scenes()) s->DestroyAll();
    InputControlsHelper::Init(nullptr);
    SaveGameHelper::Exit();
  }
  PlayableMap(const PlayableMap&) = delete;
  PlayableMap& operator=(const PlayableMap&) = delete;

  // One frame of `realDelta` seconds with the pointer as it is now; the pointer is then cleared
  // except for the held buttons and the fingers still down.
  void Frame(float realDelta = 0.02f) {
    engine_.Frame(realDelta);
    PointerState next;
    next.mousePosition = pointer_.mousePosition;
    next.buttonHeld = pointer_.buttonHeld;
    pointer_ = next;
    escape_ = false;
  }
  void Frames(int count, float realDelta = 0.02f) {
    for (int i = 0; i < count; ++i) Frame(realDelta);
  }
  void Seconds(float seconds) { Frames(static_cast<int>(seconds / 0.02f + 0.5f)); }
  // Runs frames until `done` holds (checked after each frame); false when it never did.
  bool RunUntil(const std::function<bool()>& done, int maxFrames = 30000) {
    for (int i = 0; i < maxFrames; ++i) {
      if (done()) return true;
      Frame();
    }
    return done();
  }
  // The game is set up and listening.
  bool StartGame() {
    return RunUntil([this] { return ui().IsListening() && game().MapState() == MapStateEnum::AtNight; }, 1000);
  }

  // A click (press and release, one frame each) at a window point.
  void ClickScreen(Vec2 p) {
    pointer_.mousePosition = p;
    pointer_.buttonDown[0] = true;
    pointer_.buttonHeld[0] = true;
    Frame();
    pointer_.mousePosition = p;
    pointer_.buttonHeld[0] = false;
    pointer_.buttonUp[0] = true;
    Frame();
  }
  void TapWorld(Vec2 world) { ClickScreen(render_.camera.WorldToScreenPoint(world, render_.viewport)); }
  void TapObject(const SceneObject& o) { TapWorld(o.WorldPosition().xy()); }
  // A click at the centre of an interface object's rectangle.
  void ClickInterface(const SceneObject& o) {
    const Rect r = o.Get<RectTransform>()->WorldRect();
    ClickScreen(render_.canvas.CanvasToScreen(render_.viewport).Apply(r.center()));
  }
  // Escape going down this frame, read as a key (the keys of the input map are in `controller`).
  void PressEscape() { escape_ = true; }
  // The mouse wheel by `notches` (fractions from touchpads) in the next frame.
  void Wheel(float notches) {
    pointer_.wheel = notches;
    Frame();
  }

  // The first active descendant with this name, or nullptr.
  static SceneObject* FindActive(SceneObject& root, std::string_view name) {
    for (SceneObject* child : root.children()) {
      if (!child->activeInHierarchy()) continue;
      if (child->name() == name) return child;
      if (SceneObject* found = FindActive(*child, name)) return found;
    }
    return nullptr;
  }

  Engine& engine() { return engine_; }
  GameController& game() { return *built_.map.game; }
  GameUIController& ui() { return *built_.ui; }
  MapUICanvasController& canvas() { return *built_.canvas; }
  ShopController& shop(size_t i) { return *game().Shops().at(i); }
  UserDataManager& userData() { return *userData_; }
  const GameConfig& config() const { return config_; }
  RenderSettings& render() { return render_; }
  const BuiltPlayableMap& built() const { return built_; }

  std::vector<std::string> transitions;
  // What the keyboard and game controllers report at each frame's poll.
  InputDeviceState controller;

 private:
  TempDir dir_;
  GameConfig config_;
  Preferences preferences_;
  Localisation localisation_;
  SentenceLibrary sentences_;
  InputMap input_;
  std::unique_ptr<UserDataManager> userData_;
  Engine engine_;
  RenderSettings render_;
  PointerState pointer_;
  bool escape_ = false;
  BuiltPlayableMap built_;
};

}  // namespace qm::test
