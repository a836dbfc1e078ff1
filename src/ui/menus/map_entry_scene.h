#pragma once

// The map entry scene ("MapEntryScene"): the milestones of the map entry chosen in the menu, side
// by side under its title and description, each with its days, money goal, completion gauge or
// best score, leaderboard rank and play button, plus the Map of the Moment's panel on its entry; a milestone opens once
// every one before it is finished. MapEntrySceneUIController runs the scene (set-up from the catalogue and the player's
// completions, the buttons with their listening delays, the leaderboard panel over a milestone, going back to the
// menu); EntryMapPanelUIController is one milestone's panel, with its completion gauge
// (SavedMapCompletionPanelUIController) and completed mark (SavedMapCompletedPanelUIController). BuildMapEntryScene
// puts the whole scene together.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "config/configs.h"
#include "engine/runtime/event.h"
#include "engine/runtime/scene.h"
#include "engine/runtime/sequence.h"
#include "engine/ui/ui.h"
#include "ui/kit/panel_kit.h"
#include "ui/menus/menus_context.h"

namespace qm {

class LBPanelUIController;
class LeaderboardManager;
struct LeaderboardSO;
class MapEntryConfigSO;
class UserDataManager;
class WrappedLabel;

// The looks of an animated button: named states, each shown by one child block of the button
// (the others hidden). Playing an unknown state hides every look.
class EntryMapButtonAnimator : public Component {
 public:
  void AddState(std::string name, SceneObject& look);
  void Play(std::string_view state);
  const std::string& CurrentState() const { return _currentState; }

 private:
  std::vector<std::pair<std::string, SceneObject*>> _states;
  std::string _currentState;
};

// The completion gauge of a milestone not finished yet: a ring filled to the best total's share of
// the goal, with the floor percentage inside.
class SavedMapCompletionPanelUIController : public Component {
 public:
  static SavedMapCompletionPanelUIController& Create(SceneObject& parent, const PanelContext& context);

  // Shows the block, then, once the frame has been laid out, fills the gauge with `percent`
  // (a fraction, 0 to 1) and writes floor(percent x 100) "%".
  Sequence DoShow(float percent);
  void Hide();

  RingGaugeGraphic& GaugeImage() const { return *_gaugeImage; }
  UILabel& PercentText() const { return *_percentTextField; }

 private:
  RingGaugeGraphic* _gaugeImage = nullptr;
  UILabel* _percentTextField = nullptr;
};

// The mark of a finished milestone.
class SavedMapCompletedPanelUIController : public Component {
 public:
  static SavedMapCompletedPanelUIController& Create(SceneObject& parent, const PanelContext& context);
  void Show();
  void Hide();
};

// A block of the scene shown or hidden as a whole (the influencer block, the Map of the Moment's).
class EntryInfluencerPanelUIController : public Component {
 public:
  void Display(bool show) { object().SetActive(show); }
};
class EntryAdditionalMapPanelUIController : public Component {
 public:
  void Display(bool show) { object().SetActive(show); }
};

// One milestone's panel. Its selectable is the play button; its leaderboard button and rank show
// only for a milestone with a leaderboard.
class EntryMapPanelUIController : public Component {
 public:
  // Play-button looks.
  static constexpr std::string_view PLAY_ANIMATION = "EntryMapPlayButtonPlayAnimation";
  static constexpr std::string_view LOCKED_ANIMATION = "EntryMapPlayButtonLockedAnimation";
  static constexpr std::string_view LB_ANIMATION = "EntryMapPlayButtonLBAnimation";
  // Leaderboard-button looks.
  static constexpr std::string_view LB_BUTTON_LB_ANIMATION = "EntryMapLBButtonLBAnimation";
  static constexpr std::string_view LB_BUTTON_NO_CONNECTION_ANIMATION = "EntryMapLBButtonNoConnectionAnimation";
  static constexpr std::string_view NO_LB_LOG = ": no lb found or no connection?";
  static constexpr std::string_view NO_SCORES_LOG = ": no scores";
  static constexpr Vec2 kSize{330.0f, 720.0f};

  // `caption`: the panel's heading ("Milestone 2", "Map of the Moment").
  static EntryMapPanelUIController& Create(SceneObject& parent, const PanelContext& context, std::string name,
                                           const std::string& caption);

  // Where the panel reads the player's bests and the leaderboards (none: no leaderboard).
  void SetServices(const UserDataManager* userData, LeaderboardManager* leaderboards);

  // Fills the panel for `mapConfig` of entry `entryID`; it is unlocked when the milestone before
  // it is finished (`previousMapHasAlreadyBeenFinished`).
  void UpdateValues(bool previousMapHasAlreadyBeenFinished, const std::string& entryID, const MapConfigSO& mapConfig);
  // Asks the leaderboard for the player's own entry and shows its rank and score, or the local best
  // when the leaderboard cannot be reached. Start it on this panel: panel.StartSequence(...).
  Sequence GetUserScore(const LeaderboardSO* lb, int64_t localMaxTotalMoney);

  bool MapIsLocked = false;
  bool MapHasAlreadyBeenFinished = false;

  UIButton& PlayButton() const { return *_playButton; }
  UIButton& LBButton() const { return *_lbButton; }
  EntryMapButtonAnimator& PlayButtonAnimator() const { return *_playButtonAnimator; }
  EntryMapButtonAnimator& LBButtonAnimator() const { return *_lbButtonAnimator; }
  SavedMapCompletionPanelUIController& CompletionPanel() const { return *_completionPanelUIController; }
  SavedMapCompletedPanelUIController& CompletedPanel() const { return *_completedPanelUIController; }
  UILabel& TotalDaysText() const { return *_totalDaysText; }
  UILabel& DaysCaptionText() const { return *_daysCaptionText; }
  UILabel& TotalMoneyText() const { return *_totalMoneyText; }
  UILabel& BestScoreText() const { return *_bestScoreText; }
  UILabel& LBRankText() const { return *_lbRankText; }
  UILabel& CaptionText() const { return *_captionText; }
  SceneObject& MoneyGoalPanel() const { return *_moneyGoalPanel; }
  SceneObject& BestScorePanel() const { return *_bestScorePanel; }
  SceneObject& PodiumPanel() const { return *_podiumPanel; }
  UIImage& Background() const { return *_bg; }

 private:
  void SetupLeaderboard();
  void ShowBestScore(int64_t score);
  void MarkCompletedBackground();
  Color CompletedColor() const;

  const UserDataManager* _userData = nullptr;
  LeaderboardManager* _leaderboards = nullptr;
  const SettingsSO* _settings = nullptr;
  UILabel* _captionText = nullptr;
  UILabel* _totalDaysText = nullptr;
  UILabel* _daysCaptionText = nullptr;
  std::string _dayWord, _daysWord;  // the days' unit, one and more
  SceneObject* _moneyGoalPanel = nullptr;
  UILabel* _totalMoneyText = nullptr;
  SceneObject* _podiumPanel = nullptr;
  UILabel* _lbRankText = nullptr;
  UIButton* _lbButton = nullptr;
  EntryMapButtonAnimator* _lbButtonAnimator = nullptr;
  UILabel* _bestScoreText = nullptr;
  SceneObject* _bestScorePanel = nullptr;
  UIImage* _bg = nullptr;
  UIButton* _playButton = nullptr;
  EntryMapButtonAnimator* _playButtonAnimator = nullptr;
  SavedMapCompletionPanelUIController* _completionPanelUIController = nullptr;
  SavedMapCompletedPanelUIController* _completedPanelUIController = nullptr;
  uint64_t _scoreRun = 0;  // bumped by every UpdateValues: a late answer for an older fill is dropped
};

// The scene's controller: set-up when the scene starts, the buttons, the leaderboard panel and the
// way back to the menu.
class MapEntrySceneUIController : public Component {
 public:
  static constexpr float LISTENING_DELAY = 0.4f;
  static constexpr float LB_OPEN_LISTENING_DELAY = 1.2f;
  static constexpr float LB_CLOSE_LISTENING_DELAY = 0.6f;
  static constexpr float LOCKED_MESSAGE_DURATION = 2.5f;

  explicit MapEntrySceneUIController(MenusContext context) : _context(std::move(context)) {}

  // Scene references, set by BuildMapEntryScene.
  UILabel* _mapEntryTitle = nullptr;
  // Under the title: the entry's description, or the Map of the Moment's while a button of its
  // panel is selected or under the pointer (the entry's when the Map of the Moment has none).
  WrappedLabel* _mapEntryDescription = nullptr;
  EntryInfluencerPanelUIController* _influencerPanelUIController = nullptr;
  EntryAdditionalMapPanelUIController* _additionalMapPanelUIController = nullptr;
  std::vector<EntryMapPanelUIController*> _milestonedEntryMaps;
  EntryMapPanelUIController* _additionalEntryMap = nullptr;
  LBPanelUIController* _lbPanelUIController = nullptr;
  SceneObject* _pleaseWaitPanel = nullptr;
  UIButton* _backButton = nullptr;
  UILabel* _lockedMessage = nullptr;  // why a locked milestone does not open
  SceneObject* _milestonesRow = nullptr;

  // Connects the scene's buttons to the operations below (once the references are set).
  void BindButtons();

  // The buttons.
  void OnPlayMilestonedMapButtonClick(int index);
  void OnPlayAdditionnalMapButtonClick();
  void OnOpenLBDetailsButtonClick(int index);
  void OnOpenAdditionalMapLBDetailsButtonClick();
  void OnBackButtonClick();
  void OnBackFromLBButtonClick();

  void SetupFromConfig();
  void StartListeningToUserInput();
  void StopListeningToUserInput();
  // Listens again after `delay` seconds of real time (logging when it starts with `log`); a later
  // call replaces one still waiting.
  void DelayStartListeningToUserInput(float delay, bool log);
  Sequence DoDelayStartListeningToUserInput(float delay, bool log);

  bool IsListeningToUserInput() const { return _listenToUserInput; }
  const MapEntryConfigSO* MapEntryConfig = nullptr;

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void Select(SceneObject* object);
  void SetupNavigation();
  void FitMilestonesRow();
  void TransitionTo(const std::string& sceneName);
  void OpenLeaderboard(const MapConfigSO* mapConfig);
  void RefusePlay();
  void RefreshDescription();
  bool MapOfTheMomentHasFocus() const;
  LeaderboardManager* Leaderboards() const;

  MenusContext _context;
  SceneObject* _selectedBeforeLB = nullptr;
  bool _listenToUserInput = false;
  size_t _shownPanels = 0;
  std::string _descriptionTerm;  // the term the description shows
  SequenceHandle _listening;
  std::vector<Subscription> _subscriptions;
};

// Builds the map entry scene in `scene`: its event system, the canvas "MapEntryCanvas" with the
// title, one panel per milestone slot (at least four, more when the entry shown has more
// milestones), the Map of the Moment's panel, the leaderboard panel and the back button, and the
// controller, which sets the scene up from the session's selected entry when it starts.
void BuildMapEntryScene(Scene& scene, const MenusContext& context);

}  // namespace qm
