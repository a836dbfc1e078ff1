#pragma once
// The maps' one-sentence descriptions as the menu's detail panel and the map entry scene show them
// under an entry's title: the localisation term of a map's description, and WrappedLabel, a label
// that breaks its text between words over a few lines of its rectangle.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/ui.h"

namespace qm {

struct MenusContext;

// The term of the description of the map entry or map `id` ("maps/MAP_000/description").
std::string MapDescriptionTerm(std::string_view id);

// A label whose text breaks between words into at most `maxLines` lines no wider than its
// rectangle, measured with the fonts (estimated without them); when the text needs more lines,
// the last one ends in an ellipsis. The lines stand `lineSpacing` times the text's size apart,
// from the top of the rectangle, each aligned as `style.align` says.
class WrappedLabel : public UILabel {
 public:
  int32_t maxLines = 2;
  float lineSpacing = 1.25f;

  // The lines of `text` for a rectangle `maxWidth` wide, `width` giving a line's width.
  static std::vector<std::string> Wrap(std::string_view text, float maxWidth, int32_t maxLines,
                                       const std::function<float(std::string_view)>& width);

  void Draw(DrawList& list, const RenderContext& context) override;
};

// A muted description line under a title: a WrappedLabel in `parent` laid out as
// panel_build::Label lays a label, showing `term` in the context's current language and following
// every language change; it hides itself while the term has no text there nor in English (an
// empty term hides it too). Rebind it to another term with ShowDescription.
WrappedLabel& DescriptionLabel(SceneObject& parent, std::string name, const MenusContext& context, Vec2 anchor,
                               Vec2 pivot, Vec2 position, Vec2 size, float fontSize, TextAlign align);
// Shows the description `term` in a label made by DescriptionLabel.
void ShowDescription(WrappedLabel& label, const MenusContext& context, std::string term);

}  // namespace qm
