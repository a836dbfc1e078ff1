// The intro's picture: sky, sun, moon and stars, the skyline and the street of five shops with
// their window lights, the lamps, the walkers, the corner clock and the title. Everything hangs
// from anchors at the top or at the corners, so a wider window only spreads the town out. The
// names here are the targets of assets/sequences/intro.json:
//
//   Night, Stars                     alpha (CanvasGroup): the dark sky and the stars fading in
//   Top/Sun, SkyTop/Moon             position: the sun sinking (behind the night), the moon rising
//   Shop_1/Light ... Shop_5/Light    alpha: the windows lighting up
//   Lamp_1_Glow, Lamp_2_Glow         alpha: the street lamps lighting up
//   Street/Walker_1 ... Walker_5     position, active: walkers crossing the street
//   BottomRight/Clock                scale: the clock popping in
//   Title                            alpha (CanvasGroup), scale: the title rising

#include "ui/menus/intro_art.h"

#include <cmath>
#include <string>
#include <utility>

#include "config/libraries.h"
#include "presentation/sprites.h"
#include "ui/kit/panel_kit.h"
#include "ui/menus/cutscene_art.h"

namespace qm {

using namespace palette;

namespace {

using namespace stage;

// The street's line, from the top: where the shops stand and the walkers walk.
constexpr float kStreetY = 700.0f;
// Where the title stands, clear of the shops' signs; the maker-presents line stands there before it.
constexpr float kTitleY = IntroArtLayout::kTitleY;
constexpr Vec2 kTop{0.5f, 0.0f};
constexpr Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};

constexpr Color WithAlpha(Color c, float a) { return {c.r, c.g, c.b, a}; }

// A shop front standing on the street with its type's icon on the signboard and its window's
// "Light", dark until the sequence lights it.
void Shop(SceneObject& root, std::string name, float at, Vec2 size, ShopTypeEnum type) {
  UIImage& front =
      Picture(root, std::move(name), CutsceneDrawings::kShop, {at, 0.0f}, {0.5f, 1.0f}, {0.0f, kStreetY}, size, kWhite);
  front.params.floats["_Type"] = static_cast<float>(ToInt(type));
  front.params.floats["_Dusk"] = 0.6f;
  SceneObject& shop = front.object();
  auto part = [&shop](std::string partName, Vec2 min, Vec2 max) -> SceneObject& {
    SceneObject& object = shop.CreateChild(std::move(partName));
    auto& rect = object.Add<RectTransform>();
    rect.anchorMin = min;
    rect.anchorMax = max;
    rect.sizeDelta = {};
    return object;
  };
  if (const auto icon = SpriteLibrary::GetShopIcon(type)) {
    auto& sign = part("Sign", {0.36f, 0.03f}, {0.64f, 0.26f}).Add<UIImage>();
    sign.raycastTarget = false;
    sign.sprite = std::string(*icon);
    sign.preserveAspect = true;
  }
  auto& light = part("Light", {0.14f, 0.56f}, {0.46f, 0.88f}).Add<UIImage>();
  light.raycastTarget = false;
  light.sprite = std::string(CutsceneDrawings::kWindowLight);
  light.color = WithAlpha(kPaper, 0.0f);
}

// Stars over the top of the sky, always at the same places.
void Stars(SceneObject& stars, int count) {
  uint32_t state = 11u;
  auto next = [&state] {
    state = state * 1664525u + 1013904223u;
    return static_cast<float>(state >> 8) / 16777216.0f;
  };
  for (int i = 0; i < count; ++i) {
    const float x = next();
    const float y = 30.0f + 380.0f * next();
    const float size = 8.0f + 16.0f * next();
    Picture(stars, "Star_" + std::to_string(i + 1), CutsceneDrawings::kSparkle, {x, 0.0f}, {0.5f, 0.5f}, {0.0f, y},
            {size, size}, WithAlpha(kPaper, 0.5f + 0.5f * next()));
  }
}

// A walker of the map whose feet are at `feet`, waiting off screen for the sequence.
void Walker(SceneObject& street, std::string name, Vec2 feet, float height, Color outline) {
  CutsceneSprite& walker = Actor(street, std::move(name), GameSprites::kWalker, {feet.x, feet.y - 0.42f * height},
                                 {height, height}, outline);
  walker.params.tint = kWhite;
  walker.object().SetActive(false);
}

IntroClockGraphic& ClockPart(SceneObject& parent, std::string name, IntroClockGraphic::Part part, float radius) {
  SceneObject& object = parent.CreateChild(std::move(name));
  auto& graphic = object.Add<IntroClockGraphic>();
  graphic.part = part;
  graphic.radius = radius;
  return graphic;
}

}  // namespace

void IntroClockGraphic::Draw(DrawList& list, const RenderContext& context) {
  (void)context;
  // `color`'s alpha is already on the list: only its red, green and blue tint the drawing.
  const Color tintColor = TintedColor({color.r, color.g, color.b, 1.0f});
  const auto tinted = [&tintColor](Color c) { return ink::Mul(c, tintColor); };
  const float r = radius;
  switch (part) {
    case Part::Face: {
      list.FillCircle({0.0f, 0.0f}, r, tinted(kInk));
      list.FillCircle({0.0f, 0.0f}, r * 0.9f, tinted(kPaper));
      // The twelve hour marks, the quarters longer.
      for (int i = 0; i < 12; ++i) {
        const float angle = static_cast<float>(i) * 3.14159265f / 6.0f;
        const Vec2 direction{std::sin(angle), -std::cos(angle)};
        const float inner = i % 3 == 0 ? 0.62f : 0.72f;
        const Vec2 points[] = {direction * (r * inner), direction * (r * 0.82f)};
        list.StrokePolyline(points, i % 3 == 0 ? r * 0.07f : r * 0.04f, tinted(kNight));
      }
      break;
    }
    case Part::MinuteNeedle: {
      const Vec2 points[] = {{0.0f, r * 0.12f}, {0.0f, -r * 0.74f}};
      list.StrokePolyline(points, r * 0.06f, tinted(kCoral));
      list.FillCircle({0.0f, 0.0f}, r * 0.09f, tinted(kInk));
      break;
    }
    case Part::HourNeedle: {
      const Vec2 points[] = {{0.0f, 0.0f}, {r * 0.32f, -r * 0.32f}};
      list.StrokePolyline(points, r * 0.09f, tinted(kInk));
      break;
    }
  }
}

IntroArt BuildIntroArt(SceneObject& stage) {
  IntroArt art;
  // Dusk, and the night that falls over it.
  Backdrop(stage, "Sky", Lerp(kSky, kPlum, 0.35f), Lerp(kApricot, kRose, 0.3f));
  SceneObject& top = Anchor(stage, "Top", kTop);
  Actor(top, "Sun", CutsceneDrawings::kSun, {-520.0f, 330.0f}, {240.0f, 240.0f}, kWhite);
  UIImage& night = Backdrop(stage, "Night", Lerp(kInk, kNight, 0.3f), Lerp(kNight, kPlum, 0.3f));
  night.object().Add<CanvasGroup>().alpha = 0.0f;
  SceneObject& stars = panel_build::Stretch(stage, "Stars");
  stars.Add<CanvasGroup>().alpha = 0.0f;
  Stars(stars, 40);
  SceneObject& sky = Anchor(stage, "SkyTop", kTop);
  Actor(sky, "Moon", CutsceneDrawings::kMoon, {560.0f, 150.0f}, {120.0f, 120.0f}, kWhite);

  // The town.
  Picture(stage, "Skyline", CutsceneDrawings::kSkyline, {0.5f, 0.0f}, {0.5f, 1.0f}, {0.0f, kStreetY - 50.0f},
          {2600.0f, 200.0f}, Lerp(kNight, kPlum, 0.35f));
  static constexpr ShopTypeEnum kTypes[] = {ShopTypeEnum::Triangle, ShopTypeEnum::Square, ShopTypeEnum::Rectangle,
                                            ShopTypeEnum::Dot, ShopTypeEnum::Diamond};
  static constexpr float kAt[] = {0.14f, 0.32f, 0.5f, 0.68f, 0.86f};
  for (int i = 0; i < 5; ++i) {
    const auto index = static_cast<size_t>(i);
    const float height = i == 2 ? 280.0f : 230.0f + 16.0f * static_cast<float>(i % 2);
    Shop(stage, "Shop_" + std::to_string(i + 1), kAt[index], {240.0f, height}, kTypes[index]);
  }
  SceneObject& ground = stage.CreateChild("Ground");
  ground.Add<RectTransform>().SetStretch(0.0f, kStreetY, 0.0f, 0.0f);
  auto& groundImage = ground.Add<UIImage>();
  groundImage.raycastTarget = false;
  groundImage.color = Lerp(kNight, kSlate, 0.4f);
  groundImage.gradient = true;
  groundImage.gradientEnd = Lerp(kInk, kNight, 0.5f);
  for (int i = 1; i <= 2; ++i) {
    const float at = i == 1 ? 0.23f : 0.77f;
    const std::string k = std::to_string(i);
    Picture(stage, "Lamp_" + k, CutsceneDrawings::kLamp, {at, 0.0f}, {0.5f, 1.0f}, {0.0f, kStreetY + 20.0f},
            {48.0f, 200.0f}, kWhite);
    Picture(stage, "Lamp_" + k + "_Glow", CutsceneDrawings::kGlow, {at, 0.0f}, {0.5f, 0.5f},
            {0.0f, kStreetY + 20.0f - 186.0f}, {210.0f, 210.0f}, WithAlpha(kGold, 0.0f));
  }
  SceneObject& street = Anchor(stage, "Street", kTop);
  const Color walkers[] = {kGold, kSky, kRose, kMint, kAqua};
  for (int i = 0; i < 5; ++i) {
    Walker(street, "Walker_" + std::to_string(i + 1), {-1400.0f, kStreetY + 70.0f + 22.0f * static_cast<float>(i % 3)},
           88.0f, walkers[static_cast<size_t>(i)]);
  }

  // The clock in the corner, and its needles.
  SceneObject& corner = Anchor(stage, "BottomRight", {1.0f, 1.0f});
  SceneObject& clock = corner.CreateChild("Clock");
  clock.transform.localPosition = {-170.0f, -170.0f, 0.0f};
  clock.transform.localScale = {0.0f, 0.0f, 1.0f};
  ClockPart(clock, "Face", IntroClockGraphic::Part::Face, 80.0f);
  ClockPart(clock, "HourNeedle", IntroClockGraphic::Part::HourNeedle, 80.0f);
  art.clockNeedle = &ClockPart(clock, "Needle", IntroClockGraphic::Part::MinuteNeedle, 80.0f).object();

  // The title over the street.
  SceneObject& title = panel_build::Place(stage, "Title", kTop, {0.5f, 0.5f}, {0.0f, kTitleY}, {1400.0f, 220.0f});
  title.Add<CanvasGroup>().alpha = 0.0f;
  UILabel& name = panel_build::Label(title, "Name", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {1400.0f, 200.0f}, 168.0f,
                                     kPaper, TextAlign::Center, true);
  name.text = "Quillmark";
  return art;
}

}  // namespace qm
