// Fonts: finding the DejaVu Sans faces (through fontconfig or the search paths), opening them per
// pixel size, measuring text and drawing the DrawList's text runs from cached textures.

#include "engine/sdl/text.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <cmath>
#include <cstring>
#include <stdexcept>
#include <system_error>

namespace qm {
namespace {

// Draws text from two caches: open faces, keyed by pixel size and weight, and rendered textures,
// keyed by the text, the face and how much of the text is shown. Measure, Ascent and Draw all get
// their face from Font, which opens it on first use and stamps it with the current frame; Draw
// stamps its textures likewise. EndFrame drops entries by the age of these stamps and then
// advances the frame number, so it belongs after the frame's last Draw.
constexpr uint64_t kSweepEveryFrames = 30;
// Not a hard limit: it is looked at only during a sweep, and faces in recent use stay open even
// beyond it.
constexpr size_t kMaxFaces = 24;
constexpr size_t kMaxTextures = 4096;

struct FaceWanted {
  const char* name;      // for messages
  const char* pattern;   // for fontconfig
  const char* fileName;  // in the fallback folder
  bool bold;
};

// With an error_code, a path that cannot be examined counts as no file instead of throwing. An
// empty path gives false too.
bool IsFile(const std::filesystem::path& path) {
  std::error_code ignored;
  return std::filesystem::is_regular_file(path, ignored);
}

// Asks fontconfig for the face; only a real DejaVu Sans of the right weight is taken, not
// whatever fontconfig substitutes for it.
std::filesystem::path MatchWithFontconfig(const FaceWanted& face) {
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(face.pattern));
  if (pattern == nullptr) return {};
  std::filesystem::path found;
  // fontconfig requires both substitutions, the configured rules and then the defaults, before a
  // pattern is matched.
  if (FcConfigSubstitute(nullptr, pattern, FcMatchPattern) == FcTrue) {
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    if (match != nullptr) {
      FcChar8* family = nullptr;
      FcChar8* file = nullptr;
      int weight = FC_WEIGHT_REGULAR;
      // A match without a weight leaves the variable at regular.
      FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
      if (FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch &&
          FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
          std::strcmp(reinterpret_cast<const char*>(family), "DejaVu Sans") == 0 &&
          (weight >= FC_WEIGHT_BOLD) == face.bold) {
        // The string belongs to `match`, so it is copied into the path before the pattern is
        // destroyed.
        found = reinterpret_cast<const char*>(file);
      }
      FcPatternDestroy(match);
    }
  }
  FcPatternDestroy(pattern);
  // fontconfig may name a file that is no longer there; an empty result sends FindFace on to the
  // fallback folder.
  return IsFile(found) ? found : std::filesystem::path{};
}

std::filesystem::path FindFace(const FaceWanted& face, const FontSearch& search) {
  if (search.useFontconfig) {
    std::filesystem::path found = MatchWithFontconfig(face);
    if (!found.empty()) return found;
  }
  const std::filesystem::path fallback = search.fallbackDirectory / face.fileName;
  if (IsFile(fallback)) return fallback;
  throw std::runtime_error(std::string("font \"") + face.name + "\" not found (" +
                           (search.useFontconfig ? "asked fontconfig, then looked for " : "looked for ") +
                           fallback.string() + "): install the package \"fonts-dejavu-core\"");
}

// Byte length of the first `count` code points of UTF-8 `text` (all of it when count < 0).
size_t PrefixBytes(std::string_view text, int32_t count) {
  if (count < 0) return text.size();
  int32_t seen = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    // UTF-8 continuation bytes have the form 10xxxxxx, and any other byte starts a code point. For
    // "aéb" and a count of 2, the starts are at bytes 0, 1 and 3; two have been seen on reaching
    // byte 3, so 3 is returned and the é stays whole.
    const bool starts = (static_cast<unsigned char>(text[i]) & 0xC0u) != 0x80u;
    if (starts) {
      if (seen == count) return i;
      ++seen;
    }
  }
  return text.size();
}

// Appends the raw bytes in the host's order, which is enough for a key that is only compared
// within this process.
void AppendBytes(std::string& out, int value) {
  char bytes[sizeof value];
  std::memcpy(bytes, &value, sizeof value);
  out.append(bytes, sizeof value);
}

}  // namespace

FontFiles FindDejaVuFonts(const FontSearch& search) {
  FontFiles files;
  files.regular = FindFace({"DejaVu Sans", "DejaVu Sans", "DejaVuSans.ttf", false}, search);
  files.bold = FindFace({"DejaVu Sans Bold", "DejaVu Sans:bold", "DejaVuSans-Bold.ttf", true}, search);
  return files;
}

Fonts::Fonts(SDL_Renderer* renderer, FontFiles files) : renderer_(renderer), files_(std::move(files)) {
  if (TTF_Init() != 0) throw std::runtime_error(std::string("cannot start SDL_ttf: ") + TTF_GetError());
  // Open both faces now, so that a bad file is reported at start-up and not at the first label.
  for (const bool bold : {false, true}) {
    if (Font(16, bold) == nullptr) {
      // The message is built before the clean-up, while SDL_ttf's error still describes the failed
      // opening.
      const std::string message =
          (bold ? files_.bold : files_.regular).string() + ": cannot open the font (" + TTF_GetError() + ")";
      // A constructor that throws gets no destructor call, so a face already opened and the
      // library itself are released by hand.
      for (auto& [key, face] : faces_) TTF_CloseFont(face.font);
      faces_.clear();
      TTF_Quit();
      throw std::runtime_error(message);
    }
  }
}

Fonts::Fonts(SDL_Renderer* renderer, const FontSearch& search) : Fonts(renderer, FindDejaVuFonts(search)) {}

// Textures belong to the renderer, so it must still exist at this point. Faces have to be closed
// before SDL_ttf shuts down.
Fonts::~Fonts() {
  for (auto& [key, texture] : textures_) FreeTexture(texture);
  for (auto& [key, face] : faces_) TTF_CloseFont(face.font);
  TTF_Quit();
}

// Limits the size to 1 up to kMaxPixelSize before rounding, so lround does not meet infinity or a
// huge value. 14.5 becomes 15.
int Fonts::PixelSize(float pixelSize) {
  if (!(pixelSize >= 1.0f)) return 1;  // also NaN
  if (pixelSize >= static_cast<float>(kMaxPixelSize)) return kMaxPixelSize;
  return static_cast<int>(std::lround(pixelSize));
}

TTF_Font* Fonts::Font(int pixelSize, bool bold) const {
  // The lowest bit holds the weight, so size 16 gives 32 for regular and 33 for bold, and no two
  // faces collide.
  const int key = pixelSize * 2 + (bold ? 1 : 0);
  auto it = faces_.find(key);
  if (it == faces_.end()) {
    const std::filesystem::path& file = bold ? files_.bold : files_.regular;
    // At SDL_ttf's default 72 dpi a point is a pixel.
    TTF_Font* font = TTF_OpenFont(file.c_str(), pixelSize);
    // A failure is not remembered; the next request for this face tries the file again.
    if (font == nullptr) return nullptr;
    it = faces_.emplace(key, Face{font, frame_}).first;
  }
  it->second.lastFrame = frame_;
  return it->second.font;
}

// The height is the font's line height, not that of the glyphs present, so empty text measures
// zero wide but a full line high. The text is copied to scratch_ because SDL_ttf needs a
// terminated string.
Vec2 Fonts::Measure(std::string_view text, float pixelSize, bool bold) const {
  TTF_Font* font = Font(PixelSize(pixelSize), bold);
  if (font == nullptr) return {};
  int width = 0;
  if (!text.empty()) {
    scratch_.assign(text);
    int height = 0;
    if (TTF_SizeUTF8(font, scratch_.c_str(), &width, &height) != 0) width = 0;
  }
  return {static_cast<float>(width), static_cast<float>(TTF_FontHeight(font))};
}

float Fonts::Ascent(float pixelSize, bool bold) const {
  TTF_Font* font = Font(PixelSize(pixelSize), bold);
  return font != nullptr ? static_cast<float>(TTF_FontAscent(font)) : 0.0f;
}

void Fonts::Draw(const TextRun& run) {
  if (renderer_ == nullptr || run.text.empty() || run.visibleCharacters == 0 || run.color.a == 0) return;
  const int size = PixelSize(run.pixelSize);
  TTF_Font* font = Font(size, run.bold);
  if (font == nullptr) return;
  const size_t shown = PrefixBytes(run.text, run.visibleCharacters);
  if (shown == 0) return;

  // Runs that show the same characters share a texture, whatever their colour.
  key_.assign(run.text);
  // The zero byte separates the text from the two numbers that follow. The shown length is part of
  // the key, so each step of a reveal has its own texture, while a negative count and one covering
  // the whole text share an entry.
  key_.push_back('\0');
  AppendBytes(key_, size * 2 + (run.bold ? 1 : 0));
  AppendBytes(key_, static_cast<int>(shown));
  auto it = textures_.find(key_);
  if (it == textures_.end()) {
    Texture entry;
    scratch_.assign(run.text);
    int fullWidth = 0, height = 0;
    if (TTF_SizeUTF8(font, scratch_.c_str(), &fullWidth, &height) != 0) return;
    entry.fullWidth = static_cast<float>(fullWidth);
    scratch_.assign(run.text, 0, shown);
    // Rendered in white because the colour is multiplied in when drawing; white times the run's
    // colour gives that colour.
    SDL_Surface* surface = TTF_RenderUTF8_Blended(font, scratch_.c_str(), SDL_Color{255, 255, 255, 255});
    if (surface == nullptr) return;
    // The texture holds its own copy of the pixels, so the surface can go once its size has been
    // noted.
    entry.texture = SDL_CreateTextureFromSurface(renderer_, surface);
    entry.width = surface->w;
    entry.height = surface->h;
    SDL_FreeSurface(surface);
    if (entry.texture == nullptr) return;
    SDL_SetTextureBlendMode(entry.texture, SDL_BLENDMODE_BLEND);
    it = textures_.emplace(key_, entry).first;
  }
  Texture& texture = it->second;
  texture.lastFrame = frame_;

  const float lineHeight = static_cast<float>(TTF_FontHeight(font));
  float x = run.position.x;
  float y = run.position.y;
  switch (run.align) {
    case TextAlign::Left: break;
    case TextAlign::Center: x -= texture.fullWidth * 0.5f; break;
    case TextAlign::Right: x -= texture.fullWidth; break;
  }
  switch (run.valign) {
    case TextVAlign::Top: break;
    case TextVAlign::Middle: y -= lineHeight * 0.5f; break;
    // position.y is the baseline here, and the glyphs' top lies one ascent above it.
    case TextVAlign::Baseline: y -= static_cast<float>(TTF_FontAscent(font)); break;
    case TextVAlign::Bottom: y -= lineHeight; break;
  }
  // Whole pixels keep the glyphs as crisp as they were rendered.
  const SDL_FRect target{std::round(x), std::round(y), static_cast<float>(texture.width),
                         static_cast<float>(texture.height)};
  // Colour and alpha stay set on a texture, and runs of other colours may share it, so both are
  // set for each draw.
  SDL_SetTextureColorMod(texture.texture, run.color.r, run.color.g, run.color.b);
  SDL_SetTextureAlphaMod(texture.texture, run.color.a);
  SDL_RenderCopyF(renderer_, texture.texture, nullptr, &target);
}

void Fonts::FreeTexture(Texture& texture) {
  if (texture.texture != nullptr) SDL_DestroyTexture(texture.texture);
  texture.texture = nullptr;
}

void Fonts::EndFrame() {
  const bool crowded = textures_.size() > kMaxTextures;
  if (frame_ % kSweepEveryFrames == 0 || crowded) {
    // When crowded (a long reveal, a counter), keep only what this frame drew.
    const uint64_t keep = crowded ? 0 : kKeepFrames;
    for (auto it = textures_.begin(); it != textures_.end();) {
      // Stamps are never ahead of frame_, so the unsigned difference cannot wrap. A texture drawn
      // in this frame has age 0 and survives even when `keep` is 0.
      if (frame_ - it->second.lastFrame > keep) {
        FreeTexture(it->second);
        // erase returns the following entry, so the iterator advances by itself only when nothing
        // was removed.
        it = textures_.erase(it);
      } else {
        ++it;
      }
    }
    // Closing a face leaves its cached textures usable, since they hold finished pixels; Font
    // opens the face again when it is next needed.
    if (faces_.size() > kMaxFaces) {
      for (auto it = faces_.begin(); it != faces_.end();) {
        if (frame_ - it->second.lastFrame > kKeepFrames) {
          TTF_CloseFont(it->second.font);
          it = faces_.erase(it);
        } else {
          ++it;
        }
      }
    }
  }
  // Must come after the sweep. If it came earlier, everything drawn in this frame would have age
  // 1, and a crowded sweep would throw it all away.
  ++frame_;
}

}  // namespace qm
