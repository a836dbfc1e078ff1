// Tests of the stored solution's replay on the manual's solution page, on a real canvas of an
// engine that only advances frames: the steps in turn on real time at every game speed, two steps
// on one hint shop, the loop after the last step, stopping and starting again, a step without its
// hint shop, a solution without steps, milestones without a solution, and the page of MAP_000 M0
// from the shipped assets.
//
// Contents:
//   Fixture
//   Replay
//   Page

#include "ui/ingame/soluce_page.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/libraries.h"
#include "config/loaders.h"
#include "engine/runtime/log.h"
#include "persistence/in_memory_user_data.h"
#include "ui/ingame/panel_test_support.h"

namespace qm {
namespace {

// ---- Fixture ------------------------------------------------------------------------------------

constexpr float kFrame = test::kPanelFrame;
// How far a moment of the replay may lie from its planned time: each wait of a step ends on a
// frame, and a step has half a dozen of them.
constexpr double kSlack = 0.15;
constexpr Color kBlack{0.0f, 0.0f, 0.0f, 1.0f};
constexpr Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};

std::string ShopIcon(ShopTypeEnum type) { return std::string(*SpriteLibrary::GetShopIcon(type)); }
std::string LevelIcon(ShopTypeEnum type, int32_t level) {
  std::optional<std::string_view> badge;
  SpriteLibrary::GetShopAndLevelIcon(type, level, badge);
  return std::string(*badge);
}

// Two hint shops side by side and the given steps.
SoluceTemplate TwoShops(std::vector<SoluceShopStep> steps) {
  SoluceTemplate soluce;
  soluce.HintShops = {{1, {-2.0f, 0.0f}}, {2, {2.0f, 0.0f}}};
  soluce.Steps = std::move(steps);
  return soluce;
}

bool IsOpaqueBlack(const UIImage& image) {
  const Color c = image.color;
  return c.r < 0.01f && c.g < 0.01f && c.b < 0.01f && c.a > 0.99f;
}
bool IsWhite(const UIImage& image) {
  const Color c = image.color;
  return c.r > 0.99f && c.g > 0.99f && c.b > 0.99f && c.a > 0.99f;
}
// Hidden: transparent, or switched off for want of a picture.
bool IsHidden(const UIImage& image) { return !image.object().activeSelf() || image.color.a < 0.01f; }

// A change of a hint shop's state, at a time from the start of the replay.
struct Change {
  double at;
  int32_t id;
  HintShopState state;
};

const char* NameOf(HintShopState state) {
  switch (state) {
    case HintShopState::Idle: return "Idle";
    case HintShopState::Playing: return "Playing";
    case HintShopState::WaitingForNextStep: return "WaitingForNextStep";
  }
  return "?";
}

// The paused game behind the manual (time scale 0), with the error lines of the log.
class SoluceTest : public test::PanelTest {
 protected:
  SoluceTest() : PanelTest(0.01f) {
    logToken_ = LogSink::AddListener([this](LogLevel level, std::string_view line) {
      if (level == LogLevel::Error) errors.emplace_back(line);
    });
  }
  ~SoluceTest() override { LogSink::RemoveListener(logToken_); }

  SolucePlayerController& Player(const SoluceTemplate& soluce) {
    return SolucePlayerController::Create(canvas, soluce, SolucePageUIController::kPlaceHolderSize);
  }

  std::vector<std::string> errors;

 private:
  int logToken_ = 0;
};

// Plays frames and writes down every change of a hint shop's state, timed from Start().
class Replay {
 public:
  Replay(Engine& engine, SolucePlayerController& player) : engine_(engine), player_(player) {}

  void Start() {
    start_ = engine_.time.unscaledTime;
    Seen();
    player_.StartPlayingSolution();
  }
  double Now() const { return engine_.time.unscaledTime - start_; }
  // Plays frames until `at` seconds after the start, calling `each` after every frame.
  template <class F>
  void RunUntil(double at, F&& each) {
    while (Now() < at - 1e-6) {
      engine_.Frame(kFrame);
      Seen();
      each();
    }
  }
  void RunUntil(double at) {
    RunUntil(at, [] {});
  }
  HintShopUIController& Shop(int32_t id) const {
    for (HintShopUIController* shop : player_.HintShops()) {
      if (shop->ID() == id) return *shop;
    }
    ADD_FAILURE() << "no hint shop " << id;
    return *player_.HintShops().front();
  }
  const std::vector<Change>& changes() const { return changes_; }
  // When the hint shop last went into the state, -1 when it never did.
  double LastTime(int32_t id, HintShopState state) const {
    double at = -1.0;
    for (const Change& c : changes_) {
      if (c.id == id && c.state == state) at = c.at;
    }
    return at;
  }

  void ExpectChanges(const std::vector<Change>& expected) const {
    ASSERT_EQ(changes_.size(), expected.size()) << Describe();
    for (size_t i = 0; i < expected.size(); ++i) {
      SCOPED_TRACE("change " + std::to_string(i));
      EXPECT_EQ(changes_[i].id, expected[i].id) << Describe();
      EXPECT_EQ(changes_[i].state, expected[i].state) << Describe();
      EXPECT_NEAR(changes_[i].at, expected[i].at, kSlack) << Describe();
    }
  }

 private:
  void Seen() {
    for (const HintShopUIController* shop : player_.HintShops()) {
      auto [it, added] = states_.try_emplace(shop->ID(), shop->PlayingState);
      if (!added && it->second != shop->PlayingState) {
        it->second = shop->PlayingState;
        changes_.push_back({Now(), shop->ID(), shop->PlayingState});
      }
    }
  }
  std::string Describe() const {
    std::string text = "changes:";
    for (const Change& c : changes_) {
      text += " [" + std::to_string(c.at) + " #" + std::to_string(c.id) + " " + NameOf(c.state) + "]";
    }
    return text;
  }

  Engine& engine_;
  SolucePlayerController& player_;
  double start_ = 0.0;
  std::map<int32_t, HintShopState> states_;
  std::vector<Change> changes_;
};

// ---- Replay -------------------------------------------------------------------------------------

TEST_F(SoluceTest, StepsPlayInTurnOnRealTimeWhateverTheGameSpeed) {
  for (const float timeScale : {0.0f, 1.0f, 4.0f}) {
    SCOPED_TRACE("time scale " + std::to_string(timeScale));
    engine.time.timeScale = timeScale;
    SolucePlayerController& player = Player(TwoShops({{1, ShopTypeEnum::Square, 0}, {2, ShopTypeEnum::Dot, 1}}));
    Replay replay(engine, player);
    HintShopUIController& first = replay.Shop(1);
    HintShopUIController& second = replay.Shop(2);
    EXPECT_TRUE(IsOpaqueBlack(first.BgImage()));
    EXPECT_TRUE(IsHidden(first.ShopIcon()));

    replay.Start();
    replay.RunUntil(0.4);  // the replay waits a moment before its first step
    EXPECT_EQ(first.PlayingState, HintShopState::Idle);
    EXPECT_TRUE(IsOpaqueBlack(first.BgImage()));
    replay.RunUntil(0.6);  // the empty location fades out...
    EXPECT_EQ(first.PlayingState, HintShopState::Playing);
    EXPECT_GT(first.BgImage().color.a, 0.05f);
    EXPECT_LT(first.BgImage().color.a, 0.95f);
    replay.RunUntil(1.15);  // ...and lights up white
    EXPECT_GT(first.BgImage().color.r, 0.05f);
    EXPECT_LT(first.BgImage().color.r, 0.95f);
    EXPECT_FALSE(first.HasAShop());
    replay.RunUntil(2.8);  // the shop is shown
    EXPECT_TRUE(first.HasAShop());
    EXPECT_TRUE(IsWhite(first.BgImage()));
    EXPECT_EQ(first.ShopIcon().sprite, ShopIcon(ShopTypeEnum::Square));
    EXPECT_GT(first.ShopIcon().color.a, 0.99f);
    EXPECT_TRUE(IsHidden(first.ShopLevelIcon())) << "the first level has no badge";
    EXPECT_TRUE(IsOpaqueBlack(second.BgImage()));
    replay.RunUntil(5.9);  // the second step, on the other location, with its level badge
    EXPECT_TRUE(IsWhite(first.BgImage())) << "a shown shop stays";
    EXPECT_EQ(second.ShopIcon().sprite, ShopIcon(ShopTypeEnum::Dot));
    EXPECT_EQ(second.ShopLevelIcon().sprite, LevelIcon(ShopTypeEnum::Dot, 1));
    EXPECT_GT(second.ShopLevelIcon().color.a, 0.99f);
    EXPECT_EQ(player.CurrentStepIndex(), 1);
    replay.RunUntil(7.0);

    replay.ExpectChanges({{0.5, 1, HintShopState::Playing},
                          {3.5, 1, HintShopState::WaitingForNextStep},
                          {3.5, 1, HintShopState::Idle},
                          {3.5, 2, HintShopState::Playing},
                          {6.5, 2, HintShopState::WaitingForNextStep},
                          {6.5, 2, HintShopState::Idle}});
    player.object().Destroy();
  }
}

TEST_F(SoluceTest, ASecondStepOnTheSameHintShopFadesTheShownShopOutFirst) {
  SolucePlayerController& player = Player(TwoShops({{1, ShopTypeEnum::Square, 0}, {1, ShopTypeEnum::Square, 2}}));
  Replay replay(engine, player);
  HintShopUIController& shop = replay.Shop(1);
  replay.Start();
  replay.RunUntil(3.4);
  ASSERT_GT(shop.ShopIcon().color.a, 0.99f);
  ASSERT_TRUE(IsHidden(shop.ShopLevelIcon()));

  // Through the second step the location stays lit, and the new level appears only once the
  // shop shown has gone.
  bool stayedLit = true;
  std::optional<float> iconAlphaAtTheSwitch;
  replay.RunUntil(3.8, [&] { stayedLit = stayedLit && IsWhite(shop.BgImage()); });
  EXPECT_EQ(shop.PlayingState, HintShopState::Playing);
  EXPECT_GT(shop.ShopIcon().color.a, 0.02f);
  EXPECT_LT(shop.ShopIcon().color.a, 0.98f);
  replay.RunUntil(5.6, [&] {
    stayedLit = stayedLit && IsWhite(shop.BgImage());
    if (!iconAlphaAtTheSwitch && !shop.ShopLevelIcon().sprite.empty()) {
      iconAlphaAtTheSwitch = shop.ShopIcon().color.a;
    }
  });
  EXPECT_TRUE(stayedLit);
  ASSERT_TRUE(iconAlphaAtTheSwitch.has_value());
  EXPECT_LT(*iconAlphaAtTheSwitch, 0.1f);
  EXPECT_EQ(shop.ShopIcon().sprite, ShopIcon(ShopTypeEnum::Square));
  EXPECT_GT(shop.ShopIcon().color.a, 0.99f);
  EXPECT_EQ(shop.ShopLevelIcon().sprite, LevelIcon(ShopTypeEnum::Square, 2));
  EXPECT_GT(shop.ShopLevelIcon().color.a, 0.99f);
  replay.RunUntil(6.2);

  // The second step follows at once (the location is idle only within that frame) and skips
  // the lighting: 0.6 s of fading out instead of 1.2 s of lighting up.
  replay.ExpectChanges({{0.5, 1, HintShopState::Playing},
                        {3.5, 1, HintShopState::WaitingForNextStep},
                        {3.5, 1, HintShopState::Playing},
                        {5.9, 1, HintShopState::WaitingForNextStep},
                        {5.9, 1, HintShopState::Idle}});
}

TEST_F(SoluceTest, AfterTheLastStepEveryHintShopBlinksOutAndTheReplayStartsAgain) {
  SolucePlayerController& player = Player(TwoShops({{1, ShopTypeEnum::Square, 1}}));
  Replay replay(engine, player);
  HintShopUIController& shown = replay.Shop(1);
  HintShopUIController& empty = replay.Shop(2);
  replay.Start();
  replay.RunUntil(3.7);
  const double end = replay.LastTime(1, HintShopState::Idle);
  ASSERT_GT(end, 3.0);
  EXPECT_FALSE(player.IsPlaying());
  EXPECT_EQ(player.PlayingHintShop(), nullptr);

  // The icons blink out (down, up, down, up, down) from 1.2 s after the end.
  int rises = 0;
  float last = shown.ShopIcon().color.a;
  float lowestEmptyBackground = 1.0f;
  replay.RunUntil(end + 1.1);
  EXPECT_GT(shown.ShopIcon().color.a, 0.99f);
  EXPECT_GT(shown.ShopLevelIcon().color.a, 0.99f);
  EXPECT_TRUE(IsWhite(shown.BgImage()));
  bool risingNow = false;
  replay.RunUntil(end + 2.8, [&] {
    const float alpha = shown.ShopIcon().color.a;
    const bool rising = alpha > last + 0.01f;
    if (rising && !risingNow) ++rises;
    risingNow = rising;
    last = alpha;
    lowestEmptyBackground = std::min(lowestEmptyBackground, empty.BgImage().color.a);
  });
  EXPECT_EQ(rises, 2);
  EXPECT_TRUE(IsHidden(shown.ShopIcon()));
  EXPECT_TRUE(IsHidden(shown.ShopLevelIcon()));
  // Then every background fades out and comes back black.
  EXPECT_LT(shown.BgImage().color.a, 0.5f);
  EXPECT_LT(lowestEmptyBackground, 0.5f);
  replay.RunUntil(end + 3.5);
  EXPECT_TRUE(IsOpaqueBlack(shown.BgImage()));
  EXPECT_TRUE(IsOpaqueBlack(empty.BgImage()));
  EXPECT_EQ(shown.PlayingState, HintShopState::Idle);

  // 4.3 s after the end the first step plays again, from an empty location.
  replay.RunUntil(end + 4.2);
  EXPECT_EQ(shown.PlayingState, HintShopState::Idle);
  replay.RunUntil(end + 4.45);
  EXPECT_EQ(shown.PlayingState, HintShopState::Playing);
  EXPECT_EQ(player.CurrentStepIndex(), 0);
  EXPECT_FALSE(shown.HasAShop());
  EXPECT_NEAR(replay.LastTime(1, HintShopState::Playing) - end, SolucePlayerController::LOOP_DELAY, kSlack);
  EXPECT_EQ(replay.changes().size(), 4u);
}

TEST_F(SoluceTest, StoppingMidStepResetsEverythingAndAStartWaitsAgain) {
  SolucePlayerController& player = Player(TwoShops({{1, ShopTypeEnum::Square, 1}, {2, ShopTypeEnum::Dot, 0}}));
  Replay replay(engine, player);
  replay.Start();
  replay.RunUntil(2.0);
  ASSERT_EQ(replay.Shop(1).PlayingState, HintShopState::Playing);
  ASSERT_TRUE(player.IsPlaying());

  player.StopPlayingSolution();
  auto expectReset = [&] {
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_EQ(player.CurrentStepIndex(), -1);
    EXPECT_EQ(player.PlayingHintShop(), nullptr);
    for (const HintShopUIController* shop : player.HintShops()) {
      SCOPED_TRACE("hint shop " + std::to_string(shop->ID()));
      EXPECT_EQ(shop->PlayingState, HintShopState::Idle);
      EXPECT_FALSE(shop->HasAShop());
      EXPECT_TRUE(IsOpaqueBlack(shop->BgImage()));
      EXPECT_TRUE(IsHidden(shop->ShopIcon()));
      EXPECT_TRUE(IsHidden(shop->ShopLevelIcon()));
    }
  };
  expectReset();
  // Nothing of the stopped step goes on.
  replay.RunUntil(5.0);
  expectReset();

  const size_t before = replay.changes().size();
  replay.Start();
  replay.RunUntil(0.4);
  EXPECT_EQ(replay.Shop(1).PlayingState, HintShopState::Idle);
  replay.RunUntil(0.6);
  EXPECT_EQ(replay.Shop(1).PlayingState, HintShopState::Playing);
  EXPECT_LT(replay.Shop(1).BgImage().color.a, 0.95f) << "the first step starts over from an empty location";
  EXPECT_NEAR(replay.LastTime(1, HintShopState::Playing), SolucePlayerController::START_DELAY, kSlack);
  EXPECT_EQ(replay.changes().size(), before + 1);
}

TEST_F(SoluceTest, AStepWithoutItsHintShopIsLoggedAndTheReplayHaltsThere) {
  SolucePlayerController& player =
      Player(TwoShops({{1, ShopTypeEnum::Square, 0}, {9, ShopTypeEnum::Dot, 0}, {2, ShopTypeEnum::Diamond, 0}}));
  Replay replay(engine, player);
  replay.Start();
  replay.RunUntil(12.0);
  EXPECT_EQ(errors, std::vector<std::string>{"ERROR: ShopHintID does not exists 9"});
  EXPECT_EQ(player.CurrentStepIndex(), 1);
  EXPECT_EQ(player.PlayingHintShop(), nullptr);
  // The shown shop stays: no blinking out, no restart.
  EXPECT_GT(replay.Shop(1).ShopIcon().color.a, 0.99f);
  EXPECT_TRUE(IsOpaqueBlack(replay.Shop(2).BgImage()));
  replay.ExpectChanges(
      {{0.5, 1, HintShopState::Playing}, {3.5, 1, HintShopState::WaitingForNextStep}, {3.5, 1, HintShopState::Idle}});

  player.StopPlayingSolution();
  EXPECT_EQ(player.CurrentStepIndex(), -1);
  EXPECT_TRUE(IsHidden(replay.Shop(1).ShopIcon()));
}

TEST_F(SoluceTest, ASolutionWithoutStepsOnlyBlinksEveryLoop) {
  SolucePlayerController& player = Player(TwoShops({}));
  Replay replay(engine, player);
  replay.Start();
  // Each loop darkens the backgrounds once; the loops start 4.3 s apart.
  std::vector<double> dips;
  bool dark = false;
  float brightestIcon = 0.0f;
  replay.RunUntil(10.5, [&] {
    const float alpha = replay.Shop(1).BgImage().color.a;
    if (alpha < 0.5f && !dark) dips.push_back(replay.Now());
    dark = alpha < 0.5f;
    for (const HintShopUIController* shop : player.HintShops()) {
      brightestIcon = std::max({brightestIcon, shop->ShopIcon().color.a, shop->ShopLevelIcon().color.a});
    }
  });
  ASSERT_EQ(dips.size(), 2u);
  EXPECT_NEAR(dips[1] - dips[0], SolucePlayerController::LOOP_DELAY, kSlack);
  EXPECT_GT(dips[0], static_cast<double>(SolucePlayerController::START_DELAY) + 2.0);
  EXPECT_EQ(brightestIcon, 0.0f);
  EXPECT_TRUE(replay.changes().empty());
  EXPECT_EQ(player.CurrentStepIndex(), 0);
  EXPECT_TRUE(errors.empty());
}

// ---- Page ---------------------------------------------------------------------------------------

class SolucePageTest : public SoluceTest {
 protected:
  // Where the manual puts its pages.
  SceneObject& PageArea() {
    SceneObject& area = canvas.CreateChild("Pages_" + std::to_string(++areas_));
    area.Add<RectTransform>().SetStretch(60.0f, 150.0f, 60.0f, 130.0f);
    return area;
  }

 private:
  int areas_ = 0;
};

TEST_F(SolucePageTest, AMilestoneWithoutASolutionOffersNoReplay) {
  MapEntryConfigLibrarySO catalogue;
  auto entry = std::make_shared<MapEntryConfigSO>();
  entry->ID = "ENTRY";
  auto plain = std::make_shared<MapConfigSO>();
  plain->MapID = MapID("ENTRY", MilestoneEnum::M0);
  plain->DailyGoals = {100};
  entry->MilestonedMaps.push_back(plain);
  catalogue._mapEntryConfigs.push_back(entry);

  struct Case {
    const char* name;
    std::optional<std::pair<std::string, MapID>> selection;
  };
  const Case cases[] = {
      {"a milestone without a stored solution", std::pair{std::string("ENTRY"), MapID("ENTRY", MilestoneEnum::M0)}},
      {"a milestone the catalogue does not have", std::pair{std::string("ENTRY"), MapID("ENTRY", MilestoneEnum::M2)}},
      {"an entry the catalogue does not have", std::pair{std::string("OTHER"), MapID("OTHER", MilestoneEnum::M0)}},
      {"no selection", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InMemoryUserData user;
    if (c.selection) user.SelectMap(c.selection->first, c.selection->second);
    SolucePageUIController& page = SolucePageUIController::Create(PageArea(), Context(), &user, &catalogue);
    EXPECT_FALSE(page.HasASoluce());
    EXPECT_EQ(page.SolucePlayer(), nullptr);
    EXPECT_FALSE(page.object().activeSelf());

    page.Display();
    EXPECT_TRUE(page.object().activeSelf());
    EXPECT_TRUE(page.LastPagePanel().activeSelf());
    EXPECT_FALSE(page.SpoilerAlertText().object().activeSelf());
    page.DisplaySolution();
    EXPECT_FALSE(page.IsDisplayingSolution());
    EXPECT_TRUE(page.LastPagePanel().activeSelf());
    EXPECT_FALSE(page.SolucePlaceHolder().activeSelf());
    EXPECT_TRUE(page.SolucePlaceHolder().children().empty());
    Run(1.0f);
    EXPECT_TRUE(errors.empty());
  }
  // Without user data there is no milestone either.
  EXPECT_FALSE(SolucePageUIController::Create(PageArea(), Context(), nullptr, &catalogue).HasASoluce());
}

TEST_F(SolucePageTest, TheFirstMilestoneOfTheFirstMapReplaysItsShippedSolution) {
  const GameConfig config = LoadGameConfig(QM_DEFAULT_ASSETS_DIR);
  const MapConfigSO* m0 =
      config.catalogue.GetMapConfigFromEntryAndMapIDs("MAP_000", MapID("MAP_000", MilestoneEnum::M0), true);
  const MapConfigSO* m1 =
      config.catalogue.GetMapConfigFromEntryAndMapIDs("MAP_000", MapID("MAP_000", MilestoneEnum::M1), true);
  ASSERT_NE(m0, nullptr);
  ASSERT_NE(m1, nullptr);
  ASSERT_TRUE(m0->Soluce && m1->Soluce);
  const SoluceTemplate& soluce = *m0->Soluce;
  InMemoryUserData user;
  user.SelectMap("MAP_000", MapID("MAP_000", MilestoneEnum::M0));

  SolucePageUIController& page = SolucePageUIController::Create(PageArea(), Context(), &user, &config.catalogue);
  ASSERT_TRUE(page.HasASoluce());
  SolucePlayerController& player = *page.SolucePlayer();
  ASSERT_EQ(player.HintShops().size(), soluce.HintShops.size());
  for (size_t i = 0; i < soluce.HintShops.size(); ++i) EXPECT_EQ(player.HintShops()[i]->ID(), soluce.HintShops[i].ID);
  EXPECT_EQ(player.Steps().size(), soluce.Steps.size());
  EXPECT_FALSE(page.SolucePlaceHolder().activeSelf()) << "placed, but hidden until the replay";

  page.Display();
  EXPECT_TRUE(page.SpoilerAlertText().object().activeSelf());
  EXPECT_EQ(page.SpoilerAlertText().text, "ingame/soluce_spoiler");  // no localisation: the term itself
  EXPECT_EQ(page.TitleText().text, "ingame/soluce_title");
  page.DisplaySolution();
  EXPECT_TRUE(page.IsDisplayingSolution());
  EXPECT_FALSE(page.LastPagePanel().activeSelf());
  EXPECT_TRUE(page.SolucePlaceHolder().activeSelf());
  Run(3.0f);

  // The miniature keeps the map's arrangement inside the placeholder, the locations apart.
  const Rect area = page.SolucePlaceHolder().Get<RectTransform>()->WorldRect();
  std::vector<Rect> rects;
  for (const HintShopUIController* shop : player.HintShops()) {
    rects.push_back(shop->object().Get<RectTransform>()->WorldRect());
  }
  for (size_t i = 0; i < rects.size(); ++i) {
    SCOPED_TRACE("hint shop " + std::to_string(soluce.HintShops[i].ID));
    const Rect& r = rects[i];
    EXPECT_GE(r.x, area.x);
    EXPECT_GE(r.y, area.y);
    EXPECT_LE(r.x + r.w, area.x + area.w);
    EXPECT_LE(r.y + r.h, area.y + area.h);
    EXPECT_GE(r.w, 40.0f) << "large enough to read its icons";
    for (size_t j = i + 1; j < rects.size(); ++j) {
      const Rect& o = rects[j];
      EXPECT_FALSE(r.x < o.x + o.w && o.x < r.x + r.w && r.y < o.y + o.h && o.y < r.y + r.h) << "overlaps " << j;
      const Vec2 world = soluce.HintShops[j].Position - soluce.HintShops[i].Position;
      const Vec2 shown = o.center() - r.center();
      if (std::abs(world.x) > 0.05f) {
        EXPECT_EQ(world.x > 0.0f, shown.x > 0.0f) << "left of " << j;
      }
      if (std::abs(world.y) > 0.05f) {
        EXPECT_EQ(world.y > 0.0f, shown.y < 0.0f) << "above " << j;  // canvas y down
      }
      if (std::abs(world.x) > 0.05f && std::abs(world.y) > 0.05f) {
        EXPECT_NEAR(shown.x / shown.y, -world.x / world.y, 0.02f * std::abs(world.x / world.y)) << "with " << j;
      }
    }
  }
  // The first step is shown on its location.
  const SoluceShopStep& first = soluce.Steps.front();
  const auto firstShop = std::find_if(player.HintShops().begin(), player.HintShops().end(),
                                      [&](const HintShopUIController* h) { return h->ID() == first.ShopHintID; });
  ASSERT_NE(firstShop, player.HintShops().end());
  EXPECT_EQ((*firstShop)->ShopIcon().sprite, ShopIcon(first.ShopType));
  EXPECT_GT((*firstShop)->ShopIcon().color.a, 0.99f);

  // Leaving the page stops the replay and resets the miniature.
  page.Hide();
  EXPECT_FALSE(page.object().activeSelf());
  EXPECT_FALSE(page.IsDisplayingSolution());
  EXPECT_FALSE(player.IsPlaying());
  for (const HintShopUIController* shop : player.HintShops()) {
    EXPECT_EQ(shop->PlayingState, HintShopState::Idle);
    EXPECT_TRUE(IsOpaqueBlack(shop->BgImage()));
  }
  page.Display();
  EXPECT_TRUE(page.LastPagePanel().activeSelf());
  EXPECT_FALSE(page.SolucePlaceHolder().activeSelf());

  // Chaining to the next milestone places its solution instead, while the replay runs.
  page.DisplaySolution();
  Run(1.0f);
  user.SelectMap("MAP_000", MapID("MAP_000", MilestoneEnum::M1));
  page.RefreshMapConfig();
  ASSERT_TRUE(page.HasASoluce());
  EXPECT_FALSE(page.IsDisplayingSolution());
  EXPECT_EQ(page.SolucePlaceHolder().children().size(), 1u);
  EXPECT_EQ(page.SolucePlayer()->Steps().size(), m1->Soluce->Steps.size());
  Run(1.0f);
  EXPECT_TRUE(errors.empty());
}

}  // namespace
}  // namespace qm
