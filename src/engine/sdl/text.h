#pragma once

// Text with SDL2_ttf: the DejaVu Sans faces (regular and bold), opened per whole pixel size,
// measure text for layout and draw the DrawList's text runs. A run is rendered once into a
// white texture and tinted when drawn; textures not drawn for a while are freed.

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/draw/draw.h"

struct SDL_Renderer;
struct SDL_Texture;
typedef struct _TTF_Font TTF_Font;  // as SDL_ttf declares it

namespace qm {

struct FontFiles {
  std::filesystem::path regular;
  std::filesystem::path bold;
};

// Where the faces are looked for: fontconfig first (when asked), then the fallback folder.
struct FontSearch {
  bool useFontconfig = true;
  std::filesystem::path fallbackDirectory = "/usr/share/fonts/truetype/dejavu";
};

// Finds DejaVu Sans and DejaVu Sans Bold; throws std::runtime_error naming the missing face,
// where it was looked for and the package that provides it ("fonts-dejavu-core").
FontFiles FindDejaVuFonts(const FontSearch& search = {});

class Fonts : public ITextMeasure {
 public:
  // `renderer` may be null for measuring only. Throws std::runtime_error naming the file
  // when a face cannot be opened.
  Fonts(SDL_Renderer* renderer, FontFiles files);
  explicit Fonts(SDL_Renderer* renderer, const FontSearch& search = {});
  ~Fonts() override;
  Fonts(const Fonts&) = delete;
  Fonts& operator=(const Fonts&) = delete;

  // Width of the line and the face's line height, in pixels.
  Vec2 Measure(std::string_view text, float pixelSize, bool bold) const override;
  // The distance from the top of a line to its baseline.
  float Ascent(float pixelSize, bool bold) const;

  // Draws one run with the renderer's current target and blend mode.
  void Draw(const TextRun& run);
  // Called once per presented frame: frees the textures not drawn for kKeepFrames frames.
  void EndFrame();

  const FontFiles& files() const { return files_; }
  size_t cachedTextures() const { return textures_.size(); }

  static constexpr uint64_t kKeepFrames = 120;
  static constexpr int kMaxPixelSize = 512;

 private:
  struct Texture {
    SDL_Texture* texture = nullptr;
    int width = 0;
    int height = 0;
    float fullWidth = 0.0f;  // of the whole text, for alignment while characters are revealed
    uint64_t lastFrame = 0;
  };
  struct Face {
    TTF_Font* font = nullptr;
    uint64_t lastFrame = 0;
  };

  static int PixelSize(float pixelSize);
  TTF_Font* Font(int pixelSize, bool bold) const;
  void FreeTexture(Texture& texture);

  SDL_Renderer* renderer_;
  FontFiles files_;
  mutable std::map<int, Face> faces_;  // key: pixel size * 2 + bold
  std::unordered_map<std::string, Texture> textures_;
  mutable std::string scratch_;  // a NUL-terminated copy of the text being measured or drawn
  std::string key_;
  uint64_t frame_ = 1;
};

}  // namespace qm
