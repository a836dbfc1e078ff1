/*
 * Backs the engine tests with readable failure output, tolerance checks and a component that
 * records. A Probe appends a line to a log owned by the test for each callback it overrides, and
 * probes that share one log leave their calls interleaved in the order they ran. Lines then
 * narrows such a log to one prefix, so a test can compare a plain list of strings.
 */
#pragma once
// Shared pieces of the engine tests: near-equality checks for floats and vectors, and Probe, a
// component that records its lifecycle calls.

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "engine/runtime/engine.h"
#include "engine/runtime/math.h"
#include "engine/runtime/scene.h"

namespace qm {

// GoogleTest finds PrintTo by argument-dependent lookup, so these overloads must stay in the
// namespace of Vec2 and Vec3, not in test.
inline void PrintTo(Vec2 v, std::ostream* os) { *os << "(" << v.x << ", " << v.y << ")"; }
inline void PrintTo(Vec3 v, std::ostream* os) { *os << "(" << v.x << ", " << v.y << ", " << v.z << ")"; }

namespace test {

inline ::testing::AssertionResult Near(float actual, float expected, float tolerance = 1e-4f) {
  // The limit itself passes, and a NaN fails because a comparison with NaN is false.
  if (std::fabs(actual - expected) <= tolerance) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << actual << " is not within " << tolerance << " of " << expected;
}
inline ::testing::AssertionResult Near(Vec3 actual, Vec3 expected, float tolerance = 1e-4f) {
  if (std::fabs(actual.x - expected.x) <= tolerance && std::fabs(actual.y - expected.y) <= tolerance &&
      std::fabs(actual.z - expected.z) <= tolerance) {
    return ::testing::AssertionSuccess();
  }
  ::testing::AssertionResult r = ::testing::AssertionFailure();
  r << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") is not within " << tolerance << " of ("
    << expected.x << ", " << expected.y << ", " << expected.z << ")";
  return r;
}

using Log = std::vector<std::string>;

// Records its lifecycle as "name:Callback" lines; opts in to Update and FixedUpdate.
class Probe : public Component {
 public:
  // Keeps a pointer to the log, so the log must outlive the probe, including its OnDestroy.
  Probe(Log& log, std::string name) : log_(&log), name_(std::move(name)) {}
  void Awake() override {
    Record("Awake");
    WantUpdate();
    WantFixedUpdate();
  }
  void OnEnable() override { Record("OnEnable"); }
  void Start() override { Record("Start"); }
  void Update() override {
    // The line is recorded before the hook runs, so whatever the hook logs comes after it.
    Record("Update");
    if (onUpdate) onUpdate(*this);
  }
  void FixedUpdate() override { Record("FixedUpdate"); }
  void OnDisable() override {
    Record("OnDisable");
    if (onDisable) onDisable(*this);
  }
  void OnDestroy() override {
    Record("OnDestroy");
    if (onDestroy) onDestroy(*this);
  }

  std::function<void(Probe&)> onUpdate;
  std::function<void(Probe&)> onDisable;
  std::function<void(Probe&)> onDestroy;
  void Record(const std::string& what) { log_->push_back(name_ + ":" + what); }
  using Component::WantUpdate;

 private:
  Log* log_;
  std::string name_;
};

// Lines of `log` that start with `prefix`, with the prefix removed.
inline Log Lines(const Log& log, const std::string& prefix) {
  Log out;
  for (const auto& l : log) {
    // rfind with position 0 matches only at the start of the line. With prefix "a:", "a:Start"
    // becomes "Start"; the colon keeps a probe named "ab" out.
    if (l.rfind(prefix, 0) == 0) out.push_back(l.substr(prefix.size()));
  }
  return out;
}

}  // namespace test
}  // namespace qm
