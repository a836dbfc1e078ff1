// quillmark-sim: plays a milestone from a plan on the real day loop with the headless interface and
// prints every event as a JSON line. The plan's actions are done as the player's actions (see
// simulation/player_actions.h); the run itself goes night, day, money goal and end as described in
// docs/plans.md.

#include "app/support/sim_runner.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "engine/runtime/engine.h"
#include "engine/runtime/log.h"
#include "persistence/in_memory_user_data.h"
#include "persistence/save_game_helper.h"
#include "persistence/user_data.h"
#include "simulation/emitter.h"
#include "simulation/game_controller.h"
#include "simulation/headless.h"
#include "simulation/influencer.h"
#include "simulation/player_actions.h"
#include "simulation/scene_builder.h"
#include "simulation/shop.h"
#include "simulation/walker.h"
#include "util/json_write.h"

namespace qm {

namespace {
// QuillmarkSimMain reads the arguments, configuration and plan, prepares the stored records and
// gives them to SimRunner, whose work is done in Impl. Impl::Run loads and builds the scene, waits
// until it is set up, then alternates the plan's night actions with engine frames until the day is
// over, and repeats this until the run is won, lost or left. Events are built in one shared writer
// and sent by Emit, while shop changes gather in solution. SoluceText turns that solution into
// text once the run is over.
const char* ActionName(PlanAction::Kind kind) {
  switch (kind) {
    case PlanAction::Kind::BuyShop: return "buyShop";
    case PlanAction::Kind::UpgradeShop: return "upgradeShop";
    case PlanAction::Kind::ExchangeShop: return "exchangeShop";
    case PlanAction::Kind::BuyInfluencer: return "buyInfluencer";
    case PlanAction::Kind::ExchangeInfluencer: return "exchangeInfluencer";
    case PlanAction::Kind::DestroyInfluencer: return "destroyInfluencer";
    case PlanAction::Kind::Restart: return "restart";
  }
  // Reached only by a value outside the enumerators.
  return "?";
}
}  // namespace

// The configuration, plan and user data are held by reference, so they must outlive the runner;
// the options are copied. Load has to run before Build, and Build before the methods that use game
// or ui.
struct SimRunner::Impl {
  const GameConfig& config;
  const Plan& plan;
  IUserData& userData;
  std::function<void(const std::string&)> writeLine;
  SimRunOptions options;

  MapSceneData sceneData;
  const MapEntryConfigSO* entry = nullptr;
  const MapConfigSO* milestone = nullptr;
  GameServices services;
  Engine engine;
  BuiltMapScene built;
  // Null until Build sets it, as is ui. DayNumber and the event methods use it without a check.
  GameController* game = nullptr;
  HeadlessGameUI* ui = nullptr;
  // Shared by all the events: one must be finished and sent with Emit before the next begins.
  json::LineWriter w;
  // The restart actions already taken, by night and index.
  std::set<std::pair<size_t, size_t>> restartsTaken;
  // The run as a stored solution: the scene's shop locations, and every change of a shop in the
  // order it happened, with the night it belongs to.
  SoluceTemplate solution;
  // Runs parallel to solution.Steps: entry i is the night of step i. RecordShop adds to both and
  // ForgetStepsFrom cuts both, so their lengths stay equal.
  std::vector<int32_t> stepNights;

  Impl(const GameConfig& c, const Plan& p, IUserData& u, std::function<void(const std::string&)> out, SimRunOptions o)
      : config(c), plan(p), userData(u), writeLine(std::move(out)), options(o) {}

  // The writer is emptied after each line, so the next event starts from nothing.
  void Emit() {
    writeLine(w.str());
    w.Clear();
  }

  // Days count from 1 in the events, while the controller's index and the plan's nights count from
  // 0.
  int32_t DayNumber() const { return game->CurrentDayIndex() + 1; }

  void Load() {
    entry = config.catalogue.GetMapEntry(plan.entry);
    if (entry == nullptr) {
      throw json::DataError(plan.file + ": /entry: unknown map entry \"" + plan.entry + "\"");
    }
    // An entry without this milestone and a result with a null milestone end in the same error
    // below.
    const std::optional<FoundMilestone> found = config.catalogue.FindMilestone(plan.entry, plan.map);
    milestone = found ? found->milestone : nullptr;
    if (milestone == nullptr) {
      throw json::DataError(plan.file + ": /milestone: map entry \"" + plan.entry + "\" has no milestone " +
                            plan.map.ToString());
    }
    sceneData = LoadCheckedMapScene(config, milestone->SceneName);
    // The plan is checked against the scene, so the scene has to be loaded first.
    ValidatePlan(plan, sceneData, config.shopConfigs, config.influencerConfigs);
  }

  void Build() {
    // The services keep addresses, not copies, so what they point to must live as long as the
    // game.
    services.settings = &config.settings;
    services.catalogue = &config.catalogue;
    services.shopConfigs = &config.shopConfigs;
    services.influencerConfigs = &config.influencerConfigs;
    services.userData = &userData;
    // Frame divides these two to get its default frame length, so the time scale must not be zero.
    engine.time.fixedStep = config.settings.FixedStep;
    engine.time.timeScale = config.settings.TimeScaleFor(options.daySpeed);
    Scene& scene = engine.CreateScene(milestone->SceneName);
    built = BuildMapScene(scene, sceneData, services);
    game = built.game;
    ui = built.root->Get<HeadlessGameUI>();
    // The interface decides when this runs, so w must not hold a half-built event while the engine
    // or an action is at work. DoNight keeps to this by starting its event after ExecuteAction has
    // returned.
    ui->onAwaitingActionPerformed = [this](int32_t shopID) {
      w.BeginObject().Key("event").String("awaitingPerformed").Key("day").Int(DayNumber());
      w.Key("step").Int(game->DayStepCount()).Key("shop").Int(shopID).EndObject();
      Emit();
      RecordShop(shopID);
    };
    for (const ShopLocationData& location : sceneData.shopLocations) {
      // Every shop location of the scene goes in, whether or not the plan uses it.
      solution.HintShops.push_back({location.id, location.position});
    }
  }

  // The solution's step for a shop that changed: its type and level as they are now, in the night
  // of the day being prepared or played.
  void RecordShop(int32_t shopID) {
    for (const ShopController* shop : game->Shops()) {
      // A shop that is not open adds no step, so an action that leaves it closed is not recorded
      // at this point.
      if (shop->ID != shopID || !shop->IsOpen()) continue;
      solution.Steps.push_back({shopID, shop->ShopType(), shop->ShopLevel()});
      stepNights.push_back(game->CurrentDayIndex());
    }
  }

  // A restart at `day` undoes the steps of the nights it goes back over.
  void ForgetStepsFrom(int32_t day) {
    // Steps are added in night order, so the first one at or after the given day marks the cut.
    // With nights 0, 0, 1, 2 and a restart at day 1, the first two steps stay.
    size_t kept = 0;
    while (kept < stepNights.size() && stepNights[kept] < day) ++kept;
    solution.Steps.resize(kept);
    stepNights.resize(kept);
  }

  void Frame() {
    // The default makes one frame worth one fixed step after time scaling: a step of 0.02 with a
    // scale of 4 gives a frame of 0.005. A frameDelta of zero or less selects this default.
    const float dt = options.frameDelta > 0.0f ? options.frameDelta : engine.time.fixedStep / engine.time.timeScale;
    engine.Frame(dt);
  }

  // A plan's action as the player's action it stands for.
  static PlayerAction ToPlayerAction(const PlanAction& a) {
    // A plan action may carry no type; None stands in, and the kinds that need no type do not pass
    // it on.
    const ShopTypeEnum shopType = a.shopType.value_or(ShopTypeEnum::None);
    const InfluencerTypeEnum influencerType = a.influencerType.value_or(InfluencerTypeEnum::None);
    switch (a.kind) {
      case PlanAction::Kind::BuyShop: return PlayerAction::BuyShop(a.id, shopType, a.await);
      case PlanAction::Kind::UpgradeShop: return PlayerAction::UpgradeShop(a.id, a.await);
      case PlanAction::Kind::ExchangeShop: return PlayerAction::ExchangeShop(a.id, shopType, a.await);
      case PlanAction::Kind::BuyInfluencer: return PlayerAction::BuyInfluencer(a.id, influencerType);
      case PlanAction::Kind::ExchangeInfluencer: return PlayerAction::ExchangeInfluencer(a.id, influencerType);
      case PlanAction::Kind::DestroyInfluencer: return PlayerAction::DestroyInfluencer(a.id);
      case PlanAction::Kind::Restart: return PlayerAction::Restart(a.day);
    }
    return PlayerAction::DestroyInfluencer(a.id);
  }

  // The night's actions; true when one of them restarted the milestone, which ends the night.
  bool DoNight(size_t night) {
    // Nights past the end of the plan have no actions, so the run goes straight on to the next
    // day.
    if (night >= plan.nights.size()) return false;
    const auto& actions = plan.nights[night];
    for (size_t i = 0; i < actions.size(); ++i) {
      // For a restart, the insert below both tests and marks: its second value is false when this
      // night and index are already in the set. Without that, a restart to the same or an earlier
      // night would be met again on every replay and the run would not get past it.
      const PlanAction& a = actions[i];
      // A restart is taken once: the night played again after it skips it.
      if (a.IsRestart() && !restartsTaken.insert({night, i}).second) continue;
      const PlayerAction action = ToPlayerAction(a);
      // A restart sets the map up again, maybe before ExecuteAction returns: watch for it from now.
      if (a.IsRestart() && QueryAction(*game, action).Possible()) ui->setUp = ui->listening = false;
      // The flags were lowered only for a restart that QueryAction finds possible. A refused one
      // leaves them as they were, and the night goes on with its next action.
      const ActionResult result = ExecuteAction(*game, action);
      // Only actions that were done touch the solution; one with another result still gets its
      // event below.
      if (result == ActionResult::Done && a.IsShopAction()) RecordShop(a.id);
      if (result == ActionResult::Done && a.IsRestart()) ForgetStepsFrom(a.day);
      // The night is the plan's index, counted from 0, so the actions of night 0 come before day
      // 1.
      w.BeginObject().Key("event").String("action").Key("night").Int(static_cast<int64_t>(night));
      w.Key("index").Int(static_cast<int64_t>(i)).Key("do").String(ActionName(a.kind));
      if (a.IsRestart()) {
        w.Key("day").Int(a.day);
      } else {
        w.Key(a.IsShopAction() ? "shop" : "influencer").Int(a.id);
      }
      if (a.shopType) w.Key("type").String(EnumName(*a.shopType));
      if (a.influencerType) w.Key("type").String(EnumName(*a.influencerType));
      w.Key("result").String(ActionResultName(result)).EndObject();
      Emit();
      if (a.IsRestart() && result == ActionResult::Done) {
        // The actions left in this night are dropped. Run then starts over with the night of the
        // day index the restart has set.
        WaitUntilSetUp("the map did not set itself up again after the restart");
        return true;
      }
    }
    return false;
  }

  // Frames until the interface has set the map up and listens.
  void WaitUntilSetUp(const char* failure) {
    // The flags are tested before each frame, so a map that is already set up costs no frame. The
    // limit of 1000 frames turns a set-up that never finishes into an error instead of an endless
    // loop.
    for (int i = 0; i < 1000 && !(ui->setUp && ui->listening); ++i) Frame();
    if (!(ui->setUp && ui->listening)) throw std::runtime_error(failure);
  }

  // The caller passes the day in, because the controller's own index may have moved on once the
  // day is over.
  void EmitDayEnd(int32_t day, int64_t previousBest) {
    int64_t charged = 0;
    int64_t delayed = 0;
    // The totals cover all shops, open or not, while the list further down leaves out those that
    // are not open.
    for (const ShopController* s : game->Shops()) {
      charged += s->DailyData_AmountCharged();
      delayed += s->DailyData_AmountDelayedByLoan();
    }
    w.BeginObject().Key("event").String("dayEnd").Key("day").Int(day);
    w.Key("money").Int(game->CurrentMoney()).Key("totalMoney").Int(game->CurrentTotalMoney());
    w.Key("totalDebt").Int(game->CurrentTotalDebt()).Key("freeShops").Int(game->CurrentNbFreeShop());
    w.Key("charged").Int(charged).Key("repaid").Int(game->DailyAmountRecoveredLoan()).Key("delayed").Int(delayed);
    w.Key("previousBest").Int(previousBest).Key("steps").Int(game->DayStepCount());
    w.Key("shops").BeginArray();
    for (const ShopController* s : game->Shops()) {
      if (!s->IsOpen()) continue;
      w.BeginObject().Key("id").Int(s->ID).Key("type").String(EnumName(s->ShopType())).Key("level").Int(s->ShopLevel());
      w.Key("charged").Int(s->DailyData_AmountCharged()).Key("delayedByLoan").Int(s->DailyData_AmountDelayedByLoan());
      w.Key("accepted").Int(s->DailyData_NbAcceptedWalker()).Key("refused").Int(s->DailyData_NbRefusedWalker());
      w.Key("occupancyRate").Float(s->DailyData_OccupancyRate()).Key("maxOccupancy").Float(s->DailyData_MaxOccupancy());
      w.EndObject();
    }
    w.EndArray().Key("influencers").BeginArray();
    for (const InfluencerController* i : game->Influencers()) {
      if (!i->IsOpen()) continue;
      w.BeginObject().Key("id").Int(i->ID).Key("type").String(EnumName(i->InfluencerType())).EndObject();
    }
    w.EndArray().EndObject();
    Emit();
  }

  // Hands the result back so that Run can send the last event and return in one statement.
  // QuillmarkSimMain compares this text with "won".
  std::string End(const char* result) {
    w.BeginObject().Key("event").String("end").Key("result").String(result).Key("day").Int(DayNumber());
    w.Key("money").Int(game->CurrentMoney()).Key("totalMoney").Int(game->CurrentTotalMoney());
    w.Key("totalDebt").Int(game->CurrentTotalDebt()).EndObject();
    Emit();
    return result;
  }

  // The won panel's choice when the money goal interrupts a day; returns false when the run ends.
  bool ChooseAtMoneyGoal() {
    w.BeginObject().Key("event").String("moneyGoal").Key("day").Int(DayNumber()).Key("step").Int(game->DayStepCount());
    w.Key("totalMoney").Int(game->CurrentTotalMoney()).EndObject();
    Emit();
    switch (plan.atMoneyGoal) {
      case AtMoneyGoal::Continue:
        // If the action is refused, the run ends as it does for Leave. Resume follows only an
        // action that was done.
        if (ExecuteAction(*game, PlayerAction::ContinueAtMoneyGoal()) != ActionResult::Done) return false;
        ui->Resume();
        return true;
      case AtMoneyGoal::Chain: {
        // The offer belongs to the pending goal, so it is read before the action that answers it;
        // the event below needs it to name the next milestone.
        const MapConfigSO* next = game->PendingMoneyGoalOffer().nextMapConfig;
        if (ExecuteAction(*game, PlayerAction::ChainAtMoneyGoal()) != ActionResult::Done) return false;
        w.BeginObject()
            .Key("event")
            .String("chained")
            .Key("day")
            .Int(DayNumber())
            .Key("step")
            .Int(game->DayStepCount());
        w.Key("map").String(next->MapID.IdText()).Key("milestone").String(EnumName(next->MapID.Milestone));
        // Read after the chaining, unlike the offer above.
        w.Key("totalMoneyGoal").Int(game->TotalMoneyGoal()).EndObject();
        Emit();
        ui->Resume();
        return true;
      }
      // Run turns false into the result "won", since the money goal has been reached by then.
      case AtMoneyGoal::Leave: return false;
    }
    return false;
  }

  std::string Run() {
    // Build reads the milestone and the scene data that Load fills in, so the order matters.
    Load();
    Build();
    // Set-up: the scene starts, the interface starts the game, the map is restored.
    WaitUntilSetUp("the map did not finish setting up");

    // One pass is a night and the day after it. The loop has no end condition: it is left through
    // End or an exception.
    while (true) {
      // A new night: the interface listens again and makes its awaiting-action check once.
      ui->listening = true;
      if (const ShopController* s = game->AwaitingActionShop(); s != nullptr) {
        // The id is copied before the check, which may perform the awaited action and so change
        // the shop's state.
        const int32_t id = s->ID;
        if (game->CheckAwaitingAction(GameController::AwaitingActionCheck::Frame, ui->listening, ui->paused)) {
          w.BeginObject().Key("event").String("awaitingPerformed").Key("day").Int(DayNumber());
          // The step is written as 0 because the day has not started yet.
          w.Key("step").Int(0).Key("shop").Int(id).EndObject();
          Emit();
          RecordShop(id);
        }
      }
      // After a restart the day index may be another one, so the pass begins again instead of
      // starting a day.
      if (DoNight(static_cast<size_t>(game->CurrentDayIndex()))) continue;
      // A day that cannot start ends the run as "left", which is a normal result and not an error.
      if (ExecuteAction(*game, PlayerAction::StartDay()) != ActionResult::Done) {
        w.BeginObject().Key("event").String("startRefused").Key("day").Int(DayNumber()).EndObject();
        Emit();
        return End("left");
      }
      // Taken before the day is played, so the day's end is reported under the number it was
      // played with.
      const int32_t day = DayNumber();
      while (game->MapState() == MapStateEnum::AtDay) {
        Frame();
        // The state is tested again because the frame just run may have ended the day, and then
        // there is no interrupted day to choose for.
        if (ui->outcome == HeadlessOutcome::MoneyGoalReached && game->MapState() == MapStateEnum::AtDay) {
          if (!ChooseAtMoneyGoal()) return End("won");
        }
        // Stops a day that would never end. Exactly maxStepsPerDay steps are still allowed; one
        // more is an error.
        if (game->DayStepCount() > options.maxStepsPerDay) {
          throw json::DataError(config.assetsDir.string() + "/maps/" + sceneData.scene + ".json: day " +
                                std::to_string(day) + " did not end within " + std::to_string(options.maxStepsPerDay) +
                                " fixed steps");
        }
      }
      // The last day (of the milestone being played now, which chaining may have changed) is
      // judged rather than summarised.
      const bool judged = ui->outcome == HeadlessOutcome::Won || ui->outcome == HeadlessOutcome::Lost;
      // The day's end is reported before the outcome is looked at, so the last day of a won or
      // lost run has its dayEnd line ahead of the end line.
      EmitDayEnd(day, judged ? 0 : ui->lastPreviousBest);
      if (ui->outcome == HeadlessOutcome::Won) return End("won");
      if (ui->outcome == HeadlessOutcome::Lost) return End("lost");
    }
  }
};

// Nothing is loaded here; a bad plan or scene shows up only when Run is called.
SimRunner::SimRunner(const GameConfig& config, const Plan& plan, IUserData& userData,
                     std::function<void(const std::string&)> writeLine, SimRunOptions options)
    : impl_(std::make_unique<Impl>(config, plan, userData, std::move(writeLine), options)) {}
// Defined here, where Impl is a complete type, as the owning pointer needs in order to delete it.
SimRunner::~SimRunner() = default;
std::string SimRunner::Run() { return impl_->Run(); }
// The reference is good only while the runner lives, and the solution is complete only after Run
// has returned.
const SoluceTemplate& SimRunner::Solution() const { return impl_->solution; }

namespace {
// The shortest decimal text that reads back to the same float ("0.2", not "0.200000003").
std::string ShortFloat(float value) {
  char text[32];
  // Nine significant digits are enough for any finite float to read back the same, so the loop
  // finds a match by then. For 0.2 it stops at one digit; 12 first gives "1e+01", which reads back
  // as 10, and then matches at two digits.
  for (int digits = 1; digits <= 9; ++digits) {
    std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(value));
    if (std::strtof(text, nullptr) == value) break;
  }
  std::string out = text;
  // Text with no point or exponent gets ".0", so 12 becomes "12.0", while 20 is already matched as
  // "2e+01" and stays so.
  if (out.find_first_of(".e") == std::string::npos) out += ".0";
  return out;
}
}  // namespace

std::string SoluceText(const SoluceTemplate& soluce) {
  std::string out = "{ \"hintShops\": [";
  for (size_t i = 0; i < soluce.HintShops.size(); ++i) {
    const SoluceHintShop& h = soluce.HintShops[i];
    // The separator goes in front of each item, so no comma is left after the last one. The steps
    // below do the same, and an empty list gives "[ ]".
    out += (i == 0 ? "\n    " : ",\n    ");
    out += "{ \"id\": " + std::to_string(h.ID) + ", \"position\": [" + ShortFloat(h.Position.x) + ", " +
           ShortFloat(h.Position.y) + "] }";
  }
  out += " ],\n  \"steps\": [";
  for (size_t i = 0; i < soluce.Steps.size(); ++i) {
    const SoluceShopStep& step = soluce.Steps[i];
    out += (i == 0 ? "\n    " : ",\n    ");
    out += "{ \"shopHintID\": " + std::to_string(step.ShopHintID) + ", \"shopType\": \"" +
           std::string(EnumName(step.ShopType)) + "\", \"shopUpgradeLevel\": " + std::to_string(step.ShopUpgradeLevel) +
           " }";
  }
  return out + " ] }\n";
}

int QuillmarkSimMain(int argc, char** argv) {
  const char* usage = "usage: quillmark-sim [--assets DIR] [--data-dir DIR] [--soluce] PLAN.json";
  std::filesystem::path assets = QM_DEFAULT_ASSETS_DIR;
  std::optional<std::filesystem::path> dataDir;
  std::optional<std::filesystem::path> planPath;
  bool soluce = false;  // print the run as the milestone's stored solution instead of its events
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // An option that comes last, without its value, fails this test and is reported below as
    // unexpected. For --data-dir, emplace makes an empty path and returns a reference to it, which
    // then takes the value.
    if ((arg == "--assets" || arg == "--data-dir") && i + 1 < argc) {
      (arg == "--assets" ? assets : dataDir.emplace()) = argv[++i];
    } else if (arg == "--soluce") {
      soluce = true;
    } else if (!arg.empty() && arg[0] != '-' && !planPath) {
      // Only the first plain argument is the plan; a second one falls through to the error.
      planPath = arg;
    } else {
      std::fprintf(stderr, "quillmark-sim: unexpected argument \"%s\"\n%s\n", arg.c_str(), usage);
      return 2;
    }
  }
  if (!planPath) {
    std::fprintf(stderr, "%s\n", usage);
    return 2;
  }
  // Only warnings and errors reach the console; standard output carries the events.
  DebugHelper::SetDevelopmentBuild(false);
  LogSink::SetConsole([](LogLevel level, std::string_view message) {
    if (level == LogLevel::Message) return;
    // The message is a string_view and may have no terminating zero, so its length is passed
    // along.
    std::fprintf(stderr, "%s%.*s\n",
                 level == LogLevel::Warning ? "warning: " : "error: ", static_cast<int>(message.size()),
                 message.data());
  });
  // Without --data-dir the run keeps its records in a fresh directory removed at exit.
  struct TemporaryDirectory {
    // Stays empty when --data-dir is given, and then the destructor removes nothing. The object is
    // declared outside the try block, so the directory goes only after the user data inside has
    // been destroyed, on success and on a caught error alike.
    std::filesystem::path path;
    ~TemporaryDirectory() {
      // The error_code overload keeps a failed removal from throwing out of the destructor.
      std::error_code ignored;
      if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
  } temporary;
  try {
    if (dataDir && std::filesystem::exists(*dataDir) && !std::filesystem::is_directory(*dataDir)) {
      throw json::DataError(dataDir->string() + ": not a directory");
    }
    // Not const, because the map of the moment may be set in its catalogue further down.
    GameConfig config = LoadGameConfig(assets);
    const Plan plan = LoadPlan(*planPath);

    std::filesystem::path directory;
    if (dataDir) {
      directory = *dataDir;
      // Taking the error as a code lets it be reported as bad input with status 2; a filesystem
      // exception would end as an internal error with status 1.
      std::error_code error;
      std::filesystem::create_directories(directory, error);
      if (error) throw json::DataError(directory.string() + ": cannot create the directory: " + error.message());
    } else {
      std::random_device random;
      for (int attempt = 0; attempt < 100 && temporary.path.empty(); ++attempt) {
        const std::filesystem::path candidate =
            std::filesystem::temp_directory_path() / ("quillmark-sim-" + std::to_string(random()));
        // create_directory returns false for a directory that already exists, so one in use by
        // another run is not taken over and the next number is tried, up to 100 times.
        if (std::filesystem::create_directory(candidate)) temporary.path = candidate;
      }
      if (temporary.path.empty()) throw std::runtime_error("cannot create a temporary data directory");
      directory = temporary.path;
    }
    // The directory has to be set before Init, and both must come before the user data is
    // initialised from the stored records.
    SaveGameHelper::SetDataDirectory(directory);
    SaveGameHelper::Init();

    UserDataManager userData(config.catalogue, config.settings);
    userData.Init();
    if (!userData.IsInitialized()) {
      throw json::DataError(SaveGameHelper::GetSavePath(userData.InitErrorFileName()).string() + ": " +
                            userData.InitError());
    }
    // A calendar item's map is played as the Map of the Moment, whatever today's date.
    if (const std::optional<FoundMilestone> found = config.catalogue.FindMilestone(plan.entry, plan.map);
        found && found->mapOfTheMoment) {
      // The runner holds this same config by reference, so it sees the change.
      config.catalogue.MapOfTheMoment = found->mapOfTheMoment;
    }
    // The menus' selection, which the map scene reads when it starts.
    userData.UpdateSelectedMapEntryID(plan.entry);
    userData.UpdateSelectedMapID(plan.map);

    SimRunner runner(config, plan, userData, [soluce](const std::string& line) {
      // With --soluce the events are dropped, so standard output holds the solution and nothing
      // else.
      if (soluce) return;
      std::fwrite(line.data(), 1, line.size(), stdout);
      std::fputc('\n', stdout);
    });
    const std::string result = runner.Run();
    if (soluce) {
      // Only a plan that wins makes a solution.
      if (result != "won") {
        // Thrown before any solution text is printed, so a failed run leaves standard output empty
        // and ends with status 2.
        throw json::DataError(plan.file + ": the plan does not win milestone " + plan.map.ToString() + " of entry " +
                              plan.entry + " (the run ends \"" + result + "\"), so it makes no solution");
      }
      const std::string text = SoluceText(runner.Solution());
      std::fwrite(text.data(), 1, text.size(), stdout);
    }
    std::fflush(stdout);
    // Closed in the reverse order of their set-up: the user data first, then the save helper.
    userData.Exit();
    SaveGameHelper::Exit();
    return 0;
  } catch (const json::DataError& e) {
    // The events still buffered go out before the message, so on a shared console the error comes
    // after the last event.
    std::fflush(stdout);
    std::fprintf(stderr, "%s\n", e.what());
    return 2;
  } catch (const std::exception& e) {
    std::fflush(stdout);
    // Marked as internal, unlike the errors above, because what arrives here is not a DataError
    // about the input.
    std::fprintf(stderr, "quillmark-sim: internal error: %s\n", e.what());
    return 1;
  }
}

}  // namespace qm
