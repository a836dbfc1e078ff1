// quillmark-solve's search. A worker owns one engine with the milestone's map built with the headless
// interface and plays trials on it: the plan's stored days go into its session, the game's restart
// sets the map up at the last of them, the night's actions are taken as the player's actions and the
// day is played exactly as quillmark-sim plays it, then the following days with empty nights. The
// search is a beam over the nights: candidate action lists are made on the calling thread from the
// seeded random generator, the trials run on every worker, and their results are gathered by index,
// so the plan found does not depend on the number of threads.
//
// Contents:
//   Outcomes and the naive player
//   SolverUserData     the session the trials restart from (no completions)
//   Worker             one map: restoring, nights, days, whole runs
//   Candidates         the action lists tried from a night
//   Solver             the beam search, plan text
//   QuillmarkSolveMain the program

#include "app/support/solver.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <exception>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <stdexcept>
#include <thread>

#include "config/plan.h"
#include "engine/runtime/engine.h"
#include "engine/runtime/log.h"
#include "simulation/awaiting_action.h"
#include "simulation/game_controller.h"
#include "simulation/headless.h"
#include "simulation/influencer.h"
#include "simulation/scene_builder.h"
#include "simulation/shop.h"
#include "util/json.h"
#include "util/json_write.h"

namespace qm {

// ---- Outcomes and the naive player ----

bool BetterOutcome(const PlanOutcome& a, const PlanOutcome& b) {
  const int32_t ga = a.goalDay < 0 ? INT32_MAX : a.goalDay;
  const int32_t gb = b.goalDay < 0 ? INT32_MAX : b.goalDay;
  if (ga != gb) return ga < gb;
  return a.totalMoney > b.totalMoney;
}

namespace {

const ShopConfig* FindShopConfig(const std::vector<ShopConfig>& configs, ShopTypeEnum type) {
  for (const ShopConfig& c : configs) {
    if (c.ShopType == type) return &c;
  }
  return nullptr;
}

const ShopModel* OpenShopAt(const NightModel& m, int32_t id) {
  for (const ShopModel& s : m.shops) {
    if (s.ShopID == id) return &s;
  }
  return nullptr;
}

const InfluencerModel* OpenInfluencerAt(const NightModel& m, int32_t id) {
  for (const InfluencerModel& i : m.influencers) {
    if (i.InfluencerID == id) return &i;
  }
  return nullptr;
}

}  // namespace

SolverPlan SolverPlanFromPlan(const Plan& plan) {
  SolverPlan out;
  out.continueAtGoal = plan.atMoneyGoal == AtMoneyGoal::Continue;
  for (const auto& night : plan.nights) {
    std::vector<PlayerAction>& actions = out.nights.emplace_back();
    for (const PlanAction& a : night) {
      const ShopTypeEnum shop = a.shopType.value_or(ShopTypeEnum::None);
      const InfluencerTypeEnum influencer = a.influencerType.value_or(InfluencerTypeEnum::None);
      switch (a.kind) {
        case PlanAction::Kind::BuyShop: actions.push_back(PlayerAction::BuyShop(a.id, shop, a.await)); break;
        case PlanAction::Kind::UpgradeShop: actions.push_back(PlayerAction::UpgradeShop(a.id, a.await)); break;
        case PlanAction::Kind::ExchangeShop: actions.push_back(PlayerAction::ExchangeShop(a.id, shop, a.await)); break;
        case PlanAction::Kind::BuyInfluencer: actions.push_back(PlayerAction::BuyInfluencer(a.id, influencer)); break;
        case PlanAction::Kind::ExchangeInfluencer:
          actions.push_back(PlayerAction::ExchangeInfluencer(a.id, influencer));
          break;
        case PlanAction::Kind::DestroyInfluencer: actions.push_back(PlayerAction::DestroyInfluencer(a.id)); break;
        case PlanAction::Kind::Restart:
          throw json::DataError(plan.file + ": " + a.pointer + ": the solver plays no restarts");
      }
    }
  }
  return out;
}

std::vector<PlayerAction> NaiveNight(const NightModel& night, const MapSceneData& scene,
                                     const std::vector<ShopConfig>& shopConfigs) {
  const ShopConfig* cheapest = nullptr;
  for (const ShopConfig& c : shopConfigs) {
    if (c.ShopLevelConfigs.empty()) continue;
    if (cheapest == nullptr || c.ShopLevelConfigs[0].BuyingCost < cheapest->ShopLevelConfigs[0].BuyingCost) {
      cheapest = &c;
    }
  }
  std::vector<PlayerAction> actions;
  if (cheapest == nullptr) return actions;
  const int64_t cost = cheapest->ShopLevelConfigs[0].BuyingCost;
  int64_t money = night.money;
  int32_t freeShops = night.freeShops;
  for (const ShopLocationData& location : scene.shopLocations) {
    if (OpenShopAt(night, location.id) != nullptr) continue;
    if (freeShops > 0) {
      --freeShops;
    } else if (money >= cost) {
      money -= cost;
    } else {
      break;
    }
    actions.push_back(PlayerAction::BuyShop(location.id, cheapest->ShopType));
  }
  return actions;
}

namespace {

// ---- SolverUserData ----

// The session of a worker's map: the days the trial restarts from. No completions are kept, so a
// win in one trial never changes how the next one plays (no stored best stops the goal's panel).
class SolverUserData : public IUserData {
 public:
  SolverUserData(std::string entryID, MapID mapID) : entry_(std::move(entryID)), map_(std::move(mapID)) {}

  void Clear() {
    session_.reset();
    quitWhilePlaying_ = false;
  }
  // The session holds these days of the milestone, as after quitting while playing.
  void SetSession(const std::vector<MapDay>& days) {
    session_ = std::make_unique<MapModel>(map_);
    for (const MapDay& d : days) session_->AddPastDay(d);
    quitWhilePlaying_ = true;
  }
  MapDay LastDay() const { return session_ && !session_->Days().empty() ? session_->Days().back() : nullptr; }

  const std::string* GameSession_SelectedMapEntryID() const override { return &entry_; }
  const MapID* GameSession_SelectedMapID() const override { return &map_; }
  const MapModel* GameSession_LastPlayedMap() const override { return session_.get(); }
  bool GameSession_HasQuitWhilePlaying() const override { return quitWhilePlaying_; }
  int32_t GameSession_LastPlayedMapLastDayIndex() const override {
    return session_ ? static_cast<int32_t>(session_->Days().size()) - 1 : -1;
  }
  MapDay GetLastPlayedMapDayAtIndex(int32_t index) const override {
    if (!session_ || index < 0 || static_cast<size_t>(index) >= session_->Days().size()) return nullptr;
    return session_->Days()[static_cast<size_t>(index)];
  }
  void StartPlayingANewMap(const MapID& mapID) override {
    session_ = std::make_unique<MapModel>(mapID);
    quitWhilePlaying_ = true;
  }
  void StartPlayingNextMilestone(const MapID& nextMapID) override {
    session_ = session_ ? std::make_unique<MapModel>(nextMapID, *session_) : std::make_unique<MapModel>(nextMapID);
    quitWhilePlaying_ = true;
  }
  void UpdateLastReloadedDayIndex(int32_t dayIndex) override {
    if (session_) session_->ResetToDayIndex(dayIndex);
    quitWhilePlaying_ = true;
  }
  int64_t GetMapMaxTotalMoney(const std::string&, const MapID&) const override { return 0; }
  int64_t GetMapBestTotalMoneyAtIndex(const std::string&, const MapID&, int32_t) const override { return 0; }
  void UpdateSavedGame(const std::string&, const MapID& mapID, MapDay pastDay, bool isEndOfGame) override {
    if (isEndOfGame) {
      quitWhilePlaying_ = false;
      return;
    }
    if (session_ && session_->MapID() == mapID) {
      session_->AddPastDay(std::move(pastDay));
      quitWhilePlaying_ = true;
    }
  }

 private:
  std::string entry_;
  MapID map_;
  std::unique_ptr<MapModel> session_;
  bool quitWhilePlaying_ = false;
};

// An awaiting action still waiting when a day ended: it waits on into the next night.
struct PendingAction {
  AwaitingActionTypeEnum type = AwaitingActionTypeEnum::Buy;
  int32_t shopID = 0;
  ShopTypeEnum shopType = ShopTypeEnum::None;
  int32_t cost = 0;
};

// What a search state holds: the stored days of its plan so far, the action waiting on, and the
// day the goal was reached on.
struct SearchState {
  std::vector<MapDay> days;
  std::optional<PendingAction> pending;
  int32_t goalDay = -1;
  std::vector<std::vector<PlayerAction>> nights;
  PlanOutcome rollout;  // what the plan so far makes with empty nights from here (an estimate until known)
  bool rolloutKnown = false;
};

struct TrialOutput {
  std::vector<PlayerAction> done;  // the actions that took effect
  MapDay dayAfter;                 // nullptr when the run ended during the night's day
  std::optional<PendingAction> pendingAfter;
  int32_t goalDayAfter = -1;
  PlanOutcome outcome;                               // the whole run, the later nights empty or as given
  std::vector<std::vector<PlayerAction>> laterDone;  // the later nights' actions that took effect
};

}  // namespace

// ---- Worker ----

struct SolverShared {
  GameConfig config;  // the solver's own copy: its Map of the Moment installed, the goal maybe dropped
  SolverTarget target;
  const MapEntryConfigSO* entry = nullptr;
  const MapConfigSO* milestone = nullptr;
  MapSceneData scene;
  bool continueAtGoal = true;
  int64_t maxStepsPerDay = 5'000'000;
};

namespace {

class Worker {
 public:
  explicit Worker(const SolverShared& shared) : shared_(shared), user_(shared.target.entryID, shared.milestone->MapID) {
    services_.settings = &shared.config.settings;
    services_.catalogue = &shared.config.catalogue;
    services_.shopConfigs = &shared.config.shopConfigs;
    services_.influencerConfigs = &shared.config.influencerConfigs;
    services_.userData = &user_;
  }
  ~Worker() {
    built_ = {};
    engine_.reset();
  }

  // A night from stored days and its day; with `rollout` the rest of the run too, with empty nights
  // (without it the outcome is only known when the run ended in that day).
  TrialOutput Try(const std::vector<MapDay>& days, const std::optional<PendingAction>& pending, int32_t goalDay,
                  const std::vector<PlayerAction>& night, bool rollout = true,
                  const std::vector<std::vector<PlayerAction>>* later = nullptr) {
    Restore(days, pending, goalDay);
    TrialOutput out;
    NightStart();
    out.done = DoActions(night);
    bool goesOn = PlayDay(out.outcome);
    if (goesOn) {
      out.dayAfter = user_.LastDay();
      out.pendingAfter = Pending();
      out.goalDayAfter = goalDay_;
      out.outcome.totalMoney = out.dayAfter->CurrentTotalMoney;
      out.outcome.goalDay = goalDay_;
    }
    while (goesOn && rollout) {
      NightStart();
      const size_t j = out.laterDone.size();
      out.laterDone.push_back(later != nullptr && j < later->size() ? DoActions((*later)[j])
                                                                    : std::vector<PlayerAction>{});
      goesOn = PlayDay(out.outcome);
    }
    return out;
  }

  // A whole run from day 1 on a freshly built map, as quillmark-sim plays it.
  PlanOutcome PlayPolicy(const NightPolicy& policy, SolverPlan* played) {
    Build();
    PlanOutcome outcome;
    if (played != nullptr) {
      played->nights.clear();
      played->continueAtGoal = shared_.continueAtGoal;
    }
    bool goesOn = true;
    while (goesOn) {
      NightStart();
      std::vector<PlayerAction> done = DoActions(policy(Model()));
      if (played != nullptr) played->nights.push_back(std::move(done));
      goesOn = PlayDay(outcome);
    }
    if (played != nullptr) {
      while (!played->nights.empty() && played->nights.back().empty()) played->nights.pop_back();
    }
    return outcome;
  }

 private:
  int32_t DayNumber() const { return game_->CurrentDayIndex() + 1; }

  void Frame() { engine_->Frame(engine_->time.fixedStep / engine_->time.timeScale); }

  void WaitUntilSetUp(const char* failure) {
    for (int i = 0; i < 1000 && !(ui_->setUp && ui_->listening); ++i) Frame();
    if (!(ui_->setUp && ui_->listening)) throw std::runtime_error(failure);
  }

  void Build() {
    built_ = {};
    engine_.reset();
    user_.Clear();
    engine_ = std::make_unique<Engine>();
    engine_->time.fixedStep = shared_.config.settings.FixedStep;
    engine_->time.timeScale = shared_.config.settings.TimeScaleFor(DaySpeedEnum::Normal);
    Scene& scene = engine_->CreateScene(shared_.milestone->SceneName);
    built_ = BuildMapScene(scene, shared_.scene, services_);
    game_ = built_.game;
    ui_ = built_.root->Get<HeadlessGameUI>();
    WaitUntilSetUp("the map did not finish setting up");
    goalStopCleared_ = false;
    goalDay_ = -1;
  }

  // The map at the night after the stored days, through the game's restart. Play only stops at the
  // goal on a map where it was never passed, so a state before the goal needs a map where no trial
  // went on past it.
  void Restore(const std::vector<MapDay>& days, const std::optional<PendingAction>& pending, int32_t goalDay) {
    if (engine_ == nullptr || (goalDay < 0 && goalStopCleared_)) Build();
    user_.SetSession(days);
    ui_->setUp = ui_->listening = false;
    if (ExecuteAction(*game_, PlayerAction::Restart(static_cast<int32_t>(days.size()))) != ActionResult::Done) {
      throw std::runtime_error("the map refused to restart at a stored day");
    }
    WaitUntilSetUp("the map did not set itself up again after the restart");
    goalDay_ = goalDay;
    if (goalDay >= 0) {
      // Past the goal the run has already answered the won panel.
      game_->AttemptInputContinueThisMilestone();
      goalStopCleared_ = true;
    }
    if (pending) {
      for (ShopController* shop : game_->Shops()) {
        if (shop->ID != pending->shopID) continue;
        std::unique_ptr<AwaitingActionBase> action;
        switch (pending->type) {
          case AwaitingActionTypeEnum::Buy:
            action = std::make_unique<AwaitingActionBuyShop>(shop, pending->cost, pending->shopType);
            break;
          case AwaitingActionTypeEnum::Upgrade:
            action = std::make_unique<AwaitingActionUpgradeShop>(shop, pending->cost);
            break;
          case AwaitingActionTypeEnum::Exchange:
            action = std::make_unique<AwaitingActionExchangeShop>(shop, pending->cost, pending->shopType);
            break;
        }
        game_->SetAwaitingActionShop(*shop, std::move(action));
      }
    }
  }

  // A new night: the interface listens again and makes its awaiting-action check once.
  void NightStart() {
    ui_->listening = true;
    if (game_->AwaitingActionShop() != nullptr) {
      game_->CheckAwaitingAction(GameController::AwaitingActionCheck::Frame, ui_->listening, ui_->paused);
    }
  }

  // The night's actions; the ones kept are those that changed something (an action on the shop
  // holding the awaiting action cancels it even when refused).
  std::vector<PlayerAction> DoActions(const std::vector<PlayerAction>& actions) {
    std::vector<PlayerAction> kept;
    for (const PlayerAction& a : actions) {
      const ShopController* holder = game_->AwaitingActionShop();
      const bool touchesHolder = holder != nullptr && a.IsShopAction() && holder->ID == a.location;
      const ActionResult result = ExecuteAction(*game_, a);
      if (result == ActionResult::Done || result == ActionResult::Awaiting || touchesHolder) kept.push_back(a);
    }
    return kept;
  }

  void Finish(const char* result, PlanOutcome& outcome) {
    outcome.result = result;
    outcome.totalMoney = game_->CurrentTotalMoney();
    outcome.days = DayNumber();
    // A goal reached by the very step that ended the last day wins without stopping play.
    if (outcome.result == "won" && goalDay_ < 0 && game_->MapConfig->HasMoneyGoal()) goalDay_ = DayNumber();
    outcome.goalDay = goalDay_;
  }

  // Plays the day as quillmark-sim does; false when the run ended in it.
  bool PlayDay(PlanOutcome& outcome) {
    if (ExecuteAction(*game_, PlayerAction::StartDay()) != ActionResult::Done) {
      Finish("left", outcome);
      return false;
    }
    while (game_->MapState() == MapStateEnum::AtDay) {
      Frame();
      if (ui_->outcome == HeadlessOutcome::MoneyGoalReached && game_->MapState() == MapStateEnum::AtDay) {
        if (goalDay_ < 0) goalDay_ = DayNumber();
        if (!shared_.continueAtGoal ||
            ExecuteAction(*game_, PlayerAction::ContinueAtMoneyGoal()) != ActionResult::Done) {
          Finish("won", outcome);
          return false;
        }
        ui_->Resume();
        goalStopCleared_ = true;
      }
      if (game_->DayStepCount() > shared_.maxStepsPerDay) {
        throw json::DataError(shared_.config.assetsDir.string() + "/maps/" + shared_.scene.scene + ".json: day " +
                              std::to_string(DayNumber()) + " did not end within " +
                              std::to_string(shared_.maxStepsPerDay) + " fixed steps");
      }
    }
    if (ui_->outcome == HeadlessOutcome::Won) {
      Finish("won", outcome);
      return false;
    }
    if (ui_->outcome == HeadlessOutcome::Lost) {
      Finish("lost", outcome);
      return false;
    }
    return true;
  }

  std::optional<PendingAction> Pending() const {
    const ShopController* shop = game_->AwaitingActionShop();
    if (shop == nullptr || shop->AwaitingAction() == nullptr) return std::nullopt;
    const AwaitingActionBase& a = *shop->AwaitingAction();
    return PendingAction{a.ActionType(), shop->ID, a.ShopType(), a.Cost()};
  }

  NightModel Model() const {
    NightModel m;
    m.dayIndex = game_->CurrentDayIndex();
    m.money = game_->CurrentMoney();
    m.totalMoney = game_->CurrentTotalMoney();
    m.freeShops = game_->CurrentNbFreeShop();
    for (const ShopController* s : game_->Shops()) {
      if (s->IsOpen()) m.shops.emplace_back(s->ID, s->ShopType(), s->ShopLevel());
    }
    for (const InfluencerController* i : game_->Influencers()) {
      if (i->IsOpen()) m.influencers.emplace_back(i->ID, i->InfluencerType());
    }
    return m;
  }

  const SolverShared& shared_;
  SolverUserData user_;
  GameServices services_;
  std::unique_ptr<Engine> engine_;
  BuiltMapScene built_;
  GameController* game_ = nullptr;
  HeadlessGameUI* ui_ = nullptr;
  bool goalStopCleared_ = false;  // a run on this map went on past the goal: play no longer stops there
  int32_t goalDay_ = -1;
};

// ---- Candidates ----

// A candidate action with what it costs in money (0 when a free shop pays) and a weight for the
// random lists: the price of what it buys, so that lists spend most of the money.
struct Move {
  PlayerAction action;
  int64_t money = 0;
  bool freeShop = false;
  double weight = 1.0;
};

class Candidates {
 public:
  Candidates(const SolverShared& shared) : shared_(shared) {}

  // What the player holds at the night after a state: its last day, with a waiting action that the
  // money now covers carried out first.
  NightModel NightOf(const SearchState& s) const {
    NightModel m;
    if (s.days.empty()) {
      m.money = shared_.milestone->StartingMoney;
      m.freeShops = shared_.milestone->StartingNbFreeShop;
    } else {
      const MapDayModel& d = *s.days.back();
      m.dayIndex = d.DayIndex;
      m.money = d.CurrentMoney;
      m.totalMoney = d.CurrentTotalMoney;
      m.freeShops = d.CurrentNbFreeShop;
      m.shops = d.Shops();
      m.influencers = d.Influencers();
    }
    if (s.pending && m.money >= s.pending->cost) {
      m.money -= s.pending->cost;
      switch (s.pending->type) {
        case AwaitingActionTypeEnum::Buy: AddShop(m, s.pending->shopID, s.pending->shopType); break;
        case AwaitingActionTypeEnum::Exchange:
          std::erase_if(m.shops, [&](const ShopModel& x) { return x.ShopID == s.pending->shopID; });
          AddShop(m, s.pending->shopID, s.pending->shopType);
          break;
        case AwaitingActionTypeEnum::Upgrade:
          for (ShopModel& x : m.shops) {
            if (x.ShopID == s.pending->shopID) ++x.UpgradeLevel;
          }
          break;
      }
    }
    return m;
  }

  // Every shop and influencer action the browsers would show at this night, affordable or not.
  std::vector<Move> Moves(const NightModel& m) const {
    std::vector<Move> moves;
    const auto& shops = shared_.config.shopConfigs;
    for (const ShopLocationData& location : shared_.scene.shopLocations) {
      const ShopModel* open = OpenShopAt(m, location.id);
      for (const ShopConfig& c : shops) {
        if (c.ShopLevelConfigs.empty()) continue;
        if (open != nullptr && open->ShopType == c.ShopType) continue;
        const int64_t price = c.ShopLevelConfigs[0].BuyingCost;
        Move move;
        move.action = open == nullptr ? PlayerAction::BuyShop(location.id, c.ShopType)
                                      : PlayerAction::ExchangeShop(location.id, c.ShopType);
        move.freeShop = m.freeShops > 0;
        move.money = move.freeShop ? 0 : price;
        // An exchange throws away what the shop cost: tried, but rarely.
        move.weight = static_cast<double>(price) * (open == nullptr ? 1.0 : 0.15);
        moves.push_back(move);
      }
      if (open != nullptr) {
        const ShopConfig* c = FindShopConfig(shops, open->ShopType);
        const auto next = static_cast<size_t>(open->UpgradeLevel + 1);
        if (c != nullptr && next < c->ShopLevelConfigs.size()) {
          Move move;
          move.action = PlayerAction::UpgradeShop(location.id);
          move.money = c->ShopLevelConfigs[next].BuyingCost;
          move.weight = static_cast<double>(move.money);
          moves.push_back(move);
        }
      }
    }
    for (const InfluencerLocationData& location : shared_.scene.influencerLocations) {
      const InfluencerModel* open = OpenInfluencerAt(m, location.id);
      for (const InfluencerConfig& c : shared_.config.influencerConfigs) {
        if (open != nullptr && open->InfluencerType == c.InfluencerType) continue;
        Move move;
        move.action = open == nullptr ? PlayerAction::BuyInfluencer(location.id, c.InfluencerType)
                                      : PlayerAction::ExchangeInfluencer(location.id, c.InfluencerType);
        move.money = c.BuyingCost;
        move.weight = static_cast<double>(c.BuyingCost) * (open == nullptr ? 0.8 : 0.15);
        moves.push_back(move);
      }
      if (open != nullptr) {
        Move move;
        move.action = PlayerAction::DestroyInfluencer(location.id);
        move.weight = 5.0;
        moves.push_back(move);
      }
    }
    return moves;
  }

  static bool Affordable(const NightModel& m, const Move& move) { return move.freeShop || m.money >= move.money; }

  // The night after the action, as the model of the player's holdings sees it.
  void Apply(NightModel& m, const Move& move) const {
    if (move.freeShop) {
      --m.freeShops;
    } else {
      m.money -= move.money;
    }
    const PlayerAction& a = move.action;
    switch (a.kind) {
      case PlayerAction::Kind::BuyShop: AddShop(m, a.location, a.shopType); break;
      case PlayerAction::Kind::ExchangeShop:
        std::erase_if(m.shops, [&](const ShopModel& x) { return x.ShopID == a.location; });
        AddShop(m, a.location, a.shopType);
        break;
      case PlayerAction::Kind::UpgradeShop:
        for (ShopModel& x : m.shops) {
          if (x.ShopID == a.location) ++x.UpgradeLevel;
        }
        break;
      case PlayerAction::Kind::BuyInfluencer: m.influencers.emplace_back(a.location, a.influencerType); break;
      case PlayerAction::Kind::ExchangeInfluencer:
        for (InfluencerModel& x : m.influencers) {
          if (x.InfluencerID == a.location) x.InfluencerType = a.influencerType;
        }
        break;
      case PlayerAction::Kind::DestroyInfluencer:
        std::erase_if(m.influencers, [&](const InfluencerModel& x) { return x.InfluencerID == a.location; });
        break;
      default: break;
    }
  }

  // The action lists tried from a state: nothing, every single affordable action, random greedy
  // lists and a few that end on an action left waiting for the money. Distinct lists only; the
  // order mixes the kinds so that a cut keeps some of each.
  std::vector<std::vector<PlayerAction>> Make(const SearchState& s, int randomLists, std::mt19937_64& rng) const {
    const NightModel start = NightOf(s);
    const std::vector<Move> all = Moves(start);
    std::vector<std::vector<PlayerAction>> singles;
    for (const Move& move : all) {
      if (Affordable(start, move)) singles.push_back({move.action});
    }
    std::shuffle(singles.begin(), singles.end(), rng);

    const bool mayAwait = shared_.milestone->AllowAwaitingAction;
    std::vector<std::vector<PlayerAction>> randoms;
    for (int r = 0; r < randomLists; ++r) {
      NightModel m = start;
      std::vector<PlayerAction> list;
      std::set<int32_t> touchedShops;
      std::set<int32_t> touchedInfluencers;
      // Some lists stop early, leaving money for the next night.
      const double stopChance = (r % 3 == 0) ? 0.25 : 0.0;
      std::uniform_real_distribution<double> unit(0.0, 1.0);
      while (true) {
        std::vector<Move> options;
        double sum = 0.0;
        for (const Move& move : Moves(m)) {
          if (!Affordable(m, move)) continue;
          const PlayerAction& a = move.action;
          const bool exchange =
              a.kind == PlayerAction::Kind::ExchangeShop || a.kind == PlayerAction::Kind::ExchangeInfluencer;
          if (exchange && (a.IsShopAction() ? touchedShops.count(a.location) : touchedInfluencers.count(a.location))) {
            continue;
          }
          if (a.kind == PlayerAction::Kind::DestroyInfluencer) continue;
          options.push_back(move);
          sum += move.weight;
        }
        if (options.empty() || sum <= 0.0) break;
        if (!list.empty() && unit(rng) < stopChance) break;
        double pick = unit(rng) * sum;
        size_t chosen = options.size() - 1;
        for (size_t i = 0; i < options.size(); ++i) {
          pick -= options[i].weight;
          if (pick < 0.0) {
            chosen = i;
            break;
          }
        }
        const Move& move = options[chosen];
        Apply(m, move);
        list.push_back(move.action);
        (move.action.IsShopAction() ? touchedShops : touchedInfluencers).insert(move.action.location);
      }
      // One list in four ends on a shop action the money does not cover yet, left waiting.
      if (mayAwait && r % 4 == 1) {
        std::vector<Move> unaffordable;
        double sum = 0.0;
        for (const Move& move : Moves(m)) {
          if (!move.action.IsShopAction() || Affordable(m, move)) continue;
          if (move.action.kind == PlayerAction::Kind::ExchangeShop && touchedShops.count(move.action.location))
            continue;
          unaffordable.push_back(move);
          sum += 1.0 / static_cast<double>(std::max<int64_t>(move.money - m.money, 1));
        }
        if (!unaffordable.empty()) {
          double pick = unit(rng) * sum;
          size_t chosen = unaffordable.size() - 1;
          for (size_t i = 0; i < unaffordable.size(); ++i) {
            pick -= 1.0 / static_cast<double>(std::max<int64_t>(unaffordable[i].money - m.money, 1));
            if (pick < 0.0) {
              chosen = i;
              break;
            }
          }
          PlayerAction a = unaffordable[chosen].action;
          a.await = true;
          list.push_back(a);
        }
      }
      randoms.push_back(std::move(list));
    }

    std::vector<std::vector<PlayerAction>> out;
    std::set<std::string> seen;
    auto add = [&](std::vector<PlayerAction> list) {
      if (seen.insert(Key(list)).second) out.push_back(std::move(list));
    };
    add({});
    for (size_t i = 0; i < std::max(singles.size(), randoms.size()); ++i) {
      if (i < randoms.size()) add(randoms[i]);
      if (i < singles.size()) add(singles[i]);
    }
    return out;
  }

  static std::string Key(const std::vector<PlayerAction>& list) {
    std::string key;
    for (const PlayerAction& a : list) {
      key += std::to_string(static_cast<int>(a.kind)) + ":" + std::to_string(a.location) + ":" +
             std::to_string(static_cast<int>(a.shopType)) + ":" + std::to_string(static_cast<int>(a.influencerType)) +
             (a.await ? "w" : "") + ";";
    }
    return key;
  }

 private:
  static void AddShop(NightModel& m, int32_t id, ShopTypeEnum type) { m.shops.emplace_back(id, type, 0); }

  const SolverShared& shared_;
};

// The total at a state's night.
int64_t TotalOf(const SearchState& s) { return s.days.empty() ? 0 : s.days.back()->CurrentTotalMoney; }

// Two states with the same stored day, waiting action and goal day play on the same way.
std::string StateKey(const SearchState& s) {
  std::string key = std::to_string(s.goalDay) + "|";
  if (s.pending) {
    key += std::to_string(static_cast<int>(s.pending->type)) + ":" + std::to_string(s.pending->shopID) + ":" +
           std::to_string(static_cast<int>(s.pending->shopType)) + ":" + std::to_string(s.pending->cost);
  }
  key += "|";
  if (!s.days.empty()) {
    const MapDayModel& d = *s.days.back();
    key += std::to_string(d.DayIndex) + "," + std::to_string(d.CurrentMoney) + "," +
           std::to_string(d.CurrentTotalMoney) + "," + std::to_string(d.CurrentTotalDebt) + "," +
           std::to_string(d.CurrentNbFreeShop);
    for (const ShopModel& sh : d.Shops()) {
      key += ";s" + std::to_string(sh.ShopID) + ":" + std::to_string(static_cast<int>(sh.ShopType)) + ":" +
             std::to_string(sh.UpgradeLevel);
    }
    for (const InfluencerModel& i : d.Influencers()) {
      key += ";i" + std::to_string(i.InfluencerID) + ":" + std::to_string(static_cast<int>(i.InfluencerType));
    }
  }
  return key;
}

const char* ActionDoName(PlayerAction::Kind kind) {
  switch (kind) {
    case PlayerAction::Kind::BuyShop: return "buyShop";
    case PlayerAction::Kind::UpgradeShop: return "upgradeShop";
    case PlayerAction::Kind::ExchangeShop: return "exchangeShop";
    case PlayerAction::Kind::BuyInfluencer: return "buyInfluencer";
    case PlayerAction::Kind::ExchangeInfluencer: return "exchangeInfluencer";
    case PlayerAction::Kind::DestroyInfluencer: return "destroyInfluencer";
    case PlayerAction::Kind::Restart: return "restart";
    default: return "?";
  }
}

}  // namespace

// ---- Solver ----

struct Solver::Impl {
  SolverShared shared;
  SolverOptions options;
  std::vector<std::unique_ptr<Worker>> workers;  // one per thread, built on first use

  void Polish(SolverReport& report, const Candidates& candidates);

  int Threads() const {
    if (options.threads > 0) return options.threads;
    const unsigned n = std::thread::hardware_concurrency();
    return n == 0 ? 1 : static_cast<int>(n);
  }

  Worker& WorkerAt(size_t i) {
    if (workers[i] == nullptr) workers[i] = std::make_unique<Worker>(shared);
    return *workers[i];
  }

  // Runs job(i, worker) for i in [0, n) on every thread; the first failure by index is rethrown.
  void ParallelFor(size_t n, const std::function<void(size_t, Worker&)>& job) {
    const size_t threads = std::min(workers.size(), std::max<size_t>(n, 1));
    std::atomic<size_t> next{0};
    std::mutex failureMutex;
    size_t failureIndex = SIZE_MAX;
    std::exception_ptr failure;
    auto run = [&](size_t t) {
      Worker* worker = nullptr;
      while (true) {
        const size_t i = next.fetch_add(1);
        if (i >= n) return;
        try {
          if (worker == nullptr) worker = &WorkerAt(t);
          job(i, *worker);
        } catch (...) {
          const std::lock_guard<std::mutex> lock(failureMutex);
          if (i < failureIndex) {
            failureIndex = i;
            failure = std::current_exception();
          }
        }
      }
    };
    std::vector<std::thread> pool;
    for (size_t t = 1; t < threads; ++t) pool.emplace_back(run, t);
    run(0);
    for (std::thread& th : pool) th.join();
    if (failure) std::rethrow_exception(failure);
  }
};

// The best plan polished night by night: from the state its earlier nights lead to, other lists are
// tried for one night with the plan's later nights kept as they are, and a better whole run replaces
// the plan. Rounds go on while one improves it (three at most), within the budget.
void Solver::Impl::Polish(SolverReport& report, const Candidates& candidates) {
  const int32_t nights = shared.milestone->TotalDaysGoal();
  const int lists = std::max(options.randomSequences / 2, 1);
  for (int round = 0; round < 3; ++round) {
    bool improved = false;
    SearchState state;
    for (int32_t night = 0; night < nights; ++night) {
      const int64_t left = options.budget > 0 ? options.budget - report.plansTried : INT64_MAX;
      if (left <= 0) return;
      std::seed_seq seq{static_cast<uint32_t>(options.seed), static_cast<uint32_t>(options.seed >> 32),
                        static_cast<uint32_t>(1000 + round), static_cast<uint32_t>(night)};
      std::mt19937_64 rng(seq);
      std::vector<std::vector<PlayerAction>> tries = candidates.Make(state, lists, rng);
      if (static_cast<int64_t>(tries.size()) > left) tries.resize(static_cast<size_t>(left));
      const auto& best = report.best.nights;
      const auto k = static_cast<size_t>(night);
      const std::vector<std::vector<PlayerAction>> later(
          best.begin() + static_cast<std::ptrdiff_t>(std::min(k + 1, best.size())), best.end());
      std::vector<TrialOutput> results(tries.size());
      ParallelFor(tries.size(), [&](size_t i, Worker& worker) {
        results[i] = worker.Try(state.days, state.pending, state.goalDay, tries[i], true, &later);
      });
      report.plansTried += static_cast<int64_t>(tries.size());
      for (size_t i = 0; i < results.size(); ++i) {
        if (!BetterOutcome(results[i].outcome, report.bestOutcome)) continue;
        report.bestOutcome = results[i].outcome;
        std::vector<std::vector<PlayerAction>> plan = state.nights;
        plan.push_back(results[i].done);
        for (auto& n : results[i].laterDone) plan.push_back(n);
        report.best.nights = std::move(plan);
        improved = true;
      }
      // On to the next night of the plan as it stands now.
      if (k >= report.best.nights.size()) break;
      const TrialOutput step = WorkerAt(0).Try(state.days, state.pending, state.goalDay, report.best.nights[k], false);
      if (step.dayAfter == nullptr) break;
      state.days.push_back(step.dayAfter);
      state.pending = step.pendingAfter;
      state.goalDay = step.goalDayAfter;
      state.nights.push_back(step.done);
    }
    if (options.progress) {
      options.progress("polish round " + std::to_string(round + 1) + ": best total " +
                       std::to_string(report.bestOutcome.totalMoney));
    }
    if (!improved) return;
  }
}

Solver::Solver(const GameConfig& config, SolverTarget target, SolverOptions options) : impl_(std::make_unique<Impl>()) {
  SolverShared& s = impl_->shared;
  s.config = config;
  s.target = target;
  impl_->options = std::move(options);
  const std::optional<FoundMilestone> found = s.config.catalogue.FindMilestone(target.entryID, target.mapID);
  if (!found) {
    throw json::DataError(config.assetsDir.string() + "/catalogue.json: no milestone " + target.mapID.ToString() +
                          " under map entry \"" + target.entryID + "\"");
  }
  if (found->mapOfTheMoment) s.config.catalogue.MapOfTheMoment = found->mapOfTheMoment;
  if (target.ignoreGoal) {
    // The milestone without its goal, in the solver's own copy of the catalogue.
    auto open = std::make_shared<MapConfigSO>(*found->milestone);
    open->_lastDailyGoalIsObjective = false;
    auto entry = std::make_shared<MapEntryConfigSO>(*found->entry);
    for (auto& m : entry->MilestonedMaps) {
      if (m.get() == found->milestone) m = open;
    }
    for (auto& e : s.config.catalogue._mapEntryConfigs) {
      if (e.get() == found->entry) e = entry;
    }
    if (found->mapOfTheMoment) {
      auto motm = std::make_shared<MapOfTheMomentConfigSO>(*found->mapOfTheMoment);
      motm->MapConfig = open;
      s.config.catalogue.MapOfTheMoment = motm;
    }
  }
  const std::optional<FoundMilestone> mine = s.config.catalogue.FindMilestone(target.entryID, target.mapID);
  s.entry = mine->entry;
  s.milestone = mine->milestone;
  s.continueAtGoal = found->milestone->Continuable;
  s.scene = LoadCheckedMapScene(s.config, s.milestone->SceneName);
  impl_->workers.resize(static_cast<size_t>(impl_->Threads()));
}

Solver::~Solver() = default;

const MapConfigSO& Solver::Milestone() const { return *impl_->shared.milestone; }
const MapSceneData& Solver::Scene() const { return impl_->shared.scene; }

PlanOutcome Solver::PlayPolicy(const NightPolicy& policy, bool continueAtGoal, SolverPlan* played) {
  const bool saved = impl_->shared.continueAtGoal;
  impl_->shared.continueAtGoal = continueAtGoal;
  PlanOutcome outcome;
  try {
    outcome = impl_->WorkerAt(0).PlayPolicy(policy, played);
  } catch (...) {
    impl_->shared.continueAtGoal = saved;
    throw;
  }
  impl_->shared.continueAtGoal = saved;
  return outcome;
}

PlanOutcome Solver::Play(const SolverPlan& plan) {
  return PlayPolicy(
      [&plan](const NightModel& m) {
        const auto i = static_cast<size_t>(m.dayIndex);
        return i < plan.nights.size() ? plan.nights[i] : std::vector<PlayerAction>{};
      },
      plan.continueAtGoal);
}

PlanOutcome Solver::PlayNaive(SolverPlan* played) {
  const SolverShared& s = impl_->shared;
  return PlayPolicy([&s](const NightModel& m) { return NaiveNight(m, s.scene, s.config.shopConfigs); },
                    s.continueAtGoal, played);
}

std::vector<PlanOutcome> Solver::TryEachNight(const SolverPlan& plan) {
  const bool saved = impl_->shared.continueAtGoal;
  impl_->shared.continueAtGoal = plan.continueAtGoal;
  std::vector<PlanOutcome> outcomes;
  try {
    Worker& worker = impl_->WorkerAt(0);
    SearchState state;
    for (const std::vector<PlayerAction>& night : plan.nights) {
      const TrialOutput out = worker.Try(state.days, state.pending, state.goalDay, night);
      outcomes.push_back(out.outcome);
      if (out.dayAfter == nullptr) break;
      state.days.push_back(out.dayAfter);
      state.pending = out.pendingAfter;
      state.goalDay = out.goalDayAfter;
    }
  } catch (...) {
    impl_->shared.continueAtGoal = saved;
    throw;
  }
  impl_->shared.continueAtGoal = saved;
  return outcomes;
}

SolverReport Solver::Solve() {
  const auto started = std::chrono::steady_clock::now();
  Impl& impl = *impl_;
  const SolverShared& shared = impl.shared;
  const SolverOptions& options = impl.options;
  const Candidates candidates(shared);
  SolverReport report;
  report.threads = static_cast<int>(impl.workers.size());
  report.beamWidth = std::max(options.beamWidth, 1);
  report.lists = options.randomSequences;
  report.best.continueAtGoal = shared.continueAtGoal;
  bool haveBest = false;

  const int32_t nights = shared.milestone->TotalDaysGoal();
  // A quarter of a budget is kept for polishing the best plan.
  const int64_t beamBudget = options.budget > 0 ? std::max<int64_t>(options.budget - options.budget / 4, 1) : 0;
  std::vector<SearchState> beam(1);
  for (int32_t night = 0; night < nights && !beam.empty(); ++night) {
    const int64_t left = options.budget > 0 ? beamBudget - report.plansTried : INT64_MAX;
    if (left <= 0) break;
    // The budget is shared out over the nights still to search.
    const int64_t levelCap = options.budget > 0 ? std::max<int64_t>(left / (nights - night), 1) : INT64_MAX;
    struct Job {
      size_t parent;
      std::vector<PlayerAction> actions;
    };
    std::vector<Job> jobs;
    std::vector<std::vector<std::vector<PlayerAction>>> lists;
    size_t total = 0;
    // Each state's lists come from a generator of its own, seeded from the seed, the night and the
    // state's rank, so they are made on every thread and are still the same whatever their number.
    lists.resize(beam.size());
    // A night with fewer states than the beam holds (the first) shares out the lists of a full one.
    const int listsPerState = static_cast<int>(std::min<int64_t>(
        static_cast<int64_t>(options.randomSequences) * report.beamWidth / static_cast<int64_t>(beam.size()),
        1'000'000));
    impl.ParallelFor(beam.size(), [&](size_t p, Worker&) {
      std::seed_seq seq{static_cast<uint32_t>(options.seed), static_cast<uint32_t>(options.seed >> 32),
                        static_cast<uint32_t>(night), static_cast<uint32_t>(p)};
      std::mt19937_64 rng(seq);
      lists[p] = candidates.Make(beam[p], listsPerState, rng);
    });
    for (const auto& l : lists) total += l.size();
    // Over the cap, every state gets the same share, its first lists (nothing, then mixed kinds).
    const size_t perState = static_cast<size_t>(total) > static_cast<size_t>(std::min<int64_t>(levelCap, INT64_MAX))
                                ? std::max<size_t>(static_cast<size_t>(levelCap) / beam.size(), 1)
                                : SIZE_MAX;
    for (size_t p = 0; p < beam.size(); ++p) {
      for (size_t k = 0; k < lists[p].size() && k < perState; ++k) jobs.push_back({p, std::move(lists[p][k])});
    }
    if (static_cast<int64_t>(jobs.size()) > left) jobs.resize(static_cast<size_t>(left));

    // Each list is tried for its night's day only; the run is finished (with empty nights) for the
    // most promising new states alone.
    const bool lastNight = night + 1 == nights;
    std::vector<TrialOutput> results(jobs.size());
    impl.ParallelFor(jobs.size(), [&](size_t i, Worker& worker) {
      const SearchState& parent = beam[jobs[i].parent];
      results[i] = worker.Try(parent.days, parent.pending, parent.goalDay, jobs[i].actions, false);
    });
    report.plansTried += static_cast<int64_t>(jobs.size());

    // Gathered in index order: complete plans, and the new states with an estimate of their end.
    auto consider = [&](const PlanOutcome& outcome, const std::vector<std::vector<PlayerAction>>& planNights) {
      if (haveBest && !BetterOutcome(outcome, report.bestOutcome)) return;
      haveBest = true;
      report.bestOutcome = outcome;
      report.best.nights = planNights;
    };
    // What the day earned when the state did nothing, from its empty list (always its first).
    std::vector<std::optional<int64_t>> idleEarned(beam.size());
    for (size_t i = 0; i < jobs.size(); ++i) {
      const SearchState& parent = beam[jobs[i].parent];
      if (jobs[i].actions.empty() && results[i].dayAfter != nullptr) {
        idleEarned[jobs[i].parent] = results[i].dayAfter->CurrentTotalMoney - TotalOf(parent);
      }
    }
    const int64_t daysLeft = nights - night;  // the night's day and the ones after it
    struct Child {
      SearchState state;
      int64_t estimate = 0;
    };
    std::vector<Child> children;
    for (size_t i = 0; i < jobs.size(); ++i) {
      const SearchState& parent = beam[jobs[i].parent];
      const TrialOutput& r = results[i];
      std::vector<std::vector<PlayerAction>> planNights = parent.nights;
      planNights.push_back(r.done);
      if (r.dayAfter == nullptr) {
        consider(r.outcome, planNights);
        continue;
      }
      Child child;
      child.state.days = parent.days;
      child.state.days.push_back(r.dayAfter);
      child.state.pending = r.pendingAfter;
      child.state.goalDay = r.goalDayAfter;
      child.state.nights = std::move(planNights);
      // The day's gain over doing nothing, assumed to last to the end.
      const int64_t earned = r.dayAfter->CurrentTotalMoney - TotalOf(parent);
      const std::optional<int64_t>& idle = idleEarned[jobs[i].parent];
      child.estimate = idle && parent.rolloutKnown ? parent.rollout.totalMoney + (earned - *idle) * daysLeft
                                                   : r.dayAfter->CurrentTotalMoney + earned * (daysLeft - 1);
      child.state.rollout.goalDay = r.goalDayAfter;
      child.state.rollout.totalMoney = child.estimate;
      children.push_back(std::move(child));
    }
    auto rank = [&](const std::vector<size_t>& indices, size_t keep) {
      std::vector<size_t> order = indices;
      std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return BetterOutcome(children[a].state.rollout, children[b].state.rollout);
      });
      std::vector<size_t> kept;
      std::set<std::string> seen;
      for (size_t i : order) {
        if (kept.size() >= keep) break;
        if (seen.insert(StateKey(children[i].state)).second) kept.push_back(i);
      }
      return kept;
    };
    std::vector<size_t> all(children.size());
    for (size_t i = 0; i < all.size(); ++i) all[i] = i;
    const auto width = static_cast<size_t>(report.beamWidth);
    std::vector<size_t> shortlist = rank(all, lastNight ? 0 : width * 4 + 8);
    if (!shortlist.empty()) {
      std::vector<TrialOutput> rollouts(shortlist.size());
      impl.ParallelFor(shortlist.size(), [&](size_t k, Worker& worker) {
        const SearchState& s = children[shortlist[k]].state;
        rollouts[k] = worker.Try(s.days, s.pending, s.goalDay, {}, true);
      });
      report.plansTried += static_cast<int64_t>(shortlist.size());
      for (size_t k = 0; k < shortlist.size(); ++k) {
        SearchState& s = children[shortlist[k]].state;
        s.rollout = rollouts[k].outcome;
        s.rolloutKnown = true;
        consider(s.rollout, s.nights);
      }
    }
    std::vector<SearchState> next;
    for (size_t i : rank(shortlist, width)) next.push_back(std::move(children[i].state));
    beam = std::move(next);
    report.nightsSearched = night + 1;
    report.bestTotalPerNight.push_back(report.bestOutcome.totalMoney);
    if (options.progress) {
      options.progress(
          "night " + std::to_string(night + 1) + ": " + std::to_string(jobs.size()) + " plans, best total " +
          std::to_string(report.bestOutcome.totalMoney) + ", goal day " +
          (report.bestOutcome.goalDay < 0 ? std::string("none") : std::to_string(report.bestOutcome.goalDay)));
    }
  }
  impl.Polish(report, candidates);
  while (!report.best.nights.empty() && report.best.nights.back().empty()) report.best.nights.pop_back();
  report.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  return report;
}

std::string Solver::PlanText(const SolverPlan& plan) const {
  const SolverShared& s = impl_->shared;
  json::LineWriter w;
  auto quoted = [&w](std::string_view text) {
    w.Clear();
    w.String(text);
    return w.str();
  };
  std::string out = "{ \"entry\": " + quoted(s.target.entryID) + ", \"map\": " + quoted(s.milestone->MapID.IdText()) +
                    ", \"milestone\": \"" + std::string(EnumName(s.milestone->MapID.Milestone)) +
                    "\",\n  \"nights\": [";
  for (size_t n = 0; n < plan.nights.size(); ++n) {
    out += n == 0 ? "\n    [" : ",\n    [";
    const auto& night = plan.nights[n];
    for (size_t i = 0; i < night.size(); ++i) {
      const PlayerAction& a = night[i];
      out += i == 0 ? " " : ",\n      ";
      out += "{\"do\": \"" + std::string(ActionDoName(a.kind)) + "\", ";
      out += a.IsShopAction() ? "\"shop\": " : "\"influencer\": ";
      out += std::to_string(a.location);
      if (a.kind == PlayerAction::Kind::BuyShop || a.kind == PlayerAction::Kind::ExchangeShop) {
        out += ", \"type\": \"" + std::string(EnumName(a.shopType)) + "\"";
      }
      if (a.kind == PlayerAction::Kind::BuyInfluencer || a.kind == PlayerAction::Kind::ExchangeInfluencer) {
        out += ", \"type\": \"" + std::string(EnumName(a.influencerType)) + "\"";
      }
      if (a.await) out += ", \"await\": true";
      out += "}";
    }
    out += night.empty() ? "]" : " ]";
  }
  out += plan.nights.empty() ? "],\n" : "\n  ],\n";
  out += std::string("  \"atMoneyGoal\": \"") + (plan.continueAtGoal ? "continue" : "leave") + "\" }\n";
  return out;
}

// ---- QuillmarkSolveMain ----

namespace {

const char* kSolveUsage =
    "usage: quillmark-solve [--assets DIR] [--threads N] [--seed S] [--beam W] [--lists L] [--budget PLANS]\n"
    "                       [--out FILE] [--report FILE] [--naive] [--no-goal] ENTRY MILESTONE";

struct SolveArguments {
  std::filesystem::path assets = QM_DEFAULT_ASSETS_DIR;
  SolverOptions options;
  std::optional<std::string> out;
  std::optional<std::string> reportFile;
  bool naive = false;
  bool noGoal = false;
  std::vector<std::string> positional;
};

// A whole number in [min, max] or nothing.
std::optional<int64_t> ParseCount(const std::string& text, int64_t min, int64_t max) {
  if (text.empty() || text.size() > 18) return std::nullopt;
  int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value < min || value > max) return std::nullopt;
  return value;
}

std::string ReportLine(const SolverReport& r, const std::string& entry, const MapConfigSO& milestone, bool naive) {
  json::LineWriter w;
  w.BeginObject().Key("entry").String(entry).Key("map").String(milestone.MapID.IdText());
  w.Key("milestone").String(EnumName(milestone.MapID.Milestone));
  w.Key("mode").String(naive ? "naive" : "search");
  w.Key("plansTried").Int(r.plansTried);
  const double rate = r.seconds > 0.0 ? static_cast<double>(r.plansTried) / r.seconds : 0.0;
  w.Key("plansPerSecond").Int(static_cast<int64_t>(rate + 0.5));
  w.Key("seconds").Float(static_cast<float>(r.seconds));
  w.Key("threads").Int(r.threads).Key("beamWidth").Int(r.beamWidth).Key("lists").Int(r.lists);
  w.Key("nightsSearched").Int(r.nightsSearched);
  w.Key("result").String(r.bestOutcome.result);
  w.Key("bestTotal").Int(r.bestOutcome.totalMoney).Key("goalDay");
  if (r.bestOutcome.goalDay < 0) {
    w.Null();
  } else {
    w.Int(r.bestOutcome.goalDay);
  }
  w.Key("moneyGoal").Int(milestone.HasMoneyGoal() ? milestone.TotalMoneyGoal() : -1);
  w.Key("bestTotalPerNight").BeginArray();
  for (int64_t t : r.bestTotalPerNight) w.Int(t);
  w.EndArray().EndObject();
  return w.str();
}

void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  if (!f) throw json::DataError(path + ": cannot write the file");
  f << text;
  f.close();
  if (!f) throw json::DataError(path + ": cannot write the file");
}

}  // namespace

int QuillmarkSolveMain(int argc, char** argv) {
  SolveArguments args;
  auto bad = [](const std::string& message) {
    std::fprintf(stderr, "quillmark-solve: %s\n%s\n", message.c_str(), kSolveUsage);
    return 2;
  };
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--assets" || arg == "--threads" || arg == "--seed" || arg == "--beam" || arg == "--budget" ||
        arg == "--lists" || arg == "--out" || arg == "--report") {
      if (!hasValue) return bad("missing value after " + arg);
      const std::string value = argv[++i];
      if (arg == "--assets") {
        args.assets = value;
      } else if (arg == "--out") {
        args.out = value;
      } else if (arg == "--report") {
        args.reportFile = value;
      } else {
        const int64_t min = arg == "--seed" || arg == "--budget" ? 0 : 1;
        const std::optional<int64_t> n = ParseCount(value, min, arg == "--seed" ? INT64_MAX / 10 : 1'000'000'000);
        if (!n) return bad(arg + " needs a whole number" + (min == 1 ? " from 1" : "") + ", not \"" + value + "\"");
        if (arg == "--threads") args.options.threads = static_cast<int>(*n);
        if (arg == "--seed") args.options.seed = static_cast<uint64_t>(*n);
        if (arg == "--beam") args.options.beamWidth = static_cast<int>(*n);
        if (arg == "--budget") args.options.budget = *n;
        if (arg == "--lists") args.options.randomSequences = static_cast<int>(*n);
      }
    } else if (arg == "--naive") {
      args.naive = true;
    } else if (arg == "--no-goal") {
      args.noGoal = true;
    } else if (!arg.empty() && arg[0] != '-') {
      args.positional.push_back(arg);
    } else {
      return bad("unexpected argument \"" + arg + "\"");
    }
  }
  if (args.positional.size() != 2) return bad("expected ENTRY and MILESTONE");
  const std::optional<MilestoneEnum> milestone = ParseEnumName<MilestoneEnum>(args.positional[1]);
  if (!milestone || *milestone == MilestoneEnum::None) {
    return bad("MILESTONE must be M0 to M3, not \"" + args.positional[1] + "\"");
  }
  DebugHelper::SetDevelopmentBuild(false);
  LogSink::SetConsole([](LogLevel level, std::string_view message) {
    if (level == LogLevel::Message) return;
    std::fprintf(stderr, "%s%.*s\n",
                 level == LogLevel::Warning ? "warning: " : "error: ", static_cast<int>(message.size()),
                 message.data());
  });
  try {
    const GameConfig config = LoadGameConfig(args.assets);
    const std::optional<FoundMilestone> found = config.catalogue.FindMilestone(args.positional[0], *milestone);
    if (!found) {
      throw json::DataError((args.assets / "catalogue.json").string() + ": no milestone " + args.positional[1] +
                            " of a map entry or Map of the Moment \"" + args.positional[0] + "\"");
    }
    SolverTarget target{found->entry->ID, found->milestone->MapID, args.noGoal};
    args.options.progress = [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); };
    Solver solver(config, target, args.options);

    SolverReport report;
    if (args.naive) {
      const auto started = std::chrono::steady_clock::now();
      report.bestOutcome = solver.PlayNaive(&report.best);
      report.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
      report.plansTried = 1;
      report.threads = 1;
      report.beamWidth = 0;
      report.lists = 0;
      report.nightsSearched = 0;
    } else {
      report = solver.Solve();
      // The plan found, played again from day 1 on a fresh map, must make the same figures.
      const PlanOutcome replay = solver.Play(report.best);
      if (replay.totalMoney != report.bestOutcome.totalMoney || replay.goalDay != report.bestOutcome.goalDay) {
        DebugHelper::LogWarning("the best plan played from day 1 ends at " + std::to_string(replay.totalMoney) +
                                " instead of " + std::to_string(report.bestOutcome.totalMoney));
        report.bestOutcome = replay;
      }
    }
    const std::string plan = solver.PlanText(report.best);
    const std::string line = ReportLine(report, target.entryID, solver.Milestone(), args.naive);
    const double rate = report.seconds > 0.0 ? static_cast<double>(report.plansTried) / report.seconds : 0.0;
    std::fprintf(
        stderr,
        "%lld plans in %.2f s (%.0f plans/s) on %d threads, beam %d, %d lists, %d nights: %s, total %lld, goal %s\n",
        static_cast<long long>(report.plansTried), report.seconds, rate, report.threads, report.beamWidth, report.lists,
        report.nightsSearched, report.bestOutcome.result.c_str(), static_cast<long long>(report.bestOutcome.totalMoney),
        report.bestOutcome.goalDay < 0 ? "not reached"
                                       : ("reached on day " + std::to_string(report.bestOutcome.goalDay)).c_str());
    if (args.out) {
      WriteFile(*args.out, plan);
    } else {
      std::fwrite(plan.data(), 1, plan.size(), stdout);
    }
    if (args.reportFile) {
      WriteFile(*args.reportFile, line + "\n");
    } else if (args.out) {
      std::fprintf(stdout, "%s\n", line.c_str());
    }
    std::fflush(stdout);
    return 0;
  } catch (const json::DataError& e) {
    std::fflush(stdout);
    std::fprintf(stderr, "%s\n", e.what());
    return 2;
  } catch (const std::exception& e) {
    std::fflush(stdout);
    std::fprintf(stderr, "quillmark-solve: internal error: %s\n", e.what());
    return 1;
  }
}

}  // namespace qm
