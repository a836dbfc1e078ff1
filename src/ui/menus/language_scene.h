#pragma once
// The language selection scene ("LanguageSelectionScene"): one checkable button per language of
// the game's term tables, named in its own language, with the current one checked, and a back
// button to the menu. Choosing a language makes it the current one at once, so every label that
// follows the language (LocalisedLabel) relabels while the player watches, and every screen built
// afterwards reads the new language.

#include <string>
#include <vector>

#include "engine/runtime/event.h"
#include "engine/runtime/scene.h"
#include "engine/runtime/sequence.h"
#include "engine/ui/ui.h"
#include "ui/kit/checkable_button.h"
#include "ui/menus/menus_context.h"

namespace qm {

class EventSystem;

class LanguageSelectionSceneUIController : public Component {
 public:
  static constexpr float kListeningDelay = 0.4f;  // real seconds
  static constexpr std::string_view kBackScene = "MenuScene";

  explicit LanguageSelectionSceneUIController(MenusContext context) : context_(std::move(context)) {}

  // One per language, each with its language's code ("en", "fr") as its ID.
  std::vector<CheckableButtonUIController*> _languageButtons;
  UIButton* _backButton = nullptr;
  EventSystem* _events = nullptr;

  // A language button was chosen: makes `language` the current language when it is known and
  // not current already (unknown: an error and the negative sound), then listens again after
  // 0.4 s. Ignored while not listening.
  void OnLanguageChanged(const std::string& language);
  // Back to the menu, with the button sound; ignored while not listening.
  void OnBackButtonClick();
  void StartListeningToUserInput() { _listenToUserInput = true; }
  void StopListeningToUserInput() { _listenToUserInput = false; }
  bool IsListening() const { return _listenToUserInput; }
  Sequence DoDelayStartListeningToUserInput(float delay);

  void Awake() override { WantUpdate(); }
  void Start() override;
  void Update() override;
  void OnDestroy() override { clicks_.clear(); }

 private:
  // Checks the button of `language` and unchecks the others; the checked one, if any.
  CheckableButtonUIController* CheckOnly(const std::string& language);

  MenusContext context_;
  bool _listenToUserInput = false;
  std::vector<Subscription> clicks_;
};

// Builds the language selection into `scene`: its event system, the canvas
// "LanguageSelectionCanvas" with the title, the language buttons (from context.localisation) and
// the back button, and the controller.
void BuildLanguageSelectionScene(Scene& scene, const MenusContext& context);

}  // namespace qm
