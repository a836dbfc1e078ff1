// The pieces the intro, the language selection and the credits share: localised labels that
// follow language changes, character counts, scene changes and the safe area.

#include "ui/menus/side_screens.h"

#include <utility>

#include "engine/runtime/localisation.h"
#include "services/registries.h"
#include "services/scene_transition.h"
#include "ui/kit/panel_kit.h"
#include "ui/menus/menus_context.h"

namespace qm {

// Binds a term to a UI label and rewrites the label's text whenever the language changes. Localise
// finds or adds the LocalisedLabel component on the label's object and calls Bind, which stores
// the term, renews the subscription and refreshes at once; LocalisedText builds the label first.
// The texts are read through one pointer and language changes come through another, which may be
// null. The remaining functions are independent helpers that keep no state.
void LocalisedLabel::Bind(std::string term, const Localisation* localisation, Localisation* languageSource,
                          bool hideWithoutText) {
  term_ = std::move(term);
  localisation_ = localisation;
  hideWithoutText_ = hideWithoutText;
  languageChanged_.Cancel();
  if (languageSource != nullptr) {
    languageChanged_ = languageSource->LanguageChanged().Subscribe([this] { RefreshTranslation(); });
  }
  RefreshTranslation();
}

// Also runs while the object is inactive, so a label hidden for lack of a term reappears once a
// language change supplies one.
void LocalisedLabel::RefreshTranslation() {
  UILabel* label = object().Get<UILabel>();
  if (label == nullptr) return;
  if (hideWithoutText_) {
    const bool hasText = localisation_ != nullptr && !term_.empty() && localisation_->HasTerm(term_);
    label->text = hasText ? localisation_->Translate(term_) : std::string();
    object().SetActive(hasText);
    return;
  }
  // Without a localisation the raw term is shown.
  label->text = localisation_ != nullptr ? localisation_->Translate(term_) : term_;
}

// The subscribed callback captures this, so it must not outlive the component.
void LocalisedLabel::OnDestroy() { languageChanged_.Cancel(); }

void Localise(UILabel& label, const MenusContext& context, std::string term, bool hideWithoutText) {
  // With only the panels' localisation the label is translated but does not follow language
  // changes, as Bind gets a null source.
  const Localisation* read = context.localisation != nullptr ? context.localisation : context.panels.localisation;
  LocalisedLabel* localised = label.object().Get<LocalisedLabel>();
  if (localised == nullptr) localised = &label.object().Add<LocalisedLabel>();
  localised->Bind(std::move(term), read, context.localisation, hideWithoutText);
}

UILabel& LocalisedText(SceneObject& parent, std::string name, const MenusContext& context, std::string term,
                       Vec2 anchor, Vec2 pivot, Vec2 position, Vec2 size, float fontSize, Color color, TextAlign align,
                       bool bold) {
  UILabel& label =
      panel_build::Label(parent, std::move(name), anchor, pivot, position, size, fontSize, color, align, bold);
  Localise(label, context, std::move(term));
  return label;
}

// Counts code points, not bytes: "é" is C3 A9, where C3 counts and A9 is skipped, giving 1.
int32_t CharacterCount(std::string_view text) {
  int32_t count = 0;
  for (const char c : text) {
    // Every byte but UTF-8's continuation bytes starts a character.
    if ((static_cast<unsigned char>(c) & 0xC0u) != 0x80u) ++count;
  }
  return count;
}

// Does nothing when neither route is set.
void GoToScene(const MenusContext& context, const std::string& sceneName) {
  if (context.transitionToScene) {
    context.transitionToScene(sceneName);
  } else if (PersistenceManager::SceneTransition != nullptr) {
    PersistenceManager::SceneTransition->TransitionToScene(sceneName);
  }
}

SceneObject& SafeArea(SceneObject& canvas) {
  SceneObject& area = panel_build::Stretch(canvas, "SafeArea");
  area.Get<RectTransform>()->fitToSafeArea = true;
  return area;
}

}  // namespace qm
