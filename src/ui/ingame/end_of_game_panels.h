#pragma once

// The full-screen panels at the end of a milestone: the won panel, shown when the money goal is
// reached (congratulations and the choice of the next objective, going on or leaving) and when
// a won game ends (the total against the goal and the best, the first places of the
// leaderboard or a win cutscene, replay or leave), and the lost panel (a lost cutscene,
// lightning, the share of the goal reached, and one button that leads to the pause panel).
//
// Both are components on the root of their own tree, built by Create(parent, context). A show
// is a timed sequence the in-game interface runs and waits for; it ends once the player has
// chosen, and the caller reads PlayerChoice() and hides the panel. Their tweens and delays run
// on real time, so they play alike while the game is stopped (money goal) or at day speed (end
// of game); the lost panel's lightning alone runs on the game clock. Each panel's entrance is
// an authored sequence ("panels/won", "panels/lost") whose signals call the operations the
// panel leaves to its animation: TweenClouds, StartCutscene, and the one that enables the
// controller's confirm (AcceptOrSkipButtonDisplayed, SkipButtonDisplayed), plus
// EnableThunderstruck on the lost panel.
//
// Contents:
//   EndOfGamePanel                   what both panels share
//   WonAnimationPanelUIController
//   LostAnimationPanelUIController

#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "config/enums.h"
#include "config/libraries.h"
#include "engine/runtime/event.h"
#include "engine/runtime/scene.h"
#include "engine/runtime/sequence.h"
#include "engine/runtime/tween.h"
#include "engine/ui/ui.h"
#include "ui/kit/panel_kit.h"

namespace qm {

class CutsceneManager;
class LBPreviewPanelUIController;
class LeaderboardManager;
struct LeaderboardSO;
class SequencePlayer;
struct SequenceAsset;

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

// ---- EndOfGamePanel ---------------------------------------------------------------------------

// Listening, the clouds, the cutscene slot and the entrance animation of both panels.
class EndOfGamePanel : public Component {
 public:
  static constexpr float LISTENING_DELAY = 0.4f;

  void StartListeningToUserInput() { _listenToUserInput = true; }
  void StopListeningToUserInput() { _listenToUserInput = false; }
  Sequence DoDelayStartListeningToUserInput(float delay);
  bool IsListening() const { return _listenToUserInput; }

  // The clouds drift back and forth without end, on real time.
  void TweenClouds();
  // Plays the current cutscene, when there is one.
  void StartCutscene();
  // The cutscene instance of the current show, or nullptr.
  SceneObject* CurrentCutscene() const { return _cutscene; }
  SceneObject& CutsceneParent() const { return *_cutsceneParent; }
  // Stops listening, clears the selection, disables every input category and deactivates.
  void HidePanel();

  void OnDisable() override;

 protected:
  // Builds the shade, the cutscene slot, the clouds and the card; returns the card.
  SceneObject& BuildFrame(const PanelContext& context, std::string_view showSequence, Color cloudColor);
  // A show starts: its entrance has not asked for the cutscene yet.
  void BeginShow();
  void DestroyCutscenes();
  // Destroys the previous cutscene and instantiates the next one of `type` under the slot.
  void InstantiateCutscene(CutsceneManager* cutsceneManager, CutsceneTypeEnum type);
  // Activates the panel and plays its entrance (the operations it calls arrive as signals).
  void PlayEntrance();
  virtual void OnEntranceSignal(std::string_view signal);
  // Removes every listener of `button` and adds exactly one that reports `choice`.
  void WireButton(UIButton& button, Subscription& slot, int32_t choice);
  virtual void RecordChoice(int32_t choice) = 0;
  // The click rule: only while listening, once; records the choice if none is, and sounds.
  void OnChoiceClick(int32_t choice);
  // Makes `button` the current selection and lets a controller confirm it.
  void SelectForController(UIButton& button);
  void ShowSentence(UILabel& field, const std::string& key, bool onlyWhenTranslated);
  // The current total counts up from 0 after `delay` seconds of real time.
  void CountUp(UILabel& label, int64_t to, float delay);
  Sequence DoCountUp(UILabel* label, int64_t to, float delay);
  Tweens& tweens() const;

  PanelContext _context;
  SceneObject* _cutsceneParent = nullptr;
  RectTransform* _cloudTopLeftRT = nullptr;
  RectTransform* _cloudBottomRightRT = nullptr;
  SceneObject* _cutscene = nullptr;
  SequencePlayer* _entrance = nullptr;
  std::shared_ptr<const SequenceAsset> _entranceSequence;
  Subscription _entranceSignals;
  bool _listenToUserInput = false;
  bool _cutsceneStartAsked = false;
  SequenceHandle _count;
  Vec2 _cloudTopLeftHome;
  Vec2 _cloudBottomRightHome;
};

// ---- WonAnimationPanelUIController ------------------------------------------------------------

class WonAnimationPanelUIController : public EndOfGamePanel {
 public:
  static WonAnimationPanelUIController& Create(SceneObject& parent, const PanelContext& context);

  // Money goal reached. `mapChaining` None shows the winning sentence with Continue (when
  // continuable) and Skip; otherwise the continuing sentence, the next objective, Accept and
  // Refuse (hidden when forced to accept). A refusal never comes back: it turns into Skip (not
  // continuable) or into a second choice between Continue and Skip.
  Sequence DoAnimateShowAtMoneyGoalReached(CutsceneManager* cutsceneManager, const WinningSentence* winningSentence,
                                           bool continuable, bool hasLB, MapChainingEnum mapChaining,
                                           const WinContinuingSentence* winContinuingSentence, int32_t newObjectiveDays,
                                           int64_t newObjectiveMoney, bool forceToAccept);
  // The last day ended with the goal reached: total against goal and best, Replay or Skip.
  // `leaderboard` is the milestone's leaderboard when it has one.
  Sequence DoAnimateShowAtEndOfGame(const LeaderboardSO* leaderboard, CutsceneManager* cutsceneManager,
                                    const WinningSentence* winningSentence, int64_t bestTotalMoney,
                                    int64_t currentTotalMoney, int64_t totalMoneyGoal);
  // Started (not awaited) by the end-of-game show: the leaderboard's first places and the
  // player's entry, or, when it cannot be reached, a win cutscene and the no-connection mark.
  Sequence DisplayFirstsLBResultsOrCutScene(const LeaderboardSO* lb, CutsceneManager* cutsceneManager,
                                            int64_t currentTotalMoney);

  void OnPlayerChoiceButtonClick(int32_t choice) { OnChoiceClick(choice); }
  // Enables the confirm category and selects the right button (called by the entrance).
  void AcceptOrSkipButtonDisplayed();
  void OnDisable() override;

  WonPanelPlayerChoiceEnum PlayerChoice() const { return _playerChoice; }
  void SetPlayerChoice(WonPanelPlayerChoiceEnum choice) { _playerChoice = choice; }

  // Where requests go; by default the process's leaderboard service.
  LeaderboardManager* leaderboards = nullptr;
  LeaderboardManager* Leaderboards() const;

  // Scene references.
  UILabel* _longTextField = nullptr;
  UILabel* _boxTextField = nullptr;
  UILabel* _footTextField = nullptr;
  UILabel* _shortTextField = nullptr;
  UILabel* _nextChallengeTextField = nullptr;
  SceneObject* _newObjectivePanel = nullptr;
  UILabel* _newObjectiveDaysTextField = nullptr;
  UILabel* _newObjectiveMoneyTextField = nullptr;
  UILabel* _sideTextField = nullptr;
  SceneObject* _hundredPercentPanel = nullptr;
  SceneObject* _scoreWithObjectivePanel = nullptr;
  UILabel* _currentTotalMoneyTextField = nullptr;
  UILabel* _bestTotalMoneyTextField = nullptr;
  PanelGlyph* _starImage = nullptr;
  UILabel* _totalMoneyGoalTextField = nullptr;
  UILabel* _leftButtonTextField = nullptr;
  UIButton* _leftButton = nullptr;
  UIImage* _leftButtonImage = nullptr;
  PanelGlyph* _lbNoConnectionImage = nullptr;
  UILabel* _rightButtonTextField = nullptr;
  UIButton* _rightButton = nullptr;
  LBPreviewPanelUIController* _lbPanelController = nullptr;

 private:
  void RecordChoice(int32_t choice) override;
  void OnEntranceSignal(std::string_view signal) override;
  void WireChoices(int32_t left, const std::string& leftKey, int32_t right, const std::string& rightKey);
  Sequence DoWaitForChoice();
  // Mark the leaderboard as not reachable: a win cutscene instead, and the mark when one was
  // asked for.
  void ShowCutsceneInsteadOfLeaderboard(const LeaderboardSO* lb, CutsceneManager* cutsceneManager);

  Subscription _leftClick;
  Subscription _rightClick;
  SequenceHandle _leaderboardTask;
  WonPanelPlayerChoiceEnum _playerChoice = WonPanelPlayerChoiceEnum::Unknown;
};

// ---- LostAnimationPanelUIController -----------------------------------------------------------

class LostAnimationPanelUIController : public EndOfGamePanel {
 public:
  static LostAnimationPanelUIController& Create(SceneObject& parent, const PanelContext& context);

  // The lost sequence: lost cutscene and music, the losing sentence, the gauge and percentage of
  // the goal reached, the total counting up, the best; ends when the button is pressed.
  Sequence DoAnimateShow(CutsceneManager* cutsceneManager, const LosingSentence* losingSentence, int64_t bestTotalMoney,
                         int64_t currentTotalMoney, int64_t totalMoneyGoal);

  void OnPlayerChoiceButtonClick(int32_t choice) { OnChoiceClick(choice); }
  // Lets lightning strike (called by the entrance).
  void EnableThunderstruck() { _enableThunderstruck = true; }
  bool ThunderstruckEnabled() const { return _enableThunderstruck; }
  // Enables the confirm category and selects the button (called by the entrance).
  void SkipButtonDisplayed();

  LostPanelPlayerChoiceEnum PlayerChoice() const { return _playerChoice; }
  void SetPlayerChoice(LostPanelPlayerChoiceEnum choice) { _playerChoice = choice; }
  // The lightning's draws; seeded from the system unless a test sets it.
  std::mt19937& random() { return _random; }

  // Scene references.
  UILabel* _longTextField = nullptr;
  UILabel* _sideTextField = nullptr;
  UIButton* _skipButton = nullptr;
  UILabel* _skipButtonTextField = nullptr;
  UILabel* _currentTotalMoneyTextField = nullptr;
  UILabel* _bestTotalMoneyTextField = nullptr;
  PanelGlyph* _starImage = nullptr;
  UILabel* _totalMoneyGoalTextField = nullptr;
  CanvasGroup* _completionCanvasGroup = nullptr;
  RingGaugeGraphic* _gaugeImage = nullptr;
  UILabel* _percentTextField = nullptr;
  std::vector<SceneObject*> _lightings;

  void Awake() override { WantUpdate(); }
  void Update() override;
  void OnDisable() override;

 private:
  void RecordChoice(int32_t choice) override;
  void OnEntranceSignal(std::string_view signal) override;
  Sequence DoFlash();

  Subscription _skipClick;
  bool _enableThunderstruck = false;
  LostPanelPlayerChoiceEnum _playerChoice = LostPanelPlayerChoiceEnum::Unknown;
  std::mt19937 _random{std::random_device{}()};
};

}  // namespace qm
