/*
 * Runs time-based animations from a pool of reusable slots, and supplies stateless functions for
 * spline, punch and shake values. Starting a tween claims a slot and returns a builder that
 * configures it through an id. Each advance adds time to the live slots, turns it into an eased
 * value for the apply callback, and retires those whose loops have run out. Retired slots go on a
 * free list, and a generation number in each id keeps old ids from reaching a slot's next tenant.
 */
#include "engine/core/tween.h"

#include <cmath>
#include <numbers>

namespace qm {

Tweens::Tweens() {
  free_.reserve(256);
}

Tweens::Builder Tweens::Start(const void* target, float duration, Apply apply) {
  uint32_t index;
  if (!free_.empty()) {
    index = free_.back();
    free_.pop_back();
  } else {
    index = static_cast<uint32_t>(slots_.size());
    slots_.emplace_back();
  }
  // Every setting is rewritten below because a recycled slot still holds the previous tween's
  // values.
  Slot& s = slots_[index];
  s.generation += 1;
  s.alive = true;
  s.realTime = false;
  s.yoyo = false;
  s.ease = Ease::Linear;
  s.target = target;
  s.duration = duration;
  s.delay = 0.0f;
  s.elapsed = 0.0f;
  s.loops = 1;
  s.apply = std::move(apply);
  s.onComplete.Reset();
  ++active_;
  return Builder(*this, TweenId{index, s.generation});
}

Tweens::Builder& Tweens::Builder::SetEase(Ease ease) {
  if (auto* s = tweens_.Find(id_)) s->ease = ease;
  return *this;
}
Tweens::Builder& Tweens::Builder::SetDelay(float seconds) {
  if (auto* s = tweens_.Find(id_)) s->delay = seconds;
  return *this;
}
Tweens::Builder& Tweens::Builder::SetLoops(int loops, bool yoyo) {
  if (auto* s = tweens_.Find(id_)) {
    // Zero loops would have no end to clamp to, so it counts as one. A negative count repeats
    // until killed, since the end checks require loops > 0.
    s->loops = loops == 0 ? 1 : loops;
    s->yoyo = yoyo;
  }
  return *this;
}
Tweens::Builder& Tweens::Builder::SetRealTime(bool realTime) {
  if (auto* s = tweens_.Find(id_)) s->realTime = realTime;
  return *this;
}
Tweens::Builder& Tweens::Builder::OnComplete(Callback callback) {
  if (auto* s = tweens_.Find(id_)) s->onComplete = std::move(callback);
  return *this;
}

Tweens::Slot* Tweens::Find(TweenId id) {
  if (id.index >= slots_.size()) return nullptr;
  Slot& s = slots_[id.index];
  return s.alive && s.generation == id.generation ? &s : nullptr;
}
const Tweens::Slot* Tweens::Find(TweenId id) const {
  if (id.index >= slots_.size()) return nullptr;
  const Slot& s = slots_[id.index];
  return s.alive && s.generation == id.generation ? &s : nullptr;
}

bool Tweens::IsActive(TweenId id) const { return Find(id) != nullptr; }

void Tweens::ApplyAt(Slot& s, float playTime) {
  // Avoids dividing by zero: an instant tween goes straight to its end value.
  if (s.duration <= 0.0f) {
    s.apply(Evaluate(s.ease, 1.0f));
    return;
  }
  const float cycles = playTime / s.duration;
  float loop = std::floor(cycles);
  float phase = cycles - loop;
  // Past the last loop, time is held at that loop's end instead of wrapping to 0. With duration 2
  // and 3 loops, time 5 gives loop 2, phase 0.5, while time 7 gives loop 3, pulled back to loop 2,
  // phase 1.
  if (s.loops > 0 && loop >= static_cast<float>(s.loops)) {
    loop = static_cast<float>(s.loops - 1);
    phase = 1.0f;
  }
  // Odd loops run in reverse under yoyo, so a tween with 2 loops ends on its starting value.
  const bool backwards = s.yoyo && std::fmod(loop, 2.0f) >= 1.0f;
  s.apply(Evaluate(s.ease, backwards ? 1.0f - phase : phase));
}

void Tweens::Finish(uint32_t index, bool runCompletion) {
  Slot& s = slots_[index];
  s.alive = false;
  s.apply.Reset();
  // Moved out before the slot is freed, because a tween started by the callback may take this very
  // slot and reset its onComplete.
  Callback done = std::move(s.onComplete);
  free_.push_back(index);
  --active_;
  if (runCompletion && done) {
    done();  // may start tweens: `s` must not be used past this point
  }
}

void Tweens::Advance(float scaledDelta, float realDelta) {
  const size_t n = slots_.size();  // tweens started during the pass begin next frame
  for (size_t i = 0; i < n; ++i) {
    if (!slots_[i].alive) continue;
    Slot& s = slots_[i];
    s.elapsed += s.realTime ? realDelta : scaledDelta;
    if (s.elapsed < s.delay) continue;
    const float playTime = s.elapsed - s.delay;
    ApplyAt(slots_[i], playTime);
    Slot& after = slots_[i];  // apply may have started tweens and moved the slots
    // Checks alive again because apply may have killed this tween.
    const bool finished =
        after.alive && after.loops > 0 && playTime >= after.duration * static_cast<float>(after.loops);
    if (finished) {
      Finish(static_cast<uint32_t>(i), true);
    }
  }
}

void Tweens::Kill(TweenId id, bool complete) {
  Slot* s = Find(id);
  if (s == nullptr) return;
  if (complete) {
    const float end = s->loops > 0 ? s->duration * static_cast<float>(s->loops) : s->duration;
    ApplyAt(*s, end);
  }
  Finish(id.index, complete);
}

void Tweens::KillTarget(const void* target, bool complete) {
  for (size_t i = 0; i < slots_.size(); ++i) {
    if (slots_[i].alive && slots_[i].target == target) {
      Kill(TweenId{static_cast<uint32_t>(i), slots_[i].generation}, complete);
    }
  }
}

Vec2 CatmullRom(const Vec2* p, size_t count, float t) {
  if (count == 0) return {};
  if (count == 1) return p[0];
  t = Clamp01(t);
  const float scaled = t * static_cast<float>(count - 1);
  size_t seg = static_cast<size_t>(scaled);
  // At t = 1 the index lands on the last point, which starts no segment. With 4 points, segment 3
  // becomes 2 and u becomes 1, giving exactly the last point.
  if (seg >= count - 1) seg = count - 2;
  const float u = scaled - static_cast<float>(seg);
  // The end points stand in for the missing neighbours of the first and last segments.
  const Vec2 p0 = p[seg == 0 ? 0 : seg - 1];
  const Vec2 p1 = p[seg];
  const Vec2 p2 = p[seg + 1];
  const Vec2 p3 = p[seg + 2 < count ? seg + 2 : count - 1];
  const float u2 = u * u;
  const float u3 = u2 * u;
  return 0.5f * ((2.0f * p1) + (p2 - p0) * u + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * u2 +
                 (3.0f * p1 - p0 - 3.0f * p2 + p3) * u3);
}

Vec3 PunchOffset(Vec3 punch, float t, int vibrato, float elasticity) {
  t = Clamp01(t);
  const float decay = 1.0f - t;
  const float osc = std::sin(t * static_cast<float>(vibrato) * std::numbers::pi_v<float>);
  // Full strength lasts for the first 1 / (vibrato + 1) of the time, then elasticity scales the
  // swings. With vibrato 4, that is the first fifth.
  const float amp = decay * (t < 1.0f / static_cast<float>(vibrato + 1) ? 1.0f : Clamp01(elasticity));
  return punch * (osc * amp);
}

Vec3 ShakeOffset(Vec3 strength, float t, int vibrato, uint32_t seed) {
  t = Clamp01(t);
  if (t >= 1.0f) return {};
  // The random direction holds for a whole step and then jumps: with vibrato 10, t from 0.2 up to
  // 0.3 shares step 2. The same seed repeats the same shake.
  const uint32_t step = static_cast<uint32_t>(t * static_cast<float>(vibrato));
  uint32_t h = seed ^ (step * 0x9E3779B9u);
  auto next = [&h] {
    h ^= h << 13;
    h ^= h >> 17;
    h ^= h << 5;
    return static_cast<float>(h & 0xFFFFu) / 65535.0f * 2.0f - 1.0f;
  };
  const float decay = 1.0f - t;
  return {strength.x * next() * decay, strength.y * next() * decay, strength.z * next() * decay};
}

}  // namespace qm
