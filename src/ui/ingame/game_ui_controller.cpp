// GameUIController: its life cycle and subscriptions, the player's input on the map, pausing and
// the day speed, the controller-navigation mode, the GameController's callbacks driving the panels,
// and the end of a game.
//
// Contents:
//   Life cycle                       awaking, starting, the canvas's events
//   Helpers                          sounds, time scales
//   Navigation mode and listening
//   Pause, resume and day speed
//   Per-frame input                  what the input reader hands over
//   Shops, influencers and browsers
//   Commands                         play, the objective, the back and manual panels, restarts, the capsule
//   Callbacks of the GameController  days, money, editing and buying, awaiting actions
//   The end of a game

#include "ui/ingame/game_ui_controller.h"

#include <utility>

#include "config/libraries.h"
#include "engine/runtime/engine.h"
#include "engine/runtime/localisation.h"
#include "engine/runtime/log.h"
#include "engine/runtime/physics.h"
#include "input/input_controls_helper.h"
#include "persistence/user_data.h"
#include "presentation/sound_manager.h"
#include "services/application_helper.h"
#include "services/leaderboard_manager.h"
#include "services/registries.h"
#include "services/scene_transition.h"
#include "simulation/emitter.h"
#include "simulation/game_controller.h"
#include "simulation/influencer.h"
#include "simulation/player_actions.h"
#include "simulation/shop.h"
#include "ui/ingame/map_ui_canvas.h"

namespace qm {

// The returned views point at string literals, so they stay valid for the whole run and can be
// kept or logged freely. The switch has no default, which lets a compiler warn when a new mode is
// added without a name.
std::string_view NameOf(GameControllersNavigationModeEnum mode) {
  switch (mode) {
    case GameControllersNavigationModeEnum::Undefined: return "Undefined";
    case GameControllersNavigationModeEnum::None: return "None";
    case GameControllersNavigationModeEnum::Default: return "Default";
    case GameControllersNavigationModeEnum::InGameElements: return "InGameElements";
    case GameControllersNavigationModeEnum::PauseMenu: return "PauseMenu";
  }
  // Reached by a value that none of the cases covers, such as an integer cast to the enum.
  return "Unknown";
}

namespace {
// How long the summary capsule and the loan balance take to close when a day starts.
constexpr float kSummaryHideDuration = 0.3f;
// Counted in real seconds by DoDelayStartListeningToUserInput, because a panel opens with the time
// scale at 0 and a wait on game time would not end. During the wait, the press that opened the
// panel cannot also answer it.
constexpr float kPanelListeningDelay = 0.4f;
// The same kind of wait after a day ends, long enough that a late press meant to change the day
// speed does not start the next day at once.
constexpr float kDayEndListeningDelay = 1.0f;
// The speeds are the indices 0, 1 and 2. HandleInputPlay takes the index modulo this count, so
// raising it needs a matching DaySpeedEnum value with a time scale.
constexpr int32_t kDaySpeedCount = 3;
}  // namespace

// The parameter has been moved from by the time the reader is built, so the reader's arguments
// come from the member. The settings pointer is dereferenced without a test and must not be null.
// The reader has no physics world yet; Awake replaces it with one that has.
GameUIController::GameUIController(GameUIContext context, MapUICanvasController* canvas)
    : _context(std::move(context)), _mapUICanvasController(canvas),
      _input(*_context.settings, _context.render, nullptr) {}

GameUIController::~GameUIController() = default;

// ---- Life cycle ---------------------------------------------------------------------------------

void GameUIController::Awake() {
  // Without these two requests this component relies on nothing else to have Update and
  // FixedUpdate called: the first reads the input, the second checks awaiting actions after
  // physics steps.
  WantUpdate();
  WantFixedUpdate();
  _listenToUserInput = false;
  _gameIsPaused = false;
  // A controller assigned beforehand wins; otherwise the one on the same scene object is taken. It
  // may still be null, so nearly every use below tests it.
  if (_gameController == nullptr) _gameController = object().Get<GameController>();
  // Built again because the reader needs the engine's physics world to find what lies under a tap,
  // and the constructor could not give it one.
  _input = MapInputReader(*_context.settings, _context.render, &PhysicsWorld::Of(engine()));
  // No input category stays enabled until OnGameStart moves to the default mode, so presses during
  // loading do not reach the map.
  ChangeNavigationMode(GameControllersNavigationModeEnum::None, true);
  if (_tutorialPanel != nullptr) _tutorialController = _tutorialPanel->Get<ITutorialController>();

  SceneObject* sequenceHolder = nullptr;
  // The Halloween holder needs both the calendar event and an authored object. When the event is
  // on but the object is missing, the default holder is used, and with neither there is no
  // sequence.
  if (CalendarSpecialEvent() == CalendarSpecialEventTypeEnum::Halloween && _halloweenMapAnimatedSequence != nullptr) {
    sequenceHolder = _halloweenMapAnimatedSequence;
  } else if (_defaultMapAnimatedSequence != nullptr) {
    sequenceHolder = _defaultMapAnimatedSequence;
  }
  // Null is a normal result here; HandleMapSpecialColliderHitInput then ignores the hit.
  _mapAnimatedSequenceController =
      sequenceHolder != nullptr ? sequenceHolder->Get<IMapAnimatedSequenceController>() : nullptr;

  SubscribeToCanvas();
  if (_mapUICanvasController != nullptr) _mapUICanvasController->MoveIntoSafeArea();
}

void GameUIController::Start() { StartSequence(DoStart()); }

// Runs as a sequence because InitGame takes several steps to finish. The scene is made the active
// one first, so that it already is while the game is being built.
Sequence GameUIController::DoStart() {
  ApplicationHelper::SetActiveScene(engine(), &scene());
  if (_gameController != nullptr) co_await _gameController->InitGame();
}

// The handlers capture this object, so they must be dropped before it goes away; otherwise a later
// canvas event would call into a destroyed controller.
void GameUIController::OnDestroy() { _subscriptions.clear(); }

void GameUIController::Update() {
  // The application being paused counts as losing focus. Doing this before ManageInput means the
  // input of the same frame is already handled with the game paused. A flag that stays up for
  // several frames is harmless, since OnApplicationFocus does nothing once the game is paused.
  if (_context.appEvents != nullptr && (_context.appEvents->focusLost || _context.appEvents->paused)) {
    OnApplicationFocus(false);
  }
  ManageInput();
}

void GameUIController::FixedUpdate() {
  // Fixed steps do not line up with frames: there may be none or several between two updates. A
  // success is therefore kept in a flag that TryPerformAwaitingAction reads and clears on its next
  // call, so two successes before that call are reported as one.
  if (_gameController != nullptr &&
      _gameController->CheckAwaitingAction(GameController::AwaitingActionCheck::AfterFixedStep, _listenToUserInput,
                                           _gameIsPaused)) {
    _awaitingActionPerformed = true;
  }
}

void GameUIController::SubscribeToCanvas() {
  // Dropping the old subscriptions first keeps a second call from wiring the handlers twice, which
  // would run each command two times per click.
  _subscriptions.clear();
  MapUICanvasController* canvas = _mapUICanvasController;
  if (canvas == nullptr) return;
  auto& subs = _subscriptions;
  // Opening the pause panel needs a running game, so this tests the pause flag. The handlers for
  // events raised by the panels themselves test listening alone, because those panels are shown
  // while the game is paused.
  subs.push_back(canvas->OnBackButtonClickEvent.Subscribe([this](MapUICanvasController*) {
    if (_listenToUserInput && !_gameIsPaused) HandleInputDisplayBackPanel();
  }));
  subs.push_back(canvas->OnBackPanelQuitEvent.Subscribe([this](MapUICanvasController*) {
    if (_listenToUserInput) HandleInputQuit();
  }));
  subs.push_back(canvas->OnBackPanelResumeEvent.Subscribe([this](MapUICanvasController*) {
    if (_listenToUserInput) HandleInputHideBackPanelAndResume();
  }));
  subs.push_back(canvas->OnBackPanelRestartDayEvent.Subscribe([this](MapUICanvasController*, IntEventArgs e) {
    if (_listenToUserInput) HandleInputRestartAtDay(e.Value);
  }));
  subs.push_back(canvas->OnObjectiveDetailButtonClickEvent.Subscribe([this](MapUICanvasController*) {
    if (!_gameIsPaused && _listenToUserInput) HandleInputDisplayObjective();
  }));
  // A refused press on Play is answered with the negative sound, while the other canvas buttons
  // ignore a refused press silently.
  subs.push_back(canvas->OnPlayButtonClickEvent.Subscribe([this](MapUICanvasController*) {
    if (!_gameIsPaused && _listenToUserInput) {
      HandleInputPlay();
    } else {
      PlayNegativeSound();
    }
  }));
  subs.push_back(canvas->OnManualButtonClickEvent.Subscribe([this](MapUICanvasController*) {
    if (!_gameIsPaused && _listenToUserInput) HandleInputDisplayManualPanel();
  }));
  subs.push_back(canvas->OnManualPanelResumeEvent.Subscribe([this](MapUICanvasController*) {
    if (_listenToUserInput) HandleInputHideManualPanelAndResume();
  }));
  // The value of the event is the integer of a CapsuleToggleType. The click sounds even when there
  // is no game controller to act on it.
  subs.push_back(
      canvas->OnDailySummaryCapsuleToggleButtonClickEvent.Subscribe([this](MapUICanvasController*, IntEventArgs e) {
        if (_gameIsPaused || !_listenToUserInput) return;
        PlayButtonSound();
        if (_gameController != nullptr) {
          _gameController->AttemptInputToggleShopDailyData(static_cast<CapsuleToggleType>(e.Value));
        }
      }));
  subs.push_back(canvas->OnPauseMenuButtonDeselectEvent.Subscribe([this](MapUICanvasController*, const BaseEventData&) {
    // A press of another pointer button than the primary one this frame took the selection away.
    const PointerState* pointer = _context.pointer;
    // A selection lost in another way, such as by a controller move from one pause button to the
    // next, must not end the pause menu mode. That is why the pointer buttons are looked at rather
    // than the event alone.
    const bool otherButton =
        pointer != nullptr && (pointer->Down(MouseButton::Right) || pointer->Down(MouseButton::Middle));
    // Passing false leaves the selection alone, since this runs while the event system is already
    // changing it.
    if (_navigationMode == GameControllersNavigationModeEnum::PauseMenu && otherButton) {
      ChangeNavigationMode(GameControllersNavigationModeEnum::Default, false);
    }
  }));

  InGameNavigationController* nav = canvas->InGameNavigationController_;
  // A canvas without in-game navigation is accepted: the subscriptions made so far stay, and the
  // map is then played by pointer and buttons.
  if (nav == nullptr) return;
  // Losing the selection closes an open browser whatever the mode is. The mode falls back to the
  // default one only from InGameElements, so a change begun by ChangeNavigationMode, which stores
  // the new mode before moving the selection, is not overwritten from here.
  subs.push_back(nav->OnDeselectEvent.Subscribe([this](InGameNavigationController*, const BaseEventData&) {
    CancelAnyEditingElement();
    if (_navigationMode == GameControllersNavigationModeEnum::InGameElements) {
      ChangeNavigationMode(GameControllersNavigationModeEnum::Default, false);
    }
  }));
  subs.push_back(
      nav->OnElementSubmitEvent.Subscribe([this](InGameNavigationController*, IInGameElementSelectableEventArgs e) {
        if (e.Value == nullptr || _gameIsPaused || !_listenToUserInput) return;
        // The event carries the general interface; a selectable that is not one of the wrappers
        // built in OnGameControllerPlaceHoldersInstantiated is ignored.
        auto* element = dynamic_cast<MapElementSelectable*>(e.Value);
        if (element == nullptr) return;
        // The accessors are dereferenced without a test, so the type reported by a wrapper has to
        // agree with the element it wraps.
        switch (element->ElementSelectableType()) {
          case InGameElementSelectableType::Shop: HandleShopInput(*element->Shop()); break;
          case InGameElementSelectableType::Influencer: HandleInfluencerInput(*element->Influencer()); break;
          case InGameElementSelectableType::WalkerEmitter:
            if (_gameController != nullptr)
              _gameController->AttemptInputDisplayWalkerEmitterDetails(*element->Emitter());
            break;
          case InGameElementSelectableType::Unknown: break;
        }
      }));
  subs.push_back(nav->OnBrowserElementSubmitEvent.Subscribe(
      [this](InGameNavigationController*, IInGameBrowserElementSelectableEventArgs e) {
        if (e.Selectable == nullptr || _gameIsPaused || !_listenToUserInput) return;
        // The action button is tried first, so an object that implements both interfaces acts as a
        // button and is not browsed to.
        if (auto* action = dynamic_cast<IInGameBrowserActionButton*>(e.Selectable)) {
          HandleBrowserActionInput(action);
        } else if (auto* item = dynamic_cast<IInGameBrowserItem*>(e.Selectable)) {
          HandleBrowserItemInput(item);
        }
      }));
}

// ---- Helpers ------------------------------------------------------------------------------------

void GameUIController::PlayButtonSound() {
  if (_context.sound != nullptr) _context.sound->PlayButtonSound();
}

void GameUIController::PlayNegativeSound() {
  if (_context.sound != nullptr) _context.sound->PlayNegativeSound();
}

// The scale belongs to the engine, not to this scene. It affects whatever runs on game time, while
// waits made with WaitReal go on unchanged, even at 0.
void GameUIController::SetTimeScale(float timeScale) { engine().time.timeScale = timeScale; }

// The index is cast straight to DaySpeedEnum, so the indices 0 to 2 must keep matching the order
// of its values.
float GameUIController::TimeScaleOf(int32_t daySpeed) const {
  return _context.settings->TimeScaleFor(static_cast<DaySpeedEnum>(daySpeed));
}

// Without a localisation service the key itself is returned, so a text field shows something
// readable instead of staying empty.
std::string GameUIController::Translate(std::string_view term) const {
  return _context.localisation != nullptr ? _context.localisation->Translate(term) : std::string(term);
}

// The map's own override comes first, then the music of its entry, then null for none. The pointer
// refers to a string inside the configuration, so it must not be kept longer than that
// configuration lives.
const std::string* GameUIController::MapMusic() const {
  if (_gameController == nullptr || _gameController->MapConfig == nullptr) return nullptr;
  if (_gameController->MapConfig->OverrideMusic) return &*_gameController->MapConfig->OverrideMusic;
  const MapEntryConfigSO* entry = _gameController->MapEntryConfig;
  return entry != nullptr && entry->Music ? &*entry->Music : nullptr;
}

CalendarSpecialEventTypeEnum GameUIController::CalendarSpecialEvent() const {
  return _context.catalogue != nullptr ? _context.catalogue->CalendarSpecialEvent()
                                       : CalendarSpecialEventTypeEnum::Default;
}

// Yields null for an element that was not registered when the placeholders were instantiated. The
// lookup is by address, so it finds the very element that was wrapped and not an equal one.
IInGameElementSelectable* GameUIController::SelectableOf(const Component& element) const {
  const auto it = _selectableOf.find(&element);
  return it != _selectableOf.end() ? it->second : nullptr;
}

// ---- Navigation mode and listening --------------------------------------------------------------

void GameUIController::ChangeNavigationMode(NavigationMode mode, bool setSelection) {
  // The input reader knows two modes. Anything other than its default one is turned into
  // InGameElements here.
  ChangeNavigationMode(mode == NavigationMode::Default ? GameControllersNavigationModeEnum::Default
                                                       : GameControllersNavigationModeEnum::InGameElements,
                       setSelection);
}

// Moves to a mode by switching off every input category, storing the mode, then enabling the
// categories that mode needs. The second argument says whether the selection should be reset or
// set to a default as well. A value without a case, Undefined included, is stored and leaves all
// categories off.
void GameUIController::ChangeNavigationMode(GameControllersNavigationModeEnum newNavigationMode, bool setSelection) {
  // Asking for the current mode does nothing at all, and that includes the selection: a call with
  // setSelection true while already in Default does not clear what is selected.
  if (newNavigationMode == _navigationMode) {
    DebugHelper::Log("Trying to change NavigationMode when already in the desired mode (" +
                     std::string(NameOf(newNavigationMode)) + "). NOTHING DONE.");
    return;
  }
  // Starting from nothing keeps the categories of the old mode from staying active beside the new
  // ones, where one key could trigger commands of both.
  InputControlsHelper::SetAllMapsEnabled(false);
  // Stored before any selection changes below. Those raise deselect events whose handlers compare
  // this field; if it still held the old mode, they would start a second change to Default in the
  // middle of this one.
  _navigationMode = newNavigationMode;
  EventSystem* events = EventSystem::current();
  InGameNavigationController* nav =
      _mapUICanvasController != nullptr ? _mapUICanvasController->InGameNavigationController_ : nullptr;
  switch (newNavigationMode) {
    case GameControllersNavigationModeEnum::None:
      // This mode clears the selection whatever setSelection says, since a button left selected
      // could otherwise still be submitted.
      if (events != nullptr) events->SetSelectedGameObject(nullptr);
      break;
    case GameControllersNavigationModeEnum::Default:
      if (setSelection && events != nullptr) events->SetSelectedGameObject(nullptr);
      InputControlsHelper::SetMapsEnabled(true, InputCategory::IG_Default);
      // The authored bindings put the summary's moves in the interface category.
      InputControlsHelper::SetMapsEnabled(true, InputCategory::IG_UIDefault);
      break;
    case GameControllersNavigationModeEnum::InGameElements:
      InputControlsHelper::SetMapsEnabled(true, InputCategory::IG_LocationNavigation);
      // The event system's moves and submit, which reach the navigation.
      InputControlsHelper::SetMapsEnabled(true, InputCategory::UI);
      // The navigation object is selected even when setSelection is false, because moves and
      // submits reach the navigation through the event system's selection. The flag decides only
      // whether a default location is picked too, which a tap on a particular shop does not want.
      if (events != nullptr && nav != nullptr) events->SetSelectedGameObject(&nav->object());
      if (setSelection && nav != nullptr) nav->SelectDefaultElement();
      break;
    case GameControllersNavigationModeEnum::PauseMenu:
      InputControlsHelper::SetMapsEnabled(true, InputCategory::IG_PauseMenu);
      InputControlsHelper::SetMapsEnabled(true, InputCategory::UI);
      // The back button is the entry point of the pause buttons; from there the event system moves
      // the selection.
      if (setSelection && events != nullptr && _mapUICanvasController != nullptr) {
        events->SetSelectedGameObject(_mapUICanvasController->BackButton);
      }
      break;
    default:
      DebugHelper::Log("Changing NavigationMode to an invalid mode (" + std::string(NameOf(newNavigationMode)) + ").");
      break;
  }
}

void GameUIController::StartListeningToUserInput() {
  DebugHelper::Log("listen To INPUT");
  // This flag is separate from the input categories and from the pause flag. Handlers test it
  // themselves, so a click can arrive and still be refused.
  _listenToUserInput = true;
}

void GameUIController::StopListeningToUserInput() {
  DebugHelper::Log("STOP Listening");
  _listenToUserInput = false;
}

// Waits on real time, so it also ends while PauseGame holds the time scale at 0. Callers start it
// without awaiting it, and their own work is finished before listening begins.
Sequence GameUIController::DoDelayStartListeningToUserInput(float delay) {
  DebugHelper::Log("WAIT BEFORE LISTENING");
  co_await WaitReal(delay);
  StartListeningToUserInput();
}

void GameUIController::OnGameStart() {
  ChangeNavigationMode(GameControllersNavigationModeEnum::Default, true);
  StartListeningToUserInput();
}

// ---- Pause, resume and day speed ----------------------------------------------------------------

void GameUIController::PauseGame() {
  // Listening stays off when this returns. Whoever pauses must turn it on again, as the back and
  // manual panels do after a short delay, or the panel just shown could not be answered.
  StopListeningToUserInput();
  // The chosen speed in _daySpeed is left untouched, so Resume can restore it: a game paused at
  // speed 2 goes on at speed 2.
  SetTimeScale(0.0f);
  if (_context.sound != nullptr) _context.sound->MuteAmbientGroup(0.3f);
  _gameIsPaused = true;
  // An open browser is closed before the mode changes, so nothing is still being edited behind the
  // panel.
  CancelAnyEditingElement();
  ChangeNavigationMode(GameControllersNavigationModeEnum::None, true);
}

// The time scale, the mode and the pause flag are restored at once, but listening waits for the
// end of the frame. Otherwise the press that closed the panel could be read again in the same
// frame as a command on the map.
Sequence GameUIController::Resume() {
  SetTimeScale(TimeScaleOf(_daySpeed));
  if (_context.sound != nullptr) _context.sound->UnMuteAmbientGroup();
  ChangeNavigationMode(GameControllersNavigationModeEnum::Default, true);
  _gameIsPaused = false;
  co_await EndOfFrame();
  StartListeningToUserInput();
}

// Overwrites the 0 that PauseGame set with the scale of the first speed, so calling it during a
// pause lets game time run while the pause flag stays up.
void GameUIController::ResetDaySpeed() {
  _daySpeed = 0;
  SetTimeScale(TimeScaleOf(0));
}

void GameUIController::CancelAnyEditingElement() {
  if (_gameController == nullptr) return;
  // The fields are not cleared here: OnGameControllerStopEditingShop and
  // OnGameControllerStopEditingInfluencer do that. The local pointer keeps the argument steady
  // while the field changes. With nothing being edited, the call has no effect.
  if (ShopController* shop = _editingShop) _gameController->StopEditingShop(*shop);
  if (InfluencerController* influencer = _editingInfluencer) _gameController->StopEditingInfluencer(*influencer);
}

void GameUIController::OnApplicationFocus(bool hasFocus) {
  // Losing focus opens the pause panel as a press on the back button would. Regaining it does
  // nothing, so the player resumes by hand. While another panel waits for an answer the game is
  // paused already, and no second panel is opened over it.
  if (!hasFocus && !_gameIsPaused && _listenToUserInput) HandleInputDisplayBackPanel();
}

// ---- Per-frame input ----------------------------------------------------------------------------

void GameUIController::ManageInput() {
  MapInputFrame frame;
  frame.pointer = _context.pointer;
  // The hook may be empty, in which case Escape counts as not pressed.
  frame.escapePressed = _context.escapePressed ? _context.escapePressed() : false;
  // Real time, so that any timing the reader does keeps working while the time scale is 0 and does
  // not change with the day speed.
  frame.unscaledTime = engine().time.unscaledTime;
  _input.ManageInput(*this, frame);
}

bool GameUIController::TryPerformAwaitingAction() {
  // Reads the flag left by FixedUpdate and clears it in one step, so a success after a physics
  // step is reported to one call and not repeated in the next.
  bool performed = std::exchange(_awaitingActionPerformed, false);
  // Checked even when the flag was set, because actions tied to the frame are a different kind
  // from those tied to a physics step. Either one makes the result true.
  if (_gameController != nullptr && _gameController->CheckAwaitingAction(GameController::AwaitingActionCheck::Frame,
                                                                         _listenToUserInput, _gameIsPaused)) {
    performed = true;
  }
  return performed;
}

void GameUIController::HandlePausedAction(InputAction action) {
  // These actions end in the same handlers as the buttons of the panels, so key, controller and
  // click behave alike. Any other action is ignored while paused.
  switch (action) {
    case InputAction::CancelBackResume: HandleInputHideBackPanelAndResume(); break;
    case InputAction::CancelBackQuit: HandleInputQuit(); break;
    case InputAction::CancelManual: HandleInputHideManualPanelAndResume(); break;
    default: break;
  }
}

void GameUIController::HandlePausedEscape() {
  MapUICanvasController* canvas = _mapUICanvasController;
  if (canvas == nullptr) return;
  // The manual panel is looked at first. A back panel that cannot be resumed, as when there is no
  // running game to return to, leaves Escape without effect.
  if (canvas->ManualPanelUIController_ != nullptr && canvas->ManualPanelUIController_->IsDisplayed()) {
    HandleInputHideManualPanelAndResume();
  } else if (canvas->BackPanelUIController_ != nullptr && canvas->BackPanelUIController_->IsDisplayed() &&
             canvas->BackPanelUIController_->IsResumable()) {
    HandleInputHideBackPanelAndResume();
  }
}

void GameUIController::HandleMapAction(InputAction action) {
  switch (action) {
    case InputAction::TogglePlay: HandleInputPlay(); break;
    case InputAction::Objective: HandleInputDisplayObjective(); break;
    case InputAction::SelectPause:
      // The browser is closed before the pause buttons take the selection, so that they and an
      // open browser are not active together.
      CancelAnyEditingElement();
      ChangeNavigationMode(GameControllersNavigationModeEnum::PauseMenu, true);
      break;
    case InputAction::CancelPause: ChangeNavigationMode(GameControllersNavigationModeEnum::Default, true); break;
    case InputAction::SelectLocation:
      ChangeNavigationMode(GameControllersNavigationModeEnum::InGameElements, true);
      break;
    case InputAction::CancelLocation:
      // Leaving goes in two steps: with a browser open, the first press closes it and stays among
      // the locations, and the next one returns to the default mode.
      if (IsEditingElement()) {
        CancelAnyEditingElement();
      } else {
        ChangeNavigationMode(GameControllersNavigationModeEnum::Default, true);
      }
      break;
    case InputAction::SummaryMoveRight: HandleInputCycleSummaryCapsuleButtons(true); break;
    case InputAction::SummaryMoveLeft: HandleInputCycleSummaryCapsuleButtons(false); break;
    case InputAction::SummaryRevenue: HandleInputPickSummaryCapsuleButton(CapsuleToggleType::Revenue); break;
    case InputAction::SummaryRefused: HandleInputPickSummaryCapsuleButton(CapsuleToggleType::Refused); break;
    case InputAction::SummaryOccupancy: HandleInputPickSummaryCapsuleButton(CapsuleToggleType::Occupancy); break;
    default: break;
  }
}

void GameUIController::HandleEscape() {
  // One step back at a time: an open browser closes, a highlighted location or the pause
  // buttons' selection is left, and only then does Escape pause the game.
  if (IsEditingElement()) {
    CancelAnyEditingElement();
  } else if (_navigationMode == GameControllersNavigationModeEnum::PauseMenu ||
             (_navigationMode == GameControllersNavigationModeEnum::InGameElements && IsLocationHighlighted())) {
    ChangeNavigationMode(GameControllersNavigationModeEnum::Default, true);
  } else {
    HandleInputDisplayBackPanel();
  }
}

bool GameUIController::PanCamera(Vec3 offsetPosition, float speed) {
  // False tells the reader that the camera did not move, either because there is no game or
  // because the controller refused.
  return _gameController != nullptr && _gameController->AttemptPanCamera(offsetPosition, speed);
}

void GameUIController::ZoomCamera(float offset, float speed) {
  if (_gameController != nullptr) _gameController->AttemptZoomCamera(offset, speed);
}

void GameUIController::RepanCameraInsideBounds() {
  if (_gameController != nullptr) _gameController->RepanCameraInsideBounds();
}

void GameUIController::ResetCamera() {
  if (_gameController != nullptr) _gameController->AttemptResetCamera();
}

bool GameUIController::IsScreenPointOverUI(Vec2 screenPosition) const {
  const EventSystem* events = EventSystem::current();
  // Without an event system no point counts as being over the interface, so taps go to the map.
  return events != nullptr && events->IsPointerOverUI(screenPosition);
}

// The name of the collider's object says what kind of area was hit, and the component to act on
// sits on its parent, or one level higher for an emitter. Renaming these objects in a scene, or
// moving them in the tree, silently breaks the tap. A collider without a parent is ignored.
void GameUIController::HandleColliderHitInput(Collider2D& collider) {
  const std::string& name = collider.object().name();
  SceneObject* parent = collider.object().parent();
  if (parent == nullptr) return;
  if (name == map_input_names::kShopArea) {
    // The mode changes before the editing starts, and with false, so the navigation does not pick
    // its default location over the one that was tapped.
    ChangeNavigationMode(GameControllersNavigationModeEnum::InGameElements, false);
    if (auto* shop = parent->Get<ShopController>()) HandleShopInput(*shop);
  } else if (name == map_input_names::kInfluencerArea) {
    ChangeNavigationMode(GameControllersNavigationModeEnum::InGameElements, false);
    if (auto* influencer = parent->Get<InfluencerController>()) HandleInfluencerInput(*influencer);
  } else if (name == map_input_names::kEmitterArea) {
    // The emitter is on the grandparent: area, then its parent, then the holder. The navigation
    // mode is left as it is, since showing the details opens no browser.
    SceneObject* holder = parent->parent();
    auto* emitter = holder != nullptr ? holder->Get<WalkerEmitterController>() : nullptr;
    if (emitter != nullptr && _gameController != nullptr)
      _gameController->AttemptInputDisplayWalkerEmitterDetails(*emitter);
  } else if (name == map_input_names::kBrowserItemArea) {
    // The lookup may give null here and for the action button below; both handlers test for it.
    HandleBrowserItemInput(parent->Get<IInGameBrowserItem>());
  } else if (name == map_input_names::kBrowserActionArea) {
    HandleBrowserActionInput(parent->Get<IInGameBrowserActionButton>());
  } else if (name == map_input_names::kLightArea) {
    HandleSpecialArea_LightInput();
  }
}

void GameUIController::HandleMapSpecialColliderHitInput(Collider2D&) {
  if (_mapAnimatedSequenceController != nullptr) _mapAnimatedSequenceController->StartAnimatedSequence();
}

void GameUIController::HandleEmptyMapTap() {
  // Closes the browser first and then drops the highlight. In the default mode already, the second
  // call changes nothing.
  CancelAnyEditingElement();
  ChangeNavigationMode(GameControllersNavigationModeEnum::Default, true);
}

// ---- Shops, influencers and browsers ------------------------------------------------------------

void GameUIController::HandleShopInput(ShopController& shop) {
  // The tutorial's refusal is tested before anything else, so even a tap on the shop being edited
  // gets the negative sound while editing is not allowed.
  if (_tutorialController != nullptr && !_tutorialController->AllowShopEditing()) {
    PlayNegativeSound();
    return;
  }
  // A second tap on the same shop keeps its browser open instead of closing and reopening it.
  if (&shop == _editingShop || _gameController == nullptr) return;
  // Must come before the field is set, or it would stop the editing that is about to start. It
  // also closes an influencer's browser, so at most one element is edited at a time.
  CancelAnyEditingElement();
  // Set before the call, so that whatever the game controller calls back while starting already
  // sees which shop is being edited.
  _editingShop = &shop;
  _gameController->StartEditingShop(shop);
  // The tutorial hears of editing only until the first purchase.
  if (_tutorialController != nullptr && !_tutorialController->HasBoughtAShop()) _tutorialController->OnEditingShop();
}

void GameUIController::HandleInfluencerInput(InfluencerController& influencer) {
  // Follows the same steps and order as HandleShopInput, but the tutorial has no say over
  // influencers.
  if (&influencer == _editingInfluencer || _gameController == nullptr) return;
  CancelAnyEditingElement();
  _editingInfluencer = &influencer;
  _gameController->StartEditingInfluencer(influencer);
}

void GameUIController::HandleBrowserItemInput(IInGameBrowserItem* item) {
  if (item == nullptr || _gameController == nullptr) return;
  // The index is applied to the element being edited now, not to one looked up from the item. An
  // item tapped when nothing of its kind is being edited is ignored.
  switch (item->ElementType()) {
    case InGameElementTypeEnum::Influencer:
      if (_editingInfluencer != nullptr)
        _gameController->AttemptInputBrowseInfluencerItem(*_editingInfluencer, item->Index());
      break;
    case InGameElementTypeEnum::Shop:
      if (_editingShop != nullptr) _gameController->AttemptInputBrowseShopItem(*_editingShop, item->Index());
      break;
    default:
      DebugHelper::Log("INVALID IInGameBrowserItem.ElementType for HandleBrowserItemInput : " +
                       std::string(NameOf(item->ElementType())));
      break;
  }
}

void GameUIController::HandleBrowserActionInput(IInGameBrowserActionButton* actionButton) {
  if (actionButton == nullptr || _gameController == nullptr) return;
  GameController& game = *_gameController;
  // Both pointers are copied before the action runs, because a purchase can end the editing and so
  // clear the fields. An action whose kind does not match the element being edited does nothing.
  ShopController* shop = _editingShop;
  InfluencerController* influencer = _editingInfluencer;
  switch (actionButton->ActionType()) {
    case InGameBrowserActionTypeEnum::BuyShop:
      if (shop != nullptr) game.AttemptInputBuyShop(*shop);
      break;
    case InGameBrowserActionTypeEnum::UpgradeShop:
      if (shop != nullptr) game.AttemptInputUpgradeShop(*shop);
      break;
    case InGameBrowserActionTypeEnum::ExchangeShop:
      if (shop != nullptr) game.AttemptInputExchangeShop(*shop);
      break;
    case InGameBrowserActionTypeEnum::BuyInfluencer:
      if (influencer != nullptr) game.AttemptInputBuyInfluencer(*influencer);
      break;
    case InGameBrowserActionTypeEnum::DestroyInfluencer:
      if (influencer != nullptr) game.AttemptInputDestroyInfluencer(*influencer);
      break;
    case InGameBrowserActionTypeEnum::ExchangeInfluencer:
      if (influencer != nullptr) game.AttemptInputExchangeInfluencer(*influencer);
      break;
    default:
      DebugHelper::Log("INVALID ActionType for HandleBrowserActionInput : " +
                       std::string(NameOf(actionButton->ActionType())));
      break;
  }
}

void GameUIController::HandleSpecialArea_LightInput() {
  // During the tutorial the light stays without effect until a first shop is bought, so its
  // message does not mix with the tutorial's own.
  if (_tutorialController != nullptr && !_tutorialController->HasBoughtAShop()) return;
  if (_context.sound != nullptr) _context.sound->PlaySpecialInteractableAreaSound();
  // The sound has already played at this point; when there are no sentences or no foot note panel,
  // only the message is left out.
  if (_context.sentences == nullptr || _mapUICanvasController == nullptr ||
      _mapUICanvasController->FootNotePanelUIController == nullptr) {
    return;
  }
  const std::string text = Translate(_context.sentences->GetCurrentLightSentenceKey());
  _mapUICanvasController->FootNotePanelUIController->AnimateDisplayMessage(text, 0.01f, 0.2f, 5.0f);
}

// ---- Commands -----------------------------------------------------------------------------------

void GameUIController::HandleInputPlay() {
  if (_gameController == nullptr) return;
  // One command has two meanings. While a day runs it changes the speed and returns; in any other
  // state it asks for the next day to start.
  if (_gameController->MapState() == MapStateEnum::AtDay) {
    // Three presses come back to the start: from 0 to 1, from 1 to 2, and then (2 + 1) % 3 is 0.
    _daySpeed = (_daySpeed + 1) % kDaySpeedCount;
    if (_context.sound != nullptr) _context.sound->PlayPlaySound(_daySpeed);
    SetTimeScale(TimeScaleOf(_daySpeed));
    if (_mapUICanvasController != nullptr && _mapUICanvasController->CompletionPanelUIController_ != nullptr) {
      _mapUICanvasController->CompletionPanelUIController_->SetDaySpeed(_daySpeed);
    }
    if (_tutorialController != nullptr) _tutorialController->OnAcceleratingDay(_daySpeed);
    return;
  }
  // With a browser open the mode is kept, so changing the selection here does not cut short an
  // edit still in progress.
  if (!IsEditingElement()) ChangeNavigationMode(GameControllersNavigationModeEnum::Default, true);
  // Goes through a player action instead of calling the controller directly, like the restart and
  // the choices at the money goal.
  ExecuteAction(*_gameController, PlayerAction::StartDay());
}

void GameUIController::HandleInputDisplayObjective() {
  PlayButtonSound();
  if (_mapUICanvasController != nullptr && _mapUICanvasController->CompletionPanelUIController_ != nullptr) {
    _mapUICanvasController->CompletionPanelUIController_->AnimateDisplayObjectiveDetail(0.0f, 1.8f);
  }
}

void GameUIController::HandleInputDisplayBackPanel() {
  PlayButtonSound();
  // Pausing comes before the panel is shown, because the None mode it enters clears the selection.
  // In the other order a selection made by the panel would be lost.
  PauseGame();
  if (_mapUICanvasController != nullptr && _mapUICanvasController->BackPanelUIController_ != nullptr) {
    _mapUICanvasController->BackPanelUIController_->DisplayPanel(true);
  }
  // PauseGame turned listening off, and the panel's buttons are refused until this wait is over.
  StartSequence(DoDelayStartListeningToUserInput(kPanelListeningDelay));
}

void GameUIController::HandleInputDisplayManualPanel() {
  PlayButtonSound();
  // The same order as for the back panel, and for the same reason: pause, show, then listen again
  // after the delay.
  PauseGame();
  if (_mapUICanvasController != nullptr && _mapUICanvasController->ManualPanelUIController_ != nullptr) {
    _mapUICanvasController->ManualPanelUIController_->DisplayPanel();
  }
  StartSequence(DoDelayStartListeningToUserInput(kPanelListeningDelay));
}

void GameUIController::HandleInputHideBackPanelAndResume() {
  PlayButtonSound();
  // Off until Resume has finished, so a second press while the panel is closing cannot start
  // Resume twice.
  StopListeningToUserInput();
  if (_mapUICanvasController != nullptr && _mapUICanvasController->BackPanelUIController_ != nullptr) {
    _mapUICanvasController->BackPanelUIController_->HidePanel();
  }
  StartSequence(Resume());
}

void GameUIController::HandleInputHideManualPanelAndResume() {
  PlayButtonSound();
  StopListeningToUserInput();
  if (_mapUICanvasController != nullptr && _mapUICanvasController->ManualPanelUIController_ != nullptr) {
    _mapUICanvasController->ManualPanelUIController_->HidePanel();
  }
  StartSequence(Resume());
}

void GameUIController::HandleInputQuit() {
  PlayButtonSound();
  // Not turned on again: the scene is being left, and no further command should be taken during
  // the transition.
  StopListeningToUserInput();
  if (_context.userData != nullptr) _context.userData->QuitPlayingAMap();
  TransitionBackToMenu();
}

void GameUIController::HandleInputRestartAtDay(int32_t dayIndex) {
  PlayButtonSound();
  StopListeningToUserInput();
  // A negative day is refused: listening comes back at once and the panel stays open for another
  // choice. The button sound has been heard by then, followed by the negative one.
  if (dayIndex < 0) {
    PlayNegativeSound();
    StartListeningToUserInput();
    return;
  }
  CancelAnyEditingElement();
  if (_mapUICanvasController != nullptr && _mapUICanvasController->BackPanelUIController_ != nullptr) {
    _mapUICanvasController->BackPanelUIController_->HidePanel();
  }
  // The restarted day begins at the first speed. The pause flag is still up here; SetupGame clears
  // it when the game is set up again.
  ResetDaySpeed();
  if (_gameController != nullptr) ExecuteAction(*_gameController, PlayerAction::Restart(dayIndex));
}

void GameUIController::HandleInputCycleSummaryCapsuleButtons(bool goRight) {
  if (_mapUICanvasController == nullptr) return;
  DailySummaryCapsuleUIController* capsule = _mapUICanvasController->DailySummaryCapsuleUIController_;
  // The keys do nothing unless the summary is on screen, since there would be no buttons to see
  // changing.
  if (capsule == nullptr || !capsule->IsDisplaying()) return;
  // Relies on Refused having the lowest value of the toggles and Occupancy the highest, with no
  // gaps between them. A toggle added outside this range would be skipped by the cycle.
  constexpr int smallest = static_cast<int>(CapsuleToggleType::Refused);
  constexpr int largest = static_cast<int>(CapsuleToggleType::Occupancy);
  // Moves one place and wraps at either end: right from Occupancy passes the largest value and
  // gives Refused, left from Refused falls below the smallest and gives Occupancy.
  int t = static_cast<int>(capsule->SelectedToggleType()) + (goRight ? 1 : -1);
  if (t > largest) t = smallest;
  if (t < smallest) t = largest;
  // Takes the way of a click on the button, so the checks and the sound are those of the canvas
  // event's handler.
  _mapUICanvasController->OnDailySummaryCapsuleToggleButtonClick(t);
}

// Being selected in the navigation is not enough: the element's own visualizer must be showing.
// HandleEscape uses this to decide between leaving the locations and pausing.
bool GameUIController::IsLocationHighlighted() const {
  const InGameNavigationController* nav =
      _mapUICanvasController != nullptr ? _mapUICanvasController->InGameNavigationController_ : nullptr;
  // The cast also accepts null, so having no selected element ends in false just as an unknown
  // kind does.
  const auto* element =
      nav != nullptr ? dynamic_cast<const MapElementSelectable*>(nav->CurrentElementSelected()) : nullptr;
  if (element == nullptr) return false;
  if (const ShopController* shop = element->Shop()) return shop->_selectionVisualizerVisible;
  if (const InfluencerController* influencer = element->Influencer()) return influencer->_selectionVisualizerVisible;
  if (const WalkerEmitterController* emitter = element->Emitter()) return emitter->_selectionVisualizerVisible;
  return false;
}

void GameUIController::HandleInputPickSummaryCapsuleButton(CapsuleToggleType type) {
  if (_mapUICanvasController == nullptr) return;
  DailySummaryCapsuleUIController* capsule = _mapUICanvasController->DailySummaryCapsuleUIController_;
  if (capsule == nullptr || !capsule->IsDisplaying()) return;
  _mapUICanvasController->OnDailySummaryCapsuleToggleButtonClick(static_cast<int>(type));
}

void GameUIController::TransitionBackToMenu() {
  // PauseGame may have left the ambient sound fading or muted; that is ended before the scene is
  // left.
  if (_context.sound != nullptr) _context.sound->AbortMuteAmbientGroup();
  if (_gameController != nullptr) _gameController->StopAnyViewSounds();
  // The time scale belongs to the engine and outlives the scene, so the 0 of a paused game would
  // otherwise leave the menu frozen.
  SetTimeScale(1.0f);
  // A transition given in the context takes precedence over the shared one. With neither, the
  // scene does not change.
  if (_context.transitionToScene) {
    _context.transitionToScene("MenuScene");
  } else if (PersistenceManager::SceneTransition != nullptr) {
    PersistenceManager::SceneTransition->TransitionToScene("MenuScene");
  }
}

void GameUIController::TransitionToNextChallenge(const MapConfigSO* nextMapConfig) {
  if (_context.sound != nullptr) _context.sound->AbortMuteAmbientGroup();
  if (_gameController != nullptr) _gameController->StopAnyViewSounds();
  SetTimeScale(1.0f);
  // Without a next map, the sound and the time scale have been restored but nothing is stored and
  // no scene is loaded.
  if (nextMapConfig == nullptr) return;
  // Stored before the transition starts, so the scene being loaded can find out which map was
  // selected.
  if (_context.userData != nullptr) _context.userData->UpdateSelectedMapID(nextMapConfig->MapID);
  if (_context.transitionToScene) {
    _context.transitionToScene(nextMapConfig->SceneName);
  } else if (PersistenceManager::SceneTransition != nullptr) {
    PersistenceManager::SceneTransition->TransitionToScene(nextMapConfig->SceneName);
  }
}

// ---- Callbacks of the GameController ------------------------------------------------------------

void GameUIController::OnGameControllerPlaceHoldersInstantiated() {
  // The same fallback as in Awake, so this callback works whichever of the two runs first.
  if (_gameController == nullptr) _gameController = object().Get<GameController>();
  if (_gameController == nullptr) return;
  // The wrappers are owned by the first container, and the second holds plain pointers to them, so
  // both are emptied together. Clearing one alone would leave pointers to destroyed wrappers.
  _selectables.clear();
  _selectableOf.clear();
  std::vector<IInGameElementSelectable*> always;
  std::vector<IInGameElementSelectable*> nightOnly;
  // Wraps an element, remembers the wrapper by the element's address and adds it to the given
  // list. The wrappers are held by unique_ptr, so their addresses stay the same when the vector
  // grows and the plain pointers remain valid.
  auto add = [this](auto& element, std::vector<IInGameElementSelectable*>& list) {
    _selectables.push_back(std::make_unique<MapElementSelectable>(element));
    _selectableOf[&element] = _selectables.back().get();
    list.push_back(_selectables.back().get());
  };
  for (ShopPlaceHolderController* location : _gameController->ShopPlaceHolders()) {
    if (location->Shop != nullptr) add(*location->Shop, always);
  }
  for (InfluencerPlaceHolderController* location : _gameController->InfluencerPlaceHolders()) {
    if (location->Influencer != nullptr) add(*location->Influencer, always);
  }
  // Emitters can be reached by the navigation at night alone, unlike shops and influencers. A
  // change of this list goes with the SetAtDay calls at the start and end of a day.
  for (WalkerEmitterController* emitter : _gameController->WalkerEmitters()) add(*emitter, nightOnly);
  if (_mapUICanvasController != nullptr && _mapUICanvasController->InGameNavigationController_ != nullptr) {
    // The navigation gets the lists but not the wrappers, which this controller keeps and must
    // hold for as long as the navigation uses them.
    _mapUICanvasController->InGameNavigationController_->InitializeSelectables(std::move(always), std::move(nightOnly));
  }
}

void GameUIController::SetupGame(int64_t currentMoney, int64_t currentTotalMoney, int32_t currentNbFreeShop,
                                 int64_t totalMoneyGoal, int32_t currentDayNumber, int32_t totalDays,
                                 const std::string& mapTitle) {
  // Also serves a restart: the speed goes back to the first one and the pause flag, still up from
  // the back panel, is cleared below.
  ResetDaySpeed();
  _gameIsPaused = false;
  MapUICanvasController* canvas = _mapUICanvasController;
  if (canvas == nullptr) return;

  // The buttons are hidden in one case: a tutorial is present, the first entry's milestone is not
  // yet completed, and no shop has been bought. Missing user data counts as not completed.
  const bool showPauseButtons =
      _tutorialController == nullptr ||
      (_context.userData != nullptr && _context.userData->IsEntryFirstMilestonedMapCompleted(0)) ||
      _tutorialController->HasBoughtAShop();
  if (canvas->BackButton != nullptr) canvas->BackButton->SetActive(showPauseButtons);
  if (canvas->ManualButton != nullptr) canvas->ManualButton->SetActive(showPauseButtons);

  if (canvas->WelcomePanelUIController_ != nullptr) canvas->WelcomePanelUIController_->Setup(mapTitle);
  if (canvas->DailySummaryCapsuleUIController_ != nullptr) canvas->DailySummaryCapsuleUIController_->ResetAndHide();
  if (canvas->DailyInfluencerSummaryPanelUIController_ != nullptr) {
    canvas->DailyInfluencerSummaryPanelUIController_->ResetAndHide();
  }
  if (canvas->MoneyPanelUIController_ != nullptr) {
    canvas->MoneyPanelUIController_->Setup(currentMoney, currentTotalMoney,
                                           currentDayNumber > 1 || _tutorialController != nullptr);
  }
  // A goal below 1 counts as reached, which also avoids dividing by zero. Otherwise 2500 of 10000
  // gives 0.25. The value is not capped here: 15000 of 10000 gives 1.5.
  const float fraction =
      totalMoneyGoal < 1 ? 1.0f : static_cast<float>(currentTotalMoney) / static_cast<float>(totalMoneyGoal);
  if (canvas->CompletionPanelUIController_ != nullptr) {
    canvas->CompletionPanelUIController_->Setup(currentDayNumber, totalDays, totalMoneyGoal, fraction);
  }
  // Stays false when there is no free shop panel, which also suppresses the message at the end.
  bool shouldDisplayFreeShopTutorial = false;
  if (canvas->FreeShopPanelUIController_ != nullptr) {
    shouldDisplayFreeShopTutorial = canvas->FreeShopPanelUIController_->ShouldDisplayFreeShopTutorial();
    canvas->FreeShopPanelUIController_->Setup(currentNbFreeShop,
                                              shouldDisplayFreeShopTutorial && currentDayNumber == 1);
  }
  // The welcome and the introductions belong to the first day; a game set up at a later day stops
  // here.
  if (currentDayNumber != 1) return;
  if (canvas->WelcomePanelUIController_ != nullptr) canvas->WelcomePanelUIController_->AnimateDisplayWelcome(0.4f);
  if (canvas->CompletionPanelUIController_ != nullptr) {
    canvas->CompletionPanelUIController_->AnimateDisplayObjectiveDetail(2.2f, 2.4f);
  }
  if (_tutorialController != nullptr) _tutorialController->AnimateDisplayIntroTutorial(3.2f);
  if (shouldDisplayFreeShopTutorial && canvas->MessagePanelUIController != nullptr) {
    canvas->MessagePanelUIController->AnimateDisplayMessage(Translate("tuto/grant_free_shop"), 0.01f, 3.6f, 3.8f);
  }
}

void GameUIController::OnGameControllerStartingDay() {
  MapUICanvasController* canvas = _mapUICanvasController;
  if (canvas != nullptr) {
    // The summary of the previous night closes while the new day is already running, since nothing
    // here is awaited.
    if (canvas->DailySummaryCapsuleUIController_ != nullptr) {
      canvas->DailySummaryCapsuleUIController_->AnimateHide(kSummaryHideDuration);
    }
    if (canvas->DailyInfluencerSummaryPanelUIController_ != nullptr) {
      canvas->DailyInfluencerSummaryPanelUIController_->AnimateHide(kSummaryHideDuration);
    }
    if (canvas->CompletionPanelUIController_ != nullptr) canvas->CompletionPanelUIController_->OnDayStarting();
    // From here on the locations registered as night-only are out of reach, until SetAtDay(false)
    // at the day's end.
    if (canvas->InGameNavigationController_ != nullptr) canvas->InGameNavigationController_->SetAtDay(true);
  }
  if (_tutorialController != nullptr) _tutorialController->OnStartingDay();
}

void GameUIController::OnGameControllerEndingDay(int32_t dayIndex, int64_t currentTotalMoney,
                                                 int64_t dailyTotalAmountCharged, int64_t previousBestTotalMoney,
                                                 int64_t dailyLoanProfit) {
  // Input is refused while the summary comes in, and comes back through the delayed start on the
  // last line.
  StopListeningToUserInput();
  // The speed chosen during a day does not carry over: the next one starts at index 0 again.
  ResetDaySpeed();
  MapUICanvasController* canvas = _mapUICanvasController;
  if (canvas != nullptr) {
    if (canvas->InGameNavigationController_ != nullptr) canvas->InGameNavigationController_->SetAtDay(false);
    if (canvas->CompletionPanelUIController_ != nullptr) canvas->CompletionPanelUIController_->OnDayEnding(true);
    if (DailySummaryCapsuleUIController* capsule = canvas->DailySummaryCapsuleUIController_) {
      // The sequence runs on the capsule and is not awaited, so its life is tied to the capsule
      // and the lines below run at once.
      capsule->StartSequence(
          capsule->DoAnimateDisplay(currentTotalMoney, dailyTotalAmountCharged, previousBestTotalMoney));
    }
    if (canvas->DailyInfluencerSummaryPanelUIController_ != nullptr) {
      canvas->DailyInfluencerSummaryPanelUIController_->AnimateDisplay(dailyLoanProfit);
    }
    // The index counts from 0, whereas the day number in SetupGame counts from 1, so this is the
    // first day. That is the one time the total travels from the summary to the money panel.
    if (dayIndex == 0) {
      if (canvas->DailySummaryCapsuleUIController_ != nullptr) {
        canvas->DailySummaryCapsuleUIController_->AnimateMoveTotalMoneyToMoneyPanel(currentTotalMoney, 1.8f, 1.0f);
      }
      if (canvas->MoneyPanelUIController_ != nullptr) {
        canvas->MoneyPanelUIController_->AnimateDisplayCurrentTotalMoney(2.5f, 0.2f);
      }
    }
  }
  // Every night opens on the revenue figures, whichever toggle was picked the night before.
  if (_gameController != nullptr) _gameController->AttemptInputDisplayShopDailyData(CapsuleToggleType::Revenue);
  if (_tutorialController != nullptr) _tutorialController->OnEndingDay();
  StartSequence(DoDelayStartListeningToUserInput(kDayEndListeningDelay));
}

void GameUIController::OnGameControllerUpdateTotalMoneyAmount(int64_t currentMoney, int64_t currentTotalMoney,
                                                              float goalPercent) {
  if (_mapUICanvasController == nullptr) return;
  if (_mapUICanvasController->MoneyPanelUIController_ != nullptr) {
    _mapUICanvasController->MoneyPanelUIController_->UpdateTotalMoney(currentMoney, currentTotalMoney);
  }
  if (_mapUICanvasController->CompletionPanelUIController_ != nullptr) {
    _mapUICanvasController->CompletionPanelUIController_->UpdateCompletion(goalPercent);
  }
}

void GameUIController::OnGameControllerUpdateCurrentMoneyAmount(int64_t currentMoney) {
  if (_mapUICanvasController != nullptr && _mapUICanvasController->MoneyPanelUIController_ != nullptr) {
    _mapUICanvasController->MoneyPanelUIController_->UpdateCurrentMoney(currentMoney);
  }
}

void GameUIController::OnGameControllerUpdateCurrentFreeShopAmount(int32_t currentNbFreeShop) {
  if (_mapUICanvasController != nullptr && _mapUICanvasController->FreeShopPanelUIController_ != nullptr) {
    _mapUICanvasController->FreeShopPanelUIController_->UpdateCurrentNbFreeShop(currentNbFreeShop);
  }
}

void GameUIController::OnGameControllerStartEditingShop(ShopController& shop) {
  if (_mapUICanvasController != nullptr && _mapUICanvasController->InGameNavigationController_ != nullptr) {
    // The wrapper may be null when the shop was not registered; the navigation is given that as it
    // is.
    _mapUICanvasController->InGameNavigationController_->OnStartEditingElement(SelectableOf(shop));
  }
}

void GameUIController::OnGameControllerStartEditingInfluencer(InfluencerController& influencer) {
  if (_mapUICanvasController != nullptr && _mapUICanvasController->InGameNavigationController_ != nullptr) {
    _mapUICanvasController->InGameNavigationController_->OnStartEditingElement(SelectableOf(influencer));
  }
}

void GameUIController::OnGameControllerStopEditingShop() {
  if (_mapUICanvasController != nullptr && _mapUICanvasController->InGameNavigationController_ != nullptr) {
    _mapUICanvasController->InGameNavigationController_->OnStopEditingElement();
  }
  // Cleared even without a canvas. HandleShopInput compares this field, so a value left behind
  // would make the next tap on the same shop do nothing, and CancelAnyEditingElement would stop it
  // again.
  _editingShop = nullptr;
}

void GameUIController::OnGameControllerStopEditingInfluencer() {
  if (_mapUICanvasController != nullptr && _mapUICanvasController->InGameNavigationController_ != nullptr) {
    _mapUICanvasController->InGameNavigationController_->OnStopEditingElement();
  }
  // As with the shop, this is what lets the same influencer be opened again.
  _editingInfluencer = nullptr;
}

void GameUIController::OnGameControllerBrowseItem() {
  if (_mapUICanvasController != nullptr && _mapUICanvasController->InGameNavigationController_ != nullptr) {
    _mapUICanvasController->InGameNavigationController_->OnBrowsingBrowserItem();
  }
}

void GameUIController::OnGameControllerBuyShop() {
  if (_tutorialController != nullptr) _tutorialController->OnBuyShop();
  if (_context.sound != nullptr) _context.sound->PlayBuyShopSound();
}

void GameUIController::OnGameControllerBuyInfluencer() {
  if (_context.sound != nullptr) _context.sound->PlayBuyShopSound();
}

void GameUIController::OnGameControllerNotifyNotEnoughMoney() {
  if (_mapUICanvasController != nullptr && _mapUICanvasController->MoneyPanelUIController_ != nullptr) {
    _mapUICanvasController->MoneyPanelUIController_->NotifyNotEnoughMoney();
  }
  PlayNegativeSound();
}

// An action that must wait for money gives the same warning and sound as a purchase refused for
// lack of it.
void GameUIController::OnGameControllerStartProposingAwaitingAction() { OnGameControllerNotifyNotEnoughMoney(); }

void GameUIController::OnGameControllerAddAwaitingAction(const IAwaitingAction& awaitingAction) {
  if (_mapUICanvasController != nullptr && _mapUICanvasController->MoneyPanelUIController_ != nullptr) {
    _mapUICanvasController->MoneyPanelUIController_->NotifyAwaitingAction(awaitingAction);
  }
}

void GameUIController::OnGameControllerResetAwaitingAction() {
  if (_mapUICanvasController != nullptr && _mapUICanvasController->MoneyPanelUIController_ != nullptr) {
    _mapUICanvasController->MoneyPanelUIController_->HideAwaitingAction();
  }
}

// ---- The end of a game --------------------------------------------------------------------------

Sequence GameUIController::DoEndOfGame() {
  // Brings the time scale to 0 for a moment; ResetDaySpeed below must follow it, or the scale
  // would stay at 0 through the end panels.
  PauseGame();
  if (_tutorialController != nullptr) _tutorialController->OnEndingGame();
  if (_context.sound != nullptr) _context.sound->MuteAmbientGroup(0.3f);
  ResetDaySpeed();  // the simulation stays stopped by the pause flag
  if (_mapUICanvasController != nullptr) {
    if (_mapUICanvasController->InGameNavigationController_ != nullptr) {
      _mapUICanvasController->InGameNavigationController_->SetAtDay(false);
    }
    if (_mapUICanvasController->CompletionPanelUIController_ != nullptr) {
      // False here, against true at the end of an ordinary day, since no other day follows.
      _mapUICanvasController->CompletionPanelUIController_->OnDayEnding(false);
    }
  }
  // Nothing is awaited in this body, so this statement is what makes it a coroutine that callers
  // can co_await.
  co_return;
}

Sequence GameUIController::DoOnGameControllerEndOfGameLost(int64_t previousMaxTotalMoney, int64_t currentTotalMoney,
                                                           int64_t totalMoneyGoal) {
  co_await DoEndOfGame();
  MapUICanvasController* canvas = _mapUICanvasController;
  if (canvas == nullptr || canvas->LostAnimationPanelUIController_ == nullptr) co_return;
  LostAnimationPanelUIController* lost = canvas->LostAnimationPanelUIController_;
  // Stays null without a sentence library; the show still runs.
  const LosingSentence* sentence =
      _context.sentences != nullptr ? _context.sentences->GetCurrentLosingSentence() : nullptr;
  // Returns when the player has pressed the button. That panel offers a single answer, so the
  // choice is not read afterwards.
  co_await lost->DoAnimateShow(_context.cutscenes, sentence, previousMaxTotalMoney, currentTotalMoney, totalMoneyGoal);
  lost->HidePanel();
  // False, unlike the true of an ordinary pause: the game has ended, and there is nothing to
  // resume.
  if (canvas->BackPanelUIController_ != nullptr) canvas->BackPanelUIController_->DisplayPanel(false);
  // The handlers of the back panel need listening on, and it has been off since the end of the
  // game began.
  StartSequence(DoDelayStartListeningToUserInput(kPanelListeningDelay));
}

Sequence GameUIController::DoOnGameControllerEndOfGameWon(const std::string* leaderBoard, int64_t previousMaxTotalMoney,
                                                          int64_t currentTotalMoney, int64_t totalMoneyGoal) {
  co_await DoEndOfGame();
  MapUICanvasController* canvas = _mapUICanvasController;
  if (canvas == nullptr || canvas->WonAnimationPanelUIController_ == nullptr) co_return;
  WonAnimationPanelUIController* won = canvas->WonAnimationPanelUIController_;
  const WinningSentence* sentence =
      _context.sentences != nullptr ? _context.sentences->GetCurrentWinningSentence() : nullptr;
  // The milestone's leaderboard, when it has one the store can show.
  LeaderboardManager* leaderboards = won->Leaderboards();
  // Null both when the milestone names no leaderboard and when the name is not found, so the panel
  // has one case to deal with.
  const LeaderboardSO* leaderboard =
      leaderBoard != nullptr && leaderboards != nullptr ? leaderboards->FindLeaderboard(*leaderBoard) : nullptr;
  co_await won->DoAnimateShowAtEndOfGame(leaderboard, _context.cutscenes, sentence, previousMaxTotalMoney,
                                         currentTotalMoney, totalMoneyGoal);
  // Replay stays in this scene and offers the back panel for picking a day. Any other answer, an
  // unset one included, leads to the menu.
  if (won->PlayerChoice() == WonPanelPlayerChoiceEnum::Replay) {
    won->HidePanel();
    if (canvas->BackPanelUIController_ != nullptr) canvas->BackPanelUIController_->DisplayPanel(false);
    StartSequence(DoDelayStartListeningToUserInput(kPanelListeningDelay));
  } else {
    TransitionBackToMenu();
  }
}

Sequence GameUIController::DoOnGameControllerMoneyGoalIsReached(MapChainingEnum chainType,
                                                                const MapConfigSO* nextMapConfig) {
  PauseGame();  // the time scale stays 0 during this sequence
  if (_tutorialController != nullptr) _tutorialController->OnEndingGame();
  MapUICanvasController* canvas = _mapUICanvasController;
  GameController* game = _gameController;
  if (canvas == nullptr || canvas->WonAnimationPanelUIController_ == nullptr || game == nullptr ||
      game->MapConfig == nullptr) {
    co_return;
  }
  // Read only to fill the call below. Nothing after the wait uses it, since chaining may by then
  // have put another configuration in place.
  const MapConfigSO& map = *game->MapConfig;

  const WinningSentence* winning = nullptr;
  const WinContinuingSentence* continuing = nullptr;
  SentenceLibrary* sentences = _context.sentences;
  // At most one of the two sentences is set. The tutorial entry without a following milestone gets
  // its own text, any chaining gets a continuing sentence, and the remaining case gets the
  // ordinary winning one. Without a library both stay null.
  if (game->MapEntryConfig != nullptr && game->MapEntryConfig->ID == "TUTO01" && chainType == MapChainingEnum::None) {
    if (sentences != nullptr) winning = &sentences->TutorialWinningSentence();
  } else if (chainType != MapChainingEnum::None) {
    if (sentences != nullptr) continuing = sentences->GetCurrentWinContinuingSentence();
  } else if (sentences != nullptr) {
    winning = sentences->GetCurrentWinningSentence();
  }
  // With no next map the panel receives -1 days and 0 money.
  const int32_t newObjectiveDays = nextMapConfig != nullptr ? nextMapConfig->TotalDaysGoal() : -1;
  const int64_t newObjectiveMoney = nextMapConfig != nullptr ? nextMapConfig->TotalMoneyGoal() : 0;

  WonAnimationPanelUIController* won = canvas->WonAnimationPanelUIController_;
  co_await won->DoAnimateShowAtMoneyGoalReached(_context.cutscenes, winning, map.Continuable, map.HasLeaderboard(),
                                                chainType, continuing, newObjectiveDays, newObjectiveMoney,
                                                map.ForceToAccept);

  const WonPanelPlayerChoiceEnum choice = won->PlayerChoice();
  // The game goes on in the same scene towards no new goal. The choice is applied while the game
  // is still paused, and Resume comes last because it lets the simulation and the input run again.
  if (choice == WonPanelPlayerChoiceEnum::Continue) {
    ExecuteAction(*game, PlayerAction::ContinueAtMoneyGoal());
    won->HidePanel();
    if (_context.sound != nullptr) _context.sound->CrossfadeMusicTo(MapMusic(), 1.0f);
    ResetDaySpeed();
    // The display is set by hand because ResetDaySpeed changes the index and the time scale but
    // not the panel.
    if (canvas->CompletionPanelUIController_ != nullptr) canvas->CompletionPanelUIController_->SetDaySpeed(0);
    co_await Resume();
  } else if (choice == WonPanelPlayerChoiceEnum::Accept && chainType == MapChainingEnum::Continue &&
             nextMapConfig != nullptr) {
    // The next milestone is played on in the running game, without loading a scene. This needs a
    // next map as well as the Continue kind of chaining.
    won->HidePanel();
    if (_context.sound != nullptr) _context.sound->CrossfadeMusicTo(MapMusic(), 1.0f);
    // Must run before the fraction is read and the panels are refreshed, since those have to show
    // the new milestone. The same total then counts against the new goal: 10000 reached for a goal
    // of 40000 gives 0.25.
    ExecuteAction(*game, PlayerAction::ChainAtMoneyGoal());
    const float fraction = game->GoalFraction();
    if (canvas->BackPanelUIController_ != nullptr) canvas->BackPanelUIController_->RefreshMapConfig();
    if (canvas->ManualPanelUIController_ != nullptr) canvas->ManualPanelUIController_->RefreshMapConfig();
    ResetDaySpeed();
    if (canvas->CompletionPanelUIController_ != nullptr) {
      canvas->CompletionPanelUIController_->AnimateSetupForNextMilestone(nextMapConfig->TotalDaysGoal(),
                                                                         nextMapConfig->TotalMoneyGoal(), fraction);
    }
    co_await Resume();
  } else if (choice == WonPanelPlayerChoiceEnum::Accept) {
    // Accepting any other kind of chaining loads the next map's scene, so the panel is left up and
    // the game is not resumed.
    TransitionToNextChallenge(nextMapConfig);
  } else {
    // Taken for Skip, Refuse and an unset choice alike.
    TransitionBackToMenu();
  }
}

}  // namespace qm
