#pragma once
// ServiceHolder, which puts a process-wide service on a scene object so that scenes can find it
// there.

#include "engine/runtime/scene.h"

namespace qm {

// Puts a process-wide service on a scene object so it can be found there, as the loading
// screen finds the services on the global controllers. The service is owned elsewhere and
// outlives the object.
template <class T>
class ServiceHolder : public Component {
 public:
  explicit ServiceHolder(T& service) : service_(&service) {}
  T* service() const { return service_; }

 private:
  T* service_;
};

template <class T>
T* HeldService(const SceneObject& object) {
  auto* holder = object.Get<ServiceHolder<T>>();
  return holder != nullptr ? holder->service() : nullptr;
}

}  // namespace qm
