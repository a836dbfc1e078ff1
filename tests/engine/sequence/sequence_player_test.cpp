// The authored-sequence player in the real frame loop: keyframes and their eases, signals and
// sounds raised once at their time, scaled and real time, Stop and Skip, awaiting a sequence from
// a timed sequence, and the messages of malformed files.

#include "engine/sequence/sequence_player.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/engine_test_support.h"
#include "engine/runtime/engine.h"
#include "engine/sequence/sequence_asset.h"
#include "util/json_read.h"

namespace qm {
namespace {

using test::Near;

// The macro has to be a string literal, as it is joined to the folder name at compile time. The
// closing slash lets file names be appended directly.
const std::string kData = QM_TEST_DATA_DIR "/sequences/";

// The graphic colour tracks write to, as a renderer would carry it.
struct Tint : Component {
  Color color;
};

// Intro > Sky > (Cloud_1, Sun), with a player on Intro that reports what it raises to `log`.
struct Stage {
  // Members are built in the order written: the scene needs the engine, and the player needs its
  // object. The subscriptions come after `log`, so they are destroyed before the vector their
  // handlers write to. The handlers keep `this`, so a Stage has to stay where it was built.
  Engine engine;
  Scene& scene = engine.CreateScene("Test");
  SceneObject& intro = scene.CreateObject("Intro");
  SceneObject& sky = intro.CreateChild("Sky");
  SceneObject& cloud = sky.CreateChild("Cloud_1");
  SceneObject& sun = sky.CreateChild("Sun");
  SequencePlayer& player = intro.Add<SequencePlayer>();
  std::shared_ptr<const SequenceAsset> asset =
      std::make_shared<const SequenceAsset>(LoadSequenceAsset(kData + "cloud.json"));
  std::vector<std::string> log;  // "frame:Name" for signals, "frame:sound Clip" for sounds
  Subscription signals = player.OnSignalEvent.Subscribe([this](std::string_view name) {
    log.push_back(std::to_string(engine.time.frameCount) + ":" + std::string(name));
  });
  Subscription finished =
      player.OnFinishedEvent.Subscribe([this] { log.push_back(std::to_string(engine.time.frameCount) + ":finished"); });

  Stage() {
    sky.Add<Tint>();
    cloud.Add<Tint>();
    // Gives the player a pointer to write the colour through, or null for an object without a
    // Tint, such as Sun.
    player.colorOf = [](SceneObject& o) { return o.Get<Tint>() != nullptr ? &o.Get<Tint>()->color : nullptr; };
    player.playSound = [this](std::string_view clip) {
      log.push_back(std::to_string(engine.time.frameCount) + ":sound " + std::string(clip));
    };
  }
  Color& cloudColor() { return cloud.Get<Tint>()->color; }
  Color& skyColor() { return sky.Get<Tint>()->color; }
};

// The ease the test expects, worked out apart from the engine's own: it starts fast and slows
// down, so t = 0.5 gives 0.75.
float OutQuad(float t) { return 1.0f - (1.0f - t) * (1.0f - t); }

TEST(SequencePlayerTest, KeyframesFollowTheirEasesFrameByFrame) {
  Stage s;
  // Play applies time 0 at once: the three checks after it run before any frame.
  s.player.Play(s.asset);
  EXPECT_TRUE(Near(s.cloud.transform.localPosition, {0.0f, 0.0f, 0.0f}));
  EXPECT_TRUE(Near(s.sky.transform.localScale, {2.0f, 2.0f, 1.0f}));  // a single key holds throughout
  EXPECT_FALSE(s.sun.activeSelf());
  // Eight quarter seconds add up to exactly 2, the time at which the player stops playing, so the
  // last turn checks the end state.
  for (int frame = 1; frame <= 8; ++frame) {
    s.engine.Frame(0.25f);
    const float t = 0.25f * static_cast<float>(frame);
    SCOPED_TRACE("t = " + std::to_string(t));
    // Both axes ease out to (10, 20) over the first second, then x holds while y falls evenly to
    // 0. At 0.5 s that is (7.5, 15), at 1.5 s (10, 10).
    const Vec3 expected =
        t <= 1.0f ? Vec3{10.0f * OutQuad(t), 20.0f * OutQuad(t), 0.0f} : Vec3{10.0f, 20.0f * (2.0f - t), 0.0f};
    EXPECT_TRUE(Near(s.cloud.transform.localPosition, expected));
    // An ease that starts slowly, over two seconds: halfway through, the angle is 90 * 0.25 = 22.5
    // degrees and not 45.
    EXPECT_TRUE(Near(s.cloud.transform.localRotation, 90.0f * (t / 2.0f) * (t / 2.0f)));
    EXPECT_TRUE(Near(s.cloudColor().a, 1.0f - t / 2.0f));
    EXPECT_TRUE(Near(s.skyColor().r, 1.0f - t / 2.0f));
    EXPECT_TRUE(Near(s.skyColor().a, 1.0f - t / 4.0f));
    // The range includes its start and excludes its end: Sun is on in the frame at 0.5 s and off
    // again in the one at 1.5 s.
    EXPECT_EQ(s.sun.activeSelf(), t >= 0.5f && t < 1.5f);
    EXPECT_EQ(s.player.IsPlaying(), t < 2.0f);
  }
}

TEST(SequencePlayerTest, SignalsAndSoundsFireOnceAtTheirTimeHoweverLongTheFrames) {
  struct Case {
    const char* name;
    std::vector<float> frames;
    std::vector<std::string> expected;
  };
  // Whoosh carries frame 0 because Play raises it itself. In quarter-second frames, Half at 0.5 s
  // falls in frame 2 and Late in frame 6; the ninth frame shows that nothing is raised again after
  // the end. Within one frame sounds come before signals, so Thud precedes Half in the long frames
  // although its time is later.
  const Case cases[] = {
      {"quarter-second frames",
       {0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f},
       {"0:sound Whoosh", "2:Half", "4:sound Thud", "4:Impact", "6:Late", "8:End", "8:finished"}},
      {"one frame over the whole sequence",
       {3.0f, 3.0f},
       {"0:sound Whoosh", "1:sound Thud", "1:Half", "1:Impact", "1:Late", "1:End", "1:finished"}},
      {"frames over two signals each",
       {1.2f, 1.2f},
       {"0:sound Whoosh", "1:sound Thud", "1:Half", "1:Impact", "2:Late", "2:End", "2:finished"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new stage for each case starts the frame count at 0 and the log empty, which the expected
    // entries rely on.
    Stage s;
    s.player.Play(s.asset);
    for (float dt : c.frames) s.engine.Frame(dt);
    EXPECT_EQ(s.log, c.expected);
  }
}

TEST(SequencePlayerTest, ATimeScaleOfZeroPausesScaledSequencesButNotRealTimeOnes) {
  for (bool realTime : {false, true}) {
    SCOPED_TRACE(realTime ? "real time" : "scaled time");
    Stage s;
    s.engine.time.timeScale = 0.0f;
    s.player.SetRealTime(realTime);
    s.player.Play(s.asset);
    // One second of real time. Scaled by 0 it adds nothing, so the scaled player stays at time 0
    // with the cloud at the origin, while the other reaches the cloud's peak at (10, 20).
    for (int i = 0; i < 4; ++i) s.engine.Frame(0.25f);
    EXPECT_EQ(s.player.time(), realTime ? 1.0f : 0.0f);
    EXPECT_TRUE(Near(s.cloud.transform.localPosition, realTime ? Vec3{10.0f, 20.0f, 0.0f} : Vec3{}));
    EXPECT_TRUE(s.player.IsPlaying());
  }
}

TEST(SequencePlayerTest, StopLeavesTheStateWhereItIsAndSkipAppliesTheEnd) {
  Stage s;
  s.player.Play(s.asset);
  s.engine.Frame(0.25f);
  s.engine.Frame(0.25f);
  s.player.Stop();
  const Vec3 stoppedAt = s.cloud.transform.localPosition;
  // Two more seconds, enough to play to the end if Stop had not taken hold.
  for (int i = 0; i < 8; ++i) s.engine.Frame(0.25f);
  EXPECT_FALSE(s.player.IsPlaying());
  // Stop keeps the time reached instead of going back to 0.
  EXPECT_EQ(s.player.time(), 0.5f);
  EXPECT_EQ(s.cloud.transform.localPosition, stoppedAt);
  EXPECT_TRUE(s.sun.activeSelf());  // stopped inside its range
  EXPECT_EQ(s.log, (std::vector<std::string>{"0:sound Whoosh", "2:Half"}));

  // Skipping from 0.5 s: the end state, only the fireOnSkip signals not reached yet, no sounds.
  s.log.clear();
  // Playing again starts from 0, hence a second Whoosh. The frame count runs on: 2 + 8 frames have
  // passed, so it is logged at 10, and Half two frames later at 12.
  s.player.Play(s.asset);
  s.engine.Frame(0.25f);
  s.engine.Frame(0.25f);
  s.player.Skip();
  EXPECT_FALSE(s.player.IsPlaying());
  EXPECT_TRUE(Near(s.cloud.transform.localPosition, {10.0f, 0.0f, 0.0f}));
  EXPECT_TRUE(Near(s.cloud.transform.localRotation, 90.0f));
  EXPECT_TRUE(Near(s.cloudColor().a, 0.0f));
  EXPECT_FALSE(s.sun.activeSelf());
  for (int i = 0; i < 4; ++i) s.engine.Frame(0.25f);
  // Half comes from playing and is not repeated by Skip. Late and the sound Thud are left out, and
  // the four frames after Skip add nothing.
  EXPECT_EQ(s.log, (std::vector<std::string>{"10:sound Whoosh", "12:Half", "12:Impact", "12:End", "12:finished"}));
}

// Plays the sequence from a timed sequence and notes the frame it resumed in.
Sequence PlayThenNote(SequencePlayer& player, std::shared_ptr<const SequenceAsset> asset, const Engine& engine,
                      std::vector<std::string>& log) {
  // The asset is taken by value so that the coroutine holds it from the start. The player, engine
  // and log are references and must outlive the coroutine; here they belong to the Stage.
  co_await player.PlayAndWait(std::move(asset));
  log.push_back(std::to_string(engine.time.frameCount) + ":resumed");
}

TEST(SequencePlayerTest, ATimedSequenceResumesWhenTheSequenceEndsOrIsStopped) {
  struct Case {
    const char* name;
    int stopAfterFrame;  // 0: let it play out
    std::vector<std::string> tail;
  };
  // Played out, the waiting sequence resumes in the same frame as the finished event and after it.
  // Stopped once frame 3 is over, it resumes in frame 4, and neither End nor finished is raised.
  const Case cases[] = {
      {"played out", 0, {"8:End", "8:finished", "8:resumed"}},
      {"stopped", 3, {"4:resumed"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Stage s;
    // The Tint is added just to have a component on Intro to start the sequence from. The sequence
    // runs up to its wait at once, so the player is already playing on the next line.
    s.intro.Add<Tint>().StartSequence(PlayThenNote(s.player, s.asset, s.engine, s.log));
    EXPECT_TRUE(s.player.IsPlaying());
    for (int frame = 1; frame <= 12; ++frame) {
      s.engine.Frame(0.25f);
      if (frame == c.stopAfterFrame) s.player.Stop();
    }
    // With a shorter log, the subtraction below would step back past its beginning.
    ASSERT_GE(s.log.size(), c.tail.size());
    EXPECT_EQ(std::vector<std::string>(s.log.end() - static_cast<std::ptrdiff_t>(c.tail.size()), s.log.end()), c.tail);
  }
}

TEST(SequencePlayerTest, AMalformedSequenceNamesTheFileThePointerAndTheProblem) {
  struct Case {
    std::string file;
    std::string message;
  };
  // The pointers count from 0, so keys/1 is the second key. The first message breaks off inside
  // the list of eases, which is why only the start of the text is compared.
  const Case cases[] = {
      {"bad_ease.json", "/tracks/0/keys/1/ease: unknown ease \"OutQuadd\" (expected one of: Linear, InSine,"},
      {"late_signal.json", "/signals/1/time: must be between 0 and the duration, found 1.5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    try {
      LoadSequenceAsset(kData + c.file);
      ADD_FAILURE() << "no error";
    } catch (const json::DataError& e) {
      EXPECT_THAT(e.what(), ::testing::StartsWith(kData + c.file + ": " + c.message));
    }
  }

  // A target that is not there is refused when playing starts, before anything moves.
  Stage s;
  // A place that the first track would change: its key at time 0 puts the cloud at the origin.
  // That track is valid, so a player that applied tracks one by one would have moved the cloud
  // before reaching the missing Moon.
  s.cloud.transform.localPosition = {5.0f, 5.0f, 0.0f};
  auto missing = std::make_shared<const SequenceAsset>(ReadSequenceAsset(
      "moon.json",
      R"({"duration": 1, "tracks": [{"type": "position", "target": "Sky/Cloud_1", "keys": [{"time": 0, "value": [0, 0]}]},
                                    {"type": "position", "target": "Sky/Moon", "keys": [{"time": 0, "value": [0, 0]}]}]})"));
  try {
    s.player.Play(missing);
    ADD_FAILURE() << "no error";
  } catch (const json::DataError& e) {
    EXPECT_STREQ(e.what(), "moon.json: /tracks/1/target: no object \"Sky/Moon\" under \"Intro\"");
  }
  EXPECT_FALSE(s.player.IsPlaying());
  EXPECT_EQ(s.cloud.transform.localPosition, (Vec3{5.0f, 5.0f, 0.0f}));
}

}  // namespace
}  // namespace qm
