// The manual: pages discovered in order and kept in the player's game data, the solution page
// behind them, the continue button through the pages, and presses taken only while the panel
// listens (0.2 s of real time after each press, with the game paused behind it).

#include "ui/ingame/manual_panel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "persistence/user_data.h"
#include "persistence/user_data_test_support.h"
#include "ui/ingame/panel_test_support.h"

namespace qm {
namespace {

// The solution page as the manual sees it, recording what it is told.
class FakeSolucePage final : public IManualSolucePage {
 public:
  // The answer given here is fixed for the fake's life and settles what the manual may offer on
  // the solution page: with true the continue button shows there, with false it does not.
  explicit FakeSolucePage(bool hasSoluce) : hasSoluce_(hasSoluce) {}
  void Display() override { calls.push_back("Display"); }
  // Hide is what ends a replay, so IsDisplayingSolution turns false here. Display leaves the flag
  // as it was.
  void Hide() override {
    calls.push_back("Hide");
    displaying_ = false;
  }
  void DisplaySolution() override {
    calls.push_back("DisplaySolution");
    displaying_ = true;
  }
  void RefreshMapConfig() override { calls.push_back("RefreshMapConfig"); }
  bool HasASoluce() const override { return hasSoluce_; }
  bool IsDisplayingSolution() const override { return displaying_; }

  // Names of the calls in the order they came. The tests read only back(), so something must have
  // been called before they look; the two const queries are not recorded.
  std::vector<std::string> calls;

 private:
  bool hasSoluce_;
  bool displaying_ = false;
};

class ManualPanelTest : public test::PanelTest {
 protected:
  ManualPanelTest() : test::PanelTest(0.1f) {
    library.Negative.Clip.clip = "negative";
    audio.clipLengths["negative"] = 0.1f;
  }

  // The manual built with the stored discovered index and a solution page (or none).
  ManualPanelUIController& Build(int32_t discoveredIndex, bool hasSoluce) {
    // The order counts: the index is stored before the manual is created, so the manual finds it
    // when it opens. The manual gets plain pointers to user and page, and a second Build would
    // replace both, so a test builds once.
    user = std::make_unique<UserDataManager>(catalogue, settings);
    user->Init();
    user->UpdateGameData_ManualDiscoveredIndex(discoveredIndex);
    page = std::make_unique<FakeSolucePage>(hasSoluce);
    ManualContext context;
    context.panels = Context();
    context.gameData = user.get();
    // The callback looks page up when it is called and hands out a plain pointer; the fixture
    // stays the owner.
    context.addSolucePage = [this](SceneObject&) -> IManualSolucePage* { return page.get(); };
    ManualPanelUIController& manual = ManualPanelUIController::Create(canvas, context);
    manual.DisplayPanel();
    Run(0.3f);  // it listens 0.2 s after it shows
    return manual;
  }

  test::DataDir data;
  // Declared before user, so it is destroyed after the manager that was built from it.
  MapEntryConfigLibrarySO catalogue = test::Catalogue(1);
  std::unique_ptr<UserDataManager> user;
  std::unique_ptr<FakeSolucePage> page;
};

TEST_F(ManualPanelTest, OnlyThePagesReachedOpenAndTheManualOpensOnTheFirst) {
  ManualPanelUIController& manual = Build(1, true);
  EXPECT_EQ(manual.SelectedPageIndex(), 0);
  EXPECT_TRUE(manual.Page(0).IsShown());
  // A stored index of 1 means pages 0 and 1 are open and those from 2 on are locked; the trailing
  // i names the page that failed.
  for (int32_t i = 0; i < manual.PageCount(); ++i) EXPECT_EQ(manual.PageButton(i).IsDiscovered(), i <= 1) << i;
  EXPECT_FALSE(manual.SoluceButton().IsDiscovered());

  manual.OnPageButtonClick(1);
  EXPECT_EQ(manual.SelectedPageIndex(), 1);
  EXPECT_FALSE(manual.Page(0).IsShown());
  EXPECT_TRUE(manual.PageButton(1).IsSelected());
  EXPECT_EQ(Plays("button"), 1);

  // Without this wait the next presses could be refused because the panel is not listening, which
  // would hide whether the lock works.
  Run(0.3f);
  for (int32_t locked : {2, 4}) {
    manual.OnPageButtonClick(locked);
    EXPECT_EQ(manual.SelectedPageIndex(), 1) << "page " << locked << " is not reached yet";
  }
  manual.OnSoluceButtonClick();
  EXPECT_EQ(manual.SelectedPageIndex(), 1);
  EXPECT_EQ(Plays("button"), 1) << "locked buttons only play the negative sound";
  // No time passes between the three locked presses, so only a lower bound is asked for rather
  // than one sound for each.
  EXPECT_GE(Plays("negative"), 1);
}

TEST_F(ManualPanelTest, ContinuingReachesEachPageThenTheSolutionWhichReplays) {
  ManualPanelUIController& manual = Build(0, true);
  const int32_t last = manual.PageCount() - 1;
  for (int32_t next = 1; next <= last; ++next) {
    manual.OnContinueButtonClick();
    EXPECT_EQ(manual.SelectedPageIndex(), next);
    EXPECT_TRUE(manual.PageButton(next).IsDiscovered());
    EXPECT_EQ(user->GameData_ManualDiscoveredIndex(), next) << "kept in the game data";
    manual.OnContinueButtonClick();  // too soon: not listening yet
    EXPECT_EQ(manual.SelectedPageIndex(), next);
    Run(0.3f);
  }

  // From the last page the continue button leads to the solution page, while the stored index
  // stays at the last real page.
  manual.OnContinueButtonClick();
  EXPECT_TRUE(manual.IsOnSolucePage());
  EXPECT_TRUE(manual.SoluceButton().IsDiscovered());
  EXPECT_EQ(user->GameData_ManualDiscoveredIndex(), last) << "the solution is no page of its own";
  EXPECT_TRUE(manual.ContinueButton().object().activeSelf()) << "a solution to show";
  EXPECT_EQ(page->calls.back(), "Display");

  Run(0.3f);
  // On the solution page the same button starts the replay, then goes away because there is
  // nothing further to continue to.
  manual.OnContinueButtonClick();
  EXPECT_EQ(page->calls.back(), "DisplaySolution");
  EXPECT_FALSE(manual.ContinueButton().object().activeSelf());

  manual.HidePanel();
  EXPECT_EQ(page->calls.back(), "Hide") << "leaving the manual stops the replay";
  EXPECT_FALSE(manual.IsListening());
}

TEST_F(ManualPanelTest, EveryPageReadOpensOnTheSolutionPageWhichOffersNothingWithoutASolution) {
  // The highest index a page can have: everything is read, so the manual opens on the solution
  // page instead of page 0 as in the first test.
  ManualPanelUIController& manual = Build(ManualPanelUIController::kPageCount - 1, false);
  EXPECT_TRUE(manual.IsOnSolucePage());
  EXPECT_TRUE(manual.SoluceButton().IsDiscovered());
  EXPECT_FALSE(manual.ContinueButton().object().activeSelf()) << "no solution to show";

  manual.OnPageButtonClick(2);
  EXPECT_EQ(manual.SelectedPageIndex(), 2);
  EXPECT_TRUE(manual.ContinueButton().object().activeSelf());
  Run(0.3f);
  manual.OnSoluceButtonClick();
  EXPECT_TRUE(manual.IsOnSolucePage());
}

// Both components are tried without a manual, their fields wired by hand, and they share one
// object.
TEST(DiscoverableAndCheckableButtons, ShowTheirStateInTheirPictures) {
  Engine engine;
  Scene& scene = engine.CreateScene("Buttons");
  SceneObject& o = scene.CreateObject("Button");
  UIImage& picture = scene.CreateObject("Picture").Add<UIImage>();
  UIButton& button = o.Add<UIButton>();
  auto& d = o.Add<DiscoverableButtonUIController>();
  d._button = &button;
  d._discoveredImage = &picture;
  d._highlightColor = {1.0f, 0.8f, 0.2f, 1.0f};
  // An undiscovered button both refuses presses and hides its picture.
  d.SetDiscovered(false);
  EXPECT_FALSE(button.interactable());
  EXPECT_FALSE(picture.object().activeSelf());
  d.SetDiscovered(true);
  d.SetSelected(true);
  EXPECT_TRUE(button.interactable());
  EXPECT_EQ(picture.color, d._highlightColor);
  d.SetSelected(false);
  // Losing the selection gives opaque black, not the colour the picture had before.
  EXPECT_EQ(picture.color, (Color{0.0f, 0.0f, 0.0f, 1.0f}));

  UIImage& background = scene.CreateObject("Background").Add<UIImage>();
  UIImage& mark = scene.CreateObject("Mark").Add<UIImage>();
  auto& c = o.Add<CheckableButtonUIController>();
  c._BGImage = &background;
  c._checkImage = &mark;
  c._highlightColor = {0.2f, 0.9f, 0.6f, 1.0f};
  c.Check(true);
  EXPECT_TRUE(mark.object().activeSelf());
  EXPECT_EQ(background.color, c._highlightColor);
  c.Check(false);
  EXPECT_FALSE(mark.object().activeSelf());
  // An unchecked background is half-transparent black, unlike the opaque black of an unselected
  // picture above.
  EXPECT_EQ(background.color, (Color{0.0f, 0.0f, 0.0f, 0.5f}));
  scene.DestroyAll();
}

}  // namespace
}  // namespace qm
