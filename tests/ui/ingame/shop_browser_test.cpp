// The shop browser on MAP_000 with the real assets: what it shows for empty and open locations, how
// presses browse and open details, the buttons and their affordability, and the offer to wait.

#include "ui/ingame/shop_browser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "config/loaders.h"
#include "engine/runtime/engine.h"
#include "engine/runtime/localisation.h"
#include "engine/runtime/physics.h"
#include "persistence/in_memory_user_data.h"
#include "presentation/sprites.h"
#include "simulation/data_helper.h"
#include "simulation/game_controller.h"
#include "simulation/headless.h"
#include "simulation/scene_builder.h"
#include "simulation/shop.h"
#include "ui/ingame/navigation.h"
#include "ui/ingame/panel_test_support.h"

namespace qm {
namespace {

constexpr float kFrame = 0.02f;

// MAP_000 from the real assets, with the real shop browsers on its shops and the headless
// interface; the milestone (M0: 40 in hand, one free shop, awaiting actions allowed) can be
// edited before the map is built.
class ShopBrowserRig {
 public:
  // The order matters: the milestone is edited before the map is selected and built, the services
  // and hooks are filled before BuildMapScene receives them, and frames run last until the
  // interface is ready. An empty `editMilestone` leaves the milestone as loaded.
  explicit ShopBrowserRig(const std::function<void(MapConfigSO&)>& editMilestone = {})
      : config(LoadGameConfig(QM_DEFAULT_ASSETS_DIR)), data(LoadCheckedMapScene(config, "MAP_000")),
        english(Localisation::LoadTable(std::string(QM_DEFAULT_ASSETS_DIR) + "/lang/en.json")) {
    // Taken by reference, so that assigning to `entry` below replaces the pointer inside the
    // catalogue itself.
    auto& entry = *std::find_if(config.catalogue._mapEntryConfigs.begin(), config.catalogue._mapEntryConfigs.end(),
                                [](const auto& e) { return e->ID == "MAP_000"; });
    // The entry and its first milestone are both copied, and the new pointers put in place of the
    // old ones. Copying the entry alone would not be enough, because its copy still points to the
    // same milestone, which is shared as a const object.
    auto edited = std::make_shared<MapEntryConfigSO>(*entry);
    MapConfigSO milestone = *edited->MilestonedMaps.front();
    if (editMilestone) editMilestone(milestone);
    edited->MilestonedMaps.front() = std::make_shared<const MapConfigSO>(milestone);
    entry = edited;
    userData.SelectMap(entry->ID, milestone.MapID);

    services.settings = &config.settings;
    services.catalogue = &config.catalogue;
    services.shopConfigs = &config.shopConfigs;
    services.influencerConfigs = &config.influencerConfigs;
    services.userData = &userData;

    context.settings = &config.settings;
    // A key without an English term comes back as itself, so a missing term turns up in a test as
    // a wrong text and not as an empty one.
    context.translate = [this](std::string_view key) {
      auto it = english.terms.find(key);
      return it != english.terms.end() ? it->second : std::string(key);
    };
    // Reads the flag when called, so a test can switch between touch and controller play on a
    // browser that is already built.
    context.showsSelectionHighlight = [this] { return controllerInUse; };

    // Starts from the headless hooks and replaces two of them: the interface, to keep a pointer to
    // its counters, and the shop browser, to put the real one in place.
    MapSceneHooks hooks = MapSceneHooks::Headless();
    hooks.addInterfaceAndView = [this](SceneObject& root) {
      ui = &root.Add<HeadlessGameUI>();
      root.Add<QuietGameView>();
    };
    hooks.addShopBrowser = [this](SceneObject& o) -> IShopBrowser* { return &AddShopBrowser(o, context); };
    Scene& scene = engine.CreateScene("MAP_000");
    built = BuildMapScene(scene, data, services, hooks);
    // Waits up to 50 frames, one second of game time, for the interface to be set up and
    // listening. Running out of frames raises nothing here, so the tests check `listening` before
    // they do anything else.
    for (int i = 0; i < 50 && !(ui->setUp && ui->listening); ++i) Frame();
  }

  void Frame() { engine.Frame(kFrame); }
  void RunSeconds(float seconds) {
    for (float t = 0.0f; t < seconds; t += kFrame) Frame();
  }
  GameController& game() const { return *built.game; }
  ShopController& shop(size_t i) const { return *built.shopLocations.at(i)->Shop; }
  ShopBrowserUIController& browser(size_t i) const {
    return dynamic_cast<ShopBrowserUIController&>(*shop(i).Browser());
  }
  // The position of a type in the loaded configs is also the index of its item in the browser,
  // which is why the result goes to Press and into `_shopItems`. An unknown type gives -1;
  // configOf turns that into a huge index, on which `at` throws.
  int IndexOf(ShopTypeEnum type) const {
    for (size_t i = 0; i < config.shopConfigs.size(); ++i) {
      if (config.shopConfigs[i].ShopType == type) return static_cast<int>(i);
    }
    return -1;
  }
  const ShopConfig& configOf(ShopTypeEnum type) const {
    return config.shopConfigs.at(static_cast<size_t>(IndexOf(type)));
  }
  // The player's taps, as the interface passes them on.
  void Press(size_t shopIndex, int item) { game().AttemptInputBrowseShopItem(shop(shopIndex), item); }
  void Edit(size_t shopIndex) { game().StartEditingShop(shop(shopIndex)); }
  // Buying acts on the type being looked at, so the press has to come first. The outcome is not
  // checked here: a purchase that is refused leaves the location empty.
  void Buy(size_t shopIndex, ShopTypeEnum type) {
    Edit(shopIndex);
    Press(shopIndex, IndexOf(type));
    game().AttemptInputBuyShop(shop(shopIndex));
  }
  Collider2D* TapAt(Vec2 world) { return PhysicsWorld::Of(engine).OverlapPoint(world, "InGameUI"); }

  // The order of the members is part of the setup: `data` is loaded from `config`, so `config`
  // comes first. Members are destroyed in reverse, so the engine and its scenes go before the
  // services, context and configs that were handed to them by address.
  GameConfig config;
  MapSceneData data;
  TermTable english;
  InMemoryUserData userData;
  GameServices services;
  BrowserContext context;
  bool controllerInUse = false;
  Engine engine;
  BuiltMapScene built;
  HeadlessGameUI* ui = nullptr;
};

class ShopBrowserTest : public ::testing::Test {
 protected:
  // A failed ASSERT here skips the test body. The rig is built anew for each test, so money spent
  // and shops opened do not carry over.
  void SetUp() override { ASSERT_TRUE(rig.ui->listening) << "the map did not set up"; }
  ShopBrowserRig rig;
};

TEST_F(ShopBrowserTest, PressesOnAnEmptyLocationBrowseThenOpenAndCloseTheBuyPopup) {
  ShopBrowserUIController& b = rig.browser(0);
  ASSERT_EQ(b._shopItems.size(), rig.config.shopConfigs.size());
  EXPECT_FALSE(b.IsDisplayed());

  rig.Edit(0);
  EXPECT_TRUE(b.IsDisplayed());
  EXPECT_EQ(b.BrowsingIndex(), -1);
  EXPECT_EQ(b.ActionButtonSelectable(), nullptr) << "no button before a type is looked at";

  const int square = rig.IndexOf(ShopTypeEnum::Square);
  const ShopLevelConfig& first = rig.configOf(ShopTypeEnum::Square).ShopLevelConfigs[0];
  // Presses on one type go through three states: the first looks at it and shows the buy button,
  // the second opens the popup, and the third closes the popup but leaves the type looked at.
  rig.Press(0, square);
  EXPECT_EQ(b.BrowsingIndex(), square);
  EXPECT_TRUE(b._shopItems[static_cast<size_t>(square)]->IsSelected());
  ASSERT_TRUE(b._buyButton->IsDisplayed());
  EXPECT_EQ(b._buyButton->Text(), DataHelper::FormatMoney(first.BuyingCost));
  EXPECT_EQ(b._buyButton->_freeShopTextField->text, "free") << "MAP_000 starts with one free shop";

  rig.Press(0, square);
  ASSERT_TRUE(b.IsDisplayingDetailPopup());
  EXPECT_EQ(b.PopupSelectable(), b._buyPopup);
  EXPECT_EQ(b._buyPopup->_capacityTextField->text, std::to_string(first.Windows));
  EXPECT_EQ(b._buyPopup->_revenuePerWalkerTextField->text, std::to_string(first.RevenuePerWalker));
  EXPECT_EQ(b._buyPopup->_dismissTimeTextField->text, "1");
  // The bar stands for walkers per second, the windows divided by the seconds one walker takes:
  // one window at 1 s serves 1 walker a second. The result is cut to the range 0 to 1.
  EXPECT_FLOAT_EQ(
      b._buyPopup->_capacityGaugeSprite.Value(),
      Clamp01(DataHelper::WalkerRateToPerSecGaugeValue(static_cast<float>(first.Windows) / first.DismissTime)));

  rig.Press(0, square);
  EXPECT_FALSE(b.IsDisplayingDetailPopup()) << "a press while the popup shows closes it";
  EXPECT_EQ(b.BrowsingIndex(), square);
  // The popup counts as closed at once, but its object stays active while it fades, so the two are
  // checked at different times.
  rig.RunSeconds(0.3f);
  EXPECT_FALSE(b._buyPopup->object().activeSelf()) << "the popup is gone once it has faded out";

  const int dot = rig.IndexOf(ShopTypeEnum::Dot);
  rig.Press(0, dot);
  EXPECT_EQ(b.BrowsingIndex(), dot);
  EXPECT_FALSE(b._shopItems[static_cast<size_t>(square)]->IsSelected());
  EXPECT_TRUE(b._shopItems[static_cast<size_t>(dot)]->IsSelected());

  rig.game().StopEditingShop(rig.shop(0));
  EXPECT_FALSE(b.IsDisplayed());
  EXPECT_EQ(b.BrowsingIndex(), -1);
  EXPECT_FALSE(b.IsDisplayingDetailPopup());
}

TEST_F(ShopBrowserTest, BuyButtonCountsTheFreeShops) {
  struct Case {
    int nbFreeShop;
    const char* text;
  };
  // One free shop shows the bare word, more than one add the count in brackets after two spaces,
  // and none gives an empty text. The case of 12 covers a count of two digits.
  const Case cases[] = {{0, ""}, {1, "free"}, {2, "free  (2)"}, {12, "free  (12)"}};
  ShopBrowserUIController& b = rig.browser(1);
  for (const Case& c : cases) {
    // The count is handed straight to the shop, whatever number of free shops the game itself
    // holds. Cancelling below must bring it back to 0, so that nothing of one case is left for the
    // next.
    rig.shop(1).StartBrowsingShopTypes(c.nbFreeShop);
    rig.shop(1).AttemptInputBrowseShopItem(0);
    EXPECT_EQ(b._buyButton->_freeShopTextField->text, c.text) << c.nbFreeShop << " free shops";
    rig.shop(1).CancelBrowsingShopTypes();
    EXPECT_EQ(b.NbFreeShop(), 0);
  }
}

TEST_F(ShopBrowserTest, AnOpenShopIsManagedWithItsUpgradeAndOtherTypesOfferTheExchange) {
  rig.Buy(0, ShopTypeEnum::Square);
  ASSERT_TRUE(rig.shop(0).IsOpen()) << "the free shop pays";
  ShopBrowserUIController& b = rig.browser(0);
  EXPECT_FALSE(b.IsDisplayed()) << "buying closes the browser";

  rig.Edit(0);
  const int square = rig.IndexOf(ShopTypeEnum::Square);
  const ShopConfig& config = rig.configOf(ShopTypeEnum::Square);
  ShopBrowserItemUIController& managed = *b._shopItems[static_cast<size_t>(square)];
  // Editing an open shop starts with its own type already managed and looked at, without a press.
  // The upgrade popup is open from the start too, which is why the first press on another type is
  // spent on closing it.
  EXPECT_EQ(b.ManagingIndex(), square);
  EXPECT_EQ(b.BrowsingIndex(), square);
  EXPECT_TRUE(managed.IsManaged());
  EXPECT_EQ(managed._bg->color, rig.config.settings.ShopBrowserItem_ManagedColor);
  EXPECT_FALSE(managed._shopLevelIcon->object().activeSelf()) << "no badge at the first level";
  ASSERT_TRUE(b._upgradeButton->IsDisplayed());
  EXPECT_FALSE(b._upgradeButton->IsMax());
  EXPECT_EQ(b._upgradeButton->Text(), DataHelper::FormatMoney(config.ShopLevelConfigs[1].BuyingCost));
  EXPECT_EQ(b.FirstSelectable(), b._upgradeButton);
  ASSERT_EQ(b.PopupSelectable(), b._upgradePopup) << "managing opens the upgrade popup";
  EXPECT_EQ(b._upgradePopup->_capacityTextField->text, "1");
  EXPECT_EQ(b._upgradePopup->_upgradedCapacityTextField->text, "2");
  EXPECT_TRUE(b._upgradePopup->_shopArrowIcon->object().activeSelf());

  const int diamond = rig.IndexOf(ShopTypeEnum::Diamond);
  rig.Press(0, diamond);  // closes the popup
  rig.Press(0, diamond);
  EXPECT_FALSE(b._upgradeButton->IsDisplayed());
  ASSERT_EQ(b.ActionButtonSelectable(), b._exchangeButton);
  EXPECT_EQ(b._exchangeButton->Text(),
            DataHelper::FormatMoney(rig.configOf(ShopTypeEnum::Diamond).ShopLevelConfigs[0].BuyingCost));

  rig.game().StopEditingShop(rig.shop(0));
  EXPECT_FALSE(managed.IsManaged());
  EXPECT_EQ(managed._bg->color, rig.config.settings.ShopBrowserItem_BGColor);
  EXPECT_EQ(b.ManagingIndex(), -1);
}

TEST_F(ShopBrowserTest, ExchangePopupDrawsTheLargerBarOfEachPairBehind) {
  rig.Buy(0, ShopTypeEnum::Square);  // 1 walker/s at 9: fewer walkers but less money than a Diamond
  rig.Edit(0);
  ShopBrowserUIController& b = rig.browser(0);
  const int diamond = rig.IndexOf(ShopTypeEnum::Diamond);
  rig.Press(0, diamond);  // closes the upgrade popup
  // This press looks at the Diamond and the next one opens its popup, which is the exchange popup
  // because the location already has a shop.
  rig.Press(0, diamond);
  rig.Press(0, diamond);
  ASSERT_EQ(b.PopupSelectable(), b._exchangePopup);
  const ExchangeShopDetailPopupUIController& p = *b._exchangePopup;
  EXPECT_EQ(p._capacityTextField->text, "1");
  EXPECT_EQ(p._newDismissTimeTextField->text, "3.2");
  // Walkers: the Square's bar is the larger one, so it goes behind.
  EXPECT_EQ(p._capacityGaugeSprite.renderer->sortingOrder, browser_sorting::kGaugeBack);
  // The smaller bar goes in front, since behind the larger one it would be hidden. The order is
  // decided for walkers and for money separately, and here the two pairs come out opposite.
  EXPECT_EQ(p._newCapacityGaugeSprite.renderer->sortingOrder, browser_sorting::kGaugeFront);
  // The colour follows the same comparison: the present shop's figure takes HighlightColor where
  // it is ahead and DarkGrayColor where it is behind.
  EXPECT_EQ(p._capacityFrequencySprite->color, rig.config.settings.HighlightColor);
  // Money: the Diamond's bar is the larger one.
  EXPECT_EQ(p._newRevenueGaugeSprite.renderer->sortingOrder, browser_sorting::kGaugeBack);
  EXPECT_EQ(p._revenueGaugeSprite.renderer->sortingOrder, browser_sorting::kGaugeFront);
  EXPECT_EQ(p._revenueFrequencySprite->color, rig.config.settings.DarkGrayColor);
}

TEST_F(ShopBrowserTest, TheLastLevelShowsTheMaximumForms) {
  ShopController& shop = rig.shop(0);
  // Opened and upgraded on the shop itself, not through the game's purchase. Levels count from 0,
  // so opening gives level 0 and a single upgrade gives level 1, which is also the value checked
  // at the end.
  shop.OpenShop(ShopTypeEnum::Dot);
  shop.UpgradeShop();  // the Dot's last level
  rig.Edit(0);
  ShopBrowserUIController& b = rig.browser(0);
  const BrowserUpgradeShopButtonUIController& button = *b._upgradeButton;
  ASSERT_TRUE(button.IsDisplayed());
  EXPECT_TRUE(button.IsMax());
  EXPECT_TRUE(button._maxTextField->object().activeSelf());
  EXPECT_FALSE(button._textField->object().activeSelf()) << "no cost at the maximum";
  EXPECT_FALSE(button._confirmSprite->object().activeSelf());
  EXPECT_EQ(button._mainSprite->color, browser_parts::kMaxedSpriteColor);

  const UpgradeShopDetailPopupUIController& p = *b._upgradePopup;
  EXPECT_FALSE(p._shopIcon->object().activeSelf());
  EXPECT_FALSE(p._shopArrowIcon->object().activeSelf());
  EXPECT_TRUE(p._upgradedShopIcon->object().activeSelf());
  EXPECT_TRUE(p._upgradedShopLevelIcon->object().activeSelf()) << "level 1 has a badge";
  // Without a next level there is nothing to compare: these two texts become dashes and the gauge
  // of the upgraded level stays at 0, while the shop's own gauge still shows its value.
  EXPECT_EQ(p._capacityTextField->text, "-");
  EXPECT_EQ(p._revenuePerWalkerTextField->text, "-");
  EXPECT_EQ(p._upgradedCapacityGaugeSprite.Value(), 0.0f);
  EXPECT_GT(p._capacityGaugeSprite.Value(), 0.0f);
  EXPECT_TRUE(b._shopItems[static_cast<size_t>(rig.IndexOf(ShopTypeEnum::Dot))]->_shopLevelIcon->object().activeSelf());

  rig.game().AttemptInputUpgradeShop(shop);
  EXPECT_TRUE(button.IsReactingNegatively()) << "an upgrade past the last level is refused";
  EXPECT_EQ(shop.ShopLevel(), 1);
}

TEST_F(ShopBrowserTest, AnUnaffordablePressProposesToWaitAndASecondOneRegistersTheAction) {
  rig.Buy(0, ShopTypeEnum::Dot);  // uses the free shop
  ShopBrowserUIController& b = rig.browser(1);
  const int diamond = rig.IndexOf(ShopTypeEnum::Diamond);
  rig.Edit(1);
  rig.Press(1, diamond);
  // With the free shop gone, the 40 in hand do not cover a Diamond. The first attempt is answered
  // with an offer to wait, and it takes a second attempt while that offer stands to register the
  // action.
  rig.game().AttemptInputBuyShop(rig.shop(1));
  EXPECT_TRUE(b.IsProposingAwaitingAction());
  EXPECT_TRUE(b._delaySpriteRenderer->object().activeSelf());
  EXPECT_TRUE(b._buyButton->IsReactingNegatively());
  EXPECT_EQ(rig.ui->notEnoughMoneyCount, 1);

  // Looking at another type withdraws the proposal.
  rig.Press(1, rig.IndexOf(ShopTypeEnum::Triangle));
  EXPECT_FALSE(b.IsProposingAwaitingAction());
  EXPECT_FALSE(b._delaySpriteRenderer->object().activeSelf());
  rig.Press(1, diamond);
  rig.game().AttemptInputBuyShop(rig.shop(1));
  EXPECT_TRUE(b.IsProposingAwaitingAction()) << "proposing again, not registering";
  EXPECT_EQ(rig.ui->awaitingActionsAdded, 0);

  rig.game().AttemptInputBuyShop(rig.shop(1));
  EXPECT_EQ(rig.ui->awaitingActionsAdded, 1);
  // Three attempts were made but the count is 2: the two that were answered with an offer are
  // counted, and the one that accepted the offer is not.
  EXPECT_EQ(rig.ui->notEnoughMoneyCount, 2);
  EXPECT_FALSE(b.IsDisplayed());
  EXPECT_FALSE(b.IsProposingAwaitingAction());
  EXPECT_FALSE(b._delaySpriteRenderer->object().activeSelf());
  rig.RunSeconds(1.3f);
  EXPECT_FALSE(b._buyButton->IsReactingNegatively()) << "four grey flashes of 0.3 s";
  EXPECT_EQ(b._buyButton->_textField->style.color, palette::kInk);
}

TEST(ShopBrowserRefusalTest, WithoutAwaitingActionsEveryUnaffordablePressIsRefused) {
  ShopBrowserRig rig([](MapConfigSO& m) {
    m.AllowAwaitingAction = false;
    // Without this the free shop would pay for the Diamond and there would be nothing to refuse.
    m.StartingNbFreeShop = 0;
  });
  ASSERT_TRUE(rig.ui->listening);
  ShopBrowserUIController& b = rig.browser(0);
  rig.Edit(0);
  rig.Press(0, rig.IndexOf(ShopTypeEnum::Diamond));
  // The second press is the one that registers an action where waiting is allowed, so both are
  // tried: the count must rise by one each time and the browser stay open.
  for (int press = 1; press <= 2; ++press) {
    rig.game().AttemptInputBuyShop(rig.shop(0));
    EXPECT_FALSE(b.IsProposingAwaitingAction());
    EXPECT_TRUE(b._buyButton->IsReactingNegatively());
    EXPECT_EQ(rig.ui->notEnoughMoneyCount, press);
    EXPECT_TRUE(b.IsDisplayed());
  }
}

TEST_F(ShopBrowserTest, WhileAnExchangeWaitsForConfirmationItemPressesOnlyShakeThePair) {
  rig.Buy(0, ShopTypeEnum::Square);
  rig.Edit(0);
  ShopBrowserUIController& b = rig.browser(0);
  // Asked on the shop directly, with the Square looked at and its upgrade popup open since Edit.
  // That popup is the one that must survive the presses below.
  rig.shop(0).StartAskingForExchangeConfirmation();
  ShopBrowserConfirmButtonUIController& pair = *b._askForExchangeConfirmationButton;
  ASSERT_TRUE(pair.object().activeSelf());
  EXPECT_EQ(b.ActionButtonSelectable(), nullptr) << "the pair replaces the buttons";
  const Vec3 confirmAt = pair._confirmSpriteRenderer->object().transform.localPosition;
  const Vec3 cancelAt = pair._cancelSpriteRenderer->object().transform.localPosition;

  const int browsed = b.BrowsingIndex();
  rig.Press(0, 0);
  rig.Frame();
  rig.Frame();
  EXPECT_EQ(b.BrowsingIndex(), browsed);
  EXPECT_TRUE(b.IsDisplayingDetailPopup()) << "the popup is not closed either";
  EXPECT_NE(pair._confirmSpriteRenderer->object().transform.localPosition, confirmAt) << "shaking";
  // These presses come a frame apart, while the pair is still away from its place. If a new shake
  // took the current position as its point of rest, the pair would end up displaced, hence the
  // comparison with the positions saved before the first press.
  for (int press = 0; press < 3; ++press) {
    rig.Press(0, 2);
    rig.Frame();
  }
  rig.RunSeconds(0.3f);
  EXPECT_EQ(pair._confirmSpriteRenderer->object().transform.localPosition, confirmAt) << "no drift";
  EXPECT_EQ(pair._cancelSpriteRenderer->object().transform.localPosition, cancelAt);

  rig.shop(0).CancelAskingForExchangeConfirmation();
  EXPECT_FALSE(pair.object().activeSelf());
  EXPECT_FALSE(b.IsDisplayingDetailPopup());
  EXPECT_EQ(b.ActionButtonSelectable(), b._upgradeButton);
}

TEST_F(ShopBrowserTest, ControllerMovesFollowTheGridAndReachTheButtonAndPopup) {
  ShopBrowserUIController& b = rig.browser(0);
  rig.Edit(0);
  ASSERT_EQ(b._shopItems.size(), 9u);
  auto item = [&](int i) -> IInGameBrowserElementSelectable* { return b._shopItems.at(static_cast<size_t>(i)); };
  EXPECT_EQ(b.FirstSelectable(), item(4)) << "the middle of the grid on an empty location";

  rig.Press(0, 7);  // the buy button shows
  // The items lie in three rows of three: 0 to 2, 3 to 5 and 6 to 8. From 4, Up gives 4 - 3 = 1
  // and Down gives 4 + 3 = 7. Right from 2 carries on to 3 in the next row, and Right from 8 runs
  // past the last item to the button. A null result means there is nowhere to go.
  test::ExpectMoves(b, {
                           {item(4), MoveDirection::Left, item(3)},
                           {item(4), MoveDirection::Right, item(5)},
                           {item(4), MoveDirection::Up, item(1)},
                           {item(4), MoveDirection::Down, item(7)},
                           {item(2), MoveDirection::Right, item(3)},
                           {item(0), MoveDirection::Left, nullptr},
                           {item(1), MoveDirection::Up, nullptr},
                           {item(7), MoveDirection::Down, b._buyButton},
                           {item(8), MoveDirection::Right, b._buyButton},
                           {b._buyButton, MoveDirection::Up, item(4)},
                           {b._buyButton, MoveDirection::Down, nullptr},
                           {b._buyButton, MoveDirection::Left, nullptr},
                       });

  rig.Press(0, 7);  // the buy popup
  ASSERT_EQ(b.PopupSelectable(), b._buyPopup);
  // An open popup comes between the button and the grid: Up from the button led to item 4 a moment
  // ago and now leads to the popup.
  EXPECT_EQ(b.FindBrowserSelectable(b._buyButton, MoveDirection::Up), b._buyPopup);
  EXPECT_EQ(b.FindBrowserSelectable(b._buyPopup, MoveDirection::Down), b._buyButton);
  EXPECT_EQ(b.FindBrowserSelectable(b._buyPopup, MoveDirection::Up), nullptr);
  EXPECT_EQ(b.BrowsedItemSelectable(), item(7));

  // The same moves through the navigation controller of the interface.
  InGameNavigationController& nav =
      rig.engine.scenes().front()->CreateObject("Navigation").Add<InGameNavigationController>();
  MapElementSelectable shop(rig.shop(0));
  nav.InitializeSelectables({&shop}, {});
  nav.OnStartEditingElement(&shop);
  EXPECT_EQ(nav.CurrentBrowserElementSelected(), item(4));
  // By the table above, Down goes from item 4 to item 7 and then to the button. The third one
  // finds nothing, and the selection must stay where it is instead of becoming null.
  nav.Move({0.0f, -1.0f}, MoveDirection::Down);
  nav.Move({0.0f, -1.0f}, MoveDirection::Down);
  EXPECT_EQ(nav.CurrentBrowserElementSelected(), b._buyButton);
  nav.Move({0.0f, -1.0f}, MoveDirection::Down);
  EXPECT_EQ(nav.CurrentBrowserElementSelected(), b._buyButton) << "nothing below the button";
}

TEST_F(ShopBrowserTest, TapsReachItemsAndButtonsOnTheInGameUILayerOnlyWhileShown) {
  ShopBrowserUIController& b = rig.browser(0);
  rig.Edit(0);
  rig.Press(0, 4);
  const Vec2 itemAt = b._shopItems[4]->object().WorldPosition().xy();
  for (size_t i = 0; i < b._shopItems.size(); ++i) {
    Collider2D* hit = rig.TapAt(b._shopItems[i]->object().WorldPosition().xy());
    ASSERT_NE(hit, nullptr) << "item " << i;
    EXPECT_EQ(hit->object().name(), "BrowserItemInteractableArea");
    // The collider sits on a child object and the item's interface on its parent, so the lookup
    // goes one step up. The button below is built the same way.
    const auto* tapped = hit->object().parent()->Get<IInGameBrowserItem>();
    ASSERT_NE(tapped, nullptr);
    EXPECT_EQ(tapped->Index(), static_cast<int32_t>(i));
    EXPECT_EQ(tapped->ElementType(), InGameElementTypeEnum::Shop);
  }
  Collider2D* button = rig.TapAt(b._buyButton->object().WorldPosition().xy());
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->object().name(), "BrowserActionInteractableArea");
  ASSERT_NE(button->object().parent()->Get<IInGameBrowserActionButton>(), nullptr);
  EXPECT_EQ(button->object().parent()->Get<IInGameBrowserActionButton>()->ActionType(),
            InGameBrowserActionTypeEnum::BuyShop);

  // Between two items the panel itself takes the tap, so it does not fall through to the map.
  const Vec2 between = (itemAt + b._shopItems[5]->object().WorldPosition().xy()) * 0.5f;
  Collider2D* gap = rig.TapAt(between);
  ASSERT_NE(gap, nullptr);
  EXPECT_EQ(gap->object().name(), "BrowserPanel");

  // The panel opens beside its location, toward the middle of the map.
  const Vec2 location = rig.shop(0).Position();
  EXPECT_GT(b.Panel().WorldPosition().x, location.x + browser_parts::kLocationClearance) << "shop 1 lies west";

  rig.game().StopEditingShop(rig.shop(0));
  EXPECT_EQ(rig.TapAt(itemAt), nullptr) << "a hidden browser takes no tap";
}

// The texts the browser shows, its popups left out.
std::vector<std::string> PanelTexts(const SceneObject& o, bool inPopup = false) {
  // Walks the tree depth first. A hidden object drops its whole subtree, and `inPopup`, once true,
  // is passed on to everything below, so the texts of a popup are left out however deep they lie.
  std::vector<std::string> texts;
  if (!o.activeSelf()) return texts;
  inPopup = inPopup || o.Get<BasePopupController>() != nullptr;
  if (const auto* t = o.Get<TextRenderer>(); t != nullptr && !inPopup && !t->text.empty()) texts.push_back(t->text);
  for (const SceneObject* child : o.children()) {
    for (std::string& t : PanelTexts(*child, inPopup)) texts.push_back(std::move(t));
  }
  return texts;
}

// Compares whole texts, so "Line" needs a text of its own and not just one that contains it.
bool Shows(const std::vector<std::string>& texts, const std::string& text) {
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

TEST_F(ShopBrowserTest, ALookedAtTypeShowsItsNameAndWhatItEarns) {
  struct Case {
    ShopTypeEnum type;
    const char* name;
  };
  const Case cases[] = {
      {ShopTypeEnum::HorizontalLine, "Line"},
      {ShopTypeEnum::Rectangle, "Rectangle"},
      {ShopTypeEnum::HalfSquare, "Half square"},
      {ShopTypeEnum::Triangle, "Triangle"},
      {ShopTypeEnum::Square, "Square"},
      {ShopTypeEnum::Dot, "Dot"},
      {ShopTypeEnum::VerticalLine2Stack, "Two pillars"},
      {ShopTypeEnum::Diamond, "Diamond"},
      {ShopTypeEnum::HorizontalLine2Stack, "Two lines"},
  };
  ShopBrowserUIController& b = rig.browser(1);
  rig.Edit(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A type comes up once in the table, and a single press on a new type just looks at it, so no
    // popup is opened along the way.
    rig.Press(1, rig.IndexOf(c.type));
    const ShopLevelConfig& first = rig.configOf(c.type).ShopLevelConfigs[0];
    const auto texts = PanelTexts(b.Panel());
    EXPECT_TRUE(Shows(texts, c.name));
    EXPECT_TRUE(Shows(texts, DataHelper::FormatMoney(first.RevenuePerWalker) + " per walker"));
    EXPECT_TRUE(Shows(texts, std::to_string(first.Windows) + " at a time · " +
                                 browser_parts::PlainNumber(first.DismissTime) + " s each"));
    EXPECT_TRUE(Shows(texts, DataHelper::FormatMoney(first.BuyingCost))) << "its cost";
  }
  rig.game().StopEditingShop(rig.shop(1));

  // An open shop's own type shows what it earns at its level, its windows added up.
  ShopController& shop = rig.shop(0);
  shop.OpenShop(ShopTypeEnum::Rectangle);
  shop.UpgradeShop();
  rig.Edit(0);
  const ShopConfig& rectangle = rig.configOf(ShopTypeEnum::Rectangle);
  const auto texts = PanelTexts(rig.browser(0).Panel());
  // The revenue and the time per walker are those of level 1 alone, while the windows are the sum
  // of levels 0 and 1.
  EXPECT_TRUE(Shows(texts, DataHelper::FormatMoney(rectangle.ShopLevelConfigs[1].RevenuePerWalker) + " per walker"));
  EXPECT_TRUE(Shows(texts, std::to_string(rectangle.CumulatedNumberOfWindowsUntilIndex(1)) + " at a time · " +
                               browser_parts::PlainNumber(rectangle.ShopLevelConfigs[1].DismissTime) + " s each"));
}

TEST(ShopBrowserAffordTest, AButtonThePlayerCannotAffordLooksDifferent) {
  ShopBrowserRig rig([](MapConfigSO& m) { m.StartingNbFreeShop = 0; });  // 40 in hand
  ASSERT_TRUE(rig.ui->listening);
  ShopBrowserUIController& b = rig.browser(0);
  rig.Edit(0);
  struct Case {
    ShopTypeEnum type;
    bool affordable;
  };
  std::vector<Color> looks;
  // Affordable and unaffordable types alternate, so the one button has to change its look in both
  // directions.
  for (const Case c : {Case{ShopTypeEnum::Dot, true}, Case{ShopTypeEnum::Diamond, false},
                       Case{ShopTypeEnum::HorizontalLine, true}, Case{ShopTypeEnum::Rectangle, false}}) {
    SCOPED_TRACE(static_cast<int>(c.type));
    // Checks the table against the prices in the assets: with 40 in hand, a type is affordable
    // when its first level costs 40 or less.
    ASSERT_EQ(rig.configOf(c.type).ShopLevelConfigs[0].BuyingCost <= 40, c.affordable);
    rig.Press(0, rig.IndexOf(c.type));
    ASSERT_TRUE(b._buyButton->IsDisplayed());
    EXPECT_EQ(b._buyButton->_bg->color == palette::kGold, c.affordable);
    looks.push_back(b._buyButton->_bg->color);
  }
  EXPECT_EQ(looks[1], looks[3]) << "one look for every button the player cannot afford";

  // The look follows the money while the browser is open.
  rig.Press(0, rig.IndexOf(ShopTypeEnum::Diamond));
  rig.game().EarnOrLoseMoney(1000, 0);
  // The gold is expected after one frame, without another press on the item.
  rig.Frame();
  EXPECT_EQ(b._buyButton->_bg->color, palette::kGold);
}

TEST_F(ShopBrowserTest, HighlightsShowForKeyboardAndControllersOnly) {
  ShopBrowserUIController& b = rig.browser(0);
  rig.Edit(0);
  rig.Press(0, 4);
  struct Element {
    IInGameBrowserElementSelectable* element;
    SceneObject* highlight;
  };
  const Element elements[] = {{b._shopItems[4], b._shopItems[4]->_selectionVisualizer},
                              {b._buyButton, b._buyButton->_selectionVisualizer}};
  for (const Element& e : elements) {
    rig.controllerInUse = false;
    e.element->DisplaySelectionVisualizer(true);
    EXPECT_FALSE(e.highlight->activeSelf()) << "touch and mouse show no highlight";
    rig.controllerInUse = true;
    e.element->DisplaySelectionVisualizer(true);
    EXPECT_TRUE(e.highlight->activeSelf());
    // The flag is off again before the deselection, as when the player has gone back to touch:
    // hiding the highlight must not depend on a controller being in use.
    rig.controllerInUse = false;
    e.element->DisplaySelectionVisualizer(false);
    EXPECT_FALSE(e.highlight->activeSelf()) << "a deselection always hides it";
  }
}

}  // namespace
}  // namespace qm
