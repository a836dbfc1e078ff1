#pragma once
// The intro's picture: night falling on a small town street. The sun sinks behind the roofs, the
// sky darkens and fills with stars, the shop windows and the street lamps light up one by one,
// walkers come out for the evening and the game's title rises over the street, while a clock in
// the bottom-right corner spins the hours away. Built from the cutscenes' drawings (cutscene_art.h)
// and the walkers of the map; how it moves is authored in assets/sequences/intro.json, whose
// targets are the object names given in intro_art.cpp.

#include "engine/draw/draw.h"
#include "engine/runtime/scene.h"
#include "engine/ui/ui_graphic.h"

namespace qm {

// The clock in the corner, drawn centred on its object like a CutsceneSprite so that its
// needles can turn about their object's origin: the face, the long minute needle pointing up
// from the centre, or the short hour needle.
class IntroClockGraphic : public UIGraphic {
 public:
  enum class Part { Face, MinuteNeedle, HourNeedle };
  IntroClockGraphic() { raycastTarget = false; }
  Part part = Part::Face;
  float radius = 70.0f;  // the face's radius, canvas units; the needles are sized from it

  void Draw(DrawList& list, const RenderContext& context) override;
};

struct IntroArtLayout {
  // How far below the top the title's middle stands (canvas units); the maker-presents line,
  // shown before the title, stands there too.
  static constexpr float kTitleY = 260.0f;
};

// What the intro's code drives beside the sequence.
struct IntroArt {
  SceneObject* clockNeedle = nullptr;  // the clock's minute needle, turned by the second clock
};

// Builds the picture under `stage` (stretched over it), the object of the intro's sequence player.
IntroArt BuildIntroArt(SceneObject& stage);

}  // namespace qm
