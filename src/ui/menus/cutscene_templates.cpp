// The cutscene templates: the shared staging (sky, anchors at the screen's corners, the street of
// little shops, walkers, the root's player and controller) and the tree of each of the four
// scenes. Only what the scenes show is built here; how it moves, and when it sounds, is authored
// in assets/sequences/cutscenes/NAME.json, whose targets are the object names given below.
//
// The layout keeps the action clear of the won and lost panels' card, which covers the middle
// of the screen from a little below the top to near the bottom: the street and its sky sit in
// the top band (the street's line at kStreetY from the top), and large shops and walkers stand
// in the bottom corners. Everything hangs from an anchor at the top or at a corner, so wider or
// narrower windows only spread the town out.
//
// Contents:
//   Staging
//   Fireworks
//   Parade
//   Rain
//   Shutters
//   Registering

#include "ui/menus/cutscene_templates.h"

#include <memory>
#include <string>
#include <utility>

#include "config/libraries.h"
#include "engine/runtime/engine.h"
#include "engine/sequence/sequence_player.h"
#include "engine/ui/ui.h"
#include "presentation/audio_source.h"
#include "presentation/sprites.h"
#include "ui/kit/panel_kit.h"
#include "ui/menus/cutscene_art.h"
#include "ui/menus/cutscenes.h"
#include "util/json_read.h"

namespace qm {

using namespace palette;

namespace {

using namespace stage;

// ---- Staging -----------------------------------------------------------------------------------

// The street's line (where the row of shops stands and its walkers walk), from the top.
constexpr float kStreetY = 350.0f;
// Where the trees and lamps in front of the street stand, on either side.
constexpr float kSideY = 490.0f;
constexpr Vec2 kTopLeft{0.0f, 0.0f};
constexpr Vec2 kTop{0.5f, 0.0f};
constexpr Vec2 kTopRight{1.0f, 0.0f};
constexpr Vec2 kBottomLeft{0.0f, 1.0f};
constexpr Vec2 kBottomRight{1.0f, 1.0f};

constexpr Color WithAlpha(Color c, float a) { return {c.r, c.g, c.b, a}; }

// A band across the whole width, `height` tall, whose bottom lies `bottom` below the top.
UIImage& Band(SceneObject& parent, std::string name, float bottom, float height, Color color) {
  SceneObject& object = parent.CreateChild(std::move(name));
  auto& rect = object.Add<RectTransform>();
  rect.anchorMin = {0.0f, 0.0f};
  rect.anchorMax = {1.0f, 0.0f};
  rect.pivot = {0.5f, 1.0f};
  rect.anchoredPosition = {0.0f, bottom};
  rect.sizeDelta = {0.0f, height};
  auto& image = object.Add<UIImage>();
  image.raycastTarget = false;
  image.color = color;
  return image;
}

// A walker of the map, `height` tall, whose feet are at `feet`; outlined in `outline`, hollow
// and slumped when broke.
CutsceneSprite& Walker(SceneObject& parent, std::string name, Vec2 feet, float height, Color outline,
                       bool broke = false) {
  CutsceneSprite& walker = Actor(parent, std::move(name), GameSprites::kWalker, {feet.x, feet.y - 0.42f * height},
                                 {height, height}, outline);
  walker.params.tint = {1.0f, 1.0f, 1.0f, 1.0f};
  if (broke) walker.params.floats[std::string(kIsBrokeParam)] = 1.0f;
  return walker;
}

struct ShopLook {
  ShopTypeEnum type = ShopTypeEnum::Rectangle;
  float dusk = 0.0f;     // 0 by day, towards 1 at night
  float light = 0.0f;    // alpha of the window's light
  bool shutter = false;  // a shutter rolled up above the front, for a sequence to bring down
};

// A shop front of `size` standing with its bottom centre at `position` from `anchor`, with its
// type's icon on the signboard, the window's "Light" and, when asked, its "Shutter".
SceneObject& Shop(SceneObject& parent, std::string name, Vec2 anchor, Vec2 position, Vec2 size, const ShopLook& look) {
  UIImage& front = Picture(parent, std::move(name), CutsceneDrawings::kShop, anchor, {0.5f, 1.0f}, position, size,
                           {1.0f, 1.0f, 1.0f, 1.0f});
  front.params.floats["_Type"] = static_cast<float>(ToInt(look.type));
  front.params.floats["_Dusk"] = look.dusk;
  SceneObject& shop = front.object();
  // The parts sit where the drawing puts them: fractions of the front, y down.
  auto part = [&shop](std::string partName, Vec2 min, Vec2 max, Vec2 pivot) -> SceneObject& {
    SceneObject& object = shop.CreateChild(std::move(partName));
    auto& rect = object.Add<RectTransform>();
    rect.anchorMin = min;
    rect.anchorMax = max;
    rect.pivot = pivot;
    rect.sizeDelta = {};
    return object;
  };
  if (const auto icon = SpriteLibrary::GetShopIcon(look.type)) {
    auto& sign = part("Sign", {0.36f, 0.03f}, {0.64f, 0.26f}, {0.5f, 0.5f}).Add<UIImage>();
    sign.raycastTarget = false;
    sign.sprite = std::string(*icon);
    sign.preserveAspect = true;
  }
  auto& light = part("Light", {0.14f, 0.56f}, {0.46f, 0.88f}, {0.5f, 0.5f}).Add<UIImage>();
  light.raycastTarget = false;
  light.sprite = std::string(CutsceneDrawings::kWindowLight);
  light.color = WithAlpha(kPaper, look.light);
  if (look.shutter) {
    SceneObject& shutter = part("Shutter", {0.08f, 0.5f}, {0.92f, 0.96f}, {0.5f, 0.0f});
    auto& metal = shutter.Add<UIImage>();
    metal.raycastTarget = false;
    metal.sprite = std::string(CutsceneDrawings::kShutter);
    shutter.transform.localScale = {1.0f, 0.0f, 1.0f};
  }
  return shop;
}

// The row of seven shops along the street, "Shop_1" to "Shop_7" from the left.
void Street(SceneObject& root, float dusk, float light, bool shutters) {
  static constexpr ShopTypeEnum kTypes[] = {
      ShopTypeEnum::Triangle, ShopTypeEnum::Square,  ShopTypeEnum::HalfSquare,          ShopTypeEnum::Rectangle,
      ShopTypeEnum::Dot,      ShopTypeEnum::Diamond, ShopTypeEnum::HorizontalLine2Stack};
  static constexpr float kAt[] = {0.07f, 0.21f, 0.355f, 0.5f, 0.645f, 0.79f, 0.93f};
  for (int i = 0; i < 7; ++i) {
    const auto index = static_cast<size_t>(i);
    const float height = i == 3 ? 190.0f : 152.0f + 10.0f * static_cast<float>(i % 3);
    Shop(root, "Shop_" + std::to_string(i + 1), {kAt[index], 0.0f}, {0.0f, kStreetY}, {180.0f, height},
         {kTypes[index], dusk, light, shutters});
  }
}

// The two big shops framing the bottom corners, "Corner_Left" and "Corner_Right".
void Corners(SceneObject& root, float dusk, float light, bool shutters) {
  Shop(root, "Corner_Left", kBottomLeft, {150.0f, 0.0f}, {400.0f, 500.0f},
       {ShopTypeEnum::VerticalLine2Stack, dusk, light, shutters});
  Shop(root, "Corner_Right", kBottomRight, {-150.0f, 0.0f}, {400.0f, 500.0f},
       {ShopTypeEnum::HorizontalLine, dusk, light, shutters});
}

// The ground below the street's line, with the pavement's edge.
void Ground(SceneObject& root, Color pavement, Color ground) {
  SceneObject& object = root.CreateChild("Ground");
  object.Add<RectTransform>().SetStretch(0.0f, kStreetY, 0.0f, 0.0f);
  auto& image = object.Add<UIImage>();
  image.raycastTarget = false;
  image.color = Lerp(ground, pavement, 0.35f);
  image.gradient = true;
  image.gradientEnd = Lerp(ground, kInk, 0.3f);
  Band(root, "Pavement", kStreetY + 14.0f, 14.0f, pavement);
}

// In front of the street on either side, where the card leaves room: a tree and a lamp
// ("Tree_Left", "Lamp_Left", "Lamp_Left_Glow" and the same on the right), the glow lit by `glow`.
void Sides(SceneObject& root, Color tree, float glow) {
  for (const bool leftSide : {true, false}) {
    const std::string side = leftSide ? "Left" : "Right";
    const Vec2 at = leftSide ? kTopLeft : kTopRight;
    const float s = leftSide ? 1.0f : -1.0f;
    Picture(root, "Tree_" + side, CutsceneDrawings::kTree, at, {0.5f, 1.0f}, {s * 90.0f, kSideY}, {170.0f, 200.0f},
            tree);
    Picture(root, "Lamp_" + side, CutsceneDrawings::kLamp, at, {0.5f, 1.0f}, {s * 270.0f, kSideY}, {50.0f, 210.0f},
            {1.0f, 1.0f, 1.0f, 1.0f});
    Picture(root, "Lamp_" + side + "_Glow", CutsceneDrawings::kGlow, at, {0.5f, 0.5f}, {s * 270.0f, kSideY - 196.0f},
            {190.0f, 190.0f}, WithAlpha(kGold, glow));
  }
}

// Stars scattered over the top of the sky, "Star_1" on; always at the same places.
void Stars(SceneObject& root, int count, float alpha) {
  uint32_t state = 7u;
  auto next = [&state] {
    state = state * 1664525u + 1013904223u;
    return static_cast<float>(state >> 8) / 16777216.0f;
  };
  for (int i = 0; i < count; ++i) {
    const float x = next();
    const float y = 20.0f + 230.0f * next();
    const float size = 8.0f + 14.0f * next();
    Picture(root, "Star_" + std::to_string(i + 1), CutsceneDrawings::kSparkle, {x, 0.0f}, {0.5f, 0.5f}, {0.0f, y},
            {size, size}, WithAlpha(kPaper, alpha * (0.5f + 0.5f * next())));
  }
}

// The root: stretched over its parent, with the sequence player, the cutscene's controller and
// its one audio source.
SceneObject& Root(SceneObject& root, std::shared_ptr<const SequenceAsset> sequence) {
  root.Add<RectTransform>().SetStretch();
  root.Add<SequencePlayer>();
  root.Add<AudioSource>();
  auto& controller = root.Add<CutsceneBaseUIController>();
  controller._sequence = std::move(sequence);
  controller._audioGOs = {&root};
  return root;
}

// ---- Fireworks ---------------------------------------------------------------------------------

// Night over the town; rockets rise from behind the street and burst in the sky above it and
// above the corners, while the walkers watch.
void BuildFireworks(SceneObject& root, std::shared_ptr<const SequenceAsset> sequence) {
  Root(root, std::move(sequence));
  Backdrop(root, "Sky", Lerp(kInk, kPlum, 0.12f), Lerp(kNight, kPlum, 0.25f));
  Stars(root, 34, 0.9f);
  Picture(root, "Moon", CutsceneDrawings::kMoon, {0.06f, 0.0f}, {0.5f, 0.5f}, {0.0f, 80.0f}, {90.0f, 90.0f},
          {1.0f, 1.0f, 1.0f, 1.0f});
  // The sky's flash at each burst.
  Backdrop(root, "Flash", WithAlpha(kGold, 0.0f), WithAlpha(kGold, 0.0f)).gradient = false;

  // Eight fireworks: rockets and bursts hang from the top's middle or its corners.
  SceneObject& top = Anchor(root, "Top", kTop);
  SceneObject& left = Anchor(root, "TopLeft", kTopLeft);
  SceneObject& right = Anchor(root, "TopRight", kTopRight);
  struct Firework {
    SceneObject* anchor;
    float x;
    std::string_view burst;
    float size;
    Color color;
  };
  const Firework fireworks[] = {
      {&top, -60.0f, CutsceneDrawings::kBurst, 250.0f, kGold},
      {&left, 330.0f, CutsceneDrawings::kBurstRing, 230.0f, kCoral},
      {&right, -320.0f, CutsceneDrawings::kBurst, 250.0f, kAqua},
      {&top, 320.0f, CutsceneDrawings::kBurstRing, 200.0f, kRose},
      {&top, -420.0f, CutsceneDrawings::kBurst, 190.0f, kSky},
      {&left, 200.0f, CutsceneDrawings::kBurst, 190.0f, kMint},
      {&right, -190.0f, CutsceneDrawings::kBurstRing, 210.0f, kGold},
      {&top, 70.0f, CutsceneDrawings::kBurst, 280.0f, kPaper},
  };
  int n = 0;
  for (const Firework& f : fireworks) {
    const std::string k = std::to_string(++n);
    Actor(*f.anchor, "Rocket_" + k, CutsceneDrawings::kRocket, {f.x, kStreetY}, {26.0f, 80.0f}, f.color)
        .object()
        .SetActive(false);
    Actor(*f.anchor, "Burst_" + k, f.burst, {f.x, 150.0f}, {f.size, f.size}, WithAlpha(f.color, 0.0f));
    Actor(*f.anchor, "Sparks_" + k, CutsceneDrawings::kSparkle, {f.x, 150.0f}, {f.size * 0.16f, f.size * 0.16f},
          WithAlpha(Lerp(f.color, kPaper, 0.5f), 0.0f));
  }

  Picture(root, "Skyline", CutsceneDrawings::kSkyline, {0.5f, 0.0f}, {0.5f, 1.0f}, {0.0f, kStreetY - 40.0f},
          {2400.0f, 150.0f}, Lerp(kNight, kSlate, 0.25f));
  Street(root, 0.7f, 1.0f, false);
  // Walkers on the street looking up, and larger ones in the bottom corners.
  SceneObject& street = Anchor(root, "Street", kTop);
  Walker(street, "Watcher_1", {-560.0f, kStreetY}, 44.0f, kGold);
  Walker(street, "Watcher_2", {-505.0f, kStreetY}, 40.0f, kSky);
  Walker(street, "Watcher_3", {420.0f, kStreetY}, 44.0f, kRose);
  Walker(street, "Watcher_4", {640.0f, kStreetY}, 42.0f, kMint);
  Ground(root, Lerp(kNight, kSlate, 0.35f), Lerp(kInk, kNight, 0.55f));
  Sides(root, Lerp(kNight, kMint, 0.35f), 0.75f);

  Corners(root, 0.85f, 1.0f, false);
  SceneObject& bottomLeft = Anchor(root, "BottomLeft", kBottomLeft);
  SceneObject& bottomRight = Anchor(root, "BottomRight", kBottomRight);
  Walker(bottomLeft, "Fan_Left", {250.0f, -30.0f}, 120.0f, kCoral);
  Walker(bottomLeft, "Kid_Left", {335.0f, -30.0f}, 80.0f, kTeal);
  Walker(bottomRight, "Fan_Right", {-260.0f, -30.0f}, 120.0f, kGold);
}

// ---- Parade ------------------------------------------------------------------------------------

// A warm day; bunting drops across the top and the street, confetti flies, and a parade of
// walkers with a drum, a flag and balloons marches along the street for as long as it shows.
void BuildParade(SceneObject& root, std::shared_ptr<const SequenceAsset> sequence) {
  Root(root, std::move(sequence));
  Backdrop(root, "Sky", Lerp(kSky, kPaper, 0.45f), Lerp(kApricot, kPaper, 0.7f));
  Picture(root, "Sun", CutsceneDrawings::kSun, kTopRight, {0.5f, 0.5f}, {-250.0f, 120.0f}, {220.0f, 220.0f},
          {1.0f, 1.0f, 1.0f, 1.0f});
  SceneObject& top = Anchor(root, "Top", kTop);
  SceneObject& left = Anchor(root, "TopLeft", kTopLeft);
  SceneObject& right = Anchor(root, "TopRight", kTopRight);
  Actor(left, "Cloud_1", CutsceneDrawings::kCloud, {240.0f, 120.0f}, {230.0f, 110.0f}, WithAlpha(kPaper, 0.9f));
  Actor(top, "Cloud_2", CutsceneDrawings::kCloud, {-120.0f, 70.0f}, {180.0f, 86.0f}, WithAlpha(kPaper, 0.75f));
  Actor(right, "Cloud_3", CutsceneDrawings::kCloud, {-560.0f, 150.0f}, {200.0f, 96.0f}, WithAlpha(kPaper, 0.85f));

  Picture(root, "Skyline", CutsceneDrawings::kSkyline, {0.5f, 0.0f}, {0.5f, 1.0f}, {0.0f, kStreetY - 40.0f},
          {2400.0f, 150.0f}, Lerp(kSky, kPaper, 0.3f));
  Street(root, 0.0f, 0.0f, false);

  // Bunting: a long string across the top of the screen and one over the street; both drop in.
  auto bunting = [&root](std::string name, float topY, float height, float flags) {
    SceneObject& object = root.CreateChild(std::move(name));
    auto& rect = object.Add<RectTransform>();
    rect.anchorMin = {0.0f, 0.0f};
    rect.anchorMax = {1.0f, 0.0f};
    rect.pivot = {0.5f, 0.0f};
    rect.anchoredPosition = {0.0f, topY};
    rect.sizeDelta = {0.0f, height};
    auto& image = object.Add<UIImage>();
    image.raycastTarget = false;
    image.sprite = std::string(CutsceneDrawings::kBunting);
    image.params.floats["_Flags"] = flags;
    object.transform.localScale = {1.0f, 0.0f, 1.0f};
  };
  bunting("Bunting_Top", -10.0f, 150.0f, 22.0f);
  bunting("Bunting_Street", 175.0f, 90.0f, 30.0f);

  Ground(root, Lerp(kApricot, kPaper, 0.35f), Lerp(kApricot, kPaper, 0.55f));
  Sides(root, {1.0f, 1.0f, 1.0f, 1.0f}, 0.0f);

  // The marchers, "March/Marcher_1" on, spaced along the street; the sequence moves each along
  // and bobs the whole column in step.
  SceneObject& column = Anchor(root, "StreetLeft", kTopLeft).CreateChild("March");
  column.transform.localPosition = {0.0f, kStreetY, 0.0f};
  const Color outlines[] = {kCoral,   kSky,  kTeal,  kPlum, kGold, kRose, kMint,
                            kApricot, kAqua, kCoral, kPlum, kSky,  kTeal};
  for (int i = 0; i < 13; ++i) {
    const std::string name = "Marcher_" + std::to_string(i + 1);
    CutsceneSprite& marcher =
        Walker(column, name, {-150.0f - 190.0f * static_cast<float>(i), 0.0f}, 60.0f, outlines[static_cast<size_t>(i)]);
    SceneObject& m = marcher.object();
    if (i == 0) {
      Actor(m, "Drum", CutsceneDrawings::kDrum, {16.0f, 10.0f}, {34.0f, 34.0f}, {1.0f, 1.0f, 1.0f, 1.0f});
      for (int k = 1; k <= 2; ++k) {
        Actor(m, "Note_" + std::to_string(k), CutsceneDrawings::kNote, {10.0f, -40.0f}, {22.0f, 22.0f},
              WithAlpha(kInk, 0.0f));
      }
    } else if (i == 1 || i == 7) {
      Actor(m, "Flag", CutsceneDrawings::kFlag, {14.0f, -40.0f}, {76.0f, 76.0f}, {1.0f, 1.0f, 1.0f, 1.0f}).params.tint =
          i == 1 ? kCoral : kTeal;
    } else if (i % 3 == 2) {
      const Color balloon[] = {kRose, kGold, kSky, kMint};
      Actor(m, "Balloon", CutsceneDrawings::kBalloon, {16.0f, -62.0f}, {46.0f, 66.0f},
            balloon[static_cast<size_t>(i / 3) % 4]);
    }
  }

  Corners(root, 0.0f, 0.0f, false);
  SceneObject& bottomLeft = Anchor(root, "BottomLeft", kBottomLeft);
  SceneObject& bottomRight = Anchor(root, "BottomRight", kBottomRight);
  Walker(bottomLeft, "Fan_Left", {250.0f, -30.0f}, 120.0f, kSky);
  Actor(bottomLeft, "Fan_Left_Balloon", CutsceneDrawings::kBalloon, {300.0f, -230.0f}, {80.0f, 115.0f}, kCoral);
  Walker(bottomRight, "Fan_Right", {-260.0f, -30.0f}, 120.0f, kPlum);
  Walker(bottomRight, "Kid_Right", {-345.0f, -30.0f}, 80.0f, kGold);

  Actor(left, "Confetti_Left", CutsceneDrawings::kConfetti, {300.0f, -200.0f}, {620.0f, 620.0f},
        {1.0f, 1.0f, 1.0f, 1.0f});
  Actor(right, "Confetti_Right", CutsceneDrawings::kConfetti, {-300.0f, -200.0f}, {620.0f, 620.0f},
        {1.0f, 1.0f, 1.0f, 1.0f})
      .params.floats["_Seed"] = 2.0f;
  Actor(top, "Confetti_Top", CutsceneDrawings::kConfetti, {0.0f, -200.0f}, {700.0f, 520.0f}, {1.0f, 1.0f, 1.0f, 1.0f})
      .params.floats["_Seed"] = 3.0f;
}

// ---- Rain --------------------------------------------------------------------------------------

// Rain at nightfall: the shop in the middle of the street has closed, its light goes out, and a
// walker under an umbrella stops at its door, finds it shut and walks on into the rain.
void BuildRain(SceneObject& root, std::shared_ptr<const SequenceAsset> sequence) {
  Root(root, std::move(sequence));
  Backdrop(root, "Sky", Lerp(kInk, kSlate, 0.3f), Lerp(kNight, kSlate, 0.55f));
  SceneObject& top = Anchor(root, "Top", kTop);
  SceneObject& left = Anchor(root, "TopLeft", kTopLeft);
  SceneObject& right = Anchor(root, "TopRight", kTopRight);
  const Color cloud = Lerp(kSlate, kInk, 0.35f);
  Actor(left, "Cloud_1", CutsceneDrawings::kCloud, {180.0f, 70.0f}, {420.0f, 170.0f}, cloud);
  Actor(top, "Cloud_2", CutsceneDrawings::kCloud, {-260.0f, 40.0f}, {520.0f, 200.0f}, Lerp(cloud, kInk, 0.2f));
  Actor(top, "Cloud_3", CutsceneDrawings::kCloud, {260.0f, 80.0f}, {460.0f, 180.0f}, cloud);
  Actor(right, "Cloud_4", CutsceneDrawings::kCloud, {-200.0f, 50.0f}, {440.0f, 180.0f}, Lerp(cloud, kInk, 0.1f));

  Picture(root, "Skyline", CutsceneDrawings::kSkyline, {0.5f, 0.0f}, {0.5f, 1.0f}, {0.0f, kStreetY - 40.0f},
          {2400.0f, 150.0f}, Lerp(kNight, kSlate, 0.2f));
  Street(root, 0.65f, 0.55f, false);
  // The closed shop: the middle one, with its board on the door.
  SceneObject* closed = root.FindChild("Shop_4");
  auto& sign = Picture(*closed, "ClosedSign", CutsceneDrawings::kClosedSign, {0.68f, 0.56f}, {0.5f, 0.0f}, {},
                       {64.0f, 64.0f}, {1.0f, 1.0f, 1.0f, 1.0f});
  (void)sign;
  // Walkers with umbrellas: one on the street comes to the closed shop, another crosses on the
  // left; in the corners one shelters by a door and one waits.
  auto umbrellaWalker = [](SceneObject& parent, std::string name, Vec2 feet, float height, Color outline,
                           Color umbrella) {
    SceneObject& walker = Walker(parent, std::move(name), feet, height, outline, true).object();
    Actor(walker, "Umbrella", CutsceneDrawings::kUmbrella, {height * 0.12f, -height * 0.62f},
          {height * 1.35f, height * 1.35f}, umbrella);
  };
  umbrellaWalker(Anchor(root, "Street", kTop), "Walker_1", {420.0f, kStreetY}, 46.0f, kMist, kCoral);
  umbrellaWalker(Anchor(root, "StreetLeft", kTopLeft), "Walker_2", {-60.0f, kStreetY}, 42.0f, kMist, kSky);
  Picture(root, "Lamp", CutsceneDrawings::kLamp, {0.285f, 0.0f}, {0.5f, 1.0f}, {0.0f, kStreetY}, {44.0f, 170.0f},
          {1.0f, 1.0f, 1.0f, 1.0f});
  Picture(root, "Lamp_Glow", CutsceneDrawings::kGlow, {0.285f, 0.0f}, {0.5f, 0.5f}, {0.0f, kStreetY - 160.0f},
          {160.0f, 160.0f}, WithAlpha(kGold, 0.8f));
  Ground(root, Lerp(kNight, kSlate, 0.5f), Lerp(kInk, kNight, 0.7f));
  Sides(root, Lerp(kSlate, kMint, 0.3f), 0.6f);

  Corners(root, 0.8f, 0.35f, false);
  SceneObject& bottomLeft = Anchor(root, "BottomLeft", kBottomLeft);
  SceneObject& bottomRight = Anchor(root, "BottomRight", kBottomRight);
  for (int i = 1; i <= 2; ++i) {
    SceneObject& corner = i == 1 ? bottomLeft : bottomRight;
    const float side = i == 1 ? 1.0f : -1.0f;
    const std::string k = i == 1 ? "Left" : "Right";
    Actor(corner, "Puddle_" + k, CutsceneDrawings::kPuddle, {side * 250.0f, -40.0f}, {300.0f, 70.0f},
          {1.0f, 1.0f, 1.0f, 1.0f});
    for (int r = 1; r <= 3; ++r) {
      const float dx = side * (200.0f + 45.0f * static_cast<float>(r));
      Actor(corner, "Ripple_" + k + "_" + std::to_string(r), CutsceneDrawings::kRipple,
            {dx, -40.0f + 6.0f * static_cast<float>(r % 2)}, {90.0f, 40.0f}, WithAlpha(kPaper, 0.0f));
    }
  }
  umbrellaWalker(bottomLeft, "Walker_3", {-120.0f, -30.0f}, 116.0f, kMist, kPlum);
  umbrellaWalker(bottomRight, "Walker_4", {-300.0f, -30.0f}, 112.0f, kMist, kTeal);

  // Two sheets of rain over everything, the far one fainter and slower.
  Actor(left, "Rain_Far", CutsceneDrawings::kRain, {1300.0f, 0.0f}, {2600.0f, 2800.0f}, WithAlpha(kPaper, 0.45f));
  Actor(left, "Rain_Near", CutsceneDrawings::kRain, {1300.0f, 0.0f}, {2600.0f, 2800.0f}, WithAlpha(kPaper, 0.9f))
      .flipX = true;
}

// ---- Shutters ----------------------------------------------------------------------------------

// Dusk: the sun sets behind the town and, one after the other, the shops' lights go out and
// their shutters come down; the street lamps come on and the last walker goes home.
void BuildShutters(SceneObject& root, std::shared_ptr<const SequenceAsset> sequence) {
  Root(root, std::move(sequence));
  Backdrop(root, "Sky", Lerp(kPlum, kInk, 0.45f), Lerp(kApricot, kRose, 0.45f));
  SceneObject& top = Anchor(root, "Top", kTop);
  Actor(top, "Sun", CutsceneDrawings::kSun, {-300.0f, 170.0f}, {320.0f, 320.0f}, {1.0f, 0.85f, 0.75f, 1.0f});
  SceneObject& left = Anchor(root, "TopLeft", kTopLeft);
  SceneObject& right = Anchor(root, "TopRight", kTopRight);
  Actor(left, "Cloud_1", CutsceneDrawings::kCloud, {260.0f, 110.0f}, {260.0f, 80.0f}, WithAlpha(kRose, 0.55f));
  Actor(right, "Cloud_2", CutsceneDrawings::kCloud, {-420.0f, 70.0f}, {300.0f, 90.0f}, WithAlpha(kApricot, 0.5f));
  Picture(root, "Skyline", CutsceneDrawings::kSkyline, {0.5f, 0.0f}, {0.5f, 1.0f}, {0.0f, kStreetY - 40.0f},
          {2400.0f, 150.0f}, Lerp(kPlum, kInk, 0.55f));
  Street(root, 0.45f, 1.0f, true);
  for (int i = 1; i <= 2; ++i) {
    const float at = i == 1 ? 0.285f : 0.715f;
    const std::string k = std::to_string(i);
    Picture(root, "Lamp_" + k, CutsceneDrawings::kLamp, {at, 0.0f}, {0.5f, 1.0f}, {0.0f, kStreetY}, {40.0f, 160.0f},
            {1.0f, 1.0f, 1.0f, 1.0f});
    Picture(root, "Lamp_Glow_" + k, CutsceneDrawings::kGlow, {at, 0.0f}, {0.5f, 0.5f}, {0.0f, kStreetY - 150.0f},
            {170.0f, 170.0f}, WithAlpha(kGold, 0.0f));
  }
  Ground(root, Lerp(kPlum, kSlate, 0.45f), Lerp(kNight, kPlum, 0.3f));
  Sides(root, Lerp(kPlum, kMint, 0.35f), 0.0f);
  Walker(Anchor(root, "Street", kTop), "Walker_1", {40.0f, kStreetY}, 44.0f, kMist, true);
  Corners(root, 0.55f, 1.0f, true);
  SceneObject& bottomRight = Anchor(root, "BottomRight", kBottomRight);
  Walker(bottomRight, "Keeper_Right", {-260.0f, -30.0f}, 120.0f, kApricot);
  SceneObject& bottomLeft = Anchor(root, "BottomLeft", kBottomLeft);
  Walker(bottomLeft, "Keeper_Left", {250.0f, -30.0f}, 120.0f, kTeal);
}

// ---- Registering -------------------------------------------------------------------------------

using Builder = void (*)(SceneObject&, std::shared_ptr<const SequenceAsset>);

// Builds the template once and starts its sequence on it, so that a sequence naming an object
// the template lacks is refused now, with its file, rather than when a map ends.
void CheckTargets(const Template& t, const std::shared_ptr<const SequenceAsset>& sequence) {
  Engine engine;
  Scene& scene = engine.CreateScene("CutsceneCheck");
  SceneObject& root = Instantiate(t, scene, nullptr, {});
  SequencePlayer* player = root.Get<SequencePlayer>();
  player->playSound = nullptr;
  player->Play(sequence);
}

}  // namespace

std::filesystem::path CutsceneSequenceFile(const std::filesystem::path& assetsDir, std::string_view templateName) {
  return assetsDir / "sequences" / "cutscenes" / (std::string(templateName) + ".json");
}

void RegisterCutsceneTemplates(TemplateLibrary& templates, const std::filesystem::path& assetsDir) {
  const std::pair<std::string_view, Builder> builders[] = {
      {CutsceneTemplateNames::kWinFireworks, BuildFireworks},
      {CutsceneTemplateNames::kWinParade, BuildParade},
      {CutsceneTemplateNames::kLostRain, BuildRain},
      {CutsceneTemplateNames::kLostShutters, BuildShutters},
  };
  for (const auto& [name, build] : builders) {
    auto sequence = std::make_shared<const SequenceAsset>(LoadSequenceAsset(CutsceneSequenceFile(assetsDir, name)));
    Template t;
    t.name = std::string(name);
    t.build = [build, sequence](SceneObject& root) { build(root, sequence); };
    CheckTargets(t, sequence);
    templates.Register(std::move(t));
  }
}

}  // namespace qm
