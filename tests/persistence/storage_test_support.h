#pragma once
// Shared pieces of the storage tests: a temporary data directory, a captured log and sample
// records of the three kinds.

#include "support/test_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/runtime/log.h"
#include "engine/runtime/preferences.h"
#include "persistence/records.h"
#include "persistence/save_game_helper.h"

namespace qm {

// Failure messages show records as their JSON text.
[[maybe_unused]] static void PrintTo(const SavedGameDataV0& r, std::ostream* os) { *os << ToJson(r); }
[[maybe_unused]] static void PrintTo(const SavedGameSessionV0& r, std::ostream* os) { *os << ToJson(r); }
[[maybe_unused]] static void PrintTo(const MCV0& r, std::ostream* os) { *os << ToJson(r); }

namespace storage_test {

namespace fs = std::filesystem;

using TempDir = test::TempDir;

inline std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void WriteFile(const fs::path& file, std::string_view bytes) {
  std::ofstream(file, std::ios::binary | std::ios::trunc)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string AsText(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// The names in a directory.
inline std::set<std::string> Entries(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

// Everything written to the log while it lives; the console is silent meanwhile.
class LogCapture {
 public:
  struct Line {
    LogLevel level;
    std::string text;
  };
  LogCapture() {
    LogSink::SetConsole(nullptr);
    token_ = LogSink::AddListener([this](LogLevel level, std::string_view text) {
      lines_.push_back({level, std::string(text)});
    });
  }
  ~LogCapture() {
    LogSink::RemoveListener(token_);
    LogSink::SetConsole([](LogLevel, std::string_view text) {
      std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
    });
  }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<Line>& lines() const { return lines_; }
  void Clear() { lines_.clear(); }
  // Whether a line of that level contains every one of the pieces.
  bool Has(LogLevel level, std::initializer_list<std::string_view> pieces) const {
    for (const Line& l : lines_) {
      if (l.level != level) continue;
      bool all = true;
      for (std::string_view p : pieces) all = all && l.text.find(p) != std::string::npos;
      if (all) return true;
    }
    return false;
  }
  bool HasAny(std::string_view piece) const {
    for (const Line& l : lines_) {
      if (l.text.find(piece) != std::string::npos) return true;
    }
    return false;
  }
  std::string Text() const {
    std::string all;
    for (const Line& l : lines_) all += l.text + "\n";
    return all;
  }

 private:
  int token_ = 0;
  std::vector<Line> lines_;
};

// A data directory for the storage helper and a preferences store, in a fresh temporary
// directory; write faults are cleared after each test.
class StorageTest : public ::testing::Test {
 protected:
  explicit StorageTest(const char* preferencesFile = "data/preferences.txt")
      : preferences_(dir_.path() / preferencesFile) {}
  void SetUp() override {
    fs::create_directories(data_);
    SaveGameHelper::SetDataDirectory(data_);
    SaveGameHelper::SetPreferences(&preferences_);
  }
  void TearDown() override {
    SaveGameHelper::SetWriteFaultForTests(nullptr);
    SaveGameHelper::SetPreferences(nullptr);
  }

  TempDir dir_;
  fs::path data_ = dir_.path() / "data";
  Preferences preferences_;
  LogCapture log_;
};

inline SavedGameDataV0 SampleData(int32_t manualIndex = 3) {
  SavedGameDataV0 r;
  r.rzt = 2;
  r.intro = true;
  r.manualIndex = manualIndex;
  r.askR = false;
  r.nbAskR = 1;
  r.idMotM = "MAP_004";
  r.mMotM = 2;
  r.notifMotM = true;
  return r;
}

// A session whose last played map has `days` days; `marker` makes versions of it distinct.
inline SavedGameSessionV0 SampleSession(int days = 3, int64_t marker = 120) {
  SavedGameSessionV0 r;
  r.p = true;
  SavedMap map;
  map.id = "MAP_001";
  map.m = 1;
  for (int i = 0; i < days; ++i) {
    SavedMapDay d;
    d.index = i;
    d.money = marker + i;
    d.total = 300 + 10 * int64_t{i};
    d.debt = i % 2 == 0 ? 0 : -25;
    d.nbFree = 1;
    d.shops = {{1, 2, 0}, {2, 0, 1}, {3, 4, 2}};
    if (i > 0) d.infs = std::vector<SavedInf>{{1, 1}};
    map.days.push_back(std::move(d));
  }
  r.lastMap = std::move(map);
  return r;
}

inline MCV0 SampleCompletion() {
  MCV0 r;
  r.rzt = 1;
  r.id = "MAP_002";
  r.m = 2;
  MCBst best;
  for (int i = 0; i < 3; ++i) {
    MCDay d;
    d.id = i;
    d.mon = 50 + i;
    d.tot = 900 + i;
    d.dbt = 0;
    d.nbF = 2;
    d.shps = {{1, 3, 1}};
    d.infs = std::vector<MCInf>{};
    best.days.push_back(std::move(d));
  }
  r.bsts = {MCBst{}, MCBst{}, std::move(best)};
  return r;
}

}  // namespace storage_test
}  // namespace qm
