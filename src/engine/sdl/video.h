#pragma once

// The game's window and renderer (or, headless, an offscreen picture of the same size), and
// the submission of a frame's DrawList to it.
//
// The window is resizable and high-DPI aware: the viewport is the renderer's output size in
// pixels, which on a high-DPI screen is larger than the window's size in points. Full screen
// is the desktop's full screen; the player's choice is the preference "IsFullscreen" (1 or 0,
// full screen when absent).

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/draw/draw.h"
#include "engine/draw/render.h"
#include "engine/sdl/text.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Surface;

namespace qm {

class Preferences;

struct VideoOptions {
  int32_t width = 1280;  // of the window in points, or of the offscreen picture in pixels
  int32_t height = 720;
  // Render into an RGBA picture with SDL's software renderer, without a window (headless runs,
  // screenshots, tests).
  bool offscreen = false;
  // A window, but SDL's software renderer instead of an accelerated one.
  bool software = false;
  // Where "IsFullscreen" is read and stored; without one the window starts windowed and the
  // choice is not kept.
  Preferences* preferences = nullptr;
  FontSearch fonts;
};

class Video {
 public:
  static constexpr const char* kFullscreenKey = "IsFullscreen";

  // Throws SdlError (or std::runtime_error for missing fonts) when it cannot start.
  explicit Video(const VideoOptions& options = {});
  ~Video();
  Video(const Video&) = delete;
  Video& operator=(const Video&) = delete;

  // Pixels to draw into.
  Viewport viewport() const { return viewport_; }
  // Pixels per window point (1 unless high-DPI); mouse positions come in points.
  Vec2 PixelsPerPoint() const;
  // After the window's size changed (the event pump calls this).
  void OnResized();

  bool IsFullscreen() const { return fullscreen_; }
  // Switches between the desktop's full screen and a window of 80 % of the screen (each side
  // rounded down), and stores the choice.
  void SetFullscreen(bool fullscreen);

  // Clears to `clear` and submits the list's commands in order: triangles, and text runs.
  void Draw(const DrawList& list, Color clear);
  // Shows what was drawn (nothing to do offscreen).
  void Flip();
  // Draw, then Flip.
  void Present(const DrawList& list, Color clear);

  // The frame drawn last, as RGBA rows (top to bottom). In a window call it between Draw and
  // Flip: after a flip the back buffer's content is undefined. Offscreen any time.
  bool ReadPixels(std::vector<uint8_t>& rgba, std::string& error) const;
  // The same, written as a PNG file.
  bool Screenshot(const std::filesystem::path& png, std::string& error) const;

  Fonts& fonts() { return *fonts_; }
  const Fonts& fonts() const { return *fonts_; }
  bool offscreen() const { return surface_ != nullptr; }
  SDL_Window* window() const { return window_; }
  SDL_Renderer* renderer() const { return renderer_; }

 private:
  void Release();

  SDL_Window* window_ = nullptr;
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::unique_ptr<Fonts> fonts_;
  Preferences* preferences_ = nullptr;
  Viewport viewport_;
  bool fullscreen_ = false;
  bool software_ = false;  // SDL's software renderer, which draws opaque triangles faster unblended
  bool videoStarted_ = false;
};

}  // namespace qm
