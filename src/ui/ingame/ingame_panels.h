#pragma once

// The smaller panels of the map's interface: the completion panel (day counter, objective and
// progress gauge around the play button), the welcome title, the message lines, and a plain
// result panel that states a won or lost game and offers the choices that follow it.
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

// ---- Plain result panel -----------------------------------------------------------------------

// The player's answer to a won game.
enum class WonPanelPlayerChoiceEnum : int32_t {
  Unknown = 0,
  Skip = 1,
  Accept = 2,
  Refuse = 3,
  Continue = 4,
  Replay = 5
};
// The player's answer to a lost game.
enum class LostPanelPlayerChoiceEnum : int32_t { Unknown = 0, Retry = 1 };

// A full-screen panel that states the result of the game and waits for the player's choice:
// at the money goal (continue, take on the next objective, or leave), at the end of a won game
// (replay or leave) and at the end of a lost one (retry). Each Do… sequence ends once a choice
// is made; the caller reads it from PlayerChoice() / LostPlayerChoice() and then hides the panel.
class ResultPanelUIController : public Component {
 public:
  static ResultPanelUIController& Create(SceneObject& parent, const PanelContext& context);

  static constexpr float LISTENING_DELAY = 0.4f;

  Sequence DoAnimateShowAtMoneyGoalReached(const WinningSentence* winningSentence, bool continuable, bool hasLB,
                                           MapChainingEnum mapChaining,
                                           const WinContinuingSentence* winContinuingSentence, int32_t newObjectiveDays,
                                           int64_t newObjectiveMoney, bool forceToAccept);
  Sequence DoAnimateShowAtEndOfGame(const std::string* leaderboard, const WinningSentence* winningSentence,
                                    int64_t bestTotalMoney, int64_t currentTotalMoney, int64_t totalMoneyGoal);
  Sequence DoAnimateShowLost(const LosingSentence* losingSentence, int64_t bestTotalMoney, int64_t currentTotalMoney,
                             int64_t totalMoneyGoal);

  WonPanelPlayerChoiceEnum PlayerChoice() const { return _playerChoice; }
  void SetPlayerChoice(WonPanelPlayerChoiceEnum choice) { _playerChoice = choice; }
  LostPanelPlayerChoiceEnum LostPlayerChoice() const { return _lostPlayerChoice; }

  // Records a choice (a WonPanelPlayerChoiceEnum value, or Retry of a lost game) when listening.
  void OnPlayerChoiceButtonClick(int32_t choice);
  void HidePanel();
  void StartListeningToUserInput() { _listenToUserInput = true; }
  void StopListeningToUserInput() { _listenToUserInput = false; }
  Sequence DoDelayStartListeningToUserInput(float delay);
  bool IsListening() const { return _listenToUserInput; }

  UIButton& LeftButton() const { return *_leftButton; }
  UIButton& RightButton() const { return *_rightButton; }
  UILabel& LeftButtonText() const { return *_leftButtonTextField; }
  UILabel& RightButtonText() const { return *_rightButtonTextField; }
  UILabel& TitleText() const { return *_titleTextField; }
  UILabel& LongText() const { return *_longTextField; }
  UILabel& SideText() const { return *_sideTextField; }
  UILabel& CurrentTotalMoneyText() const { return *_currentTotalMoneyTextField; }
  UILabel& BestTotalMoneyText() const { return *_bestTotalMoneyTextField; }
  UILabel& TotalMoneyGoalText() const { return *_totalMoneyGoalTextField; }
  UILabel& NewObjectiveText() const { return *_newObjectiveTextField; }
  UILabel& PercentText() const { return *_percentTextField; }
  PanelGlyph& StarImage() const { return *_starImage; }

 private:
  enum class Mode : int32_t { None, Won, Lost };
  void WireButton(UIButton& button, Subscription& slot, int32_t choice);
  void ShowButtons(bool showLeft);
  void ShowScore(int64_t bestTotalMoney, int64_t currentTotalMoney, int64_t totalMoneyGoal);
  void ShowSentence(const std::string& longKey, const std::string& sideKey);
  void Open();
  Sequence DoPlayNewBestScoreSound(float delay);
  Sequence DoCountCurrentTotalMoney(int64_t currentTotalMoney, float delay);
  Tweens& tweens() const;

  UILabel* _titleTextField = nullptr;
  UILabel* _longTextField = nullptr;
  UILabel* _sideTextField = nullptr;
  UILabel* _newObjectiveTextField = nullptr;
  UILabel* _currentTotalMoneyTextField = nullptr;
  UILabel* _bestTotalMoneyTextField = nullptr;
  UILabel* _totalMoneyGoalTextField = nullptr;
  UILabel* _percentTextField = nullptr;
  PanelGlyph* _starImage = nullptr;
  UIButton* _leftButton = nullptr;
  UILabel* _leftButtonTextField = nullptr;
  UIButton* _rightButton = nullptr;
  UILabel* _rightButtonTextField = nullptr;
  SceneObject* _scorePanel = nullptr;
  Subscription _leftClick;
  Subscription _rightClick;
  SequenceHandle _countSequence;

  PanelContext _context;
  Mode _mode = Mode::None;
  bool _listenToUserInput = false;
  WonPanelPlayerChoiceEnum _playerChoice = WonPanelPlayerChoiceEnum::Unknown;
  LostPanelPlayerChoiceEnum _lostPlayerChoice = LostPanelPlayerChoiceEnum::Unknown;
};

}  // namespace qm
