#pragma once

// The map's per-frame input: touches, the mouse, the wheel, the Escape key, the joystick axes
// and the named actions of the input map. It recognises drags (camera pan), two-finger pinches
// (camera zoom), taps and double clicks, aims a tap at the map's interactable areas by physics
// layer, and hands what it recognised to the in-game interface (IMapInputHandler).

#include <cstdint>
#include <string>
#include <string_view>

#include "config/configs.h"
#include "config/enums.h"
#include "engine/draw/render.h"
#include "engine/input/pointer.h"
#include "engine/runtime/math.h"
#include "input/input_actions.h"

namespace qm {

class Collider2D;
class PhysicsWorld;

// Layer and object names the map's tap relies on.
namespace map_input_names {
inline constexpr std::string_view kInGameUILayer = "InGameUI";
inline constexpr std::string_view kDefaultLayer = "Default";
// The layer of the map special of a calendar event: "MapAnimated_Default", "MapAnimated_Halloween".
inline constexpr std::string_view kMapAnimatedLayerFormat = "MapAnimated_{0}";
inline constexpr std::string_view kShopArea = "ShopInteractableArea";
inline constexpr std::string_view kInfluencerArea = "InfluencerInteractableArea";
inline constexpr std::string_view kEmitterArea = "EmitterInteractableArea";
inline constexpr std::string_view kBrowserItemArea = "BrowserItemInteractableArea";
inline constexpr std::string_view kBrowserActionArea = "BrowserActionInteractableArea";
inline constexpr std::string_view kLightArea = "LightInteractableArea";
}  // namespace map_input_names

std::string MapAnimatedLayerName(CalendarSpecialEventTypeEnum event);

// What the input reader asks of and tells the in-game interface.
class IMapInputHandler {
 public:
  virtual ~IMapInputHandler() = default;

  virtual bool GameIsPaused() const = 0;
  virtual bool IsListeningToUserInput() const = 0;

  // While paused: one of CancelBackResume, CancelBackQuit, CancelManual was pressed.
  virtual void HandlePausedAction(InputAction action) = 0;
  // While paused: Escape was pressed (resume from the manual or the resumable back panel).
  virtual void HandlePausedEscape() = 0;

  // Whether an awaiting action was paid and performed since the last frame; when true, no
  // other input is read this frame.
  virtual bool TryPerformAwaitingAction() = 0;

  // One of TogglePlay, Objective, SelectPause, CancelPause, SelectLocation, CancelLocation,
  // SummaryMoveRight, SummaryMoveLeft, SummaryRevenue, SummaryRefused, SummaryOccupancy was
  // pressed (the first of them in that order).
  virtual void HandleMapAction(InputAction action) = 0;

  // The game view's camera. `offsetPosition` is in viewport units (fractions of the screen,
  // +y up); PanCamera returns whether the camera went out of its bounds.
  virtual bool PanCamera(Vec3 offsetPosition, float speed) = 0;
  virtual void ZoomCamera(float offset, float speed) = 0;
  virtual void RepanCameraInsideBounds() = 0;
  virtual void ResetCamera() = 0;

  // A tap on the interface canvas is not a tap on the map.
  virtual bool IsScreenPointOverUI(Vec2 screenPosition) const = 0;
  // A collider hit by a tap on the "InGameUI" or "Default" layer.
  virtual void HandleColliderHitInput(Collider2D& collider) = 0;
  // The map special's sequence: whether there is one, the calendar event it belongs to, and a
  // tap on its layer.
  virtual bool HasMapAnimatedSequence() const = 0;
  virtual CalendarSpecialEventTypeEnum CalendarSpecialEvent() const = 0;
  virtual void HandleMapSpecialColliderHitInput(Collider2D& collider) = 0;
  // A tap on empty map: close any open browser and go back to the default navigation.
  virtual void HandleEmptyMapTap() = 0;

  // Escape pressed while playing: close what is open (a browser, the pause-button selection),
  // else the back panel.
  virtual void HandleEscape() = 0;
};

// A mouse wheel notch as the camera's zoom reads it: the scroll axis moves a tenth per notch,
// and touchpads send fractions of a notch for smooth zooming.
inline constexpr float kScrollAxisPerNotch = 0.1f;

// One frame's raw input besides the named actions (read through InputControlsHelper).
struct MapInputFrame {
  const PointerState* pointer = nullptr;  // nullptr: no pointer this frame
  bool escapePressed = false;             // the key went down this frame: a press acts once, on its way down
  double unscaledTime = 0.0;              // real seconds since the application started
};

// The gesture state of the map (kept by the in-game interface) and the reader of one frame.
class MapInputReader {
 public:
  // `render` gives the camera and the viewport (screen to world, pixels to viewport units);
  // `physics` the colliders of the taps.
  MapInputReader(const SettingsSO& settings, const RenderSettings* render, const PhysicsWorld* physics)
      : settings_(&settings), render_(render), physics_(physics) {}

  // Reads one frame: the paused case, then gestures, wheel, joystick and Escape.
  void ManageInput(IMapInputHandler& handler, const MapInputFrame& frame);

  // The camera calls, keeping the out-of-bounds state of the last pan. `screenOffset` is in
  // pixels with +y up (as a stick reads).
  void HandlePanCamera(IMapInputHandler& handler, Vec3 screenOffset, float speed);

  // Gesture state.
  Vec3 _lastInputFirstPosition;
  int64_t _lastInputFirstFingerId = -1;
  Vec3 _lastInputSecondPosition;
  int64_t _lastInputSecondFingerId = -1;
  Vec3 _lastInputUpPosition;
  bool _wasCameraPanningLastFrame = false;
  bool _wasCameraZoomingLastFrame = false;
  float _lastClickTime = 0.0f;
  bool _isPanningOutOfBounds = false;

 private:
  void ManagePausedInput(IMapInputHandler& handler, const MapInputFrame& frame);
  // The first matching gesture of the frame: press, drag, pinch, release, actions, pinch end.
  void ManagePointer(IMapInputHandler& handler, const PointerState& pointer, double now);
  // Returns whether the tap ended in a camera reset.
  bool HandleTap(IMapInputHandler& handler, Vec2 screenPoint, double now);
  void ReadMapActions(IMapInputHandler& handler);

  const SettingsSO* settings_;
  const RenderSettings* render_;
  const PhysicsWorld* physics_;
};

}  // namespace qm
