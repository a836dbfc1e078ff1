#pragma once
// Text motion driven by Tweens: counters with scrambled numerals and visible-character
// reveals. Both return the tween, so Tweens::Builder(tweens, id) can still set the ease,
// delay, loops, real time or completion, and KillTarget(target) stops them.

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/runtime/tween.h"

namespace qm {

// `format` with every "{0}" replaced by `value` ("+{0}" and 25 give "+25"); an empty format
// is the bare number.
std::string FormatCounter(std::string_view format, int64_t value);

// What a counter from `from` to `to` shows at progress p in [0, 1]: the number counts from
// `from` to `to`; its leading digits that already match the final number have settled, the
// others are pseudo-random digits that depend only on the seed, the progress and their
// position. At p >= 1 it is exactly FormatCounter(format, to). Writes into `out`, reusing
// its storage.
void CounterText(std::string& out, std::string_view format, int64_t from, int64_t to, float progress, uint32_t seed);

// Counts `*text` from `from` to `to` over `duration` seconds (see CounterText). The text
// shows the start at once and exactly the formatted final value when the tween ends.
TweenId TweenCounter(Tweens& tweens, const void* target, std::string* text, int64_t from, int64_t to, float duration,
                     std::string_view format, uint32_t seed);

// Reveals a text character by character: `*visibleCount` goes from 0 (at once) to
// `totalCharacters` (when the tween ends) at an even pace.
TweenId TweenVisibleCharacters(Tweens& tweens, const void* target, int* visibleCount, int totalCharacters,
                               float duration);

}  // namespace qm
