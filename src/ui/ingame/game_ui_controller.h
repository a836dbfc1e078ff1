#pragma once

// The single owner of the player's input on a map and the conductor of the map's interface. It
// sits on the map's root next to the GameController and the GameViewController: it turns taps,
// drags, pinches, the wheel, Escape and controller actions into camera moves and player actions,
// keeps the pause state, the day speed and the controller-navigation mode, answers the
// GameController's callbacks by driving the canvas's panels, and hands the end of a game over to
// the result panel before acting on the player's choice.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "config/configs.h"
#include "config/enums.h"
#include "engine/draw/render.h"
#include "engine/input/pointer.h"
#include "engine/runtime/event.h"
#include "engine/runtime/scene.h"
#include "engine/runtime/sequence.h"
#include "simulation/interfaces.h"
#include "ui/ingame/manage_input.h"
#include "ui/ingame/navigation.h"

namespace qm {

class GameController;
class MapUICanvasController;
class UserDataManager;
class SoundManager;
class SentenceLibrary;
class CutsceneManager;
class Localisation;
class Collider2D;
class IInGameBrowserItem;
class IInGameBrowserActionButton;

// The tutorial's hooks into the map's interface.
class ITutorialController {
 public:
  virtual ~ITutorialController() = default;
  virtual bool HasBoughtAShop() const = 0;
  virtual bool AllowShopEditing() const = 0;
  virtual void AnimateDisplayIntroTutorial(float delay) = 0;
  virtual void OnEditingShop() = 0;
  virtual void OnBuyShop() = 0;
  virtual void OnStartingDay() = 0;
  virtual void OnAcceleratingDay(int32_t daySpeed) = 0;
  virtual void OnEndingDay() = 0;
  virtual void OnEndingGame() = 0;
};

// A map special's animated sequence, started by a tap on its area.
class IMapAnimatedSequenceController {
 public:
  virtual ~IMapAnimatedSequenceController() = default;
  virtual void StartAnimatedSequence() = 0;
};

enum class GameControllersNavigationModeEnum : int32_t {
  Undefined = 0,
  None = 1,
  Default = 2,
  InGameElements = 3,
  PauseMenu = 4,
};
std::string_view NameOf(GameControllersNavigationModeEnum mode);

// What the controller uses beside its GameController and canvas. Only `settings` is required.
struct GameUIContext {
  const SettingsSO* settings = nullptr;
  const MapEntryConfigLibrarySO* catalogue = nullptr;  // the calendar event; Default without
  UserDataManager* userData = nullptr;                 // quitting, the next milestone, button rules
  SoundManager* sound = nullptr;                       // silent without
  SentenceLibrary* sentences = nullptr;                // result texts; none without
  CutsceneManager* cutscenes = nullptr;                // the end panels' cutscenes; none without
  const Localisation* localisation = nullptr;          // terms show as their keys without
  const RenderSettings* render = nullptr;              // camera and viewport of the taps
  const PointerState* pointer = nullptr;               // the frame's pointer (none: no pointer input)
  std::function<bool()> escapePressed;                 // the Escape key went down this frame
  const AppEvents* appEvents = nullptr;                // read every frame for focus loss (optional)
  // Starts a scene transition; by default the global transition controller's TransitionToScene.
  std::function<void(const std::string& sceneName)> transitionToScene;
};

class GameUIController : public Component, public IGameUI, public IMapInputHandler {
 public:
  GameUIController(GameUIContext context, MapUICanvasController* canvas);
  ~GameUIController() override;

  // Scene parts, set before the object first becomes active.
  SceneObject* _tutorialPanel = nullptr;  // carries an ITutorialController (tutorial maps)
  SceneObject* _defaultMapAnimatedSequence = nullptr;
  SceneObject* _halloweenMapAnimatedSequence = nullptr;

  void Awake() override;
  void Start() override;
  void Update() override;
  void FixedUpdate() override;
  void OnDestroy() override;

  // ---- Called by the GameController (IGameUI) ----
  void OnGameControllerPlaceHoldersInstantiated() override;
  void SetupGame(int64_t currentMoney, int64_t currentTotalMoney, int32_t currentNbFreeShop, int64_t totalMoneyGoal,
                 int32_t currentDayNumber, int32_t totalDays, const std::string& mapTitle) override;
  // The day loop's "Default" after a set-up; the other values of its enumeration are not used.
  void ChangeNavigationMode(NavigationMode mode, bool setSelection) override;
  void StartListeningToUserInput() override;
  void OnGameStart();
  void OnGameControllerStartingDay() override;
  void OnGameControllerEndingDay(int32_t dayIndex, int64_t currentTotalMoney, int64_t dailyTotalAmountCharged,
                                 int64_t previousBestTotalMoney, int64_t dailyLoanProfit) override;
  void OnGameControllerUpdateTotalMoneyAmount(int64_t currentMoney, int64_t currentTotalMoney,
                                              float goalPercent) override;
  void OnGameControllerUpdateCurrentMoneyAmount(int64_t currentMoney) override;
  void OnGameControllerUpdateCurrentFreeShopAmount(int32_t currentNbFreeShop) override;
  void OnGameControllerStartEditingShop(ShopController& shop) override;
  void OnGameControllerStartEditingInfluencer(InfluencerController& influencer) override;
  void OnGameControllerStopEditingShop() override;
  void OnGameControllerStopEditingInfluencer() override;
  void OnGameControllerBrowseItem() override;
  void OnGameControllerBuyShop() override;
  void OnGameControllerBuyInfluencer() override;
  void OnGameControllerNotifyNotEnoughMoney() override;
  void OnGameControllerStartProposingAwaitingAction();
  void OnGameControllerAddAwaitingAction(const IAwaitingAction& awaitingAction) override;
  void OnGameControllerResetAwaitingAction() override;
  Sequence DoOnGameControllerEndOfGameLost(int64_t previousMaxTotalMoney, int64_t currentTotalMoney,
                                           int64_t totalMoneyGoal) override;
  Sequence DoOnGameControllerEndOfGameWon(const std::string* leaderBoard, int64_t previousMaxTotalMoney,
                                          int64_t currentTotalMoney, int64_t totalMoneyGoal) override;
  Sequence DoOnGameControllerMoneyGoalIsReached(MapChainingEnum chainType, const MapConfigSO* nextMapConfig) override;
  bool GameIsPaused() const override { return _gameIsPaused; }

  // ---- State ----
  bool IsListening() const { return _listenToUserInput; }
  bool IsEditingElement() const { return _editingShop != nullptr || _editingInfluencer != nullptr; }
  ShopController* EditingShop() const { return _editingShop; }
  InfluencerController* EditingInfluencer() const { return _editingInfluencer; }
  GameControllersNavigationModeEnum NavigationModeNow() const { return _navigationMode; }
  int32_t DaySpeed() const { return _daySpeed; }
  GameController* Game() const { return _gameController; }
  MapUICanvasController* Canvas() const { return _mapUICanvasController; }
  ITutorialController* Tutorial() const { return _tutorialController; }
  const MapInputReader& InputReader() const { return _input; }
  // The navigation's selectable of a shop, influencer or emitter (nullptr when unknown).
  IInGameElementSelectable* SelectableOf(const Component& element) const;

  // ---- Operations ----
  void ChangeNavigationMode(GameControllersNavigationModeEnum newNavigationMode, bool setSelection);
  void StopListeningToUserInput();
  Sequence DoDelayStartListeningToUserInput(float delay);
  void PauseGame();
  Sequence Resume();
  void ResetDaySpeed();
  void CancelAnyEditingElement();
  void ManageInput();
  void HandleShopInput(ShopController& shop);
  void HandleInfluencerInput(InfluencerController& influencer);
  void HandleBrowserItemInput(IInGameBrowserItem* item);
  void HandleBrowserActionInput(IInGameBrowserActionButton* actionButton);
  void HandleSpecialArea_LightInput();
  void HandleInputPlay();
  void HandleInputDisplayObjective();
  void HandleInputDisplayBackPanel();
  void HandleInputDisplayManualPanel();
  void HandleInputHideBackPanelAndResume();
  void HandleInputHideManualPanelAndResume();
  void HandleInputQuit();
  void HandleInputRestartAtDay(int32_t dayIndex);
  void HandleInputCycleSummaryCapsuleButtons(bool goRight);
  // A summary toggle picked by its own key (keyboard 1, 2, 3), while the capsule shows.
  void HandleInputPickSummaryCapsuleButton(CapsuleToggleType type);
  void TransitionBackToMenu();
  void TransitionToNextChallenge(const MapConfigSO* nextMapConfig);
  // The application's focus (the game calls it, or it is read from the context's app events).
  void OnApplicationFocus(bool hasFocus);

  // ---- The map input's side (IMapInputHandler) ----
  bool IsListeningToUserInput() const override { return _listenToUserInput; }
  void HandlePausedAction(InputAction action) override;
  void HandlePausedEscape() override;
  bool TryPerformAwaitingAction() override;
  void HandleMapAction(InputAction action) override;
  bool PanCamera(Vec3 offsetPosition, float speed) override;
  void ZoomCamera(float offset, float speed) override;
  void RepanCameraInsideBounds() override;
  void ResetCamera() override;
  bool IsScreenPointOverUI(Vec2 screenPosition) const override;
  void HandleColliderHitInput(Collider2D& collider) override;
  bool HasMapAnimatedSequence() const override { return _mapAnimatedSequenceController != nullptr; }
  CalendarSpecialEventTypeEnum CalendarSpecialEvent() const override;
  void HandleMapSpecialColliderHitInput(Collider2D& collider) override;
  void HandleEmptyMapTap() override;
  void HandleEscape() override;

 private:
  Sequence DoStart();
  Sequence DoEndOfGame();  // the first step shared by the won and lost sequences
  // A location shows the keyboard and controller highlight (selected, its browser closed).
  bool IsLocationHighlighted() const;
  void SubscribeToCanvas();
  void PlayButtonSound();
  void PlayNegativeSound();
  void SetTimeScale(float timeScale);
  float TimeScaleOf(int32_t daySpeed) const;
  const std::string* MapMusic() const;
  std::string Translate(std::string_view term) const;

  GameUIContext _context;
  GameController* _gameController = nullptr;
  ITutorialController* _tutorialController = nullptr;
  MapUICanvasController* _mapUICanvasController = nullptr;
  IMapAnimatedSequenceController* _mapAnimatedSequenceController = nullptr;
  bool _listenToUserInput = false;
  bool _gameIsPaused = false;
  ShopController* _editingShop = nullptr;
  InfluencerController* _editingInfluencer = nullptr;
  GameControllersNavigationModeEnum _navigationMode = GameControllersNavigationModeEnum::Undefined;
  int32_t _daySpeed = 0;
  MapInputReader _input;
  bool _awaitingActionPerformed = false;  // after a fixed step since the last frame's input

  std::vector<std::unique_ptr<MapElementSelectable>> _selectables;
  std::map<const Component*, MapElementSelectable*> _selectableOf;
  std::vector<Subscription> _subscriptions;
};

}  // namespace qm
