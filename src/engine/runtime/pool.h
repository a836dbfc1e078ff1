#pragma once
// ObjectPool: scene objects with a component made in advance and reused, so that objects which come
// and go often allocate nothing once the pool has grown.

#include <functional>
#include <vector>

#include "engine/runtime/scene.h"

namespace qm {

// A pool of scene objects carrying a component T. Objects are created in advance, the
// lowest free index is handed out, the pool may grow, and an object is in use exactly while
// it is active. `MaxInUseIndex` lets callers walk the used range by index without building
// a list.
template <class T>
class ObjectPool {
 public:
  // Creates one pooled object (inactive) and returns its component.
  using Factory = std::function<T&(int index)>;

  void Init(int pooledAmount, bool willGrow, Factory factory) {
    factory_ = std::move(factory);
    willGrow_ = willGrow;
    items_.clear();
    maxInUseIndex_ = -1;
    items_.reserve(static_cast<size_t>(pooledAmount > 0 ? pooledAmount : 0));
    for (int i = 0; i < pooledAmount; ++i) Create(false);
  }

  T* GetNext() {
    for (size_t i = 0; i < items_.size(); ++i) {
      if (!items_[i]->object().activeSelf()) {
        const int index = static_cast<int>(i);
        if (index > maxInUseIndex_) maxInUseIndex_ = index;
        items_[i]->object().SetActive(true);
        return items_[i];
      }
    }
    if (!willGrow_) return nullptr;
    maxInUseIndex_ = static_cast<int>(items_.size());
    return &Create(true);
  }

  void StopUsing(int index) {
    if (index < 0 || index >= static_cast<int>(items_.size())) return;
    if (index == maxInUseIndex_) {
      int m = index - 1;
      while (m >= 0 && !items_[static_cast<size_t>(m)]->object().activeSelf()) --m;
      maxInUseIndex_ = m;
    }
    items_[static_cast<size_t>(index)]->object().SetActive(false);
  }

  void StopUsingAll() {
    for (int i = maxInUseIndex_; i >= 0; --i) StopUsing(i);
  }

  int MaxInUseIndex() const { return maxInUseIndex_; }
  const std::vector<T*>& Items() const { return items_; }

 private:
  T& Create(bool inUse) {
    T& item = factory_(static_cast<int>(items_.size()));
    item.object().SetActive(inUse);
    items_.push_back(&item);
    return item;
  }
  Factory factory_;
  std::vector<T*> items_;
  bool willGrow_ = true;
  int maxInUseIndex_ = -1;
};

}  // namespace qm
