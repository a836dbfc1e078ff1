#pragma once
// Events the game's parts raise and subscribe to (Event, with a Subscription that unsubscribes when
// destroyed), and the small argument records they carry.

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace qm {

// Unsubscribes from its event when destroyed. Safe to outlive the event.
class Subscription {
 public:
  Subscription() = default;
  explicit Subscription(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
  Subscription(Subscription&& o) noexcept : cancel_(std::exchange(o.cancel_, nullptr)) {}
  Subscription& operator=(Subscription&& o) noexcept {
    if (this != &o) {
      Cancel();
      cancel_ = std::exchange(o.cancel_, nullptr);
    }
    return *this;
  }
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;
  ~Subscription() { Cancel(); }
  void Cancel() {
    if (cancel_) {
      auto c = std::exchange(cancel_, nullptr);
      c();
    }
  }

 private:
  std::function<void()> cancel_;
};

// An event raised with the sender and an argument record; raising with no subscriber does nothing.
template <class... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;

  [[nodiscard]] Subscription Subscribe(Handler handler) {
    const int id = state_->nextId++;
    state_->handlers.push_back({id, std::move(handler)});
    std::weak_ptr<State> weak = state_;
    return Subscription([weak, id] {
      if (auto s = weak.lock()) {
        for (auto& h : s->handlers) {
          if (h.id == id) {
            h.handler = nullptr;
          }
        }
        s->dirty = true;
      }
    });
  }

  void Raise(Args... args) {
    auto keep = state_;
    ++keep->raising;
    const size_t n = keep->handlers.size();  // handlers added while raising wait for the next raise
    for (size_t i = 0; i < n; ++i) {
      if (keep->handlers[i].handler) {
        auto handler = keep->handlers[i].handler;
        handler(args...);
      }
    }
    if (--keep->raising == 0 && keep->dirty) {
      std::erase_if(keep->handlers, [](const Slot& s) { return !s.handler; });
      keep->dirty = false;
    }
  }

  // Removes every handler (their subscriptions then cancel nothing).
  void Clear() {
    for (auto& h : state_->handlers) h.handler = nullptr;
    state_->dirty = true;
    if (state_->raising == 0) {
      state_->handlers.clear();
      state_->dirty = false;
    }
  }

  size_t SubscriberCount() const {
    size_t n = 0;
    for (auto& h : state_->handlers) {
      if (h.handler) ++n;
    }
    return n;
  }

 private:
  struct Slot {
    int id;
    Handler handler;
  };
  struct State {
    std::vector<Slot> handlers;
    int nextId = 1;
    int raising = 0;
    bool dirty = false;
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

struct IntEventArgs {
  int Value = 0;
};
struct BoolEventArgs {
  bool Value = false;
};

}  // namespace qm
