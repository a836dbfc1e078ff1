// Counter texts with scrambled numerals and the tweens that count texts and reveal them character
// by character.

#include "engine/runtime/text_tween.h"

#include <cmath>
#include <utility>

namespace qm {
namespace {

constexpr std::string_view kPlaceholder = "{0}";
// Scrambled numerals change this many times over a counter, whatever its length.
constexpr float kScrambleSteps = 40.0f;

// Decimal digits of |value|, written into a buffer large enough for any int64_t.
struct Digits {
  char buffer[20];
  int size = 0;
  bool negative = false;
  explicit Digits(int64_t value) {
    negative = value < 0;
    // Negate in unsigned arithmetic: INT64_MIN has no positive counterpart.
    uint64_t v = negative ? 0u - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    char reversed[20];
    do {
      reversed[size++] = static_cast<char>('0' + v % 10u);
      v /= 10u;
    } while (v != 0u);
    for (int i = 0; i < size; ++i) buffer[i] = reversed[size - 1 - i];
  }
  std::string_view view() const { return {buffer, static_cast<size_t>(size)}; }
};

uint32_t Mix(uint32_t h) {
  h ^= h >> 16;
  h *= 0x7FEB352Du;
  h ^= h >> 15;
  h *= 0x846CA68Bu;
  h ^= h >> 16;
  return h;
}

// Appends `format` to `out` with every placeholder replaced by `number`.
void AppendFormatted(std::string& out, std::string_view format, std::string_view number) {
  if (format.empty()) {
    out += number;
    return;
  }
  for (size_t at = 0;;) {
    const size_t found = format.find(kPlaceholder, at);
    if (found == std::string_view::npos) {
      out += format.substr(at);
      return;
    }
    out += format.substr(at, found - at);
    out += number;
    at = found + kPlaceholder.size();
  }
}

}  // namespace

std::string FormatCounter(std::string_view format, int64_t value) {
  std::string out;
  CounterText(out, format, value, value, 1.0f, 0u);
  return out;
}

void CounterText(std::string& out, std::string_view format, int64_t from, int64_t to, float progress, uint32_t seed) {
  out.clear();
  const float p = Clamp01(progress);
  int64_t value = to;
  if (p < 1.0f) {
    // Interpolate in double: the difference of two int64_t may not fit one.
    const double span = static_cast<double>(to) - static_cast<double>(from);
    const double v = static_cast<double>(from) + std::round(span * static_cast<double>(p));
    const double lo = from < to ? static_cast<double>(from) : static_cast<double>(to);
    const double hi = from < to ? static_cast<double>(to) : static_cast<double>(from);
    value = v <= lo ? (from < to ? from : to) : (v >= hi ? (from < to ? to : from) : static_cast<int64_t>(v));
  }
  const Digits shown(value);
  const Digits final(to);
  // Leading digits equal to the final number's have settled (same sign and length only).
  int settled = shown.size;
  if (value != to) {
    settled = 0;
    if (shown.negative == final.negative && shown.size == final.size) {
      while (settled < shown.size && shown.buffer[settled] == final.buffer[settled]) ++settled;
    }
  }
  char number[21];
  int n = 0;
  if (shown.negative) number[n++] = '-';
  const auto step = static_cast<uint32_t>(p * kScrambleSteps);
  for (int i = 0; i < shown.size; ++i) {
    if (i < settled) {
      number[n++] = shown.buffer[i];
      continue;
    }
    const uint32_t h = Mix(seed ^ Mix(step * 0x9E3779B9u ^ Mix(static_cast<uint32_t>(i) + 0x632BE5ABu)));
    // A scrambled leading digit is never 0, so the number keeps its length.
    const bool leading = i == 0 && shown.size > 1;
    number[n++] = leading ? static_cast<char>('1' + h % 9u) : static_cast<char>('0' + h % 10u);
  }
  AppendFormatted(out, format, std::string_view(number, static_cast<size_t>(n)));
}

TweenId TweenCounter(Tweens& tweens, const void* target, std::string* text, int64_t from, int64_t to, float duration,
                     std::string_view format, uint32_t seed) {
  CounterText(*text, format, from, to, 0.0f, seed);
  return tweens.Start(target, duration, [text, from, to, seed, fmt = std::string(format)](float p) {
    CounterText(*text, fmt, from, to, p, seed);
  });
}

TweenId TweenVisibleCharacters(Tweens& tweens, const void* target, int* visibleCount, int totalCharacters,
                               float duration) {
  const int total = totalCharacters > 0 ? totalCharacters : 0;
  *visibleCount = 0;
  return tweens.Start(target, duration, [visibleCount, total](float p) {
    const float shown = std::floor(Clamp01(p) * static_cast<float>(total));
    *visibleCount = p >= 1.0f ? total : static_cast<int>(shown);
  });
}

}  // namespace qm
