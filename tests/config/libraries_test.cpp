// Tests of the libraries: the sentence and cutscene rotations, the sprite library's names, and the
// loaders of the sentence and cutscene files.

#include "config/libraries.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/runtime/localisation.h"
#include "support/test_files.h"
#include "util/json_read.h"

namespace qm {
namespace {

using test::Edit;
using test::ErrorOf;
using test::TempDir;

const std::filesystem::path kAssets = QM_DEFAULT_ASSETS_DIR;

// A random source that always answers `start` and counts its calls.
struct FixedRandom {
  int32_t start;
  // The library is handed the functor as a temporary the test can't reach again, so the count
  // lives in the test's own variable. The pointer also lets the const call operator add to it.
  int* calls;
  int32_t operator()(int32_t count) const {
    ++*calls;
    // A library must not draw for an empty list, since no index would be valid; a count of 0 fails
    // the test that caused it.
    EXPECT_GE(count, 1);
    return start;
  }
};

// All three keys come from one stem and LongKey is the bare stem, so comparing LongKey is enough
// to tell which entry came back.
WinningSentence Winning(const std::string& n) { return {n, n + "_box", n + "_foot"}; }

TEST(SentenceLibrary, StartsAtTheRandomEntryThenCyclesInOrder) {
  SentenceData data;
  data.WinningSentences = {Winning("w0"), Winning("w1"), Winning("w2")};
  int calls = 0;
  // A start of 2 is the last of three entries, so the second call already has to wrap to index 0.
  SentenceLibrary lib(data, FixedRandom{2, &calls});
  std::vector<std::string> seen;
  for (int i = 0; i < 5; ++i) seen.push_back(lib.GetCurrentWinningSentence()->LongKey);
  EXPECT_EQ(seen, (std::vector<std::string>{"w2", "w0", "w1", "w2", "w0"}));
  EXPECT_EQ(calls, 1);  // random only on first use
}

TEST(SentenceLibrary, EachListRotatesOnItsOwn) {
  SentenceData data;
  data.WinningSentences = {Winning("w0"), Winning("w1")};
  // The lists have 2, 3, 2 and 4 entries. With different lengths, a position shared between lists
  // would soon give a wrong entry.
  data.WinContinuingSentences = {{"c0", "", "", "", ""}, {"c1", "", "", "", ""}, {"c2", "", "", "", ""}};
  data.LosingSentences = {{"l0", "", ""}, {"l1", "", ""}};
  data.LightSentenceKeys = {"k0", "k1", "k2", "k3"};
  int calls = 0;
  SentenceLibrary lib(data, FixedRandom{1, &calls});
  std::vector<std::string> seen;
  for (int i = 0; i < 3; ++i) {
    seen.push_back(lib.GetCurrentWinningSentence()->LongKey);
    seen.push_back(lib.GetCurrentWinContinuingSentence()->ShortKey);
    seen.push_back(lib.GetCurrentLosingSentence()->LongKey);
    seen.push_back(lib.GetCurrentLightSentenceKey());
  }
  // One row per round. All start at index 1; the lists of two then go 0, 1, the list of three goes
  // 2, 0, and the list of four goes 2, 3 without wrapping.
  EXPECT_EQ(seen, (std::vector<std::string>{"w1", "c1", "l1", "k1",  //
                                            "w0", "c2", "l0", "k2",  //
                                            "w1", "c0", "l1", "k3"}));
  // Twelve sentences were taken but each of the four lists drew its start just once.
  EXPECT_EQ(calls, 4);
}

TEST(SentenceLibrary, EmptyListsGiveNoSentence) {
  int calls = 0;
  SentenceLibrary lib(SentenceData{}, FixedRandom{0, &calls});
  EXPECT_EQ(lib.GetCurrentWinningSentence(), nullptr);
  EXPECT_EQ(lib.GetCurrentWinContinuingSentence(), nullptr);
  EXPECT_EQ(lib.GetCurrentLosingSentence(), nullptr);
  // This getter gives a string and not a pointer, so an empty key is its sign for no sentence.
  EXPECT_EQ(lib.GetCurrentLightSentenceKey(), "");
  EXPECT_EQ(calls, 0);
}

// With three entries, a start of -5 becomes index 0 and 99 becomes index 2, so a bad random source
// can't index outside a list.
TEST(Rotation, OutOfRangeRandomStartIsClamped) {
  struct Case {
    int32_t start;
    std::size_t first;
  } cases[] = {{-5, 0}, {0, 0}, {3, 2}, {99, 2}};
  for (const auto& c : cases) {
    Rotation r;
    // Position -1 marks a rotation that has not drawn its start yet; it is what makes the first
    // Next call the random source.
    EXPECT_EQ(r.position(), -1);
    const RandomIndex random = [&](int32_t) { return c.start; };
    EXPECT_EQ(r.Next(3, random), c.first) << c.start;
    // The source would answer the same start again, so moving on by one shows that the second call
    // does not draw. From index 2 this wraps: (2 + 1) % 3 = 0.
    EXPECT_EQ(r.Next(3, random), (c.first + 1) % 3) << c.start;
  }
}

TEST(Rotation, DefaultRandomStaysInRange) {
  const RandomIndex random = MakeRandomIndex();
  std::set<int32_t> seen;
  for (int i = 0; i < 200; ++i) {
    const int32_t v = random(4);
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 4);
    seen.insert(v);
    // A list of one entry leaves index 0 as the only answer.
    ASSERT_EQ(random(1), 0);
  }
  // Every value from 0 to 3 must turn up. If the draws are even, the chance that 200 of them miss
  // one is far too small to make the test flaky.
  EXPECT_EQ(seen.size(), 4u);
}

TEST(CutsceneLibrary, WinAndLostRotateSeparately) {
  CutsceneData data{{{"win0"}, {"win1"}}, {{"lost0"}, {"lost1"}, {"lost2"}}};
  int calls = 0;
  CutsceneLibrary lib(data, FixedRandom{1, &calls});
  std::vector<std::string> seen;
  for (int i = 0; i < 3; ++i) {
    seen.push_back(lib.GetCurrentCutscene(CutsceneTypeEnum::Win)->Template);
    seen.push_back(lib.GetCurrentCutscene(CutsceneTypeEnum::Lost)->Template);
  }
  // Win has two entries and runs 1, 0, 1; Lost has three and runs 1, 2, 0. The calls alternate, so
  // a shared position would mix the two up.
  EXPECT_EQ(seen, (std::vector<std::string>{"win1", "lost1", "win0", "lost2", "win1", "lost0"}));
  CutsceneLibrary empty(CutsceneData{}, FixedRandom{0, &calls});
  EXPECT_EQ(empty.GetCurrentCutscene(CutsceneTypeEnum::Lost), nullptr);
}

TEST(SpriteLibrary, OccupancyBoundsBelongToTheLowerBand) {
  struct Case {
    float rate;
    std::string_view sprite;
  } cases[] = {
      {0.0f, SpriteLibrary::kOccupancyLow},         {0.25f, SpriteLibrary::kOccupancyLow},
      {0.26f, SpriteLibrary::kOccupancyMediumLow},  {0.5f, SpriteLibrary::kOccupancyMediumLow},
      {0.51f, SpriteLibrary::kOccupancyMediumHigh}, {0.75f, SpriteLibrary::kOccupancyMediumHigh},
      {0.76f, SpriteLibrary::kOccupancyHigh},       {1.0f, SpriteLibrary::kOccupancyHigh},
      {-1.0f, SpriteLibrary::kOccupancyLow},
  };
  // The bands end at 0.25, 0.5 and 0.75, each bound included: 0.25 is still low and 0.26 is medium
  // low. A negative rate counts as low.
  for (const auto& c : cases) EXPECT_EQ(SpriteLibrary::GetOccupancySprite(c.rate), c.sprite) << c.rate;
}

TEST(SpriteLibrary, ShopIconsAndLevelBadges) {
  // The badge is an out parameter. Filling it beforehand shows that a call without a badge clears
  // it and does not leave the last shop's badge in place.
  std::optional<std::string_view> badge = "stale";
  EXPECT_EQ(SpriteLibrary::GetShopAndLevelIcon(ShopTypeEnum::Square, 0, badge), "ShopIcon_Square");
  EXPECT_EQ(badge, std::nullopt);
  EXPECT_EQ(SpriteLibrary::GetShopAndLevelIcon(ShopTypeEnum::Square, 2, badge), "ShopIcon_Square");
  EXPECT_EQ(badge, "ShopLevel_Square_2");
  EXPECT_EQ(SpriteLibrary::GetShopAndLevelIcon(ShopTypeEnum::Square, 4, badge), "ShopIcon_Square");
  EXPECT_EQ(badge, std::nullopt);  // past the last badge
  // The call before left the badge empty, so it is filled again to show that a type without an
  // icon clears it too.
  badge = "stale";
  EXPECT_EQ(SpriteLibrary::GetShopAndLevelIcon(ShopTypeEnum::None, 1, badge), std::nullopt);
  EXPECT_EQ(badge, std::nullopt);
  EXPECT_EQ(SpriteLibrary::GetShopIcon(ShopTypeEnum::None), std::nullopt);
  // A number that is none of the enum's types gives no icon, just as None does.
  EXPECT_EQ(SpriteLibrary::GetShopIcon(static_cast<ShopTypeEnum>(10)), std::nullopt);

  // Nine types, each with its own icon and three badges.
  std::set<std::string_view> names;
  for (const auto& [name, type] : EnumNames<ShopTypeEnum>()) {
    // None has no icon, and the dereference below needs one.
    if (type == ShopTypeEnum::None) continue;
    names.insert(*SpriteLibrary::GetShopIcon(type));
    for (int32_t level = 1; level < SpriteLibrary::kShopIconSlots; ++level) {
      std::optional<std::string_view> b;
      SpriteLibrary::GetShopAndLevelIcon(type, level, b);
      // This must stop the test and not just record a failure, because the next line dereferences
      // the badge.
      ASSERT_TRUE(b.has_value()) << name << " " << level;
      names.insert(*b);
    }
  }
  // One icon and three badges for each of nine types make 36 names. The set drops duplicates, so
  // two types sharing a picture would lower the count.
  EXPECT_EQ(names.size(), 9u * 4u);
}

TEST(SpriteLibrary, InfluencerAndEmitterPictures) {
  EXPECT_EQ(SpriteLibrary::GetInfluencerIcon(InfluencerTypeEnum::Credit), SpriteLibrary::kCreditInfluencerIcon);
  EXPECT_EQ(SpriteLibrary::GetInfluencerIcon(InfluencerTypeEnum::Sales), SpriteLibrary::kSalesInfluencerIcon);
  EXPECT_EQ(SpriteLibrary::GetInfluencerIcon(InfluencerTypeEnum::Brainwash), SpriteLibrary::kBrainwashInfluencerIcon);
  EXPECT_EQ(SpriteLibrary::GetInfluencerIcon(InfluencerTypeEnum::None), std::nullopt);
  EXPECT_EQ(SpriteLibrary::GetEmitterNumberSprite(EmitterTypeEnum::Unknown), std::nullopt);
  EXPECT_EQ(SpriteLibrary::GetEmitterNumberSprite(EmitterTypeEnum::A), "EmitterNumber_A");
  EXPECT_EQ(SpriteLibrary::GetEmitterNumberSprite(EmitterTypeEnum::D), "EmitterNumber_D");

  const auto all = SpriteLibrary::AllNames();
  EXPECT_EQ(std::set<std::string_view>(all.begin(), all.end()).size(), all.size());  // no name twice
  // The total is 56, of which 9 * 4 are the shop icons and badges counted in the test above.
  // Adding or removing a sprite name means changing this sum.
  EXPECT_EQ(all.size(), 16u + 9u * 4u + 4u);
}

// ---- Authored files ----------------------------------------------------------------------------

TEST(LibraryAssets, SentencesAndCutscenesLoadAndEveryKeyIsTranslated) {
  const SentenceData s = LoadSentences(kAssets / "sentences.json");
  // A rotation needs two entries or more to vary; with one, the same sentence would come up every
  // time.
  EXPECT_GE(s.WinningSentences.size(), 2u);
  EXPECT_GE(s.WinContinuingSentences.size(), 2u);
  EXPECT_GE(s.LosingSentences.size(), 2u);
  EXPECT_GE(s.LightSentenceKeys.size(), 2u);

  std::vector<std::string> keys = s.LightSentenceKeys;
  const auto addWinning = [&](const WinningSentence& w) { keys.insert(keys.end(), {w.LongKey, w.BoxKey, w.FootKey}); };
  // The tutorial's sentence stands outside the rotating list, so the loop over WinningSentences
  // would miss its keys.
  addWinning(s.TutorialWinningSentence);
  for (const auto& w : s.WinningSentences) addWinning(w);
  for (const auto& c : s.WinContinuingSentences) {
    keys.insert(keys.end(), {c.ShortKey, c.NextKey, c.SideKey, c.AcceptKey, c.RefuseKey});
  }
  for (const auto& l : s.LosingSentences) keys.insert(keys.end(), {l.LongKey, l.SideKey, l.TryAgainKey});

  for (const auto& table : Localisation::LoadDirectory(kAssets / "lang")) {
    // Each language table is checked for each key, and a failure names both. Only the term's
    // presence is tested, not its text.
    for (const auto& key : keys) EXPECT_TRUE(table.terms.contains(key)) << table.code << ": " << key;
  }

  const CutsceneData c = LoadCutscenes(kAssets / "cutscenes.json");
  // One cutscene of each kind is enough here, but with none the library would return null.
  EXPECT_FALSE(c.WinConfigs.empty());
  EXPECT_FALSE(c.LostConfigs.empty());
}

// Every value is different, so a field read from the wrong key shows. The malformed cases below
// replace exact fragments of this text, so a change to its wording or spacing must be made there
// as well.
constexpr const char* kSentences = R"({
  "tutorialWinningSentence": {"longKey": "t/l", "boxKey": "t/b", "footKey": "t/f"},
  "winningSentences": [{"longKey": "w/l", "boxKey": "w/b", "footKey": "w/f"}],
  "winContinuingSentences": [{"shortKey": "c/s", "nextKey": "c/n", "sideKey": "c/d", "acceptKey": "c/a", "refuseKey": "c/r"}],
  "losingSentences": [{"longKey": "l/l", "sideKey": "l/s", "tryAgainKey": "l/t"}],
  "lightSentenceKeys": ["k/0", "k/1"]
})";

TEST(LibraryFiles, SentencesReadAsWritten) {
  TempDir dir;
  const SentenceData s = LoadSentences(dir.Write("sentences.json", kSentences));
  EXPECT_EQ(s.TutorialWinningSentence.FootKey, "t/f");
  ASSERT_EQ(s.WinContinuingSentences.size(), 1u);
  EXPECT_EQ(s.WinContinuingSentences[0].RefuseKey, "c/r");
  EXPECT_EQ(s.LosingSentences[0].TryAgainKey, "l/t");
  EXPECT_EQ(s.LightSentenceKeys, (std::vector<std::string>{"k/0", "k/1"}));
}

TEST(LibraryFiles, MalformedSentencesNameFilePointerAndProblem) {
  struct Case {
    const char* from;
    const char* to;
    const char* message;  // after "<file>: "
  } cases[] = {
      {R"("footKey": "w/f")", R"("footKey": "w/f", "fotKey": "x")",
       "/winningSentences/0/fotKey: unknown key \"fotKey\""},
      {R"("refuseKey": "c/r")", R"("refuse": "c/r")", "/winContinuingSentences/0: missing key \"refuseKey\""},
      {R"("tryAgainKey": "l/t")", R"("tryAgainKey": "")", "/losingSentences/0/tryAgainKey: empty term key"},
      {R"(["k/0", "k/1"])", R"(["k/0", 1])", "/lightSentenceKeys/1: expected a string"},
      {R"("lightSentenceKeys")", R"("lightSentences")", "missing key \"lightSentenceKeys\""},
      {R"("winningSentences": [)", R"("winningSentences": {"a": [)", "line "},
  };
  // An unknown key or bad value is reported at its own pointer, a missing key at the object that
  // lacks it, with no pointer at the root. In the last case the added object takes in the later
  // lists and the final brace, leaving the root unclosed, so the error is a syntax error given by
  // line.
  for (const auto& c : cases) {
    TempDir dir;
    const auto file = dir.Write("sentences.json", Edit(kSentences, c.from, c.to));
    const std::string error = ErrorOf<json::DataError>([&] { LoadSentences(file); });
    // A search from the end limited to position 0 finds only a prefix, so the message must begin
    // with the file's path.
    EXPECT_EQ(error.rfind(file.string() + ": ", 0), 0u) << error;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.to << " -> " << error;
    // The message has to fit on one line, whatever the problem.
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  }
}

TEST(LibraryFiles, MalformedCutscenesNameFilePointerAndProblem) {
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {R"({"winConfigs": [{"template": "a"}]})", "missing key \"lostConfigs\""},
      {R"({"winConfigs": [{"template": ""}], "lostConfigs": []})", "/winConfigs/0/template: empty template name"},
      {R"({"winConfigs": [], "lostConfigs": [{"template": "a", "sound": "b"}]})",
       "/lostConfigs/0/sound: unknown key \"sound\""},
      {R"({"winConfigs": {}, "lostConfigs": []})", "/winConfigs: expected an array"},
  };
  // The cases cover both lists, so a fault in either must be reported under its own name: the
  // empty template under winConfigs, the unknown sound key under lostConfigs.
  for (const auto& c : cases) {
    TempDir dir;
    const auto file = dir.Write("cutscenes.json", c.text);
    const std::string error = ErrorOf<json::DataError>([&] { LoadCutscenes(file); });
    EXPECT_EQ(error.rfind(file.string() + ": ", 0), 0u) << error;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.text << " -> " << error;
  }
}

}  // namespace
}  // namespace qm
