// Timed sequences: waits, nesting, stopping, and their lifetime on a component.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/engine_test_support.h"
#include "engine/runtime/engine.h"
#include "engine/runtime/log.h"
#include "engine/runtime/sequence.h"

namespace qm {
namespace {

using test::Log;

// Frames of 1/8 s: every time below is exact in binary.
constexpr float kFrame = 0.125f;

// Adds nothing to Component, which already starts sequences, stops them and ends them with its own
// destruction.
class Host : public Component {};

// Counts how many are alive, to see when a sequence frame is destroyed.
struct Guard {
  explicit Guard(int& alive) : alive_(&alive) { ++*alive_; }
  // A copy would lower the count a second time for a single increment.
  Guard(const Guard&) = delete;
  Guard& operator=(const Guard&) = delete;
  ~Guard() { --*alive_; }
  int* alive_;
};

class Sequences : public ::testing::Test {
 protected:
  Sequences() : host(engine.CreateScene("main").CreateObject("host").Add<Host>()) {}
  void Frames(int n, float dt = kFrame) {
    for (int i = 0; i < n; ++i) engine.Frame(dt);
  }
  std::string Stamp(const char* what) const { return std::string(what) + "@" + std::to_string(engine.time.frameCount); }

  // Comes before the engine so that it outlives the sequences, which hold a reference to it.
  Log log;
  Engine engine;
  Host& host;
};

// The coroutine keeps its reference parameters as references, so log and engine must outlive it.
// The awaiter is taken by value, since a temporary passed by reference would be gone once the
// sequence is suspended.
Sequence WaitThenLog(Log& log, const Engine& engine, TimedAwaiter wait, const char* line) {
  co_await std::move(wait);
  log.push_back(std::string(line) + "@" + std::to_string(engine.time.frameCount));
}

TEST_F(Sequences, ScaledWaitsFollowTheTimeScaleAndRealWaitsDoNot) {
  engine.time.timeScale = 0.0f;
  host.StartSequence(WaitThenLog(log, engine, Wait(0.5), "scaled"));
  host.StartSequence(WaitThenLog(log, engine, WaitReal(0.5), "real"));
  Frames(8);  // 1 s of real time, paused
  // At 0.125 s a frame, half a second of real time is reached in frame 4. Scaled time stands
  // still, so the other wait has not advanced at all.
  EXPECT_EQ(log, (Log{"real@4"}));
  engine.time.timeScale = 2.0f;
  // Each frame now counts 0.25 s of scaled time, so the 0.5 s wait ends in the second of them,
  // frame 10.
  Frames(2);  // 0.5 s of scaled time
  EXPECT_EQ(log, (Log{"real@4", "scaled@10"}));
}

TEST_F(Sequences, WaitsResumeInTheFrameTheirTimeIsReached) {
  // Started between frames 2 and 3, after scaled time 0.25.
  Frames(2);
  host.StartSequence(WaitThenLog(log, engine, Wait(0.5), "wait"));
  host.StartSequence(WaitThenLog(log, engine, Wait(0.0), "zero"));
  host.StartSequence(WaitThenLog(log, engine, NextFrame(), "next"));
  host.StartSequence(WaitThenLog(log, engine, EndOfFrame(), "end"));
  Frames(5);
  // The wait is due at 0.25 + 0.5 = 0.75 s, which is frame 6. A wait of zero does not resume at
  // once but in the next frame, and the end of the frame comes after both other waits.
  EXPECT_EQ(log, (Log{"zero@3", "next@3", "end@3", "wait@6"}));
}

TEST_F(Sequences, UntilResumesAfterTheUpdateInWhichItHolds) {
  bool open = false;
  host.StartSequence(WaitThenLog(log, engine, Until([&] { return open; }), "until"));
  Frames(3);
  EXPECT_TRUE(log.empty());
  // Changed between frames 3 and 4, so frame 4 is the first whose check finds it true.
  open = true;
  Frames(1);
  EXPECT_EQ(log, (Log{"until@4"}));
}

Sequence Child(Log& log, const Engine& engine, int frames) {
  log.push_back("child begins@" + std::to_string(engine.time.frameCount));
  // With zero frames the loop is skipped and the sequence ends without ever suspending, a case the
  // parent must survive.
  for (int i = 0; i < frames; ++i) co_await NextFrame();
  log.push_back("child ends@" + std::to_string(engine.time.frameCount));
}

Sequence Parent(Log& log, const Engine& engine) {
  log.push_back("parent begins");
  co_await Child(log, engine, 2);
  log.push_back("between@" + std::to_string(engine.time.frameCount));
  co_await Child(log, engine, 0);  // ends without suspending
  co_await Child(log, engine, 1);
  log.push_back("parent ends@" + std::to_string(engine.time.frameCount));
}

TEST_F(Sequences, AwaitingAChildRunsItAtOnceAndResumesWhenItEnds) {
  SequenceHandle h = host.StartSequence(Parent(log, engine));
  // Starting runs the parent, and the child it awaits, up to the first wait before any frame has
  // run, hence frame 0.
  EXPECT_EQ(log, (Log{"parent begins", "child begins@0"}));
  Frames(4);
  // The first child ends in frame 2 and the parent goes on in that same frame: it runs the child
  // without waits and begins the last one, whose single wait ends in frame 3.
  EXPECT_EQ(log, (Log{"parent begins", "child begins@0", "child ends@2", "between@2", "child begins@2", "child ends@2",
                      "child begins@2", "child ends@3", "parent ends@3"}));
  EXPECT_FALSE(h.IsRunning());
  EXPECT_EQ(engine.sequences.RunningCount(), 0u);
}

Sequence Guarded(int& alive, bool& resumed, TimedAwaiter wait) {
  Guard g(alive);
  co_await std::move(wait);
  resumed = true;
}

// Holds a guard of its own besides the one in the child, so a count of 2 means that both coroutine
// frames are alive.
Sequence NestedGuarded(int& alive, bool& resumed) {
  Guard g(alive);
  co_await Guarded(alive, resumed, Wait(1.0));
}

TEST_F(Sequences, StoppingDestroysTheFramesAtOnce) {
  int alive = 0;
  bool resumed = false;
  SequenceHandle h = host.StartSequence(NestedGuarded(alive, resumed));
  EXPECT_EQ(alive, 2);
  EXPECT_TRUE(h.IsRunning());
  h.Stop();
  EXPECT_EQ(alive, 0);
  EXPECT_FALSE(h.IsRunning());
  // 1.25 s, longer than the wait of 1 s, so a sequence that was still waiting would have resumed
  // by now.
  Frames(10);
  EXPECT_FALSE(resumed);
}

TEST_F(Sequences, StopAllSequencesStopsOnlyThatComponentsOnes) {
  // Sits on the same object, which shows that sequences belong to the component and not to the
  // object.
  Host& other = host.object().Add<Host>();
  int alive = 0;
  bool a = false;
  bool b = false;
  host.StartSequence(Guarded(alive, a, NextFrame()));
  other.StartSequence(Guarded(alive, b, NextFrame()));
  host.StopAllSequences();
  EXPECT_EQ(alive, 1);
  Frames(1);
  EXPECT_FALSE(a);
  EXPECT_TRUE(b);
}

// Destroying the component frees the waiting frame at once and never resumes it.
TEST_F(Sequences, DestroyingTheComponentStopsItsSequences) {
  int alive = 0;
  bool resumed = false;
  SequenceHandle h = host.StartSequence(NestedGuarded(alive, resumed));
  Frames(1);
  host.object().Destroy();
  EXPECT_EQ(alive, 0);
  EXPECT_FALSE(h.IsRunning());
  Frames(10);
  EXPECT_FALSE(resumed);
  EXPECT_EQ(engine.sequences.RunningCount(), 0u);
}

Sequence DestroysItsOwnObject(Host& host, int& alive, bool& resumed) {
  Guard g(alive);
  co_await NextFrame();
  // Stops the very sequence that is running. A coroutine's frame must not be destroyed while it
  // executes, so the code goes on to the next wait and ends there.
  host.object().Destroy();
  co_await NextFrame();
  resumed = true;
}

TEST_F(Sequences, ASequenceMayDestroyTheObjectItRunsOn) {
  int alive = 0;
  bool resumed = false;
  host.StartSequence(DestroysItsOwnObject(host, alive, resumed));
  Frames(3);
  EXPECT_EQ(alive, 0);
  EXPECT_FALSE(resumed);
  EXPECT_EQ(engine.activeScene()->Find("host"), nullptr);
}

Sequence StopsItself(SequenceHandle& self, int& alive, Log& log) {
  Guard g(alive);
  // Starting runs the body up to here before StartSequence returns, so the caller's handle is not
  // assigned until this wait. Using self any earlier would reach an empty handle.
  co_await NextFrame();
  self.Stop();
  log.push_back("after stop");  // runs: the sequence ends at its next wait
  co_await NextFrame();
  log.push_back("never");
}

TEST_F(Sequences, ASequenceThatStopsItselfEndsAtItsNextWait) {
  int alive = 0;
  SequenceHandle self;
  self = host.StartSequence(StopsItself(self, alive, log));
  Frames(3);
  EXPECT_EQ(log, (Log{"after stop"}));
  EXPECT_EQ(alive, 0);
  EXPECT_FALSE(self.IsRunning());
}

Sequence Starter(Host& host, Log& log, const Engine& engine) {
  co_await NextFrame();
  log.push_back("starter@" + std::to_string(engine.time.frameCount));
  host.StartSequence(Child(log, engine, 1));  // runs up to its first wait at once
  log.push_back("started@" + std::to_string(engine.time.frameCount));
}

TEST_F(Sequences, StartingASequenceFromASequence) {
  host.StartSequence(Starter(host, log, engine));
  Frames(3);
  // The started one outlives its starter and waits for the next frame, not this phase.
  EXPECT_EQ(log, (Log{"starter@1", "child begins@1", "started@1", "child ends@2"}));
}

// Predicates run while the phase resumes sequences: stopping sequences from one, including
// the sequence that waits on it, is safe.
TEST_F(Sequences, APredicateMayStopSequences) {
  int alive = 0;
  bool selfResumed = false;
  bool otherResumed = false;
  SequenceHandle self;
  SequenceHandle other;
  // The predicate captures the handles by reference, because neither has its value yet when the
  // predicate is made.
  self = host.StartSequence(Guarded(alive, selfResumed, Until([&] {
                                      other.Stop();
                                      self.Stop();
                                      return true;
                                    })));
  other = host.StartSequence(Guarded(alive, otherResumed, NextFrame()));
  Frames(2);
  // The predicate returned true, yet the sequence must not resume, since it was stopped while the
  // predicate ran.
  EXPECT_FALSE(selfResumed);
  EXPECT_FALSE(otherResumed);
  EXPECT_EQ(alive, 0);
}

Sequence Throws() {
  // Moves the throw out of StartSequence and into a frame, where the engine is the one resuming
  // the sequence.
  co_await NextFrame();
  throw std::runtime_error("boom");
}

TEST_F(Sequences, AnExceptionEndsTheSequenceAndIsLogged) {
  Log lines;
  const int token = LogSink::AddListener([&](LogLevel level, std::string_view m) {
    // Copies the message into a string of its own, as the view need not stay valid after the call.
    if (level == LogLevel::Exception) lines.emplace_back(m);
  });
  SequenceHandle h = host.StartSequence(Throws());
  Frames(2);
  // The listener refers to the local lines, so it must go before they do. It is removed ahead of
  // the assertion, which leaves the test early when it fails.
  LogSink::RemoveListener(token);
  EXPECT_FALSE(h.IsRunning());
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("boom"), std::string::npos);
}

}  // namespace
}  // namespace qm
