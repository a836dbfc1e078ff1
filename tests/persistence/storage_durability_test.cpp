// Save storage under failure: a write that fails at any step, a full disk and a process killed
// in the middle of saving all leave the previous record loadable.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/runtime/preferences.h"
#include "persistence/save_game_helper.h"
#include "storage_test_support.h"

namespace qm {
namespace {

using storage_test::Entries;
using storage_test::LogCapture;
using storage_test::SampleSession;
using storage_test::TempDir;
using ::testing::UnorderedElementsAre;
namespace fs = std::filesystem;

constexpr SaveGameFormat kFormats[] = {SaveGameFormat::Binary, SaveGameFormat::JSON};

class StorageDurability : public storage_test::StorageTest {
 protected:
  StorageDurability() : StorageTest("prefs/preferences.txt") {}
  static void FailAt(std::string stage) {
    SaveGameHelper::SetWriteFaultForTests([stage](std::string_view s) { return s == stage; });
  }
};

// The steps before the rename: the old file is untouched and the temporary one is removed.
TEST_F(StorageDurability, FailureBeforeTheRenameKeepsThePreviousFile) {
  const StoredRecord previous = SampleSession(2, 1);
  const StoredRecord next = SampleSession(30, 2);
  for (const char* stage : {"create", "write", "fsync", "rename"}) {
    for (SaveGameFormat f : kFormats) {
      SCOPED_TRACE(std::string(stage) + (f == SaveGameFormat::Binary ? " Binary" : " JSON"));
      SaveGameHelper::SetWriteFaultForTests(nullptr);
      ASSERT_TRUE(SaveGameHelper::Save(&previous, f, SaveGameContainer::File, "SavedGameSession.bin"));
      FailAt(stage);
      log_.Clear();
      EXPECT_FALSE(SaveGameHelper::Save(&next, f, SaveGameContainer::File, "SavedGameSession.bin"));
      EXPECT_TRUE(log_.Has(LogLevel::Exception, {"cannot save", "SavedGameSession.bin", "injected failure"}))
          << log_.Text();
      SaveGameHelper::SetWriteFaultForTests(nullptr);
      EXPECT_EQ(SaveGameHelper::Load<SavedGameSessionV0>(f, SaveGameContainer::File, "SavedGameSession.bin"),
                SampleSession(2, 1));
      EXPECT_THAT(Entries(data_), UnorderedElementsAre("SavedGameSession.bin"));
    }
  }
}

// Once the rename is done the new record is in place; a failing directory sync only means it
// may not yet be on disk, which Save reports.
TEST_F(StorageDurability, FailingDirectorySyncIsReportedWithTheNewRecordInPlace) {
  const StoredRecord previous = SampleSession(2, 1);
  const StoredRecord next = SampleSession(3, 2);
  ASSERT_TRUE(SaveGameHelper::Save(&previous, SaveGameFormat::Binary, SaveGameContainer::File, "S.bin"));
  FailAt("sync-directory");
  EXPECT_FALSE(SaveGameHelper::Save(&next, SaveGameFormat::Binary, SaveGameContainer::File, "S.bin"));
  EXPECT_TRUE(log_.Has(LogLevel::Exception, {"cannot sync the directory"})) << log_.Text();
  SaveGameHelper::SetWriteFaultForTests(nullptr);
  EXPECT_EQ(SaveGameHelper::Load<SavedGameSessionV0>(SaveGameFormat::Binary, SaveGameContainer::File, "S.bin"),
            SampleSession(3, 2));
}

TEST_F(StorageDurability, FailedPreferencesFlushKeepsThePreviousValueInMemoryAndOnDisk) {
  const StoredRecord previous = SampleSession(2, 1);
  const StoredRecord next = SampleSession(5, 2);
  for (const char* stage : {"create", "write", "fsync", "rename"}) {
    SCOPED_TRACE(stage);
    SaveGameHelper::SetWriteFaultForTests(nullptr);
    ASSERT_TRUE(
        SaveGameHelper::Save(&previous, SaveGameFormat::Binary, SaveGameContainer::PreferencesStore, "Session"));
    FailAt(stage);
    log_.Clear();
    EXPECT_FALSE(SaveGameHelper::Save(&next, SaveGameFormat::Binary, SaveGameContainer::PreferencesStore, "Session"));
    EXPECT_TRUE(log_.Has(LogLevel::Error, {"(Preferences) cannot write", "injected failure"})) << log_.Text();
    SaveGameHelper::SetWriteFaultForTests(nullptr);
    EXPECT_EQ(SaveGameHelper::Load<SavedGameSessionV0>(SaveGameFormat::Binary, SaveGameContainer::PreferencesStore,
                                                       "Session"),
              SampleSession(2, 1));
    Preferences fromDisk(preferences_.file());
    EXPECT_EQ(fromDisk.GetString("Session"), preferences_.GetString("Session"));
  }
}

// What a full disk does to a save, in a child process (the tmpfs mount lives in its own mount
// namespace and disappears with it). The child prints what it found on the pipe; "unavailable"
// means it could not mount a small file system here.
std::string SaveUntilTheDiskIsFull(const fs::path& mountPoint) {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return "no pipe";
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(pipeFds[0]);
    const auto report = [&](const std::string& text, int status) {
      [[maybe_unused]] const auto n = ::write(pipeFds[1], text.data(), text.size());
      ::_exit(status);
    };
    LogSink::SetConsole(nullptr);
    bool inNamespace = ::unshare(CLONE_NEWNS) == 0;
    if (!inNamespace) {  // not privileged: become root of a user namespace of our own
      const uid_t uid = ::getuid();
      const gid_t gid = ::getgid();
      if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0) {
        std::ofstream("/proc/self/setgroups") << "deny";
        std::ofstream("/proc/self/uid_map") << "0 " << uid << " 1";
        std::ofstream("/proc/self/gid_map") << "0 " << gid << " 1";
        inNamespace = true;
      }
    }
    if (!inNamespace || ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=64k") != 0) {
      report("unavailable", 0);
    }
    SaveGameHelper::SetDataDirectory(mountPoint);
    int lastGood = 0;
    for (int days = 1; days < 5000; days += 4) {
      const StoredRecord session = SampleSession(days, days);
      if (!SaveGameHelper::Save(&session, SaveGameFormat::Binary, SaveGameContainer::File, "SavedGameSession.bin"))
        break;
      lastGood = days;
    }
    if (lastGood == 0) report("the first save already failed", 0);
    const auto loaded = SaveGameHelper::Load<SavedGameSessionV0>(SaveGameFormat::Binary, SaveGameContainer::File,
                                                                 "SavedGameSession.bin");
    if (!loaded) report("the last good record does not load", 0);
    if (!(*loaded == SampleSession(lastGood, lastGood))) report("the loaded record is not the last good one", 0);
    std::string names;
    for (const auto& e : fs::directory_iterator(mountPoint)) names += e.path().filename().string() + ";";
    if (names != "SavedGameSession.bin;") report("the full disk holds " + names, 0);
    // The space the failed temporary file took is free again: a small record fits.
    const StoredRecord small = SampleSession(1, 1);
    if (!SaveGameHelper::Save(&small, SaveGameFormat::Binary, SaveGameContainer::File, "SavedGameSession.bin")) {
      report("a small record no longer fits", 0);
    }
    report("ok after " + std::to_string(lastGood) + " days", 0);
  }
  ::close(pipeFds[1]);
  std::string text;
  char buffer[256];
  ssize_t n;
  while ((n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(n));
  ::close(pipeFds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!WIFEXITED(status)) return "the child died: " + text;
  return text;
}

TEST_F(StorageDurability, FullDiskLeavesTheLastGoodRecordLoadable) {
  const fs::path mountPoint = dir_.path() / "small";
  fs::create_directories(mountPoint);
  const std::string result = SaveUntilTheDiskIsFull(mountPoint);
  if (result != "unavailable") {
    std::printf("note: full 64 KiB tmpfs: %s\n", result.c_str());
    EXPECT_THAT(result, ::testing::StartsWith("ok after ")) << result;
    return;
  }
  // No small file system can be mounted here (no privilege for a mount namespace): a full disk
  // is imitated by the write step failing halfway with "no space left on device".
  std::printf("note: no tmpfs could be mounted; the full disk is imitated by an injected write error\n");
  const StoredRecord previous = SampleSession(2, 1);
  const StoredRecord next = SampleSession(400, 2);
  ASSERT_TRUE(SaveGameHelper::Save(&previous, SaveGameFormat::Binary, SaveGameContainer::File, "SavedGameSession.bin"));
  FailAt("write");
  EXPECT_FALSE(SaveGameHelper::Save(&next, SaveGameFormat::Binary, SaveGameContainer::File, "SavedGameSession.bin"));
  EXPECT_TRUE(log_.Has(LogLevel::Exception, {"No space left on device"})) << log_.Text();
  SaveGameHelper::SetWriteFaultForTests(nullptr);
  EXPECT_EQ(
      SaveGameHelper::Load<SavedGameSessionV0>(SaveGameFormat::Binary, SaveGameContainer::File, "SavedGameSession.bin"),
      SampleSession(2, 1));
  EXPECT_THAT(Entries(data_), UnorderedElementsAre("SavedGameSession.bin"));
}

// A child process saves versions 1..N of the session over and over and is killed at a random
// moment; whatever the moment, the record on disk is one complete version. (A killed
// process is what this shows; surviving a power cut also needs the fsync calls, which the
// write-step tests above cover.)
TEST_F(StorageDurability, ProcessKilledWhileSavingLeavesOneCompleteVersion) {
  constexpr int kVersions = 50;
  const auto version = [](int i) { return SampleSession(1 + i % 17, i); };  // sizes go up and down
  const StoredRecord first = version(0);
  ASSERT_TRUE(SaveGameHelper::Save(&first, SaveGameFormat::Binary, SaveGameContainer::File, "SavedGameSession.bin"));

  std::mt19937 random(20240611u);
  std::uniform_int_distribution<int> delayMicros(0, 40000);
  std::set<int64_t> seen;
  for (int round = 0; round < 30; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      LogSink::SetConsole(nullptr);
      for (int i = 1;; i = i % kVersions + 1) {  // until it is killed
        const StoredRecord r = version(i);
        SaveGameHelper::Save(&r, SaveGameFormat::Binary, SaveGameContainer::File, "SavedGameSession.bin");
      }
    }
    std::this_thread::sleep_for(std::chrono::microseconds(delayMicros(random)));
    ::kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status));

    log_.Clear();
    const auto loaded = SaveGameHelper::Load<SavedGameSessionV0>(SaveGameFormat::Binary, SaveGameContainer::File,
                                                                 "SavedGameSession.bin");
    ASSERT_TRUE(loaded.has_value()) << log_.Text();
    const int64_t marker = loaded->lastMap->days.at(0).money;
    ASSERT_GE(marker, 0);
    ASSERT_LE(marker, kVersions);
    EXPECT_EQ(*loaded, version(static_cast<int>(marker)));
    seen.insert(marker);
  }
  EXPECT_GT(seen.size(), 1u) << "the children were killed before they saved anything";
  // A temporary file a killed save left behind does not get in the way of the next one.
  const StoredRecord last = version(7);
  ASSERT_TRUE(SaveGameHelper::Save(&last, SaveGameFormat::Binary, SaveGameContainer::File, "SavedGameSession.bin"));
  EXPECT_THAT(Entries(data_), UnorderedElementsAre("SavedGameSession.bin"));
}

}  // namespace
}  // namespace qm
