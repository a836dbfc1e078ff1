// SdlContext: SDL's initialisation for the life of the program, one at a time.

#include "engine/sdl/sdl_context.h"

#include <SDL.h>

namespace qm {
namespace {
bool g_alive = false;
}

void ThrowSdlError(std::string_view what) {
  std::string message(what);
  const char* reason = SDL_GetError();
  message += ": ";
  message += (reason != nullptr && reason[0] != '\0') ? reason : "unknown SDL error";
  SDL_ClearError();
  throw SdlError(message);
}

SdlContext::SdlContext(const SdlOptions& options) : headless_(options.headless) {
  if (g_alive) throw SdlError("SDL is already initialised by another SdlContext");
  if (options.headless) {
    // Hints must be set before the subsystems start; they override the environment.
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "dummy", SDL_HINT_OVERRIDE);
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
  }
  if (SDL_Init(0) != 0) ThrowSdlError("cannot initialise SDL");
  g_alive = true;
}

SdlContext::~SdlContext() {
  SDL_Quit();
  if (headless_) {
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    SDL_ResetHint(SDL_HINT_AUDIODRIVER);
  }
  g_alive = false;
}

bool SdlContext::IsAlive() { return g_alive; }

}  // namespace qm
