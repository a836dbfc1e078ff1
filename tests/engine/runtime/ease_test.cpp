// Eases: every one starts at 0 and ends at 1 without a jump, and the in, out and in-out
// forms of a family mirror each other.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/engine_test_support.h"
#include "engine/runtime/ease.h"

namespace qm {
namespace {

using test::Near;

// The three forms of one curve, checked against each other. Linear has no such forms and is tested
// only in EveryEase. The name becomes part of the test name, so it must be unique and made of
// letters, digits or underscores.
struct Family {
  const char* name;
  Ease in;
  Ease out;
  Ease inOut;
};

const Family kFamilies[] = {
    {"Sine", Ease::InSine, Ease::OutSine, Ease::InOutSine},
    {"Quad", Ease::InQuad, Ease::OutQuad, Ease::InOutQuad},
    {"Cubic", Ease::InCubic, Ease::OutCubic, Ease::InOutCubic},
    {"Expo", Ease::InExpo, Ease::OutExpo, Ease::InOutExpo},
    {"Circ", Ease::InCirc, Ease::OutCirc, Ease::InOutCirc},
    {"Back", Ease::InBack, Ease::OutBack, Ease::InOutBack},
    {"Elastic", Ease::InElastic, Ease::OutElastic, Ease::InOutElastic},
    {"Bounce", Ease::InBounce, Ease::OutBounce, Ease::InOutBounce},
};

class EveryEase : public ::testing::TestWithParam<Ease> {};

TEST_P(EveryEase, HitsZeroAndOneAtTheEndsAndNeverJumps) {
  const Ease e = GetParam();
  EXPECT_EQ(Evaluate(e, 0.0f), 0.0f);
  EXPECT_EQ(Evaluate(e, 1.0f), 1.0f);
  // Times outside 0 to 1 are held at the nearer end instead of extending the curve.
  EXPECT_EQ(Evaluate(e, -0.5f), 0.0f);
  EXPECT_EQ(Evaluate(e, 1.5f), 1.0f);
  // The curve itself reaches the ends (expo comes within 2^-10 of them, circ steeply).
  EXPECT_TRUE(Near(Evaluate(e, 1e-6f), 0.0f, 2e-3f));
  // The tolerance leaves room for a quarter circle, whose steep end is about sqrt(2e-6) = 0.0014
  // away after a step of 1e-6.
  EXPECT_TRUE(Near(Evaluate(e, 1.0f - 1e-6f), 1.0f, 2e-3f));
  // Continuous inside: no step of 1/1000 moves it by more than a steep ease's slope allows.
  float previous = 0.0f;
  for (int i = 1; i <= 1000; ++i) {
    const float v = Evaluate(e, static_cast<float>(i) / 1000.0f);
    // The limit is tight for the circular ease: its steepest first step is sqrt(1 - 0.999^2),
    // about 0.045. A coarser step would need a larger limit.
    ASSERT_LT(std::fabs(v - previous), 0.05f) << "at t=" << static_cast<float>(i) / 1000.0f;
    previous = v;
  }
}

INSTANTIATE_TEST_SUITE_P(Eases, EveryEase,
                         ::testing::Values(Ease::Linear, Ease::InSine, Ease::OutSine, Ease::InOutSine, Ease::InQuad,
                                           Ease::OutQuad, Ease::InOutQuad, Ease::InCubic, Ease::OutCubic,
                                           Ease::InOutCubic, Ease::InExpo, Ease::OutExpo, Ease::InOutExpo, Ease::InCirc,
                                           Ease::OutCirc, Ease::InOutCirc, Ease::InBack, Ease::OutBack, Ease::InOutBack,
                                           Ease::InElastic, Ease::OutElastic, Ease::InOutElastic, Ease::InBounce,
                                           Ease::OutBounce, Ease::InOutBounce),
                         [](const ::testing::TestParamInfo<Ease>& p) {
                           // Test names can't repeat within a suite, so the enum's number serves
                           // as the name; a failure must be matched to its ease by that number.
                           return std::to_string(static_cast<int>(p.param));
                         });

class EaseFamily : public ::testing::TestWithParam<Family> {};

TEST_P(EaseFamily, OutMirrorsInAndInOutIsSymmetric) {
  const Family f = GetParam();
  for (int i = 0; i <= 100; ++i) {
    const float t = static_cast<float>(i) / 100.0f;
    // Out is in turned by half a turn about the middle. For Quad at t = 0.25, in(0.75) = 0.5625,
    // so out must be 0.4375.
    EXPECT_TRUE(Near(Evaluate(f.out, t), 1.0f - Evaluate(f.in, 1.0f - t), 1e-4f)) << "t=" << t;
    EXPECT_TRUE(Near(Evaluate(f.inOut, t), 1.0f - Evaluate(f.inOut, 1.0f - t), 1e-4f)) << "t=" << t;
  }
  // Symmetry forces the midpoint, since f(0.5) = 1 - f(0.5) leaves only 0.5. It is checked here
  // with a tighter tolerance than in the loop.
  EXPECT_TRUE(Near(Evaluate(f.inOut, 0.5f), 0.5f, 1e-5f));
}

INSTANTIATE_TEST_SUITE_P(Families, EaseFamily, ::testing::ValuesIn(kFamilies),
                         [](const ::testing::TestParamInfo<Family>& p) { return std::string(p.param.name); });

TEST(Ease, KnownValues) {
  struct Case {
    Ease ease;
    float t;
    float value;
  };
  // Mirroring alone would accept a wrong curve used consistently, so these points pin the shapes:
  // InOutCubic at 0.25 is 4 * 0.25^3 = 0.0625, InExpo at 0.9 is 2^-1 = 0.5, and OutSine at 1/3 is
  // sin(30 degrees) = 0.5. OutBounce first touches 1 at 1/2.75.
  for (const Case& c :
       {Case{Ease::Linear, 0.3f, 0.3f}, Case{Ease::InQuad, 0.5f, 0.25f}, Case{Ease::OutQuad, 0.5f, 0.75f},
        Case{Ease::InCubic, 0.5f, 0.125f}, Case{Ease::InOutCubic, 0.25f, 0.0625f},
        Case{Ease::OutSine, 1.0f / 3.0f, 0.5f}, Case{Ease::InExpo, 0.9f, 0.5f},
        Case{Ease::OutBounce, 1.0f / 2.75f, 1.0f}, Case{Ease::OutBack, 0.5f, 1.0876975f}}) {
    EXPECT_TRUE(Near(Evaluate(c.ease, c.t), c.value, 1e-5f)) << static_cast<int>(c.ease) << " at " << c.t;
  }
  // Back and elastic overshoot.
  EXPECT_LT(Evaluate(Ease::InBack, 0.3f), 0.0f);
  // Results between the ends may thus leave the range 0 to 1, so code that uses an ease can't rely
  // on that range.
  EXPECT_GT(Evaluate(Ease::OutElastic, 0.1f), 1.0f);
}

}  // namespace
}  // namespace qm
