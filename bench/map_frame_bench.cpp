// Cost of one rendered frame of real maps with SDL's software renderer, offscreen, at 1280x720
// and 1920x1080: MAP_000 by day with its walkers, and the stress scene by day with about
// 10,000 walkers in use.
//
// Each map is built as the game builds it (BuildPlayableMapScene with the real interface, the
// view, the decor and the stored user data in a temporary data directory), with the game's
// drawables and a RenderSystem whose text measure is the offscreen Video's fonts. The map is set
// up and played into its day by frames before anything is measured; then the world stands
// still: no frame runs between iterations, so every iteration draws the very same frame.
//
// - BM_<map>_Build/WxH: RenderSystem::Build alone (the DrawList from scratch).
// - BM_<map>_Frame/WxH: Build, then Video::Draw (submission and rasterisation) and the fonts'
//   end of frame, as the game's render does.
//
// Both sizes are 16:9 like the interface's reference resolution, so the camera shows the same
// part of the map and the canvas lays out the same way at both: one world per map serves both
// sizes, its viewport set to the size being measured, as after a window resize.
//
// QM_BENCH_SCREENSHOT_DIR=DIR writes each measured frame to DIR/<scene>_<W>x<H>.png first.
//
// Contents:
//   MAP_000
//   The stress scene
//   Worlds, pictures and the measurements

#include <benchmark/benchmark.h>
#include <stdlib.h>  // mkdtemp

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "config/catalogue.h"
#include "config/libraries.h"
#include "config/loaders.h"
#include "config/plan.h"
#include "engine/draw/draw.h"
#include "engine/draw/render.h"
#include "engine/input/input_map.h"
#include "engine/runtime/engine.h"
#include "engine/runtime/localisation.h"
#include "engine/runtime/log.h"
#include "engine/runtime/preferences.h"
#include "engine/sdl/sdl_context.h"
#include "engine/sdl/video.h"
#include "input/input_controls_helper.h"
#include "persistence/save_game_helper.h"
#include "persistence/user_data.h"
#include "presentation/map_presentation.h"
#include "presentation/sprites.h"
#include "simulation/game_controller.h"
#include "simulation/influencer.h"
#include "simulation/shop.h"
#include "simulation/walker.h"
#include "ui/ingame/game_ui_controller.h"
#include "ui/ingame/map_scene.h"

namespace qm {
namespace {

namespace fs = std::filesystem;

const fs::path kAssets = QM_DEFAULT_ASSETS_DIR;
constexpr float kFrameSeconds = 0.02f;  // one fixed step per frame at the normal day speed
// Where the stress day is measured: as in the day-loop benchmark, late enough that walkers leave
// as fast as they arrive (from about 140 s on), with at least this many in use.
constexpr float kStressDaySeconds = 150.0f;
constexpr int32_t kStressWalkers = 8000;
constexpr int kFramesLimit = 20000;

// The game's configuration from the repository's assets (the catalogue is the game's own).
const GameConfig& Config() {
  static const GameConfig config = LoadGameConfig(kAssets);
  return config;
}

// A fresh data directory, removed with everything in it at the end.
class DataDir {
 public:
  DataDir() {
    std::string pattern = (fs::temp_directory_path() / "quillmark-bench-map-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot create a temporary data directory");
    path_ = pattern;
  }
  ~DataDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  DataDir(const DataDir&) = delete;
  DataDir& operator=(const DataDir&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// What a measured map is made of.
struct MapSetup {
  std::string sceneName;
  std::string entryID;
  MapID mapID;
  MapSceneData data;
  MapPresentation presentation;
  MapEntryConfigLibrarySO catalogue;  // a copy of the game's, or the stress scene's own
};

// A playable map as the game builds it: the game's settings, texts, sentences and input
// bindings, the stored user data in its own temporary data directory, and the scene built by
// BuildPlayableMapScene with the context the game passes. Driven frame by frame, no input.
class MapRig {
 public:
  MapRig(MapSetup setup, Viewport viewport)
      : setup_(std::move(setup)), preferences_(dir_.path() / "preferences.json"),
        localisation_(Localisation::LoadDirectory(kAssets / "lang"), preferences_),
        sentences_(LoadSentences(kAssets / "sentences.json")), input_(LoadGameInputBindings(kAssets / "input.json")),
        render_(drawables_) {
    const GameConfig& config = Config();
    SaveGameHelper::SetDataDirectory(dir_.path());
    SaveGameHelper::Init();
    userData_ = std::make_unique<UserDataManager>(setup_.catalogue, config.settings);
    userData_->Init();
    userData_->UpdateSelectedMapEntryID(setup_.entryID);
    userData_->UpdateSelectedMapID(setup_.mapID);
    InputControlsHelper::Init(&input_);
    engine_.pollInput = [this] { input_.Update(devices_); };
    engine_.time.fixedStep = config.settings.FixedStep;

    RegisterSpriteDrawings(drawables_);
    render_.settings.viewport = viewport;

    PlayableMapContext context;
    context.services.settings = &config.settings;
    context.services.catalogue = &setup_.catalogue;
    context.services.shopConfigs = &config.shopConfigs;
    context.services.influencerConfigs = &config.influencerConfigs;
    context.services.userData = userData_.get();
    context.userData = userData_.get();
    context.sentences = &sentences_;
    context.localisation = &localisation_;
    context.render = &render_.settings;
    context.pointer = &pointer_;
    context.escapePressed = [] { return false; };
    context.appEvents = &appEvents_;
    context.transitionToScene = [](const std::string&) {};
    context.presentation = setup_.presentation;
    Scene& scene = engine_.CreateScene(setup_.sceneName);
    built_ = BuildPlayableMapScene(scene, setup_.data, context);
    if (built_.map.game == nullptr || built_.ui == nullptr) {
      throw std::runtime_error(setup_.sceneName + " has no day loop or no interface");
    }
  }
  ~MapRig() {
    for (const auto& s : engine_.scenes()) s->DestroyAll();
    InputControlsHelper::Init(nullptr);
    SaveGameHelper::Exit();
  }
  MapRig(const MapRig&) = delete;
  MapRig& operator=(const MapRig&) = delete;

  void Frame() { engine_.Frame(kFrameSeconds); }
  void RunUntil(const std::function<bool()>& done, const std::string& what) {
    for (int i = 0; !done(); ++i) {
      if (i == kFramesLimit) throw std::runtime_error(setup_.sceneName + ": " + what + " never happened");
      Frame();
    }
  }

  // Until the map is set up, at night, and the interface listens.
  void SetUp() {
    RunUntil([this] { return ui().IsListening() && game().MapState() == MapStateEnum::AtNight; }, "the set-up");
  }
  // Closes any browser left open and waits for the interface to listen again.
  void FinishEditing() {
    if (ShopController* shop = ui().EditingShop()) game().StopEditingShop(*shop);
    if (InfluencerController* influencer = ui().EditingInfluencer()) game().StopEditingInfluencer(*influencer);
    RunUntil([this] { return ui().IsListening(); }, "listening after the night's actions");
  }
  // The play button, as the player presses it: the day starts at the normal speed.
  void StartDay() {
    ui().HandleInputPlay();
    if (game().MapState() != MapStateEnum::AtDay)
      throw std::runtime_error(setup_.sceneName + ": the day did not start");
  }

  int32_t WalkersInUse() const {
    const WalkerPool& pool = *built_.map.game->Pool();
    int32_t n = 0;
    const auto& walkers = pool.Walkers();
    for (int32_t i = 0; i <= pool.MaxInUseIndex(); ++i) n += walkers[static_cast<size_t>(i)]->IsInUse() ? 1 : 0;
    return n;
  }

  GameController& game() { return *built_.map.game; }
  GameUIController& ui() { return *built_.ui; }
  Engine& engine() { return engine_; }
  RenderSystem& render() { return render_; }
  const std::string& name() const { return setup_.sceneName; }
  // Where the world stands, for the benchmarks' label.
  std::string label;

 private:
  MapSetup setup_;
  DataDir dir_;
  Preferences preferences_;
  Localisation localisation_;
  SentenceLibrary sentences_;
  InputMap input_;
  InputDeviceState devices_;
  DrawableRegistry drawables_;
  RenderSystem render_;
  std::unique_ptr<UserDataManager> userData_;
  Engine engine_;
  PointerState pointer_;
  AppEvents appEvents_;
  BuiltPlayableMap built_;
};

// ---- MAP_000 ---------------------------------------------------------------------------------

int32_t ItemOfShopType(const ShopController& shop, ShopTypeEnum type) {
  const auto& configs = shop.ShopConfigs();
  for (size_t i = 0; i < configs.size(); ++i) {
    if (configs[i].ShopType == type) return static_cast<int32_t>(i);
  }
  return -1;
}

int32_t ItemOfInfluencerType(const InfluencerController& influencer, InfluencerTypeEnum type) {
  const auto& configs = influencer.InfluencerConfigs();
  for (size_t i = 0; i < configs.size(); ++i) {
    if (configs[i].InfluencerType == type) return static_cast<int32_t>(i);
  }
  return -1;
}

// One action of a plan's night, through the player's actions; throws when it does not take.
void PerformAction(MapRig& rig, const PlanAction& a) {
  GameController& game = rig.game();
  const std::string what = rig.name() + ": action " + a.doName + " " + std::to_string(a.id);
  if (a.IsShopAction()) {
    auto it =
        std::find_if(game.Shops().begin(), game.Shops().end(), [&](const ShopController* s) { return s->ID == a.id; });
    if (it == game.Shops().end()) throw std::runtime_error(what + ": no such shop");
    ShopController& shop = **it;
    const bool wasOpen = shop.IsOpen();
    const ShopTypeEnum wasType = shop.ShopType();
    const int32_t wasLevel = shop.ShopLevel();
    game.StartEditingShop(shop);
    game.AttemptInputBrowseShopItem(shop, ItemOfShopType(shop, a.shopType.value_or(shop.ShopType())));
    if (a.kind == PlanAction::Kind::BuyShop) {
      game.AttemptInputBuyShop(shop);
    } else if (a.kind == PlanAction::Kind::UpgradeShop) {
      game.AttemptInputUpgradeShop(shop);
    } else {
      game.AttemptInputExchangeShop(shop);
    }
    if (shop.IsOpen() == wasOpen && shop.ShopType() == wasType && shop.ShopLevel() == wasLevel) {
      throw std::runtime_error(what + " did not take");
    }
  } else {
    auto it = std::find_if(game.Influencers().begin(), game.Influencers().end(),
                           [&](const InfluencerController* i) { return i->ID == a.id; });
    if (it == game.Influencers().end()) throw std::runtime_error(what + ": no such influencer");
    InfluencerController& influencer = **it;
    const bool wasOpen = influencer.IsOpen();
    const InfluencerTypeEnum wasType = influencer.InfluencerType();
    game.StartEditingInfluencer(influencer);
    if (a.kind != PlanAction::Kind::DestroyInfluencer) {
      game.AttemptInputBrowseInfluencerItem(
          influencer, ItemOfInfluencerType(influencer, a.influencerType.value_or(influencer.InfluencerType())));
    }
    if (a.kind == PlanAction::Kind::BuyInfluencer) {
      game.AttemptInputBuyInfluencer(influencer);
    } else if (a.kind == PlanAction::Kind::ExchangeInfluencer) {
      game.AttemptInputExchangeInfluencer(influencer);
    } else {
      game.AttemptInputDestroyInfluencer(influencer);
    }
    if (influencer.IsOpen() == wasOpen && influencer.InfluencerType() == wasType) {
      throw std::runtime_error(what + " did not take");
    }
  }
  rig.FinishEditing();
}

MapSetup Map000Setup(const Plan& plan) {
  const GameConfig& config = Config();
  MapSetup setup;
  setup.sceneName = "MAP_000";
  setup.entryID = plan.entry;
  setup.mapID = plan.map;
  setup.data = LoadCheckedMapScene(config, setup.sceneName);
  setup.presentation = ReadMapPresentation(setup.data, (kAssets / "maps" / "MAP_000.json").string());
  setup.catalogue = config.catalogue;
  ValidatePlan(plan, setup.data, config.shopConfigs, config.influencerConfigs);
  return setup;
}

// MAP_000 M0 from its sample plan: the first night's actions bought, the day started at the
// normal speed and played to its middle (half the fixed steps the same day takes in a scout run
// played to its end).
std::unique_ptr<MapRig> MakeMap000(Viewport viewport) {
  const Plan plan = LoadPlan(kAssets / "plans" / "MAP_000_M0.json");
  if (plan.nights.empty()) throw std::runtime_error(plan.file + " has no night");
  auto playFirstNight = [&](MapRig& rig) {
    rig.SetUp();
    for (const PlanAction& a : plan.nights.front()) PerformAction(rig, a);
    rig.StartDay();
  };
  int32_t daySteps = 0;
  {
    MapRig scout(Map000Setup(plan), viewport);
    playFirstNight(scout);
    scout.RunUntil(
        [&] {
          daySteps = std::max(daySteps, scout.game().DayStepCount());
          return scout.game().MapState() != MapStateEnum::AtDay;
        },
        "the end of the first day");
  }
  auto rig = std::make_unique<MapRig>(Map000Setup(plan), viewport);
  playFirstNight(*rig);
  rig->RunUntil([&] { return rig->game().DayStepCount() >= daySteps / 2; }, "the middle of the first day");
  rig->label = "day 1, step " + std::to_string(rig->game().DayStepCount()) + " of " + std::to_string(daySteps);
  return rig;
}

// ---- The stress scene ------------------------------------------------------------------------

// The world rectangle that holds every path point and location, with a margin.
Rect MapExtent(const MapSceneData& data) { return MapSceneExtent(data, 2.0f); }

// The stress scene through a catalogue entry of its own (one milestone, one day, a goal never
// reached, money for everything), as the day-loop benchmark plays it. Its presentation is the
// default one, with a camera that shows the whole map on a 16:9 screen.
MapSetup StressSetup() {
  MapSetup setup;
  const fs::path file = fs::path(QM_BENCH_DATA_DIR) / "MAP_STRESS.json";
  setup.data = LoadMapScene(file);
  setup.sceneName = setup.data.scene;
  setup.entryID = "STRESS";
  setup.mapID = MapID("MAP_STRESS", MilestoneEnum::M0);

  auto milestone = std::make_shared<MapConfigSO>();
  milestone->MapID = setup.mapID;
  milestone->SceneName = setup.data.scene;
  milestone->DailyGoals = {1'000'000'000'000};
  milestone->StartingMoney = 1'000'000'000;
  milestone->StartingNbFreeShop = 0;
  milestone->AllowAwaitingAction = false;
  milestone->Continuable = true;
  auto entry = std::make_shared<MapEntryConfigSO>();
  entry->ID = setup.entryID;
  entry->_title = "Stress";
  entry->MilestonedMaps = {milestone};
  setup.catalogue._mapEntryConfigs = {entry};
  const std::vector<std::string> problems = CheckSceneAgainstCatalogue(setup.data, "MAP_STRESS.json", setup.catalogue);
  if (!problems.empty()) throw std::runtime_error(problems.front());

  setup.presentation = ReadMapPresentation(setup.data, file.string());
  const Rect extent = MapExtent(setup.data);
  const Vec2 centre = extent.center();
  const float aspect = Config().settings.CameraReferenceScreenRatio;
  MapViewData& view = setup.presentation.view;
  view.position = centre;
  view.size = std::max(extent.h * 0.5f, extent.w * 0.5f / aspect);
  view.boundsX = {centre.x, centre.x};
  view.boundsY = {centre.y, centre.y};
  return setup;
}

// Every shop location opened, cycling through the shop types, a quarter one level up and a
// quarter at their last level; every influencer location opened, cycling through the types;
// then the day played until it is crowded and level.
std::unique_ptr<MapRig> MakeStress(Viewport viewport) {
  auto rig = std::make_unique<MapRig>(StressSetup(), viewport);
  rig->SetUp();
  GameController& game = rig->game();
  const auto& shops = game.Shops();
  for (size_t i = 0; i < shops.size(); ++i) {
    ShopController& shop = *shops[i];
    game.StartEditingShop(shop);
    game.AttemptInputBrowseShopItem(shop, static_cast<int32_t>(i % shop.ShopConfigs().size()));
    game.AttemptInputBuyShop(shop);
    if (!shop.IsOpen()) throw std::runtime_error("stress shop " + std::to_string(shop.ID) + " did not open");
    const int upgrades = i % 4 == 1 ? 1 : (i % 4 == 3 ? 100 : 0);
    for (int u = 0; u < upgrades && shop.CanUpgrade(); ++u) {
      const int32_t level = shop.ShopLevel();
      game.StartEditingShop(shop);
      game.AttemptInputUpgradeShop(shop);
      if (shop.ShopLevel() == level)
        throw std::runtime_error("stress shop " + std::to_string(shop.ID) + " did not upgrade");
    }
    rig->FinishEditing();
  }
  const auto& influencers = game.Influencers();
  for (size_t i = 0; i < influencers.size(); ++i) {
    InfluencerController& influencer = *influencers[i];
    game.StartEditingInfluencer(influencer);
    game.AttemptInputBrowseInfluencerItem(influencer, static_cast<int32_t>(i % influencer.InfluencerConfigs().size()));
    game.AttemptInputBuyInfluencer(influencer);
    if (!influencer.IsOpen()) {
      throw std::runtime_error("stress influencer " + std::to_string(influencer.ID) + " did not open");
    }
    rig->FinishEditing();
  }
  rig->StartDay();
  const auto steps = static_cast<int32_t>(kStressDaySeconds / Config().settings.FixedStep);
  MapRig* r = rig.get();
  r->RunUntil(
      [r, steps] {
        if (r->game().MapState() != MapStateEnum::AtDay)
          throw std::runtime_error("the stress day ended during warm-up");
        return r->game().DayStepCount() >= steps && r->WalkersInUse() >= kStressWalkers;
      },
      "a crowded stress day");
  rig->label = "day 1, step " + std::to_string(rig->game().DayStepCount());
  return rig;
}

// ---- Worlds, pictures and the measurements ------------------------------------------------------

enum class MapKind { Map000, Stress };

// What the measurements share, made inside main's SDL context and released before it ends: the
// one world kept at a time (each has its own data directory, but the storage and the input
// helpers are process-wide), built at the reference resolution when first asked for, and one
// offscreen picture per size.
class Session {
 public:
  static Session*& Current() {
    static Session* session = nullptr;
    return session;
  }

  MapRig* World(benchmark::State& state, MapKind kind) {
    if (world_ && kind_ != kind) world_.reset();
    if (!world_) {
      try {
        const Viewport reference{1920, 1080};
        world_ = kind == MapKind::Map000 ? MakeMap000(reference) : MakeStress(reference);
        kind_ = kind;
      } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return nullptr;
      }
    }
    return world_.get();
  }

  Video& VideoOfSize(Viewport size) {
    std::unique_ptr<Video>& video = videos_[{size.width, size.height}];
    if (!video) {
      VideoOptions options;
      options.width = size.width;
      options.height = size.height;
      options.offscreen = true;
      video = std::make_unique<Video>(options);
    }
    return *video;
  }

 private:
  // Members go in reverse order: the world, whose renderer measures text with a picture's
  // fonts, before the pictures.
  std::map<std::pair<int32_t, int32_t>, std::unique_ptr<Video>> videos_;
  std::unique_ptr<MapRig> world_;
  MapKind kind_ = MapKind::Map000;
};

void Counters(benchmark::State& state, const DrawList& list, const MapRig& rig) {
  state.counters["frames_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["vertices"] = static_cast<double>(list.vertices().size());
  state.counters["triangles"] = static_cast<double>(list.indices().size() / 3);
  state.counters["texts"] = static_cast<double>(list.textRuns().size());
  state.counters["walkers"] = static_cast<double>(rig.WalkersInUse());
  state.SetLabel(rig.label);
}

void MeasureFrame(benchmark::State& state, MapKind kind, Viewport size, bool draw) {
  Session& session = *Session::Current();
  MapRig* rig = session.World(state, kind);
  if (rig == nullptr) return;
  Video& video = session.VideoOfSize(size);
  RenderSystem& render = rig->render();
  render.settings.viewport = video.viewport();
  render.SetTextMeasure(&video.fonts());
  DrawList list;
  // One frame first, untimed: the list's buffers and the text textures exist from then on.
  render.Build(rig->engine(), list);
  video.Draw(list, render.settings.camera.background);
  video.fonts().EndFrame();
  const size_t indices = list.indices().size();
  if (const char* dir = std::getenv("QM_BENCH_SCREENSHOT_DIR"); dir != nullptr && *dir != '\0') {
    const fs::path png =
        fs::path(dir) / (rig->name() + "_" + std::to_string(size.width) + "x" + std::to_string(size.height) + ".png");
    std::string error;
    if (!video.Screenshot(png, error)) {
      state.SkipWithError((png.string() + ": " + error).c_str());
      return;
    }
  }
  for (auto _ : state) {
    render.Build(rig->engine(), list);
    if (draw) {
      video.Draw(list, render.settings.camera.background);
      video.fonts().EndFrame();
    }
    benchmark::DoNotOptimize(list.vertices().data());
  }
  if (list.indices().size() != indices) {
    state.SkipWithError("the frame changed between iterations");
    return;
  }
  Counters(state, list, *rig);
}

void RegisterAll() {
  struct Map {
    const char* name;
    MapKind kind;
  };
  const Map maps[] = {{"Map000_Day", MapKind::Map000}, {"Stress_Day", MapKind::Stress}};
  const Viewport sizes[] = {{1280, 720}, {1920, 1080}};
  for (const Map& map : maps) {
    for (const Viewport size : sizes) {
      const std::string suffix = "/" + std::to_string(size.width) + "x" + std::to_string(size.height);
      for (const bool draw : {false, true}) {
        const std::string name = std::string("BM_") + map.name + (draw ? "_Frame" : "_Build") + suffix;
        const MapKind kind = map.kind;
        benchmark::internal::Benchmark* b = benchmark::RegisterBenchmark(
            name.c_str(), [kind, size, draw](benchmark::State& state) { MeasureFrame(state, kind, size, draw); });
        b->UseRealTime()->Unit(benchmark::kMillisecond);
        // A drawn stress frame takes most of a second: enough of them for a steady mean.
        if (draw) b->MinTime(map.kind == MapKind::Stress ? 4.0 : 2.0);
      }
    }
  }
}

}  // namespace
}  // namespace qm

int main(int argc, char** argv) {
  qm::DebugHelper::SetDevelopmentBuild(false);
  // The user data's forced messages stay quiet; warnings and errors still show.
  qm::LogSink::SetConsole([](qm::LogLevel level, std::string_view message) {
    if (level != qm::LogLevel::Message)
      std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
  });
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  {
    // No window: SDL's dummy drivers and the software renderer into pictures.
    qm::SdlContext sdl(qm::SdlOptions{.headless = true});
    qm::Session session;
    qm::Session::Current() = &session;
    qm::RegisterAll();
    benchmark::RunSpecifiedBenchmarks();
    qm::Session::Current() = nullptr;
  }
  benchmark::Shutdown();
  return 0;
}
