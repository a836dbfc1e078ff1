// Tweens: progress over time, delays, loops, completions, killing, real time, awaiting,
// slot reuse, and the path, punch and shake helpers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine_test_support.h"
#include "engine/runtime/engine.h"
#include "engine/runtime/tween.h"

namespace qm {
namespace {

using test::Log;
using test::Near;

// Steps of 1/8 s: every progress below is exact in binary.
constexpr float kStep = 0.125f;

class TweenTest : public ::testing::Test {
 protected:
  // Passes the same step for both clocks, so these tests do not depend on which one a tween
  // follows.
  void Advance(int steps) {
    for (int i = 0; i < steps; ++i) tweens.Advance(kStep, kStep);
  }
  // A tween that records every value it is given.
  Tweens::Builder Record(std::vector<float>& values, float duration, const void* target = nullptr) {
    // The vector is captured by reference and must outlive every Advance that can still run the
    // tween. The builder is returned so that callers can chain options or keep the id.
    return tweens.Start(target, duration, [&values](float v) { values.push_back(v); });
  }
  Tweens tweens;
};

TEST_F(TweenTest, ProgressesWithTimeAndEndsExactlyAtOne) {
  std::vector<float> v;
  bool completed = false;
  // InQuad squares the progress: steps at 0.25, 0.5 and 0.75 give 0.0625, 0.25 and 0.5625.
  const TweenId id = Record(v, 0.5f).SetEase(Ease::InQuad).OnComplete([&] { completed = true; });
  Advance(3);
  EXPECT_EQ(v, (std::vector<float>{0.0625f, 0.25f, 0.5625f}));
  EXPECT_TRUE(tweens.IsActive(id));
  Advance(1);
  EXPECT_EQ(v.back(), 1.0f);
  EXPECT_TRUE(completed);
  EXPECT_FALSE(tweens.IsActive(id));
  Advance(2);
  EXPECT_EQ(v.size(), 4u);
}

TEST_F(TweenTest, ADelayHoldsTheStartAndCountsFromItsEnd) {
  std::vector<float> v;
  // The delay takes two steps. The first applies nothing; the second ends the delay exactly and
  // applies 0, and the play then advances by a quarter a step.
  Record(v, 0.5f).SetDelay(0.25f);
  Advance(1);
  EXPECT_TRUE(v.empty());
  Advance(4);
  EXPECT_EQ(v, (std::vector<float>{0.0f, 0.25f, 0.5f, 0.75f}));
  Advance(1);
  EXPECT_EQ(v.back(), 1.0f);
  EXPECT_EQ(tweens.ActiveCount(), 0u);
}

struct LoopCase {
  // A negative count repeats without end.
  int loops;
  // When set, every second play runs backwards.
  bool yoyo;
  std::vector<float> values;  // every 1/4 of a play (plays last 1 s, steps are 1/8 s)
  bool endless;
};

class TweenLoops : public ::testing::TestWithParam<LoopCase> {};

TEST_P(TweenLoops, PlayEveryLoopAndEndOnTheLastOnesEnd) {
  const LoopCase c = GetParam();
  Tweens tweens;
  std::vector<float> v;
  int completions = 0;
  // A play lasts 0.5 s, so each 1/8 s step moves it on by a quarter.
  tweens.Start(nullptr, 0.5f, [&v](float x) { v.push_back(x); }).SetLoops(c.loops, c.yoyo).OnComplete([&] {
    ++completions;
  });
  // Each Advance is expected to apply exactly one value, so the length of the list also sets how
  // long the test runs.
  for (size_t i = 0; i < c.values.size(); ++i) tweens.Advance(kStep, kStep);
  EXPECT_EQ(v, c.values);
  EXPECT_EQ(completions, c.endless ? 0 : 1);
  EXPECT_EQ(tweens.ActiveCount(), c.endless ? 1u : 0u);
}

// Without yoyo, the boundary between two plays shows the start of the next one, 0, and only the
// last play shows 1. With yoyo both sides of the boundary are 1, and the parity of the count
// decides the end: two plays end at 0, three at 1. The endless case is cut off after ten steps
// with its tween still active.
INSTANTIATE_TEST_SUITE_P(
    Loops, TweenLoops,
    ::testing::Values(
        LoopCase{1, false, {0.25f, 0.5f, 0.75f, 1.0f}, false},
        LoopCase{2, false, {0.25f, 0.5f, 0.75f, 0.0f, 0.25f, 0.5f, 0.75f, 1.0f}, false},
        LoopCase{2, true, {0.25f, 0.5f, 0.75f, 1.0f, 0.75f, 0.5f, 0.25f, 0.0f}, false},
        LoopCase{3, true, {0.25f, 0.5f, 0.75f, 1.0f, 0.75f, 0.5f, 0.25f, 0.0f, 0.25f, 0.5f, 0.75f, 1.0f}, false},
        LoopCase{-1, true, {0.25f, 0.5f, 0.75f, 1.0f, 0.75f, 0.5f, 0.25f, 0.0f, 0.25f, 0.5f}, true}));

// Tweens started by an apply or a completion begin with the next Advance, whichever slot
// they land in: free slots after the running tween's are reused first here.
TEST_F(TweenTest, TweensStartedDuringAnAdvanceBeginWithTheNextOne) {
  std::vector<float> first;
  std::vector<float> second;
  std::vector<float> fromApply;
  Record(first, 0.25f).OnComplete([&] {
    Record(first, 0.5f);
    Record(second, 0.5f);
  });
  bool started = false;
  tweens.Start(nullptr, 10.0f, [&](float) {
    // The apply runs on each Advance, so the exchange makes sure only its first call starts a
    // tween.
    if (!std::exchange(started, true)) Record(fromApply, 0.5f);
  });
  const TweenId spare1 = Record(second, 10.0f);
  const TweenId spare2 = Record(second, 10.0f);
  // Both spares die before any Advance, so they add nothing to second; they only leave free slots
  // behind the two running tweens.
  tweens.Kill(spare1);
  tweens.Kill(spare2);
  Advance(2);
  EXPECT_EQ(first, (std::vector<float>{0.5f, 1.0f}));
  EXPECT_TRUE(second.empty());
  // Started during the first Advance, this tween gets its first step in the second: 0.125 / 0.5 =
  // 0.25. Those started by the completion in the second step have to wait for the third.
  EXPECT_EQ(fromApply, (std::vector<float>{0.25f}));
  Advance(1);
  EXPECT_EQ(first, (std::vector<float>{0.5f, 1.0f, 0.25f}));
  EXPECT_EQ(second, (std::vector<float>{0.25f}));
}

// An apply may kill its own tween and start another, which may reuse the slot.
TEST_F(TweenTest, AnApplyMayKillItsOwnTween) {
  // Shows whether the running lambda's captures still exist. Copies made while the lambda is
  // stored take over live as true before the temporaries clear their own flag.
  struct Capture {
    bool live = true;
    ~Capture() { live = false; }
  };
  std::vector<float> next;
  bool captureLiveAfterKill = false;
  TweenId replacement;
  int target = 0;
  tweens.Start(&target, 1.0f, [this, &next, &captureLiveAfterKill, &replacement, &target, c = Capture{}](float) {
    // The tween is removed while its own apply is still on the stack. The captures are used again
    // on the next lines, so they must survive until the call returns.
    tweens.KillTarget(&target);
    replacement = Record(next, 0.125f);
    captureLiveAfterKill = c.live;
  });
  Advance(1);
  EXPECT_TRUE(captureLiveAfterKill);
  EXPECT_TRUE(tweens.IsActive(replacement));
  EXPECT_TRUE(next.empty());
  // The replacement lasts exactly one step, so its first and only value is 1.
  Advance(1);
  EXPECT_EQ(next, (std::vector<float>{1.0f}));
  EXPECT_EQ(tweens.ActiveCount(), 0u);
}

struct KillCase {
  bool complete;
  int loops;
  bool yoyo;
  std::vector<float> values;  // after one step and the kill
};

class KillTarget : public ::testing::TestWithParam<KillCase> {};

TEST_P(KillTarget, StopsEveryTweenOfTheTargetAndOnlyThem) {
  const KillCase c = GetParam();
  Tweens tweens;
  int target = 0;
  int other = 0;
  std::vector<float> a;
  std::vector<float> b;
  std::vector<float> kept;
  int completions = 0;
  auto record = [&tweens](std::vector<float>& v, const void* t) {
    // The target serves only as an identity to kill by; the ints behind these pointers are never
    // read.
    return tweens.Start(t, 1.0f, [&v](float x) { v.push_back(x); });
  };
  record(a, &target).SetLoops(c.loops, c.yoyo).OnComplete([&] { ++completions; });
  record(kept, &other);
  // Still in its delay when the kill comes. Completing it skips the delay and applies 1; a plain
  // kill leaves it without any value.
  record(b, &target).SetDelay(5.0f).OnComplete([&] { ++completions; });
  tweens.Advance(0.25f, 0.25f);
  tweens.KillTarget(&target, c.complete);
  EXPECT_EQ(a, c.values);
  EXPECT_EQ(b, c.complete ? std::vector<float>{1.0f} : std::vector<float>{});
  EXPECT_EQ(completions, c.complete ? 2 : 0);
  EXPECT_EQ(tweens.ActiveCount(), 1u);
  tweens.Advance(0.25f, 0.25f);
  EXPECT_EQ(kept, (std::vector<float>{0.25f, 0.5f}));
  EXPECT_EQ(a, c.values);
}

// Completing jumps to where the last play would have ended: 0 for two yoyo plays, 1 for three. An
// endless tween has no last play and ends at 1, with or without yoyo.
INSTANTIATE_TEST_SUITE_P(Kill, KillTarget,
                         ::testing::Values(KillCase{false, 1, false, {0.25f}}, KillCase{true, 1, false, {0.25f, 1.0f}},
                                           KillCase{true, 2, true, {0.25f, 0.0f}},
                                           KillCase{true, 3, true, {0.25f, 1.0f}},
                                           KillCase{true, -1, true, {0.25f, 1.0f}},
                                           KillCase{true, -1, false, {0.25f, 1.0f}}));

TEST_F(TweenTest, KillTargetLeavesTweensStartedByTheCompletionsItRuns) {
  int target = 0;
  std::vector<float> follow;
  std::vector<float> follow2;
  // The completion runs inside KillTarget and starts tweens on the very target being killed. If
  // the kill also took those, a follow-up animation could never be chained this way.
  Record(follow, 1.0f, &target).OnComplete([&] {
    Record(follow, 0.5f, &target);
    Record(follow2, 0.5f, &target);  // lands in a free slot after the killed one
  });
  // Started and killed at once to leave a free slot behind the target's tween, where a kill
  // walking the slots in order would still come across the new one.
  tweens.Kill(Record(follow2, 1.0f));
  tweens.KillTarget(&target, true);
  EXPECT_EQ(tweens.ActiveCount(), 2u);
  Advance(1);
  // The 1 comes from the forced completion, the 0.25 from the first step of the follow-up.
  EXPECT_EQ(follow, (std::vector<float>{1.0f, 0.25f}));
  EXPECT_EQ(follow2, (std::vector<float>{0.25f}));
}

// A stale id never reaches the tween that reuses its slot, and slots are reused: the pool
// stops growing at the largest number of tweens alive at once.
TEST_F(TweenTest, FinishedSlotsAreReusedAndStaleIdsAreInert) {
  std::vector<TweenId> previous;
  for (int round = 0; round < 20; ++round) {
    std::vector<TweenId> ids;
    for (int i = 0; i < 8; ++i) ids.push_back(tweens.Start(nullptr, kStep, [](float) {}));
    // The old ids are killed only after the new tweens have taken the slots. A count of 8
    // afterwards shows that none of the new ones was hit.
    for (const TweenId& old : previous) {
      tweens.Kill(old);
      EXPECT_FALSE(tweens.IsActive(old));
    }
    EXPECT_EQ(tweens.ActiveCount(), 8u);
    for (const TweenId& id : ids) EXPECT_TRUE(tweens.IsActive(id));
    Advance(1);
    EXPECT_EQ(tweens.ActiveCount(), 0u);
    previous = ids;
  }
  // 160 tweens were started in all, but never more than 8 at once.
  EXPECT_EQ(tweens.SlotCount(), 8u);
}

TEST(TweenClock, RealTimeTweensRunWhileScaledTimeIsPaused) {
  Engine engine;
  float scaled = 0.0f;
  float real = 0.0f;
  engine.tweens.Start(nullptr, 1.0f, [&](float v) { scaled = v; });
  engine.tweens.Start(nullptr, 1.0f, [&](float v) { real = v; }).SetRealTime();
  engine.time.timeScale = 0.0f;
  // Four frames of 1/8 s bring the real-time tween to 0.5, while the scaled one receives no time.
  for (int i = 0; i < 4; ++i) engine.Frame(kStep);
  EXPECT_EQ(scaled, 0.0f);
  EXPECT_EQ(real, 0.5f);
  engine.time.timeScale = 2.0f;
  engine.Frame(kStep);
  // At scale 2 one frame adds 0.25 of scaled time but only 0.125 of real time.
  EXPECT_EQ(scaled, 0.25f);
  EXPECT_EQ(real, 0.625f);
}

class Host : public Component {};

// The coroutine keeps references to both arguments across its waits, so the engine and the log
// must outlive the sequence.
Sequence AwaitTween(Engine& engine, Log& log) {
  const TweenId id = engine.tweens.Start(nullptr, 0.25f, [](float) {}).OnComplete([&engine, &log] {
    log.push_back("complete@" + std::to_string(engine.time.frameCount));
  });
  co_await engine.tweens.WaitFor(id);
  log.push_back("resumed@" + std::to_string(engine.time.frameCount));
  co_await engine.tweens.WaitFor(id);  // already over: resumes at the next check
  log.push_back("again@" + std::to_string(engine.time.frameCount));
}

TEST(TweenClock, ASequenceAwaitsATweenUntilTheEndOfTheFrameItCompletes) {
  Log log;
  Engine engine;
  engine.render = [&] { log.push_back("render@" + std::to_string(engine.time.frameCount)); };
  Host& host = engine.CreateScene("main").CreateObject("host").Add<Host>();
  host.StartSequence(AwaitTween(engine, log));
  engine.Frame(kStep);
  engine.Frame(kStep);
  engine.Frame(kStep);
  // The tween completes in frame 2 before rendering, but the waiting sequence resumes after it.
  // The second wait, on an id that is already over, ends in frame 3 before that frame renders.
  EXPECT_EQ(log, (Log{"render@1", "complete@2", "render@2", "resumed@2", "again@3", "render@3"}));
}

TEST(TweenHelpers, CatmullRomPassesThroughEveryPoint) {
  const Vec2 points[] = {{0, 0}, {1, 2}, {3, 3}, {4, 0}};
  for (size_t i = 0; i < 4; ++i) {
    // Four points make three segments, so point i lies at i / 3. Thirds are not exact in binary,
    // hence the comparison with a tolerance.
    const Vec2 p = CatmullRom(points, 4, static_cast<float>(i) / 3.0f);
    EXPECT_TRUE(Near({p.x, p.y, 0}, {points[i].x, points[i].y, 0})) << i;
  }
  // Evenly spaced points on a line give even motion along it.
  const Vec2 line[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}};
  // Half of three segments is 1.5, the middle of the segment from (1, 1) to (2, 2).
  const Vec2 mid = CatmullRom(line, 4, 0.5f);
  EXPECT_TRUE(Near({mid.x, mid.y, 0}, {1.5f, 1.5f, 0}));
  // A single point has no segment to interpolate, so it is returned for any progress.
  EXPECT_EQ(CatmullRom(line, 1, 0.5f), line[0]);
}

TEST(TweenHelpers, PunchAndShakeReturnToRestAndStayWithinTheirStrength) {
  const Vec3 strength{2.0f, 1.0f, 0.0f};
  EXPECT_EQ(PunchOffset(strength, 0.0f, 10, 1.0f), (Vec3{}));
  EXPECT_TRUE(Near(PunchOffset(strength, 1.0f, 10, 1.0f), Vec3{}));
  EXPECT_EQ(ShakeOffset(strength, 1.0f, 10, 7u), (Vec3{}));
  bool punchMoves = false;
  bool seedsDiffer = false;
  for (int i = 1; i < 100; ++i) {
    const float t = static_cast<float>(i) / 100.0f;
    const Vec3 p = PunchOffset(strength, t, 10, 1.0f);
    const Vec3 s = ShakeOffset(strength, t, 10, 7u);
    // The strength limits each axis on its own, so an axis of strength 0 does not move.
    EXPECT_LE(std::fabs(p.x), 2.0f);
    EXPECT_LE(std::fabs(s.x), 2.0f);
    EXPECT_LE(std::fabs(s.y), 1.0f);
    EXPECT_EQ(s.z, 0.0f);
    EXPECT_EQ(s, ShakeOffset(strength, t, 10, 7u));  // deterministic
    // Without these two flags, offsets that were zero throughout or ignored the seed would pass
    // every check in the loop.
    punchMoves = punchMoves || std::fabs(p.x) > 0.5f;
    seedsDiffer = seedsDiffer || !(s == ShakeOffset(strength, t, 10, 8u));
  }
  EXPECT_TRUE(punchMoves);
  EXPECT_TRUE(seedsDiffer);
}

}  // namespace
}  // namespace qm
