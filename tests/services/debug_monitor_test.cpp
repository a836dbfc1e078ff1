// Tests of the on-screen debug text.

#include "services/debug_monitor.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

// Checks that messages pile up one per line, an empty one included, and that the label is 20
// smaller than the screen both ways: 1280 by 720 gives 1260 by 700.
TEST(DebugMonitorTest, AccumulatesOneLinePerMessageAndFillsTheRestOfTheScreen) {
  DebugMonitor monitor;
  EXPECT_EQ(monitor.Text(), "");
  monitor.AddMessage("first");
  monitor.AddMessage("");
  monitor.AddMessage("third");
  EXPECT_EQ(monitor.Text(), "first\n\nthird\n");
  const Vec2 size = monitor.LabelSize(1280.0f, 720.0f);
  EXPECT_EQ(size.x, 1260.0f);
  EXPECT_EQ(size.y, 700.0f);
}

}  // namespace
}  // namespace qm
