// Pictures of the shipped cutscenes, rendered by the real software renderer at a few moments and
// in three window shapes (4:3, 16:9, 21:9), with the won and lost panels' card drawn over them
// where it stands: each moment must show a full, many-coloured scene, and the scene must move.
// Set QM_CUTSCENE_PICTURES to a directory to keep the PNGs for a look.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/draw/draw.h"
#include "engine/draw/render.h"
#include "engine/runtime/engine.h"
#include "engine/sdl/sdl_context.h"
#include "engine/sdl/video.h"
#include "engine/ui/ui.h"
#include "presentation/sprites.h"
#include "support/test_files.h"
#include "ui/kit/panel_kit.h"
#include "ui/menus/cutscene_art.h"
#include "ui/menus/cutscene_templates.h"
#include "ui/menus/cutscenes.h"

namespace qm {
namespace {

namespace fs = std::filesystem;

constexpr float kFrame = 0.02f;

struct Shape {
  const char* name;
  int width, height;
};
constexpr Shape kShapes[] = {{"4x3", 1024, 768}, {"16x9", 1280, 720}, {"21x9", 1680, 720}};

// Distinct colours of a picture (a flat or empty one has few), and the share of pixels in which
// two pictures differ.
size_t Colours(const std::vector<uint8_t>& rgba) {
  std::set<uint32_t> seen;
  for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
    seen.insert(uint32_t{rgba[i]} << 16 | uint32_t{rgba[i + 1]} << 8 | rgba[i + 2]);
  }
  return seen.size();
}
double Changed(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  size_t changed = 0;
  for (size_t i = 0; i + 3 < a.size() && i + 3 < b.size(); i += 4) {
    if (a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2]) ++changed;
  }
  return static_cast<double>(changed) / static_cast<double>(a.size() / 4);
}

TEST(CutscenePictures, EveryCutsceneShowsAMovingFullScreenSceneInEveryWindowShape) {
  SdlContext sdl(SdlOptions{true});
  test::TempDir scratch;
  const char* keep = std::getenv("QM_CUTSCENE_PICTURES");
  const fs::path out = keep != nullptr ? fs::path(keep) : scratch.path();
  fs::create_directories(out);

  DrawableRegistry drawables;
  RegisterSpriteDrawings(drawables);
  RegisterCutsceneDrawings(drawables);
  TemplateLibrary templates;
  RegisterCutsceneTemplates(templates, QM_DEFAULT_ASSETS_DIR);

  for (const Shape& shape : kShapes) {
    VideoOptions options;
    options.width = shape.width;
    options.height = shape.height;
    options.offscreen = true;
    Video video(options);
    RenderSystem render(drawables, &video.fonts());
    render.settings.viewport = video.viewport();
    for (const std::string_view name : CutsceneTemplateNames::kAll) {
      SCOPED_TRACE(std::string(name) + " " + shape.name);
      Engine engine;
      engine.time.timeScale = 0.0f;
      Scene& scene = engine.CreateScene("Map");
      SceneObject& canvas = scene.CreateObject("Canvas");
      canvas.Add<UICanvas>(&render.settings);
      SceneObject& parent = panel_build::Stretch(canvas, "CutsceneParent");
      SceneObject& cutscene = Instantiate(*templates.Find(name), &parent, {});
      // The panel's card, about where it covers the scene.
      panel_build::Image(canvas, "Card", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 140.0f}, {1000.0f, 560.0f},
                         {0.105f, 0.122f, 0.165f, 0.8f}, 28.0f);
      auto* controller = cutscene.Get<CutsceneBaseUIController>();
      engine.Frame(kFrame);
      controller->Play();
      const float duration = controller->_sequence->duration;
      std::vector<std::vector<uint8_t>> pictures;
      float at = 0.0f;
      for (const float moment : {0.15f, 0.3f, 0.45f, 0.6f, 0.8f, 1.1f}) {
        for (; at < moment * duration; at += kFrame) engine.Frame(kFrame);
        DrawList list;
        render.Build(engine, list);
        video.Draw(list, {0.0f, 0.0f, 0.0f, 1.0f});
        std::vector<uint8_t> rgba;
        std::string error;
        ASSERT_TRUE(video.ReadPixels(rgba, error)) << error;
        char file[96];
        std::snprintf(file, sizeof file, "%s_%s_%04.1fs.png", std::string(name).c_str(), shape.name,
                      static_cast<double>(at));
        ASSERT_TRUE(video.Screenshot(out / file, error)) << error;
        EXPECT_GT(Colours(rgba), 200u) << file;
        pictures.push_back(std::move(rgba));
      }
      for (size_t i = 1; i < pictures.size(); ++i) {
        EXPECT_GT(Changed(pictures[i - 1], pictures[i]), 0.002) << "moment " << i << " looks like the one before";
      }
    }
  }
}

}  // namespace
}  // namespace qm
