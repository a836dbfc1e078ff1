// The interface toolkit: rectangles, layout groups, canvas groups, the pointer and navigation
// events of the event system, and scroll views.
//
// Contents:
//   Rectangles
//   Layout groups
//   Pointer        raycasts, enter and exit, press, click, drag
//   Navigation     selection, moves, submit, cancel, scopes
//   Canvas groups
//   Scroll views
//   Lifetime       objects destroyed while referred to
#include "engine/ui/ui.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/draw/render.h"
#include "engine/engine_test_support.h"
#include "engine/input/input_map.h"
#include "engine/runtime/engine.h"

namespace qm {

// GoogleTest finds this by the namespace of its argument, so it has to stand in qm beside Rect and
// not in the unnamed namespace below.
inline void PrintTo(const Rect& r, std::ostream* os) {
  *os << "{" << r.x << ", " << r.y << ", " << r.w << ", " << r.h << "}";
}

namespace {

::testing::AssertionResult NearRect(const Rect& actual, const Rect& expected, float tolerance = 1e-3f) {
  // The tolerance applies to each of the four numbers separately, in canvas units.
  if (std::fabs(actual.x - expected.x) <= tolerance && std::fabs(actual.y - expected.y) <= tolerance &&
      std::fabs(actual.w - expected.w) <= tolerance && std::fabs(actual.h - expected.h) <= tolerance) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "{" << actual.x << ", " << actual.y << ", " << actual.w << ", " << actual.h
                                       << "} is not {" << expected.x << ", " << expected.y << ", " << expected.w << ", "
                                       << expected.h << "}";
}

constexpr float kFrame = 1.0f / 64.0f;  // exact in binary, so frame times add up exactly

// One interface world: an engine with a scene, a 1920x1080 window (canvas units are pixels), a
// root canvas and an event system reading `pointer`.
struct Ui {
  // `engine` is declared before `scene`, so it exists when the scene is created from it. The
  // canvas and the event system are given the addresses of `settings` and `pointer`: tests change
  // those members and the next frame reads them, so a Ui has to stay where it was built.
  Ui() : scene(engine.CreateScene("UI")) {
    settings.viewport = {1920, 1080};
    canvas = &scene.CreateObject("Canvas");
    canvas->Add<UICanvas>(&settings);
    events = &scene.CreateObject("EventSystem").Add<EventSystem>(&pointer, &settings);
  }

  // A rectangle under `parent` (the canvas by default).
  RectTransform& Box(std::string name, SceneObject* parent, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 position,
                     Vec2 size) {
    // Without a parent the rectangle goes under the canvas. Siblings created later lie on top,
    // which the pointer tests use to cover one box with another.
    SceneObject& o = scene.CreateObject(std::move(name), parent != nullptr ? parent : canvas);
    auto& rt = o.Add<RectTransform>();
    rt.anchorMin = anchorMin;
    rt.anchorMax = anchorMax;
    rt.pivot = pivot;
    rt.anchoredPosition = position;
    rt.sizeDelta = size;
    // Lays the rectangle out now, so tests can read WorldRect before the first frame.
    rt.Apply();
    return rt;
  }
  // A rectangle placed by its top-left corner in the parent.
  RectTransform& At(std::string name, const Rect& r, SceneObject* parent = nullptr) {
    // With both anchors and the pivot at zero, the anchored position is the distance from the
    // parent's top-left corner, y growing downwards, and the size delta is the size itself.
    return Box(std::move(name), parent, {0, 0}, {0, 0}, {0, 0}, {r.x, r.y}, {r.w, r.h});
  }
  UIImage& Image(std::string name, const Rect& r, SceneObject* parent = nullptr) {
    return At(std::move(name), r, parent).object().Add<UIImage>();
  }
  UIButton& Button(std::string name, const Rect& r, SceneObject* parent = nullptr) {
    SceneObject& o = Image(std::move(name), r, parent).object();
    return o.Add<UIButton>();
  }

  // Runs a frame, then does what a platform would do before the next one: presses, releases and
  // wheel steps last a single frame, while a held button and the pointer's position stay.
  void Frame(float dt = kFrame) {
    engine.Frame(dt);
    pointer.buttonDown = {};
    pointer.buttonUp = {};
    pointer.wheel = 0.0f;
    // Lifted fingers go first, because the loop after this turns the remaining ones to Stationary.
    // The other way round, an Ended finger would become Stationary and stay down.
    std::erase_if(pointer.touches,
                  [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });
    for (Touch& t : pointer.touches) t.phase = TouchPhase::Stationary;
  }
  void MouseTo(Vec2 p) {
    pointer.mousePosition = p;
    Frame();
  }
  // Sets both the held state and the press. Frame clears the press alone, so the button counts as
  // held until MouseUp.
  void MouseDown(Vec2 p) {
    pointer.mousePosition = p;
    pointer.buttonHeld[0] = true;
    pointer.buttonDown[0] = true;
    Frame();
  }
  void MouseUp(Vec2 p) {
    pointer.mousePosition = p;
    pointer.buttonHeld[0] = false;
    pointer.buttonUp[0] = true;
    Frame();
  }
  void Click(Vec2 p) {
    MouseDown(p);
    MouseUp(p);
  }
  // A finger down and up again, a frame each.
  void Tap(Vec2 p) {
    // The finger is still the last in the list after the first frame, now Stationary, so back()
    // refers to it. The second frame reads Ended and then removes it.
    pointer.touches.push_back({1, p, {}, TouchPhase::Began});
    Frame();
    pointer.touches.back().phase = TouchPhase::Ended;
    Frame();
  }
  std::string Selected() const {
    // An empty string stands for no selection, so tests can compare names without checking for
    // null.
    const SceneObject* s = events->currentSelectedGameObject();
    return s != nullptr ? s->name() : "";
  }

  Engine engine;
  Scene& scene;
  RenderSettings settings;
  PointerState pointer;
  SceneObject* canvas = nullptr;
  EventSystem* events = nullptr;
};

// ---- Rectangles --------------------------------------------------------------------------------

TEST(RectTransform, PlacesItsRectangleByAnchorsPivotPositionAndSize) {
  struct Case {
    const char* what;
    Vec2 anchorMin, anchorMax, pivot, position, size;
    Rect expected;
  };
  // The anchors give a span in the parent, the size delta is added to it, and the pivot is the
  // point of the rectangle that the position moves. Bottom-right: x = 1920 - 30 - 100 = 1790 and y
  // = 1080 - 40 - 80 = 960. Stretched: the width is 1920 - 100 = 1820, centred with 50 on either
  // side. Middle half: the anchors span 0.5 * 1920 = 960, starting at 480. Pivot bottom-left: y =
  // 540 + 5 - 100 = 445.
  const Case cases[] = {
      {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}, {860, 490, 200, 100}},
      {"top-left corner", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {300, 50}, {10, 20, 300, 50}},
      {"bottom-right corner", {1, 1}, {1, 1}, {1, 1}, {-30, -40}, {100, 80}, {1790, 960, 100, 80}},
      {"stretched, inset", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-100, -60}, {50, 30, 1820, 1020}},
      {"bottom bar", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 120}, {0, 960, 1920, 120}},
      {"pivot bottom-left", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 1}, {5, 5}, {100, 100}, {965, 445, 100, 100}},
      {"middle half", {0.25f, 0.5f}, {0.75f, 0.5f}, {0.5f, 0.5f}, {0, -10}, {0, 40}, {480, 510, 960, 40}},
  };
  for (const Case& c : cases) {
    Ui ui;
    RectTransform& rt = ui.Box(c.what, nullptr, c.anchorMin, c.anchorMax, c.pivot, c.position, c.size);
    EXPECT_TRUE(NearRect(rt.WorldRect(), c.expected)) << c.what;
    // The local rectangle is measured from the pivot: the centred case gives {-100, -50, 200,
    // 100}.
    EXPECT_TRUE(
        NearRect(rt.LocalRect(), {-c.pivot.x * c.expected.w, -c.pivot.y * c.expected.h, c.expected.w, c.expected.h}))
        << c.what;
  }
}

TEST(RectTransform, FollowsTheWindowAndTheSafeArea) {
  Ui ui;
  RectTransform& stretched = ui.Box("stretched", nullptr, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-100, -60});
  RectTransform& corner = ui.Box("corner", nullptr, {1, 1}, {1, 1}, {1, 1}, {-30, -40}, {100, 80});
  RectTransform& safe = ui.Box("safe", nullptr, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  safe.fitToSafeArea = true;
  RectTransform& inSafe = ui.Box("in safe", &safe.object(), {1, 1}, {1, 1}, {1, 1}, {0, 0}, {100, 100});
  ui.Frame();
  EXPECT_TRUE(NearRect(safe.WorldRect(), {0, 0, 1920, 1080}));

  // A square window: the canvas is 1440 units square (scale 0.75), and the panels follow at the
  // next frame.
  ui.settings.viewport = {1080, 1080};
  ui.Frame();
  // Measured against 1440 units a side: the stretched panel is 1440 - 100 = 1340 by 1440 - 60 =
  // 1380, and the corner starts at 1440 - 30 - 100 = 1310 across and 1440 - 40 - 80 = 1320 down.
  EXPECT_TRUE(NearRect(stretched.WorldRect(), {50, 30, 1340, 1380}));
  EXPECT_TRUE(NearRect(corner.WorldRect(), {1310, 1320, 100, 80}));

  // A notch: the safe panel keeps clear of the insets (window pixels), and its children with it.
  ui.settings.viewport = {1920, 1080};
  // The insets are left, top, right and bottom. At this window size a pixel is a unit, so the
  // width is 1920 - 90 - 60 = 1770 and the height 1080 - 30 - 45 = 1005. The child in its
  // bottom-right corner starts at 90 + 1770 - 100 = 1760 and 30 + 1005 - 100 = 935.
  ui.settings.canvas.safeArea = {90, 30, 60, 45};
  ui.Frame();
  EXPECT_TRUE(NearRect(safe.WorldRect(), {90, 30, 1770, 1005}));
  EXPECT_TRUE(NearRect(inSafe.WorldRect(), {1760, 935, 100, 100}));
  EXPECT_TRUE(NearRect(stretched.WorldRect(), {50, 30, 1820, 1020}));  // not in the safe panel
}

TEST(RectTransform, HelpersLayOutAtOnceAndChildrenFollowTheirParentsTransform) {
  Ui ui;
  RectTransform& panel = ui.At("panel", {100, 100, 400, 300});
  RectTransform& child = ui.At("child", {0, 0, 10, 10}, &panel.object());
  // A pivot away from the top-left corner shows that the stretch insets count from the parent's
  // edges whatever the pivot is.
  child.pivot = {0, 1};
  // The insets are left, top, right and bottom: 400 - 10 - 30 = 360 wide and 300 - 20 - 40 = 240
  // high, starting at (110, 120).
  child.SetStretch(10, 20, 30, 40);
  EXPECT_TRUE(NearRect(child.WorldRect(), {110, 120, 360, 240}));

  // Moving the parent carries the child; sizing it stretches the child, both without a frame.
  panel.SetAnchoredPosition({200, 50});
  EXPECT_TRUE(NearRect(child.WorldRect(), {210, 70, 360, 240}));
  panel.SetSize({500, 400});
  EXPECT_TRUE(NearRect(child.WorldRect(), {210, 70, 460, 340}));
  // A scale punch on the parent (around its pivot, the top-left corner here) scales the child too.
  panel.object().transform.localScale = {2, 2, 1};
  EXPECT_TRUE(NearRect(child.WorldRect(), {220, 90, 920, 680}));
  // A plain object in between passes the rectangle on.
  SceneObject& plain = ui.scene.CreateObject("plain", &child.object());
  RectTransform& deep = ui.At("deep", {5, 5, 50, 50}, &plain);
  panel.object().transform.localScale = {1, 1, 1};
  panel.Apply();
  // Measured from the top-left corner of `child` at (210, 70), although the plain object between
  // them has no rectangle: 210 + 5 and 70 + 5.
  EXPECT_TRUE(NearRect(deep.WorldRect(), {215, 75, 50, 50}));
}

TEST(RectTransform, TweensMoveAndFadeDuringTheFrame) {
  Ui ui;
  RectTransform& panel = ui.At("panel", {0, 0, 100, 100});
  auto& group = panel.object().Add<CanvasGroup>();
  TweenAnchoredPosition(panel, {200, 40}, 0.5f);
  TweenAlpha(group, 0.0f, 0.25f);
  // Sixteen frames of 1/64 s make 0.25 s exactly: half of the move, which runs evenly and so
  // stands at (100, 20), and the whole of the fade.
  for (int i = 0; i < 16; ++i) ui.Frame();  // a quarter of a second
  EXPECT_TRUE(NearRect(panel.WorldRect(), {100, 20, 100, 100}));
  EXPECT_FLOAT_EQ(group.alpha, 0.0f);
  // The move still has a quarter of a second to run here, so the count of 0 after the next frame
  // comes from the destruction and not from the tween ending.
  panel.object().Destroy();  // its tweens die with it
  ui.Frame();
  EXPECT_EQ(ui.engine.tweens.ActiveCount(), 0u);
}

// ---- Layout groups -----------------------------------------------------------------------------

TEST(LayoutGroup, StacksActiveChildrenWithPaddingSpacingAndAlignment) {
  struct Case {
    const char* what;
    ChildAlignment alignment;
    bool controlWidth;
    Rect first, second;
  };
  // The padding set below is left 10, right 20, top 30, bottom 40, leaving 370 units across. Upper
  // centre: x = 10 + (370 - 100) / 2 = 145, and the second child starts at 30 + 50 + 5 = 85. Lower
  // right: the two children and the gap take 115, so the first starts at 600 - 40 - 115 = 445, and
  // the right edges meet at 380.
  const Case cases[] = {
      {"upper centre", ChildAlignment::UpperCenter, false, {145, 30, 100, 50}, {95, 85, 200, 60}},
      {"filling the width", ChildAlignment::UpperCenter, true, {10, 30, 370, 50}, {10, 85, 370, 60}},
      {"lower right", ChildAlignment::LowerRight, false, {280, 445, 100, 50}, {180, 500, 200, 60}},
  };
  for (const Case& c : cases) {
    Ui ui;
    RectTransform& panel = ui.At("panel", {0, 0, 400, 600});
    auto& group = panel.object().Add<VerticalLayoutGroup>();
    group.padding = {10, 20, 30, 40};
    group.spacing = 5;
    group.childAlignment = c.alignment;
    group.controlChildWidth = c.controlWidth;
    // Its own anchors and pivot are unlike those of the second child, yet both line up: the group
    // decides the place, whatever the child was set to.
    RectTransform& first = ui.Box("first", &panel.object(), {0.5f, 0.5f}, {0.5f, 0.5f}, {1, 1}, {0, 0}, {100, 50});
    RectTransform& hidden = ui.At("hidden", {0, 0, 50, 50}, &panel.object());
    // An inactive child takes neither room nor a gap. If it did, the second child would start at
    // 30 + 50 + 5 + 50 + 5 = 140 instead of 85.
    hidden.object().SetActive(false);
    RectTransform& second = ui.At("second", {0, 0, 200, 60}, &panel.object());
    RectTransform& free = ui.At("free", {7, 7, 30, 30}, &panel.object());
    // Leaves the child where its own anchors put it, and the group places the others as if it were
    // not there.
    free.ignoreLayout = true;
    ui.Frame();
    EXPECT_TRUE(NearRect(first.WorldRect(), c.first)) << c.what;
    EXPECT_TRUE(NearRect(second.WorldRect(), c.second)) << c.what;
    EXPECT_TRUE(NearRect(free.WorldRect(), {7, 7, 30, 30})) << c.what;
  }
}

TEST(LayoutGroup, SharesARowAndFitsItsOwnLengthToTheContent) {
  Ui ui;
  RectTransform& row = ui.At("row", {0, 0, 500, 100});
  auto& h = row.object().Add<HorizontalLayoutGroup>();
  h.spacing = 10;
  h.controlChildWidth = true;
  h.childAlignment = ChildAlignment::MiddleLeft;
  std::vector<RectTransform*> cells;
  // The width of 1 is a placeholder that the group replaces: two gaps of 10 leave 480 of the 500
  // units, 160 for each cell. The heights are kept and centred, so the cell 40 high starts at (100
  // - 40) / 2 = 30.
  for (float height : {40.0f, 60.0f, 80.0f}) cells.push_back(&ui.At("cell", {0, 0, 1, height}, &row.object()));
  ui.Frame();
  EXPECT_TRUE(NearRect(cells[0]->WorldRect(), {0, 30, 160, 40}));
  EXPECT_TRUE(NearRect(cells[1]->WorldRect(), {170, 20, 160, 60}));
  EXPECT_TRUE(NearRect(cells[2]->WorldRect(), {340, 10, 160, 80}));

  RectTransform& column = ui.At("column", {600, 0, 200, 10});
  auto& v = column.object().Add<VerticalLayoutGroup>();
  v.spacing = 10;
  v.padding.top = 5;
  v.padding.bottom = 5;
  // The column starts 10 high and grows to its content: 5 + 3 * 50 + 2 * 10 + 5 = 180. The padding
  // is part of ContentLength.
  v.fitToContent = true;
  for (int i = 0; i < 3; ++i) ui.At("item", {0, 0, 200, 50}, &column.object());
  // Apply alone is enough to stack the items and fit the column; no frame has run since it was
  // made.
  column.Apply();
  EXPECT_TRUE(NearRect(column.WorldRect(), {600, 0, 200, 180}));
  EXPECT_FLOAT_EQ(v.ContentLength(), 180);
}

// ---- Pointer -----------------------------------------------------------------------------------

TEST(EventSystem, ClicksAButtonPressedAndReleasedOnIt) {
  struct Case {
    const char* what;
    std::function<void(Ui&, UIButton&)> setup;
    Vec2 press, release;
    bool down, click;
  };
  const Vec2 inside{150, 130};
  const Vec2 outside{700, 700};
  // Pressing and clicking are checked apart. A button that is not interactable, by itself or
  // through its group, still raises onDown but no click, whereas a covered or inactive one raises
  // neither. The first release, (190, 170), is another point on the button, so the pointer may
  // move between press and release.
  const Case cases[] = {
      {"inside", nullptr, inside, {190, 170}, true, true},
      {"released outside", nullptr, inside, outside, true, false},
      {"pressed outside", nullptr, outside, inside, false, false},
      {"covered by a panel",
       [](Ui& ui, UIButton&) {
         ui.Image("panel", {0, 0, 400, 400});
       },
       inside, inside, false, false},
      {"under a panel that lets the pointer through",
       [](Ui& ui, UIButton&) {
         ui.Image("panel", {0, 0, 400, 400}).object().Add<CanvasGroup>().blocksRaycasts = false;
       },
       inside, inside, true, true},
      {"under a label",
       [](Ui& ui, UIButton&) {
         ui.At("label", {0, 0, 400, 400}).object().Add<UILabel>().text = "Hi";
       },
       inside, inside, true, true},
      {"not interactable", [](Ui&, UIButton& b) { b.SetInteractable(false); }, inside, inside, true, false},
      {"in a group that is not interactable",
       [](Ui& ui, UIButton& b) {
         // The group is one unit wide and high at the origin, and the button lies far outside it.
         // The press still reaches the button, so a plain parent does not clip its children.
         SceneObject& group = ui.At("group", {0, 0, 1, 1}).object();
         group.Add<CanvasGroup>().interactable = false;
         b.object().SetParent(&group);
       },
       inside, inside, true, false},
      {"inactive", [](Ui&, UIButton& b) { b.object().SetActive(false); }, inside, inside, false, false},
  };
  for (const Case& c : cases) {
    Ui ui;
    UIButton& button = ui.Button("button", {100, 100, 200, 80});
    int downs = 0;
    int clicks = 0;
    Subscription s1 = button.onDown.Subscribe([&] { ++downs; });
    Subscription s2 = button.onClick.Subscribe([&] { ++clicks; });
    // The cases without a setup hold an empty function, and calling that would throw.
    if (c.setup) c.setup(ui, button);
    ui.Frame();
    ui.MouseDown(c.press);
    EXPECT_EQ(downs, c.down ? 1 : 0) << c.what;
    // Takes the pointer there with the button still held, so that the move and the release are
    // handled in separate frames.
    ui.MouseTo(c.release);
    ui.MouseUp(c.release);
    EXPECT_EQ(clicks, c.click ? 1 : 0) << c.what;
  }
}

TEST(EventSystem, AButtonTakesThePointerOnItsOwnPictureAndItsLabelsAndDecorationsDoNot) {
  // Every picture here is built the way panels build them, without a raycast target of its own.
  struct Case {
    const char* what;
    std::function<UIButton&(Ui&)> build;
    bool click;
  };
  // Builds a picture that takes no pointer by itself, so a hit in the cases below has to come from
  // the button that uses it.
  const auto plain = [](Ui& ui, std::string name, const Rect& r, SceneObject* parent = nullptr) -> UIImage& {
    UIImage& image = ui.Image(std::move(name), r, parent);
    image.raycastTarget = false;
    return image;
  };
  const Case cases[] = {
      {"its picture",
       [&](Ui& ui) -> UIButton& {
         return plain(ui, "button", {100, 100, 200, 80}).object().Add<UIButton>();
       },
       true},
      {"its label over its picture",
       [&](Ui& ui) -> UIButton& {
         UIButton& b = plain(ui, "button", {100, 100, 200, 80}).object().Add<UIButton>();
         ui.At("label", {0, 0, 200, 80}, &b.object()).object().Add<UILabel>().text = "Quit";
         return b;
       },
       true},
      {"a decoration drawn over it",
       [&](Ui& ui) -> UIButton& {
         UIButton& b = plain(ui, "button", {100, 100, 200, 80}).object().Add<UIButton>();
         // Created after the button and larger than it, so it lies on top across the whole button,
         // but no button uses it and the pointer passes through.
         plain(ui, "badge", {80, 80, 240, 120});
         return b;
       },
       true},
      {"its picture on a child",
       [&](Ui& ui) -> UIButton& {
         SceneObject& o = ui.At("button", {100, 100, 200, 80}).object();
         UIButton& b = o.Add<UIButton>();
         // The button's own object has no graphic; naming the child's picture as the target
         // graphic is what makes that picture take the pointer for the button.
         b.targetGraphic = &plain(ui, "picture", {0, 0, 200, 80}, &o);
         return b;
       },
       true},
      {"a button that opts out",
       [&](Ui& ui) -> UIButton& {
         UIButton& b = plain(ui, "button", {100, 100, 200, 80}).object().Add<UIButton>();
         b.targetGraphicTakesPointer = false;
         return b;
       },
       false},
  };
  for (const Case& c : cases) {
    // Mouse and finger are tried on a new Ui each, so that a press from one run cannot affect the
    // other.
    for (const bool touch : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (touch ? ", touched" : ", clicked"));
      Ui ui;
      UIButton& button = c.build(ui);
      int clicks = 0;
      Subscription s = button.onClick.Subscribe([&] { ++clicks; });
      ui.Frame();
      if (touch) {
        ui.Tap({150, 130});
      } else {
        ui.Click({150, 130});
      }
      EXPECT_EQ(clicks, c.click ? 1 : 0);
      // The object hit may be a child, such as the picture below the button, so the test looks for
      // the object that handles the click from there and compares that with the button. Where no
      // click is expected, a null hit gives false as well.
      const SceneObject* hit = ui.events->RaycastScreen({150, 130});
      EXPECT_EQ(hit != nullptr &&
                    ui_events::FindHandler<IPointerClickHandler>(const_cast<SceneObject*>(hit)) == &button.object(),
                c.click);
    }
  }
  // A picture that is no button's keeps its own say.
  Ui ui;
  ui.Image("panel", {500, 500, 100, 100}).raycastTarget = false;
  ui.Frame();
  EXPECT_FALSE(ui.events->IsPointerOverUI(Vec2{550, 550}));
}

TEST(EventSystem, PressingSelectsAndShowsStatesAndTouchesWorkLikeTheMouse) {
  Ui ui;
  UIButton& a = ui.Button("a", {100, 100, 200, 80});
  UIButton& b = ui.Button("b", {100, 300, 200, 80});
  auto& image = *a.object().Get<UIImage>();
  // Pointing, pressing and letting go take the button through Highlighted, Pressed and Selected,
  // and the tint follows. The selection comes with the press, before the release.
  ui.MouseTo({150, 130});
  EXPECT_EQ(a.currentSelectionState(), SelectionState::Highlighted);
  EXPECT_EQ(image.tint, a.colors.highlightedColor);
  ui.MouseDown({150, 130});
  EXPECT_EQ(a.currentSelectionState(), SelectionState::Pressed);
  EXPECT_EQ(image.tint, a.colors.pressedColor);
  EXPECT_EQ(ui.Selected(), "a");
  ui.MouseUp({150, 130});
  // The pointer is still over the button here, so Selected goes before Highlighted.
  EXPECT_EQ(a.currentSelectionState(), SelectionState::Selected);
  ui.MouseTo({800, 800});
  ui.MouseDown({800, 800});  // the background: the selection goes
  EXPECT_EQ(ui.Selected(), "");
  EXPECT_EQ(a.currentSelectionState(), SelectionState::Normal);
  ui.MouseUp({800, 800});

  // A finger: the mouse (which the platform moves along with it) is not read meanwhile.
  int clicksA = 0;
  int clicksB = 0;
  Subscription s1 = a.onClick.Subscribe([&] { ++clicksA; });
  Subscription s2 = b.onClick.Subscribe([&] { ++clicksB; });
  // The finger lies on b while the mouse is put on a with its button pressed. If the mouse were
  // read too, a would count a click when both are released.
  ui.pointer.touches.push_back({7, {150, 330}, {}, TouchPhase::Began});
  ui.pointer.mousePosition = {150, 130};
  ui.pointer.buttonDown[0] = true;
  ui.Frame();
  // The type picks the overload that asks about one pointer by its id, here the finger's 7.
  EXPECT_TRUE(ui.events->IsPointerOverUI(int64_t{7}));
  EXPECT_FALSE(ui.events->IsPointerOverUI(EventSystem::kMousePointerId));
  EXPECT_EQ(b.currentSelectionState(), SelectionState::Pressed);
  ui.pointer.touches[0].phase = TouchPhase::Ended;
  ui.pointer.buttonUp[0] = true;
  ui.Frame();
  EXPECT_EQ(clicksA, 0);
  // The release counts for b, the button the finger was on, and the selection moves there from the
  // empty background.
  EXPECT_EQ(clicksB, 1);
  EXPECT_EQ(ui.Selected(), "b");
  EXPECT_EQ(b.currentSelectionState(), SelectionState::Selected);  // no longer hovered by the lifted finger
}

TEST(EventSystem, TellsWhetherThePointerIsOverTheInterface) {
  Ui ui;
  ui.Image("panel", {100, 100, 200, 200});
  ui.Image("hidden", {500, 100, 200, 200}).object().SetActive(false);
  ui.Image("see-through", {800, 100, 200, 200}).object().Add<CanvasGroup>().blocksRaycasts = false;
  ui.Image("not a target", {1100, 100, 200, 200}).raycastTarget = false;
  // A second canvas, with a higher order, wins where they overlap even though it came later.
  SceneObject& top = ui.scene.CreateObject("Top");
  top.Add<UICanvas>(&ui.settings).sortingOrder = 3;
  ui.Image("popup", {150, 150, 50, 50}, &top);
  // Added last, but to the canvas with the lower order, so creation order decides within a canvas
  // and sortingOrder between canvases.
  ui.Image("over popup", {150, 150, 50, 50});
  // A graphic collapsed to no width (a panel scaled away while it hides) covers nothing, nor do
  // the children of a collapsed parent.
  ui.Image("collapsed", {100, 100, 200, 200}).object().transform.localScale = {0.0f, 1.0f, 1.0f};
  SceneObject& flat = ui.At("flat", {1400, 100, 200, 200}).object();
  flat.transform.localScale = {1.0f, 0.0f, 1.0f};
  ui.Image("under flat", {0, 0, 200, 200}, &flat);
  ui.settings.viewport = {960, 540};  // half the pixels: canvas units are two pixels each
  ui.Frame();
  struct Case {
    Vec2 pixel;
    const char* hit;
  };
  // Pixels count double in canvas units. (60, 60) is (120, 120), on the panel; (49, 60) is x = 98,
  // just left of its edge at 100, and (151, 60) is x = 302, just right of its edge at 300. (80,
  // 80) is (160, 160), on the popup. (300, 100), (450, 100) and (600, 100) fall on the hidden, the
  // see-through and the untargeted image, and (700, 60) on the flattened one.
  const Case cases[] = {{{60, 60}, "panel"}, {{49, 60}, ""},  {{300, 100}, ""}, {{450, 100}, ""}, {{600, 100}, ""},
                        {{80, 80}, "popup"}, {{151, 60}, ""}, {{700, 60}, ""},  {{5, 5}, ""}};
  for (const Case& c : cases) {
    const SceneObject* hit = ui.events->RaycastScreen(c.pixel);
    EXPECT_EQ(hit != nullptr ? hit->name() : "", c.hit) << c.pixel.x << ", " << c.pixel.y;
    // The pixel overload has to agree with the raycast: over the interface exactly where something
    // was hit.
    EXPECT_EQ(ui.events->IsPointerOverUI(c.pixel), *c.hit != '\0');
  }
  ui.MouseTo({60, 60});
  // Without an argument the question is about the mouse, where the last frame read it.
  EXPECT_TRUE(ui.events->IsPointerOverUI());
  ui.MouseTo({300, 100});
  EXPECT_FALSE(ui.events->IsPointerOverUI());
}

// ---- Navigation --------------------------------------------------------------------------------

// Buttons a b / c d, d a little lower than c.
struct Grid : Ui {
  Grid() {
    // Creation order fixes the index: operator[] gives a for 0 up to d for 3.
    for (auto [name, r] : {std::pair{"a", Rect{100, 100, 100, 50}}, std::pair{"b", Rect{400, 100, 100, 50}},
                           std::pair{"c", Rect{100, 300, 100, 50}}, std::pair{"d", Rect{400, 330, 100, 50}}}) {
      UIButton& b = Button(name, r);
      buttons.push_back(&b);
      // The handler holds the name as a std::string of its own, which joining it to the literal
      // needs. The subscriptions are kept beside the buttons so that they last as long as the
      // grid.
      subscriptions.push_back(
          b.onSelect.Subscribe([this, n = std::string(name)](const BaseEventData&) { log.push_back("select " + n); }));
      subscriptions.push_back(b.onDeselect.Subscribe(
          [this, n = std::string(name)](const BaseEventData&) { log.push_back("deselect " + n); }));
    }
    // Reads `move` anew whenever the event system asks, so a test steers by assigning the member.
    events->moveInput = [this] { return move; };
  }
  // The frame with no input afterwards makes the next Move a new press. Without it, a second Move
  // would count as a held direction and wait for the repeat delay.
  void Move(Vec2 v) {
    move = v;
    Frame();
    move = {};
    Frame();
  }
  UIButton& operator[](size_t i) { return *buttons[i]; }
  Vec2 move;
  std::vector<UIButton*> buttons;
  std::vector<Subscription> subscriptions;
  std::vector<std::string> log;
};

TEST(Navigation, MovesSelectTheNeighbourInThatDirection) {
  struct Case {
    const char* from;
    Vec2 move;
    const char* to;
  };
  // Up is positive in a move although y grows downwards on the screen, so {0, -1} goes from a to
  // c. With no neighbour that way, the selection stays. Right of c is d, although it lies 30 units
  // lower. The slanted {-0.9, -0.6} counts as left, its larger part, and so leads from b to a and
  // not down.
  const Case cases[] = {{"a", {1, 0}, "b"},  {"a", {0, -1}, "c"}, {"a", {0, 1}, "a"},
                        {"a", {-1, 0}, "a"}, {"b", {0, -1}, "d"}, {"c", {1, 0}, "d"},
                        {"d", {-1, 0}, "c"}, {"d", {0, 1}, "b"},  {"b", {-0.9f, -0.6f}, "a"}};
  for (const Case& c : cases) {
    Grid ui;
    ui.Frame();
    ui.events->SetSelectedGameObject(ui.scene.Find(c.from));
    ui.Move(c.move);
    EXPECT_EQ(ui.Selected(), c.to) << c.from << " moving " << c.move.x << ", " << c.move.y;
  }

  Grid ui;
  ui.Frame();
  ui.events->SetSelectedGameObject(&ui[0].object());
  ui.Move({1, 0});
  // The old button hears of its deselection before the new one of its selection.
  EXPECT_EQ(ui.log, (std::vector<std::string>{"select a", "deselect a", "select b"}));
}

TEST(Navigation, ExplicitNeighboursWinAndUnreachableOnesKeepTheSelection) {
  Grid ui;
  ui[0].navigation.mode = Navigation::Mode::Explicit;
  // b is the nearest button to the right of a, so reaching d below shows that the explicit
  // neighbour goes first.
  ui[0].navigation.selectOnRight = &ui[3];
  ui[0].navigation.selectOnDown = &ui[2];
  ui[0].navigation.selectOnUp = &ui[1];
  ui[2].SetInteractable(false);
  ui[1].object().SetActive(false);
  ui[3].navigation.mode = Navigation::Mode::Vertical;
  ui.Frame();
  ui.events->SetSelectedGameObject(&ui[0].object());
  ui.Move({0, -1});  // c is not interactable
  EXPECT_EQ(ui.Selected(), "a");
  ui.Move({0, 1});  // b is inactive
  EXPECT_EQ(ui.Selected(), "a");
  ui.Move({1, 0});
  EXPECT_EQ(ui.Selected(), "d");
  ui.Move({-1, 0});  // d only moves up and down
  EXPECT_EQ(ui.Selected(), "d");
  ui.Move({0, 1});  // b is inactive, a is the one above
  EXPECT_EQ(ui.Selected(), "a");
}

TEST(Navigation, HeldMovesRepeatAfterTheDelayThenAtTheActionRate) {
  Ui ui;
  RectTransform& row = ui.At("row", {0, 0, 1900, 100});
  row.object().Add<HorizontalLayoutGroup>().spacing = 10;
  for (int i = 0; i < 12; ++i) ui.Button(std::to_string(i), {0, 0, 100, 100}, &row.object());
  Vec2 move;
  ui.events->moveInput = [&] { return move; };
  ui.Frame();
  ui.events->SetSelectedGameObject(ui.scene.Find("0"));
  // Frames are counted from here, so the first frame of a hold is number 1.
  const int64_t start = ui.engine.time.frameCount;

  std::vector<int64_t> moves;
  // Holds a direction for some frames and notes the number of each frame in which the selection
  // changed.
  auto hold = [&](Vec2 v, int frames) {
    move = v;
    for (int i = 0; i < frames; ++i) {
      const std::string before = ui.Selected();
      ui.Frame();
      if (ui.Selected() != before) moves.push_back(ui.engine.time.frameCount - start);
    }
  };
  // 64 frames a second: at once, after half a second, then every tenth of a second.
  hold({1, 0}, 60);
  // The half second is 32 frames, so the second move comes at 33. A tenth of a second is 6.4
  // frames, which rounds up to the seventh frame, and the wait restarts at each move: 40, 47, 54.
  // The next would be 61, past the 60 frames held.
  EXPECT_EQ(moves, (std::vector<int64_t>{1, 33, 40, 47, 54}));
  EXPECT_EQ(ui.Selected(), "5");
  // Letting go and pressing again moves at once; turning while held waits the action rate.
  moves.clear();
  hold({}, 1);
  hold({1, 0}, 1);
  hold({-1, 0}, 10);
  // Frame 61 has no input, so the press in frame 62 moves at once, to 6. The turn in frame 63
  // waits the 6.4 frames counted from that move and takes effect at 69, back to 5.
  EXPECT_EQ(moves, (std::vector<int64_t>{62, 69}));
  EXPECT_EQ(ui.Selected(), "5");
}

// Stands in for a game object that is itself the selection (the map's navigation).
class Receiver : public Component,
                 public IMoveHandler,
                 public ISubmitHandler,
                 public ISelectHandler,
                 public IDeselectHandler {
 public:
  // Keeps a pointer to the caller's log, which must outlive the component.
  explicit Receiver(std::vector<std::string>& log) : log_(&log) {}
  void OnMove(AxisEventData& e) override {
    // std::to_string writes six decimals, which is why the expected entries read "1.000000".
    log_->push_back("move " + std::string(NameOf(e.moveDir)) + " " + std::to_string(e.moveVector.x) + " " +
                    std::to_string(e.moveVector.y));
  }
  void OnSubmit(BaseEventData&) override { log_->push_back("submit"); }
  void OnSelect(BaseEventData&) override { log_->push_back("select"); }
  void OnDeselect(BaseEventData& e) override {
    // During a deselect the event still names the object that is losing the selection; "?" in the
    // log would show otherwise.
    log_->push_back(std::string("deselect ") + (e.selectedObject == &object() ? "me" : "?"));
  }

 private:
  std::vector<std::string>* log_;
};

// Submit and cancel on keys through an input map, as a game wires them.
class InputTest : public ::testing::Test {
 protected:
  static constexpr InputActionId kSubmit = 1, kCancel = 2;
  static constexpr InputCategoryId kMenu = 0;
  // The key travels from `devices` through the map to the event system: a frame polls the input,
  // the map works out what was pressed, and the two functions given here pass that on. They hold
  // `this`, and the fixture, built anew for each test, owns what they use.
  InputTest() {
    map.Bind({kSubmit, kMenu, BindingDevice::Keyboard, {"Return"}, {}});
    map.Bind({kCancel, kMenu, BindingDevice::Keyboard, {"Escape"}, {}});
    map.SetMapsEnabled(true, kMenu);
    ui.events->submitInput = [this] { return map.GetButtonDown(kSubmit); };
    ui.events->cancelInput = [this] { return map.GetButtonDown(kCancel); };
    ui.engine.pollInput = [this] { map.Update(devices); };
  }
  // Held for one frame and let go for another, so that a second Tap of the same key is a new press
  // for GetButtonDown.
  void Tap(const char* key) {
    devices.keysHeld.insert(key);
    ui.Frame();
    devices.keysHeld.clear();
    ui.Frame();
  }
  InputMap map;
  InputDeviceState devices;
  Grid ui;
};

TEST_F(InputTest, SubmitClicksTheSelectedButtonAndCancelIsRaised) {
  std::vector<std::string> log;
  Subscription s1 = ui[1].onClick.Subscribe([&] { log.push_back("click b"); });
  Subscription s2 = ui[1].onSubmit.Subscribe([&](const BaseEventData&) { log.push_back("submit b"); });
  Subscription s3 = ui[2].onClick.Subscribe([&] { log.push_back("click c"); });
  Subscription s4 = ui.events->onCancel.Subscribe([&](const BaseEventData& e) {
    log.push_back("cancel with " + (e.selectedObject != nullptr ? e.selectedObject->name() : std::string("none")));
  });
  ui.Frame();
  Tap("Return");  // nothing selected
  ui.events->SetSelectedGameObject(&ui[1].object());
  Tap("Return");
  ui[1].SetInteractable(false);
  Tap("Return");
  Tap("Escape");
  // The first Return finds no selection and the third a button that is not interactable, so
  // neither leaves an entry. Cancel does not depend on that: it is raised with b still selected.
  // For the one Return that counts, the click comes before the submit event.
  EXPECT_EQ(log, (std::vector<std::string>{"click b", "submit b", "cancel with b"}));
}

TEST_F(InputTest, AnyComponentOnTheSelectionReceivesMovesSubmitsAndTheDeselect) {
  std::vector<std::string> log;
  SceneObject& navigation = ui.scene.CreateObject("Navigation", ui.canvas);
  // The object has no rectangle and no button. Being selected and carrying the handlers is enough
  // to receive the events.
  navigation.Add<Receiver>(log);
  ui.Frame();
  ui.events->SetSelectedGameObject(&navigation);
  ui.Move({1, 0});
  // The direction is named after the larger part, here Down, while the vector arrives as it was
  // given. The object stays selected, since it handles the move itself.
  ui.Move({0.3f, -0.9f});
  Tap("Return");
  ui.MouseDown({1500, 900});  // a press on the map, under no interface
  ui.MouseUp({1500, 900});
  EXPECT_EQ(log, (std::vector<std::string>{"select", "move Right 1.000000 0.000000", "move Down 0.300000 -0.900000",
                                           "submit", "deselect me"}));
  EXPECT_EQ(ui.Selected(), "");
}

TEST_F(InputTest, APanelWithANavigationScopeKeepsMovesAndSubmitsOnIt) {
  // A panel beside the grid's buttons: p q in a row, r under p.
  SceneObject& panel = ui.At("panel", {600, 50, 600, 400}).object();
  auto& scope = panel.Add<NavigationScope>();
  UIButton& p = ui.Button("p", {50, 100, 100, 50}, &panel);
  UIButton& q = ui.Button("q", {250, 100, 100, 50}, &panel);
  UIButton& r = ui.Button("r", {50, 250, 100, 50}, &panel);
  // Deliberately not p, the first one created, so that the cases entering the panel show whether
  // this field was used.
  scope.firstSelected = &q;
  ui.Frame();
  struct Case {
    const char* from;  // "" for no selection
    Vec2 move;
    const char* to;
  };
  // Buttons behind the panel are not candidates. Left of p lies b and left of r lies d, yet both
  // moves stay where they are. From a, a move right would reach b without the panel; here it
  // enters at q. With nothing selected, a move also starts at q, whatever its direction.
  const Case cases[] = {
      {"p", {1, 0}, "q"},
      {"p", {-1, 0}, "p"},
      {"p", {0, -1}, "r"},
      {"p", {0, 1}, "p"},
      {"q", {-1, 0}, "p"},
      {"q", {1, 0}, "q"},
      {"r", {-1, 0}, "r"},
      {"r", {0, 1}, "p"},
      {"a", {1, 0}, "q"},  // from behind the panel: in
                           // at its first selectable
      {"d", {-1, 0}, "q"},
      {"", {0, -1}, "q"},
  };
  for (const Case& c : cases) {
    ui.events->SetSelectedGameObject(*c.from != '\0' ? ui.scene.Find(c.from) : nullptr);
    ui.Move(c.move);
    EXPECT_EQ(ui.Selected(), c.to) << c.from << " moving " << c.move.x << ", " << c.move.y;
  }

  // An explicit neighbour behind the panel is out of reach too.
  r.navigation.mode = Navigation::Mode::Explicit;
  r.navigation.selectOnLeft = &ui[3];
  ui.events->SetSelectedGameObject(&r.object());
  ui.Move({-1, 0});
  EXPECT_EQ(ui.Selected(), "r");

  // Nothing behind the panel is submitted.
  int clicksBehind = 0;
  int clicksOn = 0;
  Subscription s1 = ui[1].onClick.Subscribe([&] { ++clicksBehind; });
  Subscription s2 = p.onClick.Subscribe([&] { ++clicksOn; });
  ui.events->SetSelectedGameObject(&ui[1].object());
  // A selection made by code may still lie behind the panel, as b does here; the submit is then
  // dropped and the click count stays 0.
  Tap("Return");
  ui.events->SetSelectedGameObject(&p.object());
  Tap("Return");
  EXPECT_EQ(clicksBehind, 0);
  EXPECT_EQ(clicksOn, 1);

  // A first selectable out of reach hands over to the first one that is not.
  q.SetInteractable(false);
  ui.events->SetSelectedGameObject(nullptr);
  ui.Move({1, 0});
  // p is the first in the panel that can be reached now that q is not interactable.
  EXPECT_EQ(ui.Selected(), "p");

  // Hidden, the panel holds nothing any more.
  panel.SetActive(false);
  ui.events->SetSelectedGameObject(&ui[0].object());
  ui.Move({1, 0});
  // The same move from a that led into the panel before now finds b by position again, and the
  // submit below reaches b for its first click.
  EXPECT_EQ(ui.Selected(), "b");
  Tap("Return");
  EXPECT_EQ(clicksBehind, 1);
}

// ---- Canvas groups -----------------------------------------------------------------------------

TEST(CanvasGroup, ItsAlphaFadesEveryRendererBelowIt) {
  Ui ui;
  DrawableRegistry drawables;
  RenderSystem system(drawables);
  // Copies the settings as they are now, so that the render system works with the same window size
  // as the interface.
  system.settings = ui.settings;
  std::vector<std::pair<std::string, float>> drawn;
  // Adds a renderer that draws nothing and notes the list's alpha at the moment it is asked to
  // draw.
  auto shape = [&](SceneObject& o, std::string name) {
    auto& r = o.Add<ShapeRenderer>();
    r.space = RenderSpace::Canvas;
    // The function is kept by the renderer after this helper has returned, so it holds its own
    // copy of the name. `drawn` is captured by reference and lives to the end of the test.
    r.draw = [&drawn, name](DrawList& l, const ShapeRenderer&, const RenderContext&) {
      drawn.emplace_back(name, l.alpha());
    };
  };
  RectTransform& outer = ui.At("outer", {0, 0, 500, 500});
  outer.object().Add<CanvasGroup>().alpha = 0.5f;
  UIImage& image = ui.Image("image", {10, 10, 100, 100}, &outer.object());
  image.color = {1, 0, 0, 0.8f};
  RectTransform& inner = ui.At("inner", {0, 0, 10, 10}, &outer.object());
  inner.object().Add<CanvasGroup>().alpha = 0.5f;
  shape(inner.object(), "inner");
  auto& off = ui.scene.CreateObject("off", &inner.object()).Add<CanvasGroup>();
  off.alpha = 0.0f;
  // Disabled, its alpha of 0 must not count: the renderer on it still gets 0.5 * 0.5 = 0.25 from
  // the two groups above it.
  off.SetEnabled(false);
  shape(off.object(), "under a disabled group");
  shape(ui.scene.CreateObject("outside"), "outside");

  ui.Frame();
  DrawList list;
  system.Build(ui.engine, list);
  EXPECT_EQ(drawn, (std::vector<std::pair<std::string, float>>{
                       {"inner", 0.25f}, {"under a disabled group", 0.25f}, {"outside", 1.0f}}));
  uint8_t alpha = 0;
  // The recording shapes add no vertices, so the highest alpha in the list is the image's: its own
  // 0.8 times the outer group's 0.5 is 0.4.
  for (const DrawVertex& v : list.vertices()) alpha = std::max(alpha, v.color.a);
  EXPECT_EQ(alpha, ToRgba8({0, 0, 0, 0.4f}).a);
  EXPECT_FLOAT_EQ(CanvasGroup::AlphaOf(off.object()), 0.25f);
}

TEST(UIImage, WithoutItsCentreDrawsOnlyItsOutline) {
  // A frame around something: the fill's colour never shows, the outline's does.
  Ui ui;
  DrawableRegistry drawables;
  RenderSystem system(drawables);
  system.settings = ui.settings;
  UIImage& frame = ui.Image("frame", {100, 100, 400, 200});
  // Fill and outline are pure, opaque colours that differ, and no group fades them, so the loop
  // below can tell them apart by exact comparison of the vertices.
  frame.color = {1, 0, 0, 1};
  frame.outlineColor = {0, 0, 1, 1};
  frame.outlineWidth = 4.0f;
  frame.cornerRadius = 20.0f;
  struct Case {
    bool fillCenter;
    bool fillShown;
  };
  // The same image is drawn both ways. The first case proves that the red fill can be found at
  // all, without which its absence in the second would mean little.
  for (const Case c : {Case{true, true}, Case{false, false}}) {
    frame.fillCenter = c.fillCenter;
    ui.Frame();
    DrawList list;
    system.Build(ui.engine, list);
    bool fill = false;
    bool outline = false;
    for (const DrawVertex& v : list.vertices()) {
      fill = fill || v.color == ToRgba8({1, 0, 0, 1});
      outline = outline || v.color == ToRgba8({0, 0, 1, 1});
    }
    EXPECT_EQ(fill, c.fillShown) << c.fillCenter;
    EXPECT_TRUE(outline) << c.fillCenter;
  }
}

// ---- Scroll views ------------------------------------------------------------------------------

struct Scrolling : Ui {
  Scrolling() {
    RectTransform& vp = At("viewport", {100, 100, 300, 300});
    view = &vp.object().Add<ScrollView>();
    // Anchored along the viewport's top edge, so it is as wide as the viewport, 300, and starts at
    // its top. Its height of 0 is replaced by the layout group's fitted length.
    RectTransform& c = Box("content", &vp.object(), {0, 0}, {1, 0}, {0, 0}, {0, 0}, {0, 0});
    auto& group = c.object().Add<VerticalLayoutGroup>();
    group.fitToContent = true;
    group.controlChildWidth = true;
    // Ten items of 100 make the content 1000 high in a viewport of 300, which leaves 700 units to
    // scroll. The scroll tests below count on these numbers. The width of 0 is filled in by the
    // group.
    for (int i = 0; i < 10; ++i) items.push_back(&Button("item" + std::to_string(i), {0, 0, 0, 100}, &c.object()));
    view->content = &c;
    Frame();
  }
  Rect ItemRect(size_t i) const { return items[i]->object().Get<RectTransform>()->WorldRect(); }
  ScrollView* view = nullptr;
  std::vector<UIButton*> items;
};

TEST(ScrollView, ScrollsTheLeastThatShowsAnItem) {
  Scrolling ui;
  EXPECT_TRUE(NearRect(ui.ItemRect(0), {100, 100, 300, 100}));
  // Item 5 covers 500 to 600 of the content, so its bottom shows once the content has moved 600 -
  // 300 = 300 of the 700 units.
  ui.view->ScrollTo(ui.items[5]->object());
  EXPECT_TRUE(NearRect(ui.ItemRect(5), {100, 300, 300, 100}));  // its bottom at the viewport's
  EXPECT_NEAR(ui.view->verticalNormalizedPosition(), 300.0f / 700.0f, 1e-5f);
  // Item 2 starts at 200, above the visible part from 300 to 600, so the view goes back just to
  // 200. It then shows 200 to 500, which includes item 3.
  ui.view->ScrollTo(ui.items[2]->object());
  EXPECT_TRUE(NearRect(ui.ItemRect(2), {100, 100, 300, 100}));  // its top at the viewport's
  ui.view->ScrollTo(ui.items[3]->object());                     // already shown: no change
  EXPECT_TRUE(NearRect(ui.ItemRect(2), {100, 100, 300, 100}));
  // 1 is the end of the content: all 700 units are scrolled, so item 9 lies at 900 - 700 = 200
  // within the viewport, which is 300 on the canvas.
  ui.view->SetVerticalNormalizedPosition(1.0f);
  EXPECT_TRUE(NearRect(ui.ItemRect(9), {100, 300, 300, 100}));
  ui.view->SetVerticalNormalizedPosition(4.0f);  // clamped
  EXPECT_FLOAT_EQ(ui.view->verticalNormalizedPosition(), 1.0f);
}

TEST(ScrollView, ClipsThePointerAndScrollsByDragAndWheelWithoutClicking) {
  Scrolling ui;
  EXPECT_EQ(ui.events->Raycast({150, 150}), &ui.items[0]->object());
  // Unscrolled, item 3 covers 400 to 500 on the canvas and the viewport ends at 400, so the
  // viewport cuts off the pointer as well.
  EXPECT_EQ(ui.events->Raycast({150, 450}), nullptr);  // item 3 lies below the viewport
  int clicks = 0;
  Subscription s = ui.items[2]->onClick.Subscribe([&] { ++clicks; });
  ui.MouseDown({150, 350});
  ui.MouseTo({150, 330});  // past the drag threshold: the drag starts here
  // The content follows from where the drag began: 330 to 230 moves item 2 up by 100, from 300 to
  // 200. The first 20 units, which started the drag, are not made up for.
  ui.MouseTo({150, 230});
  ui.MouseUp({150, 230});
  // The release at y = 230 is still on item 2, now at 200 to 300, so it is the drag that keeps
  // this from being a click.
  EXPECT_EQ(clicks, 0);
  EXPECT_TRUE(NearRect(ui.ItemRect(2), {100, 200, 300, 100}));
  ui.pointer.wheel = -1.0f;  // towards the player: further down
  ui.MouseTo({150, 230});
  // One wheel step moves the content by 40 units, from 200 to 160.
  EXPECT_TRUE(NearRect(ui.ItemRect(2), {100, 160, 300, 100}));
  ui.Click({150, 230});  // a click without a drag still clicks
  EXPECT_EQ(clicks, 1);
}

// ---- Lifetime ----------------------------------------------------------------------------------

TEST(EventSystem, ForgetsObjectsDestroyedWhileItRefersToThem) {
  Ui ui;
  UIButton& a = ui.Button("a", {100, 100, 200, 80});
  UIButton& b = ui.Button("b", {100, 300, 200, 80});
  // Destroys the button from within its own event, while the event system is still handling the
  // press.
  Subscription s = b.onDown.Subscribe([&] { b.object().Destroy(); });
  ui.MouseTo({150, 130});
  ui.MouseDown({150, 130});
  ui.events->SetSelectedGameObject(&a.object());
  a.object().Destroy();  // selected, hovered and pressed
  // Gives the event system a frame to notice that the object it was pointing at, pressing and
  // selecting is gone.
  ui.Frame();
  EXPECT_EQ(ui.events->currentSelectedGameObject(), nullptr);
  // The release belongs to a press whose button no longer exists, and must find nothing to click.
  ui.MouseUp({150, 130});
  ui.MouseDown({150, 330});  // b destroys itself on the press
  ui.MouseUp({150, 330});
  ui.Frame();
  EXPECT_EQ(ui.events->currentSelectedGameObject(), nullptr);
  // The mouse still rests at (150, 330), where b was, but with b gone there is nothing under it.
  EXPECT_FALSE(ui.events->IsPointerOverUI());
}

}  // namespace
}  // namespace qm
