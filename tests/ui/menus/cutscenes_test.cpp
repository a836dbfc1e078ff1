// The won and lost cutscenes: the rotation of the cutscene manager, the muting of a cutscene's
// sources when sound is off, each shipped template played from the real assets to its end on
// real time with its sounds reaching the audio, its idle loop, and bad sequence files refused
// with their names.

#include "ui/menus/cutscenes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/runtime/engine.h"
#include "engine/runtime/preferences.h"
#include "engine/sequence/sequence_player.h"
#include "engine/ui/ui.h"
#include "presentation/audio_library.h"
#include "presentation/audio_source.h"
#include "presentation/fake_audio.h"
#include "presentation/sound_manager.h"
#include "services/registries.h"
#include "support/test_files.h"
#include "ui/menus/cutscene_templates.h"
#include "util/json_read.h"

namespace qm {
namespace {

namespace fs = std::filesystem;
using test::FakeAudio;
using test::TempDir;

// Tests only read from here; the bad-file test copies the sequence files into a temporary
// directory before it spoils one.
const fs::path kAssets = QM_DEFAULT_ASSETS_DIR;
// One frame of simulated time. Tolerances below are given in it: 2 * kFrame allows 0.04 s.
constexpr float kFrame = 0.02f;

// A RandomIndex that always answers `start` and counts how often it is asked.
struct FixedRandom {
  int32_t start;
  // Points at a counter owned by the test: the functor is handed over as a temporary, and its call
  // operator is const, so the count has to live outside it.
  int* calls;
  int32_t operator()(int32_t count) const {
    ++*calls;
    // Fails the test if a random start is ever drawn from an empty list. The manager built on
    // empty data at the end of the next test relies on this check.
    EXPECT_GE(count, 1);
    return start;
  }
};

// The manager tests look at a template's name alone and never instantiate it, so the build
// function can be empty.
Template Named(std::string name) {
  return Template{std::move(name), [](SceneObject&) {}, true};
}

// ---- Rotation ----------------------------------------------------------------------------------

TEST(CutsceneManager, EachTypeStartsAtARandomConfigThenCyclesInOrder) {
  struct Case {
    const char* name;
    std::vector<std::string> win, lost;
    int32_t start;
    CutsceneTypeEnum asked;
    std::vector<std::string> expected;
  };
  // The random start gives the first index and each later request adds one, wrapping at the end:
  // with three configs and start 2 the indices run 2, 0, 1, 2, 0. The unused type also gets
  // configs, of another count in some cases, so a rotation over the wrong list would show.
  const Case cases[] = {
      {"three configs from 2", {"w0", "w1", "w2"}, {"l0"}, 2, CutsceneTypeEnum::Win, {"w2", "w0", "w1", "w2", "w0"}},
      {"from 0", {"w0", "w1"}, {"l0"}, 0, CutsceneTypeEnum::Win, {"w0", "w1", "w0", "w1"}},
      {"one config is always the same", {"w0", "w1"}, {"l0"}, 0, CutsceneTypeEnum::Lost, {"l0", "l0", "l0"}},
      {"lost from 1", {"w0"}, {"l0", "l1", "l2"}, 1, CutsceneTypeEnum::Lost, {"l1", "l2", "l0", "l1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TemplateLibrary templates;
    CutsceneData data;
    for (const auto& n : c.win) {
      data.WinConfigs.push_back({n});
      templates.Register(Named(n));
    }
    for (const auto& n : c.lost) {
      data.LostConfigs.push_back({n});
      templates.Register(Named(n));
    }
    int calls = 0;
    CutsceneLibrary library(data, FixedRandom{c.start, &calls});
    CutsceneManager manager(library, templates);
    std::vector<std::string> seen;
    for (size_t i = 0; i < c.expected.size(); ++i) {
      const Template* t = manager.GetCutsceneTemplate(c.asked);
      // Stops the test here, since the next line dereferences the result.
      ASSERT_NE(t, nullptr);
      seen.push_back(t->name);
    }
    EXPECT_EQ(seen, c.expected);
    // Both types have configs in each case but one is asked for, so a count of 1 also proves that
    // no start is drawn for the type nobody requested.
    EXPECT_EQ(calls, 1) << "the random start is drawn once per type";
  }
}

TEST(CutsceneManager, TypesRotateApartAndUnknownTypesOrTemplatesGiveNone) {
  TemplateLibrary templates;
  // "ghost" is left out on purpose: the data below lists it as the second lost config, but no
  // template has that name.
  for (const char* n : {"w0", "w1", "l0", "l1"}) templates.Register(Named(n));
  CutsceneData data{{{"w0"}, {"w1"}}, {{"l0"}, {"ghost"}, {"l1"}}};
  int calls = 0;
  CutsceneLibrary library(data, FixedRandom{0, &calls});
  CutsceneManager manager(library, templates);

  EXPECT_EQ(manager.GetCutsceneTemplate(CutsceneTypeEnum::Win)->name, "w0");
  EXPECT_EQ(manager.GetCutsceneTemplate(CutsceneTypeEnum::Lost)->name, "l0");
  // A config whose template does not exist gives none, and the rotation still moves past it.
  EXPECT_EQ(manager.GetCutsceneTemplate(CutsceneTypeEnum::Lost), nullptr);
  // The two lost requests in between have not moved the win rotation, which goes on from w0 to w1.
  EXPECT_EQ(manager.GetCutsceneTemplate(CutsceneTypeEnum::Win)->name, "w1");
  EXPECT_EQ(manager.GetCutsceneTemplate(CutsceneTypeEnum::Lost)->name, "l1");
  // 2 is neither Win nor Lost. The request must give none, and the following lines show that it
  // neither moved the lost rotation, which wraps from index 2 to 0, nor drew a random start.
  EXPECT_EQ(manager.GetCutsceneTemplate(static_cast<CutsceneTypeEnum>(2)), nullptr);
  EXPECT_EQ(manager.GetCutsceneTemplate(CutsceneTypeEnum::Lost)->name, "l0");
  EXPECT_EQ(calls, 2);

  // An empty list must give none without drawing a start: FixedRandom would report a count of 0 as
  // a failure.
  CutsceneLibrary empty(CutsceneData{}, FixedRandom{0, &calls});
  CutsceneManager none(empty, templates);
  EXPECT_EQ(none.GetCutsceneTemplate(CutsceneTypeEnum::Win), nullptr);
}

// ---- A cutscene on a paused game ---------------------------------------------------------------

// A canvas on a paused engine (time scale 0), the sound service on a recording audio, published
// as the game does.
class CutsceneStage : public ::testing::Test {
 protected:
  CutsceneStage() {
    canvas.Add<UICanvas>();
    engine.time.timeScale = 0.0f;
    // The sound service is published through a static pointer, so it stays reachable by the
    // cutscenes without being passed to them.
    PersistenceManager::Sound = &sound;
  }
  // The body of the destructor runs before the members are destroyed, so the published pointer is
  // dropped while the sound service still exists and does not leak into the next test.
  ~CutsceneStage() override { PersistenceManager::Clear(); }

  // Builds the cutscene under the canvas but runs no frame, so its components have not started
  // yet. Tests decide themselves whether a frame comes before Play().
  SceneObject& Show(const Template& t) { return Instantiate(t, &canvas, {}); }
  // Frames of real time until `done` (at most `limit` seconds); the seconds it took.
  template <class F>
  float RunUntil(F done, float limit) {
    float elapsed = 0.0f;
    // The condition is asked before each frame: if it already holds, no frame runs and the result
    // is 0. On a timeout the result is at least `limit`, so a sequence that never ends fails a
    // check instead of hanging the test.
    while (!done() && elapsed < limit) {
      engine.Frame(kFrame);
      elapsed += kFrame;
    }
    return elapsed;
  }
  void Run(float seconds) {
    // The condition never holds, so the time limit ends the run. A part of a frame counts as a
    // whole one: 0.05 s runs three frames of 0.02 s.
    RunUntil([] { return false; }, seconds);
  }
  // Counts clips by name since audio.calls was last cleared; a clip that never played has no
  // entry, so whole maps can be compared.
  std::map<std::string, int> PlayedClips() const {
    std::map<std::string, int> played;
    for (const std::string& call : audio.calls) {
      // Searching backwards from position 0 can match at the start alone, which makes this a
      // prefix test.
      if (call.rfind("Play FX ", 0) != 0) continue;
      // The prefix is 8 characters long, so the clip name starts at 8 and ends at the next space.
      // Without a space `end` is npos and the substring runs to the end of the call.
      const size_t end = call.find(' ', 8);
      played[call.substr(8, end - 8)] += 1;
    }
    return played;
  }

  // Declaration order is construction order and matters here: the preferences need the directory,
  // the sound service needs the four members before it, and the scene and canvas are references to
  // objects made through the engine.
  TempDir dir;
  Engine engine;
  FakeAudio audio;
  AudioLibrary library;
  Preferences preferences{dir.path() / "prefs"};
  SoundManager sound{engine, audio, library, preferences, 5u};
  Scene& scene = engine.CreateScene("Map");
  SceneObject& canvas = scene.CreateObject("Canvas");
};

// A cutscene of the test's own: sources on the root, on two listed objects and on one that is
// not listed, and a sequence with one cue at its start.
Template SourcesTemplate() {
  auto sequence = std::make_shared<const SequenceAsset>(ReadSequenceAsset(
      "sources.json", R"({"duration": 1, "tracks": [{"type": "sound", "cues": [{"time": 0, "clip": "hello"}]}]})"));
  // The build function captures the shared pointer by value, so the sequence stays alive for as
  // long as the template can be instantiated.
  return Template{"Sources", [sequence](SceneObject& root) {
                    root.Add<RectTransform>().SetStretch();
                    root.Add<SequencePlayer>();
                    root.Add<AudioSource>();
                    // Two sources on one object: muting just the first component found would leave
                    // the second one audible.
                    SceneObject& a = root.CreateChild("A");
                    a.Add<AudioSource>();
                    a.Add<AudioSource>();
                    SceneObject& b = root.CreateChild("B");
                    b.Add<AudioSource>();
                    root.CreateChild("Unlisted").Add<AudioSource>();
                    auto& controller = root.Add<CutsceneBaseUIController>();
                    // Set while building, before the controller's first frame or Play(), either of
                    // which may come first in the tests.
                    controller._sequence = sequence;
                    controller._audioGOs = {&root, &a, &b};
                  }};
}

TEST_F(CutsceneStage, SoundOffMutesEverySourceOfTheCutscenesAudioObjectsWhenItStarts) {
  const Template t = SourcesTemplate();
  for (const bool soundOn : {true, false}) {
    SCOPED_TRACE(soundOn ? "sound on" : "sound off");
    sound.SetSoundOnOff(soundOn);
    audio.calls.clear();
    SceneObject& root = Show(t);
    engine.Frame(kFrame);  // the cutscene starts
    // Collects four flags: two from A, one from B and one from the root. They are compared as a
    // whole, so a missing source fails as well as a wrong flag.
    std::vector<bool> muted;
    for (const char* path : {"A", "B"}) {
      root.FindChild(path)->ForEachComponent<AudioSource>([&](AudioSource& s) { muted.push_back(s.mute); });
    }
    muted.push_back(root.Get<AudioSource>()->mute);
    EXPECT_EQ(muted, std::vector<bool>(4, !soundOn));
    EXPECT_FALSE(root.FindChild("Unlisted")->Get<AudioSource>()->mute) << "only the listed objects belong to it";

    root.Get<CutsceneBaseUIController>()->Play();
    // No frame runs after Play(), so the cue at time 0 must be played within the call itself. A
    // muted source must not reach the audio at all; the lookup then gives 0 for the absent clip.
    EXPECT_EQ(PlayedClips()["hello"], soundOn ? 1 : 0);
    root.Destroy();
  }
}

TEST_F(CutsceneStage, PlayedBeforeItsFirstFrameTheCutsceneStillHonoursTheSoundSwitch) {
  sound.SetSoundOnOff(false);
  SceneObject& root = Show(SourcesTemplate());
  // No frame has run since Show(), so the controller has not had its start. Play() must therefore
  // apply the mute itself before the cue at time 0 goes out.
  root.Get<CutsceneBaseUIController>()->Play();
  EXPECT_TRUE(root.Get<AudioSource>()->mute);
  EXPECT_TRUE(PlayedClips().empty());
}

// ---- The shipped cutscenes ---------------------------------------------------------------------

// Every sound cue of a sequence, and the time its idle part starts (its duration without one).
std::vector<SequenceCue> CuesOf(const SequenceAsset& asset) {
  std::vector<SequenceCue> cues;
  // Cues come in track order, not in time order, which is enough for counting them.
  for (const SequenceTrack& track : asset.tracks) cues.insert(cues.end(), track.sounds.begin(), track.sounds.end());
  return cues;
}
float IdleStart(const SequenceAsset& asset) {
  for (const SequenceCue& s : asset.signals) {
    // The first idle signal counts. Without one the function gives the duration, which leaves an
    // idle part of no length; the test of the shipped cutscenes refuses that.
    if (s.name == CutsceneBaseUIController::kIdleSignal) return s.time;
  }
  return asset.duration;
}

TEST_F(CutsceneStage, EachShippedCutscenePlaysToItsEndOnRealTimeWithItsSoundsThenLoopsItsIdlePart) {
  TemplateLibrary templates;
  RegisterCutsceneTemplates(templates, kAssets);
  const AudioAssets audioAssets = LoadAudioAssets(kAssets / "audio.json");
  for (const std::string_view name : CutsceneTemplateNames::kAll) {
    SCOPED_TRACE(std::string(name));
    audio.calls.clear();
    const Template* t = templates.Find(name);
    ASSERT_NE(t, nullptr);
    SceneObject& root = Show(*t);
    ASSERT_EQ(root.name(), name);
    auto* controller = root.Get<CutsceneBaseUIController>();
    ASSERT_NE(controller, nullptr);
    const SequenceAsset& sequence = *controller->_sequence;
    EXPECT_GE(sequence.duration, 4.0f) << "long enough to enjoy";

    engine.Frame(kFrame);
    // Full screen: the root covers its parent, the canvas.
    const Rect shown = root.Get<RectTransform>()->WorldRect();
    EXPECT_EQ(shown, canvas.Get<UICanvas>()->CanvasRect());

    controller->Play();
    EXPECT_TRUE(controller->IsPlaying());
    // The extra second is a margin for failure: a sequence stuck on the paused game clock ends the
    // wait there and fails the next check.
    const float took = RunUntil([&] { return !controller->IsPlaying(); }, sequence.duration + 1.0f);
    EXPECT_FALSE(controller->IsPlaying()) << "the game is paused: the sequence runs on real time";
    EXPECT_NEAR(took, sequence.duration, 2.0f * kFrame);

    // Every cue reached the audio through the cutscene's source, and names a clip of the game.
    // The idle part starts at once, with the cues at its start.
    const float idle = IdleStart(sequence);
    ASSERT_LT(idle, sequence.duration) << "each cutscene keeps moving while the panel waits";
    EXPECT_TRUE(controller->IsIdling());
    std::map<std::string, int> expected;
    for (const SequenceCue& cue : CuesOf(sequence)) {
      // A cue exactly at the idle start plays twice, once as the full sequence passes it and once
      // as the idle part begins. With the idle part at 3 s, a cue at 3 counts 2 and one at 2.9
      // counts 1. The exact comparison works because both times are compared as read from the
      // file, without arithmetic.
      expected[cue.name] += cue.time == idle ? 2 : 1;
      EXPECT_TRUE(audioAssets.clips.count(cue.name)) << cue.name << " is no clip of audio.json";
    }
    EXPECT_FALSE(expected.empty());
    // Must be read before another frame runs, since later cues of the idle part would add to the
    // counts. Comparing the maps also catches clips that no cue asked for.
    EXPECT_EQ(PlayedClips(), expected);

    // Then its idle part plays again and again.
    auto* player = root.Get<SequencePlayer>();
    // Each pass lasts one full length of the idle part, so still playing afterwards means it
    // started over. The length of the player's asset shows that it repeats the cut tail, not the
    // whole sequence.
    for (int loop = 0; loop < 2; ++loop) {
      Run(sequence.duration - idle);
      EXPECT_TRUE(player->IsPlaying());
      EXPECT_NEAR(player->asset()->duration, sequence.duration - idle, 1e-4f);
    }
    root.Destroy();
    engine.Frame(kFrame);
  }
}

// ---- Idle part ---------------------------------------------------------------------------------

TEST(SequenceTail, StartsWhereTheSequenceWasAndKeepsOnlyWhatComesAfter) {
  // Cut at 1 s below, so each track type has content on both sides of the cut or, for the alpha
  // track, before it alone.
  const SequenceAsset asset = ReadSequenceAsset("tail.json", R"({
    "duration": 4,
    "tracks": [
      {"type": "position", "target": "A", "keys": [{"time": 0, "value": [0, 0]}, {"time": 2, "value": [20, 40]},
                                                   {"time": 4, "value": [0, 0], "ease": "OutQuad"}]},
      {"type": "alpha", "target": "A", "keys": [{"time": 0.5, "value": 0.5}]},
      {"type": "active", "target": "B", "ranges": [{"from": 0, "to": 0.5}, {"from": 0.8, "to": 1.5}, {"from": 3, "to": 4}]},
      {"type": "sound", "cues": [{"time": 0.5, "clip": "early"}, {"time": 1, "clip": "seam"}, {"time": 3.5, "clip": "late"}]}
    ],
    "signals": [{"time": 1, "name": "Idle"}, {"time": 2, "name": "Later"}]})");
  const SequenceAsset tail = SequenceTail(asset, 1.0f);
  EXPECT_FLOAT_EQ(tail.duration, 3.0f);
  // Signals are dropped altogether, even "Later", which lies after the cut.
  EXPECT_TRUE(tail.signals.empty());
  ASSERT_EQ(tail.tracks.size(), 4u);

  const auto& position = tail.tracks[0].keys;
  // The key at 0 is replaced by one computed at the cut; the keys at 2 and 4 move to 1 and 3.
  // Without the computed key the object would jump when the idle part starts.
  ASSERT_EQ(position.size(), 3u);
  EXPECT_FLOAT_EQ(position[0].time, 0.0f);
  EXPECT_FLOAT_EQ(position[0].value.r, 10.0f);  // halfway to the key at 2
  EXPECT_FLOAT_EQ(position[0].value.g, 20.0f);
  EXPECT_FLOAT_EQ(position[1].time, 1.0f);
  EXPECT_FLOAT_EQ(position[2].time, 3.0f);
  EXPECT_EQ(position[2].ease, Ease::OutQuad);
  // The single key lies before the cut, yet its value still holds there, so it must survive as the
  // starting value and not vanish with its time.
  ASSERT_EQ(tail.tracks[1].keys.size(), 1u);
  EXPECT_FLOAT_EQ(tail.tracks[1].keys[0].value.r, 0.5f);

  const auto& ranges = tail.tracks[2].ranges;
  // 0 to 0.5 was over before the cut and goes. 0.8 to 1.5 spans it and is clipped to 0 to 0.5. 3
  // to 4 moves to 2 to 3.
  ASSERT_EQ(ranges.size(), 2u);
  EXPECT_FLOAT_EQ(ranges[0].from, 0.0f);
  EXPECT_FLOAT_EQ(ranges[0].to, 0.5f);
  EXPECT_FLOAT_EQ(ranges[1].from, 2.0f);
  EXPECT_FLOAT_EQ(ranges[1].to, 3.0f);

  const auto& cues = tail.tracks[3].sounds;
  // A cue exactly at the cut belongs to the tail, which is why cues at the idle start are counted
  // twice for the shipped cutscenes.
  ASSERT_EQ(cues.size(), 2u);
  EXPECT_EQ(cues[0].name, "seam");
  EXPECT_FLOAT_EQ(cues[0].time, 0.0f);
  EXPECT_EQ(cues[1].name, "late");
  EXPECT_FLOAT_EQ(cues[1].time, 2.5f);
}

// ---- Bad files ---------------------------------------------------------------------------------

TEST(CutsceneTemplates, ABadSequenceFileIsRefusedWithItsName) {
  struct Case {
    const char* name;
    const char* text;  // nullptr: the file is missing
    const char* problem;
  };
  // The expected text locates the fault: a line for broken JSON, a path into the document for a
  // value that parses but cannot be used.
  const Case cases[] = {
      {"missing", nullptr, "cannot read"},
      {"not JSON", "{\"duration\": ", "line 1"},
      {"unknown ease",
       R"({"duration": 1, "tracks": [{"type": "alpha", "target": "Sky", "keys": [{"time": 0, "value": 1, "ease": "Wobbly"}]}]})",
       "/tracks/0/keys/0/ease"},
      {"an object the template lacks",
       R"({"duration": 1, "tracks": [{"type": "scale", "target": "Nowhere/Thing", "keys": [{"time": 0, "value": [1, 1]}]}]})",
       "/tracks/0/target: no object \"Nowhere/Thing\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir assets;
    // Each case starts from a full set of good files, so the one replaced below is the sole cause
    // of the error.
    for (const std::string_view name : CutsceneTemplateNames::kAll) {
      const fs::path to = CutsceneSequenceFile(assets.path(), name);
      // copy_file does not create missing directories.
      fs::create_directories(to.parent_path());
      fs::copy_file(CutsceneSequenceFile(kAssets, name), to);
    }
    const fs::path bad = CutsceneSequenceFile(assets.path(), CutsceneTemplateNames::kLostRain);
    fs::remove(bad);
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the templates are registered.
    if (c.text != nullptr) std::ofstream(bad) << c.text;
    TemplateLibrary templates;
    const std::string error =
        test::ErrorOf<json::DataError>([&] { RegisterCutsceneTemplates(templates, assets.path()); });
    EXPECT_NE(error.find(bad.string()), std::string::npos) << error;
    EXPECT_NE(error.find(c.problem), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace qm
