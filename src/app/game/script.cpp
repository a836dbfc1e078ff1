// The headless scripts of quillmark: reading a script file into commands (with the line of every
// mistake) and ScriptRunner, which plays the commands one after another against the running game.

#include "app/game/script.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

namespace qm {

namespace {

// Splits on whitespace and knows no quoting, so an argument cannot contain a space. A blank line
// gives an empty list.
std::vector<std::string> Words(std::string_view line) {
  std::vector<std::string> words;
  std::istringstream in{std::string(line)};
  std::string word;
  while (in >> word) words.push_back(word);
  return words;
}

template <class T>
bool ParseNumber(const std::string& text, T& out) {
  // The whole word has to be consumed: "12x" fails, and so does "3.5" when T is an integer,
  // because parsing stops before the end. A value too large for T fails through the error code.
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end;
}

}  // namespace

Script ParseScript(const std::filesystem::path& file) {
  // Binary mode leaves line endings as they are; the carriage return of a Windows line ending is
  // whitespace to Words and drops out there.
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error(file.string() + ": cannot be read");
  std::ostringstream text;
  text << in.rdbuf();
  return ParseScriptText(file, text.str());
}

// Turns each non-blank line into one command and stops at the first mistake by throwing, so a
// caller never gets a partly read script. The file is used only for messages here and, later, as
// the base of relative output paths.
Script ParseScriptText(const std::filesystem::path& file, std::string_view text) {
  using Kind = ScriptCommand::Kind;
  Script script;
  script.file = file;
  int32_t lineNumber = 0;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    // The last line may lack a newline; it then ends at the end of the text, which is also what
    // the breaks below test to leave the loop.
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++lineNumber;
    // A '#' cuts the line wherever it stands, even inside a word, so no name or path in a script
    // can contain one.
    if (const size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    const std::vector<std::string> w = Words(line);
    if (w.empty()) {
      if (end == text.size()) break;
      continue;
    }
    // Throws and never returns, so the code after a failed check can rely on that check, such as
    // the use of the found phase in "touch".
    auto fail = [&](const std::string& problem) {
      throw std::runtime_error(file.string() + ":" + std::to_string(lineNumber) + ": " + problem);
    };
    // n leaves out the verb itself. Passing this check is what makes the later w[1] to w[n] valid.
    auto expectArgs = [&](size_t n, std::string_view usage) {
      if (w.size() != n + 1) fail("\"" + w[0] + "\" takes " + std::string(usage));
    };
    // The finite check is needed because from_chars also accepts "inf" and "nan", which would
    // otherwise slip through range checks such as the one for a negative wait.
    auto number = [&](size_t i) {
      double v = 0.0;
      if (!ParseNumber(w[i], v) || !std::isfinite(v)) fail("\"" + w[i] + "\" is not a number");
      return v;
    };
    auto point = [&](size_t i) { return Vec2{static_cast<float>(number(i)), static_cast<float>(number(i + 1))}; };
    ScriptCommand c;
    c.line = lineNumber;
    const std::string& verb = w[0];
    if (verb == "wait") {
      expectArgs(1, "SECONDS");
      c.kind = Kind::Wait;
      c.seconds = number(1);
      if (c.seconds < 0.0) fail("a wait cannot be negative");
    } else if (verb == "frames") {
      expectArgs(1, "a frame count");
      c.kind = Kind::Frames;
      if (!ParseNumber(w[1], c.count) || c.count < 0) fail("\"" + w[1] + "\" is not a frame count");
    } else if (verb == "key" || verb == "keydown" || verb == "keyup") {
      expectArgs(1, "a key name");
      c.kind = verb == "keyup" ? Kind::KeyUp : Kind::KeyDown;
      c.text = w[1];
      // "key" shares KeyDown with "keydown"; only the count tells the runner whether to schedule
      // the release itself.
      c.count = verb == "key" ? 1 : 0;  // 1: released on the next frame
    } else if (verb == "move") {
      expectArgs(2, "X Y");
      c.kind = Kind::MouseMove;
      c.position = point(1);
    } else if (verb == "click" || verb == "doubleclick" || verb == "rightclick" || verb == "mousedown" ||
               verb == "mouseup") {
      expectArgs(2, "X Y");
      c.kind = verb == "mouseup" ? Kind::MouseUp : Kind::MouseDown;
      c.position = point(1);
      c.button = verb == "rightclick" ? MouseButton::Right : MouseButton::Left;
      // "doubleclick" gives 2, "click" and "rightclick" give 1, and "mousedown" gives 0. "mouseup"
      // also gets 1, but the runner does not read it for that kind.
      c.count = verb == "doubleclick" ? 2 : (verb == "mousedown" ? 0 : 1);  // clicks; 0: no release
    } else if (verb == "tap") {
      expectArgs(1, "an object path");
      c.kind = Kind::Tap;
      c.text = w[1];
    } else if (verb == "wheel") {
      expectArgs(1, "an amount");
      c.kind = Kind::Wheel;
      c.value = static_cast<float>(number(1));
    } else if (verb == "touch") {
      expectArgs(4, "began|moved|ended FINGER X Y");
      c.kind = Kind::Touch;
      static const std::map<std::string, TouchPhase, std::less<>> phases{
          {"began", TouchPhase::Began}, {"moved", TouchPhase::Moved}, {"ended", TouchPhase::Ended}};
      auto it = phases.find(w[1]);
      if (it == phases.end()) fail("\"" + w[1] + "\" is not began, moved or ended");
      c.phase = it->second;
      if (!ParseNumber(w[2], c.count)) fail("\"" + w[2] + "\" is not a finger number");
      c.position = point(3);
    } else if (verb == "controller") {
      expectArgs(1, "attach or detach");
      if (w[1] == "attach") {
        c.kind = Kind::ControllerAttach;
      } else if (w[1] == "detach") {
        c.kind = Kind::ControllerDetach;
      } else {
        fail("\"" + w[1] + "\" is not attach or detach");
      }
    } else if (verb == "button" || verb == "buttondown" || verb == "buttonup") {
      expectArgs(1, "a button name");
      c.kind = verb == "buttonup" ? Kind::ButtonUp : Kind::ButtonDown;
      c.text = w[1];
      c.count = verb == "button" ? 1 : 0;
    } else if (verb == "axis") {
      expectArgs(2, "NAME VALUE");
      c.kind = Kind::Axis;
      c.text = w[1];
      c.value = static_cast<float>(number(2));
      if (c.value < -1.0f || c.value > 1.0f) fail("an axis value lies in [-1, 1]");
    } else if (verb == "screenshot") {
      expectArgs(1, "a file name");
      c.kind = Kind::Screenshot;
      c.text = w[1];
    } else if (verb == "objects") {
      expectArgs(1, "a file name");
      c.kind = Kind::Objects;
      c.text = w[1];
    } else if (verb == "expect-scene") {
      expectArgs(1, "a scene name");
      c.kind = Kind::ExpectScene;
      c.text = w[1];
    } else if (verb == "quit") {
      expectArgs(0, "nothing");
      c.kind = Kind::Quit;
    } else {
      fail("unknown command \"" + verb + "\"");
    }
    script.commands.push_back(std::move(c));
    if (end == text.size()) break;
  }
  return script;
}

ScriptRunner::ScriptRunner(Script script, IScriptDevices& devices) : script_(std::move(script)), devices_(devices) {}

// Always returns false so that Step can return its result directly. The stored message is what
// makes failed() true, and from then on Step does nothing.
bool ScriptRunner::Fail(const ScriptCommand& command, std::string problem) {
  error_ = script_.file.string() + ":" + std::to_string(command.line) + ": " + std::move(problem);
  return false;
}

// Runs commands one after another within a single call until a wait or a frame count holds it
// back, so two commands with neither between them act in the same frame. The index next_ moves on
// only when the current command is finished.
bool ScriptRunner::Step(double now, const std::string& activeScene) {
  using Kind = ScriptCommand::Kind;
  if (ended_ || failed()) return false;
  // Actions left by earlier frames run before any new command. Removing the front entry afterwards
  // shifts the rest one frame closer and makes index 0 stand for the next call again.
  if (!later_.empty()) {
    for (auto& action : later_.front()) action();
    later_.pop_front();
  }
  // A distance of 1 means the next call and must be the smallest used, since the index is one
  // less. The queue grows with empty entries to reach the frame asked for.
  auto schedule = [this](size_t framesAhead, std::function<void()> action) {
    if (later_.size() < framesAhead) later_.resize(framesAhead);
    later_[framesAhead - 1].push_back(std::move(action));
  };
  while (next_ < script_.commands.size()) {
    // A negative value means no wait is running, so the run's time must not be negative. With now
    // at 2.0, "wait 0.5" sets 2.5 and the calls return until then; the tiny margin absorbs
    // rounding in the summed frame times.
    if (waitUntil_ >= 0.0) {
      if (now + 1e-9 < waitUntil_) return true;
      waitUntil_ = -1.0;
      ++next_;
      continue;
    }
    // For "frames 2" the first call sets 2 and returns, the second lowers it to 1 and returns, and
    // the third reaches 0 and goes on to the next command, so two frames have passed.
    if (framesLeft_ > 0) {
      --framesLeft_;
      if (framesLeft_ > 0) return true;
      ++next_;
      continue;
    }
    const ScriptCommand& c = script_.commands[next_];
    switch (c.kind) {
      // Loops again without advancing, so the check above handles the wait at once; "wait 0"
      // therefore passes within the same call.
      case Kind::Wait: waitUntil_ = now + c.seconds; continue;
      case Kind::Frames:
        // Zero frames must advance here: returning with nothing left to count would start the same
        // command again on every call, and the script would never end.
        if (c.count == 0) break;
        framesLeft_ = c.count;
        return true;
      case Kind::KeyDown:
        if (!devices_.Key(c.text, true)) return Fail(c, "unknown key \"" + c.text + "\"");
        // The name is copied into the action, which runs in a later call. Its result is ignored
        // because the press has already shown that the name is known.
        if (c.count == 1) schedule(1, [this, name = c.text] { devices_.Key(name, false); });
        break;
      case Kind::KeyUp:
        if (!devices_.Key(c.text, false)) return Fail(c, "unknown key \"" + c.text + "\"");
        break;
      case Kind::MouseMove: devices_.MouseMove(c.position); break;
      case Kind::MouseDown: {
        // The pointer moves first, so that it is already at the spot when the button event
        // arrives.
        devices_.MouseMove(c.position);
        devices_.MouseButton(c.button, true, c.position, 1);
        if (c.count >= 1) {
          const auto button = c.button;
          const Vec2 at = c.position;
          schedule(1, [this, button, at] { devices_.MouseButton(button, false, at, 1); });
          // A double click spreads over four frames: press now, release at 1, second press at 2
          // and release at 3. The last two carry click number 2.
          if (c.count == 2) {
            schedule(2, [this, button, at] { devices_.MouseButton(button, true, at, 2); });
            schedule(3, [this, button, at] { devices_.MouseButton(button, false, at, 2); });
          }
        }
        break;
      }
      case Kind::Tap: {
        // The path is looked up when the command runs, not when the script is read, so the object
        // must be shown by then. The release goes to the same point even if the object has moved
        // meanwhile.
        const std::optional<Vec2> at = devices_.Locate(c.text);
        if (!at) return Fail(c, "no shown object \"" + c.text + "\"");
        devices_.MouseMove(*at);
        devices_.MouseButton(MouseButton::Left, true, *at, 1);
        const Vec2 where = *at;
        schedule(1, [this, where] { devices_.MouseButton(MouseButton::Left, false, where, 1); });
        break;
      }
      case Kind::MouseUp:
        devices_.MouseMove(c.position);
        devices_.MouseButton(c.button, false, c.position, 1);
        break;
      case Kind::Wheel: devices_.Wheel(c.value); break;
      case Kind::Touch: devices_.TouchEvent(c.count, c.phase, c.position); break;
      case Kind::ControllerAttach:
        if (!devices_.AttachController()) return Fail(c, "no controller could be attached");
        break;
      case Kind::ControllerDetach: devices_.DetachController(); break;
      case Kind::ButtonDown:
        if (!devices_.ControllerButton(c.text, true)) return Fail(c, "unknown controller button \"" + c.text + "\"");
        if (c.count == 1) schedule(1, [this, name = c.text] { devices_.ControllerButton(name, false); });
        break;
      case Kind::ButtonUp:
        if (!devices_.ControllerButton(c.text, false)) return Fail(c, "unknown controller button \"" + c.text + "\"");
        break;
      case Kind::Axis:
        if (!devices_.ControllerAxis(c.text, c.value)) return Fail(c, "unknown controller axis \"" + c.text + "\"");
        break;
      case Kind::Screenshot: {
        std::filesystem::path file = c.text;
        // Relative names are taken from the script's folder, so the result does not depend on the
        // directory the program was started in.
        if (file.is_relative()) file = script_.file.parent_path() / file;
        std::string problem;
        if (!devices_.Screenshot(file, problem)) return Fail(c, "screenshot " + file.string() + ": " + problem);
        break;
      }
      case Kind::Objects: {
        std::filesystem::path file = c.text;
        if (file.is_relative()) file = script_.file.parent_path() / file;
        std::ofstream out(file, std::ios::binary);
        out << devices_.DescribeShownObjects();
        // One test covers both a file that could not be opened and a failed write, since the
        // stream keeps its failed state.
        if (!out) return Fail(c, "cannot write " + file.string());
        break;
      }
      case Kind::ExpectScene:
        // Compares with the name the caller passed for this call, so a scene change set off by an
        // earlier command needs a wait or frames before this check.
        if (activeScene != c.text) {
          return Fail(c, "expected scene \"" + c.text + "\" but \"" + activeScene + "\" is shown");
        }
        break;
      // Ends at once: releases still queued are dropped, because later calls return before
      // reaching them.
      case Kind::Quit: ended_ = true; return false;
    }
    ++next_;
  }
  // Releases still due run on the following frames.
  if (!later_.empty()) return true;
  ended_ = true;
  return false;
}

}  // namespace qm
