// Tests of GameUIController on a real playable map: panels listening, the back panel, browsers
// opened by taps, the controller and the keyboard, the wheel, awaiting actions, the day speed, the
// summary capsule, and the end of a milestone or a game.
//
// Contents:
//   Fixture
//   Panels, taps and browsers
//   Controller and keyboard
//   Wheel, awaiting actions and day speed
//   Summary capsule and the end of a milestone

#include "ui/ingame/game_ui_controller.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/runtime/physics.h"
#include "simulation/influencer.h"
#include "ui/ingame/manage_input.h"
#include "ui/ingame/playable_map_fixture.h"
#include "ui/ingame/shop_browser.h"

namespace qm {
namespace {

// ---- Fixture ----

class GameUIControllerTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(map.StartGame()); }

  GameController& game() { return map.game(); }
  GameUIController& ui() { return map.ui(); }
  MapUICanvasController& canvas() { return map.canvas(); }
  BackPanelUIController& back() { return *canvas().BackPanelUIController_; }
  float timeScale() { return map.engine().time.timeScale; }
  float speed(int i) { return map.config().settings.TimeScaleDaySpeed[static_cast<size_t>(i)]; }

  // Opens shop `i` and buys the first shop type, as taps on its item and buy button would.
  void BuyShop(size_t i) {
    ShopController& shop = map.shop(i);
    ui().HandleShopInput(shop);
    SceneObject* item = test::PlayableMap::FindActive(shop.object(), map_input_names::kBrowserItemArea);
    ASSERT_NE(item, nullptr);
    ui().HandleBrowserItemInput(item->parent()->Get<IInGameBrowserItem>());
    SceneObject* action = test::PlayableMap::FindActive(shop.object(), map_input_names::kBrowserActionArea);
    ASSERT_NE(action, nullptr);
    ui().HandleBrowserActionInput(action->parent()->Get<IInGameBrowserActionButton>());
    ASSERT_TRUE(shop.IsOpen());
  }
  void PlayADay() {
    ui().HandleInputPlay();
    ASSERT_EQ(game().MapState(), MapStateEnum::AtDay);
    ui().HandleInputPlay();
    ui().HandleInputPlay();
    ASSERT_TRUE(map.RunUntil([&] { return game().MapState() == MapStateEnum::AtNight; }));
  }

  test::PlayableMap map;
};

// ---- Panels, taps and browsers ----

TEST_F(GameUIControllerTest, APanelListensOnlyAfterItsDelayAndResumingListensOneFrameLater) {
  canvas().OnBackButtonClick();
  EXPECT_TRUE(ui().GameIsPaused());
  EXPECT_FLOAT_EQ(timeScale(), 0.0f);
  EXPECT_EQ(ui().NavigationModeNow(), GameControllersNavigationModeEnum::None);
  EXPECT_TRUE(back().IsDisplayed());
  EXPECT_TRUE(back().IsResumable());

  canvas().OnBackPanelResumeButtonClick();  // the press that opened the panel: too early
  map.Seconds(0.3f);
  canvas().OnBackPanelResumeButtonClick();
  EXPECT_TRUE(ui().GameIsPaused());
  EXPECT_TRUE(back().IsDisplayed());

  map.Seconds(0.2f);
  ASSERT_TRUE(ui().IsListening());
  canvas().OnBackPanelResumeButtonClick();
  EXPECT_FALSE(back().IsDisplayed());
  EXPECT_FALSE(ui().GameIsPaused());
  EXPECT_FLOAT_EQ(timeScale(), speed(0));
  EXPECT_FALSE(ui().IsListening());  // the click that resumed is not seen by the map
  map.Frame();
  EXPECT_TRUE(ui().IsListening());
  EXPECT_EQ(ui().NavigationModeNow(), GameControllersNavigationModeEnum::Default);
}

TEST_F(GameUIControllerTest, EscapeOpensTheBackPanelAndClosesItAgainAfterTheDelay) {
  map.PressEscape();
  map.Frame();
  ASSERT_TRUE(back().IsDisplayed());
  map.PressEscape();
  map.Frame();
  EXPECT_TRUE(back().IsDisplayed());  // not listening yet
  map.Seconds(0.5f);
  map.PressEscape();
  map.Frame();
  EXPECT_FALSE(back().IsDisplayed());
  EXPECT_FALSE(ui().GameIsPaused());

  // A restart without a selected day is refused and keeps the panel open.
  map.Frame();
  canvas().OnBackButtonClick();
  map.Seconds(0.5f);
  ui().HandleInputRestartAtDay(-1);
  EXPECT_TRUE(back().IsDisplayed());
  EXPECT_TRUE(ui().IsListening());
  EXPECT_TRUE(ui().GameIsPaused());
}

TEST_F(GameUIControllerTest, TappedShopsOpenOneBrowserAtATimeAndPlayKeepsItOpen) {
  ShopController& first = map.shop(0);
  ShopController& second = map.shop(1);
  ui().HandleShopInput(first);
  ui().HandleShopInput(first);
  EXPECT_EQ(ui().EditingShop(), &first);
  ui().HandleShopInput(second);
  EXPECT_EQ(ui().EditingShop(), &second);
  ui().HandleEmptyMapTap();
  EXPECT_EQ(ui().EditingShop(), nullptr);

  BuyShop(0);
  ui().ChangeNavigationMode(GameControllersNavigationModeEnum::InGameElements, false);
  ui().HandleShopInput(second);
  ui().HandleInputPlay();
  EXPECT_EQ(game().MapState(), MapStateEnum::AtDay);
  EXPECT_EQ(ui().EditingShop(), &second);
  EXPECT_EQ(ui().NavigationModeNow(), GameControllersNavigationModeEnum::InGameElements);
}

// ShopLocation_5's browser opens towards the map's middle, over InfluencerLocation_2's tap area.
// Taps on its items reach the browser, not the influencer under it. An open shop's browser shows
// the upgrade popup first: the first tap on another item closes that popup, the next one browses
// the item and offers the exchange.
TEST_F(GameUIControllerTest, TapsOnABrowserOverAnotherLocationReachTheBrowser) {
  auto locationNamed = [](SceneObject& element) { return element.parent()->name(); };
  ShopController* shop = nullptr;
  for (ShopController* s : game().Shops()) {
    if (locationNamed(s->object()) == "ShopLocation_5") shop = s;
  }
  InfluencerController* influencer = nullptr;
  for (InfluencerController* i : game().Influencers()) {
    if (locationNamed(i->object()) == "InfluencerLocation_2") influencer = i;
  }
  ASSERT_NE(shop, nullptr);
  ASSERT_NE(influencer, nullptr);
  BuyShop(static_cast<size_t>(std::find(game().Shops().begin(), game().Shops().end(), shop) - game().Shops().begin()));
  map.Seconds(0.5f);

  map.TapObject(shop->object());
  ASSERT_EQ(ui().EditingShop(), shop);
  auto* browser = shop->object().Get<ShopBrowserUIController>();
  ASSERT_NE(browser, nullptr);
  ASSERT_TRUE(browser->IsDisplayingDetailPopup());
  map.Seconds(0.5f);

  SceneObject* item = test::PlayableMap::FindActive(shop->object(), "ShopBrowserItem_3");
  ASSERT_NE(item, nullptr);
  SceneObject* itemArea = test::PlayableMap::FindActive(*item, map_input_names::kBrowserItemArea);
  SceneObject* influencerArea = test::PlayableMap::FindActive(influencer->object(), map_input_names::kInfluencerArea);
  ASSERT_NE(itemArea, nullptr);
  ASSERT_NE(influencerArea, nullptr);
  // The point of the item nearest the influencer, inside both tap areas.
  const Vec2 itemAt = itemArea->WorldPosition().xy();
  const Vec2 influencerAt = influencerArea->WorldPosition().xy();
  const float inset = browser_parts::kItemSize * 0.4f;
  const Vec2 tapAt{itemAt.x + std::clamp(influencerAt.x - itemAt.x, -inset, inset),
                   itemAt.y + std::clamp(influencerAt.y - itemAt.y, -inset, inset)};
  ASSERT_TRUE(itemArea->Get<Collider2D>()->ContainsWorldPoint(tapAt));
  ASSERT_TRUE(influencerArea->Get<Collider2D>()->ContainsWorldPoint(tapAt)) << "the item covers the influencer's area";
  ASSERT_NE(browser->ManagingIndex(), 3);

  map.TapWorld(tapAt);
  EXPECT_EQ(ui().EditingShop(), shop);
  EXPECT_EQ(ui().EditingInfluencer(), nullptr);
  EXPECT_FALSE(browser->IsDisplayingDetailPopup()) << "the first tap closes the upgrade popup";
  EXPECT_EQ(browser->BrowsingIndex(), browser->ManagingIndex());
  map.Seconds(0.5f);

  map.TapWorld(tapAt);
  EXPECT_EQ(ui().EditingShop(), shop);
  EXPECT_EQ(browser->BrowsingIndex(), 3);
  EXPECT_NE(test::PlayableMap::FindActive(shop->object(), "ExchangeButton"), nullptr);
}

// ---- Controller and keyboard ----

TEST_F(GameUIControllerTest, AGameControllerSelectsALocationOpensItAndLeavesIt) {
  InGameNavigationController& nav = *canvas().InGameNavigationController_;
  auto press = [&](const char* button) {
    map.controller.controllerButtonsHeld = {button};
    map.Frame();
    map.controller.controllerButtonsHeld.clear();
    map.Frame();
  };
  map.controller.joystickCount = 1;
  press("a");  // select a location
  ASSERT_EQ(ui().NavigationModeNow(), GameControllersNavigationModeEnum::InGameElements);
  // The element nearest the map's middle: a shop or an influencer, both with a browser.
  auto* selected = dynamic_cast<MapElementSelectable*>(nav.CurrentElementSelected());
  ASSERT_NE(selected, nullptr);
  ASSERT_NE(selected->Browser(), nullptr);
  auto highlighted = [&] {
    return selected->Shop() != nullptr ? selected->Shop()->_selectionVisualizerVisible
                                       : selected->Influencer()->_selectionVisualizerVisible;
  };
  auto editing = [&] {
    return selected->Shop() != nullptr ? ui().EditingShop() == selected->Shop()
                                       : ui().EditingInfluencer() == selected->Influencer();
  };
  EXPECT_TRUE(highlighted());

  press("a");  // open it
  ASSERT_TRUE(editing());
  IInGameBrowserElementSelectable* first = nav.CurrentBrowserElementSelected();
  ASSERT_NE(first, nullptr);
  EXPECT_FALSE(highlighted());
  map.Seconds(0.2f);
  press("dpright");  // moves inside the browser
  EXPECT_NE(nav.CurrentBrowserElementSelected(), first);
  EXPECT_TRUE(editing());

  press("b");  // closes the browser, the location stays selected
  EXPECT_FALSE(ui().IsEditingElement());
  EXPECT_EQ(ui().NavigationModeNow(), GameControllersNavigationModeEnum::InGameElements);
  EXPECT_TRUE(highlighted());
  press("b");  // back to playing
  EXPECT_EQ(ui().NavigationModeNow(), GameControllersNavigationModeEnum::Default);
  EXPECT_EQ(nav.CurrentElementSelected(), nullptr);
}

// The keyboard reaches every action the controller does, through the same input map; Escape is
// read as a key and steps back one thing at a time, each press acting once.
TEST_F(GameUIControllerTest, TheKeyboardPlaysTheMapAndEscapeStepsBackOnceAPress) {
  InGameNavigationController& nav = *canvas().InGameNavigationController_;
  auto press = [&](const char* key) {
    map.controller.keysHeld = {key};
    map.Frame();
    map.controller.keysHeld.clear();
    map.Frame();
  };
  auto escape = [&] {
    map.controller.keysHeld = {"Escape"};
    map.PressEscape();
    map.Frame();
    map.controller.keysHeld.clear();
    map.Frames(3);
  };
  press("Return");  // select a location
  ASSERT_EQ(ui().NavigationModeNow(), GameControllersNavigationModeEnum::InGameElements);
  ASSERT_NE(nav.CurrentElementSelected(), nullptr);
  press("Return");  // open it
  ASSERT_TRUE(ui().IsEditingElement());
  IInGameBrowserElementSelectable* first = nav.CurrentBrowserElementSelected();
  map.Seconds(0.2f);
  press("Right");  // moves inside the browser
  EXPECT_NE(nav.CurrentBrowserElementSelected(), first);

  escape();  // closes the browser, and only that
  EXPECT_FALSE(ui().IsEditingElement());
  EXPECT_FALSE(back().IsDisplayed());
  EXPECT_FALSE(ui().GameIsPaused());
  EXPECT_EQ(ui().NavigationModeNow(), GameControllersNavigationModeEnum::InGameElements);
  escape();  // leaves the highlighted location
  EXPECT_EQ(ui().NavigationModeNow(), GameControllersNavigationModeEnum::Default);
  EXPECT_FALSE(back().IsDisplayed());
  escape();  // then pauses
  ASSERT_TRUE(back().IsDisplayed());
  map.Seconds(0.5f);
  escape();  // resumes, and the same press does not pause again on its way up
  EXPECT_FALSE(back().IsDisplayed());
  EXPECT_FALSE(ui().GameIsPaused());
  map.Seconds(0.5f);
  EXPECT_FALSE(back().IsDisplayed());

  // P selects the pause buttons; Escape leaves them without pausing.
  press("P");
  EXPECT_EQ(ui().NavigationModeNow(), GameControllersNavigationModeEnum::PauseMenu);
  escape();
  EXPECT_EQ(ui().NavigationModeNow(), GameControllersNavigationModeEnum::Default);
  EXPECT_FALSE(back().IsDisplayed());

  // Space plays and then speeds the day up.
  BuyShop(0);
  press("Space");
  ASSERT_EQ(game().MapState(), MapStateEnum::AtDay);
  press("Space");
  EXPECT_EQ(ui().DaySpeed(), 1);
}

TEST_F(GameUIControllerTest, TheKeyboardMovesTheCameraAndPicksTheSummaryFigures) {
  Camera2D& camera = map.render().camera;
  const Vec2 start = camera.position;
  const float size = camera.orthographicSize;
  // The arrows move the view the way they point.
  map.controller.keysHeld = {"Right", "Up"};
  map.Frames(10);
  map.controller.keysHeld.clear();
  map.Seconds(0.5f);
  EXPECT_GT(camera.position.x, start.x);
  EXPECT_GT(camera.position.y, start.y);
  // The controller's right stick moves it the way it is pushed, as the arrows do (a stick pushed
  // up reads negative).
  const Vec2 before = camera.position;
  map.controller.joystickCount = 1;
  map.controller.controllerAxes = {{"rightx", -1.0f}, {"righty", 1.0f}};
  map.Frames(10);
  map.controller.controllerAxes.clear();
  map.Seconds(0.5f);
  EXPECT_LT(camera.position.x, before.x) << "pushed left";
  EXPECT_LT(camera.position.y, before.y) << "pushed down";
  map.controller.joystickCount = 0;
  map.controller.keysHeld = {"="};
  map.Frames(5);
  map.controller.keysHeld.clear();
  map.Seconds(0.5f);
  EXPECT_LT(camera.orthographicSize, size);
  map.controller.keysHeld = {"R"};
  map.Frame();
  map.controller.keysHeld.clear();
  map.Seconds(1.0f);
  EXPECT_NEAR(camera.position.x, start.x, 1e-3f);

  DailySummaryCapsuleUIController& capsule = *canvas().DailySummaryCapsuleUIController_;
  BuyShop(0);
  PlayADay();
  map.Seconds(1.1f);
  ASSERT_TRUE(capsule.IsDisplaying());
  const struct {
    const char* key;
    CapsuleToggleType then;
  } keys[] = {{"2", CapsuleToggleType::Refused},
              {"3", CapsuleToggleType::Occupancy},
              {"1", CapsuleToggleType::Revenue},
              {"Q", CapsuleToggleType::Refused},
              {"E", CapsuleToggleType::Revenue}};
  for (const auto& k : keys) {
    map.controller.keysHeld = {k.key};
    map.Frame();
    map.controller.keysHeld.clear();
    map.Frame();
    EXPECT_EQ(capsule.SelectedToggleType(), k.then) << k.key;
  }
}

// ---- Wheel, awaiting actions and day speed ----

// One wheel notch is a small zoom step, the same size in and out; a touchpad's fraction of a
// notch zooms by that fraction.
TEST_F(GameUIControllerTest, AWheelNotchZoomsBySmallEvenSteps) {
  const float duration = map.config().settings.CameraZoomTweenDuration + 0.1f;
  float& size = map.render().camera.orthographicSize;
  const float start = size;
  map.Wheel(1.0f);
  map.Seconds(duration);
  const float in = start - size;
  map.Wheel(-1.0f);
  map.Seconds(duration);
  EXPECT_NEAR(size, start, 1e-4f);
  EXPECT_GT(in, 0.0f);
  EXPECT_LT(in, start * 0.2f);
  map.Wheel(0.25f);
  map.Seconds(duration);
  EXPECT_NEAR(start - size, in * 0.25f, 1e-4f);
}

// A purchase left waiting is carried out as soon as the money covers it, by night too: in the
// first frame in which the interface listens.
TEST_F(GameUIControllerTest, AnAwaitingActionIsPerformedAtNightOnceAffordable) {
  ShopController& shop = map.shop(0);
  ASSERT_FALSE(shop.IsOpen());
  game().SetAwaitingActionShop(shop, std::make_unique<AwaitingActionBuyShop>(&shop, 0, ShopTypeEnum::Square));
  ASSERT_EQ(game().MapState(), MapStateEnum::AtNight);
  map.Frame();
  EXPECT_TRUE(shop.IsOpen());
  EXPECT_EQ(game().AwaitingActionShop(), nullptr);
}

TEST_F(GameUIControllerTest, PlayCyclesTheDaySpeedWhichEveryDayEndResets) {
  BuyShop(0);
  ui().HandleInputPlay();
  ASSERT_EQ(game().MapState(), MapStateEnum::AtDay);
  EXPECT_EQ(ui().DaySpeed(), 0);
  const int expected[] = {1, 2, 0, 1};
  for (int s : expected) {
    ui().HandleInputPlay();
    EXPECT_EQ(ui().DaySpeed(), s);
    EXPECT_FLOAT_EQ(timeScale(), speed(s));
  }
  ASSERT_TRUE(map.RunUntil([&] { return game().MapState() == MapStateEnum::AtNight; }));
  EXPECT_EQ(ui().DaySpeed(), 0);
  EXPECT_FLOAT_EQ(timeScale(), speed(0));
}

// ---- Summary capsule and the end of a milestone ----

TEST_F(GameUIControllerTest, SummaryCapsuleCycleWrapsAndWaitsForTheCapsule) {
  DailySummaryCapsuleUIController& capsule = *canvas().DailySummaryCapsuleUIController_;
  ui().HandleInputCycleSummaryCapsuleButtons(true);  // hidden before the first day's end
  EXPECT_EQ(capsule.SelectedToggleType(), CapsuleToggleType::Revenue);

  BuyShop(0);
  PlayADay();
  // Losing the focus while the day-end summary plays does not pause.
  ui().OnApplicationFocus(false);
  EXPECT_FALSE(ui().GameIsPaused());
  map.Seconds(1.1f);
  ASSERT_TRUE(capsule.IsDisplaying());
  ASSERT_TRUE(ui().IsListening());

  const struct {
    bool right;
    CapsuleToggleType then;
  } steps[] = {{false, CapsuleToggleType::Refused},
               {false, CapsuleToggleType::Occupancy},
               {true, CapsuleToggleType::Refused},
               {true, CapsuleToggleType::Revenue}};
  for (const auto& step : steps) {
    ui().HandleInputCycleSummaryCapsuleButtons(step.right);
    EXPECT_EQ(capsule.SelectedToggleType(), step.then);
  }

  ui().OnApplicationFocus(false);  // listening now: the back panel
  EXPECT_TRUE(ui().GameIsPaused());
  EXPECT_TRUE(back().IsDisplayed());
}

TEST_F(GameUIControllerTest, AcceptingTheNextMilestoneAtTheMoneyGoalKeepsTheDayAndChangesTheGoals) {
  BuyShop(0);
  const MapConfigSO* next = game().MapEntryConfig->GetNextMilestonedMapConfig(game().MapConfig->MapID);
  ASSERT_NE(next, nullptr);
  const int64_t money = game().CurrentMoney();
  game().PlayerDoWin(false);  // M0 is chained to M1 with Continue
  EXPECT_TRUE(ui().GameIsPaused());
  EXPECT_FLOAT_EQ(timeScale(), 0.0f);

  WonAnimationPanelUIController& won = *canvas().WonAnimationPanelUIController_;
  ASSERT_TRUE(map.RunUntil([&] { return won.IsListening(); }, 2000));
  won.OnPlayerChoiceButtonClick(static_cast<int32_t>(WonPanelPlayerChoiceEnum::Accept));
  ASSERT_TRUE(map.RunUntil([&] { return ui().IsListening(); }, 100));
  EXPECT_EQ(game().MapConfig, next);
  EXPECT_EQ(game().TotalMoneyGoal(), next->TotalMoneyGoal());
  EXPECT_EQ(game().CurrentDayIndex(), 0);
  EXPECT_EQ(game().CurrentMoney(), money);
  EXPECT_FALSE(ui().GameIsPaused());
  EXPECT_FLOAT_EQ(timeScale(), speed(0));
  EXPECT_TRUE(map.transitions.empty());

  // Refusing the next goal, then skipping this one, leaves for the menu.
  game().StartSequence(ui().DoOnGameControllerMoneyGoalIsReached(MapChainingEnum::Continue, next));
  ASSERT_TRUE(map.RunUntil([&] { return won.IsListening(); }, 2000));
  won.OnPlayerChoiceButtonClick(static_cast<int32_t>(WonPanelPlayerChoiceEnum::Refuse));
  ASSERT_TRUE(map.RunUntil([&] { return won.IsListening(); }, 2000));
  won.OnPlayerChoiceButtonClick(static_cast<int32_t>(WonPanelPlayerChoiceEnum::Skip));
  map.Frames(2);
  EXPECT_EQ(map.transitions, std::vector<std::string>{"MenuScene"});
  EXPECT_FLOAT_EQ(timeScale(), 1.0f);
}

TEST_F(GameUIControllerTest, ALostGameEndsOnTheBackPanelWithoutResume) {
  game().StartSequence(ui().DoOnGameControllerEndOfGameLost(0, 120, 1500));
  EXPECT_TRUE(ui().GameIsPaused());
  LostAnimationPanelUIController& lost = *canvas().LostAnimationPanelUIController_;
  ASSERT_TRUE(map.RunUntil([&] { return lost.IsListening(); }, 2000));
  lost.OnPlayerChoiceButtonClick(static_cast<int32_t>(LostPanelPlayerChoiceEnum::Retry));
  ASSERT_TRUE(map.RunUntil([&] { return back().IsDisplayed(); }, 100));
  EXPECT_FALSE(back().IsResumable());
  EXPECT_FALSE(back().ResumeButton().object().activeSelf());
  EXPECT_TRUE(ui().GameIsPaused());
  map.Seconds(0.5f);
  ASSERT_TRUE(ui().IsListening());
  map.PressEscape();  // no resume from a game over
  map.Frame();
  EXPECT_TRUE(back().IsDisplayed());

  ui().HandleInputRestartAtDay(0);  // a fresh start of the milestone
  ASSERT_TRUE(map.RunUntil([&] { return ui().IsListening() && !ui().GameIsPaused(); }, 1000));
  EXPECT_FALSE(back().IsDisplayed());
  EXPECT_EQ(game().CurrentDayIndex(), 0);
  EXPECT_EQ(ui().NavigationModeNow(), GameControllersNavigationModeEnum::Default);
}

}  // namespace
}  // namespace qm
