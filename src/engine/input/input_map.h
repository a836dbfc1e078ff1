#pragma once

// The input map: keyboard and game-controller input reaches its user only as actions, bound in
// categories of maps that each screen enables or disables. Actions and categories are integer
// ids that the user defines, with the names its bindings file uses for them.
//
// The map works over device-neutral inputs that a backend feeds once per frame
// (InputDeviceState): keys by their names ("Return", "Space", "Left", "A"), mouse activity, and
// game-controller buttons and axes by their game-controller names ("a", "dpup", "leftx",
// "righttrigger"). Each action is bound per category and per bound device (keyboard, game
// controller); a read looks only at the maps that are enabled at the moment of the read.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qm {

// Actions and categories are the user's plain integer ids; the map gives them no meaning.
using InputActionId = int32_t;
using InputCategoryId = int32_t;

// The kind of the last active controller; Custom when no controller was active yet.
enum class ControllerType : int32_t { Keyboard = 0, Mouse = 1, Joystick = 2, Custom = 20 };

// The devices that carry bindings.
enum class BindingDevice : int32_t { Keyboard = 0, GameController = 1 };

// The names of a user's actions and categories, as the bindings file gives them, and which
// actions are read as axes (the others are buttons). The tables are not copied by InputNames:
// they have to outlive it (static tables, as a rule).
struct InputNames {
  std::span<const std::pair<std::string_view, InputActionId>> actions;  // every action, in file order
  std::span<const std::pair<std::string_view, InputCategoryId>> categories;
  std::span<const InputActionId> axes;

  bool IsAxis(InputActionId action) const;
};

// Game-controller control names: a button ("a", "b", "x", "y", "back", "guide", "start",
// "leftstick", "rightstick", "leftshoulder", "rightshoulder", "dpup", "dpdown", "dpleft",
// "dpright"), an axis ("leftx", "lefty", "rightx", "righty", "lefttrigger", "righttrigger"), or an
// axis with a sign ("+leftx", "-lefty") for one half of it.
bool IsControllerControlName(std::string_view name);

// What the devices report in one frame.
struct InputDeviceState {
  std::set<std::string, std::less<>> keysHeld;
  std::set<std::string, std::less<>> controllerButtonsHeld;  // over every connected controller
  std::map<std::string, float, std::less<>> controllerAxes;  // in [-1, 1]; absent reads as 0
  bool mouseMoved = false;
  bool mouseButtonHeld = false;
  float mouseWheel = 0.0f;
  int32_t joystickCount = 0;
};

// The controls bound to one action in one category on one device. A button action is pressed
// while any of `positive` is; an axis action reads the sum of `positive` minus the sum of
// `negative`, clamped to [-1, 1]. Keys and buttons read 1 while held; an axis reads its value
// (0 inside the dead zone), a signed axis its half ("-lefty" is 1 with the stick fully up).
struct ActionBinding {
  InputActionId action = 0;
  InputCategoryId category = 0;
  BindingDevice device = BindingDevice::Keyboard;
  std::vector<std::string> positive;
  std::vector<std::string> negative;
};

struct InputBindings {
  InputNames names;  // the actions read as axes, and the categories SetAllMapsEnabled switches
  std::vector<ActionBinding> bindings;
  std::vector<InputCategoryId> enabledAtStart;  // on both devices
  float deadZone = 0.2f;
};

// Reads a bindings file of the actions and categories named in `names` (the format is described
// in input_map.cpp, above the loader). Throws json::DataError naming the file, the JSON pointer
// and the problem.
InputBindings LoadInputBindings(const std::filesystem::path& file, const InputNames& names);

// A request for the backend: on every connected controller that can vibrate, run `motor` at
// `level` (0 to 1) for `duration` seconds.
struct VibrationRequest {
  int32_t motor = 0;
  float level = 0.0f;
  float duration = 0.0f;
};

// The input of one player.
class InputMap {
 public:
  InputMap() = default;                        // nothing bound, no names (every action a button), every map disabled
  explicit InputMap(const InputNames& names);  // nothing bound, every map disabled
  explicit InputMap(const InputBindings& bindings);

  // Adds controls to an action in a category on a device; the map stays as enabled as it was.
  // The category joins those that SetAllMapsEnabled switches.
  void Bind(const ActionBinding& binding);
  float deadZone() const { return _deadZone; }
  void SetDeadZone(float deadZone) { _deadZone = deadZone; }

  // Starts a frame with what the devices report now.
  void Update(const InputDeviceState& state);

  // Reads over the enabled maps. Down and Up are the frame's transitions: a map that is
  // switched on while its control is held does not report Down.
  bool GetButton(InputActionId action) const;
  bool GetButtonDown(InputActionId action) const;
  bool GetButtonUp(InputActionId action) const;
  float GetAxis(InputActionId action) const;

  void SetMapsEnabled(bool state, InputCategoryId category);  // on both devices
  // Every named category, and every category bound since.
  void SetAllMapsEnabled(bool state);
  // Keyboard and Joystick switch every map of their device; Mouse and Custom have none.
  void SetAllMapsOfControllerTypeEnabled(ControllerType type, bool state);
  bool IsMapEnabled(InputCategoryId category, BindingDevice device) const;

  ControllerType lastActiveControllerType() const { return _lastActive; }
  int32_t joystickCount() const { return _joystickCount; }

  void RequestVibration(VibrationRequest request);
  // The requests since the last call, oldest first.
  std::vector<VibrationRequest> TakeVibrationRequests();

 private:
  struct MapKey {
    InputCategoryId category;
    BindingDevice device;
    auto operator<=>(const MapKey&) const = default;
  };
  struct ActionState {
    ActionBinding binding;
    bool axis = false;
    float now = 0.0f;
    float previous = 0.0f;
  };

  float ReadControl(BindingDevice device, std::string_view name) const;
  float Evaluate(const ActionState& state) const;
  template <class F>
  bool AnyEnabled(InputActionId action, F&& test) const;

  InputNames _names;
  std::vector<InputCategoryId> _categories;  // the named ones, then those bound since
  std::map<InputActionId, std::vector<ActionState>> _actions;
  std::set<MapKey> _enabled;
  float _deadZone = 0.2f;
  InputDeviceState _state;
  InputDeviceState _previousState;
  ControllerType _lastActive = ControllerType::Custom;
  int32_t _joystickCount = 0;
  std::vector<VibrationRequest> _vibrations;
};

}  // namespace qm
