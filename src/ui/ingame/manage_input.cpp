// MapInputReader: the frame's touches, mouse, wheel, joystick and actions turned into pans,
// pinches, taps and double clicks for the in-game interface.

#include "ui/ingame/manage_input.h"

#include <array>
#include <cmath>

#include "engine/runtime/physics.h"
#include "input/input_controls_helper.h"

namespace qm {

// Each frame, ManageInput first settles whether input may be read at all, then sends the pointer
// through a chain of gesture tests in which the first match ends the chain, and afterwards applies
// wheel, stick, reset and Escape. The gestures share anchor positions, finger ids and the pan and
// zoom flags, which carry a drag or pinch from one frame to the next. A release that ends no pan
// becomes a tap, tested against the UI, then the collider layers, then the double click.
std::string MapAnimatedLayerName(CalendarSpecialEventTypeEnum event) {
  std::string name(map_input_names::kMapAnimatedLayerFormat);
  const std::string_view eventName = event == CalendarSpecialEventTypeEnum::Halloween ? "Halloween" : "Default";
  // The format has to contain {0}: without it find would return npos and replace would throw
  // std::out_of_range.
  name.replace(name.find("{0}"), 3, eventName);
  return name;
}

namespace {

Vec3 At(Vec2 p) { return {p.x, p.y, 0.0f}; }

float Distance(Vec3 a, Vec3 b) {
  const float dx = a.x - b.x;
  const float dy = a.y - b.y;
  return std::sqrt(dx * dx + dy * dy);
}

bool IsEnded(const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; }

// A screen offset in window pixels (+y down) as the camera reads it (+y up).
Vec3 CameraOffset(Vec3 from, Vec3 to) { return {from.x - to.x, to.y - from.y, 0.0f}; }

// The first action of `actions` pressed this frame, if any.
template <size_t N>
const InputAction* FirstPressed(const std::array<InputAction, N>& actions) {
  // The array order is the priority: when TogglePlay and Objective go down in the same frame, only
  // TogglePlay is returned.
  for (const InputAction& a : actions) {
    if (InputControlsHelper::GetButtonDown(a)) return &a;
  }
  return nullptr;
}

constexpr std::array kPausedActions{InputAction::CancelBackResume, InputAction::CancelBackQuit,
                                    InputAction::CancelManual};
constexpr std::array kMapActions{
    InputAction::TogglePlay,       InputAction::Objective,       InputAction::SelectPause,
    InputAction::CancelPause,      InputAction::SelectLocation,  InputAction::CancelLocation,
    InputAction::SummaryMoveRight, InputAction::SummaryMoveLeft, InputAction::SummaryRevenue,
    InputAction::SummaryRefused,   InputAction::SummaryOccupancy};

}  // namespace

void MapInputReader::ManageInput(IMapInputHandler& handler, const MapInputFrame& frame) {
  if (handler.GameIsPaused()) {
    if (handler.IsListeningToUserInput()) ManagePausedInput(handler, frame);
    return;
  }
  if (!handler.IsListeningToUserInput()) return;
  if (handler.TryPerformAwaitingAction()) return;

  if (frame.pointer != nullptr) {
    ManagePointer(handler, *frame.pointer, frame.unscaledTime);
    if (frame.pointer->wheel != 0.0f) {
      handler.ZoomCamera(frame.pointer->wheel * kScrollAxisPerNotch, settings_->CameraZoomSpeedMouse);
    }
  }

  // The camera's axes and reset, from a game controller's sticks and triggers or from the
  // keyboard's arrows, = and - (both bound in the input map; an idle device reads 0).
  const Vec3 v{-InputControlsHelper::GetAxis(InputAction::PanHorizontal),
               -InputControlsHelper::GetAxis(InputAction::PanVertical), 0.0f};
  // An idle stick has to skip the pan, since HandlePanCamera overwrites _isPanningOutOfBounds and
  // would replace the result of a drag still in progress. A stick has no release to wait for, so
  // the camera is brought back inside its bounds in the same frame.
  if (v.x * v.x + v.y * v.y > 0.0f) {
    HandlePanCamera(handler, v, settings_->CameraPanSpeedJoystick);
    if (_isPanningOutOfBounds) handler.RepanCameraInsideBounds();
  }
  const float zoom =
      InputControlsHelper::GetAxis(InputAction::ZoomIn) - InputControlsHelper::GetAxis(InputAction::ZoomOut);
  if (zoom != 0.0f) handler.ZoomCamera(zoom, settings_->CameraZoomSpeedJoystick);
  if (InputControlsHelper::GetButtonDown(InputAction::ResetCamera)) {
    handler.ResetCamera();
    return;
  }

  if (frame.escapePressed) handler.HandleEscape();
}

void MapInputReader::ManagePausedInput(IMapInputHandler& handler, const MapInputFrame& frame) {
  if (const InputAction* action = FirstPressed(kPausedActions)) handler.HandlePausedAction(*action);
  // An action may have resumed already; Escape then has nothing left to do.
  if (frame.escapePressed && handler.GameIsPaused() && handler.IsListeningToUserInput()) {
    handler.HandlePausedEscape();
  }
}

void MapInputReader::HandlePanCamera(IMapInputHandler& handler, Vec3 screenOffset, float speed) {
  float width = 1.0f;
  float height = 1.0f;
  // Without a usable viewport the divisors stay 1, which avoids a division by zero. With a
  // viewport 1920 pixels wide, 192 pixels become 0.1.
  if (render_ != nullptr && render_->viewport.width > 0 && render_->viewport.height > 0) {
    width = static_cast<float>(render_->viewport.width);
    height = static_cast<float>(render_->viewport.height);
  }
  _isPanningOutOfBounds = handler.PanCamera(Vec3{screenOffset.x / width, screenOffset.y / height, 0.0f}, speed);
}

void MapInputReader::ManagePointer(IMapInputHandler& handler, const PointerState& pointer, double now) {
  const std::vector<Touch>& touches = pointer.touches;
  const size_t n = touches.size();
  const Vec3 mouse = At(pointer.mousePosition);

  // a. Press: the mouse, or the first finger touching the screen.
  const bool pressed = pointer.Down(MouseButton::Left) || (n > 0 && touches[0].phase == TouchPhase::Began);
  // A press only stores anchors, since a tap, a drag or a pinch may follow. A second finger that
  // lands later gets its anchor in the pinch branch, where its id does not match.
  if (pressed) {
    if (n == 0) {
      _lastInputFirstPosition = mouse;
    } else {
      _lastInputFirstPosition = At(touches[0].position);
      _lastInputFirstFingerId = touches[0].fingerId;
      if (n >= 2) {
        _lastInputSecondPosition = At(touches[1].position);
        _lastInputSecondFingerId = touches[1].fingerId;
      }
    }
    return;
  }

  // b. Drag: the button held without touches, or one finger moving.
  if ((pointer.Held(MouseButton::Left) && n == 0) || (n == 1 && touches[0].phase == TouchPhase::Moved)) {
    Vec3 current = mouse;
    if (n == 1) {
      // An unknown finger restarts the drag from where it is: the distance to the anchor is then
      // 0, so the camera does not jump by the gap between two fingers.
      if (touches[0].fingerId != _lastInputFirstFingerId) {
        _lastInputFirstPosition = At(touches[0].position);
        _lastInputFirstFingerId = touches[0].fingerId;
      }
      current = At(touches[0].position);
    }
    // Until the threshold is passed the distance is measured from the press, so slow moves add up.
    // With a threshold of 10, a press at x 100 does nothing at 106, starts the pan at 112 without
    // moving the camera, and at 115 pans by 112 - 115 = -3.
    if (_wasCameraPanningLastFrame) {
      HandlePanCamera(handler, CameraOffset(_lastInputFirstPosition, current), settings_->CameraPanSpeed);
      _lastInputFirstPosition = current;
    } else if (Distance(current, _lastInputFirstPosition) > settings_->MinDistanceForPanning) {
      _lastInputFirstPosition = current;
      _wasCameraPanningLastFrame = true;
      // The zoom flag can still be set here: when one finger of a pinch lifts while the other
      // moves, the pinch branch takes that frame and the branch that ends a pinch is not reached.
      _wasCameraZoomingLastFrame = false;
    }
    return;
  }

  // c. Pinch: two fingers, at least one moving.
  if (n == 2 && (touches[0].phase == TouchPhase::Moved || touches[1].phase == TouchPhase::Moved)) {
    if (touches[0].fingerId != _lastInputFirstFingerId) {
      _lastInputFirstPosition = At(touches[0].position);
      _lastInputFirstFingerId = touches[0].fingerId;
    }
    if (touches[1].fingerId != _lastInputSecondFingerId) {
      _lastInputSecondPosition = At(touches[1].position);
      _lastInputSecondFingerId = touches[1].fingerId;
    }
    const Vec3 a = At(touches[0].position);
    const Vec3 b = At(touches[1].position);
    // Positive when the fingers move apart: from 200 to 230 pixels gives 30. Once a zoom runs, the
    // threshold no longer applies, so small and negative changes are passed on as well.
    const float d = Distance(a, b) - Distance(_lastInputFirstPosition, _lastInputSecondPosition);
    if (_wasCameraZoomingLastFrame || d > settings_->MinDistanceForZooming) {
      if (!_wasCameraZoomingLastFrame) {
        _wasCameraPanningLastFrame = false;
        _wasCameraZoomingLastFrame = true;
      }
      handler.ZoomCamera(d, settings_->CameraZoomSpeedTouch);
      _lastInputFirstPosition = a;
      _lastInputSecondPosition = b;
    }
    return;
  }

  // d. Release: the mouse button, or the only finger lifted.
  if (pointer.Up(MouseButton::Left) || (n == 1 && IsEnded(touches[0]))) {
    const Vec3 point = n > 0 ? At(touches[0].position) : mouse;
    bool resetCamera = false;
    if (_wasCameraPanningLastFrame) {
      // Only the finger the drag follows ends the pan. The camera may stay out of bounds while it
      // is dragged and is brought back at this release.
      if (n == 0 || touches[0].fingerId == _lastInputFirstFingerId) {
        _wasCameraPanningLastFrame = false;
        if (_isPanningOutOfBounds) handler.RepanCameraInsideBounds();
      }
    } else {
      resetCamera = HandleTap(handler, point.xy(), now);
    }
    if (!resetCamera) _lastInputUpPosition = point;
    return;
  }

  const bool twoWithOneEnded = n == 2 && (IsEnded(touches[0]) || IsEnded(touches[1]));
  // e. The named actions.
  if (!twoWithOneEnded) {
    ReadMapActions(handler);
    return;
  }
  // f. One finger of a pinch lifted: the other one goes on as a drag from where it is.
  if (_wasCameraZoomingLastFrame) {
    // Clearing both flags makes the remaining finger pass the panning threshold again before the
    // camera moves.
    _wasCameraPanningLastFrame = false;
    _wasCameraZoomingLastFrame = false;
    const Touch& remaining = IsEnded(touches[0]) ? touches[1] : touches[0];
    _lastInputFirstPosition = At(remaining.position);
    _lastInputFirstFingerId = remaining.fingerId;
  }
}

void MapInputReader::ReadMapActions(IMapInputHandler& handler) {
  if (const InputAction* action = FirstPressed(kMapActions)) handler.HandleMapAction(*action);
}

bool MapInputReader::HandleTap(IMapInputHandler& handler, Vec2 screenPoint, double now) {
  if (handler.IsScreenPointOverUI(screenPoint)) return false;
  const Vec2 world = render_ != nullptr ? render_->camera.ScreenToWorld(screenPoint, render_->viewport) : screenPoint;
  if (physics_ != nullptr) {
    // The layers are tried in this order, so an area on InGameUI wins over one on Default at the
    // same point, and a hit on either ends the tap before the double click is looked at.
    if (Collider2D* hit = physics_->OverlapPoint(world, map_input_names::kInGameUILayer)) {
      handler.HandleColliderHitInput(*hit);
      return false;
    }
    if (Collider2D* hit = physics_->OverlapPoint(world, map_input_names::kDefaultLayer)) {
      handler.HandleColliderHitInput(*hit);
      return false;
    }
    if (handler.HasMapAnimatedSequence()) {
      const std::string layer = MapAnimatedLayerName(handler.CalendarSpecialEvent());
      // A hit on this layer does not return: the tap still goes through the double-click test and
      // can reach HandleEmptyMapTap.
      if (Collider2D* hit = physics_->OverlapPoint(world, layer)) handler.HandleMapSpecialColliderHitInput(*hit);
    }
  }
  if (settings_->DoubleClickToResetCamera) {
    const float nowSeconds = static_cast<float>(now);
    const float maxDuration = settings_->MaxDurationBetweenClicksForDoubleClick;
    // The last test covers the start of the application, when _lastClickTime is still 0: with a
    // limit of 0.3 s, a first click at 0.2 s would otherwise pass as the second of a pair.
    if (Distance(At(screenPoint), _lastInputUpPosition) < settings_->MaxDistanceBetweenClicksForDoubleClick &&
        nowSeconds - _lastClickTime < maxDuration && nowSeconds > maxDuration) {
      handler.ResetCamera();
      return true;
    }
    _lastClickTime = nowSeconds;
  }
  handler.HandleEmptyMapTap();
  return false;
}

}  // namespace qm
