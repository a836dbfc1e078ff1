#pragma once

// The input devices behind the input map: keyboard, mouse, wheel, touches, game controllers
// (with hot-plug and rumble) and the application's own events, read from SDL once per frame.
//
// Pump() polls every pending SDL event and turns the frame's activity into the input map's
// device state, the pointer state and the application events. A press and a release that both
// fall inside one frame are seen as a press in that frame and a release in the next, so that a
// quick tap (or a scripted one) is never lost.
//
// Scripted runs drive the game through the Inject… calls and a virtual game controller; both
// go through the same SDL event path as real devices.

#include <cstdint>
#include <memory>
#include <string_view>

#include "engine/input/input_map.h"
#include "engine/input/pointer.h"
#include "engine/runtime/math.h"

namespace qm {

// What the virtual controller's motors were last told, as SDL passed it on.
struct VirtualRumble {
  float low = 0.0f;        // low-frequency motor (motor 0), 0 to 1
  float high = 0.0f;       // high-frequency motor (motor 1), 0 to 1
  int32_t durationMs = 0;  // of the last rumble sent to it
  int32_t count = 0;       // rumble changes received since it was attached
};

class InputDevices {
 public:
  // Starts SDL's events and game controllers and opens the controllers already present. The
  // viewport is the window's size in pixels, used to place touches (normalised by SDL).
  explicit InputDevices(int32_t viewportWidth = 0, int32_t viewportHeight = 0);
  ~InputDevices();
  InputDevices(const InputDevices&) = delete;
  InputDevices& operator=(const InputDevices&) = delete;

  // The window's size in pixels. Also taken from the window when SDL reports a size change.
  void SetViewport(int32_t width, int32_t height);

  // Polls every SDL event of this frame, fills `pointer` and `app` (both overwritten) and
  // updates `map`.
  void Pump(InputMap& map, PointerState& pointer, AppEvents& app);

  // Sends the map's vibration requests to every open controller (motor 0 is the low-frequency
  // motor, motor 1 the high-frequency one); the other motor keeps running as it was. Call it
  // once per frame: it also stops a motor whose time is up while the other one goes on.
  void ApplyVibrations(InputMap& map);

  int32_t controllerCount() const;
  // Whether the key (by its name, "Escape") went down, or was let go, in this frame.
  bool KeyPressed(std::string_view keyName) const;
  bool KeyReleased(std::string_view keyName) const;

  // Scripted input. Keys by their names ("Return", "Escape", "A", "Keypad +"), positions in
  // window pixels. An unknown key name returns false and sends nothing.
  bool InjectKey(std::string_view keyName, bool down);
  bool InjectMouseMove(Vec2 position);
  bool InjectMouseButton(MouseButton button, bool down, Vec2 position, int32_t clicks = 1);
  bool InjectWheel(float amount);
  // Began puts a finger down, Moved moves it, Ended and Canceled lift it; Stationary sends
  // nothing (a finger that does not move is reported stationary by itself).
  bool InjectTouch(int64_t fingerId, TouchPhase phase, Vec2 position);

  // A virtual game controller with every standard button and axis; it is seen as connected
  // from the next Pump() on. Attaching a second one returns false.
  bool AttachVirtualController();
  // Game-controller names ("a", "dpup", "start"; "leftx", "righttrigger"). Stick axes take -1
  // to 1, triggers 0 to 1. An unknown name, or no virtual controller, returns false.
  bool SetVirtualButton(std::string_view name, bool down);
  bool SetVirtualAxis(std::string_view name, float value);
  bool DetachVirtualController();
  bool hasVirtualController() const;
  VirtualRumble LastVirtualRumble() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> _impl;
};

}  // namespace qm
