// Tests of the log file: what it appends, when it writes, its name, and cutting it once it is
// large.

#include "services/crash_reporter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "config/configs.h"
#include "engine/runtime/log.h"
#include "persistence/save_game_helper.h"
#include "services/log_capture.h"
#include "services/registries.h"
#include "support/test_files.h"

namespace qm {
namespace {

// Logs through DebugHelper and compares the whole file a CrashReporter leaves with text built by
// Entry. The fixture points the save data at a temporary directory, and most reporters get Now as
// their clock, so the expected text is exact to the byte. The strip cases first write a file of a
// chosen line count and size, log one more warning, and check whether the first half of the lines
// is gone. Data directory, build flag and settings are shared static state, so the fixture sets
// them before a test body builds a reporter.
constexpr const char* kNow = "12/24/2026 18:30:05";
std::string Now() { return kNow; }
// An entry takes three lines in the file: type with message, time, and an empty one. The strip
// cases rely on that when they take 3 off linesAtCheck, so a message must not hold a newline.
std::string Entry(const std::string& type, const std::string& message) {
  return type + ": " + message + "\n" + kNow + "\n\n";
}

class CrashReporterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SaveGameHelper::SetDataDirectory(dir.path());
    DebugHelper::SetDevelopmentBuild(true);
    // Stripping needs published settings: the case that withdraws them keeps its file whole.
    ConfigAssetsManager::Settings = &settings;
  }
  void TearDown() override {
    ConfigAssetsManager::Clear();
    // The strip cases turn this flag off, and being static it would carry over into later tests.
    DebugHelper::SetDevelopmentBuild(true);
  }

  test::TempDir dir;
  SettingsSO settings;
  test::LogCapture capture;
};

TEST_F(CrashReporterTest, AppendsEveryMessageWithItsTypeAndTime) {
  CrashReporter reporter(true, "log.log", Now);
  EXPECT_EQ(reporter.LogFilePath(), dir.path() / "log.log");
  DebugHelper::Log("hello");
  DebugHelper::LogWarning("careful");
  DebugHelper::LogError("broken");
  DebugHelper::LogException("thrown");
  EXPECT_EQ(test::ReadFile(dir.path() / "log.log"), Entry("Log", "hello") + Entry("Warning", "careful") +
                                                        Entry("Error", "broken") + Entry("Exception", "thrown"));
}

TEST_F(CrashReporterTest, WritesOnlyWhileItExistsAndLoggingToFileIsOn) {
  {
    CrashReporter reporter(true, "game.log", Now);
    DebugHelper::Log("kept");
  }
  // The inner scope has destroyed the reporter, so this line must leave game.log as it was.
  DebugHelper::Log("after the reporter is gone");
  EXPECT_EQ(test::ReadFile(dir.path() / "game.log"), Entry("Log", "kept"));

  CrashReporter off(false, "off.log", Now);
  DebugHelper::LogError("not in a file");
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "off.log"));
}

TEST_F(CrashReporterTest, DefaultFileNameAndClock) {
  CrashReporter reporter(true);
  EXPECT_EQ(reporter.LogFilePath().filename(), "log.log");
  DebugHelper::Log("x");
  const std::string text = test::ReadFile(dir.path() / "log.log");
  // "Log: x\nMM/dd/yyyy HH:mm:ss\n\n"
  ASSERT_EQ(text.size(), std::string("Log: x\n").size() + 19 + 2) << text;
  // "Log: x" and its newline fill indexes 0 to 6, so the month is at 7 and 8 and the slashes at 9
  // and 12.
  EXPECT_EQ(text.substr(9, 1), "/");
  EXPECT_EQ(text.substr(12, 1), "/");
}

struct StripCase {
  const char* name;
  std::size_t linesAtCheck;  // after the new entry (3 lines) is appended
  std::uintmax_t bytesAtCheck;
  bool settingsPublished;
  std::optional<std::size_t> removed;  // none: the file is left as it is
};

class CrashReporterStripTest : public CrashReporterTest, public ::testing::WithParamInterface<StripCase> {};

TEST_P(CrashReporterStripTest, RemovesTheFirstHalfOfTheLinesOnceTheFileIsLarge) {
  const StripCase& c = GetParam();
  if (!c.settingsPublished) ConfigAssetsManager::Settings = nullptr;
  const std::string entry = Entry("Warning", "trigger");
  const std::size_t earlierLines = c.linesAtCheck - 3;
  // Earlier lines "L1 …", "L2", …; the first one is padded to reach the size at the check.
  std::vector<std::string> lines;
  std::size_t size = entry.size();
  for (std::size_t i = 1; i <= earlierLines; ++i) {
    lines.push_back("L" + std::to_string(i));
    size += lines.back().size() + 1;
  }
  // The sizes are unsigned: a case too small for its lines would wrap round in the subtraction
  // below and ask for a huge padding.
  ASSERT_LE(size, c.bytesAtCheck);
  // For seven lines and 50001 bytes, the entry's 38 bytes and four short lines of 3 make 50, so
  // 49951 characters of padding go on L1.
  lines[0] += std::string(c.bytesAtCheck - size, 'x');
  std::string before;
  for (const auto& l : lines) before += l + "\n";
  dir.Write("log.log", before);
  ASSERT_EQ(before.size() + entry.size(), c.bytesAtCheck);

  DebugHelper::SetDevelopmentBuild(false);  // the stripping line is written in every build
  CrashReporter reporter(true, "log.log", Now);
  DebugHelper::LogWarning("trigger");

  const std::string after = test::ReadFile(dir.path() / "log.log");
  if (!c.removed) {
    EXPECT_EQ(after, before + entry);
    // The single captured line is the warning itself; a strip would have logged a second.
    EXPECT_EQ(capture.lines().size(), 1u);
    return;
  }
  std::vector<std::string> all = lines;
  // The entry as the three lines it adds, so that removed can index old and new lines alike.
  all.insert(all.end(), {"Warning: trigger", kNow, ""});
  std::string kept;
  for (std::size_t i = *c.removed; i < all.size(); ++i) kept += all[i] + "\n";
  const std::string stripped = "Stripped log file (removed " + std::to_string(*c.removed) + " lines)";
  // The report of the strip is itself logged, so it ends up in the file as an entry after the kept
  // lines.
  EXPECT_EQ(after, kept + Entry("Log", stripped));
  EXPECT_EQ(capture.lines().back(), (test::LogLine{LogLevel::Message, stripped}));
}

// The limit lies between 50000 bytes, which are kept, and 50001. Odd line counts show how the half
// is rounded, to the nearest even number: 7 lines lose 4 and 11 lose 6, but 5 lose 2 and 9 lose 4.
INSTANTIATE_TEST_SUITE_P(Cases, CrashReporterStripTest,
                         ::testing::Values(StripCase{"SevenLinesLoseFour", 7, 50001, true, 4},
                                           StripCase{"OneByteShortIsKept", 7, 50000, true, std::nullopt},
                                           StripCase{"WithoutPublishedSettingsIsKept", 7, 60000, false, std::nullopt},
                                           StripCase{"SixLinesLoseThree", 6, 50001, true, 3},
                                           StripCase{"FiveLinesLoseTwo", 5, 50001, true, 2},
                                           StripCase{"ElevenLinesLoseSix", 11, 80000, true, 6},
                                           StripCase{"NineLinesLoseFour", 9, 50001, true, 4}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace qm
