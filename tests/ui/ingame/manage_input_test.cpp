// Tests of the map's input reader: taps, drags, pinches, double clicks, what a tap aims at, paused
// frames, the wheel and the joystick.

#include "ui/ingame/manage_input.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/runtime/engine.h"
#include "engine/runtime/physics.h"
#include "input/input_controls_helper.h"

namespace qm {
namespace {

// The interface side of the reader, recording what it is told.
struct RecordingHandler final : IMapInputHandler {
  bool GameIsPaused() const override { return paused; }
  bool IsListeningToUserInput() const override { return listening; }
  void HandlePausedAction(InputAction a) override {
    // Calls of every kind go into one list as they arrive, so a test compares both what was called
    // and in which order. Pans and zooms are kept apart because their amounts are checked as
    // numbers.
    calls.push_back("paused:" + std::string(NameOf(a)));
    if (a == InputAction::CancelBackResume) listening = false;  // resuming stops listening at once
  }
  void HandlePausedEscape() override { calls.emplace_back("pausedEscape"); }
  // True means that an awaiting action has used up the frame, and the reader must then report
  // neither the tap nor Escape.
  bool TryPerformAwaitingAction() override { return awaiting; }
  void HandleMapAction(InputAction a) override { calls.push_back("action:" + std::string(NameOf(a))); }
  // Offset and speed are recorded as one product, so the tests check the resulting movement and
  // not how it is split between the two. The returned flag tells the reader that the camera left
  // its bounds, which leads it to call RepanCameraInsideBounds.
  bool PanCamera(Vec3 offset, float speed) override {
    pans.push_back(offset * speed);
    return panOutOfBounds;
  }
  void ZoomCamera(float offset, float speed) override { zooms.push_back(offset * speed); }
  void RepanCameraInsideBounds() override { calls.emplace_back("repan"); }
  void ResetCamera() override { calls.emplace_back("reset"); }
  bool IsScreenPointOverUI(Vec2) const override { return overUI; }
  void HandleColliderHitInput(Collider2D& c) override { calls.push_back("hit:" + c.object().name()); }
  bool HasMapAnimatedSequence() const override { return hasSequence; }
  // The event decides which special layer is searched: the aiming test puts its lantern on
  // "MapAnimated_Halloween" to match.
  CalendarSpecialEventTypeEnum CalendarSpecialEvent() const override { return CalendarSpecialEventTypeEnum::Halloween; }
  void HandleMapSpecialColliderHitInput(Collider2D& c) override { calls.push_back("special:" + c.object().name()); }
  void HandleEmptyMapTap() override { calls.emplace_back("empty"); }
  void HandleEscape() override { calls.emplace_back("escape"); }

  // The defaults describe a running map that listens and has nothing in the way, so a test sets
  // only the flags it is about.
  bool paused = false, listening = true, awaiting = false, overUI = false, hasSequence = false;
  bool panOutOfBounds = false;
  std::vector<std::string> calls;
  std::vector<Vec3> pans;  // offset x speed
  std::vector<float> zooms;
};

// The three flags are independent. The tests press with down and held together, drag with held
// alone and release with up alone.
PointerState Mouse(Vec2 p, bool down, bool held, bool up) {
  PointerState s;
  s.mousePosition = p;
  s.buttonDown[0] = down;
  s.buttonHeld[0] = held;
  s.buttonUp[0] = up;
  return s;
}
PointerState Fingers(std::vector<Touch> touches) {
  PointerState s;
  s.touches = std::move(touches);
  return s;
}
// The third member is left at its default in every touch, so the movements the tests expect can
// come only from the positions.
Touch Finger(int64_t id, Vec2 p, TouchPhase phase) { return Touch{id, p, {}, phase}; }

class MapInputTest : public ::testing::Test {
 protected:
  MapInputTest() : scene(engine.CreateScene("Map")), reader(settings, &render, &PhysicsWorld::Of(engine)) {
    // Width and height differ on purpose for the pan checks: 10 pixels are 0.01 of the width but
    // 0.02 of the height, so dividing by the wrong side would show.
    render.viewport = {1000, 500};
    render.camera.position = {0, 0};
    render.camera.orthographicSize = 5.0f;
    InputBindings bindings;
    bindings.names = GameInputNames();
    auto bind = [&](InputAction a, InputCategory c, BindingDevice d, std::vector<std::string> keys) {
      bindings.bindings.push_back(ActionBinding{ActionId(a), CategoryId(c), d, std::move(keys), {}});
    };
    bind(InputAction::TogglePlay, InputCategory::IG_Default, BindingDevice::GameController, {"a"});
    bind(InputAction::Objective, InputCategory::IG_Default, BindingDevice::GameController, {"y"});
    // The only action outside the default category. Both categories are enabled below, so the
    // paused test can press it without switching anything.
    bind(InputAction::CancelBackResume, InputCategory::IG_UIBackResumable, BindingDevice::GameController, {"b"});
    bind(InputAction::PanHorizontal, InputCategory::IG_Default, BindingDevice::GameController, {"leftx"});
    bind(InputAction::ResetCamera, InputCategory::IG_Default, BindingDevice::GameController, {"rightstick"});
    bindings.enabledAtStart = {CategoryId(InputCategory::IG_Default), CategoryId(InputCategory::IG_UIBackResumable)};
    input = InputMap(bindings);
    // The helper is given the address of the member, so the finished map is assigned first and
    // then stays in place for the whole test.
    InputControlsHelper::Init(&input);
  }
  // The helper outlives the fixture, so it must drop the pointer before the map is destroyed.
  ~MapInputTest() override { InputControlsHelper::Init(nullptr); }

  // One frame: controller state, then the reader.
  void Frame(const PointerState& pointer, double now = 10.0, bool escape = false) {
    input.Update(controller);
    MapInputFrame frame{&pointer, escape, now};
    reader.ManageInput(handler, frame);
  }
  // Each collider is a circle of radius 0.8 around the given world point; the aiming test relies
  // on this size for its overlaps.
  void Collider(const std::string& name, std::string layer, Vec2 at) {
    SceneObject& o = scene.CreateObject(name);
    o.transform.localPosition = {at.x, at.y, 0};
    auto& c = o.Add<CircleCollider2D>();
    c.radius = 0.8f;
    c.layer = std::move(layer);
  }
  Vec2 ScreenOf(Vec2 world) const { return render.camera.WorldToScreenPoint(world, render.viewport); }

  // The order of these members matters, as they are built in it: the scene comes from the engine,
  // and the reader is given the settings, the render settings and the engine's physics world.
  Engine engine;
  Scene& scene;
  SettingsSO settings;
  RenderSettings render;
  MapInputReader reader;
  RecordingHandler handler;
  InputMap input;
  InputDeviceState controller;
};

TEST_F(MapInputTest, ShortDragIsATapAndALongerOnePansByTheFullMovementFromTheNextFrame) {
  Frame(Mouse({100, 100}, true, true, false));
  // Half a pixel each way is about 0.71 pixel in all, under the limit, so the release still counts
  // as a tap, and with no collider there it is an empty one.
  Frame(Mouse({100.5f, 100.5f}, false, true, false));  // within MinDistanceForPanning (1 pixel)
  Frame(Mouse({100.5f, 100.5f}, false, false, true));
  EXPECT_TRUE(handler.pans.empty());
  EXPECT_EQ(handler.calls, std::vector<std::string>{"empty"});

  handler.calls.clear();
  Frame(Mouse({100, 100}, true, true, false));
  Frame(Mouse({110, 100}, false, true, false));  // starts the drag: no move yet
  EXPECT_TRUE(handler.pans.empty());
  // Measured from the previous frame's (110, 100) and not from the press: 20 pixels right and 10
  // up. From the press it would be 30 pixels.
  Frame(Mouse({130, 90}, false, true, false));
  ASSERT_EQ(handler.pans.size(), 1u);
  // Dragging right and up (window y down) moves the camera left and down, in viewport units.
  EXPECT_FLOAT_EQ(handler.pans[0].x, -20.0f / 1000.0f * settings.CameraPanSpeed);
  EXPECT_FLOAT_EQ(handler.pans[0].y, -10.0f / 500.0f * settings.CameraPanSpeed);
  // A single pixel is enough now: the minimum distance holds only for starting a drag.
  Frame(Mouse({131, 90}, false, true, false));
  ASSERT_EQ(handler.pans.size(), 2u);
  EXPECT_FLOAT_EQ(handler.pans[1].x, -1.0f / 1000.0f * settings.CameraPanSpeed);
  // The next pan reports that it left the bounds. By the time the button is up, the camera must
  // have been pulled back exactly once.
  handler.panOutOfBounds = true;
  Frame(Mouse({140, 90}, false, true, false));
  Frame(Mouse({140, 90}, false, false, true));  // the end of a drag is not a tap
  EXPECT_EQ(handler.calls, std::vector<std::string>{"repan"});
}

TEST_F(MapInputTest, PinchStartsOnlyWhenFingersSpreadThenZoomsBothWaysAndHandsOverToADrag) {
  Frame(Fingers({Finger(1, {400, 250}, TouchPhase::Began), Finger(2, {600, 250}, TouchPhase::Began)}));
  Frame(Fingers({Finger(1, {420, 250}, TouchPhase::Moved), Finger(2, {580, 250}, TouchPhase::Moved)}));
  EXPECT_TRUE(handler.zooms.empty());  // moving together does not start a pinch
  // The reference is still the first distance, 200 pixels, and 200.5 is too close to it. Had it
  // followed the fingers down to 160, this frame would be 40.5 wider and would start the pinch.
  Frame(Fingers({Finger(1, {400, 250}, TouchPhase::Moved), Finger(2, {600.5f, 250}, TouchPhase::Moved)}));
  EXPECT_TRUE(handler.zooms.empty());  // back to 0.5 pixel wider than the reference: not yet
  // 220 pixels apart. The first zoom counts from the reference (220 - 200 = 20), not from the
  // 200.5 of the frame before.
  Frame(Fingers({Finger(1, {390, 250}, TouchPhase::Moved), Finger(2, {610, 250}, TouchPhase::Stationary)}));
  ASSERT_EQ(handler.zooms.size(), 1u);
  EXPECT_FLOAT_EQ(handler.zooms[0], 20.0f * settings.CameraZoomSpeedTouch);
  // 215 pixels apart, now compared with the previous frame's 220, hence -5.
  Frame(Fingers({Finger(1, {395, 250}, TouchPhase::Moved), Finger(2, {610, 250}, TouchPhase::Stationary)}));
  ASSERT_EQ(handler.zooms.size(), 2u);
  EXPECT_FLOAT_EQ(handler.zooms[1], -5.0f * settings.CameraZoomSpeedTouch);  // closing zooms out now
  EXPECT_TRUE(handler.pans.empty());

  // Finger 1 lifts; finger 2 goes on dragging from where it is, without a jump.
  Frame(Fingers({Finger(1, {395, 250}, TouchPhase::Ended), Finger(2, {610, 250}, TouchPhase::Stationary)}));
  // The 30 pixels from 610 to 640 only start the drag and are not applied to the camera; the 10
  // pixels of the next frame are the first to pan.
  Frame(Fingers({Finger(2, {640, 250}, TouchPhase::Moved)}));
  EXPECT_TRUE(handler.pans.empty());  // the drag starts
  Frame(Fingers({Finger(2, {650, 250}, TouchPhase::Moved)}));
  ASSERT_EQ(handler.pans.size(), 1u);
  EXPECT_FLOAT_EQ(handler.pans[0].x, -10.0f / 1000.0f * settings.CameraPanSpeed);
  // Lifting the last finger ends a drag, so no tap is reported.
  Frame(Fingers({Finger(2, {650, 250}, TouchPhase::Ended)}));
  EXPECT_TRUE(handler.calls.empty());
}

TEST_F(MapInputTest, ThreeFingersNeverPanOrZoomAndOnlyTheActionsAreRead) {
  Frame(Fingers({Finger(1, {100, 100}, TouchPhase::Began), Finger(2, {200, 100}, TouchPhase::Began),
                 Finger(3, {300, 100}, TouchPhase::Began)}));
  controller.controllerButtonsHeld = {"a"};
  // The fingers move by 50, 100 and 150 pixels and spread apart, which with one or two of them
  // would start a drag or a pinch. The button first pressed in this frame is still read.
  Frame(Fingers({Finger(1, {150, 100}, TouchPhase::Moved), Finger(2, {300, 100}, TouchPhase::Moved),
                 Finger(3, {450, 100}, TouchPhase::Moved)}));
  EXPECT_TRUE(handler.pans.empty());
  EXPECT_TRUE(handler.zooms.empty());
  EXPECT_EQ(handler.calls, std::vector<std::string>{"action:TogglePlay"});
}

TEST_F(MapInputTest, DoubleClickOnEmptyMapResetsTheCamera) {
  struct Case {
    const char* what;
    double first, second;
    Vec2 secondAt;
    bool resets;
  };
  // The limits lie between the rows: 0.3 s apart passes and 0.36 s does not, and an offset of (2,
  // 3), about 3.6 pixels, passes where 5 does not. The last row is quick and in place but is
  // refused for how early it comes.
  const Case cases[] = {
      {"quick and close", 10.0, 10.3, {102, 103}, true},
      {"too slow", 10.0, 10.36, {100, 100}, false},
      {"too far", 10.0, 10.1, {105, 100}, false},
      {"in the first moments of the application", 0.1, 0.3, {100, 100}, false},
  };
  for (const Case& c : cases) {
    // A new reader for each row, because the rows share nearly the same times and places, and a
    // click remembered from one could pair with the first click of the next.
    reader = MapInputReader(settings, &render, &PhysicsWorld::Of(engine));
    handler.calls.clear();
    Frame(Mouse({100, 100}, true, true, false), c.first);
    Frame(Mouse({100, 100}, false, false, true), c.first);
    Frame(Mouse(c.secondAt, true, true, false), c.second);
    Frame(Mouse(c.secondAt, false, false, true), c.second);
    // The reset takes the place of the second empty tap; it does not come in addition to it.
    const std::vector<std::string> expected =
        c.resets ? std::vector<std::string>{"empty", "reset"} : std::vector<std::string>{"empty", "empty"};
    EXPECT_EQ(handler.calls, expected) << c.what;
  }

  // After a reset, the next click is measured against the click before it.
  reader = MapInputReader(settings, &render, &PhysicsWorld::Of(engine));
  handler.calls.clear();
  // 20.3 pairs with 20.0 and resets. 20.4 is then compared with 20.0, not 20.3, and 0.4 s is too
  // long, so it is a plain tap. 20.5 pairs with 20.4 and resets again.
  for (const double t : {20.0, 20.3, 20.4, 20.5}) {
    Frame(Mouse({100, 100}, true, true, false), t);
    Frame(Mouse({100, 100}, false, false, true), t);
  }
  EXPECT_EQ(handler.calls, (std::vector<std::string>{"empty", "reset", "empty", "reset"}));
}

TEST_F(MapInputTest, TapsAimAtTheInterfaceLayerFirstThenTheMapThenTheMapSpecial) {
  // Along x the shop covers -0.8 to 0.8 and the browser item -0.3 to 1.3, so 0.6 lies in both and
  // -0.6 in the shop alone. The lantern, from -3.8 to -2.2, overlaps neither.
  Collider("ShopInteractableArea", "Default", {0, 0});
  Collider("BrowserItemInteractableArea", "InGameUI", {0.5f, 0});
  Collider("Lantern", "MapAnimated_Halloween", {-3, 0});
  double now = 30.0;
  auto tap = [&](Vec2 world) {
    const Vec2 p = ScreenOf(world);
    now += 1.0;  // far apart: no double click
    Frame(Mouse(p, true, true, false), now);
    Frame(Mouse(p, false, false, true), now);
  };
  tap({0.6f, 0});   // both areas: the browser's wins
  tap({-0.6f, 0});  // the shop only
  tap({-3, 0});     // no sequence on this map: the special's layer is not looked at
  handler.hasSequence = true;
  // A separator in the recorded calls, so the same tap on the lantern can be compared before and
  // after the map has a sequence.
  handler.calls.emplace_back("|");
  tap({-3, 0});
  handler.overUI = true;
  // The shop and the browser item both lie under this point, yet neither is hit: the handler is
  // told of an empty tap instead.
  tap({0, 0});  // over the canvas: not a map tap
  EXPECT_EQ(handler.calls, (std::vector<std::string>{"hit:BrowserItemInteractableArea", "hit:ShopInteractableArea",
                                                     "empty", "|", "special:Lantern", "empty"}));
}

TEST_F(MapInputTest, PausedNotListeningAndAwaitingActionFrames) {
  handler.paused = true;
  controller.controllerButtonsHeld = {"b"};
  // The handler stops listening from inside the paused action, so the reader has to ask again
  // before it deals with Escape, and not rely on the answer it got at the start of the frame.
  Frame(Mouse({1, 1}, true, true, false), 10.0, true);
  // The resume stopped listening: Escape of the same frame finds nothing to do.
  EXPECT_EQ(handler.calls, std::vector<std::string>{"paused:CancelBackResume"});

  handler.calls.clear();
  handler.listening = true;
  controller.controllerButtonsHeld = {};
  // The release of a button pressed while paused makes no tap; only Escape gets through.
  Frame(Mouse({1, 1}, false, false, true), 10.0, true);
  EXPECT_EQ(handler.calls, std::vector<std::string>{"pausedEscape"});

  handler.calls.clear();
  handler.listening = false;
  // While the handler is not listening, nothing is passed on, paused or not, even with a press and
  // a release spread over the two states.
  Frame(Mouse({1, 1}, true, true, false), 10.0, true);
  handler.paused = false;
  Frame(Mouse({1, 1}, false, false, true), 10.0, true);
  EXPECT_TRUE(handler.calls.empty());

  handler.listening = true;
  handler.awaiting = true;
  // The awaiting action takes the whole frame, so neither the release nor Escape is reported. The
  // same Escape gets through below once nothing is awaiting.
  Frame(Mouse({1, 1}, false, false, true), 10.0, true);
  EXPECT_TRUE(handler.calls.empty());
  handler.awaiting = false;
  Frame(Mouse({1, 1}, false, false, false), 10.0, true);
  EXPECT_EQ(handler.calls, std::vector<std::string>{"escape"});
}

TEST_F(MapInputTest, WheelAndJoystickMoveTheCameraAndAResetEndsTheFrame) {
  PointerState wheel;
  wheel.wheel = 2.0f;
  Frame(wheel);
  ASSERT_EQ(handler.zooms.size(), 1u);
  // SDL reports whole notches (and touchpads fractions of one); the zoom reads a tenth a notch.
  EXPECT_FLOAT_EQ(handler.zooms[0], 0.2f * settings.CameraZoomSpeedMouse);

  // A stick pushed all the way counts as one pixel of drag per frame, divided by the viewport's
  // width and scaled by the joystick's own speed.
  controller.controllerAxes["leftx"] = 1.0f;
  handler.panOutOfBounds = true;
  Frame(PointerState{});
  ASSERT_EQ(handler.pans.size(), 1u);
  EXPECT_FLOAT_EQ(handler.pans[0].x, -1.0f / 1000.0f * settings.CameraPanSpeedJoystick);
  EXPECT_EQ(handler.calls, std::vector<std::string>{"repan"});  // pulled back in the same frame

  handler.calls.clear();
  // The axis would otherwise stay pushed and pan again in the next frame.
  controller.controllerAxes.clear();
  controller.controllerButtonsHeld = {"rightstick"};
  Frame(PointerState{}, 10.0, true);
  EXPECT_EQ(handler.calls, std::vector<std::string>{"reset"});  // Escape waits for another frame
}

}  // namespace
}  // namespace qm
