// Tests of the playable map scene: what it builds, a first day of MAP_000 played by taps, and the
// free-shop greeting.

#include "ui/ingame/map_scene.h"

#include <gtest/gtest.h>

#include "engine/runtime/physics.h"
#include "simulation/emitter.h"
#include "simulation/influencer.h"
#include "ui/ingame/manage_input.h"
#include "ui/ingame/playable_map_fixture.h"

namespace qm {
namespace {

TEST(PlayableMapSceneTest, BuildsTheMapWithItsInterfaceViewAndTapAreas) {
  test::PlayableMap map;
  const BuiltPlayableMap& built = map.built();
  ASSERT_NE(built.ui, nullptr);
  ASSERT_NE(built.view, nullptr);
  ASSERT_NE(built.canvas, nullptr);
  EXPECT_EQ(built.map.root->Get<GameUIController>(), built.ui);
  EXPECT_EQ(built.map.root->Get<IGameView>(), built.view);
  // The navigation knows every shop and influencer, then the emitters.
  InGameNavigationController& nav = *built.canvas->InGameNavigationController_;
  EXPECT_EQ(nav.DailySelectables().size(), map.game().Shops().size() + map.game().Influencers().size());
  EXPECT_EQ(nav.AllSelectables().size(), nav.DailySelectables().size() + built.map.emitters.size());

  // Every element of the map can be found by a tap.
  PhysicsWorld& physics = PhysicsWorld::Of(map.engine());
  for (ShopController* shop : map.game().Shops()) {
    Collider2D* hit = physics.OverlapPoint(shop->Position(), map_input_names::kDefaultLayer);
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->object().name(), map_input_names::kShopArea);
    EXPECT_EQ(hit->object().parent(), &shop->object());
  }
  for (WalkerEmitterController* emitter : built.map.emitters) {
    Collider2D* hit = physics.OverlapPoint(emitter->Position(), map_input_names::kDefaultLayer);
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->object().parent()->parent(), &emitter->object());
  }
}

// The first day of MAP_000's first milestone, played by taps: the map is set up and listens,
// a tap opens the first shop location's browser, taps on a shop type and on the buy button
// spend the free shop, the play button starts the day (and speeds it up twice), and the day
// ends in the daily summary, saved, with the interface listening again a second later.
TEST(PlayableMapSceneTest, TheFirstDayOfMap000IsPlayedByTapsToItsSummary) {
  test::PlayableMap map;
  ASSERT_TRUE(map.StartGame());
  GameController& game = map.game();
  GameUIController& ui = map.ui();
  MapUICanvasController& canvas = map.canvas();
  EXPECT_EQ(game.CurrentDayIndex(), 0);
  EXPECT_EQ(ui.NavigationModeNow(), GameControllersNavigationModeEnum::Default);
  EXPECT_EQ(canvas.CompletionPanelUIController_->CurrentDay(), 1);
  ASSERT_EQ(game.CurrentNbFreeShop(), 1);
  const int64_t startingMoney = game.CurrentMoney();

  ShopController& shop = map.shop(0);
  map.TapObject(shop.object());
  ASSERT_EQ(ui.EditingShop(), &shop);
  EXPECT_EQ(ui.NavigationModeNow(), GameControllersNavigationModeEnum::InGameElements);
  map.Seconds(0.5f);

  SceneObject* item = test::PlayableMap::FindActive(shop.object(), map_input_names::kBrowserItemArea);
  ASSERT_NE(item, nullptr);
  map.TapObject(*item);
  map.Seconds(0.5f);
  EXPECT_EQ(ui.EditingShop(), &shop);
  EXPECT_GE(shop.BrowseState().browsingIndex, 0);

  SceneObject* buy = test::PlayableMap::FindActive(shop.object(), map_input_names::kBrowserActionArea);
  ASSERT_NE(buy, nullptr);
  map.TapObject(*buy);
  ASSERT_TRUE(shop.IsOpen());
  EXPECT_EQ(ui.EditingShop(), nullptr);  // buying closes the browser
  EXPECT_EQ(game.CurrentNbFreeShop(), 0);
  EXPECT_EQ(game.CurrentMoney(), startingMoney);
  map.Seconds(0.5f);

  map.ClickInterface(canvas.CompletionPanelUIController_->PlayButton().object());
  ASSERT_EQ(game.MapState(), MapStateEnum::AtDay);
  map.Seconds(1.0f);
  map.ClickInterface(canvas.CompletionPanelUIController_->PlayButton().object());
  map.ClickInterface(canvas.CompletionPanelUIController_->PlayButton().object());
  EXPECT_EQ(ui.DaySpeed(), 2);
  EXPECT_FLOAT_EQ(map.engine().time.timeScale, map.config().settings.TimeScaleDaySpeed[2]);

  ASSERT_TRUE(map.RunUntil([&] { return game.MapState() == MapStateEnum::AtNight; }));
  EXPECT_EQ(game.CurrentDayIndex(), 1);
  EXPECT_GT(game.CurrentTotalMoney(), 0);
  EXPECT_FALSE(ui.IsListening());
  EXPECT_EQ(ui.DaySpeed(), 0);
  EXPECT_FLOAT_EQ(map.engine().time.timeScale, map.config().settings.TimeScaleDaySpeed[0]);
  EXPECT_EQ(canvas.CompletionPanelUIController_->CurrentDay(), 2);
  EXPECT_EQ(map.userData().GameSession_LastPlayedMapLastDayIndex(), 0);
  EXPECT_EQ(map.userData().GetLastPlayedMapDayAtIndex(0)->CurrentTotalMoney, game.CurrentTotalMoney());

  map.Seconds(0.9f);
  EXPECT_FALSE(ui.IsListening());
  EXPECT_TRUE(canvas.DailySummaryCapsuleUIController_->IsDisplaying());
  EXPECT_EQ(canvas.DailySummaryCapsuleUIController_->SelectedToggleType(), CapsuleToggleType::Revenue);
  map.Seconds(0.2f);
  EXPECT_TRUE(ui.IsListening());
  EXPECT_FALSE(ui.GameIsPaused());
}

// The free-shop greeting belongs to the maps that introduce free shops, as their scene file
// says; MAP_000 also starts its first milestone with a free shop but does not greet it.
TEST(PlayableMapSceneTest, OnlyAMapThatIntroducesFreeShopsGreetsTheFreeShop) {
  struct Case {
    const char* scene;
    const char* entry;
    MapID map;
    bool greets;
  };
  const Case cases[] = {{"MAP_000", "MAP_000", MapID("MAP_000", MilestoneEnum::M0), false},
                        {"MAP_TUTO", "TUTO01", MapID("TUTO", MilestoneEnum::M0), true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    test::PlayableMap map(c.scene, c.map, c.entry);
    ASSERT_TRUE(map.StartGame());
    map.Seconds(6.0f);  // past the message's delay
    MapMessagePanelUIController& message = *map.canvas().MessagePanelUIController;
    const bool shown =
        message.Panel().activeInHierarchy() && message.MessageText().text.find("on the house") != std::string::npos;
    EXPECT_EQ(shown, c.greets);
  }
}

}  // namespace
}  // namespace qm
