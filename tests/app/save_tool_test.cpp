// quillmark-save: the real program on stored records in a temporary directory.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include "support/run_program.h"
#include "support/test_files.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "persistence/records.h"

namespace qm {
namespace {

using test::TempDir;

using ::testing::HasSubstr;
using ::testing::StartsWith;
namespace fs = std::filesystem;

using Result = test::ProgramRun;

// Runs the real program with its output captured in files.
Result RunTool(const TempDir& dir, const std::vector<std::string>& args) {
  return test::RunProgram(dir, "quillmark-save", args);
}

// Copies the whole byte range, zero bytes included, so that ToBinary's result can be written with
// TempDir::Write and compared with what ReadFile returns.
std::string AsText(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// One filled record of each kind, in an order the tests rely on: index 0 is the SavedGameDataV0, 1
// the session and 2 the MCV0. Other tests pick records by these indexes and look for the values
// set here, so a change of order or value must be carried over to them.
std::vector<StoredRecord> Samples() {
  SavedGameDataV0 data;
  data.rzt = 1;
  data.intro = true;
  data.manualIndex = 4;
  data.idMotM = "MAP_003";
  data.mMotM = 1;

  SavedGameSessionV0 session;
  session.p = true;
  SavedMap map;
  map.id = "MAP_000";
  map.m = 2;
  SavedMapDay day;
  day.index = 0;
  day.money = 5'000'000'000;  // beyond 32 bits
  day.total = 40;
  // A negative amount, so the round trip also covers the sign.
  day.debt = -3;
  day.shops = {{1, 2, 1}};
  day.infs = std::vector<SavedInf>{{4, 1}};
  map.days = {day};
  session.lastMap = map;

  MCV0 completion;
  completion.id = "MAP_000";
  completion.m = 3;
  MCBst best;
  best.days = {MCDay{0, 10, 20, 0, 1, {{1, 0, 0}}, std::nullopt}};
  // One position left at its defaults and one holding a single day: the summary test expects these
  // to be counted as "2 best positions of which 1 held", with a longest best of 1 day.
  completion.bsts = {MCBst{}, best};
  return {data, session, completion};
}

// Takes each sample from JSON to binary with write, back to JSON with dump, and through check. The
// library's own ToJson, ToBinary and FromJson supply the expected values, so the tool must agree
// with them exactly.
TEST(SaveTool, WriteDumpAndCheckEveryKind) {
  TempDir dir;
  for (const StoredRecord& record : Samples()) {
    // The kind name serves as the file stem, as the argument of write and as the start of the line
    // check prints.
    const std::string kind(KindName(record));
    SCOPED_TRACE(kind);
    const fs::path in = dir.Write(kind + ".json", ToJson(record));
    const fs::path bin = dir.path() / (kind + ".bin");

    const Result written = RunTool(dir, {"write", kind, in.string(), bin.string()});
    ASSERT_EQ(written.status, 0) << written.err;
    EXPECT_EQ(test::ReadFile(bin), AsText(ToBinary(record)));

    const Result dumped = RunTool(dir, {"dump", bin.string()});
    ASSERT_EQ(dumped.status, 0) << dumped.err;
    EXPECT_EQ(dumped.out, ToJson(record) + "\n");
    EXPECT_EQ(FromJson(kind, dumped.out), record);

    const Result checked = RunTool(dir, {"check", bin.string()});
    ASSERT_EQ(checked.status, 0) << checked.err;
    EXPECT_THAT(checked.out, StartsWith(kind + " version 0: "));
    // The first newline must also be the last character. For empty output both sides would be
    // npos, so it is the StartsWith expectation above that rules that out.
    EXPECT_EQ(checked.out.find('\n'), checked.out.size() - 1) << "one line";
    EXPECT_EQ(checked.err, "");
  }
}

TEST(SaveTool, SummariesNameTheMainContents) {
  TempDir dir;
  const auto samples = Samples();
  struct Case {
    std::size_t sample;
    std::vector<std::string> pieces;
  };
  const std::vector<Case> cases = {
      {0, {"reset 1", "manual index 4", "MAP_003 M1"}},
      {1, {"quit while playing yes", "MAP_000 M2", "1 day", "money 5000000000", "1 influencer"}},
      {2, {"MAP_000 M3", "2 best positions of which 1 held", "longest best 1 day"}},
  };
  for (const Case& c : cases) {
    // Every case overwrites the same r.bin. Its name says nothing of the kind, so check has to
    // learn the kind from the bytes.
    const fs::path bin = dir.Write("r.bin", AsText(ToBinary(samples[c.sample])));
    const Result r = RunTool(dir, {"check", bin.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    for (const std::string& piece : c.pieces) EXPECT_THAT(r.out, HasSubstr(piece));
  }
}

// Bad input: exit status 2 and one message naming the file and what is wrong with it.
TEST(SaveTool, BadInputIsReportedWithTheFileAndTheReason) {
  TempDir dir;
  const std::string good = AsText(ToBinary(Samples()[0]));
  std::string otherClass = good;  // a well-formed stream whose record is none of ours
  // Both names are 15 characters long, so every other byte of the stream keeps its place and only
  // the name differs. If the name were not found, replace would throw.
  otherClass.replace(otherClass.find("SavedGameDataV0"), 15, "SavedGameDataX0");
  SavedGameDataV0 future;
  future.v = 1;
  struct Case {
    const char* what;
    std::string bytes;
    const char* reason;  // a piece of the message, when it is ours to word
  };
  const std::vector<Case> cases = {
      {"not a stream", "hello, this is text", ""},
      {"empty", "", "empty"},
      {"truncated", good.substr(0, good.size() - 9), ""},
      {"cut in the header", good.substr(0, 5), ""},
      {"wrong record kind", otherClass, ""},
      {"unknown version", AsText(ToBinary(future)), "unknown version 1"},
  };
  for (const Case& c : cases) {
    for (const char* command : {"dump", "check"}) {
      SCOPED_TRACE(std::string(c.what) + " " + command);
      // The space in the name shows that the path arrives as one argument and is printed whole.
      const fs::path file = dir.Write("bad input.bin", c.bytes);
      const Result r = RunTool(dir, {command, file.string()});
      EXPECT_EQ(r.status, 2);
      EXPECT_EQ(r.out, "");
      EXPECT_THAT(r.err, StartsWith("quillmark-save: " + file.string() + ": "));
      // The length compared against is the prefix plus a newline, so a message that stops after
      // the file name fails.
      EXPECT_GT(r.err.size(), ("quillmark-save: " + file.string() + ": \n").size()) << "a reason is given";
      EXPECT_THAT(r.err, HasSubstr(c.reason));
    }
  }
  const Result missing = RunTool(dir, {"dump", (dir.path() / "missing.bin").string()});
  EXPECT_EQ(missing.status, 2);
  EXPECT_THAT(missing.err, HasSubstr("missing.bin: cannot open"));
}

TEST(SaveTool, WriteRefusesBadJsonAndLeavesTheOutputAlone) {
  TempDir dir;
  // The output exists beforehand with known content, which shows whether a refused write truncated
  // or replaced it.
  const fs::path out = dir.Write("out.bin", "previous");
  SavedGameDataV0 future;
  future.v = 1;
  struct Case {
    const char* what;
    std::string kind;
    std::string json;
  };
  const std::vector<Case> cases = {
      {"not JSON", "MCV0", "{ nope"},
      {"a record of another kind", "MCV0", ToJson(Samples()[1])},
      {"unknown version", "SavedGameDataV0", ToJson(future)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path in = dir.Write("in.json", c.json);
    const Result r = RunTool(dir, {"write", c.kind, in.string(), out.string()});
    EXPECT_EQ(r.status, 2);
    // The message must name the JSON input, not the output file.
    EXPECT_THAT(r.err, StartsWith("quillmark-save: " + in.string() + ": "));
    EXPECT_EQ(test::ReadFile(out), "previous");
  }
}

TEST(SaveTool, UsageErrorsExitWithTwo) {
  TempDir dir;
  const fs::path in = dir.Write("in.json", "{}");
  // In order: no command, an unknown one, dump without a file, check with two files, write without
  // an output, and write with an unknown kind. The last has a readable input and a full argument
  // list, so only the kind can be refused.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"frobnicate"},
      {"dump"},
      {"check", "a", "b"},
      {"write", "MCV0", in.string()},
      {"write", "SavedGame", in.string(), (dir.path() / "o.bin").string()}};
  for (const auto& args : cases) {
    SCOPED_TRACE(::testing::PrintToString(args));
    const Result r = RunTool(dir, args);
    EXPECT_EQ(r.status, 2);
    EXPECT_THAT(r.err, HasSubstr("usage: quillmark-save"));
  }
  // Only the last case names o.bin, so the kind has to be refused before the output is created.
  EXPECT_FALSE(fs::exists(dir.path() / "o.bin"));
}

}  // namespace
}  // namespace qm
