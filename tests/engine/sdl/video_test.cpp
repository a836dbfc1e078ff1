// Tests of the SDL video: screenshots of drawn shapes, full screen and its stored choice, and one
// SDL context at a time.

#include "engine/sdl/video.h"

#include <SDL.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/runtime/preferences.h"
#include "engine/sdl/png.h"
#include "engine/sdl/sdl_context.h"
#include "sdl_test_support.h"
#include "support/test_files.h"

namespace qm {
namespace {

using test::Offscreen;

constexpr Color kBlue{0.0f, 0.0f, 1.0f, 1.0f};
constexpr Rgba8 kBlue8{0, 0, 255, 255};

// Holds only the SDL context and a scratch folder. Each test builds its own Video as a local,
// because the options differ, and that local is destroyed before the context it depends on.
class VideoTest : public ::testing::Test {
 protected:
  SdlContext sdl_{SdlOptions{.headless = true}};
  test::TempDir dir_;
};

TEST_F(VideoTest, ScreenshotShowsShapesWithAntialiasedEdges) {
  Video video(Offscreen(64, 48));
  EXPECT_EQ(video.viewport().width, 64);
  EXPECT_EQ(video.viewport().height, 48);

  DrawList list;
  // The circle covers 10 to 38 on both axes. The red rectangle covers x 40 to 56 and y 8 to 24,
  // the green one x 48 to 60 and y 16 to 28, so (52, 20) lies in both and (58, 26) in the green
  // one alone.
  list.FillCircle({24.0f, 24.0f}, 14.0f, Color{1.0f, 0.0f, 0.0f, 1.0f});
  list.FillRect({40.0f, 8.0f, 16.0f, 16.0f}, Color{1.0f, 0.0f, 0.0f, 1.0f});
  list.FillRect({48.0f, 16.0f, 12.0f, 12.0f}, Color{0.0f, 1.0f, 0.0f, 0.5f});  // over the red one
  video.Present(list, kBlue);

  const auto file = dir_.path() / "frame.png";
  std::string error;
  ASSERT_TRUE(video.Screenshot(file, error)) << error;
  const auto image = ReadPng(file, error);
  ASSERT_TRUE(image.has_value()) << error;
  ASSERT_EQ(image->w, 64);
  ASSERT_EQ(image->h, 48);
  const test::Pixels shot{image->w, image->h, image->rgba};

  EXPECT_EQ(shot.At(24, 24), (Rgba8{255, 0, 0, 255})) << "inside the circle";
  EXPECT_EQ(shot.At(44, 12), (Rgba8{255, 0, 0, 255})) << "inside the rectangle";
  EXPECT_EQ(shot.At(2, 2), kBlue8) << "outside";
  EXPECT_EQ(shot.At(24, 45), kBlue8) << "below the circle";
  // Half-transparent green drawn later blends over red, and over blue beside it.
  const Rgba8 overlap = shot.At(52, 20);
  // Half of 255 is 127.5, and the margin of 3 absorbs rounding in the renderer.
  EXPECT_NEAR(overlap.r, 128, 3);
  EXPECT_NEAR(overlap.g, 128, 3);
  const Rgba8 overBlue = shot.At(58, 26);
  EXPECT_NEAR(overBlue.g, 128, 3);
  EXPECT_NEAR(overBlue.b, 128, 3);

  // Along the circle's edge there are pixels between red and blue, and they are blends of
  // the two (no dark seam, no other colour).
  int intermediate = 0;
  // Walks right from the circle's centre across its edge near x 38. The break ends the walk after
  // x 41, before the green rectangle's columns begin at 48, where the check for zero green could
  // fail.
  for (int x = 24; x < 64; ++x) {
    const Rgba8 p = shot.At(x, 24);
    if (p.r > 10 && p.r < 245) {
      ++intermediate;
      // A pixel covered by a fraction a has red 255a and blue 255(1 - a), which add up to 255 for
      // any a. A dark seam would lower the sum.
      EXPECT_NEAR(p.r + p.b, 255, 4) << "at x " << x;
      EXPECT_EQ(p.g, 0) << "at x " << x;
    }
    if (x > 40) break;
  }
  EXPECT_GE(intermediate, 1);
}

TEST_F(VideoTest, BadScreenshotPathIsAnError) {
  Video video(Offscreen(8, 8));
  video.Present(DrawList{}, kBlue);
  std::string error;
  // The parent folder was never created, so the file cannot be opened for writing.
  EXPECT_FALSE(video.Screenshot(dir_.path() / "missing" / "shot.png", error));
  EXPECT_THAT(error, ::testing::HasSubstr("shot.png"));
}

TEST_F(VideoTest, FullscreenChoiceIsStoredAndReadBack) {
  const auto file = dir_.path() / "prefs.json";
  {
    Preferences prefs(file);
    VideoOptions options = Offscreen(16, 16);
    // The options carry a plain pointer, so prefs is declared before the video and outlives it.
    // Closing the block ends both, and the next one has to get the choice from the file.
    options.preferences = &prefs;
    Video video(options);
    EXPECT_TRUE(video.IsFullscreen()) << "full screen unless the player chose a window";
    video.SetFullscreen(false);
    EXPECT_FALSE(video.IsFullscreen());
  }
  {
    Preferences prefs(file);
    // The default of -1 is neither stored value, so a missing key cannot pass for a saved 0.
    EXPECT_EQ(prefs.GetInt("IsFullscreen", -1), 0);
    VideoOptions options = Offscreen(16, 16);
    options.preferences = &prefs;
    Video video(options);
    EXPECT_FALSE(video.IsFullscreen());
    video.SetFullscreen(true);
  }
  Preferences prefs(file);
  EXPECT_EQ(prefs.GetInt("IsFullscreen", -1), 1);
}

TEST_F(VideoTest, WindowSwitchesBetweenFullScreenAndWindow) {
  Preferences prefs(dir_.path() / "prefs.json");
  // Must be set before the Video is built, because full screen is the default when nothing is
  // stored.
  prefs.SetInt("IsFullscreen", 0);
  VideoOptions options;
  options.width = 320;
  options.height = 200;
  options.preferences = &prefs;
  Video video(options);
  ASSERT_NE(video.window(), nullptr);
  // SDL_WINDOW_FULLSCREEN_DESKTOP includes the plain SDL_WINDOW_FULLSCREEN bit, so a zero result
  // rules out both kinds of full screen.
  EXPECT_EQ(SDL_GetWindowFlags(video.window()) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);
  EXPECT_EQ(video.viewport().width, 320);
  EXPECT_EQ(video.viewport().height, 200);
  EXPECT_STREQ(SDL_GetWindowTitle(video.window()), "Quillmark");

  video.SetFullscreen(true);
  EXPECT_NE(SDL_GetWindowFlags(video.window()) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);
  video.SetFullscreen(false);
  EXPECT_EQ(SDL_GetWindowFlags(video.window()) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);
  SDL_DisplayMode mode{};
  ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &mode), 0);
  int w = 0, h = 0;
  SDL_GetWindowSize(video.window(), &w, &h);
  // Leaving full screen gives a window of 80% of the desktop, not the 320x200 it started with. The
  // order of the integer arithmetic matters: 1024 * 8 / 10 is 819, while dividing first would give
  // 816.
  EXPECT_EQ(w, mode.w * 8 / 10);
  EXPECT_EQ(h, mode.h * 8 / 10);

  // A window frame is drawn and read like an offscreen one.
  DrawList list;
  list.FillRect({0.0f, 0.0f, 10.0f, 10.0f}, Color{1.0f, 1.0f, 0.0f, 1.0f});
  // Draw and Flip are called separately so that the frame can be read between them; SDL does not
  // promise that the back buffer keeps its contents once it has been presented.
  video.Draw(list, kBlue);
  const test::Pixels frame = test::Frame(video);
  video.Flip();
  EXPECT_EQ(frame.At(5, 5), (Rgba8{255, 255, 0, 255}));
  EXPECT_EQ(frame.At(20, 20), kBlue8);
}

TEST_F(VideoTest, OnlyOneSdlContextAtATime) {
  // The fixture's sdl_ is already alive, so this context is the second one.
  EXPECT_THROW(SdlContext{}, SdlError);
  // The fixture's context is running, so it is the zero width that must be refused.
  EXPECT_THROW(Video(Offscreen(0, 10)), SdlError);
}

}  // namespace
}  // namespace qm
