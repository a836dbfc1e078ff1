#pragma once
// Tweens: the engine's animations of values over time, kept in reused slots so that starting one
// allocates nothing, with the builder that sets their ease, delay, loops and completion, and
// helpers for curves, punches and shakes.

#include <cstdint>
#include <deque>
#include <vector>

#include "engine/runtime/ease.h"
#include "engine/runtime/inplace_function.h"
#include "engine/runtime/math.h"
#include "engine/runtime/sequence.h"

namespace qm {

struct TweenId {
  uint32_t index = UINT32_MAX;
  uint32_t generation = 0;
  explicit operator bool() const { return index != UINT32_MAX; }
  friend constexpr bool operator==(TweenId, TweenId) = default;
};

// All running tweens. Slots are reused, so starting tweens allocates nothing once the
// pool has grown to the largest number alive at once.
class Tweens {
 public:
  // Receives the eased progress in [0, 1] (eases such as back or elastic leave that range).
  using Apply = InplaceFunction<void(float), 64>;
  using Callback = InplaceFunction<void(), 48>;

  class Builder {
   public:
    Builder(Tweens& tweens, TweenId id) : tweens_(tweens), id_(id) {}
    Builder& SetEase(Ease ease);
    Builder& SetDelay(float seconds);
    // loops: total number of plays, -1 for ever; yoyo plays every other loop backwards.
    Builder& SetLoops(int loops, bool yoyo);
    Builder& SetRealTime(bool realTime = true);
    Builder& OnComplete(Callback callback);
    TweenId id() const { return id_; }
    operator TweenId() const { return id_; }  // NOLINT(google-explicit-constructor)

   private:
    Tweens& tweens_;
    TweenId id_;
  };

  Tweens();

  // Starts a tween of `duration` seconds on `target` (any address, used to kill by target).
  Builder Start(const void* target, float duration, Apply apply);

  void Advance(float scaledDelta, float realDelta);
  bool IsActive(TweenId id) const;
  // Kills a tween; with `complete` it first jumps to its end and runs its completion.
  void Kill(TweenId id, bool complete = false);
  void KillTarget(const void* target, bool complete = false);
  // Kills, without completion, every tween of any of these targets (sorted in place): one
  // pass however many targets, for destroying large object trees.
  void KillTargets(std::vector<const void*>& targets);
  size_t ActiveCount() const { return active_; }
  // Slots ever created: stays at the largest number of tweens alive at once.
  size_t SlotCount() const { return slots_.size(); }

  // co_await tweens.WaitFor(id) inside a sequence.
  TimedAwaiter WaitFor(TweenId id) {
    return UntilExternal([this, id] { return !IsActive(id); });
  }

 private:
  struct Slot {
    uint32_t generation = 0;
    bool alive = false;
    bool realTime = false;
    bool yoyo = false;
    Ease ease = Ease::Linear;
    const void* target = nullptr;
    float duration = 0.0f;
    float delay = 0.0f;
    float elapsed = 0.0f;
    int loops = 1;
    uint64_t pass = 0;      // the Advance pass it was started in: it begins with the next one
    bool busy = false;      // its apply is running: the slot is not reused until it returns
    bool killMark = false;  // selected by KillTarget
    Apply apply;
    Callback onComplete;
  };
  Slot* Find(TweenId id);
  const Slot* Find(TweenId id) const;
  void Finish(uint32_t index, bool runCompletion);
  void Release(uint32_t index);
  // Applies the eased value at `playTime` (or the end value); false when the apply killed
  // its own tween.
  bool ApplyAt(uint32_t index, float playTime);
  bool ApplyEnd(uint32_t index);
  bool Play(uint32_t index, float progress);

  std::deque<Slot> slots_;  // stable addresses: a running apply may start tweens
  std::vector<uint32_t> free_;
  size_t active_ = 0;
  uint64_t pass_ = 0;
};

// Helpers for motion that is not a plain interpolation.
Vec2 CatmullRom(const Vec2* points, size_t count, float t);
// Punch: an oscillation around the start that decays to it; returns the offset at t.
Vec3 PunchOffset(Vec3 punch, float t, int vibrato, float elasticity);
// Shake: a decaying pseudo-random offset, deterministic for a given seed.
Vec3 ShakeOffset(Vec3 strength, float t, int vibrato, uint32_t seed);

}  // namespace qm
