// Text counters with scrambled numerals and visible-character reveals.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "engine/runtime/text_tween.h"
#include "engine/runtime/tween.h"

namespace qm {
namespace {

// Returns false for empty text, so a counter that lost its number fails. The cast matters because
// isdigit is undefined for negative char values.
bool AllDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (std::isdigit(static_cast<unsigned char>(c)) == 0) return false;
  }
  return true;
}

TEST(FormatCounter, ReplacesEveryPlaceholder) {
  struct Case {
    const char* format;
    int64_t value;
    const char* text;
  };
  // An empty format falls back to the bare number, and a format without a placeholder is shown as
  // it is. The smallest int64 has no positive counterpart, so formatting that simply negated the
  // value would overflow.
  for (const Case& c : {Case{"+{0}", 25, "+25"}, Case{"{0}", -7, "-7"}, Case{"", 0, "0"}, Case{"{0} / {0}", 3, "3 / 3"},
                        Case{"free", 5, "free"}, Case{"{0}$", 1000000, "1000000$"},
                        Case{"{0}", std::numeric_limits<int64_t>::min(), "-9223372036854775808"}}) {
    EXPECT_EQ(FormatCounter(c.format, c.value), c.text) << c.format << " " << c.value;
  }
}

TEST(CounterText, ShowsExactlyTheFinalValueAtTheEnd) {
  std::string out = "previous";
  CounterText(out, "+{0}", 0, 1234, 1.0f, 99u);
  EXPECT_EQ(out, "+1234");
  CounterText(out, "+{0}", 0, 1234, 1.5f, 99u);  // eases may overshoot
  EXPECT_EQ(out, "+1234");
}

// While it runs the number has the length of the value counted so far; its leading digits
// that match the final number's have settled, the others are scrambled.
TEST(CounterText, ScramblesTheDigitsThatHaveNotSettled) {
  struct Case {
    int64_t from;
    int64_t to;
    float progress;
    std::string settledPrefix;
    size_t length;
  };
  // The length follows the current value, not the final one: 0 to 1000 at 0.5 is at 500, so three
  // digits. From 1200 to 1299 at 0.5 the count is near 1249, which shares "12" with the end. From
  // -50 to -10 it is at -30, and the sign counts towards the three characters.
  for (const Case& c : {Case{1200, 1299, 0.5f, "12", 4}, Case{0, 1000, 0.5f, "", 3}, Case{0, 1000, 0.0f, "", 1},
                        Case{-50, -10, 0.5f, "-", 3}, Case{5000, 5009, 0.9f, "500", 4}, Case{90, 10, 0.5f, "", 2}}) {
    std::string out;
    CounterText(out, "{0}", c.from, c.to, c.progress, 7u);
    EXPECT_EQ(out.size(), c.length) << out;
    // rfind with position 0 is a prefix test; an empty prefix matches any text.
    EXPECT_EQ(out.rfind(c.settledPrefix, 0), 0u) << out;
    const std::string_view digits = std::string_view(out).substr(out[0] == '-' ? 1 : 0);
    EXPECT_TRUE(AllDigits(digits)) << out;
    // A scrambled number must not start with 0, except when it is a single digit.
    if (digits.size() > 1) {
      EXPECT_NE(digits[0], '0') << out;
    }
  }
}

std::vector<std::string> CounterTexts(uint32_t seed) {
  std::vector<std::string> texts;
  std::string out;
  // Progress stops at 39/40, so the exact final text is never among the samples, and each value
  // has six digits.
  for (int i = 0; i < 40; ++i) {
    CounterText(out, "+{0}", 100000, 999999, static_cast<float>(i) / 40.0f, seed);
    texts.push_back(out);
  }
  return texts;
}

TEST(CounterText, IsDeterministicForASeed) {
  const auto a = CounterTexts(1u);
  EXPECT_EQ(a, CounterTexts(1u));
  EXPECT_NE(a, CounterTexts(2u));
  // The numerals change while it runs.
  size_t changes = 0;
  // The 40 texts give 39 neighbouring pairs; the limit of 30 leaves room for a few that happen to
  // repeat.
  for (size_t i = 1; i < a.size(); ++i) changes += a[i] != a[i - 1] ? 1u : 0u;
  EXPECT_GT(changes, 30u);
}

TEST(TweenCounter, RunsScrambledAndSettlesOnTheFormattedValue) {
  Tweens tweens;
  std::string text = "old";
  const TweenId id = TweenCounter(tweens, &text, &text, 0, 1234, 0.5f, "+{0}", 3u);
  ASSERT_EQ(text.rfind('+', 0), 0u);  // the start shows at once
  int finalBeforeEnd = 0;
  // At 1/16 s a step, 0.5 s takes eight steps; the ninth pass is spare. The checks come before
  // each Advance, so the last text examined is from 7/16 s and must still differ from the final
  // one.
  for (int i = 0; i < 9 && tweens.IsActive(id); ++i) {
    ASSERT_EQ(text.rfind('+', 0), 0u) << text;
    EXPECT_TRUE(AllDigits(std::string_view(text).substr(1))) << text;
    finalBeforeEnd += text == "+1234" ? 1 : 0;
    tweens.Advance(1.0f / 16.0f, 1.0f / 16.0f);
  }
  EXPECT_FALSE(tweens.IsActive(id));
  EXPECT_EQ(text, "+1234");
  EXPECT_EQ(finalBeforeEnd, 0);
}

TEST(TweenCounter, KilledWithCompletionShowsTheFinalValue) {
  Tweens tweens;
  std::string text;
  int target = 0;
  // The kill target and the text are separate objects here, so the kill below has to find the
  // tween by target, not by the string it writes.
  TweenCounter(tweens, &target, &text, 10, 20, 5.0f, "{0} walkers", 1u);
  tweens.Advance(0.5f, 0.5f);
  tweens.KillTarget(&target, true);
  EXPECT_EQ(text, "20 walkers");
}

TEST(TweenVisibleCharacters, RevealsAtAnEvenPaceUpToTheTotal) {
  Tweens tweens;
  int visible = -1;
  TweenVisibleCharacters(tweens, &visible, &visible, 10, 1.0f);
  EXPECT_EQ(visible, 0);
  std::vector<int> seen;
  // Fractions are cut off: 10 * 0.25 = 2.5 shows 2 and 7.5 shows 7. The fifth step comes after the
  // end and changes nothing.
  for (int i = 0; i < 5; ++i) {
    tweens.Advance(0.25f, 0.25f);
    seen.push_back(visible);
  }
  EXPECT_EQ(seen, (std::vector<int>{2, 5, 7, 10, 10}));
  EXPECT_EQ(tweens.ActiveCount(), 0u);

  TweenVisibleCharacters(tweens, &visible, &visible, 37, 3.0f);
  tweens.Advance(0.1f, 0.1f);
  tweens.KillTarget(&visible, true);
  EXPECT_EQ(visible, 37);
}

}  // namespace
}  // namespace qm
