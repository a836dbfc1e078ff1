#pragma once

// The game's one door to the input map: every screen reads its actions and switches its
// categories here, on the input of player 0, which Init() takes at start-up. Before Init() (or
// after Init(nullptr)) every read is idle: no button, axes 0, no joystick, controller type
// Custom.

#include <cstdint>

#include "engine/input/input_map.h"
#include "input/input_actions.h"

namespace qm {

class InputControlsHelper {
 public:
  InputControlsHelper() = delete;

  static void Init(InputMap* player);

  static bool HasJoystickConnected();
  // Keyboard, Mouse or Joystick as last active; Custom when none was active yet.
  static ControllerType GetControllerType();
  // Motor 0 of every connected controller that can vibrate runs at `motorLevel` for `duration`
  // seconds. Nothing without a joystick.
  static void SetVibration(float motorLevel, float duration);

  static bool GetButton(InputAction action);
  static bool GetButtonDown(InputAction action);
  static bool GetButtonUp(InputAction action);
  static float GetAxis(InputAction action);

  static void SetMapsEnabled(bool state, InputCategory categoryId);
  static void SetAllMapsEnabled(bool state);
  static void SetAllMapsOfControllerTypeEnablement(ControllerType controllerType, bool isEnable);

 private:
  static InputMap* _player;
};

}  // namespace qm
