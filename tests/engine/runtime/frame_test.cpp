// The frame loop: the order of one frame's phases, and fixed steps against the time scale.
#include <gtest/gtest.h>

#include "engine/engine_test_support.h"
#include "engine/runtime/engine.h"
#include "engine/runtime/sequence.h"

namespace qm {
namespace {

using test::Log;
using test::Probe;

Sequence EveryFrame(Log& log, TimedAwaiter (*wait)(), const char* line) {
  for (;;) {
    co_await wait();
    log.push_back(line);
  }
}

Sequence Once(Log& log, TimedAwaiter wait, const char* line) {
  co_await std::move(wait);
  log.push_back(line);
}

TEST(FrameOrder, OneFrameRunsEveryPhaseInOrder) {
  Log log;  // outlives the engine, whose destruction still logs
  Engine engine;
  engine.pollInput = [&] { log.push_back("input"); };
  engine.render = [&] { log.push_back("render"); };
  Scene& scene = engine.CreateScene("main");
  Probe& probe = scene.CreateObject("probe").Add<Probe>(log, "probe");
  probe.StartSequence(EveryFrame(log, &NextFrame, "next-frame"));
  probe.StartSequence(EveryFrame(log, &EndOfFrame, "end-of-frame"));
  engine.tweens.Start(&probe, 100.0f, [&](float) { log.push_back("tween"); });
  log.clear();

  // The fixed step equals the frame: exactly one step per frame.
  engine.Frame(engine.time.fixedStep);
  EXPECT_EQ(log, (Log{"input", "probe:Start", "probe:FixedUpdate", "probe:Update", "next-frame", "tween", "render",
                      "end-of-frame"}));
  log.clear();
  engine.Frame(engine.time.fixedStep);
  EXPECT_EQ(log, (Log{"input", "probe:FixedUpdate", "probe:Update", "next-frame", "tween", "render", "end-of-frame"}));
}

// A sequence started during Update that waits for the next frame resumes in the next frame,
// one that waits for the end of the frame in the same frame, and timed waits count from the
// current frame.
TEST(FrameOrder, SequencesStartedDuringUpdateWaitForTheirPhase) {
  Log log;  // outlives the engine, whose destruction still logs
  Engine engine;
  Scene& scene = engine.CreateScene("main");
  Probe& probe = scene.CreateObject("probe").Add<Probe>(log, "probe");
  probe.onUpdate = [&](Probe& p) {
    if (p.engine().time.frameCount != 2) return;
    p.StartSequence(Once(log, NextFrame(), "next-frame"));
    p.StartSequence(Once(log, EndOfFrame(), "end-of-frame"));
    p.StartSequence(Once(log, Wait(0.25), "waited"));
  };
  engine.render = [&] { log.push_back("render " + std::to_string(engine.time.frameCount)); };
  for (int i = 0; i < 4; ++i) engine.Frame(0.125f);
  Log order;
  for (const auto& l : log) {
    if (l.rfind("probe:", 0) != 0) order.push_back(l);
  }
  EXPECT_EQ(order, (Log{"render 1", "render 2", "end-of-frame", "next-frame", "render 3", "waited", "render 4"}));
}

struct StepCase {
  float timeScale;
  int frames;
  int64_t fixedSteps;
};

class FixedSteps : public ::testing::TestWithParam<StepCase> {};

// Fixed steps keep their length: the time scale changes how many run per frame.
TEST_P(FixedSteps, RunAsManyStepsAsScaledTimeCovers) {
  const StepCase c = GetParam();
  Log log;  // outlives the engine, whose destruction still logs
  Engine engine;
  engine.CreateScene("main").CreateObject("probe").Add<Probe>(log, "probe");
  engine.time.timeScale = c.timeScale;
  const float frame = engine.time.fixedStep;  // one step of real time per frame
  for (int i = 0; i < c.frames; ++i) engine.Frame(frame);
  EXPECT_EQ(engine.time.fixedStepCount, c.fixedSteps);
  EXPECT_EQ(static_cast<int64_t>(test::Lines(log, "probe:FixedUpdate").size()), c.fixedSteps);
  EXPECT_EQ(static_cast<int>(test::Lines(log, "probe:Update").size()), c.frames);  // Update runs even when paused
  EXPECT_FLOAT_EQ(engine.time.deltaTime, frame * c.timeScale);
  EXPECT_FLOAT_EQ(engine.time.unscaledDeltaTime, frame);
  EXPECT_NEAR(engine.time.time, static_cast<double>(frame * c.timeScale) * c.frames, 1e-9);
  EXPECT_NEAR(engine.time.unscaledTime, static_cast<double>(frame) * c.frames, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(TimeScales, FixedSteps,
                         ::testing::Values(StepCase{1.0f, 10, 10}, StepCase{2.0f, 10, 20}, StepCase{4.0f, 10, 40},
                                           StepCase{0.5f, 10, 5}, StepCase{0.0f, 10, 0}));

TEST(FixedSteps, AreBoundedPerFrameAndTheExcessIsDropped) {
  Engine engine;
  engine.maxFixedStepsPerFrame = 8;
  engine.Frame(1.0f);  // covers 50 steps
  EXPECT_EQ(engine.time.fixedStepCount, 8);
  engine.Frame(engine.time.fixedStep);  // nothing carried over from the long frame
  EXPECT_EQ(engine.time.fixedStepCount, 9);
}

TEST(FixedSteps, CarryTheRemainderToLaterFrames) {
  Engine engine;
  engine.time.fixedStep = 0.25f;
  for (float dt : {0.125f, 0.125f, 0.375f, 0.125f}) engine.Frame(dt);
  EXPECT_EQ(engine.time.fixedStepCount, 3);  // 0.75 s of scaled time
}

}  // namespace
}  // namespace qm
