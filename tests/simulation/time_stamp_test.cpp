// Tests of the fixed-step time stamps in milliseconds.

#include <gtest/gtest.h>

#include <cstdint>

#include "simulation/date_time_helper.h"

namespace qm {
namespace {

TEST(FixedToIntTimeStampConverter, GivesMillisecondsInStepsOfTenRoundedHalfToEven) {
  const struct {
    float seconds;
    int32_t stamp;
  } cases[] = {
      {0.0f, 0},
      {0.02f, 20},
      {0.7f, 700},
      {1.0f, 1000},
      {1.1f, 1100},
      {2.0f, 2000},
      {0.012f, 10},
      {0.018f, 20},
      {-0.5f, -500},
      // Exactly half-way hundredths go to the even one.
      {0.025f, 20},
      {0.035f, 40},
      {0.125f, 120},
      {0.005f, 0},
      // The product by 100 is taken in 32-bit floats: these land exactly on a half there,
      // while the decimal value lies slightly off it.
      {0.015f, 20},
      {0.045f, 40},
      {0.165f, 160},
      {12.345f, 12340},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DateTimeHelper::FixedToIntTimeStampConverter(c.seconds), c.stamp) << c.seconds << " s";
  }
}

TEST(FixedToIntTimeStampConverter, FixedStepsAddUpToExactStamps) {
  // The day clock adds the fixed step in 32-bit floats; the rounding keeps every step of a
  // long day on its exact 20 ms stamp.
  float clock = 0.0f;
  for (int32_t step = 1; step <= 5000; ++step) {
    clock += 0.02f;
    ASSERT_EQ(DateTimeHelper::FixedToIntTimeStampConverter(clock), 20 * step) << "step " << step;
  }
}

}  // namespace
}  // namespace qm
