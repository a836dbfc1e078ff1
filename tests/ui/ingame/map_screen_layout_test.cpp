// What the player reads and taps on MAP_000 stays in view and uncovered at the common window
// sizes: the day's summary, the loan balance and the money panels keep off the locations, and
// an open browser with its card lies inside the window's safe area, clear of the interface's
// panels and large enough to read, whichever edge its location is at.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "simulation/awaiting_action.h"
#include "simulation/emitter.h"
#include "simulation/influencer.h"
#include "simulation/shop.h"
#include "ui/ingame/influencer_browser.h"
#include "ui/ingame/playable_map_fixture.h"
#include "ui/ingame/shop_browser.h"
#include "ui/ingame/summary_panels.h"

namespace qm {
namespace {

// Every measurement is brought to one space, window pixels with y down, so that canvas panels, map
// locations and browser colliders can be compared directly. For each window size a Window starts a
// game with that size's insets, a test brings up the panels or browsers, lets time pass and then
// converts their rectangles. Inside checks them against the safe area and Overlap against each
// other. The conversions read the camera and the canvas as they are at that moment, so rectangles
// must be taken after the waiting, not before.
struct WindowCase {
  const char* name;
  Viewport viewport;
  SafeAreaInsets insets;
};

const WindowCase kWindows[] = {
    {"1280x720", {1280, 720}, {}},   {"1920x1080", {1920, 1080}, {}},
    {"1024x768", {1024, 768}, {}},   {"1280x800", {1280, 800}, {}},
    {"2560x1080", {2560, 1080}, {}}, {"2340x1080 with a notch", {2340, 1080}, {88.0f, 0.0f, 88.0f, 42.0f}},
};

// The comparisons are strict, so rectangles that merely share an edge do not overlap: one from 0
// to 10 and one starting at 10 are apart.
bool Overlap(const Rect& a, const Rect& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

bool Inside(const Rect& inner, const Rect& outer) {
  // Forgives rounding at the edges: with the outer edge at 0, an inner edge at -0.4 passes and one
  // at -0.6 does not.
  constexpr float kSlack = 0.5f;  // pixels
  return inner.x >= outer.x - kSlack && inner.y >= outer.y - kSlack &&
         inner.x + inner.w <= outer.x + outer.w + kSlack && inner.y + inner.h <= outer.y + outer.h + kSlack;
}

// Cuts to whole pixels, so in a failure message a rectangle that is out by less than a pixel can
// look as if it fits.
std::string Describe(const Rect& r) {
  return "[" + std::to_string(static_cast<int>(r.x)) + ", " + std::to_string(static_cast<int>(r.y)) + " " +
         std::to_string(static_cast<int>(r.w)) + "x" + std::to_string(static_cast<int>(r.h)) + "]";
}

// The height in world units of the smallest text shown below `o`.
float SmallestText(const SceneObject& o) {
  // The huge start value means no text was found, so branches without text never win the minimum.
  float smallest = 1e9f;
  // A hidden object hides its children too, so the whole branch is skipped. Checking activeSelf is
  // enough because the search comes down from a panel already known to be active.
  if (!o.activeSelf()) return smallest;
  if (const auto* text = o.Get<TextRenderer>(); text != nullptr && !text->text.empty()) {
    // The style's size is in the object's own units; the world scale brings in the scaling of its
    // parents.
    smallest = text->style.size * o.WorldScale().y;
  }
  for (const SceneObject* child : o.children()) smallest = std::min(smallest, SmallestText(*child));
  return smallest;
}

// A MAP_000 played in a window of the case's size, set up and listening at night.
class Window {
 public:
  explicit Window(const WindowCase& c) : map_("MAP_000", MapID("MAP_000", MilestoneEnum::M0), "MAP_000", c.viewport) {
    // As on a device whose window has these insets from the start.
    map_.render().canvas.safeArea = c.insets;
    // The canvas was built along with map_, before the insets were set, so it has to be moved into
    // the new area before the game starts.
    map_.canvas().MoveIntoSafeArea();
    // Kept for the test to assert, because the fatal ASSERT macros return from the function and
    // cannot be used in a constructor.
    started_ = map_.StartGame();
    map_.Seconds(0.5f);
  }
  bool started() const { return started_; }
  test::PlayableMap& map() { return map_; }
  const RenderSettings& render() { return map_.render(); }

  // Window pixels (y down) of world and canvas rectangles.
  Rect FromWorld(const Rect& world) {
    const Vec2 a = render().camera.WorldToScreenPoint(world.min(), render().viewport);
    const Vec2 b = render().camera.WorldToScreenPoint(world.max(), render().viewport);
    // World y points up and window y down, so the lower world corner lands at the larger y. Taking
    // the minimum and the absolute size puts the rectangle back in order.
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
  }
  Rect FromCanvas(const SceneObject& o) {
    const Rect r = o.Get<RectTransform>()->WorldRect();
    const Affine2 toScreen = render().canvas.CanvasToScreen(render().viewport);
    const Vec2 a = toScreen.Apply(r.min());
    const Vec2 b = toScreen.Apply(r.max());
    // No reordering here, unlike FromWorld: the canvas mapping is taken to keep both directions.
    return {a.x, a.y, b.x - a.x, b.y - a.y};
  }
  // The rectangle a tap blocker or tap target covers.
  Rect FromCollider(const SceneObject& o) {
    const auto* box = o.Get<BoxCollider2D>();
    EXPECT_NE(box, nullptr) << o.name();
    // A missing collider has already failed the test through the check above; the empty rectangle
    // just lets it go on without reading a null pointer.
    if (box == nullptr) return {};
    // The box is centred on its offset, so each corner lies half its size away. Going through
    // LocalToWorld includes the object's scale and place before the change to pixels.
    const Vec3 a = o.LocalToWorld({box->offset.x - box->size.x * 0.5f, box->offset.y - box->size.y * 0.5f, 0.0f});
    const Vec3 b = o.LocalToWorld({box->offset.x + box->size.x * 0.5f, box->offset.y + box->size.y * 0.5f, 0.0f});
    return FromWorld({std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)});
  }
  // The window less its insets; without insets it is the whole window, such as 0, 0, 1280, 720.
  Rect Safe() {
    const SafeAreaInsets& s = render().canvas.safeArea;
    return {s.left, s.top, static_cast<float>(render().viewport.width) - s.left - s.right,
            static_cast<float>(render().viewport.height) - s.top - s.bottom};
  }
  float PixelsPerUnit() {
    // The orthographic size is half the height in view. With a size of 5, a window 720 pixels high
    // would give 720 / 10 = 72 pixels for each unit.
    return static_cast<float>(render().viewport.height) / (2.0f * render().camera.orthographicSize);
  }

  // What the player needs to see and tap on the map: every location with the day's figures
  // drawn above it, and the walker emitters.
  struct Place {
    std::string name;
    Rect rect;
  };
  std::vector<Place> Places() {
    std::vector<Place> places;
    GameController& game = map_.game();
    for (const ShopPlaceHolderController* s : game.ShopPlaceHolders()) {
      const Vec2 c = s->object().WorldPosition().xy();
      // Taller than it is wide to take in the figures above. A location centred at (2, 1) covers x
      // from 1.45 to 2.55 and y from 0.5 to 1.75, which is 0.5 below the centre and 0.75 above.
      places.push_back({"shop location " + std::to_string(s->ID()), FromWorld({c.x - 0.55f, c.y - 0.5f, 1.1f, 1.25f})});
    }
    for (const InfluencerPlaceHolderController* i : game.InfluencerPlaceHolders()) {
      const Vec2 c = i->object().WorldPosition().xy();
      places.push_back(
          {"influencer location " + std::to_string(i->ID()), FromWorld({c.x - 0.5f, c.y - 0.5f, 1.0f, 1.0f})});
    }
    for (const WalkerEmitterController* e : game.WalkerEmitters()) {
      const Vec2 c = e->object().WorldPosition().xy();
      places.push_back({"emitter " + e->object().name(), FromWorld({c.x - 0.5f, c.y - 0.5f, 1.0f, 1.0f})});
    }
    return places;
  }

 private:
  test::PlayableMap map_;
  bool started_ = false;
};

TEST(MapScreenLayoutTest, TheSummaryAndMoneyPanelsKeepOffTheLocations) {
  for (const WindowCase& c : kWindows) {
    SCOPED_TRACE(c.name);
    Window window(c);
    ASSERT_TRUE(window.started());
    MapUICanvasController& canvas = window.map().canvas();
    // The panels are brought up directly and all together, the fullest the screen gets in this
    // test, with no day played to reach them.
    canvas.StartSequence(canvas.DailySummaryCapsuleUIController_->DoAnimateDisplay(12345, 2345, 10000));
    canvas.DailyInfluencerSummaryPanelUIController_->AnimateDisplay(-250);
    canvas.FreeShopPanelUIController_->Setup(2, false);
    // Made without a shop, since only the panel's place is examined, and kept alive in this scope
    // while the frames below run.
    const AwaitingActionUpgradeShop upgrade(nullptr, 1500);
    canvas.MoneyPanelUIController_->NotifyAwaitingAction(upgrade);
    window.map().Seconds(1.5f);

    const std::pair<const char*, const SceneObject*> panels[] = {
        {"the day's summary", &canvas.DailySummaryCapsuleUIController_->Capsule()},
        {"the loan balance", &canvas.DailyInfluencerSummaryPanelUIController_->LoanCanvasGroup().object()},
        {"the money panel", &canvas.MoneyPanelUIController_->object()},
        {"the awaiting action", &canvas.MoneyPanelUIController_->AwaitingAction().object()},
        {"the free shops", &canvas.FreeShopPanelUIController_->object()},
    };
    const auto places = window.Places();
    for (const auto& [name, panel] : panels) {
      // A hidden panel covers nothing the player sees, so measuring it would prove nothing; here
      // all five must be showing.
      ASSERT_TRUE(panel->activeInHierarchy()) << name;
      const Rect r = window.FromCanvas(*panel);
      EXPECT_TRUE(Inside(r, window.Safe())) << name << " " << Describe(r);
      for (const auto& place : places) {
        EXPECT_FALSE(Overlap(r, place.rect))
            << name << " " << Describe(r) << " covers " << place.name << " " << Describe(place.rect);
      }
    }
  }
}

TEST(MapScreenLayoutTest, AnOpenBrowserAndItsCardStayInsideTheSafeAreaClearOfThePanels) {
  for (const WindowCase& c : kWindows) {
    SCOPED_TRACE(c.name);
    Window window(c);
    ASSERT_TRUE(window.started());
    GameController& game = window.map().game();
    MapUICanvasController& canvas = window.map().canvas();
    // These need not all be showing, unlike the panels of the test above: the check passes over
    // the inactive ones.
    const std::pair<const char*, const SceneObject*> panels[] = {
        {"the completion panel", &canvas.CompletionPanelUIController_->object()},
        {"the money panel", &canvas.MoneyPanelUIController_->object()},
        {"the free shops", &canvas.FreeShopPanelUIController_->object()},
        {"the pause button", canvas.BackButton},
        {"the manual button", canvas.ManualButton},
    };
    // The browser's panel and the card shown above it, as they are tapped.
    const auto check = [&](const std::string& location, SceneObject& panel, SceneObject& card) {
      SCOPED_TRACE(location);
      ASSERT_TRUE(panel.activeInHierarchy());
      ASSERT_TRUE(card.activeInHierarchy());
      const Rect safe = window.Safe();
      // Both parts are measured by their colliders, so the area that takes taps is what must fit,
      // and not only the picture.
      for (const auto& [part, rect] :
           {std::pair{"browser", window.FromCollider(panel)}, std::pair{"card", window.FromCollider(card)}}) {
        EXPECT_TRUE(Inside(rect, safe)) << part << " " << Describe(rect) << " leaves " << Describe(safe);
        for (const auto& [name, hud] : panels) {
          if (!hud->activeInHierarchy()) continue;
          const Rect h = window.FromCanvas(*hud);
          EXPECT_FALSE(Overlap(rect, h)) << part << " " << Describe(rect) << " under " << name << " " << Describe(h);
        }
      }
      // Its smallest text is readable.
      EXPECT_GE(SmallestText(panel) * window.PixelsPerUnit(), 10.0f) << "pixels";
    };
    for (ShopController* shop : game.Shops()) {
      game.StartEditingShop(*shop);
      // The same item is browsed twice, because the second time is what brings up its card.
      game.AttemptInputBrowseShopItem(*shop, 4);
      game.AttemptInputBrowseShopItem(*shop, 4);  // the card
      window.map().Seconds(0.3f);
      // The cast is to a reference, so a browser of another type throws here instead of giving a
      // null pointer to follow.
      auto& browser = dynamic_cast<ShopBrowserUIController&>(*shop->Browser());
      check("shop " + std::to_string(shop->ID), browser.Panel(), browser._buyPopup->object());
      // Closed before the next shop is opened, so one browser at a time is on the screen and each
      // is judged alone.
      game.StopEditingShop(*shop);
      window.map().Seconds(0.2f);
    }
    for (InfluencerController* influencer : game.Influencers()) {
      game.StartEditingInfluencer(*influencer);
      // As for the shops, the repeated browse opens the card, here called the detail popup.
      game.AttemptInputBrowseInfluencerItem(*influencer, 1);
      game.AttemptInputBrowseInfluencerItem(*influencer, 1);
      window.map().Seconds(0.3f);
      auto& browser = dynamic_cast<InfluencerBrowserUIController&>(*influencer->Browser());
      check("influencer " + std::to_string(influencer->ID), browser.Panel(), browser._detailPopup->object());
      game.StopEditingInfluencer(*influencer);
      window.map().Seconds(0.2f);
    }
  }
}

}  // namespace
}  // namespace qm
