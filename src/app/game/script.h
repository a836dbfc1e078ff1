#pragma once

// The headless scripts of quillmark: the devices a script drives, the commands it is made of (a
// timed list of inputs, screenshots and checks), their reader and the runner that plays them
// frame by frame. The commands are described with the game's options in docs/tools.md.

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/pointer.h"
#include "engine/runtime/math.h"

namespace qm {

// What a script drives: input through the platform's own event path, and screenshots.
class IScriptDevices {
 public:
  virtual ~IScriptDevices() = default;
  virtual bool Key(std::string_view keyName, bool down) = 0;
  virtual void MouseMove(Vec2 pixel) = 0;
  virtual void MouseButton(MouseButton button, bool down, Vec2 pixel, int32_t clicks) = 0;
  virtual void Wheel(float amount) = 0;
  virtual void TouchEvent(int64_t finger, TouchPhase phase, Vec2 pixel) = 0;
  virtual bool AttachController() = 0;
  virtual void DetachController() = 0;
  virtual bool ControllerButton(std::string_view name, bool down) = 0;
  virtual bool ControllerAxis(std::string_view name, float value) = 0;
  // Renders the current frame into a PNG file.
  virtual bool Screenshot(const std::filesystem::path& file, std::string& error) = 0;
  // Where an object of the loaded scenes shows on the window, by its path of names from a root
  // ("ShopLocations/ShopLocation_3"); nothing when no shown object has that path.
  virtual std::optional<Vec2> Locate(std::string_view objectPath) = 0;
  // Every shown object's path, one per line with where it shows ("PATH X Y"), for writing scripts.
  virtual std::string DescribeShownObjects() = 0;
};

// A timed list of inputs for headless runs, one command per line ('#' starts a comment):
//   wait SECONDS            let SECONDS of frames pass
//   frames N                let N frames pass
//   key NAME                press and release a key (keydown NAME / keyup NAME for one half)
//   click X Y               left click at a window pixel (mousedown / mouseup X Y, move X Y,
//   doubleclick X Y          rightclick X Y, wheel AMOUNT)
//   tap OBJECT/PATH         left click where an object of the loaded scenes shows (its path of
//                           names from a root: "ShopLocations/ShopLocation_3")
//   touch began|moved|ended FINGER X Y
//   controller attach|detach
//   button NAME             press and release a controller button (buttondown / buttonup NAME)
//   axis NAME VALUE         hold a controller axis at VALUE in [-1, 1]
//   screenshot FILE.png     save the current frame (relative to the script's folder)
//   objects FILE.txt        write every shown object's path and window position (for writing taps)
//   expect-scene NAME       stop with an error unless NAME is the active scene
//   quit                    end the run
struct ScriptCommand {
  enum class Kind {
    Wait,
    Frames,
    KeyDown,
    KeyUp,
    MouseMove,
    MouseDown,
    MouseUp,
    Tap,
    Wheel,
    Touch,
    ControllerAttach,
    ControllerDetach,
    ButtonDown,
    ButtonUp,
    Axis,
    Screenshot,
    Objects,
    ExpectScene,
    Quit
  };
  Kind kind = Kind::Frames;
  int32_t line = 0;
  std::string text;  // key, button, axis or scene name; screenshot file
  double seconds = 0.0;
  int64_t count = 0;  // frames; finger; clicks
  Vec2 position;
  float value = 0.0f;
  qm::MouseButton button = qm::MouseButton::Left;
  TouchPhase phase = TouchPhase::Began;
};

struct Script {
  std::filesystem::path file;
  std::vector<ScriptCommand> commands;
};

// Reads a script; throws std::runtime_error "FILE:LINE: problem" on the first bad line.
Script ParseScript(const std::filesystem::path& file);
Script ParseScriptText(const std::filesystem::path& file, std::string_view text);

// Plays a script one frame at a time.
class ScriptRunner {
 public:
  ScriptRunner(Script script, IScriptDevices& devices);

  // Runs the commands due before the next frame (call once per frame, before the frame).
  // `now` is the run's time in seconds, `activeScene` the scene shown. Returns false once the
  // script has ended (quit or last command) or failed.
  bool Step(double now, const std::string& activeScene);
  bool failed() const { return !error_.empty(); }
  const std::string& error() const { return error_; }

 private:
  bool Fail(const ScriptCommand& command, std::string problem);
  Script script_;
  IScriptDevices& devices_;
  size_t next_ = 0;
  double waitUntil_ = -1.0;
  int64_t framesLeft_ = 0;
  // What a command left for the following frames (the release of a press, a click's second
  // half): the front runs before the next frame.
  std::deque<std::vector<std::function<void()>>> later_;
  std::string error_;
  bool ended_ = false;
};

}  // namespace qm
