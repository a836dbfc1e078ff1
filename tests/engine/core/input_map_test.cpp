/*
 * Checks how held keys, controller buttons and axes become named actions. A test binds controls to
 * actions, or loads the bindings from JSON, enables some categories, passes Update one
 * InputDeviceState for each frame, then reads buttons and axes back. The map compares a frame with
 * the one before it, so the order of Update and enabling calls decides whether an action reads as
 * pressed, held or released. The helper tests go through static functions that forward to the map
 * last given to Init, which the fixture clears afterwards. The file tests load the shipped
 * bindings and a small inline document, then damage that document piece by piece and check the
 * error messages.
 */
#include "engine/core/input_map.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/input_controls_helper.h"
#include "support/test_files.h"
#include "util/json_read.h"

namespace qm {
namespace {

using test::ErrorOf;
using test::TempDir;

// Points at the real asset rather than test data, so an edit to that JSON can fail the test that
// loads it without any code change. The build has to define the directory macro as a string.
const std::filesystem::path kInputFile = std::filesystem::path(QM_DEFAULT_ASSETS_DIR) / "input.json";

// Leaving out the negative controls gives a binding that can push its action one way only, which
// is all a button needs. Both lists are taken by value and moved into the binding.
ActionBinding Keys(InputAction action, InputCategory category, std::vector<std::string> positive,
                   std::vector<std::string> negative = {}) {
  return ActionBinding{action, category, BindingDevice::Keyboard, std::move(positive), std::move(negative)};
}
ActionBinding Pad(InputAction action, InputCategory category, std::vector<std::string> positive,
                  std::vector<std::string> negative = {}) {
  return ActionBinding{action, category, BindingDevice::GameController, std::move(positive), std::move(negative)};
}

// Builds a complete snapshot, not a list of changes: a key that is not named counts as up in that
// frame. Releasing a key is therefore written as an Update with a state that lacks it.
InputDeviceState KeysHeld(std::initializer_list<const char*> keys) {
  InputDeviceState s;
  for (const char* k : keys) s.keysHeld.insert(k);
  return s;
}

// Submit in UI, play in-game, cancel bound in two categories.
InputMap SmallMap() {
  // Nothing is enabled here, so a test that uses this map reads no action until it switches
  // categories on itself.
  InputMap map;
  map.Bind(Keys(InputAction::UISubmit, InputCategory::UI, {"Return"}));
  map.Bind(Pad(InputAction::UISubmit, InputCategory::UI, {"a"}));
  map.Bind(Keys(InputAction::TogglePlay, InputCategory::IG_Default, {"Space"}));
  map.Bind(Keys(InputAction::UICancel, InputCategory::UI, {"Escape"}));
  // The same action gets a different key in a second category. This lets a test tell which of the
  // two bindings answered: Escape counts through UI, Backspace through IG_PauseMenu.
  map.Bind(Keys(InputAction::UICancel, InputCategory::IG_PauseMenu, {"Backspace"}));
  return map;
}

TEST(InputMap, ReadsActionsOnlyThroughEnabledCategories) {
  struct Case {
    std::vector<InputCategory> enabled;
    std::initializer_list<const char*> held;
    bool submit, play, cancel;
  };
  // The cancel rows show that a key counts only within the category of its own binding. Backspace
  // with UI enabled gives false although UICancel has a UI binding, because that one listens to
  // Escape; with IG_PauseMenu enabled the same key gives true.
  const Case cases[] = {
      {{}, {"Return", "Space", "Escape"}, false, false, false},
      {{InputCategory::UI}, {"Return", "Space"}, true, false, false},
      {{InputCategory::IG_Default}, {"Return", "Space"}, false, true, false},
      {{InputCategory::UI, InputCategory::IG_Default}, {"Return", "Space"}, true, true, false},
      {{InputCategory::UI}, {"Backspace"}, false, false, false},
      {{InputCategory::IG_PauseMenu}, {"Backspace"}, false, false, true},
      {{InputCategory::IG_PauseMenu}, {"Escape"}, false, false, false},
      {{InputCategory::UI}, {"Tab"}, false, false, false},
  };
  for (const Case& c : cases) {
    // A fresh map for each case, so that no key held in the previous case can turn a new press
    // into a continued one.
    InputMap map = SmallMap();
    // Categories are enabled before Update, so the first frame counts as a press. That is why
    // GetButtonDown is expected to equal GetButton below.
    for (InputCategory category : c.enabled) map.SetMapsEnabled(true, category);
    map.Update(KeysHeld(c.held));
    // The pointer difference gives the row number, which works because c is a reference into the
    // array; a copy would break it.
    SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
    EXPECT_EQ(map.GetButton(InputAction::UISubmit), c.submit);
    EXPECT_EQ(map.GetButtonDown(InputAction::UISubmit), c.submit);
    EXPECT_EQ(map.GetButton(InputAction::TogglePlay), c.play);
    EXPECT_EQ(map.GetButton(InputAction::UICancel), c.cancel);
  }
}

// One map runs through all the rows, so each row depends on the ones before it. A row added or
// removed in the middle changes what the following rows mean.
TEST(InputMap, ButtonDownHeldUpFollowTheFrames) {
  InputMap map = SmallMap();
  map.SetAllMapsEnabled(true);
  struct Frame {
    InputDeviceState state;
    bool down, held, up;
  };
  // This pad state and the combined one below hand the action over from key to button without a
  // gap: Return, then Return and a, then a alone.
  InputDeviceState pad;
  pad.controllerButtonsHeld.insert("a");
  InputDeviceState both = pad;
  both.keysHeld.insert("Return");
  // Press and release belong to the action, not to its controls. Letting go of Return in row 4
  // gives no release, since a still holds UISubmit; the release comes in row 5, when nothing holds
  // it, and lasts for that one frame.
  const Frame frames[] = {
      {{}, false, false, false},
      {KeysHeld({"Return"}), true, true, false},
      {KeysHeld({"Return"}), false, true, false},
      {both, false, true, false},  // a second control of a held action is no new press
      {pad, false, true, false},
      {{}, false, false, true},
      {{}, false, false, false},
  };
  for (const Frame& f : frames) {
    map.Update(f.state);
    SCOPED_TRACE(testing::Message() << "frame " << (&f - frames));
    EXPECT_EQ(map.GetButtonDown(InputAction::UISubmit), f.down);
    EXPECT_EQ(map.GetButton(InputAction::UISubmit), f.held);
    EXPECT_EQ(map.GetButtonUp(InputAction::UISubmit), f.up);
  }
}

TEST(InputMap, SwitchingCategoriesWhileHeld) {
  InputMap map = SmallMap();
  // Space goes down while its category is still off. The map has to remember this, or the next
  // Update would take the held key for a fresh press.
  map.Update(KeysHeld({"Space"}));
  map.SetMapsEnabled(true, InputCategory::IG_Default);  // the press that opened the screen
  map.Update(KeysHeld({"Space"}));
  EXPECT_TRUE(map.GetButton(InputAction::TogglePlay));
  EXPECT_FALSE(map.GetButtonDown(InputAction::TogglePlay));

  // Disabling takes effect at once, without another Update. The release that follows must then
  // stay silent, because the action was already off when the key came up.
  map.SetMapsEnabled(false, InputCategory::IG_Default);
  EXPECT_FALSE(map.GetButton(InputAction::TogglePlay));
  map.Update({});
  EXPECT_FALSE(map.GetButtonUp(InputAction::TogglePlay));

  // Space was up in the last frame, so enabling first and pressing afterwards gives a true press,
  // unlike the start of this test. Disabling hides that press within the same frame.
  map.SetAllMapsEnabled(true);
  map.Update(KeysHeld({"Space"}));
  EXPECT_TRUE(map.GetButtonDown(InputAction::TogglePlay));
  map.SetAllMapsEnabled(false);
  EXPECT_FALSE(map.GetButtonDown(InputAction::TogglePlay));
}

TEST(InputMap, ControllerTypeSwitchesEveryMapOfOneDevice) {
  InputMap map = SmallMap();
  map.SetAllMapsEnabled(true);
  InputDeviceState state = KeysHeld({"Escape"});
  state.controllerButtonsHeld.insert("a");
  // The one Update of this test. Every change in the readings below comes from switching maps on
  // and off while the same controls stay held.
  map.Update(state);

  map.SetAllMapsOfControllerTypeEnabled(ControllerType::Keyboard, false);
  EXPECT_TRUE(map.GetButton(InputAction::UISubmit));   // through the controller
  EXPECT_FALSE(map.GetButton(InputAction::UICancel));  // keyboard only
  // SmallMap binds nothing in IG_LocationNavigation, yet its state can be asked for and differs by
  // device. The switch is kept for a pair of category and device, whether or not bindings exist
  // for it.
  EXPECT_FALSE(map.IsMapEnabled(InputCategory::IG_LocationNavigation, BindingDevice::Keyboard));
  EXPECT_TRUE(map.IsMapEnabled(InputCategory::IG_LocationNavigation, BindingDevice::GameController));

  // ControllerType::Joystick stands for the maps of BindingDevice::GameController. With the
  // keyboard maps already off, no route to UISubmit is left.
  map.SetAllMapsOfControllerTypeEnabled(ControllerType::Joystick, false);
  EXPECT_FALSE(map.GetButton(InputAction::UISubmit));
  map.SetAllMapsOfControllerTypeEnabled(ControllerType::Mouse, true);  // no maps of its own
  EXPECT_FALSE(map.GetButton(InputAction::UISubmit));
  // Turning the keyboard back on restores UICancel through the held Escape but not UISubmit, whose
  // held control is on the controller, which is still off.
  map.SetAllMapsOfControllerTypeEnabled(ControllerType::Keyboard, true);
  EXPECT_TRUE(map.GetButton(InputAction::UICancel));
  EXPECT_FALSE(map.GetButton(InputAction::UISubmit));
}

TEST(InputMap, Axes) {
  InputMap map;
  map.SetDeadZone(0.2f);
  map.Bind(Keys(InputAction::PanHorizontal, InputCategory::IG_Default, {"D"}, {"A"}));
  // Within one device the contributions add up before clamping: leftx at 0.6 with dpright gives
  // 1.6, clamped to 1, while leftx at 0.6 with dpleft gives 0.6 - 1 = -0.4.
  map.Bind(Pad(InputAction::PanHorizontal, InputCategory::IG_Default, {"leftx", "dpright"}, {"dpleft"}));
  // An axis listed as negative has its sign turned round, so lefty at 0.5 reads as -0.5.
  map.Bind(Pad(InputAction::PanVertical, InputCategory::IG_Default, {}, {"lefty"}));
  // The leading minus picks the lower half of the axis and turns it positive: righty at -0.8 reads
  // as 0.8, and at 0.8 as 0.
  map.Bind(Pad(InputAction::ZoomIn, InputCategory::IG_Default, {"-righty"}));
  map.SetMapsEnabled(true, InputCategory::IG_Default);

  struct Case {
    std::initializer_list<const char*> keys;
    std::initializer_list<const char*> buttons;
    std::initializer_list<std::pair<const char*, float>> axes;
    float horizontal, vertical, zoomIn;
  };
  // Values beyond the dead zone pass unscaled: with a zone of 0.2, leftx at 0.6 reads 0.6 and is
  // not stretched. Between devices the larger magnitude wins instead of a sum, so key A at -1
  // beats the stick at 0.5 and gives -1, not -0.5.
  const Case cases[] = {
      {{}, {}, {}, 0.0f, 0.0f, 0.0f},
      {{"D"}, {}, {}, 1.0f, 0.0f, 0.0f},
      {{"A"}, {}, {}, -1.0f, 0.0f, 0.0f},
      {{"A", "D"}, {}, {}, 0.0f, 0.0f, 0.0f},
      {{}, {}, {{"leftx", 0.6f}, {"lefty", 0.5f}}, 0.6f, -0.5f, 0.0f},
      {{}, {}, {{"leftx", 0.15f}, {"lefty", -0.19f}}, 0.0f, 0.0f, 0.0f},  // dead zone
      {{}, {"dpright"}, {{"leftx", 0.6f}}, 1.0f, 0.0f, 0.0f},           // clamped
      {{}, {"dpleft"}, {{"leftx", 0.6f}}, -0.4f, 0.0f, 0.0f},
      {{"A"}, {}, {{"leftx", 0.5f}}, -1.0f, 0.0f, 0.0f},  // the stronger device wins
      {{}, {}, {{"righty", -0.8f}}, 0.0f, 0.0f, 0.8f},    // one half of an axis
      {{}, {}, {{"righty", 0.8f}}, 0.0f, 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    // The state is built anew for each case, so an axis value from an earlier row cannot linger
    // even though the map is shared.
    InputDeviceState state = KeysHeld(c.keys);
    for (const char* b : c.buttons) state.controllerButtonsHeld.insert(b);
    for (const auto& [name, value] : c.axes) state.controllerAxes[name] = value;
    map.Update(state);
    SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
    EXPECT_FLOAT_EQ(map.GetAxis(InputAction::PanHorizontal), c.horizontal);
    EXPECT_FLOAT_EQ(map.GetAxis(InputAction::PanVertical), c.vertical);
    EXPECT_FLOAT_EQ(map.GetAxis(InputAction::ZoomIn), c.zoomIn);
  }
  // The last case leaves ZoomIn at 0 anyway, so this reading checks that a disabled axis answers
  // exactly zero rather than some leftover value.
  map.SetMapsEnabled(false, InputCategory::IG_Default);
  EXPECT_EQ(map.GetAxis(InputAction::ZoomIn), 0.0f);
}

TEST(InputMap, ButtonPressedByHalfAnAxis) {
  InputMap map;
  map.Bind(Pad(InputAction::UISubmit, InputCategory::UI, {"+leftx"}));
  map.SetAllMapsEnabled(true);
  // The threshold is half the travel and includes its end: 0.49 is up, 0.5 is down. -0.9 lies on
  // the other half, so its size does not count. The first element spells out its type because the
  // element type of the list is deduced from it.
  for (const auto& [value, pressed] : {std::pair{0.49f, false}, {0.5f, true}, {-0.9f, false}, {1.0f, true}}) {
    InputDeviceState state;
    state.controllerAxes["leftx"] = value;
    map.Update(state);
    EXPECT_EQ(map.GetButton(InputAction::UISubmit), pressed) << value;
  }
}

TEST(InputMap, LastActiveControllerType) {
  InputMap map;
  InputDeviceState key = KeysHeld({"W"});
  InputDeviceState button;
  button.controllerButtonsHeld.insert("a");
  InputDeviceState stick;
  stick.controllerAxes["leftx"] = 0.9f;
  InputDeviceState resting;
  // No dead zone is set in this test, so 0.1 has to lie inside the map's default one while the 0.9
  // above lies beyond it.
  resting.controllerAxes["leftx"] = 0.1f;
  InputDeviceState moved;
  moved.mouseMoved = true;
  InputDeviceState wheel;
  wheel.mouseWheel = -1.0f;
  InputDeviceState keyAndButton = key;
  keyAndButton.controllerButtonsHeld.insert("a");
  InputDeviceState keyAndMouse = key;
  keyAndMouse.mouseMoved = true;

  struct Frame {
    InputDeviceState state;
    ControllerType expected;
  };
  // The type follows what is new in a frame, and a frame with nothing new keeps the previous
  // answer. Row 10 adds W to a button already held since row 9, so the keyboard wins; the empty
  // row 11 releases both, which makes both new in row 12.
  const Frame frames[] = {
      {{}, ControllerType::Custom},
      {resting, ControllerType::Custom},  // inside the dead zone
      {key, ControllerType::Keyboard},
      {moved, ControllerType::Mouse},
      {key, ControllerType::Keyboard},
      {keyAndMouse, ControllerType::Mouse},  // the held key is not new; the mouse is
      {{}, ControllerType::Mouse},
      {stick, ControllerType::Joystick},
      {wheel, ControllerType::Mouse},
      {button, ControllerType::Joystick},
      {keyAndButton, ControllerType::Keyboard},  // only the key is new
      {{}, ControllerType::Keyboard},
      {keyAndButton, ControllerType::Joystick},  // both new: the controller wins
  };
  for (const Frame& f : frames) {
    map.Update(f.state);
    EXPECT_EQ(map.lastActiveControllerType(), f.expected) << "frame " << (&f - frames);
  }
}

class InputControlsHelperTest : public testing::Test {
 protected:
  // The maps given to Init are locals of the test bodies and are gone by the time this runs.
  // Clearing the pointer keeps the next static call from reaching a destroyed map.
  void TearDown() override { InputControlsHelper::Init(nullptr); }
};

TEST_F(InputControlsHelperTest, IdleBeforeInit) {
  InputControlsHelper::Init(nullptr);
  EXPECT_EQ(InputControlsHelper::GetControllerType(), ControllerType::Custom);
  EXPECT_FALSE(InputControlsHelper::HasJoystickConnected());
  EXPECT_FALSE(InputControlsHelper::GetButton(InputAction::UISubmit));
  EXPECT_EQ(InputControlsHelper::GetAxis(InputAction::ZoomIn), 0.0f);
  // The last two calls return nothing to compare. They pass by coming back without a map to act
  // on.
  InputControlsHelper::SetVibration(1.0f, 1.0f);
  InputControlsHelper::SetAllMapsEnabled(true);
}

TEST_F(InputControlsHelperTest, ForwardsToThePlayer) {
  InputMap map = SmallMap();
  InputControlsHelper::Init(&map);
  InputControlsHelper::SetMapsEnabled(true, InputCategory::UI);
  InputDeviceState state = KeysHeld({"Return", "Space"});
  state.joystickCount = 1;
  // The update goes to the map itself; the helper reads it and switches its categories but is not
  // handed the frame state here.
  map.Update(state);
  EXPECT_TRUE(InputControlsHelper::GetButtonDown(InputAction::UISubmit));
  EXPECT_FALSE(InputControlsHelper::GetButton(InputAction::TogglePlay));
  EXPECT_EQ(InputControlsHelper::GetControllerType(), ControllerType::Keyboard);
  EXPECT_TRUE(InputControlsHelper::HasJoystickConnected());

  // UISubmit is held through Return, a keyboard control, so switching off the keyboard maps takes
  // it away without a new frame.
  InputControlsHelper::SetAllMapsOfControllerTypeEnablement(ControllerType::Keyboard, false);
  EXPECT_FALSE(InputControlsHelper::GetButton(InputAction::UISubmit));
  // Enabling everything also undoes the keyboard switch above and opens IG_Default, so Space, held
  // since the last Update, now shows through TogglePlay.
  InputControlsHelper::SetAllMapsEnabled(true);
  EXPECT_TRUE(InputControlsHelper::GetButton(InputAction::TogglePlay));
  map.Update({});
  EXPECT_TRUE(InputControlsHelper::GetButtonUp(InputAction::TogglePlay));
}

TEST_F(InputControlsHelperTest, VibrationNeedsAJoystick) {
  InputMap map;
  InputControlsHelper::Init(&map);
  // With no joystick in the state the request is dropped, not stored for later: the queue is empty
  // here, and just two requests are found after the later calls.
  InputControlsHelper::SetVibration(0.5f, 0.2f);
  EXPECT_TRUE(map.TakeVibrationRequests().empty());

  InputDeviceState state;
  // Two joysticks still give one request per SetVibration call, so the size checked below is 2 and
  // not 4. The requests come out in the order of the calls.
  state.joystickCount = 2;
  map.Update(state);
  InputControlsHelper::SetVibration(0.5f, 0.2f);
  InputControlsHelper::SetVibration(1.0f, 0.05f);
  const std::vector<VibrationRequest> requests = map.TakeVibrationRequests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].motor, 0);
  EXPECT_EQ(requests[0].level, 0.5f);
  EXPECT_EQ(requests[0].duration, 0.2f);
  EXPECT_EQ(requests[1].level, 1.0f);
  // Taking the requests also removes them, so a second call finds nothing.
  EXPECT_TRUE(map.TakeVibrationRequests().empty());
}

// Pressing the first control of every binding of the shipped file reads its action, in its
// category only.
TEST(InputBindingsFile, DefaultFileBindsEveryActionOnBothDevices) {
  const InputBindings bindings = LoadInputBindings(kInputFile);
  for (const auto& [name, action] : InputActionNames()) {
    for (BindingDevice device : {BindingDevice::Keyboard, BindingDevice::GameController}) {
      SCOPED_TRACE(testing::Message() << name << (device == BindingDevice::Keyboard ? " keyboard" : " controller"));
      const ActionBinding* found = nullptr;
      // Scans the whole list without stopping, so the last match counts. The pointer stays valid
      // because the bindings are const and outlive it.
      for (const ActionBinding& b : bindings.bindings) {
        if (b.action == action && b.device == device) found = &b;
      }
      // The ASSERT leaves the whole test, not just this action, as the lines below dereference the
      // pointer.
      ASSERT_NE(found, nullptr);
      // An axis may be bound on its negative side only, so that side is the fallback. If both
      // lists are empty, at(0) throws and fails the test.
      const std::string& control = found->positive.empty() ? found->negative.at(0) : found->positive.at(0);
      InputDeviceState state;
      if (device == BindingDevice::Keyboard) {
        state.keysHeld.insert(control);
      } else {  // held as a button and, for an axis, pushed fully its way
        state.controllerButtonsHeld.insert(control);
        const bool signed_ = control.starts_with('+') || control.starts_with('-');
        // The sign is part of the control's name but not of the axis: "-righty" sets righty to -1,
        // while "leftx" sets leftx to 1. The test does not need to know whether a name is a button
        // or an axis, since it supplies both.
        state.controllerAxes[signed_ ? control.substr(1) : control] = control.starts_with('-') ? -1.0f : 1.0f;
      }
      InputMap map(bindings);
      // Building the map may already enable the categories listed in the file, so they are
      // switched off first; otherwise the reading below could not show that the action depends on
      // its category.
      map.SetAllMapsEnabled(false);
      map.Update(state);
      EXPECT_FALSE(map.GetButton(action));
      map.SetMapsEnabled(true, found->category);
      EXPECT_TRUE(map.GetButton(action));
      if (IsAxisAction(action)) {
        // The control may come from the negative list and then gives -1, hence the absolute value.
        EXPECT_EQ(std::abs(map.GetAxis(action)), 1.0f);
      }
    }
  }
  // A second, untouched map, because the maps in the loop had their starting categories
  // overwritten.
  const InputMap map(bindings);
  EXPECT_TRUE(map.IsMapEnabled(InputCategory::UI, BindingDevice::GameController));
}

// Actions without controls are listed as well, because leaving one out is an error. The malformed
// cases below search for pieces of this text with the same spacing, so reformatting it means
// changing them too.
const char kSmallFile[] = R"({
  "deadZone": 0.25,
  "enabledAtStart": ["UI"],
  "actions": {
    "UIHorizontal": {"category": "UI"}, "UIVertical": {"category": "UI"},
    "UISubmit": {"category": "UI", "keyboard": ["Return"], "controller": ["a"]},
    "UICancel": {"category": "UI"}, "UIMenu": {"category": "UI"}, "UISectionLeft": {"category": "UI"},
    "UISectionRight": {"category": "UI"}, "UIToggleSection": {"category": "UI"},
    "TogglePlay": {"category": "IG_Default"}, "Objective": {"category": "IG_Default"},
    "SelectPause": {"category": "IG_Default"}, "SummaryMoveLeft": {"category": "IG_UIDefault"},
    "SummaryMoveRight": {"category": "IG_UIDefault"}, "SummaryRevenue": {"category": "IG_UIDefault"},
    "SummaryRefused": {"category": "IG_UIDefault"}, "SummaryOccupancy": {"category": "IG_UIDefault"},
    "SelectLocation": {"category": "IG_Default"}, "CancelPause": {"category": "IG_PauseMenu"},
    "CancelBackResume": {"category": "IG_UIBackResumable"}, "CancelManual": {"category": "IG_UIManual"},
    "CancelBackQuit": {"category": "IG_UIBackNotResumable"}, "SectionExit": {"category": "IG_UIBackNotResumable"},
    "SectionResume": {"category": "IG_UIBackResumable"}, "CancelLocation": {"category": "IG_LocationNavigation"},
    "PanHorizontal": {"category": "IG_Default", "controller": {"positive": ["leftx"]}},
    "PanVertical": {"category": "IG_Default"},
    "ZoomIn": {"category": "IG_Default"}, "ZoomOut": {"category": "IG_Default"},
    "ResetCamera": {"category": "IG_Default"}, "ManualSectionLeft": {"category": "IG_UIManual"},
    "ManualSectionRight": {"category": "IG_UIManual"}
  }
})";

TEST(InputBindingsFile, SmallFileLoads) {
  TempDir dir;
  const InputBindings bindings = LoadInputBindings(dir.Write("input.json", kSmallFile));
  EXPECT_FLOAT_EQ(bindings.deadZone, 0.25f);
  ASSERT_EQ(bindings.enabledAtStart, std::vector<InputCategory>{InputCategory::UI});
  // UISubmit on the keyboard, UISubmit on the controller and PanHorizontal on the controller. An
  // action with just a category adds no binding.
  EXPECT_EQ(bindings.bindings.size(), 3u);
  InputMap map(bindings);
  InputDeviceState state;
  state.controllerButtonsHeld.insert("a");
  // A hair below the file's dead zone of 0.25, so it tells the loaded value from a smaller one.
  state.controllerAxes["leftx"] = 0.24f;
  map.Update(state);
  EXPECT_TRUE(map.GetButtonDown(InputAction::UISubmit));
  // PanHorizontal belongs to IG_Default, which is not enabled at the start. Enabling it makes the
  // zero below come from the dead zone and not from a closed category.
  map.SetAllMapsEnabled(true);
  EXPECT_EQ(map.GetAxis(InputAction::PanHorizontal), 0.0f);  // the file's dead zone
}

TEST(InputBindingsFile, MalformedFilesNameTheirFault) {
  struct Case {
    const char* from;
    const char* to;
    const char* message;
  };
  // A message gives the JSON path of the fault, then its description. A missing key is reported at
  // its parent, /actions, while an unknown key is reported at its own path. The last row pins the
  // path alone, with the index 1 of the bad element.
  const Case cases[] = {
      {R"("UIVertical": {"category": "UI"},)", "", R"(/actions: missing key "UIVertical")"},
      {R"("UICancel": {)", R"("UICancelled": {"category": "UI"}, "UICancel": {)",
       R"(/actions/UICancelled: unknown key "UICancelled")"},
      {R"("TogglePlay": {"category": "IG_Default"})", R"("TogglePlay": {"category": "IG_Play"})",
       R"(/actions/TogglePlay/category: unknown input category "IG_Play")"},
      {R"("controller": ["a"])", R"("controller": ["button_a"])",
       R"(/actions/UISubmit/controller/0: unknown controller control "button_a")"},
      {R"("keyboard": ["Return"])", R"("keyboard": [""])", "/actions/UISubmit/keyboard/0: expected a control name"},
      {R"("keyboard": ["Return"])", R"("keyboard": {"positive": ["Return"]})",
       "/actions/UISubmit/keyboard: expected an array of controls for a button action"},
      {R"({"positive": ["leftx"]})", R"(["leftx"])", "/actions/PanHorizontal/controller: expected an object"},
      {R"({"positive": ["leftx"]})", R"({"positve": ["leftx"]})",
       R"(/actions/PanHorizontal/controller/positve: unknown key "positve")"},
      {R"("controller": ["a"])", R"("controller": ["a"], "mouse": ["left"])",
       R"(/actions/UISubmit/mouse: unknown key "mouse")"},
      {R"("deadZone": 0.25)", R"("deadZone": 1)", "/deadZone: expected a dead zone from 0 to below 1"},
      {R"(["UI"])", R"(["UI", 4])", "/enabledAtStart/1:"},
  };
  TempDir dir;
  for (const Case& c : cases) {
    // Every case edits the intact text and overwrites the same file, so faults do not pile up from
    // row to row.
    const auto file = dir.Write("input.json", test::Edit(kSmallFile, c.from, c.to));
    const std::string message = ErrorOf<json::DataError>([&] { LoadInputBindings(file); });
    // The file name must stand directly before the path, so a reader of the message knows which
    // file to open. The message must also stay on one line.
    EXPECT_NE(message.find("input.json: " + std::string(c.message)), std::string::npos) << message;
    EXPECT_EQ(message.find('\n'), std::string::npos) << message;
  }
}

}  // namespace
}  // namespace qm
