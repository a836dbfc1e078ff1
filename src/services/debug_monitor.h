#pragma once
// DebugMonitor, the on-screen debug text.

#include <string>
#include <string_view>

#include "engine/runtime/math.h"

namespace qm {

// On-screen debug text: messages accumulate, one per line, and are drawn as one label at
// Position, sized to the rest of the screen.
class DebugMonitor {
 public:
  Vec2 Position{20.0f, 20.0f};

  void AddMessage(std::string_view text) {
    _text.append(text);
    _text.push_back('\n');
  }
  const std::string& Text() const { return _text; }
  // The label's size on a screen of the given size.
  Vec2 LabelSize(float screenWidth, float screenHeight) const {
    return {screenWidth - Position.x, screenHeight - Position.y};
  }

 private:
  std::string _text;
};

}  // namespace qm
