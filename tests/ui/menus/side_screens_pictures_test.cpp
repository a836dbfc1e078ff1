// Pictures of the intro, the language selection and the credits, rendered by the real software
// renderer in three window shapes (4:3, 16:9, 21:9): every moment of the intro must show a full,
// many-coloured scene that moves, and the two other screens must show their texts. Set
// QM_SIDE_SCREEN_PICTURES to a directory to keep the PNGs for a look.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/draw/draw.h"
#include "engine/draw/render.h"
#include "engine/runtime/engine.h"
#include "engine/runtime/localisation.h"
#include "engine/runtime/log.h"
#include "engine/runtime/preferences.h"
#include "engine/sdl/sdl_context.h"
#include "engine/sdl/video.h"
#include "engine/sequence/sequence_library.h"
#include "engine/ui/ui.h"
#include "presentation/sprites.h"
#include "support/test_files.h"
#include "ui/menus/credits_scene.h"
#include "ui/menus/cutscene_art.h"
#include "ui/menus/intro_scene.h"
#include "ui/menus/language_scene.h"

namespace qm {
namespace {

namespace fs = std::filesystem;
// One step is 20 ms, so 50 calls of Engine::Frame advance a scene by one second.
constexpr float kFrame = 0.02f;
const fs::path kAssets = QM_DEFAULT_ASSETS_DIR;

// The name ends up in the picture's file name and in the failure trace; width and height are the
// window size in pixels.
struct Shape {
  const char* name;
  int width, height;
};
constexpr Shape kShapes[] = {{"4x3", 1024, 768}, {"16x9", 1280, 720}, {"21x9", 1680, 720}};

// Packs red, green and blue into one 24-bit key per pixel and counts the distinct keys. Alpha is
// left out, so two pixels that differ in alpha alone count as one colour. An empty buffer gives 0,
// which fails the lower bounds below.
size_t Colours(const std::vector<uint8_t>& rgba) {
  std::set<uint32_t> seen;
  for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
    seen.insert(uint32_t{rgba[i]} << 16 | uint32_t{rgba[i + 1]} << 8 | rgba[i + 2]);
  }
  return seen.size();
}

// Share of pixels whose red, green or blue differs, from 0 to 1, relative to the size of a. Pixels
// that b lacks count as unchanged. An empty a gives 0/0, a NaN, and a NaN fails EXPECT_GT.
double Changed(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  size_t changed = 0;
  for (size_t i = 0; i + 3 < a.size() && i + 3 < b.size(); i += 4) {
    if (a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2]) ++changed;
  }
  return static_cast<double>(changed) / static_cast<double>(a.size() / 4);
}

TEST(SideScreenPictures, TheIntroMovesAndTheLanguageAndCreditsScreensShowInEveryWindowShape) {
  LogSink::SetConsole(nullptr);
  // Declared ahead of the loop's Video objects, so it outlives them.
  SdlContext sdl(SdlOptions{true});
  test::TempDir scratch;
  const char* keep = std::getenv("QM_SIDE_SCREEN_PICTURES");
  const fs::path out = keep != nullptr ? fs::path(keep) : scratch.path();
  fs::create_directories(out);
  DrawableRegistry drawables;
  RegisterSpriteDrawings(drawables);
  RegisterCutsceneDrawings(drawables);
  Preferences preferences(scratch.path() / "preferences.json");
  Localisation localisation(Localisation::LoadDirectory(kAssets / "lang"), preferences);
  const SequenceLibrary sequences = SequenceLibrary::LoadDirectory(kAssets / "sequences");

  for (const Shape& shape : kShapes) {
    VideoOptions options;
    options.width = shape.width;
    options.height = shape.height;
    options.offscreen = true;
    Video video(options);
    RenderSystem render(drawables, &video.fonts());
    // The scenes must be laid out for the window they are drawn in, so the viewport comes from the
    // video and not from the shape table.
    render.settings.viewport = video.viewport();
    MenusContext context;
    context.panels.localisation = &localisation;
    context.panels.sequences = &sequences;
    context.render = &render.settings;
    context.localisation = &localisation;
    // A scene change is swallowed: the test goes on stepping the same engine whatever scene is
    // asked for.
    context.transitionToScene = [](const std::string&) {};
    context.version = "1.0.0";

    // Draws the engine's present state over opaque black without advancing time, saves it as a PNG
    // and returns the pixels. The checks are EXPECT_TRUE because gtest's ASSERT macros need a
    // function returning void.
    const auto picture = [&](Engine& engine, const std::string& name) {
      DrawList list;
      render.Build(engine, list);
      video.Draw(list, {0.0f, 0.0f, 0.0f, 1.0f});
      std::vector<uint8_t> rgba;
      std::string error;
      EXPECT_TRUE(video.ReadPixels(rgba, error)) << error;
      EXPECT_TRUE(video.Screenshot(out / (name + "_" + shape.name + ".png"), error)) << error;
      return rgba;
    };

    {
      SCOPED_TRACE(std::string("intro ") + shape.name);
      Engine engine;
      BuildIntroScene(engine.CreateScene("Intro"), context);
      std::vector<std::vector<uint8_t>> pictures;
      float at = 0.0f;
      for (const float moment : {1.0f, 4.5f, 7.0f, 9.5f, 12.5f, 15.5f}) {
        // The clock carries over from one moment to the next, so the intro runs through once:
        // about 50 frames to 1.0 s, then about 175 more to 4.5 s.
        for (; at < moment; at += kFrame) engine.Frame(kFrame);
        char name[32];
        // The width of four pads with a zero, 1.0 becoming "01.0", so the files sort in time
        // order.
        std::snprintf(name, sizeof name, "intro_%04.1fs", static_cast<double>(moment));
        pictures.push_back(picture(engine, name));
        EXPECT_GT(Colours(pictures.back()), 200u) << name;
      }
      for (size_t i = 1; i < pictures.size(); ++i) {
        // At 1024x768 a share of 0.004 means at least 3146 of the 786432 pixels must differ.
        EXPECT_GT(Changed(pictures[i - 1], pictures[i]), 0.004) << "moment " << i << " looks like the one before";
      }
    }
    const std::pair<const char*, std::function<void(Scene&, const MenusContext&)>> screens[] = {
        {"language", BuildLanguageSelectionScene}, {"credits", BuildCreditsScene}};
    for (const auto& [name, build] : screens) {
      SCOPED_TRACE(std::string(name) + " " + shape.name);
      Engine engine;
      build(engine.CreateScene(name), context);
      for (int i = 0; i < 50; ++i) engine.Frame(kFrame);
      EXPECT_GT(Colours(picture(engine, name)), 20u);
    }
    // The credits' second and third panels.
    {
      Engine engine;
      BuildCreditsScene(engine.CreateScene("Credits"), context);
      // The second loop below restarts its counter but not the engine, so the pictures are taken
      // at about 27 s and 47 s. Their pixels are not compared; just the reading and saving are
      // checked.
      for (float t = 0.0f; t < 27.0f; t += kFrame) engine.Frame(kFrame);
      picture(engine, "credits_panel2");
      for (float t = 0.0f; t < 20.0f; t += kFrame) engine.Frame(kFrame);
      picture(engine, "credits_panel3");
    }
  }
}

}  // namespace
}  // namespace qm
