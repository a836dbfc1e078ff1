// Tests of the SDL text: finding and measuring the fonts, drawing tinted and aligned runs, reveals,
// the texture cache and missing fonts.

#include "engine/sdl/text.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>

#include "engine/sdl/sdl_context.h"
#include "engine/sdl/video.h"
#include "sdl_test_support.h"
#include "support/test_files.h"

namespace qm {
namespace {

using ::testing::HasSubstr;
using test::Offscreen;

// The same black twice: as the colour to clear with and as the bytes read back. They must agree,
// because Changed compares exactly and would otherwise report the whole frame as ink.
constexpr Color kBlack{0.0f, 0.0f, 0.0f, 1.0f};
constexpr Rgba8 kBlack8{0, 0, 0, 255};

// Member order matters: sdl_ comes first, so SDL is running before the video is built and is shut
// down only after the video is gone.
class TextTest : public ::testing::Test {
 protected:
  SdlContext sdl_{SdlOptions{.headless = true}};
  Video video_{Offscreen(160, 80)};

  // Each call presents a fresh list holding just this text, so the ink found in the result belongs
  // to this run alone.
  test::Pixels Draw(std::string_view text, Vec2 at, TextStyle style) {
    DrawList list;
    list.Text(at, text, style);
    return test::Present(video_, list, kBlack);
  }
};

TEST_F(TextTest, FindsDejaVuAndMeasuresLines) {
  const FontFiles files = FindDejaVuFonts();
  EXPECT_THAT(files.regular.filename().string(), HasSubstr("DejaVuSans"));
  EXPECT_THAT(files.bold.filename().string(), HasSubstr("Bold"));

  const Fonts& fonts = video_.fonts();
  const Vec2 short16 = fonts.Measure("Shop", 16.0f, false);
  const Vec2 long16 = fonts.Measure("Shop opened", 16.0f, false);
  const Vec2 short32 = fonts.Measure("Shop", 32.0f, false);
  EXPECT_GT(short16.x, 10.0f);
  EXPECT_GT(long16.x, short16.x);
  // Twice the size should give about twice the width and height; 1.7 leaves room for metrics
  // rounded to whole pixels.
  EXPECT_GT(short32.x, short16.x * 1.7f);
  EXPECT_GT(short32.y, short16.y * 1.7f);
  EXPECT_EQ(fonts.Measure("", 16.0f, false).x, 0.0f);
  EXPECT_EQ(fonts.Measure("", 16.0f, false).y, short16.y) << "an empty line is still a line";
  EXPECT_GT(fonts.Measure("Shop", 16.0f, true).x, short16.x) << "bold is wider";
}

TEST_F(TextTest, RunsAreDrawnTintedAndAligned) {
  TextStyle style;
  style.size = 20.0f;
  style.color = {0.0f, 1.0f, 0.0f, 1.0f};
  const test::Pixels plain = Draw("Hello", {20.0f, 10.0f}, style);
  const auto box = plain.Changed(kBlack8);
  ASSERT_TRUE(box.has_value());
  // Over black, an antialiased pixel shows its coverage in the green channel. Red and blue must
  // stay 0 even at the soft edges, and a peak above 240 shows that some pixel is almost fully
  // covered, so the tint is not dimmed.
  int brightest = 0;
  for (int y = box->minY; y <= box->maxY; ++y) {
    for (int x = box->minX; x <= box->maxX; ++x) {
      const Rgba8 p = plain.At(x, y);
      EXPECT_EQ(p.r, 0);
      EXPECT_EQ(p.b, 0);
      brightest = std::max(brightest, int{p.g});
    }
  }
  EXPECT_GT(brightest, 240);

  // Where the drawn pixels sit against the anchor (80, 40) for each alignment. "H" has no
  // descender, so its ink ends at the baseline.
  const Vec2 anchor{80.0f, 40.0f};
  const float width = video_.fonts().Measure("HH", 20.0f, false).x;
  // left and top say where the line's box should start. Right and Bottom, for example, move it
  // back by the full width and the full line height, while Baseline moves it up by the ascent
  // only.
  const struct {
    TextAlign align;
    TextVAlign valign;
    float left, top;  // of the line's box, relative to the anchor
  } cases[] = {
      {TextAlign::Left, TextVAlign::Top, 0.0f, 0.0f},
      {TextAlign::Center, TextVAlign::Middle, -width / 2, -video_.fonts().Measure("HH", 20.0f, false).y / 2},
      {TextAlign::Right, TextVAlign::Bottom, -width, -video_.fonts().Measure("HH", 20.0f, false).y},
      {TextAlign::Left, TextVAlign::Baseline, 0.0f, -video_.fonts().Ascent(20.0f, false)},
  };
  for (const auto& c : cases) {
    style.align = c.align;
    style.valign = c.valign;
    const auto ink = Draw("HH", anchor, style).Changed(kBlack8);
    ASSERT_TRUE(ink.has_value());
    const float left = anchor.x + c.left, top = anchor.y + c.top;
    // Glyphs have a little blank space at their sides, so the ink may start from 1 pixel before
    // the box to 4 pixels inside it. The right edge gets the same allowance, mirrored.
    EXPECT_NEAR(static_cast<float>(ink->minX), left + 1.5f, 2.5f) << static_cast<int>(c.align);
    EXPECT_NEAR(static_cast<float>(ink->maxX), left + width - 1.5f, 2.5f) << static_cast<int>(c.align);
    EXPECT_GT(static_cast<float>(ink->minY), top) << static_cast<int>(c.valign);
    if (c.valign == TextVAlign::Baseline) {
      // maxY is the last inked row, not the one after it, so a baseline at 40 puts it at about 39.
      EXPECT_NEAR(static_cast<float>(ink->maxY), anchor.y - 1.0f, 1.5f);
    }
    if (c.valign == TextVAlign::Bottom) {
      // The anchor is the bottom of the whole line, which includes the room for descenders, so the
      // ink of "HH" must stop above it.
      EXPECT_LT(static_cast<float>(ink->maxY), anchor.y);
    }
  }
}

TEST_F(TextTest, RevealDrawsAPrefixWithoutShifting) {
  TextStyle style;
  style.size = 20.0f;
  style.align = TextAlign::Center;
  // Zero hides the whole run, while the -1 used below lifts the limit.
  style.visibleCharacters = 0;
  EXPECT_FALSE(Draw("Rêve", {80.0f, 20.0f}, style).Changed(kBlack8).has_value()) << "no character shown";

  style.visibleCharacters = -1;
  const auto full = Draw("Rêve", {80.0f, 20.0f}, style).Changed(kBlack8);
  style.visibleCharacters = 2;  // "Rê": two code points, three bytes
  const test::Pixels partial = Draw("Rêve", {80.0f, 20.0f}, style);
  const auto prefix = partial.Changed(kBlack8);
  ASSERT_TRUE(full && prefix);
  // The run is centred by the width of the whole text, not of the shown part. Centred on its own,
  // "Rê" would start further right and slide left with each new character.
  EXPECT_EQ(prefix->minX, full->minX) << "the revealed part starts where the whole text starts";
  EXPECT_LT(prefix->maxX, full->maxX - 8);
  const float prefixWidth = video_.fonts().Measure("Rê", 20.0f, false).x;
  // The difference of two inclusive columns is one less than the ink's width, and the blank sides
  // of the glyphs take a little more off the measured width.
  EXPECT_NEAR(static_cast<float>(prefix->maxX - prefix->minX), prefixWidth - 2.0f, 3.0f);
  // A limit beyond the four characters must act like no limit.
  style.visibleCharacters = 100;
  EXPECT_EQ(Draw("Rêve", {80.0f, 20.0f}, style).Changed(kBlack8)->maxX, full->maxX);
}

TEST_F(TextTest, TexturesAreSharedAcrossColoursAndFreedWhenUnused) {
  TextStyle style;
  DrawList list;
  list.Text({0.0f, 0.0f}, "Money", style);
  style.color = {1.0f, 0.0f, 0.0f, 0.5f};
  list.Text({0.0f, 40.0f}, "Money", style);
  video_.Present(list, kBlack);
  // The two runs differ in colour, alpha and place but share one texture, so the colour has to be
  // applied when the texture is drawn and not baked into it.
  EXPECT_EQ(video_.fonts().cachedTextures(), 1u);

  // The check comes before the Present, so at a given frame that many empty frames have gone by
  // since the text was drawn. Below kKeepFrames the texture must still be there; from then on the
  // bound is 0, which always holds, and the texture may go at any point in the 60 extra frames.
  for (uint64_t frame = 0; frame <= Fonts::kKeepFrames + 60; ++frame) {
    EXPECT_GE(video_.fonts().cachedTextures(), frame < Fonts::kKeepFrames ? 1u : 0u);
    video_.Present(DrawList{}, kBlack);
  }
  EXPECT_EQ(video_.fonts().cachedTextures(), 0u);
}

TEST_F(TextTest, MissingOrBadFontsAreClearErrors) {
  // With fontconfig off and a fallback folder that does not exist, no source is left. The message
  // must then name the font, the path tried and the package to install.
  FontSearch nowhere;
  nowhere.useFontconfig = false;
  nowhere.fallbackDirectory = "/nonexistent/fonts";
  const std::string missing = test::ErrorOf<std::runtime_error>([&] { FindDejaVuFonts(nowhere); });
  EXPECT_THAT(missing, HasSubstr("\"DejaVu Sans\""));
  EXPECT_THAT(missing, HasSubstr("/nonexistent/fonts/DejaVuSans.ttf"));
  EXPECT_THAT(missing, HasSubstr("fonts-dejavu-core"));

  const test::TempDir dir;
  // The bold file is a real font, so only the broken regular one can cause the error.
  const FontFiles bad{dir.Write("broken.ttf", "not a font"), FindDejaVuFonts().bold};
  const std::string broken = test::ErrorOf<std::runtime_error>([&] { Fonts fonts(nullptr, bad); });
  EXPECT_THAT(broken, HasSubstr("broken.ttf: cannot open the font"));
}

}  // namespace
}  // namespace qm
