#pragma once
// Helpers for the completion and user data tests: day snapshots and runs, a small catalogue,
// a temporary data directory that the storage helper writes into, and a log recorder.

#include <filesystem>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "config/catalogue.h"
#include "engine/runtime/log.h"
#include "persistence/save_game_helper.h"
#include "simulation/day_history.h"

namespace qm::test {

namespace fs = std::filesystem;

// A snapshot after `dayIndex` days with that total money (money in hand = total / 2).
inline MapDay Day(int32_t dayIndex, int64_t totalMoney, std::vector<ShopModel> shops = {},
                  std::vector<InfluencerModel> influencers = {}) {
  return std::make_shared<const MapDayModel>(dayIndex, totalMoney / 2, totalMoney, dayIndex * 3, 1, std::move(shops),
                                             std::move(influencers));
}

// A run from day 1 whose days reach these total amounts.
inline std::vector<MapDay> RunOf(const std::vector<int64_t>& totals) {
  std::vector<MapDay> run;
  for (size_t i = 0; i < totals.size(); ++i) run.push_back(Day(static_cast<int32_t>(i) + 1, totals[i]));
  return run;
}

inline std::vector<int64_t> Totals(const std::vector<MapDay>& days) {
  std::vector<int64_t> totals;
  for (const MapDay& d : days) totals.push_back(d->CurrentTotalMoney);
  return totals;
}

inline std::shared_ptr<const MapConfigSO> Milestone(const std::string& id, MilestoneEnum m, int64_t goal) {
  auto config = std::make_shared<MapConfigSO>();
  config->MapID = MapID(id, m);
  config->SceneName = id;
  config->DailyGoals = {goal / 2, goal};
  return config;
}

// Entries "E0", "E1", ... each with milestones M0 and M1 of map "MAP_<i>" (goals 100 and 200).
inline MapEntryConfigLibrarySO Catalogue(int entries) {
  MapEntryConfigLibrarySO catalogue;
  for (int i = 0; i < entries; ++i) {
    auto entry = std::make_shared<MapEntryConfigSO>();
    entry->ID = "E" + std::to_string(i);
    entry->MilestonedMaps = {Milestone("MAP_" + std::to_string(i), MilestoneEnum::M0, 100),
                             Milestone("MAP_" + std::to_string(i), MilestoneEnum::M1, 200)};
    catalogue._mapEntryConfigs.push_back(entry);
  }
  return catalogue;
}

inline std::shared_ptr<const MapOfTheMomentConfigSO> MapOfTheMoment(const std::string& entryID, const std::string& id) {
  auto motm = std::make_shared<MapOfTheMomentConfigSO>();
  motm->EntryID = entryID;
  motm->MapConfig = Milestone(id, MilestoneEnum::M0, 300);
  return motm;
}

// A fresh data directory for the storage helper, removed afterwards.
class DataDir {
 public:
  DataDir() {
    std::random_device random;
    path_ = fs::temp_directory_path() / ("quillmark-user-data-" + std::to_string(random()));
    fs::create_directories(path_);
    SaveGameHelper::SetDataDirectory(path_);
    SaveGameHelper::Init();
  }
  ~DataDir() {
    SaveGameHelper::Exit();
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  DataDir(const DataDir&) = delete;
  DataDir& operator=(const DataDir&) = delete;
  const fs::path& path() const { return path_; }
  std::set<std::string> Files() const {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(path_)) names.insert(e.path().filename().string());
    return names;
  }
  bool Has(const std::string& name) const { return fs::exists(path_ / name); }

 private:
  fs::path path_;
};

// Every line written to the log while it lives, development-build lines included.
class LogRecorder {
 public:
  LogRecorder() : wasDevelopment_(DebugHelper::IsDevelopmentBuild()) {
    DebugHelper::SetDevelopmentBuild(true);
    token_ = LogSink::AddListener([this](LogLevel level, std::string_view line) {
      lines.emplace_back(line);
      levels.push_back(level);
    });
  }
  ~LogRecorder() {
    LogSink::RemoveListener(token_);
    DebugHelper::SetDevelopmentBuild(wasDevelopment_);
  }
  LogRecorder(const LogRecorder&) = delete;
  LogRecorder& operator=(const LogRecorder&) = delete;
  bool Has(std::string_view line) const {
    for (const auto& l : lines) {
      if (l == line) return true;
    }
    return false;
  }
  int Count(std::string_view line) const {
    int n = 0;
    for (const auto& l : lines) n += l == line ? 1 : 0;
    return n;
  }
  std::vector<std::string> lines;
  std::vector<LogLevel> levels;

 private:
  int token_ = 0;
  bool wasDevelopment_ = true;
};

}  // namespace qm::test
