// Tests of the SDL input devices on SDL's event queue: the default bindings, controllers
// (categories, type, hot-plug, rumble), keys, the mouse and wheel, touches, and the application
// events.
//
// Contents:
//   Fixture
//   Bindings and controllers
//   Keys, mouse and touches
//   Application events

#include "engine/sdl/input.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "input/input_controls_helper.h"

namespace qm {
namespace {

const std::filesystem::path kInputFile = std::filesystem::path(QM_DEFAULT_ASSETS_DIR) / "input.json";

// ---- Fixture ----

// The real devices over the default bindings, on SDL's event queue; a frame is one Pump.
class InputDevicesTest : public ::testing::Test {
 protected:
  void SetUp() override { Frame(); }  // drop whatever an earlier test left in the queue

  void Frame() { devices.Pump(map, pointer, app); }

  void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1); }

  // Presses or lets go of a controller control as the bindings name it: a button, an axis, or
  // one half of an axis ("-lefty").
  void SetControl(const std::string& name, bool on) {
    if (IsControllerControlName(name) && (name.starts_with('+') || name.starts_with('-'))) {
      ASSERT_TRUE(devices.SetVirtualAxis(name.substr(1), on ? (name[0] == '-' ? -1.0f : 1.0f) : 0.0f)) << name;
    } else if (!devices.SetVirtualButton(name, on)) {
      ASSERT_TRUE(devices.SetVirtualAxis(name, on ? 1.0f : 0.0f)) << name;
    }
  }

  InputDevices devices{800, 600};
  InputMap map{LoadGameInputBindings(kInputFile)};
  PointerState pointer;
  AppEvents app;
};

// ---- Bindings and controllers ----

// Every key and controller control of assets/input.json, pressed through SDL, reaches its
// action in its category, and only while that category is enabled. This is what keeps the key
// names of the bindings the names SDL reports.
TEST_F(InputDevicesTest, EveryDefaultBindingReachesItsActionInItsCategory) {
  ASSERT_TRUE(devices.AttachVirtualController());
  Frame();
  for (const ActionBinding& binding : LoadGameInputBindings(kInputFile).bindings) {
    for (const bool negative : {false, true}) {
      for (const std::string& control : negative ? binding.negative : binding.positive) {
        SCOPED_TRACE(std::string(NameOf(static_cast<InputAction>(binding.action))) + " on " + control);
        const bool keyboard = binding.device == BindingDevice::Keyboard;
        const auto read = [&] {
          return GameInputNames().IsAxis(binding.action) ? map.GetAxis(binding.action)
                                                         : (map.GetButton(binding.action) ? 1.0f : 0.0f);
        };
        map.SetAllMapsEnabled(false);
        map.SetMapsEnabled(true, binding.category);
        if (keyboard) {
          ASSERT_TRUE(devices.InjectKey(control, true));
        } else {
          SetControl(control, true);
        }
        Frame();
        EXPECT_EQ(read(), negative ? -1.0f : 1.0f);
        EXPECT_EQ(map.lastActiveControllerType(), keyboard ? ControllerType::Keyboard : ControllerType::Joystick);
        map.SetMapsEnabled(false, binding.category);
        EXPECT_EQ(read(), 0.0f);
        if (keyboard) {
          ASSERT_TRUE(devices.InjectKey(control, false));
        } else {
          SetControl(control, false);
        }
        Frame();
        map.SetMapsEnabled(true, binding.category);
        EXPECT_EQ(read(), 0.0f);
      }
    }
  }
}

TEST_F(InputDevicesTest, ControllerActionsFollowTheEnabledCategories) {
  ASSERT_TRUE(devices.AttachVirtualController());
  Frame();
  ASSERT_TRUE(devices.SetVirtualButton("a", true));
  ASSERT_TRUE(devices.SetVirtualButton("x", true));
  ASSERT_TRUE(devices.SetVirtualAxis("rightx", -0.6f));
  Frame();
  // Default and UI are on at start.
  EXPECT_TRUE(map.GetButtonDown(ActionId(InputAction::UISubmit)));
  EXPECT_FALSE(map.GetButton(ActionId(InputAction::TogglePlay)));
  EXPECT_EQ(map.GetAxis(ActionId(InputAction::PanHorizontal)), 0.0f);

  map.SetMapsEnabled(false, CategoryId(InputCategory::UI));
  map.SetMapsEnabled(true, CategoryId(InputCategory::IG_Default));
  Frame();
  EXPECT_FALSE(map.GetButton(ActionId(InputAction::UISubmit)));
  EXPECT_TRUE(map.GetButton(ActionId(InputAction::TogglePlay)));
  EXPECT_FALSE(map.GetButtonDown(ActionId(InputAction::TogglePlay)));           // it was held when its map came on
  EXPECT_NEAR(map.GetAxis(ActionId(InputAction::PanHorizontal)), 0.6f, 1e-3f);  // the stick pans as it points
  EXPECT_EQ(map.GetAxis(ActionId(InputAction::ZoomIn)), 0.0f);                  // triggers at rest
  EXPECT_EQ(map.GetAxis(ActionId(InputAction::ZoomOut)), 0.0f);

  ASSERT_TRUE(devices.SetVirtualButton("x", false));
  ASSERT_TRUE(devices.SetVirtualAxis("rightx", 0.1f));  // inside the dead zone
  Frame();
  EXPECT_TRUE(map.GetButtonUp(ActionId(InputAction::TogglePlay)));
  EXPECT_EQ(map.GetAxis(ActionId(InputAction::PanHorizontal)), 0.0f);

  EXPECT_FALSE(devices.SetVirtualButton("nosuchbutton", true));
  EXPECT_FALSE(devices.SetVirtualAxis("nosuchaxis", 1.0f));
}

TEST_F(InputDevicesTest, LastActiveControllerTypeFollowsTheNewestActivity) {
  EXPECT_EQ(map.lastActiveControllerType(), ControllerType::Custom);
  ASSERT_TRUE(devices.AttachVirtualController());
  Frame();
  EXPECT_EQ(map.lastActiveControllerType(), ControllerType::Custom);  // plugging in is no activity

  ASSERT_TRUE(devices.SetVirtualButton("b", true));
  Frame();
  EXPECT_EQ(map.lastActiveControllerType(), ControllerType::Joystick);
  ASSERT_TRUE(devices.InjectKey("Tab", true));
  Frame();
  EXPECT_EQ(map.lastActiveControllerType(), ControllerType::Keyboard);
  ASSERT_TRUE(devices.InjectMouseMove({40, 50}));
  Frame();
  EXPECT_EQ(map.lastActiveControllerType(), ControllerType::Mouse);
  ASSERT_TRUE(devices.SetVirtualAxis("lefty", 0.9f));
  Frame();
  EXPECT_EQ(map.lastActiveControllerType(), ControllerType::Joystick);
  ASSERT_TRUE(devices.InjectTouch(3, TouchPhase::Began, {10, 10}));
  Frame();
  EXPECT_EQ(map.lastActiveControllerType(), ControllerType::Mouse);  // fingers are pointer activity
}

TEST_F(InputDevicesTest, ControllersComeAndGoWithoutStaleButtons) {
  InputControlsHelper::Init(&map);
  EXPECT_FALSE(devices.SetVirtualButton("a", true));  // nothing attached yet
  ASSERT_TRUE(devices.AttachVirtualController());
  EXPECT_FALSE(devices.AttachVirtualController());
  Frame();
  EXPECT_EQ(map.joystickCount(), 1);
  EXPECT_TRUE(InputControlsHelper::HasJoystickConnected());

  ASSERT_TRUE(devices.SetVirtualButton("a", true));
  Frame();
  EXPECT_TRUE(InputControlsHelper::GetButton(InputAction::UISubmit));

  ASSERT_TRUE(devices.DetachVirtualController());
  EXPECT_FALSE(devices.DetachVirtualController());
  Frame();
  EXPECT_EQ(map.joystickCount(), 0);
  EXPECT_FALSE(InputControlsHelper::HasJoystickConnected());
  EXPECT_FALSE(map.GetButton(ActionId(InputAction::UISubmit)));
  EXPECT_TRUE(map.GetButtonUp(ActionId(InputAction::UISubmit)));

  // A new controller starts with nothing held; one attached and detached between two frames
  // leaves nothing behind.
  ASSERT_TRUE(devices.AttachVirtualController());
  Frame();
  EXPECT_EQ(devices.controllerCount(), 1);
  EXPECT_FALSE(map.GetButton(ActionId(InputAction::UISubmit)));
  ASSERT_TRUE(devices.DetachVirtualController());
  ASSERT_TRUE(devices.AttachVirtualController());
  ASSERT_TRUE(devices.DetachVirtualController());
  Frame();
  EXPECT_EQ(devices.controllerCount(), 0);
  InputControlsHelper::Init(nullptr);
}

TEST_F(InputDevicesTest, VibrationRunsEachMotorForItsOwnTime) {
  InputControlsHelper::Init(&map);
  InputControlsHelper::SetVibration(0.5f, 1.0f);  // no joystick: dropped
  ASSERT_TRUE(devices.AttachVirtualController());
  Frame();
  devices.ApplyVibrations(map);
  EXPECT_EQ(devices.LastVirtualRumble().count, 0);

  InputControlsHelper::SetVibration(0.5f, 10.0f);
  devices.ApplyVibrations(map);
  VirtualRumble r = devices.LastVirtualRumble();
  EXPECT_NEAR(r.low, 0.5f, 1e-4f);
  EXPECT_EQ(r.high, 0.0f);
  EXPECT_EQ(r.durationMs, 10000);
  EXPECT_EQ(r.count, 1);

  // The high-frequency motor joins for a moment; the low one keeps its level and its time.
  map.RequestVibration(VibrationRequest{1, 1.0f, 0.05f});
  devices.ApplyVibrations(map);
  r = devices.LastVirtualRumble();
  EXPECT_NEAR(r.low, 0.5f, 1e-4f);
  EXPECT_EQ(r.high, 1.0f);
  EXPECT_GT(r.durationMs, 9000);
  EXPECT_EQ(r.count, 2);

  SDL_Delay(100);
  devices.ApplyVibrations(map);
  r = devices.LastVirtualRumble();
  EXPECT_NEAR(r.low, 0.5f, 1e-4f);
  EXPECT_EQ(r.high, 0.0f);
  EXPECT_EQ(r.count, 3);
  devices.ApplyVibrations(map);  // nothing changed: nothing sent
  EXPECT_EQ(devices.LastVirtualRumble().count, 3);
  InputControlsHelper::Init(nullptr);
}

// ---- Keys, mouse and touches ----

TEST_F(InputDevicesTest, KeysByNameWithQuickTapsKeptForAFrame) {
  ASSERT_TRUE(devices.InjectKey("Escape", true));
  Frame();
  EXPECT_TRUE(map.GetButtonDown(ActionId(InputAction::UICancel)));
  EXPECT_TRUE(devices.KeyPressed("Escape"));
  Frame();
  EXPECT_TRUE(map.GetButton(ActionId(InputAction::UICancel)));
  EXPECT_FALSE(devices.KeyPressed("Escape"));  // held, not pressed again
  EXPECT_FALSE(devices.KeyReleased("Escape"));
  ASSERT_TRUE(devices.InjectKey("Escape", false));
  Frame();
  EXPECT_TRUE(map.GetButtonUp(ActionId(InputAction::UICancel)));
  EXPECT_TRUE(devices.KeyReleased("Escape"));
  Frame();
  EXPECT_FALSE(devices.KeyReleased("Escape"));

  // Down and up inside one frame: a press in it and a release in the next.
  ASSERT_TRUE(devices.InjectKey("return", true));  // names are matched as SDL does, any case
  ASSERT_TRUE(devices.InjectKey("return", false));
  Frame();
  EXPECT_TRUE(map.GetButtonDown(ActionId(InputAction::UISubmit)));
  EXPECT_FALSE(devices.KeyReleased("Return"));
  Frame();
  EXPECT_TRUE(map.GetButtonUp(ActionId(InputAction::UISubmit)));
  EXPECT_TRUE(devices.KeyReleased("Return"));

  EXPECT_FALSE(devices.InjectKey("NoSuchKey", true));
  EXPECT_FALSE(devices.InjectKey("", true));
  SDL_Event e;
  EXPECT_EQ(SDL_PeepEvents(&e, 1, SDL_PEEKEVENT, SDL_KEYDOWN, SDL_KEYUP), 0);
}

TEST_F(InputDevicesTest, MouseButtonsClicksAndWheel) {
  ASSERT_TRUE(devices.InjectMouseMove({100, 80}));
  Frame();
  ASSERT_TRUE(devices.InjectMouseMove({130, 60}));
  Frame();
  EXPECT_EQ(pointer.mousePosition, (Vec2{130, 60}));
  EXPECT_EQ(pointer.mouseDelta, (Vec2{30, -20}));

  ASSERT_TRUE(devices.InjectMouseButton(MouseButton::Left, true, {130, 60}, 1));
  ASSERT_TRUE(devices.InjectMouseButton(MouseButton::Left, false, {130, 60}, 1));
  ASSERT_TRUE(devices.InjectMouseButton(MouseButton::Left, true, {131, 60}, 2));
  Frame();
  EXPECT_TRUE(pointer.Down(MouseButton::Left));
  EXPECT_TRUE(pointer.Held(MouseButton::Left));
  EXPECT_FALSE(pointer.Up(MouseButton::Left));
  EXPECT_EQ(pointer.clickCount, 2);
  EXPECT_EQ(pointer.mousePosition, (Vec2{131, 60}));
  EXPECT_EQ(pointer.mouseDelta, (Vec2{1, 0}));

  ASSERT_TRUE(devices.InjectMouseButton(MouseButton::Right, true, {131, 60}, 1));
  ASSERT_TRUE(devices.InjectMouseButton(MouseButton::Right, false, {131, 60}, 1));
  ASSERT_TRUE(devices.InjectMouseButton(MouseButton::Left, false, {131, 60}, 2));
  ASSERT_TRUE(devices.InjectWheel(1.5f));
  Frame();
  EXPECT_FALSE(pointer.Down(MouseButton::Left));
  EXPECT_TRUE(pointer.Up(MouseButton::Left));
  EXPECT_FALSE(pointer.Held(MouseButton::Left));
  EXPECT_TRUE(pointer.Down(MouseButton::Right));  // a quick click: down now, up next frame
  EXPECT_FALSE(pointer.Up(MouseButton::Right));
  EXPECT_EQ(pointer.clickCount, 1);
  EXPECT_EQ(pointer.wheel, 1.5f);
  EXPECT_EQ(pointer.mouseDelta, (Vec2{}));

  Frame();
  EXPECT_TRUE(pointer.Up(MouseButton::Right));
  EXPECT_FALSE(pointer.Held(MouseButton::Right));
  EXPECT_EQ(pointer.clickCount, 0);
  EXPECT_EQ(pointer.wheel, 0.0f);
}

TEST_F(InputDevicesTest, TouchesGoThroughTheirPhasesAndAreNotCountedAsMouse) {
  const auto phases = [&] {
    std::string out;
    for (const Touch& t : pointer.touches) out += std::to_string(t.fingerId) + ":" + "BMSEC"[static_cast<int>(t.phase)];
    return out;
  };
  ASSERT_TRUE(devices.InjectTouch(7, TouchPhase::Began, {200, 150}));
  Frame();
  EXPECT_EQ(phases(), "7:B");
  EXPECT_NEAR(pointer.touches[0].position.x, 200.0f, 1e-3f);
  EXPECT_NEAR(pointer.touches[0].position.y, 150.0f, 1e-3f);

  Frame();
  EXPECT_EQ(phases(), "7:S");
  ASSERT_TRUE(devices.InjectTouch(7, TouchPhase::Moved, {260, 150}));
  ASSERT_TRUE(devices.InjectTouch(9, TouchPhase::Began, {400, 300}));
  Frame();
  EXPECT_EQ(phases(), "7:M9:B");
  EXPECT_NEAR(pointer.touches[0].delta.x, 60.0f, 1e-3f);
  EXPECT_NEAR(pointer.touches[0].delta.y, 0.0f, 1e-3f);

  ASSERT_TRUE(devices.InjectTouch(7, TouchPhase::Ended, {260, 150}));
  Frame();
  EXPECT_EQ(phases(), "7:E9:S");
  Frame();
  EXPECT_EQ(phases(), "9:S");  // a lifted finger is reported once

  // A tap inside one frame still begins in it and ends in the next.
  ASSERT_TRUE(devices.InjectTouch(4, TouchPhase::Began, {10, 10}));
  ASSERT_TRUE(devices.InjectTouch(4, TouchPhase::Ended, {10, 10}));
  Frame();
  EXPECT_EQ(phases(), "9:S4:B");
  Frame();
  EXPECT_EQ(phases(), "9:S4:E");

  // The mouse events SDL makes from a touch, and the touches it makes from the mouse, are
  // ignored: each press is seen once, as what it really was.
  SDL_Event down{};
  down.type = SDL_MOUSEBUTTONDOWN;
  down.button.which = SDL_TOUCH_MOUSEID;
  down.button.button = SDL_BUTTON_LEFT;
  down.button.clicks = 1;
  down.button.x = 500;
  Push(down);
  SDL_Event motion{};
  motion.type = SDL_MOUSEMOTION;
  motion.motion.which = SDL_TOUCH_MOUSEID;
  motion.motion.x = 500;
  Push(motion);
  SDL_Event finger{};
  finger.type = SDL_FINGERDOWN;
  finger.tfinger.touchId = SDL_MOUSE_TOUCHID;
  finger.tfinger.fingerId = 0;
  Push(finger);
  Frame();
  EXPECT_FALSE(pointer.Down(MouseButton::Left));
  EXPECT_FALSE(pointer.Held(MouseButton::Left));
  EXPECT_EQ(pointer.clickCount, 0);
  EXPECT_EQ(pointer.mousePosition, (Vec2{}));
  EXPECT_EQ(phases(), "9:S");
}

// ---- Application events ----

TEST_F(InputDevicesTest, ApplicationEventsLastOneFrame) {
  struct Case {
    const char* name;
    Uint32 type;
    Uint8 windowEvent;
    bool AppEvents::*flag;
  };
  const Case cases[] = {
      {"quit", SDL_QUIT, 0, &AppEvents::quitRequested},
      {"focus gained", SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_GAINED, &AppEvents::focusGained},
      {"focus lost", SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_LOST, &AppEvents::focusLost},
      {"minimised", SDL_WINDOWEVENT, SDL_WINDOWEVENT_MINIMIZED, &AppEvents::paused},
      {"restored", SDL_WINDOWEVENT, SDL_WINDOWEVENT_RESTORED, &AppEvents::resumed},
      {"size changed", SDL_WINDOWEVENT, SDL_WINDOWEVENT_SIZE_CHANGED, &AppEvents::resized},
      {"to the background", SDL_APP_WILLENTERBACKGROUND, 0, &AppEvents::paused},
      {"to the foreground", SDL_APP_DIDENTERFOREGROUND, 0, &AppEvents::resumed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SDL_Event e{};
    e.type = c.type;
    e.window.event = c.windowEvent;
    Push(e);
    Frame();
    EXPECT_TRUE(app.*c.flag);
    const int raised = app.quitRequested + app.focusGained + app.focusLost + app.paused + app.resumed + app.resized;
    EXPECT_EQ(raised, 1);
    Frame();
    EXPECT_FALSE(app.*c.flag);
  }

  // The desktop's full-screen shortcuts, and only those.
  for (const char* key : {"F11", "Return"}) {
    SCOPED_TRACE(key);
    ASSERT_TRUE(devices.InjectKey(key, true));
    ASSERT_TRUE(devices.InjectKey(key, false));
    Frame();
    EXPECT_EQ(app.toggleFullscreen, std::string_view(key) == "F11");
  }
  SDL_Event altReturn{};
  altReturn.type = SDL_KEYDOWN;
  altReturn.key.keysym.sym = SDLK_RETURN;
  altReturn.key.keysym.mod = KMOD_LALT;
  Push(altReturn);
  Frame();
  EXPECT_TRUE(app.toggleFullscreen);

  // Keys held when the window loses the keyboard are let go.
  ASSERT_TRUE(devices.InjectKey("Escape", true));
  Frame();
  ASSERT_TRUE(map.GetButton(ActionId(InputAction::UICancel)));
  SDL_Event lost{};
  lost.type = SDL_WINDOWEVENT;
  lost.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  Push(lost);
  Frame();
  EXPECT_FALSE(map.GetButton(ActionId(InputAction::UICancel)));
}

}  // namespace
}  // namespace qm
