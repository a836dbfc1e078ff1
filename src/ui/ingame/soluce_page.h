#pragma once

// The manual's solution page and the replay of a milestone's stored solution on it.
//
// A stored solution (SoluceTemplate, read from the catalogue with its milestone) is a miniature
// of the map's shop locations, the hint shops, and the steps that open or upgrade shops on them
// in the order that wins. The page places the miniature of the session's milestone when it is
// built: SolucePlayerController is the miniature, one HintShopUIController per hint shop, laid
// out by fitting the hint shops' map positions into the page's placeholder. On request the page
// hides its text and replays the steps one after the other, in a loop, until the page is left.
// Everything here runs on real time, so the replay plays the same behind the paused game.

#include <cstdint>
#include <vector>

#include "config/catalogue.h"
#include "config/configs.h"
#include "engine/runtime/scene.h"
#include "engine/runtime/sequence.h"
#include "engine/runtime/tween.h"
#include "engine/ui/ui.h"
#include "simulation/interfaces.h"
#include "ui/ingame/manual_panel.h"
#include "ui/ingame/summary_panels.h"

namespace qm {

enum class HintShopState : int32_t { Idle = 0, Playing = 1, WaitingForNextStep = 2 };

// ---- Hint shop --------------------------------------------------------------------------------

// One location of the miniature: a rounded square whose background is black while the location
// is empty and turns white when a shop is shown on it, with the shop's icon and its level badge.
class HintShopUIController : public Component {
 public:
  // Builds a hint shop of side `size` (canvas units) centred at `position` from the centre of
  // `parent`'s rectangle, reset.
  static HintShopUIController& Create(SceneObject& parent, int32_t id, Vec2 position, float size);

  // Shows a step on this location: the first one lights the location, a later one fades the
  // shop shown out first; then the step's shop type and level appear, and after a moment the
  // location waits for the next step.
  void PlayStep(const SoluceShopStep& step);
  // The end of a replay: the icons blink out after `delay`, then the background goes dark.
  void FadeToReset(float delay);
  // Stops everything at once: empty location, black background, no icon.
  void Reset();

  int32_t ID() const { return _id; }
  HintShopState PlayingState = HintShopState::Idle;
  bool HasAShop() const { return _hasAShop; }

  UIImage& BgImage() const { return *_bgImage; }
  UIImage& ShopIcon() const { return *_shopIcon; }
  UIImage& ShopLevelIcon() const { return *_shopLevelIcon; }

 private:
  Sequence DoPlayStep(SoluceShopStep step);
  void KillTweens();
  Tweens& tweens() const;

  int32_t _id = 0;
  UIImage* _bgImage = nullptr;
  UIImage* _shopIcon = nullptr;
  UIImage* _shopLevelIcon = nullptr;
  SequenceHandle _stepSequence;
  bool _hasAShop = false;
};

// ---- Solution player --------------------------------------------------------------------------

// The miniature of one stored solution and its replay.
class SolucePlayerController : public Component {
 public:
  // The delays before the replay starts and before it starts again after its last step.
  static constexpr float START_DELAY = 0.5f;
  static constexpr float LOOP_DELAY = 4.3f;
  // When, after the last step, the hint shops start blinking out.
  static constexpr float FADE_TO_RESET_DELAY = 1.2f;

  // Builds the miniature of `soluce` stretched over `parent`, fitting the hint shops' map
  // positions into an `area` (canvas units) centred in the parent's rectangle.
  static SolucePlayerController& Create(SceneObject& parent, const SoluceTemplate& soluce, Vec2 area);

  // (Re)starts the replay from its first step after START_DELAY.
  void StartPlayingSolution();
  // Cancels a pending start and resets every hint shop.
  void StopPlayingSolution();
  void Reset();
  // Plays the next step on its hint shop; past the last one, blinks every hint shop out and
  // starts again after LOOP_DELAY.
  void MoveToNextStep();

  void Update() override;

  const std::vector<HintShopUIController*>& HintShops() const { return _hintShops; }
  const std::vector<SoluceShopStep>& Steps() const { return _steps; }
  bool IsPlaying() const { return _isPlaying; }
  int32_t CurrentStepIndex() const { return _currentStepIndex; }
  HintShopUIController* PlayingHintShop() const { return _playingHintShopUIController; }
  // The side of every hint shop (canvas units).
  float HintShopSize() const { return _hintShopSize; }

 private:
  Sequence DoRestart(float delay);

  std::vector<HintShopUIController*> _hintShops;
  std::vector<SoluceShopStep> _steps;
  bool _isPlaying = false;
  int32_t _currentStepIndex = -1;
  HintShopUIController* _playingHintShopUIController = nullptr;
  SequenceHandle _restartSequence;
  float _hintShopSize = 0.0f;
};

// ---- Solution page ----------------------------------------------------------------------------

// The manual's last page: a title and, when the milestone has a stored solution, a spoiler
// warning; its continue button (the manual's) replaces them with the replay.
class SolucePageUIController : public Component, public IManualSolucePage {
 public:
  // The placeholder the miniature is fitted into (canvas units), centred in the page.
  static constexpr Vec2 kPlaceHolderSize{1000.0f, 400.0f};

  // Builds the page (hidden) stretched over `parent` and places the solution of the session's
  // selected entry and milestone. The milestone is looked up in `catalogue`, or in the
  // published catalogue (ConfigAssetsManager) without one; without user data or a selection
  // there is no solution.
  static SolucePageUIController& Create(SceneObject& parent, const PanelContext& context, const IUserData* userData,
                                        const MapEntryConfigLibrarySO* catalogue = nullptr);

  // Shows the page with its text; a running replay stops.
  void Display() override;
  // Stops a running replay and hides the page.
  void Hide() override;
  // Replaces the text with the miniature and starts the replay; nothing without a solution.
  void DisplaySolution() override;
  // Stops the replay and shows the text again.
  void StopDisplayingSolution();
  // Places the milestone's solution in the placeholder (hidden until displayed).
  void InstantiateSoluce();
  // After a chaining to another milestone: the solution placed is replaced by the new one's.
  void RefreshMapConfig() override;

  bool HasASoluce() const override { return _solucePlayer != nullptr; }
  bool IsDisplayingSolution() const override { return _isDisplayingSolution; }

  SceneObject& LastPagePanel() const { return *_lastPagePanel; }
  UILabel& SpoilerAlertText() const { return *_spoilerAlertTextField; }
  UILabel& TitleText() const { return *_tempNoSolution; }
  SceneObject& SolucePlaceHolder() const { return *_solucePlaceHolder; }
  // The placed solution, or nullptr.
  SolucePlayerController* SolucePlayer() const { return _solucePlayer; }

 private:
  const MapConfigSO* FindMapConfig() const;

  const IUserData* _userData = nullptr;
  const MapEntryConfigLibrarySO* _catalogue = nullptr;
  SceneObject* _lastPagePanel = nullptr;
  UILabel* _spoilerAlertTextField = nullptr;
  UILabel* _tempNoSolution = nullptr;
  SceneObject* _solucePlaceHolder = nullptr;
  SolucePlayerController* _solucePlayer = nullptr;
  bool _isDisplayingSolution = false;
};

}  // namespace qm
