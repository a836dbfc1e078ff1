// The map's gestures in the real game, through SDL's own mouse, wheel and touch events: the wheel
// and a pinch zoom, a drag past its threshold pans, a double click resets the camera. Seen
// through where two shop locations show on the window.

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "e2e/e2e_support.h"

namespace qm {
namespace {

using namespace e2e;

struct Point {
  double x = 0.0;
  double y = 0.0;
};

// Where the object at `path` shows, from an "objects" listing.
Point Shown(const fs::path& listing, const std::string& path) {
  std::istringstream lines(test::ReadFile(listing));
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind(path + " ", 0) != 0) continue;
    std::istringstream at(line.substr(path.size()));
    Point p;
    at >> p.x >> p.y;
    return p;
  }
  ADD_FAILURE() << path << " is not in " << listing;
  return {};
}

TEST(MapEndToEnd, WheelPinchDragAndDoubleClickMoveTheCamera) {
  const TempDir scratch;
  const fs::path data = scratch.path() / "data";
  StartInMap000(scratch, data);
  const std::string drag =
      "mousedown 640 500\nframes 2\nmove 660 500\nframes 2\nmove 700 500\nframes 2\nmove 740 500\nframes 2\n"
      "mouseup 740 500\nwait 1\n";
  const std::string pinch =
      "touch began 0 540 360\ntouch began 1 740 360\nframes 2\ntouch moved 0 500 360\ntouch moved 1 780 360\n"
      "frames 2\ntouch moved 0 440 360\ntouch moved 1 840 360\nframes 2\ntouch ended 0 440 360\n"
      "touch ended 1 840 360\nwait 1\n";
  const std::string reset = "doubleclick 200 560\nwait 1.5\n";
  const ToolRun run =
      Game(scratch, data,
           "wait 9\nobjects start.txt\n"
           "wheel 3\nwait 1\nobjects wheel.txt\n" +
               reset + "objects reset.txt\n" + drag + "objects drag.txt\n" + reset + pinch + "objects pinch.txt\n");
  ASSERT_EQ(run.status, 0) << run.err;

  const std::string a = "ShopLocations/ShopLocation_3";
  const std::string b = "ShopLocations/ShopLocation_5";
  auto spread = [&](const std::string& file) {
    const Point p = Shown(scratch.path() / file, a);
    const Point q = Shown(scratch.path() / file, b);
    return std::hypot(p.x - q.x, p.y - q.y);
  };
  const double start = spread("start.txt");
  EXPECT_GT(spread("wheel.txt"), start * 1.2);  // zoomed in
  EXPECT_GT(spread("pinch.txt"), start * 1.2);
  const Point before = Shown(scratch.path() / "start.txt", a);
  const Point afterReset = Shown(scratch.path() / "reset.txt", a);
  EXPECT_NEAR(afterReset.x, before.x, 1.0);  // back where it started
  EXPECT_NEAR(afterReset.y, before.y, 1.0);
  const Point dragged = Shown(scratch.path() / "drag.txt", a);
  EXPECT_NEAR(dragged.x - before.x, 100.0, 2.0);  // the map follows the pointer
  EXPECT_NEAR(dragged.y, before.y, 2.0);
}

}  // namespace
}  // namespace qm
