#pragma once

// The input map: keyboard and game-controller input reaches the game only as named actions,
// bound in categories of maps that each screen enables or disables.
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

enum class InputAction : int32_t {
  UIHorizontal = 4,
  UIVertical = 5,
  UISubmit = 6,
  UICancel = 7,
  UIMenu = 9,
  UISectionLeft = 10,
  UISectionRight = 11,
  UIToggleSection = 12,
  TogglePlay = 13,
  Objective = 14,
  SelectPause = 15,
  SummaryMoveLeft = 16,
  SummaryMoveRight = 17,
  SummaryRevenue = 18,
  SummaryRefused = 19,
  SummaryOccupancy = 20,
  SelectLocation = 21,
  CancelPause = 22,
  CancelBackResume = 23,
  CancelManual = 24,
  CancelBackQuit = 25,
  SectionExit = 26,
  SectionResume = 27,
  CancelLocation = 28,
  PanHorizontal = 29,
  PanVertical = 30,
  ZoomIn = 31,
  ZoomOut = 32,
  ResetCamera = 33,
  ManualSectionLeft = 34,
  ManualSectionRight = 35,
};

enum class InputCategory : int32_t {
  Default = 0,
  UI = 1,
  IG_Default = 2,
  IG_PauseMenu = 3,
  IG_UIDefault = 4,
  IG_UIManual = 5,
  IG_UIBackResumable = 7,
  IG_UIBackNotResumable = 8,
  IG_LocationNavigation = 9,
};

// The kind of the last active controller; Custom when no controller was active yet.
enum class ControllerType : int32_t { Keyboard = 0, Mouse = 1, Joystick = 2, Custom = 20 };

// The devices that carry bindings.
enum class BindingDevice : int32_t { Keyboard = 0, GameController = 1 };

// Every action and category with its name, in identifier order.
std::span<const std::pair<std::string_view, InputAction>> InputActionNames();
std::span<const std::pair<std::string_view, InputCategory>> InputCategoryNames();
std::string_view NameOf(InputAction action);
std::string_view NameOf(InputCategory category);
std::optional<InputAction> InputActionFromName(std::string_view name);
std::optional<InputCategory> InputCategoryFromName(std::string_view name);

// UIHorizontal, UIVertical, PanHorizontal, PanVertical, ZoomIn and ZoomOut are read as axes
// (+1 right and up for the first two), the others as buttons.
bool IsAxisAction(InputAction action);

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
  InputAction action = InputAction::UISubmit;
  InputCategory category = InputCategory::Default;
  BindingDevice device = BindingDevice::Keyboard;
  std::vector<std::string> positive;
  std::vector<std::string> negative;
};

struct InputBindings {
  std::vector<ActionBinding> bindings;
  std::vector<InputCategory> enabledAtStart;  // on both devices
  float deadZone = 0.2f;
};

// Reads assets/input.json (the format is described in input_map.cpp, above the loader).
// Throws json::DataError naming the file, the JSON pointer and the problem.
InputBindings LoadInputBindings(const std::filesystem::path& file);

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
  InputMap() = default;  // nothing bound, every map disabled
  explicit InputMap(const InputBindings& bindings);

  // Adds controls to an action in a category on a device; the map stays as enabled as it was.
  void Bind(const ActionBinding& binding);
  float deadZone() const { return _deadZone; }
  void SetDeadZone(float deadZone) { _deadZone = deadZone; }

  // Starts a frame with what the devices report now.
  void Update(const InputDeviceState& state);

  // Reads over the enabled maps. Down and Up are the frame's transitions: a map that is
  // switched on while its control is held does not report Down.
  bool GetButton(InputAction action) const;
  bool GetButtonDown(InputAction action) const;
  bool GetButtonUp(InputAction action) const;
  float GetAxis(InputAction action) const;

  void SetMapsEnabled(bool state, InputCategory category);  // on both devices
  void SetAllMapsEnabled(bool state);
  // Keyboard and Joystick switch every map of their device; Mouse and Custom have none.
  void SetAllMapsOfControllerTypeEnabled(ControllerType type, bool state);
  bool IsMapEnabled(InputCategory category, BindingDevice device) const;

  ControllerType lastActiveControllerType() const { return _lastActive; }
  int32_t joystickCount() const { return _joystickCount; }

  void RequestVibration(VibrationRequest request);
  // The requests since the last call, oldest first.
  std::vector<VibrationRequest> TakeVibrationRequests();

 private:
  struct MapKey {
    InputCategory category;
    BindingDevice device;
    auto operator<=>(const MapKey&) const = default;
  };
  struct ActionState {
    ActionBinding binding;
    float now = 0.0f;
    float previous = 0.0f;
  };

  float ReadControl(BindingDevice device, std::string_view name) const;
  float Evaluate(const ActionBinding& binding) const;
  template <class F>
  bool AnyEnabled(InputAction action, F&& test) const;

  std::map<InputAction, std::vector<ActionState>> _actions;
  std::set<MapKey> _enabled;
  float _deadZone = 0.2f;
  InputDeviceState _state;
  InputDeviceState _previousState;
  ControllerType _lastActive = ControllerType::Custom;
  int32_t _joystickCount = 0;
  std::vector<VibrationRequest> _vibrations;
};

}  // namespace qm
