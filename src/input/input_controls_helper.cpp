// The game's one door to the input map of player 0.

#include "input/input_controls_helper.h"

namespace qm {

// Forwards input reads, map switches and vibration to a single InputMap held in a static pointer,
// translating the game's enums to the map's ids on the way. Init only stores the pointer and takes
// no ownership, so the map has to outlive its use here or be detached with Init(nullptr). Each
// call tests the pointer first.
InputMap* InputControlsHelper::_player = nullptr;

void InputControlsHelper::Init(InputMap* player) { _player = player; }

bool InputControlsHelper::HasJoystickConnected() { return _player != nullptr && _player->joystickCount() > 0; }

ControllerType InputControlsHelper::GetControllerType() {
  return _player != nullptr ? _player->lastActiveControllerType() : ControllerType::Custom;
}

void InputControlsHelper::SetVibration(float motorLevel, float duration) {
  // This test also covers a null _player, which is why the next line can dereference it without a
  // test of its own.
  if (!HasJoystickConnected()) return;
  _player->RequestVibration(VibrationRequest{0, motorLevel, duration});
}

bool InputControlsHelper::GetButton(InputAction action) {
  return _player != nullptr && _player->GetButton(ActionId(action));
}

bool InputControlsHelper::GetButtonDown(InputAction action) {
  return _player != nullptr && _player->GetButtonDown(ActionId(action));
}

bool InputControlsHelper::GetButtonUp(InputAction action) {
  return _player != nullptr && _player->GetButtonUp(ActionId(action));
}

float InputControlsHelper::GetAxis(InputAction action) {
  return _player != nullptr ? _player->GetAxis(ActionId(action)) : 0.0f;
}

void InputControlsHelper::SetMapsEnabled(bool state, InputCategory categoryId) {
  // A switch made while no map is attached is dropped and not replayed by a later Init.
  if (_player != nullptr) _player->SetMapsEnabled(state, CategoryId(categoryId));
}

void InputControlsHelper::SetAllMapsEnabled(bool state) {
  if (_player != nullptr) _player->SetAllMapsEnabled(state);
}

void InputControlsHelper::SetAllMapsOfControllerTypeEnablement(ControllerType controllerType, bool isEnable) {
  if (_player != nullptr) _player->SetAllMapsOfControllerTypeEnabled(controllerType, isEnable);
}

}  // namespace qm
