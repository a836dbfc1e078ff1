#pragma once

// What the pointing devices and the application did in one frame, as the platform backend
// reports it: the mouse, the wheel, touches with their phases, and the application's focus,
// pause and quit. Positions are window pixels (x right, y down).

#include <array>
#include <cstdint>
#include <vector>

#include "engine/runtime/math.h"

namespace qm {

enum class MouseButton : int32_t { Left = 0, Right = 1, Middle = 2 };

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int64_t fingerId = 0;
  Vec2 position;
  Vec2 delta;  // since the previous frame
  TouchPhase phase = TouchPhase::Began;
};

struct PointerState {
  Vec2 mousePosition;
  Vec2 mouseDelta;  // since the previous frame
  std::array<bool, 3> buttonHeld{};
  std::array<bool, 3> buttonDown{};  // pressed this frame
  std::array<bool, 3> buttonUp{};    // released this frame
  int32_t clickCount = 0;            // of the last press this frame (2 for a double click)
  float wheel = 0.0f;                // vertical wheel this frame, positive away from the player
  std::vector<Touch> touches;        // the fingers on the screen, and those lifted this frame

  bool Held(MouseButton b) const { return buttonHeld[static_cast<size_t>(b)]; }
  bool Down(MouseButton b) const { return buttonDown[static_cast<size_t>(b)]; }
  bool Up(MouseButton b) const { return buttonUp[static_cast<size_t>(b)]; }
};

// Application events of one frame.
struct AppEvents {
  bool quitRequested = false;
  bool focusGained = false;
  bool focusLost = false;
  bool paused = false;   // minimised or sent to the background
  bool resumed = false;  // restored
  bool resized = false;
  bool toggleFullscreen = false;  // the desktop's shortcut for it (F11, Alt+Return) was pressed
};

}  // namespace qm
