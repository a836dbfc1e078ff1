#pragma once
// Timed sequences: C++20 coroutines stepped by the frame loop, the waits they can await, and
// SequenceRunner, which keeps and resumes them, for the game's timed behaviour (delays, animations,
// waiting for the next frame).

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace qm {

class SequenceRunner;
class Component;
struct SequenceRecord;

// A timed sequence: a C++20 coroutine stepped by the frame loop.
//
//   Sequence DoSomething() {
//     co_await Wait(0.4f);      // scaled seconds
//     co_await NextFrame();
//     co_await DoOther();       // runs another sequence and waits for its end
//   }
//
// A sequence does nothing until it is started on a component (Component::StartSequence) or
// awaited by a running sequence. It stops when stopped or when its component is destroyed.
class Sequence {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  struct promise_type {
    SequenceRecord* record = nullptr;      // the root run this frame belongs to
    std::coroutine_handle<> continuation;  // the awaiting parent, if any
    Sequence get_return_object() { return Sequence(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
      std::coroutine_handle<> await_suspend(Handle h) noexcept;
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };

  Sequence() = default;
  Sequence(Sequence&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Sequence& operator=(Sequence&& o) noexcept {
    if (this != &o) {
      Destroy();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  Sequence(const Sequence&) = delete;
  Sequence& operator=(const Sequence&) = delete;
  ~Sequence() { Destroy(); }

  bool valid() const { return static_cast<bool>(handle_); }
  bool done() const { return !handle_ || handle_.done(); }

  // co_await a child sequence: it starts at once and the parent resumes when it ends.
  bool await_ready() const noexcept { return !handle_ || handle_.done(); }
  std::coroutine_handle<> await_suspend(std::coroutine_handle<> parent) noexcept;
  void await_resume() const noexcept {}

  Handle release() { return std::exchange(handle_, {}); }

 private:
  explicit Sequence(Handle h) : handle_(h) {}
  void Destroy() {
    if (handle_) {
      handle_.destroy();
      handle_ = {};
    }
  }
  Handle handle_;
};

enum class WaitKind : uint8_t { None, NextFrame, EndOfFrame, Scaled, Real, Until, External };

// Book-keeping of one started sequence.
struct SequenceRecord {
  Sequence::Handle root;
  std::coroutine_handle<> current;  // innermost suspended frame
  Component* owner = nullptr;
  SequenceRunner* runner = nullptr;
  WaitKind wait = WaitKind::None;
  int64_t stamp = 0;                // when it suspended (runner stamp)
  int64_t frame = 0;                // frame in which it suspended
  double until = 0.0;               // for timed waits
  std::function<bool()> predicate;  // for Until and external waits
  bool running = false;
  bool stopped = false;
  bool finished = false;
  uint64_t id = 0;
};

// Handle to a started sequence, for stopping it or asking whether it runs.
class SequenceHandle {
 public:
  SequenceHandle() = default;
  SequenceHandle(SequenceRunner* runner, uint64_t id) : runner_(runner), id_(id) {}
  bool IsRunning() const;
  void Stop();
  explicit operator bool() const { return id_ != 0; }

 private:
  SequenceRunner* runner_ = nullptr;
  uint64_t id_ = 0;
};

class SequenceRunner {
 public:
  SequenceRunner() = default;
  SequenceRunner(const SequenceRunner&) = delete;
  SequenceRunner& operator=(const SequenceRunner&) = delete;
  ~SequenceRunner();

  // Runs the sequence up to its first suspension and keeps stepping it.
  SequenceHandle Start(Sequence sequence, Component* owner);
  void Stop(uint64_t id);
  void StopAllOf(const Component* owner);
  void StopAll();
  bool IsRunning(uint64_t id) const;

  // Frame phases.
  void ResumeAfterUpdate(int64_t frame, double scaledTime, double realTime);
  void ResumeEndOfFrame();

  // Used by the awaitables.
  void Suspend(SequenceRecord& record, WaitKind kind);
  int64_t frame() const { return frame_; }
  double scaledTime() const { return scaledTime_; }
  double realTime() const { return realTime_; }
  void SetClock(int64_t frame, double scaledTime, double realTime) {
    frame_ = frame;
    scaledTime_ = scaledTime;
    realTime_ = realTime;
  }
  size_t RunningCount() const;
  // True while a sequence executes (or a phase resumes them): finished records and the
  // objects their frames refer to must not be freed yet.
  bool IsResuming() const { return depth_ > 0; }

 private:
  void Resume(SequenceRecord& record);
  void Collect();
  template <class Ready>
  void ResumeWhere(Ready&& ready);
  std::vector<std::unique_ptr<SequenceRecord>> records_;
  uint64_t nextId_ = 1;
  int64_t stamp_ = 0;
  int64_t frame_ = 0;
  double scaledTime_ = 0.0;
  double realTime_ = 0.0;
  int depth_ = 0;
};

// Awaitables for use inside a Sequence.
struct TimedAwaiter {
  WaitKind kind;
  double seconds = 0.0;
  std::function<bool()> predicate;
  bool await_ready() const noexcept { return false; }
  template <class P>
  void await_suspend(std::coroutine_handle<P> h) {
    Apply(h.promise().record, h);
  }
  void await_resume() const noexcept {}
  void Apply(SequenceRecord* record, std::coroutine_handle<> h);
};

inline TimedAwaiter NextFrame() { return {WaitKind::NextFrame, 0.0, nullptr}; }
inline TimedAwaiter EndOfFrame() { return {WaitKind::EndOfFrame, 0.0, nullptr}; }
inline TimedAwaiter Wait(double seconds) { return {WaitKind::Scaled, seconds, nullptr}; }
inline TimedAwaiter WaitReal(double seconds) { return {WaitKind::Real, seconds, nullptr}; }
inline TimedAwaiter Until(std::function<bool()> predicate) { return {WaitKind::Until, 0.0, std::move(predicate)}; }
// Resumes once the predicate holds, checked after every update and at the end of every frame.
inline TimedAwaiter UntilExternal(std::function<bool()> predicate) {
  return {WaitKind::External, 0.0, std::move(predicate)};
}

}  // namespace qm
