#pragma once
// The stage the intro, language selection and credits tests build their scene on: a real engine
// with the scene's real canvas and event system, the real texts, sequences, sounds (on a
// recording audio) and input bindings of the assets, the real user data on a temporary
// directory, a pointer the tests press, and the scene transitions and Escape releases recorded.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "config/loaders.h"
#include "engine/input/input_map.h"
#include "engine/runtime/engine.h"
#include "engine/runtime/localisation.h"
#include "engine/runtime/log.h"
#include "engine/runtime/preferences.h"
#include "engine/sequence/sequence_library.h"
#include "engine/ui/ui.h"
#include "input/input_actions.h"
#include "input/input_controls_helper.h"
#include "persistence/save_game_helper.h"
#include "persistence/user_data.h"
#include "presentation/audio_library.h"
#include "presentation/fake_audio.h"
#include "presentation/sound_manager.h"
#include "services/log_capture.h"
#include "services/registries.h"
#include "support/test_files.h"
#include "ui/menus/menus_context.h"

namespace qm::test {

class SideScreenStage : public ::testing::Test {
 public:
  static inline const std::filesystem::path kAssets = QM_DEFAULT_ASSETS_DIR;
  static constexpr float kFrame = 0.02f;

 protected:
  SideScreenStage()
      : config_(LoadGameConfig(kAssets)), preferences(dir_.path() / "preferences.json"),
        localisation(Localisation::LoadDirectory(kAssets / "lang"), preferences),
        sequences(SequenceLibrary::LoadDirectory(kAssets / "sequences")),
        audioAssets(LoadAudioAssets(kAssets / "audio.json")), input(LoadGameInputBindings(kAssets / "input.json")) {
    LogSink::SetConsole(nullptr);
    for (const auto& [clip, recipe] : audioAssets.clips) audio.clipLengths[clip] = 0.5f;
    SaveGameHelper::SetDataDirectory(dir_.path());
    SaveGameHelper::Init();
    userData = std::make_unique<UserDataManager>(config_.catalogue, config_.settings);
    userData->Init();
    InputControlsHelper::Init(&input);
    engine.pollInput = [this] { input.Update(devices); };
    render.viewport = {1920, 1080};
    sound.LoadPreferences();
  }
  ~SideScreenStage() override {
    for (const auto& s : engine.scenes()) s->DestroyAll();
    InputControlsHelper::Init(nullptr);
    SaveGameHelper::Exit();
    PersistenceManager::Clear();
  }

  MenusContext Context() {
    MenusContext c;
    c.panels.settings = &config_.settings;
    c.panels.sound = &sound;
    c.panels.localisation = &localisation;
    c.panels.sequences = &sequences;
    c.render = &render;
    c.pointer = &pointer;
    c.userData = userData.get();
    c.catalogue = &config_.catalogue;
    c.localisation = &localisation;
    c.transitionToScene = [this](const std::string& name) { transitions.push_back(name); };
    c.keyReleased = [this](std::string_view key) { return key == "Escape" && escapeReleased_; };
    c.version = "1.4.2";
    return c;
  }

  // One frame; the pointer keeps its position, its press and release last one frame.
  void Frame() {
    engine.Frame(kFrame);
    pointer.buttonDown = {};
    pointer.buttonUp = {};
    escapeReleased_ = false;
  }
  // Frames for `seconds` of real time (the game clock follows at the time scale).
  void Run(float seconds) {
    const int frames = static_cast<int>(std::lround(seconds / kFrame));
    for (int i = 0; i < frames; ++i) Frame();
  }
  // A left click at the middle of an interface object: down, then up a frame later.
  void Click(const SceneObject& o) {
    const Vec2 at = render.canvas.CanvasToScreen(render.viewport).Apply(o.Get<RectTransform>()->WorldRect().center());
    pointer.mousePosition = at;
    pointer.buttonDown[0] = pointer.buttonHeld[0] = true;
    Frame();
    pointer.buttonHeld[0] = false;
    pointer.buttonUp[0] = true;
    Frame();
  }
  // A key of the keyboard pressed for a frame, then released.
  void Key(const std::string& name) {
    devices.keysHeld.insert(name);
    Frame();
    devices.keysHeld.clear();
    if (name == "Escape") escapeReleased_ = true;
    Frame();
  }
  // Escape released this frame, with no action pressed.
  void ReleaseEscape() {
    escapeReleased_ = true;
    Frame();
  }
  // The clips the sound service played since the last call, by name.
  std::vector<std::string> TakePlayedSounds() {
    std::vector<std::string> played;
    for (const std::string& call : audio.TakeCalls()) {
      if (call.rfind("Play FX ", 0) != 0) continue;
      played.push_back(call.substr(8, call.find(' ', 8) - 8));
    }
    return played;
  }
  std::string Selected() const {
    const EventSystem* events = EventSystem::current();
    const SceneObject* s = events != nullptr ? events->currentSelectedGameObject() : nullptr;
    return s != nullptr ? s->name() : "";
  }

  TempDir dir_;
  GameConfig config_;
  Preferences preferences;
  Localisation localisation;
  SequenceLibrary sequences;
  AudioAssets audioAssets;
  InputMap input;
  InputDeviceState devices;
  Engine engine;
  FakeAudio audio;
  SoundManager sound{engine, audio, audioAssets.library, preferences, 5u};
  std::unique_ptr<UserDataManager> userData;
  RenderSettings render;
  PointerState pointer;
  std::vector<std::string> transitions;
  bool escapeReleased_ = false;
};

}  // namespace qm::test
