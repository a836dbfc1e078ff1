// Timed sequences: the coroutine's promise and awaiters, starting and stopping sequences, and
// resuming them where the frame loop says (after Update, at the end of the frame, after scaled or
// real waits).

#include "engine/runtime/sequence.h"

#include <algorithm>
#include <cstdio>

#include "engine/runtime/log.h"

namespace qm {

std::coroutine_handle<> Sequence::promise_type::FinalAwaiter::await_suspend(Handle h) noexcept {
  auto& p = h.promise();
  if (p.continuation) {
    return p.continuation;
  }
  if (p.record != nullptr) {
    p.record->finished = true;
  }
  return std::noop_coroutine();
}

void Sequence::promise_type::unhandled_exception() {
  try {
    std::rethrow_exception(std::current_exception());
  } catch (const std::exception& e) {
    DebugHelper::LogException(std::string("exception in a timed sequence: ") + e.what());
  } catch (...) {
    DebugHelper::LogException("unknown exception in a timed sequence");
  }
}

std::coroutine_handle<> Sequence::await_suspend(std::coroutine_handle<> parent) noexcept {
  // The parent's promise type is always Sequence::promise_type.
  auto p = Handle::from_address(parent.address());
  handle_.promise().record = p.promise().record;
  handle_.promise().continuation = parent;
  return handle_;
}

void TimedAwaiter::Apply(SequenceRecord* record, std::coroutine_handle<> h) {
  record->current = h;
  SequenceRunner& r = *record->runner;
  record->predicate = std::move(predicate);
  if (kind == WaitKind::Scaled) {
    record->until = r.scaledTime() + seconds;
  } else if (kind == WaitKind::Real) {
    record->until = r.realTime() + seconds;
  }
  r.Suspend(*record, kind);
}

bool SequenceHandle::IsRunning() const { return runner_ != nullptr && runner_->IsRunning(id_); }
void SequenceHandle::Stop() {
  if (runner_ != nullptr) {
    runner_->Stop(id_);
  }
}

SequenceRunner::~SequenceRunner() { StopAll(); }

SequenceHandle SequenceRunner::Start(Sequence sequence, Component* owner) {
  if (!sequence.valid() || sequence.done()) {
    return {};
  }
  auto rec = std::make_unique<SequenceRecord>();
  rec->root = sequence.release();
  rec->current = rec->root;
  rec->owner = owner;
  rec->runner = this;
  rec->id = nextId_++;
  rec->root.promise().record = rec.get();
  SequenceRecord& r = *rec;
  records_.push_back(std::move(rec));
  const uint64_t id = r.id;
  Resume(r);
  return {this, id};
}

void SequenceRunner::Suspend(SequenceRecord& record, WaitKind kind) {
  record.wait = kind;
  record.stamp = stamp_++;
  record.frame = frame_;
}

void SequenceRunner::Resume(SequenceRecord& record) {
  if (record.stopped || record.finished) {
    return;
  }
  record.wait = WaitKind::None;
  record.running = true;
  ++depth_;
  record.current.resume();
  --depth_;
  record.running = false;
  if (record.root.done()) {
    record.finished = true;
  }
  if (record.stopped || record.finished) {
    Collect();
  }
}

void SequenceRunner::Collect() {
  if (depth_ > 0) {
    return;  // records are removed once no sequence is executing
  }
  for (size_t i = 0; i < records_.size();) {
    auto& r = *records_[i];
    if ((r.stopped || r.finished) && !r.running) {
      // Take the record out before destroying its frame: destructors of the frame's locals
      // may stop or start sequences, which collects again.
      auto owned = std::move(records_[i]);
      records_.erase(records_.begin() + static_cast<std::ptrdiff_t>(i));
      if (owned->root) {
        std::exchange(owned->root, {}).destroy();
      }
    } else {
      ++i;
    }
  }
}

void SequenceRunner::Stop(uint64_t id) {
  for (auto& r : records_) {
    if (r->id == id) {
      r->stopped = true;
    }
  }
  Collect();
}

void SequenceRunner::StopAllOf(const Component* owner) {
  for (auto& r : records_) {
    if (r->owner == owner) {
      r->stopped = true;
    }
  }
  Collect();
}

void SequenceRunner::StopAll() {
  for (auto& r : records_) {
    r->stopped = true;
  }
  Collect();
}

bool SequenceRunner::IsRunning(uint64_t id) const {
  for (auto& r : records_) {
    if (r->id == id) {
      return !r->stopped && !r->finished;
    }
  }
  return false;
}

size_t SequenceRunner::RunningCount() const {
  return static_cast<size_t>(
      std::count_if(records_.begin(), records_.end(), [](const auto& r) { return !r->stopped && !r->finished; }));
}

template <class Ready>
void SequenceRunner::ResumeWhere(Ready&& ready) {
  const int64_t phaseStamp = stamp_;
  // Records are only appended while the phase runs: collecting waits for its end, so the
  // indices stay valid even when a predicate or a resumed sequence stops other sequences.
  // Sequences started or suspended during the phase carry a stamp from it and wait for the
  // next phase.
  ++depth_;
  for (size_t i = 0; i < records_.size(); ++i) {
    SequenceRecord& r = *records_[i];
    if (!r.stopped && !r.finished && !r.running && r.stamp < phaseStamp && ready(r) && !r.stopped) {
      Resume(r);
    }
  }
  --depth_;
  Collect();
}

void SequenceRunner::ResumeAfterUpdate(int64_t frame, double scaledTime, double realTime) {
  SetClock(frame, scaledTime, realTime);
  ResumeWhere([&](SequenceRecord& r) {
    switch (r.wait) {
      case WaitKind::NextFrame: return r.frame < frame;
      case WaitKind::Scaled: return scaledTime >= r.until;
      case WaitKind::Real: return realTime >= r.until;
      case WaitKind::Until:
      case WaitKind::External: return !r.predicate || r.predicate();
      default: return false;
    }
  });
}

void SequenceRunner::ResumeEndOfFrame() {
  ResumeWhere([](SequenceRecord& r) {
    return r.wait == WaitKind::EndOfFrame || (r.wait == WaitKind::External && (!r.predicate || r.predicate()));
  });
}

}  // namespace qm
