// Cost of storing and reading the player's records: a 30-day session and a completion
// holding 30 bests (positions 0 to 29, each the run up to that day), as the binary form in
// memory and as a durable save to a file and a load from it.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "engine/runtime/log.h"
#include "persistence/records.h"
#include "persistence/save_game_helper.h"

namespace qm {
namespace {

// Sets both the session's length and the number of bests, so the session grows linearly with it
// and the completion quadratically.
constexpr int kDays = 30;

// Values depend on i alone, so each run encodes the same data. For i = 29 the day has index 30,
// money 2937, total 8250, debt 348 and nbFree 1.
SavedMapDay SessionDay(int i) {
  SavedMapDay d;
  d.index = i + 1;
  d.money = 100 * i + 37;
  d.total = 250 * i + 1000;
  d.debt = 12 * i;
  d.nbFree = i % 2;
  // Shop ids run from 1 to 6, types stay within 1 to 9 and upgrades within 0 to 2; with i = 29 and
  // s = 5 the type is 1 + 34 % 9 = 8.
  for (int s = 0; s < 6; ++s) d.shops.push_back({s + 1, 1 + (s + i) % 9, s % 3});
  d.infs = std::vector<SavedInf>{{1, 1}, {2, 2}};
  return d;
}

MCDay CompletionDay(int i) {
  const SavedMapDay s = SessionDay(i);
  // The trailing empty vector engages the optional infs, which the push_back through it below
  // relies on.
  MCDay d{s.index, s.money, s.total, s.debt, s.nbFree, {}, std::vector<MCInf>{}};
  for (const auto& shop : s.shops) d.shps.push_back({shop.id, shop.t, shop.up});
  for (const auto& inf : *s.infs) d.infs->push_back({inf.id, inf.t});
  return d;
}

StoredRecord Session() {
  SavedGameSessionV0 r;
  r.p = true;
  r.lastMap = SavedMap{std::string("MAP_000"), 1, {}};
  for (int i = 0; i < kDays; ++i) r.lastMap->days.push_back(SessionDay(i));
  return r;
}

StoredRecord Completion() {
  MCV0 r;
  r.rzt = 1;
  r.id = "MAP_000";
  r.m = 1;
  for (int k = 0; k < kDays; ++k) {
    MCBst best;
    // Best k holds k + 1 days, so 30 bests carry 30 * 31 / 2 = 465 days against the session's 30.
    for (int i = 0; i <= k; ++i) best.days.push_back(CompletionDay(i));
    r.bsts.push_back(std::move(best));
  }
  return r;
}

// Both records are built on the first call, whichever is asked for, and live until the process
// ends. The benchmarks call this before their timed loops, so building is not measured.
const StoredRecord& Record(int which) {
  static const StoredRecord session = Session();
  static const StoredRecord completion = Completion();
  return which == 0 ? session : completion;
}

// The 30 in these labels is literal and has to follow kDays.
const char* Name(int which) { return which == 0 ? "session_30_days" : "completion_30_bests"; }

void BM_Encode(benchmark::State& state) {
  const StoredRecord& record = Record(static_cast<int>(state.range(0)));
  size_t bytes = 0;
  for (auto _ : state) {
    auto out = ToBinary(record);
    bytes = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.SetLabel(Name(static_cast<int>(state.range(0))));
  state.counters["bytes"] = static_cast<double>(bytes);
}

void BM_Decode(benchmark::State& state) {
  const auto bytes = ToBinary(Record(static_cast<int>(state.range(0))));
  for (auto _ : state) {
    auto r = FromBinary(bytes);
    benchmark::DoNotOptimize(&r);
  }
  state.SetLabel(Name(static_cast<int>(state.range(0))));
  state.counters["bytes"] = static_cast<double>(bytes.size());
}

struct DataDir {
  std::filesystem::path path;
  DataDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quillmark-bench-XXXXXX").string();
    // mkdtemp overwrites the X's in place, so path is taken from pattern only afterwards.
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
    path = pattern;
    SaveGameHelper::SetDataDirectory(path);
    SaveGameHelper::Init();
  }
  ~DataDir() {
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path, ignored);
  }
};

// A save as the game makes it: binary form, temporary file, fsync, rename, directory fsync.
void BM_SaveToFile(benchmark::State& state) {
  DataDir dir;
  const StoredRecord& record = Record(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    // The file name never changes, so every save after the first replaces an existing file.
    if (!SaveGameHelper::Save(&record, SaveGameFormat::Binary, SaveGameContainer::File, "Bench.bin")) {
      state.SkipWithError("save failed");
      break;
    }
  }
  state.SetLabel(Name(static_cast<int>(state.range(0))));
}

void BM_LoadFromFile(benchmark::State& state) {
  DataDir dir;
  const int which = static_cast<int>(state.range(0));
  SaveGameHelper::Save(&Record(which), SaveGameFormat::Binary, SaveGameContainer::File, "Bench.bin");
  for (auto _ : state) {
    auto r = SaveGameHelper::LoadAny(SaveGameFormat::Binary, SaveGameContainer::File, "Bench.bin",
                                     which == 0 ? "SavedGameSessionV0" : "MCV0");
    if (!r) {
      state.SkipWithError("load failed");
      break;
    }
    benchmark::DoNotOptimize(&r);
  }
  state.SetLabel(Name(which));
}

// Arg arrives as state.range(0): 0 picks the session, 1 the completion.
BENCHMARK(BM_Encode)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Decode)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveToFile)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadFromFile)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qm

int main(int argc, char** argv) {
  qm::DebugHelper::SetDevelopmentBuild(false);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
