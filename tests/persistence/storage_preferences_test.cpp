// The preferences store: values survive a flush and a reload exactly, and a damaged file loads
// as no preferences with a warning instead of half-read values.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/runtime/preferences.h"
#include "storage_test_support.h"

namespace qm {
namespace {

using storage_test::Entries;
using storage_test::LogCapture;
using storage_test::ReadFile;
using storage_test::TempDir;
using storage_test::WriteFile;
using ::testing::UnorderedElementsAre;
namespace fs = std::filesystem;

// Checks Preferences by what reaches the disk: most tests set values, flush, then build a second
// Preferences on the same path and compare what it reads. Written() supplies the small known file
// that several tests reload, change or damage. The log is checked beside the values, because a
// load can give an empty store either silently (no file) or with a warning (damaged file). Write
// failures are injected through a hook that lives outside the fixture, so it is cleared after each
// test.
class StoragePreferences : public ::testing::Test {
 protected:
  void TearDown() override { SetFileWriteFaultForTests(nullptr); }
  // A file with a few values of each type, flushed.
  fs::path Written() {
    Preferences p(file_);
    p.SetInt("volume", 7);
    p.SetFloat("zoom", 0.75f);
    p.SetString("language", "fr");
    // EXPECT rather than ASSERT, because a gtest ASSERT can only be used in a function returning
    // void.
    EXPECT_TRUE(p.Flush());
    return file_;
  }

  // Must stay declared before file_, whose initialiser calls dir_.path(); members are initialised
  // in declaration order.
  TempDir dir_;
  fs::path file_ = dir_.path() / "Preferences.txt";
  LogCapture log_;
};

TEST_F(StoragePreferences, ValuesComeBackExactlyAfterAFlush) {
  // The last key is given an explicit length of 6 because a plain literal would end at its NUL.
  const std::vector<std::string> keys = {
      "plain", "with space", "100%", "", "line\nbreak", "tab\t", "\xc3\xa9t\xc3\xa9", std::string("nul\0in", 6)};
  // With 8 keys and 6 floats the index wraps: keys 6 and 7 use 0.1f and -0.0f again.
  const std::vector<float> floats = {
      0.1f, -0.0f, 1e-45f, std::numeric_limits<float>::max(), -3.25f, std::numeric_limits<float>::infinity()};
  const std::vector<int32_t> ints = {0, -1, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()};
  {
    Preferences p(file_);
    for (std::size_t i = 0; i < keys.size(); ++i) {
      // A key holds one value of one type, so the prefixes s, f and i keep the three values of
      // each key apart. The empty key is stored as the bare prefix.
      p.SetString("s" + keys[i], keys[i] + " % value\r\n");
      p.SetFloat("f" + keys[i], floats[i % floats.size()]);
      p.SetInt("i" + keys[i], ints[i % ints.size()]);
    }
    p.SetString("empty", "");
    ASSERT_TRUE(p.Flush());
  }
  Preferences back(file_);
  for (std::size_t i = 0; i < keys.size(); ++i) {
    SCOPED_TRACE(::testing::PrintToString(keys[i]));
    EXPECT_EQ(back.GetString("s" + keys[i], "missing"), keys[i] + " % value\r\n");
    const float f = back.GetFloat("f" + keys[i], 99.0f);
    // -0.0f compares equal to 0.0f, so a lost sign would pass the equality check below.
    EXPECT_EQ(std::signbit(f), std::signbit(floats[i % floats.size()]));
    EXPECT_EQ(f, floats[i % floats.size()]);
    EXPECT_EQ(back.GetInt("i" + keys[i], 99), ints[i % ints.size()]);
  }
  // HasKey tells a stored empty string from an absent key.
  EXPECT_TRUE(back.HasKey("empty"));
  EXPECT_EQ(back.GetString("empty", "missing"), "");
  EXPECT_EQ(log_.Text(), "");
}

TEST_F(StoragePreferences, GettersGiveTheDefaultForAbsentKeysAndOtherTypes) {
  Preferences p(Written());
  // Types are not converted: the stored float 0.75 is not cut to 0 for GetInt, nor is the int 7
  // widened for GetFloat.
  EXPECT_EQ(p.GetInt("zoom", -5), -5);
  EXPECT_EQ(p.GetFloat("volume", 2.5f), 2.5f);
  EXPECT_EQ(p.GetString("volume", "d"), "d");
  EXPECT_EQ(p.GetInt("nothing", 4), 4);
  EXPECT_EQ(p.Find("nothing"), std::nullopt);
  EXPECT_EQ(p.Find("volume"), Preferences::Value(int32_t{7}));
  p.SetString("volume", "loud");  // a key holds one value of one type
  EXPECT_EQ(p.GetInt("volume", -1), -1);
  EXPECT_EQ(p.GetString("volume"), "loud");
}

TEST_F(StoragePreferences, DeletionsAreFlushedToo) {
  Preferences p(Written());
  p.DeleteKey("zoom");
  p.DeleteKey("never there");
  ASSERT_TRUE(p.Flush());
  Preferences afterDelete(file_);
  EXPECT_FALSE(afterDelete.HasKey("zoom"));
  EXPECT_TRUE(afterDelete.HasKey("volume"));
  afterDelete.DeleteAll();
  ASSERT_TRUE(afterDelete.Flush());
  Preferences afterDeleteAll(file_);
  EXPECT_FALSE(afterDeleteAll.HasKey("volume"));
  EXPECT_FALSE(afterDeleteAll.HasKey("language"));
}

TEST_F(StoragePreferences, MissingFileIsEmptyWithoutWarning) {
  Preferences p(dir_.path() / "none" / "Preferences.txt");
  EXPECT_FALSE(p.HasKey("volume"));
  EXPECT_EQ(log_.Text(), "");
  p.SetInt("volume", 1);
  ASSERT_TRUE(p.Flush());  // the directory is made
  EXPECT_EQ(Preferences(p.file()).GetInt("volume"), 1);
}

TEST_F(StoragePreferences, DamagedFileLoadsAsEmptyWithAWarning) {
  // All cases are derived from a file that loads, so each differs from a good one only by its own
  // damage.
  const std::string good = ReadFile(Written());
  std::string flipped = good;
  flipped[flipped.find("fr")] = 'e';  // a changed value
  std::string bigger = good;
  bigger.replace(bigger.find("7"), 1, "8");
  struct Case {
    const char* what;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"empty", ""},
      {"cut short", good.substr(0, good.size() / 2)},
      {"last line cut", good.substr(0, good.size() - 3)},
      {"altered value", flipped},
      {"altered number", bigger},
      {"garbage", "\x01\x02 not preferences \xff\n"},
      {"another file", "{\"volume\": 7}\n"},
      {"header only", good.substr(0, good.find('\n') + 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Replaces the good file that the previous round flushed at its end.
    WriteFile(file_, c.text);
    log_.Clear();
    Preferences p(file_);
    // Both keys must be gone, even where the damage touches only one value or the tail.
    EXPECT_FALSE(p.HasKey("volume"));
    EXPECT_FALSE(p.HasKey("language"));
    EXPECT_TRUE(log_.Has(LogLevel::Warning, {"(Preferences)", file_.string(), "damaged"})) << log_.Text();
    // It can be written afresh.
    p.SetInt("volume", 3);
    ASSERT_TRUE(p.Flush());
    EXPECT_EQ(Preferences(file_).GetInt("volume"), 3);
  }
}

TEST_F(StoragePreferences, FailedFlushLeavesThePreviousFile) {
  const std::string before = ReadFile(Written());
  for (const char* stage : {"create", "write", "fsync", "rename"}) {
    SCOPED_TRACE(stage);
    // The hook is given the name of each stage and returns true to make that stage fail.
    SetFileWriteFaultForTests([stage](std::string_view s) { return s == stage; });
    Preferences p(file_);
    p.SetInt("volume", 11);
    log_.Clear();
    EXPECT_FALSE(p.Flush());
    EXPECT_TRUE(log_.Has(LogLevel::Error, {"(Preferences) cannot write", file_.string()})) << log_.Text();
    // Cleared before the checks, so that they run without an injected fault.
    SetFileWriteFaultForTests(nullptr);
    // The value 11 stays in memory only; the old bytes are untouched, and the directory listing
    // below shows no temporary file left over.
    EXPECT_EQ(ReadFile(file_), before);
    EXPECT_EQ(Preferences(file_).GetInt("volume"), 7);
    EXPECT_THAT(Entries(dir_.path()), UnorderedElementsAre("Preferences.txt"));
  }
}

}  // namespace
}  // namespace qm
