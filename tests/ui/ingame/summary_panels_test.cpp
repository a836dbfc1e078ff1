// Tests of the money views on a real canvas with the game paused: the capsule, the loan balance,
// the money panel, the free-shop counter, the dial and the map summary.
//
// Contents:
//   Capsule
//   Loan balance
//   Money panel
//   What the panels let the player read
//   Free shops, dial, summary

#include "ui/ingame/summary_panels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "config/libraries.h"
#include "engine/runtime/engine.h"
#include "engine/runtime/localisation.h"
#include "engine/runtime/preferences.h"
#include "input/input_controls_helper.h"
#include "presentation/fake_audio.h"
#include "presentation/sound_manager.h"
#include "simulation/awaiting_action.h"
#include "simulation/data_helper.h"
#include "ui/ingame/panel_test_support.h"

namespace qm {
namespace {

constexpr float kFrame = test::kPanelFrame;
// The fixture writes both colours into the settings before a test body creates its panels. Neither
// is white, so a lit star or a negative balance can be told from white text.
constexpr Color kHighlight{1.0f, 0.84f, 0.35f, 1.0f};
constexpr Color kNegative{0.92f, 0.34f, 0.34f, 1.0f};

// Alpha is compared along with the three colour channels, so a half-transparent highlight does not
// pass for a lit star.
bool Near(Color a, Color b) {
  return std::abs(a.r - b.r) < 1e-4f && std::abs(a.g - b.g) < 1e-4f && std::abs(a.b - b.b) < 1e-4f &&
         std::abs(a.a - b.a) < 1e-4f;
}

// Real panels under a real canvas on an engine that only advances frames. The game is paused
// (time scale 0) throughout: the panels must run on real time.
class SummaryPanelsTest : public test::PanelTest {
 protected:
  // Filling in the settings here, rather than in a test body, means they are in place before a
  // panel is created from Context().
  SummaryPanelsTest() : PanelTest(0.1f) {
    settings.HighlightColor = kHighlight;
    settings.NegativeColor = kNegative;
  }

  // The capsule hands its display animation back as a sequence, and this object outside the canvas
  // runs it. Members are initialised in declaration order, so host has to stay above
  // hostComponent, which is added to it.
  SceneObject& host = scene.CreateObject("Host");
  Component& hostComponent = host.Add<test::PanelHost>();
};

// ---- Capsule ------------------------------------------------------------------------------------

struct CapsuleCase {
  const char* name;
  // The total already includes the day: 12000 with a day of 4000 means the count starts from 8000.
  // A previous best of 0 stands for a map without one.
  int64_t total, daily, previousBest;
  // The two flags belong to different moments: starShown is checked as the display starts, starLit
  // once the counting is over. That is how a first day can have false for one and true for the
  // other.
  bool starShown, starLit;
  // How many times "new_best" must sound. It is 0 for a first day on a map, although the star
  // lights up there.
  int bestSounds;
};

TEST_F(SummaryPanelsTest, CapsuleCountsTheDayAndTheTotalAndLightsTheStarOnANewBest) {
  // The best must be positive and strictly beaten for the sound: 12000 against 10000 lights the
  // star and plays it, 10000 against 10000 does neither, and 3000 against 0 lights the star in
  // silence.
  const CapsuleCase cases[] = {
      {"a day that earned nothing", 5000, 0, 8000, true, false, 0},
      {"a first day on a new map", 3000, 3000, 0, false, true, 0},
      {"beating a positive best", 12000, 4000, 10000, true, true, 1},
      {"equalling the best", 10000, 4000, 10000, true, false, 0},
  };
  // A day ends at the normal speed (the sound service's locks run on the game clock).
  engine.time.timeScale = 1.0f;
  // One capsule serves all the cases. The last case follows one that lit the star, so it also
  // shows that a new display takes the highlight away again.
  auto& capsule = DailySummaryCapsuleUIController::Create(canvas, Context());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this the sound counts below would add up over the cases.
    audio.calls.clear();
    // No frame runs between this line and the checks that follow, so the sequence has to do its
    // set-up as it is started, before its first wait.
    hostComponent.StartSequence(capsule.DoAnimateDisplay(c.total, c.daily, c.previousBest));
    // At once: the total before the day in the money format, the day at zero, not counting yet.
    EXPECT_EQ(capsule.TotalMoneyText().text, DataHelper::FormatMoney(c.total - c.daily));
    EXPECT_EQ(capsule.DailyMoneyText().text, "0");
    EXPECT_FALSE(capsule.IsDisplaying());
    EXPECT_TRUE(capsule.Capsule().activeSelf());
    EXPECT_EQ(capsule.StarImage().object().activeSelf(), c.starShown);
    EXPECT_EQ(capsule.BestTotalMoneyText().object().activeSelf(), c.starShown);
    if (c.starShown) {
      EXPECT_EQ(capsule.BestTotalMoneyText().text, DataHelper::FormatMoney(c.previousBest));
    }

    // This covers the opening: the capsule has reached full size, its sound has played once, and
    // IsDisplaying has turned true.
    Run(0.56f);
    EXPECT_TRUE(capsule.IsDisplaying());
    EXPECT_EQ(Plays("daily_summary"), 1);
    EXPECT_EQ(capsule.Capsule().transform.localScale, (Vec3{1.0f, 1.0f, 1.0f}));

    Run(2.0f);
    // Counted as plain integers.
    EXPECT_EQ(capsule.DailyMoneyText().text, DataHelper::FormatMoney(c.daily));
    EXPECT_EQ(capsule.TotalMoneyText().text, DataHelper::FormatMoney(c.total));
    // Comparing the two booleans checks both directions: the star must have the highlight colour
    // when lit and must not have it otherwise.
    EXPECT_EQ(Near(capsule.StarImage().color, kHighlight), c.starLit);
    if (c.starLit) {
      // 1440 degrees is four full turns. The angle is left as it was counted and not brought back
      // to 0, so code that reads this rotation can't assume a range of 0 to 360.
      EXPECT_FLOAT_EQ(capsule.StarImage().object().transform.localRotation, 1440.0f);
      EXPECT_EQ(capsule.StarImage().object().transform.localScale, (Vec3{1.0f, 1.0f, 1.0f}));
    }
    EXPECT_EQ(Plays("new_best"), c.bestSounds);
    EXPECT_TRUE(capsule.IsDisplaying());
  }
}

TEST_F(SummaryPanelsTest, CapsuleTogglesAndHiding) {
  auto& capsule = DailySummaryCapsuleUIController::Create(canvas, Context());
  std::vector<int> clicked;
  auto token = capsule.OnToggleButtonClick.Subscribe([&](int type) { clicked.push_back(type); });
  // Reads the three buttons in the order refused, revenue, occupancy, so {false, true, false}
  // means that revenue alone is selected. This checks the buttons themselves, apart from the type
  // the capsule reports.
  const auto selected = [&] {
    std::vector<bool> s;
    for (auto t : {CapsuleToggleType::Refused, CapsuleToggleType::Revenue, CapsuleToggleType::Occupancy}) {
      s.push_back(capsule.ToggleButton(t).IsSelected());
    }
    return s;
  };
  EXPECT_EQ(capsule.SelectedToggleType(), CapsuleToggleType::Revenue);
  EXPECT_EQ(selected(), (std::vector<bool>{false, true, false}));

  capsule.ChangeSelectedToggleType(CapsuleToggleType::Occupancy);
  EXPECT_EQ(capsule.SelectedToggleType(), CapsuleToggleType::Occupancy);
  EXPECT_EQ(selected(), (std::vector<bool>{false, false, true}));
  EXPECT_EQ(capsule.ToggleButton(CapsuleToggleType::Occupancy)._buttonImage->color, kHighlight);

  // The buttons only report the click; the canvas decides.
  hostComponent.StartSequence(capsule.DoAnimateDisplay(100, 100, 0));
  BaseEventData submit;
  capsule.ToggleButton(CapsuleToggleType::Refused).Button().OnSubmit(submit);
  // Refused is reported as 0. Occupancy was selected before, the new display went back to revenue,
  // and the click on refused leaves it there: switching takes a call to ChangeSelectedToggleType.
  EXPECT_EQ(clicked, (std::vector<int>{0}));
  // Displaying starts over from revenue, whatever was selected before.
  EXPECT_EQ(capsule.SelectedToggleType(), CapsuleToggleType::Revenue);

  Run(1.0f);
  capsule.AnimateHide(5.0f);
  // The flag drops in the call itself, while the shrinking still needs frames to run.
  EXPECT_FALSE(capsule.IsDisplaying());
  Run(0.3f);
  EXPECT_FLOAT_EQ(capsule.Capsule().transform.localScale.x, 0.0f);

  // Another type is selected first, so that the return to revenue below is the work of
  // ResetAndHide. No frame runs after it: selection, active flag and scale are all set within the
  // call.
  capsule.ChangeSelectedToggleType(CapsuleToggleType::Refused);
  capsule.ResetAndHide();
  EXPECT_EQ(capsule.SelectedToggleType(), CapsuleToggleType::Revenue);
  EXPECT_EQ(selected(), (std::vector<bool>{false, true, false}));
  EXPECT_FALSE(capsule.Capsule().activeSelf());
  EXPECT_EQ(capsule.Capsule().transform.localScale.x, 0.0f);
}

TEST_F(SummaryPanelsTest, CapsuleShowsControllerHintsOnceWhileDisplayingWithAJoystick) {
  auto& capsule = DailySummaryCapsuleUIController::Create(canvas, Context());
  // The joystick is in use before the capsule opens, so the hints have to appear because of the
  // display and not because of a change of device.
  UseJoystick();
  Run(0.1f);
  EXPECT_FALSE(capsule.IsDisplayingControllerGlyphs());  // not while hidden
  hostComponent.StartSequence(capsule.DoAnimateDisplay(100, 100, 0));
  Run(0.7f);
  EXPECT_TRUE(capsule.IsDisplayingControllerGlyphs());
  EXPECT_TRUE(capsule.MoveLeftGlyph().object().activeSelf());
  EXPECT_TRUE(capsule.MoveRightGlyph().object().activeSelf());
  capsule.ResetAndHide();
  // activeSelf is the glyph's own flag and says nothing about its parents, so it can stay true
  // while the capsule is hidden.
  EXPECT_TRUE(capsule.MoveRightGlyph().object().activeSelf());  // for the rest of the map
}

TEST_F(SummaryPanelsTest, TheTotalFliesToTheMoneyPanel) {
  auto& capsule = DailySummaryCapsuleUIController::Create(canvas, Context());
  auto& money = MoneyPanelUIController::Create(canvas, Context());
  // The destination is set before the flight is started. It is a marker in the money panel, so the
  // flight ends wherever that panel's layout puts it.
  capsule.SetTotalMoneyCloneDestination(&money.TotalMoneyMarker());
  // The last argument keeps the panel's total transparent, which leaves it to the flight to bring
  // the figure in.
  money.Setup(0, 0, false);
  hostComponent.StartSequence(capsule.DoAnimateDisplay(2500, 2500, 0));
  // The two animations are timed to meet. The checks fit a flight from 1.8 s to 2.8 s, half-way at
  // 2.3 s, with the panel's own total fading in from 2.5 s. Changing one delay means changing the
  // other.
  capsule.AnimateMoveTotalMoneyToMoneyPanel(2500, 1.8f, 1.0f);
  money.AnimateDisplayCurrentTotalMoney(2.5f, 0.2f);

  UILabel& clone = capsule.TotalMoneyCloneText();
  EXPECT_EQ(clone.text, "2 500");
  EXPECT_TRUE(clone.object().activeSelf());
  // The clone is active from the start but transparent, so the player doesn't see the total twice
  // while the capsule is still counting.
  EXPECT_FLOAT_EQ(clone.color.a, 0.0f);
  Run(2.4f);  // faded in and on its way, twice as large from half-way
  EXPECT_GT(clone.color.a, 0.5f);
  EXPECT_FLOAT_EQ(clone.object().transform.localScale.x, 2.0f);
  EXPECT_FLOAT_EQ(money.CurrentTotalMoneyGroup().alpha, 0.0f);
  // Now 3.0 s in: the clone has arrived and faded out, and the panel's total has taken its place
  // at full opacity.
  Run(0.6f);
  const Vec3 at = clone.object().WorldPosition();
  const Vec3 target = money.TotalMoneyMarker().WorldPosition();
  EXPECT_NEAR(at.x, target.x, 0.5f);
  EXPECT_NEAR(at.y, target.y, 0.5f);
  EXPECT_FLOAT_EQ(clone.color.a, 0.0f);
  EXPECT_FLOAT_EQ(money.CurrentTotalMoneyGroup().alpha, 1.0f);
}

// ---- Loan balance -------------------------------------------------------------------------------

TEST_F(SummaryPanelsTest, LoanPanelShowsTheBalanceSignedAndBobs) {
  struct Case {
    int64_t profit;
    bool shown;
    const char* text;
    Color color;
  };
  // Zero hides the balance altogether, a gain gets an explicit plus sign in white, and a loss gets
  // the negative colour. The text and colour of the zero row are not compared.
  const Case cases[] = {
      {0, false, "", {}},
      {1250, true, "+1 250", {1.0f, 1.0f, 1.0f, 1.0f}},
      {-250, true, "-250", kNegative},
  };
  auto& loan = DailyInfluencerSummaryPanelUIController::Create(canvas, Context());
  RectTransform& textRect = *loan.DailyLoanProfitText().object().Get<RectTransform>();
  // The resting height, read before the first animation. Later checks measure the bob from it.
  const float origin = textRect.anchoredPosition.y;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.profit);
    loan.AnimateDisplay(c.profit);
    EXPECT_EQ(loan.LoanCanvasGroup().object().activeSelf(), c.shown);
    EXPECT_FLOAT_EQ(loan.LoanCanvasGroup().alpha, 0.0f);
    if (!c.shown) continue;
    EXPECT_EQ(loan.DailyLoanProfitText().text, c.text);
    EXPECT_EQ(loan.DailyLoanProfitText().style.color, c.color);
    Run(0.5f);
    EXPECT_FLOAT_EQ(loan.LoanCanvasGroup().alpha, 0.0f);  // fades in after 0.6 s
    // 1.1 s after the display began: the 0.6 s wait is over and the fade has finished.
    Run(0.6f);
    EXPECT_FLOAT_EQ(loan.LoanCanvasGroup().alpha, 1.0f);
    // The canvas has y pointing down, so the highest point is the smallest y, and std::min below
    // keeps track of it.
    float highest = origin;
    // Looking after every single frame catches an overshoot between the ends. The text may rise by
    // BOB_HEIGHT at the most and must not sink below its resting place, give or take 0.001 for
    // rounding.
    for (int i = 0; i < 100; ++i) {
      Run(kFrame);
      EXPECT_LE(textRect.anchoredPosition.y, origin + 1e-3f);
      EXPECT_GE(textRect.anchoredPosition.y, origin - DailyInfluencerSummaryPanelUIController::BOB_HEIGHT - 1e-3f);
      highest = std::min(highest, textRect.anchoredPosition.y);
    }
    // Guards against a text that stands still, which would pass the two limits above. It also
    // means BOB_HEIGHT has to be more than 5.
    EXPECT_LT(highest, origin - 5.0f);  // it did go up
    loan.AnimateHide(3.0f);
    Run(0.5f);
    EXPECT_FLOAT_EQ(loan.LoanCanvasGroup().alpha, 0.0f);
  }
  // Wherever the bob left the text, the reset puts it back at its origin in the same call, so a
  // later display doesn't start from a shifted place.
  loan.ResetAndHide();
  EXPECT_FLOAT_EQ(textRect.anchoredPosition.y, origin);
  EXPECT_FALSE(loan.LoanCanvasGroup().object().activeSelf());
}

// ---- Money panel --------------------------------------------------------------------------------

TEST_F(SummaryPanelsTest, MoneyPanelWritesOnlyChangedValues) {
  auto& money = MoneyPanelUIController::Create(canvas, Context());
  money.Setup(1500, 22000, true);
  EXPECT_EQ(money.CurrentMoneyText().text, "1 500");
  EXPECT_EQ(money.CurrentTotalMoneyText().text, "22 000");
  EXPECT_FLOAT_EQ(money.CurrentTotalMoneyGroup().alpha, 1.0f);

  // Setup writes the labels too, so the counters are read after it and the later expectations are
  // relative to these values.
  const int moneyWrites = money.CurrentMoneyWrites();
  const int totalWrites = money.TotalMoneyWrites();
  money.UpdateTotalMoney(1500, 22000);
  money.UpdateTotalMoney(1500, 22000);
  money.UpdateCurrentMoney(1500);
  EXPECT_EQ(money.CurrentMoneyWrites(), moneyWrites);
  EXPECT_EQ(money.TotalMoneyWrites(), totalWrites);
  // Both figures change here, which is one write for each label.
  money.UpdateTotalMoney(1700, 22200);
  EXPECT_EQ(money.CurrentMoneyText().text, "1 700");
  EXPECT_EQ(money.CurrentTotalMoneyText().text, "22 200");
  money.UpdateTotalMoney(900, 22200);  // a purchase: the total stays
  // Two writes for the money in hand, 1500 to 1700 and 1700 to 900, but one for the total, which
  // stayed at 22200 through the purchase.
  EXPECT_EQ(money.CurrentMoneyWrites(), moneyWrites + 2);
  EXPECT_EQ(money.TotalMoneyWrites(), totalWrites + 1);

  money.Setup(0, 0, false);
  EXPECT_FLOAT_EQ(money.CurrentTotalMoneyGroup().alpha, 0.0f);
}

TEST_F(SummaryPanelsTest, MoneyPanelReactsToMissingMoneyAndAwaitingActions) {
  auto& money = MoneyPanelUIController::Create(canvas, Context());
  money.Setup(100, 100, true);
  UILabel& text = money.CurrentMoneyText();
  money.NotifyNotEnoughMoney();
  // About half-way through the first leg, where colour and scale are both away from their resting
  // values.
  Run(0.16f);
  EXPECT_NE(text.style.color, (Color{1.0f, 1.0f, 1.0f, 1.0f}));
  EXPECT_NE(text.object().transform.localScale, (Vec3{1.0f, 1.0f, 1.0f}));
  // 1.36 s after the notice, past the 1.2 s that the four legs take together.
  Run(1.2f);  // four legs of 0.3 s: back to white, unscaled
  EXPECT_EQ(text.style.color, (Color{1.0f, 1.0f, 1.0f, 1.0f}));
  EXPECT_EQ(text.object().transform.localScale, (Vec3{1.0f, 1.0f, 1.0f}));

  AwaitingActionUIPanelController& badge = money.AwaitingAction();
  EXPECT_FALSE(badge.object().activeSelf());
  // The action carries its cost as a positive number; the minus sign in "-1 500" is added by the
  // badge. The shop can be null here because the checks concern just the cost and the kind of
  // action.
  const AwaitingActionUpgradeShop upgrade(nullptr, 1500);
  money.NotifyAwaitingAction(upgrade);
  EXPECT_TRUE(badge.object().activeSelf());
  EXPECT_EQ(badge.CostText().text, "-1 500");
  EXPECT_TRUE(badge.ActionTypeImage().object().activeSelf());
  EXPECT_FALSE(badge.ShopTypeImage().object().activeSelf());
  EXPECT_EQ(badge.ActionTypeImage().sprite, SpriteLibrary::kShopUpgradeIcon);
  EXPECT_FLOAT_EQ(badge.Group().alpha, 0.0f);
  Run(0.5f);
  EXPECT_FLOAT_EQ(badge.Group().alpha, 1.0f);

  // A second notice arrives without hiding the first. The badge has to swap its icons, since the
  // upgrade icon and the shop type share it and just one of them may show.
  const AwaitingActionBuyShop buy(nullptr, 300, ShopTypeEnum::Triangle);
  money.NotifyAwaitingAction(buy);
  EXPECT_TRUE(badge.ShopTypeImage().object().activeSelf());
  EXPECT_FALSE(badge.ActionTypeImage().object().activeSelf());
  EXPECT_EQ(badge.ShopTypeImage().sprite, *SpriteLibrary::GetShopIcon(ShopTypeEnum::Triangle));
  money.HideAwaitingAction();
  EXPECT_FALSE(badge.object().activeSelf());
}

// ---- What the panels let the player read -------------------------------------------------------

// The panels built and shown as they are when the player reads them: the capsule open with a
// previous best, the loan balance, the money panel with its awaiting-action badge, the free
// shops.
struct ShownPanels {
  // The pointers are borrowed: Create returns references to components that live under the canvas,
  // and nothing here deletes them.
  DailySummaryCapsuleUIController* capsule;
  DailyInfluencerSummaryPanelUIController* loan;
  MoneyPanelUIController* money;
  FreeShopPanelUIController* freeShops;
};

class ShownPanelsTest : public SummaryPanelsTest {
 protected:
  ShownPanels Show(const PanelContext& context) {
    ShownPanels p{&DailySummaryCapsuleUIController::Create(canvas, context),
                  &DailyInfluencerSummaryPanelUIController::Create(canvas, context),
                  &MoneyPanelUIController::Create(canvas, context),
                  &FreeShopPanelUIController::Create(canvas, context, false)};
    // 1234567 beats the previous best of 1000000, so the star is both shown and lit, and the count
    // runs from 1200000 up to the total.
    hostComponent.StartSequence(p.capsule->DoAnimateDisplay(1234567, 34567, 1000000));
    p.loan->AnimateDisplay(-12345);
    p.money->Setup(1234567, 7654321, true);
    p.money->NotifyAwaitingAction(upgrade);
    p.freeShops->Setup(12, false);
    Run(3.0f);  // the capsule has counted and its star has spun
    return p;
  }
  // The badge is given this action by reference. As a member it outlives the call to Show and
  // stays valid while a test looks at the panels.
  const AwaitingActionUpgradeShop upgrade{nullptr, 123456};
};

// A missing child is recorded as a failure and the panel's own object is returned instead, so the
// caller never gets a null reference. ASSERT_NE can't be used here, as it needs a function that
// returns void.
SceneObject& Part(const Component& panel, std::string_view name) {
  SceneObject* o = panel.object().FindChild(name);
  EXPECT_NE(o, nullptr) << name;
  return o != nullptr ? *o : panel.object();
}

Rect RectOf(const SceneObject& o) { return o.Get<RectTransform>()->WorldRect(); }

// The comparisons are strict, so rectangles that merely touch do not overlap: one from 0 to 10 and
// another from 10 to 20 give 10 < 10, which is false.
bool Overlap(const Rect& a, const Rect& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

TEST_F(ShownPanelsTest, NoIconStandsOverTheFigureBesideIt) {
  const ShownPanels p = Show(Context());
  struct Case {
    const char* name;
    const SceneObject& icon;
    const SceneObject& figure;
  };
  const SceneObject& badge = p.money->AwaitingAction().object();
  // The badge's shop type icon is switched off here, because the awaiting action is an upgrade,
  // but its rectangle is compared all the same: it must keep clear of the cost when a purchase
  // shows it.
  const Case cases[] = {
      {"coin / money in hand", Part(*p.money, "Coin"), p.money->CurrentMoneyText().object()},
      {"total caption / total money", Part(p.money->CurrentTotalMoneyText(), "Caption"),
       p.money->CurrentTotalMoneyText().object()},
      {"badge clock / cost", Part(p.money->AwaitingAction(), "Delay"), p.money->AwaitingAction().CostText().object()},
      {"badge upgrade / cost", p.money->AwaitingAction().ActionTypeImage().object(),
       p.money->AwaitingAction().CostText().object()},
      {"badge shop type / cost", p.money->AwaitingAction().ShopTypeImage().object(),
       p.money->AwaitingAction().CostText().object()},
      {"free-shop icon / count", Part(*p.freeShops, "ShopIcon"), p.freeShops->CurrentNbFreeShopText().object()},
      {"free-shop count / caption", p.freeShops->CurrentNbFreeShopText().object(), Part(*p.freeShops, "Caption")},
      {"loan coin / balance", Part(*p.loan, "Icon"), p.loan->DailyLoanProfitText().object()},
      {"star / best", p.capsule->StarImage().object(), p.capsule->BestTotalMoneyText().object()},
      {"arrow / day's money", p.capsule->TowardImage().object(), p.capsule->DailyMoneyText().object()},
      {"arrow / total", p.capsule->TowardImage().object(), p.capsule->TotalMoneyText().object()},
  };
  ASSERT_TRUE(badge.activeSelf());
  for (const Case& c : cases) {
    EXPECT_FALSE(Overlap(RectOf(c.icon), RectOf(c.figure))) << c.name;
  }
}

TEST_F(ShownPanelsTest, PanelsAreOpaque) {
  // Nothing of the map may show through a panel: every plain fill is (nearly) opaque.
  constexpr float kOpaque = 0.97f;
  const ShownPanels p = Show(Context());
  int fills = 0;
  // The lambda calls itself to walk down the tree, and an auto variable can't be used in its own
  // initialiser, hence std::function. Switched-off children are visited as well.
  const std::function<void(const SceneObject&)> check = [&](const SceneObject& o) {
    // A plain fill is an image without a sprite that isn't fully transparent. Pictures are left
    // out, as they may well have see-through parts.
    if (const auto* image = o.Get<UIImage>(); image != nullptr && image->sprite.empty() && image->color.a > 0.0f) {
      ++fills;
      EXPECT_GE(image->color.a, kOpaque) << o.name() << " of " << o.parent()->name();
    }
    for (const SceneObject* child : o.children()) check(*child);
  };
  for (const Component* panel : std::initializer_list<const Component*>{p.capsule, p.loan, p.money, p.freeShops}) {
    check(panel->object());
  }
  // If the walk found no fills, the opacity check would pass without having looked at anything.
  EXPECT_GE(fills, 8);
}

TEST_F(ShownPanelsTest, TheSummaryCaptionsItsFiguresAndItsStar) {
  Preferences english{dir.path() / "english"};
  const Localisation texts(Localisation::LoadDirectory(std::filesystem::path(QM_DEFAULT_ASSETS_DIR) / "lang"), english);
  PanelContext context = Context();
  // The context holds a plain pointer, so texts has to stay alive for as long as the panels use
  // it.
  context.localisation = &texts;
  const ShownPanels p = Show(context);
  struct Case {
    const char* figure;
    UILabel& label;
    const char* caption;
  };
  const Case cases[] = {{"the day's money", p.capsule->DailyMoneyText(), "Today"},
                        {"the total", p.capsule->TotalMoneyText(), "Total"},
                        {"the best beside the star", p.capsule->BestTotalMoneyText(), "Best"},
                        {"the money panel's total", p.money->CurrentTotalMoneyText(), "Total"}};
  ASSERT_TRUE(p.capsule->StarImage().object().activeSelf());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.figure);
    // Unlike activeSelf, this takes the parents into account, so a label inside a hidden panel
    // would not count as shown.
    ASSERT_TRUE(c.label.object().activeInHierarchy());
    // The caption is a child of the label it describes, yet its rectangle may lie outside its
    // parent's, which the overlap check at the end of the loop relies on.
    SceneObject* caption = c.label.object().FindChild("Caption");
    ASSERT_NE(caption, nullptr);
    ASSERT_NE(caption->Get<UILabel>(), nullptr);
    EXPECT_TRUE(caption->activeInHierarchy());
    EXPECT_EQ(caption->Get<UILabel>()->text, c.caption);
    EXPECT_FALSE(Overlap(RectOf(*caption), RectOf(c.label.object()))) << "beside its figure, not over it";
  }
}

// ---- Free shops, dial, summary --------------------------------------------------------------

TEST_F(SummaryPanelsTest, FreeShopPanelAppearsAfterTheTutorialMessage) {
  // The last argument asks for the tutorial. Setup uses the request up, so
  // ShouldDisplayFreeShopTutorial is false afterwards.
  auto& tutorial = FreeShopPanelUIController::Create(canvas, Context(), true);
  auto& plain = FreeShopPanelUIController::Create(canvas, Context(), false);
  EXPECT_TRUE(tutorial.ShouldDisplayFreeShopTutorial());
  EXPECT_FALSE(plain.ShouldDisplayFreeShopTutorial());
  EXPECT_FALSE(tutorial.object().activeSelf());

  tutorial.Setup(2, true);
  // With no free shops the panel stays switched off.
  plain.Setup(0, false);
  EXPECT_FALSE(tutorial.ShouldDisplayFreeShopTutorial());
  EXPECT_EQ(tutorial.CurrentNbFreeShopText().text, "2");
  EXPECT_TRUE(tutorial.object().activeSelf());
  EXPECT_FALSE(plain.object().activeSelf());
  // The panel is active but still at scale 0 while the message has its time; at 6.9 s it has grown
  // to full size.
  Run(5.7f);
  EXPECT_FLOAT_EQ(tutorial.object().transform.localScale.x, 0.0f);
  Run(1.2f);
  EXPECT_FLOAT_EQ(tutorial.object().transform.localScale.x, 1.0f);

  tutorial.UpdateCurrentNbFreeShop(1);
  EXPECT_EQ(tutorial.CurrentNbFreeShopText().text, "1");
  // Reaching zero shrinks the panel away and leaves the text alone, so the player sees the last
  // "1" go and not a "0".
  tutorial.UpdateCurrentNbFreeShop(0);
  Run(0.3f);
  EXPECT_FLOAT_EQ(tutorial.object().transform.localScale.x, 0.0f);
  EXPECT_EQ(tutorial.CurrentNbFreeShopText().text, "1");
}

TEST_F(SummaryPanelsTest, DialTurnsAQuarterEachTimeAndMapSummaryFormatsTheGoal) {
  SceneObject& holder = panel_build::Place(canvas, "Holder", {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {40.0f, 40.0f});
  auto& dial = NightAndDayUIController::Create(holder);
  dial.Rotate();
  Run(0.6f);
  // The second turn is added to the goal of the first, 90 + 90 = 180. Starting from the angle
  // reached after 0.6 s would leave the dial short of a full quarter, and the error would stay
  // with it.
  dial.Rotate();  // a further quarter, from where the first one was going
  Run(1.3f);
  EXPECT_NEAR(dial.RotatingPanel().transform.localRotation, 180.0f, 1e-3f);
  // The reset takes effect at once, with no frame needed to turn back.
  dial.Reset();
  EXPECT_EQ(dial.RotatingPanel().transform.localRotation, 0.0f);

  auto& summary = SummaryUIController::Create(canvas, Context());
  summary.Setup("Harbourside", 125000);
  EXPECT_EQ(summary.TownNameText().text, "Harbourside");
  EXPECT_EQ(summary.ObjectiveText().text, "125 000");
}

}  // namespace
}  // namespace qm
