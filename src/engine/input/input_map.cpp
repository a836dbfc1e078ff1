// The input map: binding actions per category and device, reading keys, buttons and axes from the
// frame's device state, button transitions, enabling categories, and the reader of the bindings
// file.

#include "engine/input/input_map.h"

#include <algorithm>
#include <cmath>

#include "util/json_read.h"

namespace qm {
namespace {

constexpr std::string_view kControllerButtons[] = {"a",
                                                   "b",
                                                   "x",
                                                   "y",
                                                   "back",
                                                   "guide",
                                                   "start",
                                                   "leftstick",
                                                   "rightstick",
                                                   "leftshoulder",
                                                   "rightshoulder",
                                                   "dpup",
                                                   "dpdown",
                                                   "dpleft",
                                                   "dpright"};
constexpr std::string_view kControllerAxes[] = {"leftx", "lefty", "rightx", "righty", "lefttrigger", "righttrigger"};

bool Contains(std::span<const std::string_view> names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

constexpr float kPressed = 0.5f;  // a control counts as pressed from this value on

}  // namespace

bool InputNames::IsAxis(InputActionId action) const {
  return std::find(axes.begin(), axes.end(), action) != axes.end();
}

bool IsControllerControlName(std::string_view name) {
  if (Contains(kControllerButtons, name) || Contains(kControllerAxes, name)) return true;
  return (name.starts_with('+') || name.starts_with('-')) && Contains(kControllerAxes, name.substr(1));
}

// ---- InputMap ------------------------------------------------------------------------------

InputMap::InputMap(const InputNames& names) : _names(names) {
  for (const auto& entry : names.categories) _categories.push_back(entry.second);
}

InputMap::InputMap(const InputBindings& bindings) : InputMap(bindings.names) {
  _deadZone = bindings.deadZone;
  for (const ActionBinding& binding : bindings.bindings) Bind(binding);
  for (InputCategoryId category : bindings.enabledAtStart) SetMapsEnabled(true, category);
}

void InputMap::Bind(const ActionBinding& binding) {
  if (std::find(_categories.begin(), _categories.end(), binding.category) == _categories.end()) {
    _categories.push_back(binding.category);
  }
  std::vector<ActionState>& states = _actions[binding.action];
  for (ActionState& s : states) {
    if (s.binding.category == binding.category && s.binding.device == binding.device) {
      s.binding.positive.insert(s.binding.positive.end(), binding.positive.begin(), binding.positive.end());
      s.binding.negative.insert(s.binding.negative.end(), binding.negative.begin(), binding.negative.end());
      return;
    }
  }
  states.push_back(ActionState{binding, _names.IsAxis(binding.action), 0.0f, 0.0f});
}

float InputMap::ReadControl(BindingDevice device, std::string_view name) const {
  if (device == BindingDevice::Keyboard) return _state.keysHeld.contains(name) ? 1.0f : 0.0f;
  if (_state.controllerButtonsHeld.contains(name)) return 1.0f;
  int sign = 0;
  if (name.starts_with('+') || name.starts_with('-')) {
    sign = name.front() == '+' ? 1 : -1;
    name.remove_prefix(1);
  }
  const auto it = _state.controllerAxes.find(name);
  if (it == _state.controllerAxes.end()) return 0.0f;
  float v = std::clamp(it->second, -1.0f, 1.0f);
  if (std::fabs(v) < _deadZone) v = 0.0f;
  if (sign == 0) return v;
  return std::max(0.0f, v * static_cast<float>(sign));
}

float InputMap::Evaluate(const ActionState& state) const {
  const ActionBinding& binding = state.binding;
  if (!state.axis) {
    for (const std::string& name : binding.positive) {
      if (ReadControl(binding.device, name) >= kPressed) return 1.0f;
    }
    return 0.0f;
  }
  float sum = 0.0f;
  for (const std::string& name : binding.positive) sum += ReadControl(binding.device, name);
  for (const std::string& name : binding.negative) sum -= ReadControl(binding.device, name);
  return std::clamp(sum, -1.0f, 1.0f);
}

void InputMap::Update(const InputDeviceState& state) {
  _previousState = std::move(_state);
  _state = state;
  _joystickCount = state.joystickCount;
  for (auto& [action, states] : _actions) {
    for (ActionState& s : states) {
      s.previous = s.now;
      s.now = Evaluate(s);
    }
  }

  // The last active controller is the one with new activity this frame; when several have
  // some, the game controller wins over the keyboard, the keyboard over the mouse.
  const auto anyNew = [](const auto& now, const auto& before) {
    return std::any_of(now.begin(), now.end(), [&](const auto& name) { return !before.contains(name); });
  };
  const auto outside = [this](const std::map<std::string, float, std::less<>>& axes, const std::string& name) {
    const auto it = axes.find(name);
    return it != axes.end() && std::fabs(it->second) >= _deadZone && it->second != 0.0f;
  };
  bool joystick = anyNew(_state.controllerButtonsHeld, _previousState.controllerButtonsHeld);
  for (const auto& [name, value] : _state.controllerAxes) {
    if (outside(_state.controllerAxes, name) && !outside(_previousState.controllerAxes, name)) joystick = true;
  }
  if (joystick) {
    _lastActive = ControllerType::Joystick;
  } else if (anyNew(_state.keysHeld, _previousState.keysHeld)) {
    _lastActive = ControllerType::Keyboard;
  } else if (_state.mouseMoved || _state.mouseWheel != 0.0f ||
             (_state.mouseButtonHeld && !_previousState.mouseButtonHeld)) {
    _lastActive = ControllerType::Mouse;
  }
}

template <class F>
bool InputMap::AnyEnabled(InputActionId action, F&& test) const {
  const auto it = _actions.find(action);
  if (it == _actions.end()) return false;
  for (const ActionState& s : it->second) {
    if (IsMapEnabled(s.binding.category, s.binding.device) && test(s)) return true;
  }
  return false;
}

bool InputMap::GetButton(InputActionId action) const {
  return AnyEnabled(action, [](const ActionState& s) { return s.now != 0.0f; });
}

// Down and Up look at the action as a whole: a second control joining a held one, or one of
// two held controls letting go, is no transition.
bool InputMap::GetButtonDown(InputActionId action) const {
  return GetButton(action) && !AnyEnabled(action, [](const ActionState& s) { return s.previous != 0.0f; });
}

bool InputMap::GetButtonUp(InputActionId action) const {
  return !GetButton(action) && AnyEnabled(action, [](const ActionState& s) { return s.previous != 0.0f; });
}

float InputMap::GetAxis(InputActionId action) const {
  const auto it = _actions.find(action);
  if (it == _actions.end()) return 0.0f;
  float best = 0.0f;
  for (const ActionState& s : it->second) {
    if (IsMapEnabled(s.binding.category, s.binding.device) && std::fabs(s.now) > std::fabs(best)) best = s.now;
  }
  return best;
}

void InputMap::SetMapsEnabled(bool state, InputCategoryId category) {
  for (BindingDevice device : {BindingDevice::Keyboard, BindingDevice::GameController}) {
    if (state) {
      _enabled.insert(MapKey{category, device});
    } else {
      _enabled.erase(MapKey{category, device});
    }
  }
}

void InputMap::SetAllMapsEnabled(bool state) {
  for (InputCategoryId category : _categories) SetMapsEnabled(state, category);
}

void InputMap::SetAllMapsOfControllerTypeEnabled(ControllerType type, bool state) {
  BindingDevice device;
  if (type == ControllerType::Keyboard) {
    device = BindingDevice::Keyboard;
  } else if (type == ControllerType::Joystick) {
    device = BindingDevice::GameController;
  } else {
    return;
  }
  for (InputCategoryId category : _categories) {
    if (state) {
      _enabled.insert(MapKey{category, device});
    } else {
      _enabled.erase(MapKey{category, device});
    }
  }
}

bool InputMap::IsMapEnabled(InputCategoryId category, BindingDevice device) const {
  return _enabled.contains(MapKey{category, device});
}

void InputMap::RequestVibration(VibrationRequest request) { _vibrations.push_back(request); }

std::vector<VibrationRequest> InputMap::TakeVibrationRequests() {
  std::vector<VibrationRequest> out;
  out.swap(_vibrations);
  return out;
}

// ---- The bindings file -----------------------------------------------------------------------
//
// The bindings of every named action, one entry per action under its name (the game's
// assets/input.json, for example):
//
//   {
//     "deadZone": 0.2,                           optional; controller axes below it read 0
//     "enabledAtStart": ["Menu", "Play"],        optional; categories switched on at start
//     "actions": {
//       "Submit": { "category": "Menu", "keyboard": ["Return", "Space"], "controller": ["a"] },
//       "Pan": { "category": "Play",
//                "keyboard": { "positive": ["D"], "negative": ["A"] },
//                "controller": { "positive": ["leftx", "dpright"], "negative": ["dpleft"] } },
//       ...
//     }
//   }
//
// Every named action has to be given, under its exact name, with the category whose maps carry
// it. "keyboard" and "controller" are each optional (nothing bound when absent). A button action
// binds a list of controls, any of which presses it; an axis action (one of the names' axes)
// binds an object with "positive" and "negative" lists (each optional). Keyboard controls are
// key names as the keyboard backend reports them ("Return", "Escape", "Left", "W"); controller
// controls are game-controller button and axis names, an
// axis optionally signed for one half of it ("a", "dpup", "leftx", "-lefty", "righttrigger").
// The controller's "lefty" and "righty" grow downwards.

namespace {

std::vector<std::string> ReadControls(const json::Document& doc, const json::Value& v, BindingDevice device) {
  std::vector<std::string> out;
  for (const json::Value& item : json::ReadArray(doc, v)) {
    std::string name = json::ReadString(doc, item);
    if (name.empty()) doc.Fail(item, "expected a control name, found an empty text");
    if (device == BindingDevice::GameController && !IsControllerControlName(name)) {
      doc.Fail(item, "unknown controller control \"" + name + "\"");
    }
    out.push_back(std::move(name));
  }
  return out;
}

void ReadDevice(const json::Document& doc, const json::Value* v, ActionBinding binding, InputBindings& out) {
  if (v == nullptr) return;
  if (out.names.IsAxis(binding.action)) {
    json::ObjectReader r(doc, *v);
    if (const json::Value* p = r.Optional("positive")) binding.positive = ReadControls(doc, *p, binding.device);
    if (const json::Value* n = r.Optional("negative")) binding.negative = ReadControls(doc, *n, binding.device);
    r.Finish();
  } else {
    if (!v->isArray()) doc.Fail(*v, "expected an array of controls for a button action");
    binding.positive = ReadControls(doc, *v, binding.device);
  }
  out.bindings.push_back(std::move(binding));
}

}  // namespace

InputBindings LoadInputBindings(const std::filesystem::path& file, const InputNames& names) {
  const json::Document doc = json::Document::Load(file);
  InputBindings out;
  out.names = names;
  json::ObjectReader root(doc, doc.root());
  if (const json::Value* dz = root.Optional("deadZone")) {
    out.deadZone = json::ReadFloat(doc, *dz);
    if (out.deadZone < 0.0f || out.deadZone >= 1.0f) doc.Fail(*dz, "expected a dead zone from 0 to below 1");
  }
  if (const json::Value* start = root.Optional("enabledAtStart")) {
    for (const json::Value& c : json::ReadArray(doc, *start)) {
      out.enabledAtStart.push_back(json::ReadEnum(doc, c, "input category", names.categories));
    }
  } else {
    for (const auto& entry : names.categories) out.enabledAtStart.push_back(entry.second);
  }
  const json::Value& actionsV = root.Required("actions");
  root.Finish();

  json::ObjectReader actions(doc, actionsV);
  for (const auto& [name, action] : names.actions) {
    const json::Value& entryV = actions.Required(name);
    json::ObjectReader entry(doc, entryV);
    ActionBinding binding;
    binding.action = action;
    binding.category = json::ReadEnum(doc, entry.Required("category"), "input category", names.categories);
    const json::Value* keyboard = entry.Optional("keyboard");
    const json::Value* controller = entry.Optional("controller");
    entry.Finish();
    binding.device = BindingDevice::Keyboard;
    ReadDevice(doc, keyboard, binding, out);
    binding.device = BindingDevice::GameController;
    ReadDevice(doc, controller, binding, out);
  }
  actions.Finish();
  return out;
}

}  // namespace qm
