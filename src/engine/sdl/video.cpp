// Video: the window (or the headless offscreen picture), full screen and the player's choice of it,
// and drawing a DrawList with SDL's renderer.

#include "engine/sdl/video.h"

#include <SDL.h>

#include <cstddef>

#include "engine/runtime/preferences.h"
#include "engine/sdl/png.h"
#include "engine/sdl/sdl_context.h"

namespace qm {

// The list's vertices go to SDL as they are: position, colour and texture coordinate must sit
// where SDL_Vertex has them.
static_assert(sizeof(DrawVertex) == sizeof(SDL_Vertex));
static_assert(offsetof(DrawVertex, x) == offsetof(SDL_Vertex, position.x));
static_assert(offsetof(DrawVertex, y) == offsetof(SDL_Vertex, position.y));
static_assert(offsetof(DrawVertex, color) == offsetof(SDL_Vertex, color));
static_assert(offsetof(DrawVertex, u) == offsetof(SDL_Vertex, tex_coord.x));
static_assert(offsetof(DrawVertex, v) == offsetof(SDL_Vertex, tex_coord.y));
static_assert(sizeof(Rgba8) == sizeof(SDL_Color) && offsetof(Rgba8, r) == offsetof(SDL_Color, r) &&
              offsetof(Rgba8, g) == offsetof(SDL_Color, g) && offsetof(Rgba8, b) == offsetof(SDL_Color, b) &&
              offsetof(Rgba8, a) == offsetof(SDL_Color, a));

namespace {

// Packs the display index into the low bits of SDL's centring mark, so one value serves as x and
// as y. Display 1 gives 0x2FFF0001. The index must not be negative, which SetFullscreen checks
// before it calls this.
int CenteredOn(int display) { return static_cast<int>(SDL_WINDOWPOS_CENTERED_MASK | static_cast<unsigned>(display)); }

}  // namespace

// Acquires things in the order they depend on each other: picture or window, then renderer, then
// fonts. Everything that can throw after the size check sits in the try block, because a
// constructor that throws never reaches ~Video.
Video::Video(const VideoOptions& options) : preferences_(options.preferences) {
  if (options.width <= 0 || options.height <= 0) {
    throw SdlError("the window size must be positive (asked " + std::to_string(options.width) + "x" +
                   std::to_string(options.height) + ")");
  }
  // Only a stored 1 means full screen; any other number opens a window. Without preferences the
  // member keeps its default, false.
  if (preferences_ != nullptr) fullscreen_ = preferences_->GetInt(kFullscreenKey, 1) == 1;
  try {
    if (options.offscreen) {
      surface_ = SDL_CreateRGBSurfaceWithFormat(0, options.width, options.height, 32, SDL_PIXELFORMAT_RGBA32);
      if (surface_ == nullptr) ThrowSdlError("cannot create the offscreen picture");
      renderer_ = SDL_CreateSoftwareRenderer(surface_);
      if (renderer_ == nullptr) ThrowSdlError("cannot create the software renderer");
    } else {
      if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) ThrowSdlError("cannot start the video");
      // Set only once the subsystem has started, so that Release balances exactly the start that
      // succeeded.
      videoStarted_ = true;
      Uint32 flags = static_cast<Uint32>(SDL_WINDOW_RESIZABLE) | static_cast<Uint32>(SDL_WINDOW_ALLOW_HIGHDPI);
      if (fullscreen_) flags |= static_cast<Uint32>(SDL_WINDOW_FULLSCREEN_DESKTOP);
      window_ = SDL_CreateWindow("Quillmark", CenteredOn(0), CenteredOn(0), options.width, options.height, flags);
      if (window_ == nullptr) ThrowSdlError("cannot open the window");
      if (!options.software) {
        renderer_ = SDL_CreateRenderer(
            window_, -1,
            static_cast<Uint32>(SDL_RENDERER_ACCELERATED) | static_cast<Uint32>(SDL_RENDERER_PRESENTVSYNC));
      }
      // Reached with a null renderer in two cases: software was asked for, or no accelerated
      // renderer could be created.
      if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
      if (renderer_ == nullptr) ThrowSdlError("cannot create a renderer for the window");
    }
    // Untextured geometry blends with the renderer's draw blend mode.
    if (SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND) != 0) ThrowSdlError("cannot set the blend mode");
    SDL_RendererInfo info{};
    // Asks the renderer itself instead of trusting the options, since the fallback above may have
    // chosen software. If the query fails, Draw takes the plain path and submits whole commands.
    software_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    fonts_ = std::make_unique<Fonts>(renderer_, options.fonts);
  } catch (...) {
    Release();
    throw;
  }
  OnResized();
}

Video::~Video() { Release(); }

// Serves both the destructor and a constructor that failed halfway, so each handle is tested first
// and cleared afterwards. The order is the reverse of creation.
void Video::Release() {
  fonts_.reset();  // its textures belong to the renderer
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  renderer_ = nullptr;
  // The software renderer draws into this picture, so the picture may go only after the renderer.
  if (surface_ != nullptr) SDL_FreeSurface(surface_);
  surface_ = nullptr;
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  window_ = nullptr;
  if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  videoStarted_ = false;
}

void Video::OnResized() {
  int w = 0, h = 0;
  // A failed query or an empty size keeps the previous viewport, so a bad answer never replaces
  // usable dimensions.
  if (SDL_GetRendererOutputSize(renderer_, &w, &h) == 0 && w > 0 && h > 0) viewport_ = {w, h};
}

// Divides the stored viewport by the window's current size: 2560x1440 pixels over 1280x720 points
// gives {2, 2}. The viewport must be up to date, so OnResized has to run after a size change
// first.
Vec2 Video::PixelsPerPoint() const {
  if (window_ == nullptr) return {1.0f, 1.0f};
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  if (w <= 0 || h <= 0) return {1.0f, 1.0f};
  return {static_cast<float>(viewport_.width) / static_cast<float>(w),
          static_cast<float>(viewport_.height) / static_cast<float>(h)};
}

void Video::SetFullscreen(bool fullscreen) {
  fullscreen_ = fullscreen;
  if (window_ != nullptr) {
    if (fullscreen) {
      SDL_SetWindowFullscreen(window_, static_cast<Uint32>(SDL_WINDOW_FULLSCREEN_DESKTOP));
    } else {
      // Full screen is left before the window is sized and centred, because the new size is meant
      // for the windowed state.
      SDL_SetWindowFullscreen(window_, 0);
      const int display = SDL_GetWindowDisplayIndex(window_);
      SDL_DisplayMode mode{};
      if (display >= 0 && SDL_GetDesktopDisplayMode(display, &mode) == 0 && mode.w > 0 && mode.h > 0) {
        // Multiplying before dividing keeps the rounding small: 1366x768 gives 1092x614, while
        // dividing first would give a width of 1088.
        SDL_SetWindowSize(window_, mode.w * 8 / 10, mode.h * 8 / 10);
        SDL_SetWindowPosition(window_, CenteredOn(display), CenteredOn(display));
      }
    }
    // Refreshes the viewport at once, so a Draw before the next resize event already uses the new
    // size.
    OnResized();
  }
  // Also runs offscreen, where there is no window to switch but the choice is still stored.
  if (preferences_ != nullptr) {
    preferences_->SetInt(kFullscreenKey, fullscreen ? 1 : 0);
    preferences_->Flush();
  }
}

void Video::Draw(const DrawList& list, Color clear) {
  const Rgba8 background = ToRgba8(clear);
  SDL_SetRenderDrawColor(renderer_, background.r, background.g, background.b, background.a);
  SDL_RenderClear(renderer_);

  const std::span<const DrawVertex> vertices = list.vertices();
  const std::span<const uint32_t> indices = list.indices();
  const std::span<const TextRun> runs = list.textRuns();
  // SDL reads the positions and colours in place, with the vertex as the stride.
  const float* positions = vertices.empty() ? nullptr : &vertices.front().x;
  const SDL_Color* colors = vertices.empty() ? nullptr : reinterpret_cast<const SDL_Color*>(&vertices.front().color);
  constexpr int kStride = static_cast<int>(sizeof(DrawVertex));
  // The list's 32-bit indices go in as they are too: SDL_RenderGeometryRaw reads 4-byte indices
  // as unsigned 32-bit values.
  const auto submit = [&](uint32_t first, uint32_t count) {
    // Indices count from the list's first vertex, not from the command's, so the whole vertex
    // array goes with each call and only the index range moves.
    SDL_RenderGeometryRaw(renderer_, nullptr, positions, kStride, colors, kStride, nullptr, 0,
                          static_cast<int>(vertices.size()), indices.data() + first, static_cast<int>(count), 4);
  };
  // True when all three corners have alpha 255. An index beyond the vertices counts as not opaque,
  // so nothing is read out of range; the caller must make sure that three indices exist from
  // `triangle` on.
  const auto opaque = [&](uint32_t triangle) {
    for (uint32_t i = triangle; i < triangle + 3; ++i) {
      if (indices[i] >= vertices.size() || vertices[indices[i]].color.a != 255) return false;
    }
    return true;
  };
  for (const DrawCommand& command : list.commands()) {
    if (command.kind == DrawCommand::Kind::Text) {
      if (command.textRun < runs.size()) fonts_->Draw(runs[command.textRun]);
      continue;
    }
    // Compares by subtraction because a 32-bit sum could wrap: first 4294967290 plus count 12
    // would become 6 and pass. The middle test comes before the subtraction so that it cannot go
    // below zero.
    if (command.indexCount == 0 || command.firstIndex > indices.size() ||
        command.indexCount > indices.size() - command.firstIndex) {
      continue;
    }
    if (!software_) {
      submit(command.firstIndex, command.indexCount);
      continue;
    }
    // SDL's software renderer blends each triangle through a temporary picture of its bounding
    // box; opaque triangles (the insides of shapes) are written directly instead, in runs that
    // keep the list's order.
    const uint32_t end = command.firstIndex + command.indexCount - command.indexCount % 3;
    // `end` leaves out indices that do not fill a triangle: 8 become 6, and 2 become none. With
    // none, the opaque() call below could read past the index list.
    if (end == command.firstIndex) continue;
    uint32_t runStart = command.firstIndex;
    bool runOpaque = opaque(runStart);
    // A run is submitted when the opacity changes. With first index 0 and triangles opaque,
    // opaque, translucent, opaque, t = 6 submits (0, 6) unblended, t = 9 submits (6, 3) blended,
    // and the last (9, 3) is left for after the loop.
    for (uint32_t t = runStart; t < end; t += 3) {
      const bool o = opaque(t);
      if (o == runOpaque) continue;
      SDL_SetRenderDrawBlendMode(renderer_, runOpaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
      submit(runStart, t - runStart);
      runStart = t;
      runOpaque = o;
    }
    // The last run has no change after it to trigger its submission. It is never empty, since
    // runStart stays below `end`.
    SDL_SetRenderDrawBlendMode(renderer_, runOpaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    submit(runStart, end - runStart);
    // Blending is the state the constructor set up, and text runs draw with whatever mode is
    // current, so it must be restored before the next command.
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  }
}

void Video::Flip() {
  if (surface_ != nullptr) {
    SDL_RenderFlush(renderer_);  // run the queued drawing into the picture now
  } else {
    SDL_RenderPresent(renderer_);
  }
  // The text cache ages here and not in Draw, so several Draws before one Flip count as a single
  // frame.
  fonts_->EndFrame();
}

void Video::Present(const DrawList& list, Color clear) {
  Draw(list, clear);
  Flip();
}

// Rows are packed without padding, so a 1280 pixel wide frame takes 5120 bytes a row. The whole
// output is read into a buffer sized from the viewport, which therefore must match the renderer's
// current size. On failure `rgba` has already been resized and holds no usable picture.
bool Video::ReadPixels(std::vector<uint8_t>& rgba, std::string& error) const {
  const size_t stride = static_cast<size_t>(viewport_.width) * 4;
  rgba.resize(stride * static_cast<size_t>(viewport_.height));
  if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, rgba.data(), static_cast<int>(stride)) != 0) {
    error = std::string("cannot read the frame's pixels: ") + SDL_GetError();
    return false;
  }
  return true;
}

bool Video::Screenshot(const std::filesystem::path& png, std::string& error) const {
  std::vector<uint8_t> rgba;
  if (!ReadPixels(rgba, error)) {
    // ReadPixels knows no file, so the path is put in front of its message here.
    error = png.string() + ": " + error;
    return false;
  }
  return WritePng(png, viewport_.width, viewport_.height, rgba, error);
}

}  // namespace qm
