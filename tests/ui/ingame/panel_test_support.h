#pragma once
// Shared by the in-game panel and browser tests: real panels under a real canvas on an engine
// that only advances frames, and the controller moves a browser is expected to make.

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "engine/input/input_map.h"
#include "engine/runtime/engine.h"
#include "engine/runtime/preferences.h"
#include "engine/ui/ui.h"
#include "input/input_controls_helper.h"
#include "presentation/fake_audio.h"
#include "presentation/sound_manager.h"
#include "simulation/day_history.h"
#include "simulation/interfaces.h"
#include "support/test_files.h"
#include "ui/ingame/navigation.h"
#include "ui/ingame/summary_panels.h"

namespace qm::test {

// The frame the panel tests advance by.
inline constexpr float kPanelFrame = 0.02f;

// A component to run the panels' sequences on, as the in-game interface does.
class PanelHost : public Component {};

// The panels' canvas and sounds (the button, new best and daily summary clips last
// `clipLength`). The game is paused (time scale 0) throughout: the panels must run on real time.
class PanelTest : public ::testing::Test {
 protected:
  explicit PanelTest(float clipLength) {
    library.Button.Clip.clip = "button";
    library.NewBestScore.Clip.clip = "new_best";
    library.DailySummary.Clip.clip = "daily_summary";
    for (const char* clip : {"button", "new_best", "daily_summary"}) audio.clipLengths[clip] = clipLength;
    canvas.Add<UICanvas>();
    engine.time.timeScale = 0.0f;
  }
  ~PanelTest() override { InputControlsHelper::Init(nullptr); }

  PanelContext Context() { return {&settings, &sound, nullptr}; }
  void Run(float seconds) {
    const int frames = static_cast<int>(std::lround(seconds / kPanelFrame));
    for (int i = 0; i < frames; ++i) engine.Frame(kPanelFrame);
  }
  // How often the clip was played as an effect.
  int Plays(const std::string& clip) const {
    int n = 0;
    for (const auto& call : audio.calls) n += call.rfind("Play FX " + clip + " ", 0) == 0 ? 1 : 0;
    return n;
  }
  // Makes the last active controller a joystick.
  void UseJoystick() {
    joystickInput = std::make_unique<InputMap>();
    InputDeviceState state;
    state.joystickCount = 1;
    state.controllerButtonsHeld.insert("a");
    joystickInput->Update(state);
    InputControlsHelper::Init(joystickInput.get());
  }

  TempDir dir;
  Engine engine;
  FakeAudio audio;
  AudioLibrary library;
  Preferences preferences{dir.path() / "prefs"};
  SoundManager sound{engine, audio, library, preferences, 3u};
  SettingsSO settings;
  Scene& scene = engine.CreateScene("Map");
  SceneObject& canvas = scene.CreateObject("Canvas");
  std::unique_ptr<InputMap> joystickInput;
};

// A controller move inside a browser and where it should land (nullptr: nowhere).
struct BrowserMove {
  IInGameBrowserElementSelectable* from;
  MoveDirection dir;
  IInGameBrowserElementSelectable* to;
};

inline void ExpectMoves(IInGameSelectableBrowser& browser, std::initializer_list<BrowserMove> moves) {
  for (const BrowserMove& m : moves) {
    EXPECT_EQ(browser.FindBrowserSelectable(m.from, m.dir), m.to) << "move " << NameOf(m.dir);
  }
}

// The session as the in-game panels read it: the selected milestone and the days stored for it.
class StoredDays final : public IUserData {
 public:
  std::string entryID = "ENTRY_000";
  MapID mapID{"MAP_000", MilestoneEnum::M0};
  std::vector<MapDay> days;

  const std::string* GameSession_SelectedMapEntryID() const override { return &entryID; }
  const MapID* GameSession_SelectedMapID() const override { return &mapID; }
  const MapModel* GameSession_LastPlayedMap() const override { return nullptr; }
  bool GameSession_HasQuitWhilePlaying() const override { return true; }
  int32_t GameSession_LastPlayedMapLastDayIndex() const override { return static_cast<int32_t>(days.size()) - 1; }
  MapDay GetLastPlayedMapDayAtIndex(int32_t index) const override {
    return index >= 0 && static_cast<size_t>(index) < days.size() ? days[static_cast<size_t>(index)] : nullptr;
  }
  void StartPlayingANewMap(const MapID&) override {}
  void StartPlayingNextMilestone(const MapID&) override {}
  void UpdateLastReloadedDayIndex(int32_t) override {}
  int64_t GetMapMaxTotalMoney(const std::string&, const MapID&) const override { return 0; }
  int64_t GetMapBestTotalMoneyAtIndex(const std::string&, const MapID&, int32_t) const override { return 0; }
  void UpdateSavedGame(const std::string&, const MapID&, MapDay, bool) override {}
};

inline MapDay Day(int32_t dayIndex, int64_t money, int64_t total) {
  return std::make_shared<const MapDayModel>(dayIndex, money, total, 0, 0, std::vector<ShopModel>{},
                                             std::vector<InfluencerModel>{});
}

}  // namespace qm::test
