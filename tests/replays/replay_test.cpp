// Replays: whole runs of the real quillmark-sim whose output is pinned by its SHA-256. Each
// file of tests/data/replays is one run (see the README there): the plan, the scenes and
// catalogue entries it adds to the game's assets, events the output must show (so that a
// replay keeps covering what it was written for), and the digest of the output. A day that
// plays out differently after a change that should not touch the simulation fails here.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/sha256.h"
#include "support/test_files.h"

namespace qm {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;
using test::TempDir;

const fs::path kReplays = fs::path(QM_TEST_DATA_DIR) / "replays";
const fs::path kSource = QM_SOURCE_DIR;

std::vector<fs::path> ReplayFiles() {
  std::vector<fs::path> files;
  std::error_code ignored;
  for (const auto& e : fs::directory_iterator(kReplays, ignored)) {
    if (e.is_regular_file() && e.path().extension() == ".json") files.push_back(e.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// A file named in a replay: relative to the repository.
Json ReadJsonFile(const fs::path& file) {
  std::ifstream in(file);
  if (!in) throw std::runtime_error(file.string() + ": cannot read");
  return Json::parse(in);
}

// An object given in place, or the name of a file that holds it.
Json InPlaceOrFile(const Json& value) {
  return value.is_string() ? ReadJsonFile(kSource / value.get<std::string>()) : value;
}

struct Replay {
  Json plan;
  Json scenes = Json::object();           // scene name -> scene
  Json catalogueEntries = Json::array();  // added after the game's entries
  Json expect = Json::array();            // events, each matched by some output line
  std::string sha256;
};

Replay ReadReplay(const fs::path& file) {
  const Json json = ReadJsonFile(file);
  static const std::set<std::string> kKeys = {"about", "plan", "scenes", "catalogueEntries", "expect", "sha256"};
  for (const auto& [key, value] : json.items()) {
    if (kKeys.count(key) == 0) throw std::runtime_error(file.string() + ": /" + key + ": unknown key");
  }
  Replay replay;
  replay.plan = InPlaceOrFile(json.at("plan"));
  if (json.contains("scenes")) {
    for (const auto& [name, scene] : json.at("scenes").items()) replay.scenes[name] = InPlaceOrFile(scene);
  }
  if (json.contains("catalogueEntries")) replay.catalogueEntries = json.at("catalogueEntries");
  if (json.contains("expect")) replay.expect = json.at("expect");
  replay.sha256 = json.at("sha256").get<std::string>();
  return replay;
}

// Writes the new digest over the old one in the replay file, leaving the rest of it as it is.
void UpdateDigest(const fs::path& file, const std::string& from, const std::string& to) {
  std::string text = test::ReadFile(file);
  const std::string key = "\"sha256\": \"" + from + "\"";
  const size_t at = text.find(key);
  ASSERT_NE(at, std::string::npos) << file << ": write the digest as " << key;
  ASSERT_EQ(text.find(key, at + 1), std::string::npos) << file << ": the digest appears twice";
  text.replace(at, key.size(), "\"sha256\": \"" + to + "\"");
  std::ofstream(file, std::ios::binary) << text;
}

// Whether an output event shows what `expected` asks: every key of it with the same value,
// nested objects likewise, and {"min": N} for a number of at least N.
bool Shows(const Json& event, const Json& expected) {
  if (!expected.is_object()) return event == expected;
  if (expected.size() == 1 && expected.contains("min")) {
    return event.is_number() && event.get<double>() >= expected.at("min").get<double>();
  }
  if (!event.is_object()) return false;
  for (const auto& [key, value] : expected.items()) {
    if (!event.contains(key) || !Shows(event.at(key), value)) return false;
  }
  return true;
}

class ReplayTest : public ::testing::TestWithParam<fs::path> {};

TEST_P(ReplayTest, OutputHasItsDigest) {
  const fs::path& file = GetParam();
  Replay replay;
  try {
    replay = ReadReplay(file);
  } catch (const std::exception& e) {
    FAIL() << file << ": " << e.what();
  }

  const TempDir dir;
  std::vector<std::string> arguments;
  if (!replay.scenes.empty() || !replay.catalogueEntries.empty()) {
    // The game's assets with the replay's scenes and catalogue entries added.
    const fs::path assets = dir.path() / "assets";
    fs::copy(QM_DEFAULT_ASSETS_DIR, assets, fs::copy_options::recursive);
    for (const auto& [name, scene] : replay.scenes.items()) {
      std::ofstream(assets / "maps" / (name + ".json")) << scene.dump(1);
    }
    Json catalogue = ReadJsonFile(assets / "catalogue.json");
    for (const Json& entry : replay.catalogueEntries) catalogue.at("entries").push_back(entry);
    std::ofstream(assets / "catalogue.json") << catalogue.dump(1);
    arguments = {"--assets", assets.string()};
  }
  arguments.push_back(dir.Write("plan.json", replay.plan.dump(1)).string());

  const test::ProgramRun run = test::RunProgram(dir, "quillmark-sim", arguments);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");

  std::istringstream lines(run.out);
  std::vector<Json> events;
  for (std::string line; std::getline(lines, line);) events.push_back(Json::parse(line, nullptr, false));
  for (const Json& expected : replay.expect) {
    bool seen = false;
    for (const Json& event : events) seen = seen || Shows(event, expected);
    EXPECT_TRUE(seen) << "no output line shows " << expected.dump();
  }

  const std::string digest = test::Sha256Hex(run.out);
  if (digest == replay.sha256) return;
  const char* update = std::getenv("QM_UPDATE_REPLAYS");
  if (update != nullptr && std::string(update) == "1") {
    UpdateDigest(file, replay.sha256, digest);
    std::cout << file.string() << ": digest updated to " << digest << "\n";
    return;
  }
  ADD_FAILURE() << file.string() << ": the output changed (sha256 " << digest << ", pinned " << replay.sha256
                << "); after an intended change, rerun with QM_UPDATE_REPLAYS=1. The output:\n"
                << run.out;
}

std::string TestName(const ::testing::TestParamInfo<fs::path>& info) {
  std::string name = info.param.stem().string();
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Replays, ReplayTest, ::testing::ValuesIn(ReplayFiles()), TestName);

TEST(Replays, TheFolderHasReplays) { EXPECT_FALSE(ReplayFiles().empty()) << kReplays; }

// The digest itself, on the standard's test vectors and on inputs that cross block edges.
TEST(Sha256, MatchesTheStandardsVectors) {
  const struct {
    std::string input;
    const char* digest;
  } cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmno"
       "ijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu",
       "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
      {std::string(1'000'000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
      // The padding fits the last block, just fits, or needs one more.
      {std::string(55, 'x'), "d5e285683cd4efc02d021a5c62014694958901005d6f71e89e0989fac77e4072"},
      {std::string(56, 'x'), "04c26261370ee7541549d16dee320c723e3fd14671e66a099afe0a377c16888e"},
      {std::string(63, 'x'), "75220b47218278e656f2013bb8f0c455a25eaf01e86c64924e9d48d89776d6f2"},
      {std::string(64, 'x'), "7ce100971f64e7001e8fe5a51973ecdfe1ced42befe7ee8d5fd6219506b5393c"},
      {std::string(65, 'x'), "9537c5fdf120482f7d58d25e9ed583f52c02b4e304ea814db1633ad565aed7e9"},
      {std::string(119, 'x'), "000b48d4edf0fa7bee3c6236ecd2785baa5db4eeb8bb54341b029e0d9fa5fb0c"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input.substr(0, 20));
    EXPECT_EQ(test::Sha256Hex(c.input), c.digest);
  }
  // Fed in pieces, the same digest.
  test::Sha256 pieces;
  for (int i = 0; i < 1000; ++i) pieces.Add(std::string(1000, 'a'));
  EXPECT_EQ(pieces.Hex(), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

}  // namespace
}  // namespace qm
