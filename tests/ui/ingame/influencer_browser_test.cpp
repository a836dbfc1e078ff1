// The influencer browser on MAP_000 with the real assets: presses, descriptions, the buttons and the
// managed type.

#include "ui/ingame/influencer_browser.h"

#include <gtest/gtest.h>

#include <algorithm>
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
#include "simulation/influencer.h"
#include "simulation/scene_builder.h"
#include "ui/ingame/panel_test_support.h"

namespace qm {
namespace {

// Runs the influencer browser inside a map scene built without a full interface, stepping the
// engine by hand. The fixture loads the configuration, builds the scene with this browser hooked
// in and runs frames until the interface listens. Tests then open an influencer for editing, send
// presses through the game controller and read the outcome from the browser's indices, buttons and
// popup. The editing call has to come first, because what a press does depends on the state the
// browser is already in. The description test needs none of this and reads the language tables
// alone.
constexpr float kFrame = 0.02f;

// MAP_000 from the real assets (M0: 40 in hand), with the real influencer browsers and the
// headless interface, texts in English.
class InfluencerBrowserTest : public ::testing::Test {
 protected:
  InfluencerBrowserTest()
      : config(LoadGameConfig(QM_DEFAULT_ASSETS_DIR)), data(LoadCheckedMapScene(config, "MAP_000")),
        english(Localisation::LoadTable(std::string(QM_DEFAULT_ASSETS_DIR) + "/lang/en.json")) {
    for (const auto& entry : config.catalogue._mapEntryConfigs) {
      // The first milestone of the entry is selected before the scene is built, which sets the
      // money the tests count on.
      if (entry->ID == "MAP_000") userData.SelectMap(entry->ID, entry->MilestonedMaps.front()->MapID);
    }
    services.settings = &config.settings;
    services.catalogue = &config.catalogue;
    services.shopConfigs = &config.shopConfigs;
    services.influencerConfigs = &config.influencerConfigs;
    services.userData = &userData;
    context.settings = &config.settings;
    // The lambda holds this fixture, so the texts the browser shows and the texts the tests expect
    // come from the same lookup.
    context.translate = [this](std::string_view key) { return Term(key); };

    // Starts from the headless hooks and replaces two of them: one keeps a pointer to the
    // interface, which the scene object owns, the other adds the browser under test.
    MapSceneHooks hooks = MapSceneHooks::Headless();
    hooks.addInterfaceAndView = [this](SceneObject& root) {
      ui = &root.Add<HeadlessGameUI>();
      root.Add<QuietGameView>();
    };
    hooks.addInfluencerBrowser = [this](SceneObject& o) -> IInfluencerBrowser* {
      return &AddInfluencerBrowser(o, context);
    };
    built = BuildMapScene(engine.CreateScene("MAP_000"), data, services, hooks);
    // Setting up takes several frames. The loop ends once the interface is both set up and
    // listening, or after 50 frames, which is 50 * 0.02 = 1 second of game time.
    for (int i = 0; i < 50 && !(ui->setUp && ui->listening); ++i) engine.Frame(kFrame);
  }
  // A fatal assertion cannot stand in a constructor, so the result of the set-up is checked here,
  // and a failure skips the test body.
  void SetUp() override { ASSERT_TRUE(ui->listening) << "the map did not set up"; }

  // A key without a translation comes back unchanged. A test that depends on the term being there
  // must look it up in the table itself.
  std::string Term(std::string_view key) const {
    auto it = english.terms.find(key);
    return it != english.terms.end() ? it->second : std::string(key);
  }
  GameController& game() const { return *built.game; }
  InfluencerController& influencer(size_t i = 0) const { return *built.influencerLocations.at(i)->Influencer; }
  // Casting to a reference throws when the location carries another kind of browser, so a test
  // never goes on with a null one.
  InfluencerBrowserUIController& browser(size_t i = 0) const {
    return dynamic_cast<InfluencerBrowserUIController&>(*influencer(i).Browser());
  }
  // The position in the configuration list is also the item's index in the browser. A type that is
  // not configured gives -1.
  int IndexOf(InfluencerTypeEnum type) const {
    for (size_t i = 0; i < config.influencerConfigs.size(); ++i) {
      if (config.influencerConfigs[i].InfluencerType == type) return static_cast<int>(i);
    }
    return -1;
  }
  // For a type that is not configured, -1 becomes a huge size_t and at() throws.
  int32_t CostOf(InfluencerTypeEnum type) const {
    return config.influencerConfigs.at(static_cast<size_t>(IndexOf(type))).BuyingCost;
  }
  void Press(int item, size_t i = 0) { game().AttemptInputBrowseInfluencerItem(influencer(i), item); }

  // Declaration order matters: data is loaded from config, so config comes first. Members are
  // destroyed in reverse, so the scene and the engine go before the configuration, user data and
  // services they were given pointers to.
  GameConfig config;
  MapSceneData data;
  TermTable english;
  InMemoryUserData userData;
  GameServices services;
  BrowserContext context;
  Engine engine;
  BuiltMapScene built;
  HeadlessGameUI* ui = nullptr;
};

// Four presses are traced: Credit browses it, Credit again opens its description, Sales only
// closes that, and Sales again browses Sales.
TEST_F(InfluencerBrowserTest, PressesBrowseThenShowTheDescriptionWhichAnyPressCloses) {
  InfluencerBrowserUIController& b = browser();
  ASSERT_EQ(b._influencerItems.size(), config.influencerConfigs.size());
  game().StartEditingInfluencer(influencer());
  EXPECT_TRUE(b.IsDisplayed());
  EXPECT_EQ(b.ActionButtonSelectable(), nullptr);
  // With three types the row has indices 0 to 2, so 1 is the middle.
  EXPECT_EQ(b.FirstSelectable(), b._influencerItems[1]) << "the middle of the row on an empty location";

  const int credit = IndexOf(InfluencerTypeEnum::Credit);
  Press(credit);
  EXPECT_EQ(b.BrowsingIndex(), credit);
  EXPECT_TRUE(b._influencerItems[static_cast<size_t>(credit)]->IsSelected());
  ASSERT_EQ(b.ActionButtonSelectable(), b._buyButton);
  EXPECT_EQ(b._buyButton->Text(), DataHelper::FormatMoney(CostOf(InfluencerTypeEnum::Credit)));

  Press(credit);
  ASSERT_TRUE(b.IsDisplayingDetailPopup());
  EXPECT_EQ(b.PopupSelectable(), b._detailPopup);
  EXPECT_EQ(b._detailPopup->Description(), Term("influencers/loan"));
  std::string shown;
  // The description is broken over several text fields. Joining the filled ones with single spaces
  // must give the whole term back, which shows that no word was lost in the breaking.
  for (const TextRenderer* line : b._detailPopup->_descriptionTextField) {
    if (line->text.empty()) continue;
    if (!shown.empty()) shown += ' ';
    shown += line->text;
  }
  EXPECT_EQ(shown, Term("influencers/loan")) << "the lines hold the whole description";

  const int sales = IndexOf(InfluencerTypeEnum::Sales);
  Press(sales);
  EXPECT_FALSE(b.IsDisplayingDetailPopup());
  EXPECT_EQ(b.BrowsingIndex(), credit) << "the press only closed the description";
  Press(sales);
  EXPECT_EQ(b.BrowsingIndex(), sales);

  game().StopEditingInfluencer(influencer());
  EXPECT_FALSE(b.IsDisplayed());
  EXPECT_EQ(b.BrowsingIndex(), -1);
}

TEST_F(InfluencerBrowserTest, AnOccupiedLocationOffersDestroyWithoutCostAndExchangeAtFullCost) {
  const int brainwash = IndexOf(InfluencerTypeEnum::Brainwash);
  // Opened directly on the influencer, so the location is occupied without a purchase through the
  // game.
  influencer().OpenInfluencer(InfluencerTypeEnum::Brainwash);
  game().StartEditingInfluencer(influencer());
  InfluencerBrowserUIController& b = browser();
  EXPECT_EQ(b.ManagingIndex(), brainwash);
  EXPECT_TRUE(b._influencerItems[static_cast<size_t>(brainwash)]->IsManaged());
  EXPECT_EQ(b._influencerItems[static_cast<size_t>(brainwash)]->_bg->color,
            config.settings.ShopBrowserItem_ManagedColor);
  ASSERT_EQ(b.ActionButtonSelectable(), b._destroyButton);
  EXPECT_EQ(b._destroyButton->Text(), "");
  EXPECT_EQ(b.FirstSelectable(), b._destroyButton);
  EXPECT_EQ(b._detailPopup->Description(), Term("influencers/brainwash")) << "managing opens the description";

  const int sales = IndexOf(InfluencerTypeEnum::Sales);
  // Managing has already opened the description, so the first press is spent on closing it and the
  // second one browses Sales.
  Press(sales);  // closes the description
  Press(sales);
  ASSERT_EQ(b.ActionButtonSelectable(), b._exchangeButton);
  EXPECT_EQ(b._exchangeButton->Text(), DataHelper::FormatMoney(CostOf(InfluencerTypeEnum::Sales)));

  // A refused exchange leaves the old type in place, makes the button react and is reported to the
  // interface once.
  game().AttemptInputExchangeInfluencer(influencer());
  EXPECT_EQ(influencer().InfluencerType(), InfluencerTypeEnum::Brainwash) << "too dear";
  EXPECT_TRUE(b._exchangeButton->IsReactingNegatively());
  EXPECT_EQ(ui->notEnoughMoneyCount, 1);

  // Returns from Sales to the managed type, the one for which the destroy button was offered.
  Press(brainwash);
  EXPECT_TRUE(game().AttemptInputDestroyInfluencer(influencer()));
  EXPECT_FALSE(influencer().IsOpen());
  EXPECT_FALSE(b.IsDisplayed());
  EXPECT_EQ(b.ManagingIndex(), -1);
  EXPECT_FALSE(b._influencerItems[static_cast<size_t>(brainwash)]->IsManaged());
}

// The texts the browser shows outside its description popup.
std::vector<std::string> PanelTexts(const SceneObject& o) {
  std::vector<std::string> texts;
  // An inactive object or a popup ends the walk for its whole subtree, so hidden buttons and the
  // description add no text. The other objects give their own text before that of their children.
  if (!o.activeSelf() || o.Get<BasePopupController>() != nullptr) return texts;
  if (const auto* t = o.Get<TextRenderer>(); t != nullptr && !t->text.empty()) texts.push_back(t->text);
  for (const SceneObject* child : o.children()) {
    for (std::string& t : PanelTexts(*child)) texts.push_back(std::move(t));
  }
  return texts;
}

TEST_F(InfluencerBrowserTest, ALookedAtTypeShowsItsNameWhatItDoesAndWhetherItCanBePaid) {
  struct Case {
    InfluencerTypeEnum type;
    const char* name;
    const char* effect;
  };
  const Case cases[] = {
      {InfluencerTypeEnum::Credit, "Credit", "influencers/loan_short"},
      {InfluencerTypeEnum::Sales, "Sales", "influencers/sales_short"},
      {InfluencerTypeEnum::Brainwash, "Brainwash", "influencers/brainwash_short"},
  };
  InfluencerBrowserUIController& b = browser();
  game().StartEditingInfluencer(influencer());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each round presses a different type, so the press browses it and no description opens.
    Press(IndexOf(c.type));
    const auto texts = PanelTexts(b.Panel());
    EXPECT_NE(std::find(texts.begin(), texts.end(), c.name), texts.end()) << "its name";
    // Checked in the table because Term would hand back the key itself for a missing entry.
    ASSERT_NE(english.terms.find(c.effect), english.terms.end());
    std::string words;  // the lines joined again where they were broken
    // The effect may be spread over several lines, so it is searched for in the joined texts,
    // whereas the name must be a text of its own.
    for (const std::string& t : texts) words += (words.empty() ? "" : " ") + t;
    EXPECT_NE(words.find(Term(c.effect)), std::string::npos) << words;
    // Every type costs more than the 40 in hand.
    EXPECT_NE(b._buyButton->_bg->color, palette::kGold) << "cannot be paid";
  }
  // With 1000 more, 1040 is in hand. The button still belongs to Brainwash, the last type browsed,
  // and its colour is read after one more frame.
  game().EarnOrLoseMoney(1000, 0);
  engine.Frame(kFrame);
  EXPECT_EQ(b._buyButton->_bg->color, palette::kGold) << "can be paid";
}

TEST(InfluencerDescriptionTest, TheDescriptionsTellWhatTheWalkersUndergo) {
  // Sales: 1.5 times the speed, half the time in a shop, 95 % of the price; Brainwash: the
  // visited shops are forgotten.
  struct Case {
    const char* language;
    const char* term;
    // Each of these must occur in the term exactly as written, so the French row has a decimal
    // comma. A price of 95 % is told as the 5 % taken off.
    std::vector<std::string> says;
  };
  const Case cases[] = {
      {"en", "influencers/sales", {"1.5", "half", "5", "%"}},
      {"fr", "influencers/sales", {"1,5", "deux fois moins", "5", "%"}},
      {"en", "influencers/brainwash", {"forget"}},
      {"fr", "influencers/brainwash", {"oublient"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.language) + " " + c.term);
    const TermTable table =
        Localisation::LoadTable(std::string(QM_DEFAULT_ASSETS_DIR) + "/lang/" + c.language + ".json");
    const auto it = table.terms.find(c.term);
    ASSERT_NE(it, table.terms.end());
    for (const std::string& said : c.says) {
      EXPECT_NE(it->second.find(said), std::string::npos) << it->second << " does not say " << said;
    }
  }
}

TEST_F(InfluencerBrowserTest, ControllerMovesUseTheShopBrowserRules) {
  InfluencerBrowserUIController& b = browser();
  game().StartEditingInfluencer(influencer());
  // The moves below name items 0 to 2 and the right end of the row, so they hold only for exactly
  // three types.
  ASSERT_EQ(b._influencerItems.size(), 3u);
  // Returns the interface type, so that items, buttons and null can share one table of moves.
  auto item = [&](int i) -> IInGameBrowserElementSelectable* { return b._influencerItems.at(static_cast<size_t>(i)); };
  // Browsing an item brings up the buy button, which the moves below need as a target.
  Press(0);
  // Null means there is nowhere to go. Right from the last item leads on to the button, and Up
  // from the button returns to the middle item although item 0 is the one browsed.
  test::ExpectMoves(b, {
                           {item(1), MoveDirection::Left, item(0)},
                           {item(1), MoveDirection::Right, item(2)},
                           {item(0), MoveDirection::Left, nullptr},
                           {item(1), MoveDirection::Up, nullptr},
                           {item(2), MoveDirection::Right, b._buyButton},
                           {item(1), MoveDirection::Down, b._buyButton},
                           {b._buyButton, MoveDirection::Up, item(1)},
                           {b._buyButton, MoveDirection::Right, nullptr},
                       });

  Press(0);  // the description
  // While the description is open it takes the place of the item row: Up from the button now gives
  // the popup instead of item 1.
  EXPECT_EQ(b.FindBrowserSelectable(b._buyButton, MoveDirection::Up), b._detailPopup);
  EXPECT_EQ(b.FindBrowserSelectable(b._detailPopup, MoveDirection::Down), b._buyButton);
  EXPECT_EQ(b.FindBrowserSelectable(b._detailPopup, MoveDirection::Left), nullptr);

  // Taps on the items reach them through the InGameUI layer.
  Collider2D* hit =
      PhysicsWorld::Of(engine).OverlapPoint(b._influencerItems[2]->object().WorldPosition().xy(), "InGameUI");
  // The collider sits on a child of the item, so the item is looked up on the parent of what was
  // hit. Index 2 confirms that it is the item whose position was probed.
  ASSERT_NE(hit, nullptr);
  EXPECT_EQ(hit->object().name(), "BrowserItemInteractableArea");
  ASSERT_NE(hit->object().parent()->Get<IInGameBrowserItem>(), nullptr);
  EXPECT_EQ(hit->object().parent()->Get<IInGameBrowserItem>()->ElementType(), InGameElementTypeEnum::Influencer);
  EXPECT_EQ(hit->object().parent()->Get<IInGameBrowserItem>()->Index(), 2);
}

}  // namespace
}  // namespace qm
