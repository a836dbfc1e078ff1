#pragma once

// The smaller panels of the map's interface: the completion panel (day counter, objective and
// progress gauge around the play button), the welcome title and the message lines.
//
// Like the money views (summary_panels.h), each panel is a component on the root of its own
// tree, built by Create(parent, context) under a canvas object; the panels raise events for
// their buttons and never call the game directly. Their animations run on real time.

#include <cstdint>
#include <string>
#include <string_view>

#include "config/enums.h"
#include "config/libraries.h"
#include "engine/runtime/event.h"
#include "engine/runtime/scene.h"
#include "engine/runtime/sequence.h"
#include "engine/runtime/tween.h"
#include "engine/ui/ui.h"
#include "presentation/sprites.h"
#include "ui/ingame/summary_panels.h"

namespace qm {

// ---- Completion panel -------------------------------------------------------------------------

// The states of the play button: a play triangle at night, one to three chevrons by day speed.
class PlayButtonAnimator : public Component {
 public:
  static constexpr std::string_view PLAY_BUTTON_NIGHT = "PlayButtonNight";
  static constexpr std::string_view PLAY_BUTTON_DAY = "PlayButtonDay";
  static constexpr std::string_view PLAY_BUTTON_DAY_SPEED = "PlayButtonDaySpeed";
  static constexpr std::string_view PLAY_BUTTON_DAY_EXTRA_SPEED = "PlayButtonDayExtraSpeed";

  PanelGlyph* glyph = nullptr;

  // Shows a state by name (one of the four above); an unknown name changes nothing.
  void Play(std::string_view state);
  const std::string& CurrentState() const { return _state; }

 private:
  std::string _state;
};

class CompletionPanelUIController : public Component {
 public:
  static CompletionPanelUIController& Create(SceneObject& parent, const PanelContext& context);

  // The play button (start the day, then cycle the day speed) and the objective button (the
  // day counter and gauge, which show the objective for a moment).
  Event<> OnPlayButtonClick;
  Event<> OnObjectiveDetailButtonClick;

  void Setup(int32_t currentDay, int32_t totalDays, int64_t totalMoneyGoal, float percent);
  void UpdateCompletion(float percent);
  void OnDayStarting();
  void OnDayEnding(bool hasDaysLeft);
  void SetDaySpeed(int32_t daySpeed);
  void AnimateSetupForNextMilestone(int32_t totalDays, int64_t totalMoneyGoal, float percent);
  void AnimateDisplayObjectiveDetail(float delay, float duration);
  void ResetAndHideObjectiveDetail();
  void KillAnyObjectiveDetailAnimation();

  UIButton& PlayButton() const { return *_playButton; }
  UIButton& ObjectiveDetailButton() const { return *_objectiveButton; }
  PlayButtonAnimator& PlayAnimator() const { return *_playButtonAnimator; }
  NightAndDayUIController& NightAndDay() const { return *_nightAndDayUIController; }
  RingGaugeGraphic& Gauge() const { return *_gaugeImage; }
  UILabel& PercentText() const { return *_percentTextField; }
  UILabel& PercentCharacter() const { return *_percentCharacter; }
  UILabel& CurrentDayText() const { return *_currentDayTextField; }
  UILabel& TotalDayText() const { return *_totalDayTextField; }
  UILabel& ObjectiveLabel() const { return *_objectiveText; }
  UILabel& ObjectiveValueText() const { return *_objectiveTextField; }
  PanelGlyph& ObjectiveGlyph() const { return *_objectiveGlyph; }
  PanelGlyph& TogglePlayGlyph() const { return *_togglePlayGlyph; }
  int32_t CurrentDay() const { return _lastCurrentDay; }
  // The whole percentage shown, -1 before the first one.
  int32_t CompletionPercent() const { return _lastCompletionPercent; }
  bool HasMoneyGoal() const { return _hasMoneyGoal; }
  bool IsDisplayingControllerGlyphs() const { return _isDisplayingControllerGlyphs; }

  void Update() override;

 private:
  void SetupObjective(int32_t totalDays, int64_t totalMoneyGoal, float percent);
  Tweens& tweens() const;

  RingGaugeGraphic* _gaugeImage = nullptr;
  UILabel* _percentTextField = nullptr;
  UILabel* _percentCharacter = nullptr;
  UILabel* _currentDayTextField = nullptr;
  UILabel* _totalDayTextField = nullptr;
  NightAndDayUIController* _nightAndDayUIController = nullptr;
  PlayButtonAnimator* _playButtonAnimator = nullptr;
  UILabel* _objectiveText = nullptr;
  UILabel* _objectiveTextField = nullptr;
  int32_t _lastCurrentDay = 0;
  int32_t _lastCompletionPercent = -1;
  PanelGlyph* _objectiveGlyph = nullptr;
  PanelGlyph* _togglePlayGlyph = nullptr;
  bool _isDisplayingControllerGlyphs = false;

  UIButton* _playButton = nullptr;
  UIButton* _objectiveButton = nullptr;
  bool _hasMoneyGoal = true;
  Subscription _playClick;
  Subscription _objectiveClick;
};

// ---- Welcome title ----------------------------------------------------------------------------

class WelcomePanelUIController : public Component {
 public:
  static WelcomePanelUIController& Create(SceneObject& parent, const PanelContext& context);

  void Setup(const std::string& mapTitle);
  void AnimateDisplayWelcome(float delay);
  void ResetAndHideWelcome();
  void KillAnyWelcomeAnimation();

  UILabel& WelcomeText() const { return *_welcomeText; }
  UILabel& TownNameText() const { return *_townNameTextField; }
  SceneObject& Panel() const { return *_panel; }

 private:
  Tweens& tweens() const;

  UILabel* _welcomeText = nullptr;
  UILabel* _townNameTextField = nullptr;
  Color _color{1.0f, 1.0f, 1.0f, 1.0f};
  SceneObject* _panel = nullptr;
};

// ---- Message lines ----------------------------------------------------------------------------

// A line of text revealed character by character, then faded out: the message line above the
// foot of the screen (free shops) and the foot note (light remarks).
class MapMessagePanelUIController : public Component {
 public:
  enum class Placement : int32_t { Message, FootNote };

  static MapMessagePanelUIController& Create(SceneObject& parent, const PanelContext& context, Placement placement);

  void AnimateDisplayMessage(const std::string& text, float durationPerChar, float delay, float duration);
  void ResetAndHide();
  void KillAnyAnimation();

  UILabel& MessageText() const { return *_messageTextField; }
  SceneObject& Panel() const { return *_panel; }
  // The length of the last reveal (seconds).
  float RevealDuration() const { return _revealDuration; }

 private:
  Tweens& tweens() const;

  UILabel* _messageTextField = nullptr;
  SceneObject* _panel = nullptr;
  float _revealDuration = 0.0f;
};

}  // namespace qm
