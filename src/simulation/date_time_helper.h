#pragma once

// The day's integer clock. Every timed rule of a day (emissions, shopping, loan payments) compares time
// stamps in milliseconds on a 10 ms grid, converted once from the float seconds of the fixed steps and
// of the authored data, so that a day plays out the same at any frame rate and speed.

#include <cmath>
#include <cstdint>

namespace qm {

struct DateTimeHelper {
  // Seconds to an integer time stamp: milliseconds with a 10 ms resolution. The product by
  // 100 is taken in 32-bit floats and rounded half to even, which keeps every timed rule of
  // a day exact and independent of the frame rate.
  static int32_t FixedToIntTimeStampConverter(float seconds) {
    const float hundredths = seconds * 100.0f;
    const double rounded = std::nearbyint(static_cast<double>(hundredths));  // ties to even
    constexpr double kMax = 214748364.0;                                     // keeps the result inside 32 bits
    const double clamped = rounded > kMax ? kMax : (rounded < -kMax ? -kMax : rounded);
    return static_cast<int32_t>(clamped) * 10;
  }
};

}  // namespace qm
