#pragma once
// Time: the real and scaled time of the frame loop, the frame's deltas, the fixed step and the
// frame and step counts.

#include <cstdint>

namespace qm {

// Real (unscaled) and scaled time of the frame loop.
struct Time {
  float fixedStep = 0.02f;  // length of one fixed simulation step, in scaled seconds
  float timeScale = 1.0f;   // 0 pauses scaled time
  float deltaTime = 0.0f;   // scaled duration of the current frame
  float unscaledDeltaTime = 0.0f;
  double time = 0.0;          // scaled time since start
  double unscaledTime = 0.0;  // real time since start
  int64_t frameCount = 0;
  int64_t fixedStepCount = 0;
  bool inFixedStep = false;
};

}  // namespace qm
