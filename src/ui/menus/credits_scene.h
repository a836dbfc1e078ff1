#pragma once
// The credits scene ("Credits"): three panels shown one after the other on the game clock (the
// game and its making; thanks, with a walker between its two texts; translations and testers),
// texts that type themselves in (TextDisplayer), the version, and the way back to the menu, by
// the button, cancel or Escape, or at the end. A player who stays to the end earns the
// achievement WatchedCreditsTillTheEnd.

#include <string>

#include "engine/runtime/event.h"
#include "engine/runtime/scene.h"
#include "engine/runtime/sequence.h"
#include "engine/runtime/tween.h"
#include "engine/ui/ui.h"
#include "ui/menus/menus_context.h"

namespace qm {

class EventSystem;
class IAchievementService;

// Types its object's label in, character by character, each time it is enabled: after _delay,
// over _durationPerChar per character but no longer than _maxDuration, on real time. Disabled,
// the label shows nothing.
class TextDisplayer : public Component {
 public:
  float _durationPerChar = 0.05f;
  float _maxDuration = 2.0f;
  float _delay = 0.0f;

  int32_t Length() const { return length_; }
  float RevealDuration() const;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  UILabel* label_ = nullptr;
  int32_t length_ = 0;
};

class CreditsUIController : public Component {
 public:
  static constexpr std::string_view kBackScene = "MenuScene";

  explicit CreditsUIController(MenusContext context) : context_(std::move(context)) {}

  SceneObject* _firstSelected = nullptr;  // the element selected first
  CanvasGroup* _canvasGroupPanel1 = nullptr;
  CanvasGroup* _canvasGroupPanel2 = nullptr;
  CanvasGroup* _canvasGroupPanel3 = nullptr;
  float _durationBeforePanel2 = 20.0f;
  float _durationBeforePanel3 = 20.0f;
  float _durationAfterPanel3 = 20.0f;
  TextDisplayer* _marketingTextDisplayer = nullptr;
  TextDisplayer* _translationTextDisplayer = nullptr;
  TextDisplayer* _testersTextDisplayer = nullptr;
  UIGraphic* _walkerImageBetweenMarketingAndTranslation = nullptr;
  UILabel* _versionText = nullptr;
  UIButton* _skipButton = nullptr;
  EventSystem* _events = nullptr;
  // Where the achievement goes; the builder sets the context's (else the process's) service.
  IAchievementService* _achievements = nullptr;

  // Back to the menu with the button sound; only the first request counts.
  void OnSkipButtonClick();
  bool HasQuit() const { return _hasQuit; }

  void Awake() override { WantUpdate(); }
  void Start() override;
  void Update() override;
  void OnDestroy() override { skipClick_.Cancel(); }

 private:
  Sequence DoCredits();

  MenusContext context_;
  bool _hasQuit = false;
  Subscription skipClick_;
};

// Builds the credits into `scene`: its event system, the canvas "CreditsCanvas" with the three
// panels, the skip button and the version (context.version), and the controller.
void BuildCreditsScene(Scene& scene, const MenusContext& context);

}  // namespace qm
