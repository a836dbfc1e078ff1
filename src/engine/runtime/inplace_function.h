#pragma once
// InplaceFunction: a callable stored inside the object, never on the heap, for the hot paths that
// must not allocate.

#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

namespace qm {

// A callable stored inside the object itself: never allocates. Callables that do not fit
// are rejected at compile time, which keeps hot paths (tweens, pools) allocation-free.
template <class Signature, std::size_t Capacity = 48>
class InplaceFunction;

template <class R, class... Args, std::size_t Capacity>
class InplaceFunction<R(Args...), Capacity> {
 public:
  InplaceFunction() = default;
  InplaceFunction(std::nullptr_t) {}  // NOLINT(google-explicit-constructor)

  template <class F, class D = std::decay_t<F>, class = std::enable_if_t<!std::is_same_v<D, InplaceFunction>>>
  InplaceFunction(F&& f) {  // NOLINT(google-explicit-constructor)
    static_assert(sizeof(D) <= Capacity, "callable too large for InplaceFunction");
    static_assert(alignof(D) <= alignof(std::max_align_t), "callable over-aligned");
    ::new (static_cast<void*>(storage_)) D(std::forward<F>(f));
    invoke_ = [](void* s, Args... args) -> R {
      return (*std::launder(reinterpret_cast<D*>(s)))(std::forward<Args>(args)...);
    };
    manage_ = [](void* dst, void* src, bool move) {
      D* from = std::launder(reinterpret_cast<D*>(src));
      if (move) {
        ::new (dst) D(std::move(*from));
      }
      from->~D();
    };
  }

  InplaceFunction(InplaceFunction&& o) noexcept { MoveFrom(o); }
  InplaceFunction& operator=(InplaceFunction&& o) noexcept {
    if (this != &o) {
      Reset();
      MoveFrom(o);
    }
    return *this;
  }
  InplaceFunction(const InplaceFunction&) = delete;
  InplaceFunction& operator=(const InplaceFunction&) = delete;
  ~InplaceFunction() { Reset(); }

  explicit operator bool() const { return invoke_ != nullptr; }
  R operator()(Args... args) const { return invoke_(storage_, std::forward<Args>(args)...); }

  void Reset() {
    if (manage_ != nullptr) {
      manage_(nullptr, storage_, false);
    }
    invoke_ = nullptr;
    manage_ = nullptr;
  }

 private:
  void MoveFrom(InplaceFunction& o) {
    if (o.manage_ != nullptr) {
      o.manage_(storage_, o.storage_, true);
      invoke_ = o.invoke_;
      manage_ = o.manage_;
      o.invoke_ = nullptr;
      o.manage_ = nullptr;
    }
  }

  alignas(std::max_align_t) mutable unsigned char storage_[Capacity];
  R (*invoke_)(void*, Args...) = nullptr;
  void (*manage_)(void*, void*, bool) = nullptr;
};

}  // namespace qm
