// InputDevices: SDL's keyboard, mouse, wheel, touch and game-controller events turned into the
// input map's device state and the pointer state each frame, controllers' hot-plug and rumble, and
// the scripted input headless runs send through SDL's own queue.
//
// Contents:
//   SDL helpers
//   InputDevices::Impl      controllers, touches, keys and the frame's events
//   InputDevices            pumping, the viewport, vibrations
//   scripted input
//   the virtual controller

#include "engine/sdl/input.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace qm {
namespace {

// ---- SDL helpers ----

// The touch device that scripted touches come from.
constexpr SDL_TouchID kScriptedTouchId = 1;
// SDL axes run from -32768 to 32767, so dividing by this can fall just below -1. ReadControllers
// clamps the result.
constexpr float kAxisMax = 32767.0f;
// SDL cuts longer rumbles to this.
constexpr Uint64 kMaxRumbleMs = 0xFFFF;

// The result indexes the three-element button arrays. Other buttons, such as the side ones, give
// -1, which must be checked before indexing.
int ButtonIndex(Uint8 sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT: return static_cast<int>(MouseButton::Left);
    case SDL_BUTTON_RIGHT: return static_cast<int>(MouseButton::Right);
    case SDL_BUTTON_MIDDLE: return static_cast<int>(MouseButton::Middle);
    default: return -1;
  }
}

Uint8 SdlButton(MouseButton button) {
  switch (button) {
    case MouseButton::Left: return SDL_BUTTON_LEFT;
    case MouseButton::Right: return SDL_BUTTON_RIGHT;
    case MouseButton::Middle: return SDL_BUTTON_MIDDLE;
  }
  // Reached only by a value outside the enumerators handled above.
  return SDL_BUTTON_LEFT;
}

// Triggers are read as 0 to 1, the other axes as -1 to 1, so both reading and scripting an axis
// ask this first.
bool IsTrigger(SDL_GameControllerAxis axis) {
  return axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT || axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
}

// Maps 0 to 1 onto SDL's 16-bit motor strength. A level of 0.5 gives 32768, and levels outside the
// range are clamped before the cast.
Uint16 MotorLevel(float level) { return static_cast<Uint16>(std::lround(Clamp01(level) * 65535.0f)); }

// SDL calls this with the userdata given in AttachVirtualController, the Impl's rumble record.
// Levels are scaled back to 0 to 1, and returning 0 reports success.
int SDLCALL OnVirtualRumble(void* userdata, Uint16 low, Uint16 high) {
  auto* rumble = static_cast<VirtualRumble*>(userdata);
  rumble->low = static_cast<float>(low) / 65535.0f;
  rumble->high = static_cast<float>(high) / 65535.0f;
  ++rumble->count;
  return 0;
}

// Mouse coordinates are in window units; on high-density screens those are not pixels.
Vec2 WindowToPixels(Uint32 windowId, Sint32 x, Sint32 y) {
  Vec2 p{static_cast<float>(x), static_cast<float>(y)};
  SDL_Window* window = SDL_GetWindowFromID(windowId);
  // Scripted mouse events carry no window id, so their positions pass through unscaled and count
  // as pixels already.
  if (window == nullptr) return p;
  int w = 0, h = 0, pw = 0, ph = 0;
  SDL_GetWindowSize(window, &w, &h);
  SDL_GetWindowSizeInPixels(window, &pw, &ph);
  if (w > 0 && h > 0 && pw > 0 && ph > 0) {
    // In a window 800 units wide and 1600 pixels across, x = 100 becomes 200. The size check above
    // keeps the division away from zero.
    p.x *= static_cast<float>(pw) / static_cast<float>(w);
    p.y *= static_cast<float>(ph) / static_cast<float>(h);
  }
  return p;
}

Uint32 KeyboardWindowId() {
  SDL_Window* focus = SDL_GetKeyboardFocus();
  return focus != nullptr ? SDL_GetWindowID(focus) : 0;
}

}  // namespace

// ---- InputDevices::Impl ----

struct InputDevices::Impl {
  // An opened controller. CloseControllers closes the handle when it removes the entry. The id is
  // SDL's instance id, which stays the same while device indices shift as controllers come and go.
  struct Controller {
    SDL_GameController* handle = nullptr;
    SDL_JoystickID id = -1;
    // Filled from button-down events, so a button pressed and let go between two pumps still
    // counts as held for one frame.
    std::set<SDL_GameControllerButton> pressedThisFrame;
    // What the motors run at and until when (SDL ticks), so that one motor can change while
    // the other goes on.
    std::array<float, 2> level{};
    std::array<Uint64, 2> until{};
  };
  // A finger from touch-down until the frame after it is reported Ended. The flags settle the
  // single phase Pump reports for it each frame.
  struct TrackedTouch {
    int64_t fingerId = 0;
    Vec2 position;
    Vec2 frameStart;
    bool began = false;           // put down this frame
    bool moved = false;           // moved this frame
    bool lifted = false;          // lifted; reported Ended this frame and dropped at the next
    bool releasePending = false;  // put down and lifted in one frame: Ended in the next one
  };

  // Viewport size in pixels. SDL's touch positions are fractions of the window, and this turns
  // them into pixels.
  int32_t viewportWidth = 0;
  int32_t viewportHeight = 0;

  // The transparent comparator lets KeyPressed and KeyReleased look up a string_view without
  // building a string.
  std::set<std::string, std::less<>> keysHeld;
  std::set<std::string, std::less<>> keysPressed;  // this frame
  // Keys pressed and let go in the same frame. They stay in keysHeld until the next StartFrame, so
  // a quick tap is seen as held once.
  std::set<std::string, std::less<>> keysReleasePending;
  std::set<std::string, std::less<>> keysReleased;  // let go this frame

  Vec2 mousePosition;
  // Indexed by MouseButton, by way of ButtonIndex.
  std::array<bool, 3> buttonHeld{};
  std::array<bool, 3> buttonPressed{};  // this frame
  // Like keysReleasePending: the release of a click made within one frame is reported in the next.
  std::array<bool, 3> buttonReleasePending{};

  std::vector<TrackedTouch> touches;
  std::vector<Controller> controllers;

  // The handle that drives the scripted controller, null when none is attached. When Pump opens
  // that device as a controller too, the entry in `controllers` holds a handle of its own.
  SDL_Joystick* virtualJoystick = nullptr;
  SDL_JoystickID virtualId = -1;
  // SDL keeps this member's address as the rumble callback's userdata, so it must not move while
  // the virtual controller is attached.
  VirtualRumble rumble;

  Controller* FindController(SDL_JoystickID id) {
    for (Controller& c : controllers) {
      if (c.id == id) return &c;
    }
    return nullptr;
  }

  void OpenController(int deviceIndex) {
    if (deviceIndex < 0 || deviceIndex >= SDL_NumJoysticks() || !SDL_IsGameController(deviceIndex)) return;
    // Both the constructor and SDL's added events lead here, so the same device can be offered
    // twice. A second entry would make it count double.
    if (FindController(SDL_JoystickGetDeviceInstanceID(deviceIndex)) != nullptr) return;
    SDL_GameController* handle = SDL_GameControllerOpen(deviceIndex);
    if (handle == nullptr) return;
    Controller c;
    c.handle = handle;
    c.id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(handle));
    controllers.push_back(std::move(c));
  }

  void CloseControllers(const std::function<bool(const Controller&)>& which) {
    // The predicate closes the handle as it selects the entry. std::erase_if calls it once per
    // element, so each handle is closed once.
    std::erase_if(controllers, [&](Controller& c) {
      if (!which(c)) return false;
      SDL_GameControllerClose(c.handle);
      return true;
    });
  }

  TrackedTouch* FindTouch(int64_t fingerId) {
    for (TrackedTouch& t : touches) {
      // Lifted touches are passed over, so a finger that comes down again under the same id gets a
      // new entry while the old one still reports Ended.
      if (t.fingerId == fingerId && !t.lifted) return &t;
    }
    return nullptr;
  }

  Vec2 TouchToPixels(float x, float y) const {
    // A touch at x = 0.25 in a viewport 800 wide is at pixel 200.
    return {x * static_cast<float>(viewportWidth), y * static_cast<float>(viewportHeight)};
  }

  // Ends the previous frame's one-frame states and carries out the releases it put off. It runs
  // after Pump has reset the pointer, because it writes buttonUp, and before new events are
  // handled.
  void StartFrame(PointerState& pointer) {
    keysReleased.clear();
    for (const std::string& name : keysReleasePending) keysHeld.erase(name);
    // keysReleased was cleared above, so the swap also leaves the pending set empty for the new
    // frame.
    keysReleased.swap(keysReleasePending);
    keysPressed.clear();
    for (size_t b = 0; b < buttonHeld.size(); ++b) {
      if (buttonReleasePending[b]) {
        buttonHeld[b] = false;
        pointer.buttonUp[b] = true;
      }
      buttonReleasePending[b] = false;
      buttonPressed[b] = false;
    }
    // Must come before the loop below: these touches have already been reported Ended, while those
    // the loop marks as lifted still need their Ended frame.
    std::erase_if(touches, [](const TrackedTouch& t) { return t.lifted; });
    for (TrackedTouch& t : touches) {
      // Movement is measured from here, so a touch's delta covers all of this frame's motion
      // events together.
      t.frameStart = t.position;
      t.began = false;
      t.moved = false;
      if (t.releasePending) {
        t.releasePending = false;
        t.lifted = true;
      }
    }
    for (Controller& c : controllers) c.pressedThisFrame.clear();
  }

  void KeyDown(const SDL_KeyboardEvent& e) {
    // Auto-repeat is ignored, so KeyPressed holds only in the frame in which the key really goes
    // down.
    if (e.repeat != 0) return;
    std::string name = SDL_GetKeyName(e.keysym.sym);
    if (name.empty()) return;
    // A key pressed again within the frame is still down, so the release waiting from its first
    // press is dropped.
    keysReleasePending.erase(name);
    keysPressed.insert(name);
    keysHeld.insert(std::move(name));
  }

  void KeyUp(const SDL_KeyboardEvent& e) {
    std::string name = SDL_GetKeyName(e.keysym.sym);
    // A tap within one frame is pressed and held now and released in the next. Other keys are
    // released at once, but only if they were held, so a late release after the focus was lost
    // reports nothing.
    if (keysPressed.contains(name)) {
      keysReleasePending.insert(std::move(name));
    } else if (keysHeld.erase(name) > 0) {
      keysReleased.insert(std::move(name));
    }
  }

  void MouseButtonEvent(const SDL_MouseButtonEvent& e, PointerState& pointer) {
    if (e.which == SDL_TOUCH_MOUSEID) return;  // a touch, already seen as one
    const int index = ButtonIndex(e.button);
    // Set before the button is checked, so an untracked button still updates the pointer position.
    mousePosition = WindowToPixels(e.windowID, e.x, e.y);
    if (index < 0) return;
    const auto b = static_cast<size_t>(index);
    if (e.type == SDL_MOUSEBUTTONDOWN) {
      buttonHeld[b] = true;
      buttonPressed[b] = true;
      // Pressed again before the frame ended: the button stays held and the waiting release is
      // dropped.
      buttonReleasePending[b] = false;
      pointer.buttonDown[b] = true;
      pointer.clickCount = e.clicks;
    } else if (buttonPressed[b]) {
      // Down and up in one frame: buttonHeld stays set for this frame, and StartFrame reports
      // buttonUp in the next.
      buttonReleasePending[b] = true;
    } else {
      buttonHeld[b] = false;
      pointer.buttonUp[b] = true;
    }
  }

  void Finger(const SDL_TouchFingerEvent& e) {
    if (e.touchId == SDL_MOUSE_TOUCHID) return;  // the mouse, already seen as one
    const Vec2 p = TouchToPixels(e.x, e.y);
    TrackedTouch* t = FindTouch(e.fingerId);
    if (e.type == SDL_FINGERDOWN) {
      if (t != nullptr) {  // lifted and put down again within the frame
        // The entry goes on as one uninterrupted touch, without a second Began.
        t->releasePending = false;
        t->position = p;
        return;
      }
      // The flags are began, moved, lifted and releasePending. The position is also the frame
      // start, so the touch begins without movement.
      touches.push_back(TrackedTouch{e.fingerId, p, p, true, false, false, false});
      return;
    }
    // Motion or lifting of a finger that isn't tracked is ignored.
    if (t == nullptr) return;
    t->position = p;
    if (e.type == SDL_FINGERMOTION) {
      t->moved = true;
    } else if (t->began) {
      // A touch reports one phase per frame, so this one is Began now and Ended in the next frame.
      t->releasePending = true;
    } else {
      t->lifted = true;
    }
  }

  void WindowEvent(const SDL_WindowEvent& e, AppEvents& app) {
    switch (e.event) {
      case SDL_WINDOWEVENT_FOCUS_GAINED: app.focusGained = true; break;
      case SDL_WINDOWEVENT_FOCUS_LOST:
        app.focusLost = true;
        // Keys let go while another window had the keyboard never report their release.
        keysHeld.clear();
        keysPressed.clear();
        // The keys dropped here do not turn up in KeyReleased.
        keysReleasePending.clear();
        break;
      case SDL_WINDOWEVENT_MINIMIZED: app.paused = true; break;
      case SDL_WINDOWEVENT_RESTORED: app.resumed = true; break;
      case SDL_WINDOWEVENT_SIZE_CHANGED: {
        app.resized = true;
        if (SDL_Window* window = SDL_GetWindowFromID(e.windowID)) {
          int w = 0, h = 0;
          SDL_GetWindowSizeInPixels(window, &w, &h);
          // A window that reports no area leaves the last size in place. Otherwise every touch
          // would land at 0.
          if (w > 0 && h > 0) {
            viewportWidth = w;
            viewportHeight = h;
          }
        }
        break;
      }
      default: break;
    }
  }

  void Handle(const SDL_Event& e, PointerState& pointer, AppEvents& app, bool& mouseMoved) {
    switch (e.type) {
      case SDL_QUIT:
      case SDL_APP_TERMINATING: app.quitRequested = true; break;
      case SDL_APP_WILLENTERBACKGROUND: app.paused = true; break;
      case SDL_APP_DIDENTERFOREGROUND: app.resumed = true; break;
      case SDL_WINDOWEVENT: WindowEvent(e.window, app); break;
      case SDL_KEYDOWN:
        // F11 or Alt+Enter asks for the switch. The key still goes on to KeyDown and is seen like
        // any other.
        if (e.key.repeat == 0 &&
            (e.key.keysym.sym == SDLK_F11 || (e.key.keysym.sym == SDLK_RETURN && (e.key.keysym.mod & KMOD_ALT) != 0))) {
          app.toggleFullscreen = true;
        }
        KeyDown(e.key);
        break;
      case SDL_KEYUP: KeyUp(e.key); break;
      case SDL_MOUSEMOTION:
        // SDL also makes mouse events out of touches. These are skipped, as Finger already sees
        // the touch itself.
        if (e.motion.which == SDL_TOUCH_MOUSEID) break;
        mousePosition = WindowToPixels(e.motion.windowID, e.motion.x, e.motion.y);
        mouseMoved = true;
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: MouseButtonEvent(e.button, pointer); break;
      case SDL_MOUSEWHEEL:
        if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
        // A flipped wheel is negated, so the same turn has the same sign under either scroll
        // setting. Several wheel events in a frame add up.
        pointer.wheel += e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.preciseY : e.wheel.preciseY;
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: Finger(e.tfinger); break;
      // Here `which` is a device index, but in the removal event below it is an instance id. That
      // is why one goes to OpenController and the other is compared with the stored ids.
      case SDL_CONTROLLERDEVICEADDED: OpenController(e.cdevice.which); break;
      case SDL_CONTROLLERDEVICEREMOVED:
        CloseControllers([id = e.cdevice.which](const Controller& c) { return c.id == id; });
        break;
      case SDL_CONTROLLERBUTTONDOWN:
        if (Controller* c = FindController(e.cbutton.which)) {
          c->pressedThisFrame.insert(static_cast<SDL_GameControllerButton>(e.cbutton.button));
        }
        break;
      default: break;
    }
  }

  // Merges all open controllers into one state: a button counts as held if any of them holds it.
  void ReadControllers(InputDeviceState& state) const {
    for (const Controller& c : controllers) {
      for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b) {
        const auto button = static_cast<SDL_GameControllerButton>(b);
        // Either the button is down now, or it went down during this frame and may already be up
        // again.
        if (SDL_GameControllerGetButton(c.handle, button) == 0 && !c.pressedThisFrame.contains(button)) continue;
        if (const char* name = SDL_GameControllerGetStringForButton(button)) state.controllerButtonsHeld.insert(name);
      }
      for (int a = 0; a < SDL_CONTROLLER_AXIS_MAX; ++a) {
        const auto axis = static_cast<SDL_GameControllerAxis>(a);
        const char* name = SDL_GameControllerGetStringForAxis(axis);
        if (name == nullptr) continue;
        const float raw = static_cast<float>(SDL_GameControllerGetAxis(c.handle, axis)) / kAxisMax;
        const float value = IsTrigger(axis) ? Clamp01(raw) : std::clamp(raw, -1.0f, 1.0f);
        // Over several controllers, the one pushed furthest counts.
        float& slot = state.controllerAxes[name];
        // Compares sizes but keeps the sign: 0.3 on one controller and -0.8 on another give -0.8.
        if (std::fabs(value) > std::fabs(slot)) slot = value;
      }
    }
  }
};

// ---- InputDevices ----

InputDevices::InputDevices(int32_t viewportWidth, int32_t viewportHeight) : _impl(std::make_unique<Impl>()) {
  // Scripted and headless runs have no focused window; controllers are read all the same.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  // SDL counts subsystem starts, and the destructor quits the same flags, so other users of these
  // subsystems keep theirs running.
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS) != 0) {
    throw std::runtime_error(std::string("SDL could not start its game controllers: ") + SDL_GetError());
  }
  SetViewport(viewportWidth, viewportHeight);
  // Opens what is already plugged in. SDL may announce the same devices again through added
  // events, which OpenController ignores.
  for (int i = 0; i < SDL_NumJoysticks(); ++i) _impl->OpenController(i);
}

InputDevices::~InputDevices() {
  // Controller handles are closed first, then the virtual device is detached, and only then do the
  // SDL subsystems they depend on shut down.
  _impl->CloseControllers([](const Impl::Controller&) { return true; });
  DetachVirtualController();
  SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS);
}

void InputDevices::SetViewport(int32_t width, int32_t height) {
  // Negative sizes become 0, so touch positions never come out mirrored.
  _impl->viewportWidth = std::max(0, width);
  _impl->viewportHeight = std::max(0, height);
}

// Names are SDL's own, as SDL_GetKeyName gives them, and must match exactly. The answer holds for
// the frame of the last Pump.
bool InputDevices::KeyPressed(std::string_view keyName) const { return _impl->keysPressed.contains(keyName); }

bool InputDevices::KeyReleased(std::string_view keyName) const { return _impl->keysReleased.contains(keyName); }

int32_t InputDevices::controllerCount() const { return static_cast<int32_t>(_impl->controllers.size()); }

// Call once per frame: each call ends the previous frame's presses and releases. It drains SDL's
// queue, fills the pointer and app events from scratch, and finally hands the device state to the
// map.
void InputDevices::Pump(InputMap& map, PointerState& pointer, AppEvents& app) {
  Impl& m = *_impl;
  pointer = PointerState{};
  app = AppEvents{};
  m.StartFrame(pointer);
  // Taken before any event is handled, so mouseDelta spans the whole frame however many motion
  // events arrive.
  const Vec2 mouseStart = m.mousePosition;
  bool mouseMoved = false;

  SDL_Event e;
  while (SDL_PollEvent(&e) != 0) m.Handle(e, pointer, app, mouseMoved);
  // A controller unplugged without a removal event (never opened as one, say) goes too.
  m.CloseControllers([](const Impl::Controller& c) { return SDL_GameControllerGetAttached(c.handle) == SDL_FALSE; });

  pointer.mousePosition = m.mousePosition;
  pointer.mouseDelta = m.mousePosition - mouseStart;
  pointer.buttonHeld = m.buttonHeld;
  for (const Impl::TrackedTouch& t : m.touches) {
    Touch touch;
    touch.fingerId = t.fingerId;
    touch.position = t.position;
    // Began wins over movement in the same frame, and its delta is not set. Later motion is
    // reported from the next frame on.
    if (t.began) {
      touch.phase = TouchPhase::Began;
    } else {
      touch.delta = t.position - t.frameStart;
      if (t.lifted) {
        touch.phase = TouchPhase::Ended;
      } else if (t.moved && touch.delta != Vec2{}) {
        // A finger that moved away and came back within the frame has no net movement and is
        // Stationary.
        touch.phase = TouchPhase::Moved;
      } else {
        touch.phase = TouchPhase::Stationary;
      }
    }
    // Fingers count as pointer activity for the last active controller.
    if (touch.phase == TouchPhase::Began || touch.phase == TouchPhase::Moved) mouseMoved = true;
    pointer.touches.push_back(touch);
  }

  InputDeviceState state;
  // Includes keys tapped within this frame, whose removal waits for the next StartFrame.
  state.keysHeld = m.keysHeld;
  m.ReadControllers(state);
  state.mouseMoved = mouseMoved;
  state.mouseButtonHeld = std::find(m.buttonHeld.begin(), m.buttonHeld.end(), true) != m.buttonHeld.end();
  state.mouseWheel = pointer.wheel;
  state.joystickCount = controllerCount();
  map.Update(state);
}

// Sends each request to every open controller and stops motors whose time is up. It has to run
// regularly, because a motor that ends before the other is switched off only here.
void InputDevices::ApplyVibrations(InputMap& map) {
  const std::vector<VibrationRequest> requests = map.TakeVibrationRequests();
  const Uint64 now = SDL_GetTicks64();
  for (Impl::Controller& c : _impl->controllers) {
    bool changed = false;
    for (const VibrationRequest& r : requests) {
      // Motor 0 is passed to SDL as the low-frequency motor and motor 1 as the high-frequency one.
      // Other numbers are skipped, as they would index past the arrays.
      if (r.motor < 0 || r.motor > 1) continue;
      const auto motor = static_cast<size_t>(r.motor);
      c.level[motor] = Clamp01(r.level);
      // Seconds become milliseconds: 0.25 ends 250 ticks from now. A negative duration ends at
      // once.
      c.until[motor] = now + static_cast<Uint64>(std::lround(std::max(0.0f, r.duration) * 1000.0f));
      changed = true;
    }
    Uint64 remaining = 0;
    for (size_t motor = 0; motor < 2; ++motor) {
      if (c.level[motor] > 0.0f && c.until[motor] <= now) {
        c.level[motor] = 0.0f;
        changed = true;
      }
      // SDL takes one duration for both motors, so the longer one is used. With 200 ms on motor 0
      // and 500 on motor 1, the first call lasts 500; once 200 have passed, another sends motor 0
      // at zero with the remaining time. Expired motors were zeroed above, so the unsigned
      // subtraction can't wrap.
      if (c.level[motor] > 0.0f) remaining = std::max(remaining, c.until[motor] - now);
    }
    // With nothing new, the rumble already running is left alone.
    if (!changed) continue;
    const auto durationMs = static_cast<Uint32>(std::min<Uint64>(remaining, kMaxRumbleMs));
    // The rumble callback is given only the levels, so the duration is recorded here.
    if (_impl->virtualJoystick != nullptr && c.id == _impl->virtualId) {
      _impl->rumble.durationMs = static_cast<int32_t>(durationMs);
    }
    // Controllers without motors refuse; nothing to do about it.
    SDL_GameControllerRumble(c.handle, MotorLevel(c.level[0]), MotorLevel(c.level[1]), durationMs);
  }
}

// ---- scripted input ----------------------------------------------------------------------

bool InputDevices::InjectKey(std::string_view keyName, bool down) {
  // Copied into a string because SDL needs a terminated one, which a string_view does not promise.
  const SDL_Keycode key = SDL_GetKeyFromName(std::string(keyName).c_str());
  if (key == SDLK_UNKNOWN) return false;
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.timestamp = SDL_GetTicks();
  e.key.windowID = KeyboardWindowId();
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.sym = key;
  e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
  // SDL_PushEvent returns 1 when the event was queued, 0 when it was filtered out and a negative
  // value on error. The key takes effect at the next Pump.
  return SDL_PushEvent(&e) == 1;
}

bool InputDevices::InjectMouseMove(Vec2 position) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.timestamp = SDL_GetTicks();
  e.motion.x = static_cast<Sint32>(std::lround(position.x));
  e.motion.y = static_cast<Sint32>(std::lround(position.y));
  // Relative to the position as of the last Pump. Handle itself reads only x and y.
  e.motion.xrel = e.motion.x - static_cast<Sint32>(std::lround(_impl->mousePosition.x));
  e.motion.yrel = e.motion.y - static_cast<Sint32>(std::lround(_impl->mousePosition.y));
  return SDL_PushEvent(&e) == 1;
}

bool InputDevices::InjectMouseButton(MouseButton button, bool down, Vec2 position, int32_t clicks) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.timestamp = SDL_GetTicks();
  e.button.button = SdlButton(button);
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  // SDL stores the count in 8 bits, and a click is at least a single one.
  e.button.clicks = static_cast<Uint8>(std::clamp(clicks, 1, 255));
  e.button.x = static_cast<Sint32>(std::lround(position.x));
  e.button.y = static_cast<Sint32>(std::lround(position.y));
  return SDL_PushEvent(&e) == 1;
}

bool InputDevices::InjectWheel(float amount) {
  SDL_Event e{};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.timestamp = SDL_GetTicks();
  // The whole-step field is rounded, so 0.4 gives 0 there. Handle reads preciseY, which keeps the
  // exact amount.
  e.wheel.y = static_cast<Sint32>(std::lround(amount));
  e.wheel.preciseY = amount;
  e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
  return SDL_PushEvent(&e) == 1;
}

bool InputDevices::InjectTouch(int64_t fingerId, TouchPhase phase, Vec2 position) {
  // A resting finger makes no SDL event, so there is nothing to send and the call succeeds.
  if (phase == TouchPhase::Stationary) return true;
  // At least 1, so that an empty viewport doesn't divide by zero.
  const float w = static_cast<float>(std::max(1, _impl->viewportWidth));
  const float h = static_cast<float>(std::max(1, _impl->viewportHeight));
  SDL_Event e{};
  e.type = phase == TouchPhase::Began ? SDL_FINGERDOWN : phase == TouchPhase::Moved ? SDL_FINGERMOTION : SDL_FINGERUP;
  e.tfinger.timestamp = SDL_GetTicks();
  // Differs from SDL_MOUSE_TOUCHID, whose events Finger drops.
  e.tfinger.touchId = kScriptedTouchId;
  e.tfinger.fingerId = fingerId;
  // The inverse of TouchToPixels: pixel 200 in a viewport 800 wide is sent as 0.25 and read back
  // as 200.
  e.tfinger.x = position.x / w;
  e.tfinger.y = position.y / h;
  // The movement is known only for a finger already tracked at the last Pump. For others it stays
  // 0.
  if (const Impl::TrackedTouch* t = _impl->FindTouch(fingerId)) {
    e.tfinger.dx = (position.x - t->position.x) / w;
    e.tfinger.dy = (position.y - t->position.y) / h;
  }
  e.tfinger.pressure = phase == TouchPhase::Began || phase == TouchPhase::Moved ? 1.0f : 0.0f;
  return SDL_PushEvent(&e) == 1;
}

// ---- the virtual controller --------------------------------------------------------------

bool InputDevices::AttachVirtualController() {
  Impl& m = *_impl;
  // Only one virtual controller at a time, since there is one handle and one rumble record.
  if (m.virtualJoystick != nullptr) return false;
  // Cleared before SDL gets its address, so what is read later belongs to this controller.
  m.rumble = VirtualRumble{};
  SDL_VirtualJoystickDesc desc{};
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  desc.naxes = SDL_CONTROLLER_AXIS_MAX;
  desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  // Every button and axis, so that joystick button i is controller button i (axes alike).
  desc.button_mask = (1u << SDL_CONTROLLER_BUTTON_MAX) - 1u;
  desc.axis_mask = (1u << SDL_CONTROLLER_AXIS_MAX) - 1u;
  desc.name = "Quillmark virtual controller";
  desc.userdata = &m.rumble;
  desc.Rumble = OnVirtualRumble;
  const int index = SDL_JoystickAttachVirtualEx(&desc);
  if (index < 0) return false;
  m.virtualJoystick = SDL_JoystickOpen(index);
  if (m.virtualJoystick == nullptr) {
    // Without a handle the device could not be driven, so it is detached again rather than left
    // attached.
    SDL_JoystickDetachVirtual(index);
    return false;
  }
  // Kept because the device index may change later, and detaching has to find the device again.
  m.virtualId = SDL_JoystickInstanceID(m.virtualJoystick);
  // Triggers rest at the bottom of their range.
  SDL_JoystickSetVirtualAxis(m.virtualJoystick, SDL_CONTROLLER_AXIS_TRIGGERLEFT, SDL_JOYSTICK_AXIS_MIN);
  // Left at 0, the middle of the joystick range, a trigger would read as about half pulled.
  SDL_JoystickSetVirtualAxis(m.virtualJoystick, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, SDL_JOYSTICK_AXIS_MIN);
  return true;
}

bool InputDevices::SetVirtualButton(std::string_view name, bool down) {
  if (_impl->virtualJoystick == nullptr) return false;
  const SDL_GameControllerButton button = SDL_GameControllerGetButtonFromString(std::string(name).c_str());
  if (button == SDL_CONTROLLER_BUTTON_INVALID) return false;
  // The controller button number serves directly as the joystick button, because the virtual
  // device was described with all of them in order.
  return SDL_JoystickSetVirtualButton(_impl->virtualJoystick, button, down ? SDL_PRESSED : SDL_RELEASED) == 0;
}

bool InputDevices::SetVirtualAxis(std::string_view name, float value) {
  // SDL also accepts axis names with a leading sign, meaning half an axis. They are refused here
  // because the value already carries the direction.
  if (_impl->virtualJoystick == nullptr || name.starts_with('+') || name.starts_with('-')) return false;
  const SDL_GameControllerAxis axis = SDL_GameControllerGetAxisFromString(std::string(name).c_str());
  if (axis == SDL_CONTROLLER_AXIS_INVALID) return false;
  // Triggers span the whole joystick range, from the minimum at rest to the maximum.
  const long raw = IsTrigger(axis) ? SDL_JOYSTICK_AXIS_MIN + std::lround(Clamp01(value) * 65535.0f)
                                   : std::lround(std::clamp(value, -1.0f, 1.0f) * kAxisMax);
  // A trigger at 0.5 is sent as 0, the middle of its range, and a stick at 0.5 as 16384. The
  // clamping above keeps the value within 16 bits.
  return SDL_JoystickSetVirtualAxis(_impl->virtualJoystick, axis, static_cast<Sint16>(raw)) == 0;
}

bool InputDevices::DetachVirtualController() {
  Impl& m = *_impl;
  if (m.virtualJoystick == nullptr) return false;
  // Saved before the fields are reset, as the search below needs it.
  const SDL_JoystickID id = m.virtualId;
  SDL_JoystickClose(m.virtualJoystick);
  m.virtualJoystick = nullptr;
  m.virtualId = -1;
  for (int i = 0; i < SDL_NumJoysticks(); ++i) {
    // SDL detaches by device index, which may have shifted since attaching, so the device is
    // looked up by its instance id. Pump later drops the controller entry that was opened for it.
    if (SDL_JoystickGetDeviceInstanceID(i) == id && SDL_JoystickIsVirtual(i)) return SDL_JoystickDetachVirtual(i) == 0;
  }
  return false;
}

bool InputDevices::hasVirtualController() const { return _impl->virtualJoystick != nullptr; }

// A copy of the last rumble. It survives detaching and is cleared when a virtual controller is
// next attached.
VirtualRumble InputDevices::LastVirtualRumble() const { return _impl->rumble; }

}  // namespace qm
