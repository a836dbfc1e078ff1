// The maps' descriptions: how a description breaks into its lines, and the shipped descriptions
// in the menu's detail panel rendered by the real renderer and fonts in every language, each in
// at most two lines that fit the panel, never cut. Set QM_MENU_PICTURES to a directory to keep a
// picture of the menu per language and entry for a look.

#include "ui/menus/map_descriptions.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/draw/draw.h"
#include "engine/draw/render.h"
#include "engine/sdl/sdl_context.h"
#include "engine/sdl/video.h"
#include "presentation/sprites.h"
#include "side_screens_stage.h"
#include "ui/menus/menu_scene.h"
#include "ui/menus/vignettes.h"

namespace qm {
namespace {

namespace fs = std::filesystem;

TEST(MapDescriptions, TheTermIsTheMapsIdUnderMaps) {
  EXPECT_EQ(MapDescriptionTerm("MAP_000"), "maps/MAP_000/description");
  EXPECT_EQ(MapDescriptionTerm("TUTO01"), "maps/TUTO01/description");
}

TEST(MapDescriptions, ATextBreaksBetweenWordsAndAnEllipsisEndsWhatDoesNotFit) {
  // One unit per byte: the lines' lengths are their widths.
  const auto width = [](std::string_view line) { return static_cast<float>(line.size()); };
  const std::string ellipsis = "\xE2\x80\xA6";
  struct Case {
    const char* text;
    float maxWidth;
    int32_t maxLines;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"a bb ccc", 20.0f, 2, {"a bb ccc"}},
      {"aaa bbb ccc ddd", 7.0f, 2, {"aaa bbb", "ccc ddd"}},
      {"aaa bbb ccc ddd eee", 7.0f, 2, {"aaa bbb", "ccc" + ellipsis}},  // "ccc ddd" and the ellipsis are too wide
      {"aaa bbb ccc ddd eee", 12.0f, 2, {"aaa bbb ccc", "ddd eee"}},    //
      {"aaa bbb ccc", 10.0f, 1, {"aaa bbb" + ellipsis}},                // one line only
      {"aaaaaaaaaa bb", 5.0f, 2, {"aaaaaaaaaa", "bb"}},                 // a longer word keeps a line
      {"  two   blanks ", 20.0f, 2, {"two blanks"}},                    // blanks collapse
      {"", 20.0f, 2, {}},                                               //
      {"aaa", 20.0f, 0, {}},                                            // no line allowed
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(WrappedLabel::Wrap(c.text, c.maxWidth, c.maxLines, width), c.lines);
  }
}

class MenuDescriptionPictures : public test::SideScreenStage {};

TEST_F(MenuDescriptionPictures, TheShippedDescriptionsFitTheDetailPanelInTwoLinesInEveryLanguage) {
  SdlContext sdl(SdlOptions{true});
  test::TempDir scratch;
  const char* keep = std::getenv("QM_MENU_PICTURES");
  const fs::path out = keep != nullptr ? fs::path(keep) : scratch.path();
  fs::create_directories(out);
  VideoOptions options;
  options.width = 1920;
  options.height = 1080;
  options.offscreen = true;
  Video video(options);
  DrawableRegistry drawables;
  RegisterSpriteDrawings(drawables);
  RegisterVignetteDrawings(drawables);
  RenderSystem renderer(drawables, &video.fonts());
  renderer.settings = render;
  renderer.settings.viewport = video.viewport();

  Scene& scene = engine.CreateScene("MenuScene");
  BuildMenuScene(scene, Context());
  Run(1.0f);
  SelectedMapEntryPanelUIController& detail = scene.Find("MenuCanvas")->Get<MenuUIController>()->DetailPanel();
  const WrappedLabel& description = detail.MapDescription();

  for (const std::string& language : localisation.Languages()) {
    for (int32_t index = 0; index < 2; ++index) {
      const std::string id = config_.catalogue.GetMapEntryConfigAtIndex(index)->ID;
      SCOPED_TRACE(language + " " + id);
      ASSERT_TRUE(localisation.SetCurrentLanguage(language));
      detail.UpdateValues(index);
      const std::string text = localisation.Translate(MapDescriptionTerm(id));
      ASSERT_TRUE(localisation.HasTerm(MapDescriptionTerm(id)));
      ASSERT_TRUE(description.object().activeSelf());
      ASSERT_EQ(description.text, text);

      DrawList list;
      renderer.Build(engine, list);
      video.Draw(list, {0.0f, 0.0f, 0.0f, 1.0f});
      std::string error;
      ASSERT_TRUE(video.Screenshot(out / ("menu_" + language + "_" + id + ".png"), error)) << error;

      // The description's runs: the texts drawn from inside its rectangle.
      const Rect area = description.object().Get<RectTransform>()->WorldRect();
      const Affine2 toScreen = render.canvas.CanvasToScreen(render.viewport);
      const Vec2 topLeft = toScreen.Apply({area.x, area.y});
      const Vec2 bottomRight = toScreen.Apply({area.x + area.w, area.y + area.h});
      const float maxWidth = bottomRight.x - topLeft.x;
      std::vector<std::string> lines;
      for (const TextRun& run : list.textRuns()) {
        const bool inside = run.position.x >= topLeft.x - 0.5f && run.position.x <= bottomRight.x + 0.5f &&
                            run.position.y >= topLeft.y - 0.5f && run.position.y < bottomRight.y;
        if (!inside) continue;
        lines.push_back(run.text);
        EXPECT_LE(video.fonts().Measure(run.text, run.pixelSize, run.bold).x, maxWidth + 0.5f) << run.text;
      }
      ASSERT_GE(lines.size(), 1u);
      EXPECT_LE(lines.size(), 2u);
      std::string joined = lines[0];
      for (size_t i = 1; i < lines.size(); ++i) joined += " " + lines[i];
      EXPECT_EQ(joined, text) << "the whole description, uncut";
    }
  }
}

}  // namespace
}  // namespace qm
