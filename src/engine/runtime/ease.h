#pragma once
// The easing curves tweens use (sine, quad, cubic, expo, circ, back, elastic and bounce, in, out
// and in-out).

namespace qm {

enum class Ease {
  Linear,
  InSine,
  OutSine,
  InOutSine,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InExpo,
  OutExpo,
  InOutExpo,
  InCirc,
  OutCirc,
  InOutCirc,
  InBack,
  OutBack,
  InOutBack,
  InElastic,
  OutElastic,
  InOutElastic,
  InBounce,
  OutBounce,
  InOutBounce,
};

// Eased value of t in [0, 1]; 0 maps to 0 and 1 to 1 for every ease.
float Evaluate(Ease ease, float t);

}  // namespace qm
