#pragma once

// The menu scene ("MenuScene"), where the player picks a map entry: a snapping carousel of entry
// cards, the detail panel of the entry under its centre with the completion of its milestones,
// the Map of the Moment panel, the play button and the menu's general buttons (language, music,
// sound, full screen, achievements, information, quit) in the left column.
//
// Entries unlock one after the other: entry i opens once the first milestone of entry i - 1 is
// completed, and past the settings' UnLockMapEntryIndex u every entry opens at once when the
// first milestone of entry u or u + 1 is completed (the same condition opens the Map of the
// Moment). An entry played before always shows as playable.
//
// Contents:
//   Completion gauges       PreviewMapCompletionPanelUIController
//   Completion preview      SelectedMapEntryCompletionPanelUIController
//   Detail panel            SelectedMapEntryPanelUIController, SelectedMapEntrySelectionVisualizer
//   Carousel                MapEntryListPanelUIController
//   Menu                    MenuUIController, BuildMenuScene

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "config/catalogue.h"
#include "engine/runtime/event.h"
#include "engine/runtime/scene.h"
#include "engine/runtime/sequence.h"
#include "engine/ui/ui.h"
#include "ui/kit/buttons.h"
#include "ui/menus/menus_context.h"

namespace qm {

class WrappedLabel;

// ---- Completion gauges -------------------------------------------------------------------------

// One milestone's gauge in the preview: a vertical bar filled to the milestone's share of its
// money goal, a tick once it is reached and a leaderboard mark on a completed milestone that has
// a leaderboard.
class PreviewMapCompletionPanelUIController : public Component {
 public:
  static constexpr Vec2 SIZE{64.0f, 96.0f};
  static constexpr Color LIGHT_BACKGROUND{1.0f, 1.0f, 1.0f, 0.49f};
  static constexpr Color DARK_BACKGROUND{0.0f, 0.0f, 0.0f, 0.2f};

  static PreviewMapCompletionPanelUIController& Create(SceneObject& parent, std::string name, Vec2 position);

  // At 1 or more: completed, full gauge; between 0 and 1: a partial gauge on the light
  // background; at 0 or less: an empty gauge on the dark background.
  void UpdateValues(float fraction, bool hasLeaderboard);

  UIImage& Background() const { return *_bg; }
  SceneObject& CompletedImage() const { return *_completedImage; }
  SceneObject& GaugePanel() const { return *_gaugePanel; }
  SceneObject& LeaderboardImage() const { return *_lbImage; }

 private:
  UIImage* _bg = nullptr;
  SceneObject* _completedImage = nullptr;
  SceneObject* _gaugePanel = nullptr;
  SceneObject* _lbImage = nullptr;
};

// ---- Completion preview ------------------------------------------------------------------------

// The gauges of an entry's milestones, in order, and the Map of the Moment's gauge beside them
// on the Map of the Moment's entry once it is unlocked. A milestone after one that is not
// completed shows an empty gauge.
class SelectedMapEntryCompletionPanelUIController : public Component {
 public:
  static constexpr int32_t MILESTONE_SLOTS = 4;

  static SelectedMapEntryCompletionPanelUIController& Create(SceneObject& parent, const MenusContext& context);

  // `hideMapOfTheMoment`: leave the Map of the Moment block out whatever the entry (the detail
  // panel of the menu passes false). A null entry hides the whole preview.
  void UpdateValues(bool hideMapOfTheMoment, const MapEntryConfigSO* entry);

  CanvasGroup& Group() const { return *_canvasGroup; }
  SceneObject& AdditionalPreviewMapPanel() const { return *_additionalPreviewMapPanel; }
  PreviewMapCompletionPanelUIController& MapOfTheMomentPreview() const { return *_mapOfTheMomentPreview; }
  const std::vector<PreviewMapCompletionPanelUIController*>& MilestonedPreviewMaps() const {
    return _milestonedPreviewMaps;
  }

 private:
  CanvasGroup* _canvasGroup = nullptr;
  SceneObject* _additionalPreviewMapPanel = nullptr;
  std::vector<PreviewMapCompletionPanelUIController*> _milestonedPreviewMaps;
  PreviewMapCompletionPanelUIController* _mapOfTheMomentPreview = nullptr;
  const UserDataManager* _userData = nullptr;
  const MapEntryConfigLibrarySO* _catalogue = nullptr;
};

// ---- Detail panel ------------------------------------------------------------------------------

// The entry under the carousel's centre: its title with its description under it, its vignette,
// whether it can be played (and why not), and its completion preview. Its selectable element stands for the panel in
// the keyboard's and controller's navigation; their left and right moves come out of OnMoveHandlingEvent, which the
// menu turns into the previous and next entries.
class SelectedMapEntryPanelUIController : public Component {
 public:
  static constexpr Vec2 SIZE{1120.0f, 400.0f};
  // At or below this distance (in entries) from the nearest entry the panel is fully shown; it
  // has faded out at FADED_APPROXIMATION, halfway between two entries.
  static constexpr float OPAQUE_APPROXIMATION = 0.32f;
  static constexpr float FADED_APPROXIMATION = 0.5f;

  static SelectedMapEntryPanelUIController& Create(SceneObject& parent, const MenusContext& context);

  Event<SelectedMapEntryPanelUIController*, AxisEventData&> OnMoveHandlingEvent;

  // Shows entry `index` of the catalogue ("NOT FOUND", locked and no preview when there is none).
  void UpdateValues(int32_t index);
  void UpdateOpacity(float approximation);
  // The locking rule for entry `index`, with the unlocking index read when the panel was made.
  bool IsEntryLocked(int32_t index) const;
  bool IsLocked() const { return _isLocked; }

  Selectable& SelectableObject() const { return *_selectable; }
  UILabel& MapTitle() const { return *_mapTitle; }
  // The entry's one-sentence description, hidden when it has none.
  WrappedLabel& MapDescription() const { return *_mapDescription; }
  UIImage& Vignette() const { return *_vignette; }
  SceneObject& LockedImage() const { return *_lockedImage; }
  SceneObject& PlayableImage() const { return *_playableImage; }
  UILabel& LockedReason() const { return *_lockedReason; }
  SelectedMapEntryCompletionPanelUIController& CompletionPanel() const { return *_completionPanelUIController; }
  int32_t UnlockingIndex() const { return _unlockingIndex; }
  bool UnlockingIndexMainMapIsCompleted() const { return _unlockingIndexMainMapIsCompleted; }
  // Draws attention to why a locked entry cannot be played.
  void ShakeLockedReason();

 private:
  std::string LockedReasonOf(int32_t index) const;

  UILabel* _mapTitle = nullptr;
  WrappedLabel* _mapDescription = nullptr;
  UIImage* _vignette = nullptr;
  SceneObject* _lockedImage = nullptr;
  SceneObject* _playableImage = nullptr;
  UILabel* _lockedReason = nullptr;
  SelectedMapEntryCompletionPanelUIController* _completionPanelUIController = nullptr;
  Selectable* _selectable = nullptr;
  bool _isLocked = true;
  int32_t _unlockingIndex = -1;
  bool _unlockingIndexMainMapIsCompleted = false;
  MenusContext _context;
};

// The keyboard's and controller's highlight of the detail panel, on its selectable object: made
// once from the template as a child of the panel and shown on selection while the last active
// controller is the keyboard or a joystick; hidden on deselection. Only left and right moves go
// on to the panel's OnMoveHandlingEvent. Add it to the object before the selectable.
class SelectedMapEntrySelectionVisualizer : public Component,
                                            public ISelectHandler,
                                            public IDeselectHandler,
                                            public IMoveHandler {
 public:
  std::function<SceneObject&(SceneObject& parent)> _visualizerTemplate;

  SceneObject* Visualizer() const { return _visualizer; }
  bool IsShowing() const { return _visualizer != nullptr && _visualizer->activeSelf(); }

  void Awake() override;
  void OnSelect(BaseEventData& eventData) override;
  void OnDeselect(BaseEventData& eventData) override;
  void OnMove(AxisEventData& eventData) override;
  void OnDisable() override;

 private:
  SceneObject* _visualizer = nullptr;
  SelectedMapEntryPanelUIController* _panel = nullptr;
};

// ---- Carousel ----------------------------------------------------------------------------------

// The entry cards in a horizontal scroll view. Its row holds L layout elements: a leading
// spacer, one card per entry and two trailing spacers, so that entry i stands in the middle at
// the normalised position i / (L - 4) and L - 4 is the last entry. It snaps to the nearest entry
// when a released drag slows down and a moment after the wheel stops; its moves run on real time.
class MapEntryListPanelUIController : public Component {
 public:
  static constexpr float START_POSITION = 0.001f;
  static constexpr float SCROLL_DURATION = 0.5f;
  static constexpr float SNAP_VELOCITY = 500.0f;
  static constexpr float MOUSE_SCROLL_STILL = 0.01f;
  static constexpr float MOUSE_SCROLL_SNAP_DELAY = 0.1f;
  static constexpr Vec2 VIEWPORT_SIZE{1240.0f, 300.0f};
  static constexpr Vec2 CARD_SIZE{360.0f, 270.0f};

  static MapEntryListPanelUIController& Create(SceneObject& parent, const MenusContext& context,
                                               SelectedMapEntryPanelUIController& detail);

  // round(clamp(position * (L - 4), 0, L - 4)) for a row of `elementCount` elements.
  static int32_t NearestIndex(float position, int32_t elementCount);
  int32_t NearestIndex() const;
  void ForceScrollToSelectedIndex(int32_t index);
  void ForceScrollToNearestIndex();
  void OnScrollValueChanged(Vec2 value);
  void OnMoveToPreviousButtonClick();
  void OnMoveToNextButtonClick();
  void OnMoveToAfterNextButtonClick();
  // The entry at the current index, or none while the player drags the carousel, while it still
  // moves fast, or before an index was chosen; `isLocked` says whether it may not be played.
  const MapEntryConfigSO* GetPlayableMapEntry(bool& isLocked) const;

  ScrollView& ScrollRect() const { return *_scrollRect; }
  UIButton& PreviousButton() const { return *_previousButton; }
  UIButton& NextButton() const { return *_nextButton; }
  UIButton& AfterNextButton() const { return *_afterNextButton; }
  int32_t CurrentSelectedIndex() const { return _currentSelectedIndex; }
  int32_t ApproximatedCorrespondingIndex() const { return _approximatedCorrespondingIndex; }
  int32_t ElementCount() const { return static_cast<int32_t>(_mapEntryItems.size()); }
  int32_t LastIndex() const { return ElementCount() > 4 ? ElementCount() - 4 : 0; }
  float IndexPosition(int32_t index) const;

  void Start() override;
  void Update() override;

 private:
  Tweens& tweens() const;

  ScrollView* _scrollRect = nullptr;
  SelectedMapEntryPanelUIController* _selectedMapEntryPanelUIController = nullptr;
  HorizontalLayoutGroup* _layoutGroup = nullptr;
  std::vector<RectTransform*> _mapEntryItems;
  int32_t _currentSelectedIndex = -1;
  int32_t _approximatedCorrespondingIndex = -1;
  float _previousVelocity = 0.0f;
  float _previousMouseScrollMagnitude = 0.0f;
  float _lastMouseScrollEndedAtTimeStamp = 0.0f;
  const MapEntryConfigLibrarySO* _catalogue = nullptr;
  UIButton* _previousButton = nullptr;
  UIButton* _nextButton = nullptr;
  UIButton* _afterNextButton = nullptr;
  std::vector<Subscription> _subscriptions;
};

// ---- Menu --------------------------------------------------------------------------------------

// The menu's controller: its start-up (session check, the entry to show, input categories,
// music), the buttons with their listening rule, the per-frame section input, and the Map of the
// Moment panel.
class MenuUIController : public Component {
 public:
  static constexpr float LEFT_COLUMN_WIDTH = 230.0f;

  explicit MenuUIController(MenusContext context) : _context(std::move(context)) {}

  // The entry start-up shows: the session's selected entry, else the entry of the last played
  // map, else 0; 0 moves on to 1 when entry 0's first milestone is completed.
  static int32_t ChooseStartingEntryIndex(const UserDataManager& userData, const MapEntryConfigLibrarySO& catalogue);

  void OnPlayButtonClick();
  void OnMapOfTheMomentButtonClick();
  void OnMusicButtonClick();
  void OnSoundButtonClick();
  void OnFullscreenButtonClick();
  void OnAchievementsButtonClick();
  void OnInfoButtonClick();
  void OnLanguageButtonClick();
  void OnQuitButtonClick();
  void MoveSelectedToSectionLeft();
  void MoveToSafeArea();

  bool IsListeningToUserInput() const { return _listenToUserInput; }
  MapEntryListPanelUIController& MapEntryList() const { return *_mapEntryListPanelUIController; }
  SelectedMapEntryPanelUIController& DetailPanel() const { return *_detail; }
  SceneObject* MapOfTheMomentPanel() const { return _mapOfTheMomentPanel; }
  bool IsAnnouncingMapOfTheMoment() const { return _announcing; }

  // Scene references, set by BuildMenuScene.
  MapEntryListPanelUIController* _mapEntryListPanelUIController = nullptr;
  SelectedMapEntryPanelUIController* _detail = nullptr;
  RectTransform* _buttonPanelTransform = nullptr;
  SceneObject* _musicOffImage = nullptr;
  SceneObject* _soundOffImage = nullptr;
  UIButton* _playButton = nullptr;
  UIButton* _languageButton = nullptr;
  UIButton* _musicButton = nullptr;
  UIButton* _soundButton = nullptr;
  UIButton* _fullscreenButton = nullptr;
  UIButton* _achievementsButton = nullptr;
  SceneObject* _achievementsImage = nullptr;
  UIButton* _infoButton = nullptr;
  UIButton* _quitButton = nullptr;
  Selectable* _leftSectionFirstSelectable = nullptr;
  SceneObject* _defaultMapOfTheMomentPanel = nullptr;
  SceneObject* _halloweenMapOfTheMomentPanel = nullptr;

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  Sequence DoStartup();
  void PlayAnnouncement(SceneObject& panel);
  void TransitionTo(const std::string& sceneName);
  void Select(Selectable* selectable);
  bool DetailPanelIsSelected() const;
  void RefreshMarks();
  SoundManager* Sound() const { return _context.panels.Sound(); }
  void PlayButtonSound() const;
  void PlayNegativeSound() const;

  friend void BuildMenuScene(Scene& scene, const MenusContext& context);

  MenusContext _context;
  SceneObject* _mapOfTheMomentPanel = nullptr;
  bool _listenToUserInput = false;
  bool _hasAlreadyModeToSafeArea = false;
  float _originalButtonPanelWidth = 0.0f;
  bool _announcing = false;
  Subscription _moveHandling;
  std::vector<Subscription> _clicks;
};

// Builds the menu scene: its event system, the "MenuCanvas" with every panel, and the
// MenuUIController, whose start makes the scene the active one.
void BuildMenuScene(Scene& scene, const MenusContext& context);

}  // namespace qm
