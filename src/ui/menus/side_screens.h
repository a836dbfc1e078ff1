#pragma once
// What the intro, the language selection and the credits share: LocalisedLabel, a label that
// shows a localisation term in the current language and follows every language change (the
// menus' map descriptions use it too), the count of characters a label reveals, the way these
// screens move to another scene, and the canvas area inside the safe area that their interface
// sits in.

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/runtime/event.h"
#include "engine/runtime/scene.h"
#include "engine/ui/ui.h"

namespace qm {

class Localisation;
struct MenusContext;

// Keeps its object's label on the text of `term` in the current language. Without a
// localisation the label shows the term itself. Every LocalisedLabel alive follows a language
// change at once, so a screen relabels as soon as the player picks a language.
class LocalisedLabel : public Component {
 public:
  // Shows `term` from now on, read from `localisation` and refreshed whenever `languageSource`
  // (usually the same library) announces a language change. With `hideWithoutText` the object
  // is hidden, rather than showing the term itself, while the term has no text in the current
  // language nor in English (or there is no localisation), and shown again once it has.
  void Bind(std::string term, const Localisation* localisation, Localisation* languageSource,
            bool hideWithoutText = false);
  // Writes the term's current text into the label.
  void RefreshTranslation();
  const std::string& term() const { return term_; }

  void OnDestroy() override;

 private:
  std::string term_;
  const Localisation* localisation_ = nullptr;
  bool hideWithoutText_ = false;
  Subscription languageChanged_;
};

// Keeps `label` on `term` in the context's current language (hidden while the term has no text,
// with `hideWithoutText`); a label localised before moves on to the new term.
void Localise(UILabel& label, const MenusContext& context, std::string term, bool hideWithoutText = false);
// A label showing `term`, laid out as panel_build::Label lays it, that follows language changes.
UILabel& LocalisedText(SceneObject& parent, std::string name, const MenusContext& context, std::string term,
                       Vec2 anchor, Vec2 pivot, Vec2 position, Vec2 size, float fontSize, Color color, TextAlign align,
                       bool bold = false);

// The number of characters (code points) of a UTF-8 text, as a label's visible characters count them.
int32_t CharacterCount(std::string_view text);

// Starts the transition to `sceneName`: the context's own, else the scene transition service's
// (nothing when there is neither).
void GoToScene(const MenusContext& context, const std::string& sceneName);

// The area of the canvas inside the safe area, stretched under `canvas`.
SceneObject& SafeArea(SceneObject& canvas);

}  // namespace qm
