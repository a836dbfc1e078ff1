// Tests of the input map over a small vocabulary of actions and categories: reading through enabled
// categories, button transitions, devices, and the bindings file.

#include "engine/input/input_map.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/test_files.h"
#include "util/json_read.h"

namespace qm {
namespace {

using test::ErrorOf;
using test::TempDir;

// A small vocabulary of the map's user: three buttons and three axes in four categories, one of
// them (Roam) with nothing bound.
namespace act {
// Action and category ids are separate number spaces: Play is action 3 but category 1, so the
// namespaces keep the two apart.
constexpr InputActionId Submit = 1, Cancel = 2, Play = 3, PanX = 10, PanY = 11, Zoom = 12;
}
namespace cat {
constexpr InputCategoryId Menu = 0, Play = 1, Pause = 3, Roam = 7;
}
constexpr std::pair<std::string_view, InputActionId> kActionNames[] = {{"Submit", act::Submit}, {"Cancel", act::Cancel},
                                                                       {"Play", act::Play},     {"PanX", act::PanX},
                                                                       {"PanY", act::PanY},     {"Zoom", act::Zoom}};
constexpr std::pair<std::string_view, InputCategoryId> kCategoryNames[] = {
    {"Menu", cat::Menu}, {"Play", cat::Play}, {"Pause", cat::Pause}, {"Roam", cat::Roam}};
// Being listed here makes an action an axis, which also decides the shape its controls take in the
// bindings file: an object for PanX, a plain array for Submit.
constexpr InputActionId kAxes[] = {act::PanX, act::PanY, act::Zoom};
const InputNames kNames{kActionNames, kCategoryNames, kAxes};

ActionBinding Keys(InputActionId action, InputCategoryId category, std::vector<std::string> positive,
                   std::vector<std::string> negative = {}) {
  return ActionBinding{action, category, BindingDevice::Keyboard, std::move(positive), std::move(negative)};
}
ActionBinding Pad(InputActionId action, InputCategoryId category, std::vector<std::string> positive,
                  std::vector<std::string> negative = {}) {
  return ActionBinding{action, category, BindingDevice::GameController, std::move(positive), std::move(negative)};
}

// Builds the whole keyboard state of one frame: a key left out counts as released, which is how
// the tests below express letting go.
InputDeviceState KeysHeld(std::initializer_list<const char*> keys) {
  InputDeviceState s;
  for (const char* k : keys) s.keysHeld.insert(k);
  return s;
}

// Submit in UI, play in-game, cancel bound in two categories.
InputMap SmallMap() {
  // No category is enabled here, so each test must switch on what it wants to read; until then
  // held keys give nothing.
  InputMap map(kNames);
  map.Bind(Keys(act::Submit, cat::Menu, {"Return"}));
  map.Bind(Pad(act::Submit, cat::Menu, {"a"}));
  map.Bind(Keys(act::Play, cat::Play, {"Space"}));
  map.Bind(Keys(act::Cancel, cat::Menu, {"Escape"}));
  map.Bind(Keys(act::Cancel, cat::Pause, {"Backspace"}));
  return map;
}

TEST(InputMap, ReadsActionsOnlyThroughEnabledCategories) {
  struct Case {
    std::vector<InputCategoryId> enabled;
    std::initializer_list<const char*> held;
    bool submit, play, cancel;
  };
  // Cancel tells the categories apart: Backspace is bound in Pause and Escape in Menu, so each key
  // works only while its own category is on.
  const Case cases[] = {
      {{}, {"Return", "Space", "Escape"}, false, false, false},
      {{cat::Menu}, {"Return", "Space"}, true, false, false},
      {{cat::Play}, {"Return", "Space"}, false, true, false},
      {{cat::Menu, cat::Play}, {"Return", "Space"}, true, true, false},
      {{cat::Menu}, {"Backspace"}, false, false, false},
      {{cat::Pause}, {"Backspace"}, false, false, true},
      {{cat::Pause}, {"Escape"}, false, false, false},
      {{cat::Menu}, {"Tab"}, false, false, false},
  };
  for (const Case& c : cases) {
    // A fresh map for each case keeps held keys from carrying over. Its first Update therefore
    // sees every held key as a new press, which is why GetButtonDown must equal GetButton for
    // Submit below.
    InputMap map = SmallMap();
    for (InputCategoryId category : c.enabled) map.SetMapsEnabled(true, category);
    map.Update(KeysHeld(c.held));
    SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
    EXPECT_EQ(map.GetButton(act::Submit), c.submit);
    EXPECT_EQ(map.GetButtonDown(act::Submit), c.submit);
    EXPECT_EQ(map.GetButton(act::Play), c.play);
    EXPECT_EQ(map.GetButton(act::Cancel), c.cancel);
  }
}

TEST(InputMap, ButtonDownHeldUpFollowTheFrames) {
  InputMap map = SmallMap();
  map.SetAllMapsEnabled(true);
  struct Frame {
    InputDeviceState state;
    bool down, held, up;
  };
  InputDeviceState pad;
  pad.controllerButtonsHeld.insert("a");
  InputDeviceState both = pad;
  both.keysHeld.insert("Return");
  // The frames run in order on one map, and each is judged against the one before. Return goes
  // down in frame 1, the controller's "a" joins in frame 3, and Return is let go in frame 4 while
  // "a" still holds Submit. The release is reported only in frame 5, when both are gone.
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
    EXPECT_EQ(map.GetButtonDown(act::Submit), f.down);
    EXPECT_EQ(map.GetButton(act::Submit), f.held);
    EXPECT_EQ(map.GetButtonUp(act::Submit), f.up);
  }
}

TEST(InputMap, SwitchingCategoriesWhileHeld) {
  InputMap map = SmallMap();
  // Space is already held in a frame where Play is off. When the category comes on, the action
  // reads as held but not as newly pressed, so one key press can't trigger something on both sides
  // of a switch.
  map.Update(KeysHeld({"Space"}));
  map.SetMapsEnabled(true, cat::Play);  // the press that opened the screen
  map.Update(KeysHeld({"Space"}));
  EXPECT_TRUE(map.GetButton(act::Play));
  EXPECT_FALSE(map.GetButtonDown(act::Play));

  map.SetMapsEnabled(false, cat::Play);
  // Disabling takes effect at once, without another Update.
  EXPECT_FALSE(map.GetButton(act::Play));
  // The key is released while its category is off, so no button-up is reported. This empty frame
  // also makes the Space below a new press.
  map.Update({});
  EXPECT_FALSE(map.GetButtonUp(act::Play));

  map.SetAllMapsEnabled(true);
  map.Update(KeysHeld({"Space"}));
  EXPECT_TRUE(map.GetButtonDown(act::Play));
  map.SetAllMapsEnabled(false);
  // A press already reported for this frame disappears as well once its category is off.
  EXPECT_FALSE(map.GetButtonDown(act::Play));
}

TEST(InputMap, ControllerTypeSwitchesEveryMapOfOneDevice) {
  InputMap map = SmallMap();
  map.SetAllMapsEnabled(true);
  InputDeviceState state = KeysHeld({"Escape"});
  state.controllerButtonsHeld.insert("a");
  // This is the only Update in the test. All later changes come from switching maps while the same
  // Escape and "a" stay held.
  map.Update(state);

  map.SetAllMapsOfControllerTypeEnabled(ControllerType::Keyboard, false);
  EXPECT_TRUE(map.GetButton(act::Submit));   // through the controller
  EXPECT_FALSE(map.GetButton(act::Cancel));  // keyboard only
  // Roam has no bindings in this map, yet its enabled state is still kept for each device
  // separately.
  EXPECT_FALSE(map.IsMapEnabled(cat::Roam, BindingDevice::Keyboard));
  EXPECT_TRUE(map.IsMapEnabled(cat::Roam, BindingDevice::GameController));

  map.SetAllMapsOfControllerTypeEnabled(ControllerType::Joystick, false);
  EXPECT_FALSE(map.GetButton(act::Submit));
  map.SetAllMapsOfControllerTypeEnabled(ControllerType::Mouse, true);  // no maps of its own
  EXPECT_FALSE(map.GetButton(act::Submit));
  map.SetAllMapsOfControllerTypeEnabled(ControllerType::Keyboard, true);
  EXPECT_TRUE(map.GetButton(act::Cancel));
  // Enabling the keyboard brings back Cancel through the held Escape but not Submit: Return isn't
  // held, and the controller's maps are still off.
  EXPECT_FALSE(map.GetButton(act::Submit));
}

TEST(InputMap, Axes) {
  InputMap map(kNames);
  map.SetDeadZone(0.2f);
  map.Bind(Keys(act::PanX, cat::Play, {"D"}, {"A"}));
  // Controls within one binding add up, positives minus negatives, and the sum is clamped. A stick
  // at 0.6 with dpright gives 1.6, read as 1; with dpleft it gives 0.6 - 1 = -0.4.
  map.Bind(Pad(act::PanX, cat::Play, {"leftx", "dpright"}, {"dpleft"}));
  // Binding a stick axis as a negative control flips its sign: lefty at 0.5 reads as -0.5.
  map.Bind(Pad(act::PanY, cat::Play, {}, {"lefty"}));
  // The leading minus picks the negative half of the axis and reports it as a positive amount:
  // -0.8 gives 0.8, while +0.8 gives 0.
  map.Bind(Pad(act::Zoom, cat::Play, {"-righty"}));
  map.SetMapsEnabled(true, cat::Play);

  struct Case {
    std::initializer_list<const char*> keys;
    std::initializer_list<const char*> buttons;
    std::initializer_list<std::pair<const char*, float>> axes;
    float horizontal, vertical, zoomIn;
  };
  // Values past the dead zone aren't rescaled: with a dead zone of 0.2, 0.6 stays 0.6. Between
  // devices the larger magnitude is taken rather than the sum, so A at -1 against a stick at 0.5
  // gives -1, not -0.5.
  const Case cases[] = {
      {{}, {}, {}, 0.0f, 0.0f, 0.0f},
      {{"D"}, {}, {}, 1.0f, 0.0f, 0.0f},
      {{"A"}, {}, {}, -1.0f, 0.0f, 0.0f},
      {{"A", "D"}, {}, {}, 0.0f, 0.0f, 0.0f},
      {{}, {}, {{"leftx", 0.6f}, {"lefty", 0.5f}}, 0.6f, -0.5f, 0.0f},
      {{}, {}, {{"leftx", 0.15f}, {"lefty", -0.19f}}, 0.0f, 0.0f, 0.0f},  // dead zone
      {{}, {"dpright"}, {{"leftx", 0.6f}}, 1.0f, 0.0f, 0.0f},             // clamped
      {{}, {"dpleft"}, {{"leftx", 0.6f}}, -0.4f, 0.0f, 0.0f},
      {{"A"}, {}, {{"leftx", 0.5f}}, -1.0f, 0.0f, 0.0f},  // the stronger device wins
      {{}, {}, {{"righty", -0.8f}}, 0.0f, 0.0f, 0.8f},    // one half of an axis
      {{}, {}, {{"righty", 0.8f}}, 0.0f, 0.0f, 0.0f},
  };
  // One map serves all cases. Axis readings depend only on the current state, so the order of the
  // cases doesn't matter here.
  for (const Case& c : cases) {
    InputDeviceState state = KeysHeld(c.keys);
    for (const char* b : c.buttons) state.controllerButtonsHeld.insert(b);
    for (const auto& [name, value] : c.axes) state.controllerAxes[name] = value;
    map.Update(state);
    SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
    EXPECT_FLOAT_EQ(map.GetAxis(act::PanX), c.horizontal);
    EXPECT_FLOAT_EQ(map.GetAxis(act::PanY), c.vertical);
    EXPECT_FLOAT_EQ(map.GetAxis(act::Zoom), c.zoomIn);
  }
  map.SetMapsEnabled(false, cat::Play);
  EXPECT_EQ(map.GetAxis(act::Zoom), 0.0f);
}

TEST(InputMap, ButtonPressedByHalfAnAxis) {
  InputMap map(kNames);
  map.Bind(Pad(act::Submit, cat::Menu, {"+leftx"}));
  map.SetAllMapsEnabled(true);
  // An axis half presses a button from 0.5 on, the limit included: 0.49 doesn't press and 0.5
  // does. With "+leftx" a push the other way, even -0.9, doesn't count.
  for (const auto& [value, pressed] : {std::pair{0.49f, false}, {0.5f, true}, {-0.9f, false}, {1.0f, true}}) {
    InputDeviceState state;
    state.controllerAxes["leftx"] = value;
    map.Update(state);
    EXPECT_EQ(map.GetButton(act::Submit), pressed) << value;
  }
}

TEST(InputMap, LastActiveControllerType) {
  // The map has no bindings at all: the active device is judged from the raw device state, not
  // from actions.
  InputMap map;
  InputDeviceState key = KeysHeld({"W"});
  InputDeviceState button;
  button.controllerButtonsHeld.insert("a");
  InputDeviceState stick;
  stick.controllerAxes["leftx"] = 0.9f;
  InputDeviceState resting;
  resting.controllerAxes["leftx"] = 0.1f;
  InputDeviceState moved;
  moved.mouseMoved = true;
  InputDeviceState wheel;
  // A negative wheel step must count as activity too, so the sign can't decide it.
  wheel.mouseWheel = -1.0f;
  InputDeviceState keyAndButton = key;
  keyAndButton.controllerButtonsHeld.insert("a");
  InputDeviceState keyAndMouse = key;
  keyAndMouse.mouseMoved = true;

  struct Frame {
    InputDeviceState state;
    ControllerType expected;
  };
  // Order matters, because only input that is new since the previous frame changes the answer, and
  // a frame with nothing new keeps the last one. Before any activity the type is Custom. W counts
  // again after the mouse frame because that frame didn't hold it.
  const Frame frames[] = {
      {{}, ControllerType::Custom},         {resting, ControllerType::Custom},  // inside the dead zone
      {key, ControllerType::Keyboard},      {moved, ControllerType::Mouse},           {key, ControllerType::Keyboard},
      {keyAndMouse, ControllerType::Mouse},  // the held key is not new; the mouse is
      {{}, ControllerType::Mouse},          {stick, ControllerType::Joystick},        {wheel, ControllerType::Mouse},
      {button, ControllerType::Joystick},   {keyAndButton, ControllerType::Keyboard},  // only the key is new
      {{}, ControllerType::Keyboard},       {keyAndButton, ControllerType::Joystick},  // both new: the controller wins
  };
  for (const Frame& f : frames) {
    map.Update(f.state);
    EXPECT_EQ(map.lastActiveControllerType(), f.expected) << "frame " << (&f - frames);
  }
}

// Each action in kNames needs an entry, even one without controls such as Cancel. The malformed
// cases below replace exact pieces of this text, so a change in wording or spacing here must be
// carried over to them.
const char kSmallFile[] = R"({
  "deadZone": 0.25,
  "enabledAtStart": ["Menu"],
  "actions": {
    "Submit": {"category": "Menu", "keyboard": ["Return"], "controller": ["a"]},
    "Cancel": {"category": "Menu"}, "Play": {"category": "Play"},
    "PanX": {"category": "Play", "controller": {"positive": ["leftx"]}},
    "PanY": {"category": "Play"}, "Zoom": {"category": "Roam"}
  }
})";

TEST(InputBindingsFile, SmallFileLoads) {
  TempDir dir;
  const InputBindings bindings = LoadInputBindings(dir.Write("input.json", kSmallFile), kNames);
  EXPECT_FLOAT_EQ(bindings.deadZone, 0.25f);
  ASSERT_EQ(bindings.enabledAtStart, std::vector<InputCategoryId>{cat::Menu});
  // Three bindings come from Return, "a" and leftx: one for each action and device that lists
  // controls, and none for the entries with only a category.
  EXPECT_EQ(bindings.bindings.size(), 3u);
  // Building the map from the loaded bindings also applies enabledAtStart, so Submit in Menu can
  // be read without enabling anything.
  InputMap map(bindings);
  InputDeviceState state;
  state.controllerButtonsHeld.insert("a");
  // Just under the file's dead zone of 0.25, so it must read as zero.
  state.controllerAxes["leftx"] = 0.24f;
  map.Update(state);
  EXPECT_TRUE(map.GetButtonDown(act::Submit));
  // PanX is in Play, which is off at the start. Without this line the zero below would come from
  // the disabled category and say nothing about the dead zone.
  map.SetAllMapsEnabled(true);
  EXPECT_EQ(map.GetAxis(act::PanX), 0.0f);  // the file's dead zone
}

TEST(InputBindingsFile, MalformedFilesNameTheirFault) {
  // One edit of the valid file: the text `from` is replaced by `to`, and `message` is the expected
  // path into the JSON followed by the fault.
  struct Case {
    const char* from;
    const char* to;
    const char* message;
  };
  // Paths use keys for objects and zero-based positions for arrays, so the second entry of
  // enabledAtStart is /enabledAtStart/1. That last case pins only the path and leaves the wording
  // after it open.
  const Case cases[] = {
      {R"("PanY": {"category": "Play"},)", "", R"(/actions: missing key "PanY")"},
      {R"("Cancel": {)", R"("Cancelled": {"category": "Menu"}, "Cancel": {)",
       R"(/actions/Cancelled: unknown key "Cancelled")"},
      {R"("Play": {"category": "Play"})", R"("Play": {"category": "Playing"})",
       R"(/actions/Play/category: unknown input category "Playing")"},
      {R"("controller": ["a"])", R"("controller": ["button_a"])",
       R"(/actions/Submit/controller/0: unknown controller control "button_a")"},
      {R"("keyboard": ["Return"])", R"("keyboard": [""])", "/actions/Submit/keyboard/0: expected a control name"},
      {R"("keyboard": ["Return"])", R"("keyboard": {"positive": ["Return"]})",
       "/actions/Submit/keyboard: expected an array of controls for a button action"},
      {R"({"positive": ["leftx"]})", R"(["leftx"])", "/actions/PanX/controller: expected an object"},
      {R"({"positive": ["leftx"]})", R"({"positve": ["leftx"]})",
       R"(/actions/PanX/controller/positve: unknown key "positve")"},
      {R"("controller": ["a"])", R"("controller": ["a"], "mouse": ["left"])",
       R"(/actions/Submit/mouse: unknown key "mouse")"},
      {R"("deadZone": 0.25)", R"("deadZone": 1)", "/deadZone: expected a dead zone from 0 to below 1"},
      {R"(["Menu"])", R"(["Menu", 4])", "/enabledAtStart/1:"},
  };
  TempDir dir;
  for (const Case& c : cases) {
    const auto file = dir.Write("input.json", test::Edit(kSmallFile, c.from, c.to));
    const std::string message = ErrorOf<json::DataError>([&] { LoadInputBindings(file, kNames); });
    // A search rather than an equality check, since text such as the temporary directory may come
    // before the file name. The message must also fit on one line.
    EXPECT_NE(message.find("input.json: " + std::string(c.message)), std::string::npos) << message;
    EXPECT_EQ(message.find('\n'), std::string::npos) << message;
  }
}

}  // namespace
}  // namespace qm
