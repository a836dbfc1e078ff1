// The game's input vocabulary over the input map: InputControlsHelper, the door every screen
// reads its actions through, and the shipped assets/input.json, which binds every action.

#include "input/input_actions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "input/input_controls_helper.h"

namespace qm {
namespace {

// The directory comes from a macro expanded at compile time, so the path is fixed when the tests
// are built.
const std::filesystem::path kInputFile = std::filesystem::path(QM_DEFAULT_ASSETS_DIR) / "input.json";

// The negative list stays empty, so a binding made here can push its action one way only.
ActionBinding Keys(InputAction action, InputCategory category, std::vector<std::string> positive) {
  return ActionBinding{ActionId(action), CategoryId(category), BindingDevice::Keyboard, std::move(positive), {}};
}

InputDeviceState KeysHeld(std::initializer_list<const char*> keys) {
  InputDeviceState s;
  for (const char* k : keys) s.keysHeld.insert(k);
  return s;
}

// Submit in UI, play in-game.
InputMap SmallMap() {
  InputMap map(GameInputNames());
  map.Bind(Keys(InputAction::UISubmit, InputCategory::UI, {"Return"}));
  map.Bind(Keys(InputAction::TogglePlay, InputCategory::IG_Default, {"Space"}));
  return map;
}

// Both tables are walked by one index, so their order must agree as well as their contents. The
// size assertion comes first to keep that index in range.
TEST(InputActions, NamesAndIdsAgree) {
  const InputNames& names = GameInputNames();
  ASSERT_EQ(names.actions.size(), InputActionNames().size());
  for (size_t i = 0; i < names.actions.size(); ++i) {
    const auto& [name, action] = InputActionNames()[i];
    EXPECT_EQ(names.actions[i].first, name);
    EXPECT_EQ(names.actions[i].second, ActionId(action));
    EXPECT_EQ(names.IsAxis(ActionId(action)), IsAxisAction(action)) << name;
    EXPECT_EQ(InputActionFromName(name), action);
    EXPECT_EQ(NameOf(action), name);
  }
  ASSERT_EQ(names.categories.size(), InputCategoryNames().size());
  for (size_t i = 0; i < names.categories.size(); ++i) {
    const auto& [name, category] = InputCategoryNames()[i];
    EXPECT_EQ(names.categories[i].first, name);
    EXPECT_EQ(names.categories[i].second, CategoryId(category));
    EXPECT_EQ(InputCategoryFromName(name), category);
  }
  // The loops take their expected ids from ActionId and CategoryId, so renumbering the enums could
  // pass them. These literals pin a few ids to fixed numbers.
  EXPECT_EQ(ActionId(InputAction::UIHorizontal), 4);
  EXPECT_EQ(ActionId(InputAction::ManualSectionRight), 35);
  EXPECT_EQ(CategoryId(InputCategory::IG_LocationNavigation), 9);
  EXPECT_FALSE(InputActionFromName("UISubmitted").has_value());
}

class InputControlsHelperTest : public testing::Test {
 protected:
  // The helper keeps the pointer given to Init beyond the call, and the tests pass the address of
  // a local map. Clearing it here keeps a later test from reaching a destroyed map.
  void TearDown() override { InputControlsHelper::Init(nullptr); }
};

TEST_F(InputControlsHelperTest, IdleBeforeInit) {
  InputControlsHelper::Init(nullptr);
  EXPECT_EQ(InputControlsHelper::GetControllerType(), ControllerType::Custom);
  EXPECT_FALSE(InputControlsHelper::HasJoystickConnected());
  EXPECT_FALSE(InputControlsHelper::GetButton(InputAction::UISubmit));
  EXPECT_EQ(InputControlsHelper::GetAxis(InputAction::ZoomIn), 0.0f);
  // These two calls have no result to compare; the test is that they return normally with no map
  // set.
  InputControlsHelper::SetVibration(1.0f, 1.0f);
  InputControlsHelper::SetAllMapsEnabled(true);
}

TEST_F(InputControlsHelperTest, ForwardsToThePlayer) {
  InputMap map = SmallMap();
  InputControlsHelper::Init(&map);
  InputControlsHelper::SetMapsEnabled(true, InputCategory::UI);
  // Both keys are held, so the different answers below come from the enabled category and not from
  // the input.
  InputDeviceState state = KeysHeld({"Return", "Space"});
  state.joystickCount = 1;
  map.Update(state);
  EXPECT_TRUE(InputControlsHelper::GetButtonDown(InputAction::UISubmit));
  EXPECT_FALSE(InputControlsHelper::GetButton(InputAction::TogglePlay));
  EXPECT_EQ(InputControlsHelper::GetControllerType(), ControllerType::Keyboard);
  EXPECT_TRUE(InputControlsHelper::HasJoystickConnected());

  // Enabling and disabling act on the snapshot already taken: the answers change without another
  // Update.
  InputControlsHelper::SetAllMapsOfControllerTypeEnablement(ControllerType::Keyboard, false);
  EXPECT_FALSE(InputControlsHelper::GetButton(InputAction::UISubmit));
  InputControlsHelper::SetAllMapsEnabled(true);
  EXPECT_TRUE(InputControlsHelper::GetButton(InputAction::TogglePlay));
  // An empty snapshot releases Space. GetButtonUp is true because the update before it had the key
  // held.
  map.Update({});
  EXPECT_TRUE(InputControlsHelper::GetButtonUp(InputAction::TogglePlay));
}

TEST_F(InputControlsHelperTest, VibrationNeedsAJoystick) {
  InputMap map;
  InputControlsHelper::Init(&map);
  InputControlsHelper::SetVibration(0.5f, 0.2f);
  EXPECT_TRUE(map.TakeVibrationRequests().empty());

  InputDeviceState state;
  state.joystickCount = 2;
  // The joystick count reaches the map through Update, so the same request that was dropped above
  // is accepted after it.
  map.Update(state);
  InputControlsHelper::SetVibration(0.5f, 0.2f);
  InputControlsHelper::SetVibration(1.0f, 0.05f);
  // Requests queue in call order, the second not overwriting the first, and taking them empties
  // the queue.
  const std::vector<VibrationRequest> requests = map.TakeVibrationRequests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].motor, 0);
  EXPECT_EQ(requests[0].level, 0.5f);
  EXPECT_EQ(requests[0].duration, 0.2f);
  EXPECT_EQ(requests[1].level, 1.0f);
  EXPECT_TRUE(map.TakeVibrationRequests().empty());
}

// Pressing the first control of every binding of the shipped file reads its action, in its
// category only.
TEST(InputBindingsFile, DefaultFileBindsEveryActionOnBothDevices) {
  const InputBindings bindings = LoadGameInputBindings(kInputFile);
  for (const auto& [name, action] : InputActionNames()) {
    const InputActionId id = ActionId(action);
    for (BindingDevice device : {BindingDevice::Keyboard, BindingDevice::GameController}) {
      SCOPED_TRACE(testing::Message() << name << (device == BindingDevice::Keyboard ? " keyboard" : " controller"));
      const ActionBinding* found = nullptr;
      for (const ActionBinding& b : bindings.bindings) {
        if (b.action == id && b.device == device) found = &b;
      }
      // The pointer is dereferenced next, so a missing binding has to end the test here; the trace
      // names the action and device.
      ASSERT_NE(found, nullptr);
      // An axis action may be bound in the negative direction alone. With both lists empty, at(0)
      // throws instead of reading past the end.
      const std::string& control = found->positive.empty() ? found->negative.at(0) : found->positive.at(0);
      InputDeviceState state;
      if (device == BindingDevice::Keyboard) {
        state.keysHeld.insert(control);
      } else {  // held as a button and, for an axis, pushed fully its way
        state.controllerButtonsHeld.insert(control);
        // The sign is cut from the axis name and becomes the value: "-X" sets axis "X" to -1,
        // while "+X" and plain "X" set it to 1. The button set keeps the name with its sign.
        const bool signed_ = control.starts_with('+') || control.starts_with('-');
        state.controllerAxes[signed_ ? control.substr(1) : control] = control.starts_with('-') ? -1.0f : 1.0f;
      }
      // A new map for each binding keeps held controls and enabled categories from carrying over
      // to the next.
      InputMap map(bindings);
      // With everything off, the held control must read as nothing. Enabling just the binding's
      // own category then has to be enough to read it.
      map.SetAllMapsEnabled(false);
      map.Update(state);
      EXPECT_FALSE(map.GetButton(id));
      map.SetMapsEnabled(true, found->category);
      EXPECT_TRUE(map.GetButton(id));
      if (IsAxisAction(action)) {
        // The control may push either way, so the reading can be -1 or 1 and its size alone is
        // compared.
        EXPECT_EQ(std::abs(map.GetAxis(id)), 1.0f);
      }
    }
  }
  // No enabling call is made on this map, so this checks the state it starts in from the file's
  // bindings.
  const InputMap map(bindings);
  EXPECT_TRUE(map.IsMapEnabled(CategoryId(InputCategory::UI), BindingDevice::GameController));
}

}  // namespace
}  // namespace qm
