// The tweens: starting them in reused slots, their ease, delay, loops and completion, advancing
// them each frame, killing them, and the curve helpers (Catmull-Rom, punch, shake).

#include "engine/runtime/tween.h"

#include <algorithm>

#include <cmath>
#include <numbers>

namespace qm {

// Room for 256 released indices is set aside up front, so returning slots allocates nothing until
// more than that are free at once.
Tweens::Tweens() { free_.reserve(256); }

Tweens::Builder Tweens::Start(const void* target, float duration, Apply apply) {
  uint32_t index;
  if (!free_.empty()) {
    index = free_.back();
    free_.pop_back();
  } else {
    index = static_cast<uint32_t>(slots_.size());
    slots_.emplace_back();
  }
  Slot& s = slots_[index];
  // A new generation makes ids from the slot's earlier tweens stale: Find compares it, so an old
  // id can't reach the new tween.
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
  // A tween started inside an Advance carries that pass's number and is skipped by it. One started
  // between passes carries the last number, which the next Advance has already moved beyond.
  s.pass = pass_;
  s.busy = false;
  s.killMark = false;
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
    // Zero plays would mean nothing, so it becomes one. Negative counts are kept and fail the
    // `loops > 0` tests, which makes the tween endless.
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
  // A default TweenId has index UINT32_MAX and is turned away here.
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

bool Tweens::Play(uint32_t index, float progress) {
  // While busy is set, a Finish called from within the apply leaves the release to this method.
  // Otherwise the callable would be destroyed while it is still running.
  slots_[index].busy = true;
  slots_[index].apply(progress);
  Slot& s = slots_[index];  // deque: the reference survives tweens started by the apply
  s.busy = false;
  if (!s.alive) {
    Release(index);  // killed by its own apply
    return false;
  }
  return true;
}

bool Tweens::ApplyAt(uint32_t index, float playTime) {
  const Slot& s = slots_[index];
  // Jumps to the end, as the division below needs a positive duration.
  if (s.duration <= 0.0f) {
    return ApplyEnd(index);
  }
  // With duration 2 and playTime 2.5, cycles is 1.25: loop 1, phase 0.25. With yoyo, loop 1 runs
  // backwards and the ease gets 0.75.
  const float cycles = playTime / s.duration;
  float loop = std::floor(cycles);
  float phase = cycles - loop;
  if (s.loops > 0 && loop >= static_cast<float>(s.loops)) {
    return ApplyEnd(index);
  }
  const bool backwards = s.yoyo && std::fmod(loop, 2.0f) >= 1.0f;
  return Play(index, Evaluate(s.ease, backwards ? 1.0f - phase : phase));
}

bool Tweens::ApplyEnd(uint32_t index) {
  const Slot& s = slots_[index];
  // A yoyo that plays an even number of times ends where it began; endless tweens end as
  // their first play does.
  const bool backwards = s.yoyo && s.loops > 0 && s.loops % 2 == 0;
  return Play(index, Evaluate(s.ease, backwards ? 0.0f : 1.0f));
}

void Tweens::Release(uint32_t index) {
  slots_[index].apply.Reset();
  free_.push_back(index);
}

void Tweens::Finish(uint32_t index, bool runCompletion) {
  Slot& s = slots_[index];
  s.alive = false;
  s.killMark = false;
  // Moved out first, because the slot may be free before the callback runs, and a tween started by
  // the callback may take it over.
  Callback done = std::move(s.onComplete);
  --active_;
  if (!s.busy) {
    Release(index);  // otherwise released once its apply returns
  }
  if (runCompletion && done) {
    done();  // may start tweens: `s` must not be used past this point
  }
}

void Tweens::Advance(float scaledDelta, float realDelta) {
  const uint64_t pass = ++pass_;  // tweens started during the pass begin with the next one
  // Slots appended during the pass lie beyond n. Those reused below n are caught by their pass
  // number.
  const size_t n = slots_.size();
  for (size_t i = 0; i < n; ++i) {
    const auto index = static_cast<uint32_t>(i);
    Slot& s = slots_[i];
    if (!s.alive || s.busy || s.pass == pass) continue;
    // Elapsed time includes the delay: with delay 1, duration 2 and 3 loops the tween finishes
    // once it reaches 7.
    s.elapsed += s.realTime ? realDelta : scaledDelta;
    if (s.elapsed < s.delay) continue;
    const float playTime = s.elapsed - s.delay;
    const bool finished = s.loops > 0 && playTime >= s.duration * static_cast<float>(s.loops);
    // False means the apply killed its own tween, which is already finished and released.
    // Finishing it again would count it down twice.
    if (!(finished ? ApplyEnd(index) : ApplyAt(index, playTime))) continue;
    if (finished) {
      Finish(index, true);
    }
  }
}

void Tweens::Kill(TweenId id, bool complete) {
  Slot* s = Find(id);
  if (s == nullptr) return;
  // A busy tween is not applied again, which would re-enter its running apply, but its completion
  // still runs.
  if (complete && !s->busy && !ApplyEnd(id.index)) return;
  Finish(id.index, complete);
}

void Tweens::KillTarget(const void* target, bool complete) {
  // Only the tweens alive now: completions may start new ones on the same target.
  for (Slot& s : slots_) {
    if (s.alive && s.target == target) s.killMark = true;
  }
  // Goes by index because a completion may append slots, which invalidates a deque's iterators.
  // Start and Finish clear the mark, so a slot reused meanwhile is spared.
  for (size_t i = 0; i < slots_.size(); ++i) {
    if (slots_[i].killMark && slots_[i].target == target) {
      slots_[i].killMark = false;
      Kill(TweenId{static_cast<uint32_t>(i), slots_[i].generation}, complete);
    }
  }
}

void Tweens::KillTargets(std::vector<const void*>& targets) {
  if (targets.empty() || active_ == 0) return;
  std::sort(targets.begin(), targets.end());
  for (size_t i = 0; i < slots_.size(); ++i) {
    if (slots_[i].alive && std::binary_search(targets.begin(), targets.end(), slots_[i].target)) {
      Kill(TweenId{static_cast<uint32_t>(i), slots_[i].generation}, false);
    }
  }
}

Vec2 CatmullRom(const Vec2* p, size_t count, float t) {
  if (count == 0) return {};
  if (count == 1) return p[0];
  t = Clamp01(t);
  // With 4 points and t 0.5, scaled is 1.5: halfway between p[1] and p[2].
  const float scaled = t * static_cast<float>(count - 1);
  size_t seg = static_cast<size_t>(scaled);
  // At t = 1 the segment would start at the last point. It is pulled back one, u becomes 1, and
  // the curve lands on that point.
  if (seg >= count - 1) seg = count - 2;
  const float u = scaled - static_cast<float>(seg);
  // At either end the missing neighbour is replaced by the end point itself.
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
  // Vibrato counts half waves: 4 gives two full swings over the whole motion.
  const float osc = std::sin(t * static_cast<float>(vibrato) * std::numbers::pi_v<float>);
  // Full strength lasts for the first 1/(vibrato + 1) of the time, up to t = 0.2 for vibrato 4.
  // After that elasticity scales the swings.
  const float amp = decay * (t < 1.0f / static_cast<float>(vibrato + 1) ? 1.0f : Clamp01(elasticity));
  return punch * (osc * amp);
}

Vec3 ShakeOffset(Vec3 strength, float t, int vibrato, uint32_t seed) {
  t = Clamp01(t);
  if (t >= 1.0f) return {};
  // The random direction changes only with the step: for vibrato 10, t = 0.34 is step 3. Within a
  // step just the decay changes.
  const uint32_t step = static_cast<uint32_t>(t * static_cast<float>(vibrato));
  uint32_t h = seed ^ (step * 0x9E3779B9u);
  auto next = [&h] {
    h ^= h << 13;
    h ^= h >> 17;
    h ^= h << 5;
    return static_cast<float>(h & 0xFFFFu) / 65535.0f * 2.0f - 1.0f;
  };
  const float decay = 1.0f - t;
  // A braced list is evaluated left to right, so x, y and z take their draws in a fixed order.
  return {strength.x * next() * decay, strength.y * next() * decay, strength.z * next() * decay};
}

}  // namespace qm
