#include "app/support/sim_runner.h"

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <random>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "persistence/save_game_helper.h"
#include "persistence/user_data.h"
#include "simulation/emitter.h"
#include "simulation/game_controller.h"
#include "simulation/headless.h"
#include "persistence/in_memory_user_data.h"
#include "simulation/influencer.h"
#include "simulation/scene_builder.h"
#include "simulation/shop.h"
#include "simulation/walker.h"
#include "util/json_write.h"

namespace qm {

namespace {
const char* ActionName(PlanAction::Kind kind) {
  switch (kind) {
    case PlanAction::Kind::BuyShop: return "buyShop";
    case PlanAction::Kind::UpgradeShop: return "upgradeShop";
    case PlanAction::Kind::ExchangeShop: return "exchangeShop";
    case PlanAction::Kind::BuyInfluencer: return "buyInfluencer";
    case PlanAction::Kind::ExchangeInfluencer: return "exchangeInfluencer";
    case PlanAction::Kind::DestroyInfluencer: return "destroyInfluencer";
  }
  return "?";
}
}  // namespace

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
  GameController* game = nullptr;
  HeadlessGameUI* ui = nullptr;
  json::LineWriter w;

  Impl(const GameConfig& c, const Plan& p, IUserData& u, std::function<void(const std::string&)> out, SimRunOptions o)
      : config(c), plan(p), userData(u), writeLine(std::move(out)), options(o) {}

  void Emit() {
    writeLine(w.str());
    w.Clear();
  }

  int32_t DayNumber() const { return game->CurrentDayIndex() + 1; }

  void Load() {
    entry = config.catalogue.GetMapEntry(plan.entry);
    if (entry == nullptr) {
      throw json::DataError(plan.file + ": /entry: unknown map entry \"" + plan.entry + "\"");
    }
    milestone = config.catalogue.GetMapConfigInMapEntry(entry, plan.map, true);
    if (milestone == nullptr) {
      throw json::DataError(plan.file + ": /milestone: map entry \"" + plan.entry + "\" has no milestone " +
                            plan.map.ToString());
    }
    sceneData = LoadCheckedMapScene(config, milestone->SceneName);
    ValidatePlan(plan, sceneData, config.shopConfigs, config.influencerConfigs);
  }

  void Build() {
    services.settings = &config.settings;
    services.catalogue = &config.catalogue;
    services.shopConfigs = &config.shopConfigs;
    services.influencerConfigs = &config.influencerConfigs;
    services.userData = &userData;
    engine.time.fixedStep = config.settings.FixedStep;
    engine.time.timeScale = config.settings.TimeScaleFor(options.daySpeed);
    Scene& scene = engine.CreateScene(milestone->SceneName);
    built = BuildMapScene(scene, sceneData, services);
    game = built.game;
    ui = built.root->Get<HeadlessGameUI>();
    ui->onAwaitingActionPerformed = [this](int32_t shopID) {
      w.BeginObject().Key("event").String("awaitingPerformed").Key("day").Int(DayNumber());
      w.Key("step").Int(game->DayStepCount()).Key("shop").Int(shopID).EndObject();
      Emit();
    };
  }

  void Frame() {
    const float dt = options.frameDelta > 0.0f ? options.frameDelta : engine.time.fixedStep / engine.time.timeScale;
    engine.Frame(dt);
  }

  ShopController* FindShop(int32_t id) const {
    for (ShopController* s : game->Shops()) {
      if (s->ID == id) return s;
    }
    return nullptr;
  }
  InfluencerController* FindInfluencer(int32_t id) const {
    for (InfluencerController* i : game->Influencers()) {
      if (i->ID == id) return i;
    }
    return nullptr;
  }

  std::string DoShopAction(const PlanAction& a) {
    ShopController& shop = *FindShop(a.id);
    const auto& configs = shop.ShopConfigs();
    ShopTypeEnum type = a.shopType.value_or(shop.ShopType());
    int item = -1;
    for (size_t i = 0; i < configs.size(); ++i) {
      if (configs[i].ShopType == type) item = static_cast<int>(i);
    }
    bool shown = false;
    switch (a.kind) {
      case PlanAction::Kind::BuyShop: shown = !shop.IsOpen(); break;
      case PlanAction::Kind::UpgradeShop: shown = shop.IsOpen(); break;
      default: shown = shop.IsOpen() && shop.ShopType() != type; break;
    }
    const bool wasOpen = shop.IsOpen();
    const ShopTypeEnum wasType = shop.ShopType();
    const int32_t wasLevel = shop.ShopLevel();
    const int notEnough = ui->notEnoughMoneyCount;
    const int awaiting = ui->awaitingActionsAdded;

    game->StartEditingShop(shop);
    game->AttemptInputBrowseShopItem(shop, item);
    auto press = [&] {
      if (a.kind == PlanAction::Kind::BuyShop) {
        game->AttemptInputBuyShop(shop);
      } else if (a.kind == PlanAction::Kind::UpgradeShop) {
        game->AttemptInputUpgradeShop(shop);
      } else {
        game->AttemptInputExchangeShop(shop);
      }
    };
    if (shown) {
      press();
      if (a.await && ui->awaitingActionsAdded == awaiting && shop.IsProposingAwaitingAction()) press();
    }
    auto* browser = dynamic_cast<HeadlessShopBrowser*>(&shop.Browser());
    if (browser != nullptr && browser->displayed) game->StopEditingShop(shop);

    if (shop.IsOpen() != wasOpen || shop.ShopType() != wasType || shop.ShopLevel() != wasLevel) return "done";
    if (ui->awaitingActionsAdded != awaiting) return "awaiting";
    if (ui->notEnoughMoneyCount != notEnough) return "notEnoughMoney";
    return "refused";
  }

  std::string DoInfluencerAction(const PlanAction& a) {
    InfluencerController& inf = *FindInfluencer(a.id);
    const auto& configs = inf.InfluencerConfigs();
    const InfluencerTypeEnum type = a.influencerType.value_or(inf.InfluencerType());
    int item = -1;
    for (size_t i = 0; i < configs.size(); ++i) {
      if (configs[i].InfluencerType == type) item = static_cast<int>(i);
    }
    bool shown = false;
    switch (a.kind) {
      case PlanAction::Kind::BuyInfluencer: shown = !inf.IsOpen(); break;
      case PlanAction::Kind::ExchangeInfluencer: shown = inf.IsOpen() && inf.InfluencerType() != type; break;
      default: shown = inf.IsOpen(); break;
    }
    const bool wasOpen = inf.IsOpen();
    const InfluencerTypeEnum wasType = inf.InfluencerType();
    const int notEnough = ui->notEnoughMoneyCount;

    game->StartEditingInfluencer(inf);
    if (a.kind != PlanAction::Kind::DestroyInfluencer) game->AttemptInputBrowseInfluencerItem(inf, item);
    if (shown) {
      if (a.kind == PlanAction::Kind::BuyInfluencer) {
        game->AttemptInputBuyInfluencer(inf);
      } else if (a.kind == PlanAction::Kind::ExchangeInfluencer) {
        game->AttemptInputExchangeInfluencer(inf);
      } else {
        game->AttemptInputDestroyInfluencer(inf);
      }
    }
    auto* browser = dynamic_cast<HeadlessInfluencerBrowser*>(&inf.Browser());
    if (browser != nullptr && browser->displayed) game->StopEditingInfluencer(inf);

    if (inf.IsOpen() != wasOpen || inf.InfluencerType() != wasType) return "done";
    if (ui->notEnoughMoneyCount != notEnough) return "notEnoughMoney";
    return "refused";
  }

  void DoNight(size_t night) {
    if (night >= plan.nights.size()) return;
    const auto& actions = plan.nights[night];
    for (size_t i = 0; i < actions.size(); ++i) {
      const PlanAction& a = actions[i];
      const bool isShop = a.kind == PlanAction::Kind::BuyShop || a.kind == PlanAction::Kind::UpgradeShop ||
                          a.kind == PlanAction::Kind::ExchangeShop;
      const std::string result = isShop ? DoShopAction(a) : DoInfluencerAction(a);
      w.BeginObject().Key("event").String("action").Key("night").Int(static_cast<int64_t>(night));
      w.Key("index").Int(static_cast<int64_t>(i)).Key("do").String(ActionName(a.kind));
      w.Key(isShop ? "shop" : "influencer").Int(a.id);
      if (a.shopType) w.Key("type").String(EnumName(*a.shopType));
      if (a.influencerType) w.Key("type").String(EnumName(*a.influencerType));
      w.Key("result").String(result).EndObject();
      Emit();
    }
  }

  void EmitDayEnd(int32_t day, int64_t previousBest) {
    int64_t charged = 0;
    int64_t delayed = 0;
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
    const bool chained = ui->goalChainType != MapChainingEnum::None && ui->goalNextMapConfig != nullptr;
    switch (plan.atMoneyGoal) {
      case AtMoneyGoal::Continue:
        if (!game->MapConfig->Continuable || (chained && game->MapConfig->ForceToAccept)) return false;
        game->AttemptInputContinueThisMilestone();
        ui->Resume();
        return true;
      case AtMoneyGoal::Chain: {
        if (!chained || ui->goalChainType != MapChainingEnum::Continue) return false;
        const MapConfigSO* next = ui->goalNextMapConfig;
        game->AttemptInputChainToNextMilestone(next);
        w.BeginObject().Key("event").String("chained").Key("day").Int(DayNumber()).Key("step").Int(game->DayStepCount());
        w.Key("map").String(next->MapID.IdText()).Key("milestone").String(EnumName(next->MapID.Milestone));
        w.Key("totalMoneyGoal").Int(game->TotalMoneyGoal()).EndObject();
        Emit();
        ui->Resume();
        return true;
      }
      case AtMoneyGoal::Leave: return false;
    }
    return false;
  }

  std::string Run() {
    Load();
    Build();
    // Set-up: the scene starts, the interface starts the game, the map is restored.
    for (int i = 0; i < 1000 && !(ui->setUp && ui->listening); ++i) Frame();
    if (!(ui->setUp && ui->listening)) throw std::runtime_error("the map did not finish setting up");

    while (true) {
      // A new night: the interface listens again and makes its awaiting-action check once.
      ui->listening = true;
      if (const ShopController* s = game->AwaitingActionShop(); s != nullptr) {
        const int32_t id = s->ID;
        if (game->TryPerformAwaitingAction()) {
          w.BeginObject().Key("event").String("awaitingPerformed").Key("day").Int(DayNumber());
          w.Key("step").Int(0).Key("shop").Int(id).EndObject();
          Emit();
        }
      }
      DoNight(static_cast<size_t>(game->CurrentDayIndex()));
      game->AttemptInputStartDay();
      if (game->MapState() != MapStateEnum::AtDay) {
        w.BeginObject().Key("event").String("startRefused").Key("day").Int(DayNumber()).EndObject();
        Emit();
        return End("left");
      }
      const int32_t day = DayNumber();
      while (game->MapState() == MapStateEnum::AtDay) {
        Frame();
        if (ui->outcome == HeadlessOutcome::MoneyGoalReached && game->MapState() == MapStateEnum::AtDay) {
          if (!ChooseAtMoneyGoal()) return End("won");
        }
        if (game->DayStepCount() > options.maxStepsPerDay) {
          throw json::DataError(config.assetsDir.string() + "/maps/" + sceneData.scene + ".json: day " +
                                std::to_string(day) + " did not end within " + std::to_string(options.maxStepsPerDay) +
                                " fixed steps");
        }
      }
      // The last day (of the milestone being played now, which chaining may have changed) is
      // judged rather than summarised.
      const bool judged = ui->outcome == HeadlessOutcome::Won || ui->outcome == HeadlessOutcome::Lost;
      EmitDayEnd(day, judged ? 0 : ui->lastPreviousBest);
      if (ui->outcome == HeadlessOutcome::Won) return End("won");
      if (ui->outcome == HeadlessOutcome::Lost) return End("lost");
    }
  }
};

SimRunner::SimRunner(const GameConfig& config, const Plan& plan, IUserData& userData,
                     std::function<void(const std::string&)> writeLine, SimRunOptions options)
    : impl_(std::make_unique<Impl>(config, plan, userData, std::move(writeLine), options)) {}
SimRunner::~SimRunner() = default;
std::string SimRunner::Run() { return impl_->Run(); }

int QuillmarkSimMain(int argc, char** argv) {
  const char* usage = "usage: quillmark-sim [--assets DIR] [--data-dir DIR] PLAN.json";
  std::filesystem::path assets = QM_DEFAULT_ASSETS_DIR;
  std::optional<std::filesystem::path> dataDir;
  std::optional<std::filesystem::path> planPath;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if ((arg == "--assets" || arg == "--data-dir") && i + 1 < argc) {
      (arg == "--assets" ? assets : dataDir.emplace()) = argv[++i];
    } else if (!arg.empty() && arg[0] != '-' && !planPath) {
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
    std::fprintf(stderr, "%s%.*s\n", level == LogLevel::Warning ? "warning: " : "error: ",
                 static_cast<int>(message.size()), message.data());
  });
  // Without --data-dir the run keeps its records in a fresh directory removed at exit.
  struct TemporaryDirectory {
    std::filesystem::path path;
    ~TemporaryDirectory() {
      std::error_code ignored;
      if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
  } temporary;
  try {
    if (dataDir && std::filesystem::exists(*dataDir) && !std::filesystem::is_directory(*dataDir)) {
      throw json::DataError(dataDir->string() + ": not a directory");
    }
    GameConfig config = LoadGameConfig(assets);
    const Plan plan = LoadPlan(*planPath);

    std::filesystem::path directory;
    if (dataDir) {
      directory = *dataDir;
      std::error_code error;
      std::filesystem::create_directories(directory, error);
      if (error) throw json::DataError(directory.string() + ": cannot create the directory: " + error.message());
    } else {
      std::random_device random;
      for (int attempt = 0; attempt < 100 && temporary.path.empty(); ++attempt) {
        const std::filesystem::path candidate =
            std::filesystem::temp_directory_path() / ("quillmark-sim-" + std::to_string(random()));
        if (std::filesystem::create_directory(candidate)) temporary.path = candidate;
      }
      if (temporary.path.empty()) throw std::runtime_error("cannot create a temporary data directory");
      directory = temporary.path;
    }
    SaveGameHelper::SetDataDirectory(directory);
    SaveGameHelper::Init();

    UserDataManager userData(config.catalogue, config.settings);
    userData.Init();
    if (!userData.IsInitialized()) {
      throw json::DataError(SaveGameHelper::GetSavePath(userData.InitErrorFileName()).string() + ": " +
                            userData.InitError());
    }
    // The menus' selection, which the map scene reads when it starts.
    userData.UpdateSelectedMapEntryID(plan.entry);
    userData.UpdateSelectedMapID(plan.map);

    SimRunner runner(config, plan, userData, [](const std::string& line) {
      std::fwrite(line.data(), 1, line.size(), stdout);
      std::fputc('\n', stdout);
    });
    runner.Run();
    std::fflush(stdout);
    userData.Exit();
    SaveGameHelper::Exit();
    return 0;
  } catch (const json::DataError& e) {
    std::fflush(stdout);
    std::fprintf(stderr, "%s\n", e.what());
    return 2;
  } catch (const std::exception& e) {
    std::fflush(stdout);
    std::fprintf(stderr, "quillmark-sim: internal error: %s\n", e.what());
    return 1;
  }
}

}  // namespace qm
