#pragma once

// The process's SDL library: initialised by one SdlContext for the life of the program (or of
// a test), with no subsystem started. The window, audio and input parts each start the
// subsystem they need with SDL_InitSubSystem.

#include <stdexcept>
#include <string>
#include <string_view>

namespace qm {

// An SDL call failed; the message names what was being done and SDL's own reason.
class SdlError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Throws SdlError "<what>: <SDL_GetError()>".
[[noreturn]] void ThrowSdlError(std::string_view what);

struct SdlOptions {
  // No window and no sound device: SDL uses its "dummy" video and audio drivers.
  bool headless = false;
};

class SdlContext {
 public:
  explicit SdlContext(const SdlOptions& options = {});
  ~SdlContext();  // SDL_Quit
  SdlContext(const SdlContext&) = delete;
  SdlContext& operator=(const SdlContext&) = delete;

  bool headless() const { return headless_; }
  // Whether an SdlContext exists now (only one may exist at a time).
  static bool IsAlive();

 private:
  bool headless_;
};

}  // namespace qm
