// The menu scene: the completion gauges and preview, the detail panel and its highlight, the
// snapping carousel of entry cards, the menu's controller with its start-up, buttons and section
// input, and BuildMenuScene, which lays them out on the reference canvas of 1920x1080.
//
// Contents:
//   Helpers
//   Completion gauges
//   Completion preview
//   Detail panel
//   Carousel
//   Menu
//   Building the scene

#include "ui/menus/menu_scene.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/runtime/engine.h"
#include "engine/runtime/log.h"
#include "engine/runtime/preferences.h"
#include "input/input_controls_helper.h"
#include "persistence/user_data.h"
#include "presentation/sound_manager.h"
#include "presentation/sprites.h"
#include "services/achievement_manager.h"
#include "services/notification_manager.h"
#include "services/registries.h"
#include "services/scene_transition.h"
#include "services/store_manager.h"
#include "ui/kit/panel_kit.h"
#include "ui/menus/map_descriptions.h"

namespace qm {

namespace {

using namespace panel_build;

// ---- Helpers ----

constexpr Vec2 kCentre{0.5f, 0.5f};
// Anchors and pivots are fractions counted from the top-left corner with y growing downwards, so
// {0.5f, 1.0f} is the middle of a bottom edge and a positive y offset moves an element down.
constexpr Vec2 kTopLeft{0.0f, 0.0f};
constexpr Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};
constexpr Color kPanelFill = palette::kInk;
constexpr float kCardRadius = 22.0f;

// The context's own catalogue wins over the global one. Both can be null, so callers test the
// result before they use it.
const MapEntryConfigLibrarySO* CatalogueOf(const MenusContext& context) {
  return context.catalogue != nullptr ? context.catalogue : ConfigAssetsManager::MapEntryConfigLibrary;
}

// The search resumes after the inserted value, so a value that itself contains the key is not
// expanded again: replacing "{0}" by "A {0}" happens once and ends. The key must not be empty,
// since an empty key matches at every position and the loop would not finish.
std::string ReplaceAll(std::string text, std::string_view key, const std::string& value) {
  for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size())) {
    text.replace(at, key.size(), value);
  }
  return text;
}

// A milestone's share of its money goal, in 32-bit floats as the gauges show it.
float MoneyFraction(const UserDataManager* userData, const std::string& entryID, const MapConfigSO& map) {
  // These tests keep the division below away from a zero goal; a map without daily goals counts as
  // not started. The result is not capped: 1500 earned for a goal of 1000 gives 1.5, which is why
  // callers compare with >= 1 rather than with equality.
  if (userData == nullptr || map.DailyGoals.empty() || map.TotalMoneyGoal() == 0) return 0.0f;
  return static_cast<float>(userData->GetMapMaxTotalMoney(entryID, map.MapID)) /
         static_cast<float>(map.TotalMoneyGoal());
}

// Walks up the parent chain from the object. The walk starts at the object itself, so an object
// counts as being below itself.
bool IsBelow(const SceneObject& object, const SceneObject& ancestor) {
  for (const SceneObject* o = &object; o != nullptr; o = o->parent()) {
    if (o == &ancestor) return true;
  }
  return false;
}

// With no current event system or no target, the selection stays where it was, so callers may pass
// a pointer that was never set.
void Select(Selectable* selectable) {
  EventSystem* events = EventSystem::current();
  if (events != nullptr && selectable != nullptr) events->SetSelectedGameObject(&selectable->object());
}

// A square button of the left column: a rounded tile with a picture or a short text.
UIButton& ColumnButton(SceneObject& parent, std::string name, float y) {
  constexpr float kSize = 96.0f;
  // Anchored on the column's right part, so that a column widened for the safe area moves the
  // buttons clear of the notch.
  UIImage& tile = Image(parent, std::move(name), {1.0f, 0.0f}, {0.5f, 0.0f},
                        {-MenuUIController::LEFT_COLUMN_WIDTH * 0.5f, y}, {kSize, kSize}, palette::kNight, 24.0f);
  SceneObject& o = tile.object();
  o.Add<UISelectionVisualizer>()._visualizerTemplate = BuildFocusHighlight;
  auto& button = o.Add<UIButton>();
  button.targetGraphic = &tile;
  button.transition = Selectable::Transition::Scale;
  button.scales.pressed = 0.88f;
  return button;
}

// The strike of a switched-off switch, across its button.
SceneObject& OffMark(SceneObject& button) {
  UIImage& bar = Image(button, "OffMark", kCentre, kCentre, {}, {96.0f, 10.0f}, palette::kCoral, 5.0f);
  // The angle is in radians: a quarter of pi, or 45 degrees, which lays the bar diagonally over
  // the button. The bar also ignores the pointer, so that clicks on it still reach the button
  // beneath.
  bar.object().transform.localRotation = -0.785398f;
  bar.raycastTarget = false;
  return bar.object();
}

UILabel& TileLabel(SceneObject& button, std::string text, float size) {
  UILabel& label =
      Label(button, "Label", kCentre, kCentre, {}, {96.0f, 96.0f}, size, palette::kPaper, TextAlign::Center, true);
  label.style.valign = TextVAlign::Middle;
  label.text = std::move(text);
  return label;
}

UIButton& ArrowButton(SceneObject& parent, std::string name, Vec2 position, std::string text) {
  UIImage& disc = Image(parent, std::move(name), kCentre, kCentre, position, {84.0f, 84.0f}, palette::kNight, 42.0f);
  SceneObject& o = disc.object();
  o.Add<UISelectionVisualizer>()._visualizerTemplate = BuildFocusHighlight;
  auto& button = o.Add<UIButton>();
  button.targetGraphic = &disc;
  button.transition = Selectable::Transition::Scale;
  button.scales.pressed = 0.88f;
  // TileLabel makes a box of 96 by 96 for the column's tiles; the disc here is 84 wide, so the box
  // is cut to the same size and the text stays centred on the disc.
  TileLabel(o, std::move(text), 40.0f).object().Get<RectTransform>()->SetSize({84.0f, 84.0f});
  return button;
}

}  // namespace

// ---- Completion gauges -------------------------------------------------------------------------

PreviewMapCompletionPanelUIController& PreviewMapCompletionPanelUIController::Create(SceneObject& parent,
                                                                                     std::string name, Vec2 position) {
  UIImage& bg = Image(parent, std::move(name), {0.0f, 0.5f}, {0.0f, 0.5f}, position, SIZE, LIGHT_BACKGROUND, 12.0f);
  bg.raycastTarget = false;
  SceneObject& root = bg.object();
  auto& preview = root.Add<PreviewMapCompletionPanelUIController>();
  preview._bg = &bg;
  // The gauge grows from the bottom: its pivot is at the bottom edge.
  UIImage& gauge = Image(root, "Gauge", {0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, -6.0f}, {SIZE.x - 12.0f, SIZE.y - 12.0f},
                         palette::kTeal, 8.0f);
  gauge.raycastTarget = false;
  preview._gaugePanel = &gauge.object();
  preview._completedImage =
      &Glyph(root, "Completed", kCentre, {0.0f, 0.0f}, {40.0f, 40.0f}, PanelGlyphKind::Star, palette::kGold).object();
  UIImage& lb = Image(root, "Leaderboard", {1.0f, 0.0f}, kCentre, {-4.0f, 4.0f}, {26.0f, 26.0f}, palette::kSky, 13.0f);
  lb.raycastTarget = false;
  preview._lbImage = &lb.object();
  // Starts in the empty look. This must come after the background, gauge, star and leaderboard
  // pointers are set, because UpdateValues dereferences all four without testing them.
  preview.UpdateValues(0.0f, false);
  return preview;
}

// Chooses one of three looks. From 1 upwards the gauge is full with the star, and the leaderboard
// dot if the map has one; between 0 and 1 it is partly filled; at 0 or below it is empty on the
// dark background. Each branch sets all four parts, so nothing is left over from the entry shown
// before.
void PreviewMapCompletionPanelUIController::UpdateValues(float fraction, bool hasLeaderboard) {
  if (fraction >= 1.0f) {
    _completedImage->SetActive(true);
    _lbImage->SetActive(hasLeaderboard);
    _gaugePanel->transform.localScale = {1.0f, 1.0f, 1.0f};
    _bg->color = LIGHT_BACKGROUND;
  } else if (fraction > 0.0f) {
    _completedImage->SetActive(false);
    _lbImage->SetActive(false);
    // Only the height is scaled. With the pivot on the bottom edge, a fraction of 0.4 covers the
    // lower 40 percent of the gauge. Values above 1 never get here, so the fill cannot grow past
    // its frame.
    _gaugePanel->transform.localScale = {1.0f, fraction, 1.0f};
    _bg->color = LIGHT_BACKGROUND;
  } else {
    _completedImage->SetActive(false);
    _lbImage->SetActive(false);
    _gaugePanel->transform.localScale = {0.0f, 0.0f, 0.0f};
    _bg->color = DARK_BACKGROUND;
  }
}

// ---- Completion preview ------------------------------------------------------------------------

SelectedMapEntryCompletionPanelUIController& SelectedMapEntryCompletionPanelUIController::Create(
    SceneObject& parent, const MenusContext& context) {
  constexpr float kGap = 18.0f;
  // The distance from one gauge's left edge to the next: a gauge's width and the gap. Gauge k
  // stands at k times this distance, and the Map of the Moment's gauge comes after the last slot
  // with 40 more units of space.
  const float slot = PreviewMapCompletionPanelUIController::SIZE.x + kGap;
  const Vec2 size{slot * static_cast<float>(MILESTONE_SLOTS + 1) + 40.0f,
                  PreviewMapCompletionPanelUIController::SIZE.y};
  SceneObject& root = Place(parent, "CompletionPanel", {0.0f, 1.0f}, {0.0f, 1.0f}, {420.0f, -36.0f}, size);
  auto& panel = root.Add<SelectedMapEntryCompletionPanelUIController>();
  panel._canvasGroup = &root.Add<CanvasGroup>();
  panel._userData = context.userData;
  panel._catalogue = CatalogueOf(context);
  for (int32_t k = 0; k < MILESTONE_SLOTS; ++k) {
    panel._milestonedPreviewMaps.push_back(&PreviewMapCompletionPanelUIController::Create(
        root, "Milestone" + std::to_string(k), {slot * static_cast<float>(k), 0.0f}));
  }
  // The Map of the Moment's gauge stands apart, after a small gap, in its own colour.
  SceneObject& additional =
      Place(root, "MapOfTheMomentPreview", {0.0f, 0.5f}, {0.0f, 0.5f},
            {slot * static_cast<float>(MILESTONE_SLOTS) + 40.0f, 0.0f}, PreviewMapCompletionPanelUIController::SIZE);
  panel._additionalPreviewMapPanel = &additional;
  panel._mapOfTheMomentPreview = &PreviewMapCompletionPanelUIController::Create(additional, "Gauge", {});
  // This colour is set once and lasts, because UpdateValues recolours the background and only
  // rescales the gauge.
  panel._mapOfTheMomentPreview->GaugePanel().Get<UIImage>()->color = palette::kApricot;
  additional.SetActive(false);
  return panel;
}

// Fills the row for one entry; a null entry hides the whole row. The Map of the Moment's gauge is
// decided first and on its own, then the milestones are walked in order, because what a gauge
// shows depends on the one before it.
void SelectedMapEntryCompletionPanelUIController::UpdateValues(bool hideMapOfTheMoment, const MapEntryConfigSO* entry) {
  if (entry == nullptr) {
    object().SetActive(false);
    return;
  }
  object().SetActive(true);

  const std::string* motmEntryID = _catalogue != nullptr ? _catalogue->MapOfTheMomentEntryID() : nullptr;
  const MapConfigSO* motm = _catalogue != nullptr ? _catalogue->MapOfTheMomentMapConfig() : nullptr;
  // The order of the tests matters: both pointers are checked before the ID is dereferenced. The
  // gauge shows only on the entry that hosts the Map of the Moment, and only for a player who has
  // unlocked it.
  const bool showMotM = !hideMapOfTheMoment && motmEntryID != nullptr && motm != nullptr && *motmEntryID == entry->ID &&
                        _userData != nullptr && _userData->HasUnlockedMapOfTheMoment();
  _additionalPreviewMapPanel->SetActive(showMotM);
  if (showMotM) {
    float fraction = 0.0f;
    // A money goal takes precedence; otherwise progress is the best day reached over the number of
    // days. A map with neither goal keeps a fraction of 0 and shows the empty gauge.
    if (motm->HasMoneyGoal()) {
      fraction = MoneyFraction(_userData, entry->ID, *motm);
    } else if (motm->TotalDaysGoal() > 0) {
      fraction = static_cast<float>(_userData->GetLastBestDayIndex(entry->ID, motm->MapID)) /
                 static_cast<float>(motm->TotalDaysGoal());
    }
    _mapOfTheMomentPreview->UpdateValues(fraction, motm->HasLeaderboard());
  }

  // Starts true so that the first milestone shows its own progress. After the first unfinished one
  // the flag stays false, and later gauges are drawn empty whatever money is saved for them:
  // fractions of 1.2, 0.4 and 0.9 show as full, 40 percent and empty.
  bool previousCompleted = true;
  for (size_t k = 0; k < _milestonedPreviewMaps.size(); ++k) {
    PreviewMapCompletionPanelUIController& preview = *_milestonedPreviewMaps[k];
    // Slots beyond the entry's milestones, or holding a null one, are hidden without touching
    // previousCompleted, so a gap does not lock the milestones after it.
    if (k >= entry->MilestonedMaps.size() || entry->MilestonedMaps[k] == nullptr) {
      preview.object().SetActive(false);
      continue;
    }
    preview.object().SetActive(true);
    const MapConfigSO& map = *entry->MilestonedMaps[k];
    if (previousCompleted) {
      const float fraction = MoneyFraction(_userData, entry->ID, map);
      preview.UpdateValues(fraction, map.HasLeaderboard());
      previousCompleted = fraction >= 1.0f;
    } else {
      preview.UpdateValues(0.0f, false);
    }
  }
}

// ---- Detail panel ------------------------------------------------------------------------------

SelectedMapEntryPanelUIController& SelectedMapEntryPanelUIController::Create(SceneObject& parent,
                                                                             const MenusContext& context) {
  UIImage& card = Image(parent, "SelectedMapEntryPanel", {0.5f, 0.0f}, {0.5f, 0.0f}, {0.0f, 430.0f}, SIZE, kPanelFill,
                        kCardRadius + 6.0f);
  SceneObject& root = card.object();
  auto& panel = root.Add<SelectedMapEntryPanelUIController>();
  panel._context = context;

  UIImage& vignette =
      Image(root, "Vignette", {0.0f, 0.5f}, {0.0f, 0.5f}, {24.0f, 0.0f}, {372.0f, 352.0f}, kWhite, kCardRadius);
  vignette.raycastTarget = false;
  panel._vignette = &vignette;
  panel._mapTitle = &Label(root, "Title", {0.0f, 0.0f}, {0.0f, 0.5f}, {420.0f, 64.0f}, {600.0f, 70.0f}, 56.0f,
                           palette::kPaper, TextAlign::Left, true);
  panel._mapTitle->style.valign = TextVAlign::Middle;
  // Under the title and the playable and locked marks, in two lines at most.
  panel._mapDescription = &DescriptionLabel(root, "Description", context, {0.0f, 0.0f}, {0.0f, 0.0f}, {420.0f, 120.0f},
                                            {660.0f, 56.0f}, 22.0f, TextAlign::Left);

  // Playable: a play triangle in a teal disc; locked: a padlock in a coral disc, with the reason.
  UIImage& playable =
      Image(root, "Playable", {1.0f, 0.0f}, kCentre, {-72.0f, 72.0f}, {88.0f, 88.0f}, palette::kTeal, 44.0f);
  playable.raycastTarget = false;
  Glyph(playable.object(), "Play", kCentre, {4.0f, 0.0f}, {48.0f, 48.0f}, PanelGlyphKind::PlayNight, palette::kPaper);
  panel._playableImage = &playable.object();
  UIImage& locked =
      Image(root, "Locked", {1.0f, 0.0f}, kCentre, {-72.0f, 72.0f}, {88.0f, 88.0f}, palette::kCoral, 44.0f);
  locked.raycastTarget = false;
  SceneObject& l = locked.object();
  // The shackle is a hollow rounded outline reaching from 30 above the disc's centre to 10 below
  // it. The body, drawn next, covers from 6 above the centre to 26 below, so only the upper arch
  // stays visible and the two read as a padlock.
  UIImage& shackle = Image(l, "Shackle", kCentre, kCentre, {0.0f, -10.0f}, {34.0f, 40.0f}, kWhite, 17.0f);
  shackle.fillCenter = false;
  shackle.outlineWidth = 7.0f;
  shackle.outlineColor = palette::kPaper;
  Image(l, "Body", kCentre, kCentre, {0.0f, 10.0f}, {46.0f, 32.0f}, palette::kPaper, 6.0f);
  panel._lockedImage = &l;
  panel._lockedReason = &Label(root, "LockedReason", {0.0f, 0.0f}, {0.0f, 0.5f}, {420.0f, 204.0f}, {660.0f, 44.0f},
                               30.0f, palette::kCoral, TextAlign::Left);
  panel._lockedReason->style.valign = TextVAlign::Middle;

  panel._completionPanelUIController = &SelectedMapEntryCompletionPanelUIController::Create(root, context);

  // The element that stands for the panel in navigation: the whole card; submitting it plays.
  SceneObject& selectable = Stretch(root, "Selectable");
  UIImage& hit = selectable.Add<UIImage>();
  // Alpha 0: the image gives the button a target graphic as large as the card without painting
  // over the card's contents.
  hit.color = Color{1.0f, 1.0f, 1.0f, 0.0f};
  auto& visualizer = selectable.Add<SelectedMapEntrySelectionVisualizer>();
  visualizer._visualizerTemplate = [](SceneObject& parent_) -> SceneObject& { return BuildFocusHighlight(parent_); };
  auto& button = selectable.Add<UIButton>();
  button.targetGraphic = &hit;
  button.transition = Selectable::Transition::None;
  panel._selectable = &button;

  // The unlocking index is read once, with whether it has opened the entries after it.
  const int32_t unlocking = context.panels.Settings().UnLockMapEntryIndex;
  panel._unlockingIndex = unlocking;
  // An index of -1 means that no entry opens the later ones at once. Otherwise the first milestone
  // of either of two neighbouring entries is enough: with an index of 2, finishing it in entry 2
  // or in entry 3 sets the flag.
  if (unlocking != -1 && context.userData != nullptr) {
    panel._unlockingIndexMainMapIsCompleted = context.userData->IsEntryFirstMilestonedMapCompleted(unlocking) ||
                                              context.userData->IsEntryFirstMilestonedMapCompleted(unlocking + 1);
  }
  return panel;
}

// Entry 0 is open and a negative index is locked. Without player data everything after entry 0 is
// locked. With an unlocking index of 2, entries 1 and 2 each need the first milestone of the entry
// before them, while entries from 3 on need the flag computed in Create. An entry that has ever
// been played stays open whatever the rule says.
bool SelectedMapEntryPanelUIController::IsEntryLocked(int32_t index) const {
  if (index <= 0) return index < 0;
  const UserDataManager* userData = _context.userData;
  if (userData == nullptr) return true;
  bool locked = false;
  if (_unlockingIndex == -1 || _unlockingIndex >= index) {
    locked = !userData->IsEntryFirstMilestonedMapCompleted(index - 1);
  } else {
    locked = !_unlockingIndexMainMapIsCompleted;
  }
  return locked && !userData->HasEntryEverBeenPlayed(index);
}

// The condition below repeats the one in IsEntryLocked, so the text names the requirement that is
// really applied; change both together. UpdateValues calls this only for an index above 0, so
// index - 1 is a real position. An entry that cannot be found is named "?".
std::string SelectedMapEntryPanelUIController::LockedReasonOf(int32_t index) const {
  const MapEntryConfigLibrarySO* catalogue = CatalogueOf(_context);
  auto titleOf = [catalogue](int32_t i) {
    const MapEntryConfigSO* e = catalogue != nullptr ? catalogue->GetMapEntryConfigAtIndex(i) : nullptr;
    return e != nullptr ? e->Title() : std::string("?");
  };
  if (_unlockingIndex == -1 || _unlockingIndex >= index) {
    return ReplaceAll(_context.panels.Translate("menus/menu_locked"), "{0}", titleOf(index - 1));
  }
  std::string text = ReplaceAll(_context.panels.Translate("menus/menu_locked_either"), "{0}", titleOf(_unlockingIndex));
  return ReplaceAll(std::move(text), "{1}", titleOf(_unlockingIndex + 1));
}

// Shows the entry at this index, or a locked "NOT FOUND" card if there is none. Called by the
// carousel when the nearest index changes, not while it moves within the reach of the same entry,
// where UpdateOpacity is called instead.
void SelectedMapEntryPanelUIController::UpdateValues(int32_t index) {
  const MapEntryConfigLibrarySO* catalogue = CatalogueOf(_context);
  const MapEntryConfigSO* entry = catalogue != nullptr ? catalogue->GetMapEntryConfigAtIndex(index) : nullptr;
  std::string reason;
  if (entry == nullptr) {
    DebugHelper::Log("No Map Entry at Index " + std::to_string(index));
    _mapTitle->text = "NOT FOUND";
    ShowDescription(*_mapDescription, _context, {});
    _vignette->sprite.clear();
    _vignette->object().SetActive(false);
    _isLocked = true;
  } else {
    _mapTitle->text = entry->Title();
    ShowDescription(*_mapDescription, _context, MapDescriptionTerm(entry->ID));
    _vignette->sprite = entry->Vignette.value_or("");
    _vignette->object().SetActive(entry->Vignette.has_value());
    _isLocked = IsEntryLocked(index);
    // Index 0 has no entry before it to name, so the reason stays empty there; the label is then
    // cleared below rather than keeping the text of the entry shown before.
    if (_isLocked && index > 0) reason = LockedReasonOf(index);
  }
  _lockedImage->SetActive(_isLocked);
  _playableImage->SetActive(!_isLocked);
  _lockedReason->text = std::move(reason);
  // ShakeLockedReason animates this scale, so the text of a newly shown entry is put back to full
  // size.
  _lockedReason->object().transform.localScale = {1.0f, 1.0f, 1.0f};
  _completionPanelUIController->UpdateValues(false, entry);
}

// The argument is the carousel's distance from the nearest entry, counted in cards: 0 when an
// entry is exactly in the middle, about 0.5 between two. Up to OPAQUE_APPROXIMATION the panel is
// fully visible; beyond it the alpha falls in a straight line, so a distance halfway between the
// two thresholds gives 0.5.
void SelectedMapEntryPanelUIController::UpdateOpacity(float approximation) {
  float alpha = 1.0f;
  if (approximation > OPAQUE_APPROXIMATION) {
    // The inverse interpolation from FADED (alpha 0) to OPAQUE (alpha 1).
    alpha = Clamp01((approximation - FADED_APPROXIMATION) / (OPAQUE_APPROXIMATION - FADED_APPROXIMATION));
  }
  for (Renderer* r : {static_cast<Renderer*>(_mapTitle), static_cast<Renderer*>(_mapDescription),
                      static_cast<Renderer*>(_vignette), static_cast<Renderer*>(_lockedImage->Get<UIImage>()),
                      static_cast<Renderer*>(_playableImage->Get<UIImage>()), static_cast<Renderer*>(_lockedReason)}) {
    // The alpha is overwritten, not multiplied, so these colours can be set on every scroll step
    // without fading further each time. The completion row has many parts and is faded through its
    // canvas group instead.
    if (r != nullptr) r->color.a = alpha;
  }
  _completionPanelUIController->Group().alpha = alpha;
}

void SelectedMapEntryPanelUIController::ShakeLockedReason() {
  Tweens& tweens = engine().tweens;
  // Ends a shake still under way before starting another, so that repeated clicks on a locked
  // entry do not pile several punches on the same scale.
  tweens.KillTarget(_lockedReason, true);
  PunchVec3(tweens, _lockedReason, &_lockedReason->object().transform.localScale, {0.12f, 0.12f, 0.0f}, 0.35f, 6, 0.5f)
      .SetRealTime();
}

// The visualizer sits on a child of the panel, so it climbs the parents to the nearest one that
// carries the panel. If none does, _panel stays null and OnMove forwards nothing.
void SelectedMapEntrySelectionVisualizer::Awake() {
  for (SceneObject* o = object().parent(); o != nullptr && _panel == nullptr; o = o->parent()) {
    _panel = o->Get<SelectedMapEntryPanelUIController>();
  }
}

void SelectedMapEntrySelectionVisualizer::OnSelect(BaseEventData&) {
  const ControllerType type = InputControlsHelper::GetControllerType();
  // The highlight is a mark for keyboard and joystick navigation; when another controller type is
  // in use, selecting the card shows nothing. It is built on the parent, so it frames the whole
  // card.
  if (type != ControllerType::Keyboard && type != ControllerType::Joystick) return;
  ShowPanelHighlight(object().parent(), _visualizer, _visualizerTemplate);
}

void SelectedMapEntrySelectionVisualizer::OnDeselect(BaseEventData&) {
  if (_visualizer != nullptr) _visualizer->SetActive(false);
}

void SelectedMapEntrySelectionVisualizer::OnMove(AxisEventData& eventData) {
  // Only sideways moves concern the carousel. Up and down return without raising the event, so the
  // menu's handler neither acts on them nor marks them as used.
  if (eventData.moveDir != MoveDirection::Left && eventData.moveDir != MoveDirection::Right) return;
  if (_panel != nullptr) _panel->OnMoveHandlingEvent.Raise(_panel, eventData);
}

// The highlight belongs to the parent card, which can stay visible when this component is
// disabled, so it has to be hidden here explicitly.
void SelectedMapEntrySelectionVisualizer::OnDisable() {
  if (_visualizer != nullptr) _visualizer->SetActive(false);
}

// ---- Carousel ----------------------------------------------------------------------------------

Tweens& MapEntryListPanelUIController::tweens() const { return object().scene().engine().tweens; }

MapEntryListPanelUIController& MapEntryListPanelUIController::Create(SceneObject& parent, const MenusContext& context,
                                                                     SelectedMapEntryPanelUIController& detail) {
  // The root is wider than the viewport by 160 on each side, which leaves room for the arrows. The
  // farthest one is centred 100 beyond the viewport's edge with a radius of 42, so it ends at 142.
  const Vec2 size{VIEWPORT_SIZE.x + 320.0f, VIEWPORT_SIZE.y};
  SceneObject& root = Place(parent, "MapEntryListPanel", {0.5f, 0.0f}, {0.5f, 0.0f}, {0.0f, 110.0f}, size);
  auto& list = root.Add<MapEntryListPanelUIController>();
  list._selectedMapEntryPanelUIController = &detail;
  list._catalogue = CatalogueOf(context);

  UIImage& viewportImage =
      Image(root, "MapEntryList", kCentre, kCentre, {}, VIEWPORT_SIZE, {0.0f, 0.0f, 0.0f, 0.22f}, kCardRadius);
  viewportImage.raycastTarget = true;  // the pointer drags the carousel between the cards too
  SceneObject& viewport = viewportImage.object();
  SceneObject& content = Place(viewport, "Content", kTopLeft, kTopLeft, {}, {0.0f, VIEWPORT_SIZE.y});
  auto& layout = content.Add<HorizontalLayoutGroup>();
  layout.fitToContent = true;
  layout.childAlignment = ChildAlignment::MiddleLeft;
  list._layoutGroup = &layout;

  // A leading spacer brings entry 0 to the middle and two trailing spacers the last entry, so
  // that entry i is in the middle when the content has moved by i cards.
  const float spacer = (VIEWPORT_SIZE.x - CARD_SIZE.x) * 0.5f;
  Place(content, "LeadingSpacer", kTopLeft, kTopLeft, {}, {spacer, VIEWPORT_SIZE.y});
  const MapEntryConfigLibrarySO* catalogue = list._catalogue;
  const size_t entries = catalogue != nullptr ? catalogue->_mapEntryConfigs.size() : 0;
  for (size_t i = 0; i < entries; ++i) {
    const MapEntryConfigSO* entry = catalogue->_mapEntryConfigs[i].get();
    // A null entry still gets a slot, with no picture or title, so that slot i keeps matching
    // catalogue index i and the scroll arithmetic holds.
    SceneObject& slot = Place(content, "MapEntryItem" + std::to_string(i), kTopLeft, kTopLeft, {}, CARD_SIZE);
    UIImage& card =
        Image(slot, "Card", kCentre, kCentre, {}, CARD_SIZE - Vec2{24.0f, 24.0f}, palette::kNight, kCardRadius);
    // Cards let the pointer through, so that a drag begun on a card reaches the viewport, which
    // carries the scroll view.
    card.raycastTarget = false;
    UIImage& picture = Image(card.object(), "Vignette", {0.5f, 0.0f}, {0.5f, 0.0f}, {0.0f, 12.0f},
                             {CARD_SIZE.x - 48.0f, CARD_SIZE.y - 92.0f}, kWhite, kCardRadius - 8.0f);
    picture.raycastTarget = false;
    picture.sprite = entry != nullptr ? entry->Vignette.value_or("") : "";
    picture.object().SetActive(!picture.sprite.empty());
    UILabel& title = Label(card.object(), "Title", {0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, -10.0f},
                           {CARD_SIZE.x - 40.0f, 48.0f}, 30.0f, palette::kPaper, TextAlign::Center, true);
    title.style.valign = TextVAlign::Middle;
    title.text = entry != nullptr ? entry->Title() : "";
  }
  // The two trailing spacers are a quarter of the leftover width each, together as wide as the
  // leading one. With n cards the children add up to the viewport's width plus n - 1 cards, which
  // leaves n - 1 card widths to scroll: one step per entry.
  const float trailing = (VIEWPORT_SIZE.x - CARD_SIZE.x) * 0.25f;
  Place(content, "TrailingSpacer0", kTopLeft, kTopLeft, {}, {trailing, VIEWPORT_SIZE.y});
  Place(content, "TrailingSpacer1", kTopLeft, kTopLeft, {}, {trailing, VIEWPORT_SIZE.y});

  auto& scroll = viewport.Add<ScrollView>();
  scroll.content = content.Get<RectTransform>();
  scroll.horizontal = true;
  scroll.vertical = false;
  scroll.inertia = true;
  scroll.scrollSensitivity = 80.0f;
  list._scrollRect = &scroll;
  list._subscriptions.push_back(
      scroll.onValueChanged.Subscribe([l = &list](Vec2 value) { l->OnScrollValueChanged(value); }));

  // The frame of the middle, where the entry under the detail panel stands.
  const Vec2 frameSize = CARD_SIZE - Vec2{8.0f, 8.0f};
  // The frame is a child of the viewport, not of the content, so it stays in the middle while the
  // cards slide under it. The sorting offset is there to lift it over the cards.
  UIImage& frame = Image(viewport, "SelectedFrame", kCentre, kCentre, {}, frameSize, kWhite, kCardRadius + 6.0f);
  frame.fillCenter = false;
  frame.outlineColor = palette::kGold;
  frame.outlineWidth = 5.0f;
  frame.sortingOffset = 4;
  frame.raycastTarget = false;
  frame.object().Get<RectTransform>()->ignoreLayout = true;

  const float arrowX = VIEWPORT_SIZE.x * 0.5f + 60.0f;
  list._previousButton = &ArrowButton(root, "Previous", {-arrowX, 0.0f}, "<");
  list._nextButton = &ArrowButton(root, "Next", {arrowX, -50.0f}, ">");
  list._afterNextButton = &ArrowButton(root, "AfterNext", {arrowX + 40.0f, 50.0f}, ">>");
  list._subscriptions.push_back(
      list._previousButton->onClick.Subscribe([l = &list] { l->OnMoveToPreviousButtonClick(); }));
  list._subscriptions.push_back(list._nextButton->onClick.Subscribe([l = &list] { l->OnMoveToNextButtonClick(); }));
  list._subscriptions.push_back(
      list._afterNextButton->onClick.Subscribe([l = &list] { l->OnMoveToAfterNextButtonClick(); }));

  // The list holds the three spacers as well as the cards, so n entries give n + 3 items.
  // NearestIndex relies on this count.
  for (SceneObject* child : content.children()) {
    if (auto* rect = child->Get<RectTransform>(); rect != nullptr && !rect->ignoreLayout) {
      list._mapEntryItems.push_back(rect);
    }
  }
  // Lays the row out at once, after the last child is added, so that the content has its real
  // width before Start sets a scroll position.
  layout.Layout();
  list.WantUpdate();
  return list;
}

void MapEntryListPanelUIController::Start() {
  // Only the point from which the opening move begins: the menu's DoStartup, which waits for the
  // end of a frame, then scrolls to the entry it has chosen.
  _scrollRect->SetHorizontalNormalizedPosition(START_POSITION);
  // The detail panel shows the entry there even when the row is too short to scroll.
  OnScrollValueChanged(_scrollRect->normalizedPosition());
}

int32_t MapEntryListPanelUIController::NearestIndex(float position, int32_t elementCount) {
  // Four less than the item count: three for the spacers and one because indices start at 0. With
  // 13 items there are 10 entries and the last index is 9; a position of 0.5 gives 4.5, which
  // rounds up to entry 5. With too few items the bound is 0, so the result is 0.
  const float last = static_cast<float>(std::max(0, elementCount - 4));
  return static_cast<int32_t>(std::lround(std::clamp(position * last, 0.0f, last)));
}

int32_t MapEntryListPanelUIController::NearestIndex() const {
  return NearestIndex(_scrollRect->horizontalNormalizedPosition(), ElementCount());
}

// Turns an index into the scroll view's 0 to 1 position: index 3 with a last index of 9 gives a
// third. A catalogue of one entry or none would divide by zero or less, so it gets 0.
float MapEntryListPanelUIController::IndexPosition(int32_t index) const {
  const int32_t last = LastIndex();
  return last <= 0 ? 0.0f : static_cast<float>(index) / static_cast<float>(last);
}

void MapEntryListPanelUIController::ForceScrollToSelectedIndex(int32_t index) {
  // The index is recorded as soon as the move starts, not when it arrives, so quick repeated
  // clicks on an arrow count from the destination: two clicks on Next from entry 3 lead to entry
  // 5.
  _currentSelectedIndex = index;
  const float to = IndexPosition(index);
  Tweens& t = tweens();
  // Only one move may drive the scroll position at a time; an older one left running would pull
  // towards its own target.
  t.KillTarget(_scrollRect);
  t.Start(_scrollRect, SCROLL_DURATION,
          [view = _scrollRect, to, from = 0.0f, started = false](float eased) mutable {
            // The starting position is read on the first step of the move rather than when it is
            // created, so any scrolling that happens in between does not cause a jump.
            if (!std::exchange(started, true)) from = view->horizontalNormalizedPosition();
            view->SetHorizontalNormalizedPosition(Lerp(from, to, eased));
          })
      .SetEase(Ease::OutBack)
      .SetRealTime();
}

void MapEntryListPanelUIController::ForceScrollToNearestIndex() { ForceScrollToSelectedIndex(NearestIndex()); }

// Runs on every scroll change and keeps the detail panel in step. With a last index of 9, a value
// of 0.35 becomes 3.15: entry 3 at a distance of 0.15. While the rounded index stays the same only
// the opacity changes; when it becomes another one, the panel is refilled for that entry.
void MapEntryListPanelUIController::OnScrollValueChanged(Vec2 value) {
  const float last = static_cast<float>(LastIndex());
  const float x = std::clamp(value.x * last, 0.0f, last);
  const int32_t index = static_cast<int32_t>(std::lround(x));
  if (index == _approximatedCorrespondingIndex) {
    _selectedMapEntryPanelUIController->UpdateOpacity(std::fabs(static_cast<float>(index) - x));
  } else {
    _approximatedCorrespondingIndex = index;
    _selectedMapEntryPanelUIController->UpdateValues(index);
  }
}

void MapEntryListPanelUIController::OnMoveToPreviousButtonClick() {
  // The arrows stop at the ends instead of wrapping round. Before anything is selected the index
  // is -1, and the lower bound turns this into entry 0.
  ForceScrollToSelectedIndex(std::max(0, _currentSelectedIndex - 1));
}

void MapEntryListPanelUIController::OnMoveToNextButtonClick() {
  ForceScrollToSelectedIndex(std::clamp(_currentSelectedIndex + 1, 0, LastIndex()));
}

void MapEntryListPanelUIController::OnMoveToAfterNextButtonClick() {
  // Two entries further, cut at the end of the row: from entry 8 with a last index of 9 it goes to
  // entry 9.
  ForceScrollToSelectedIndex(std::clamp(_currentSelectedIndex + 2, 0, LastIndex()));
}

// Reports null and locked while the player drags, while the row still moves faster than
// SNAP_VELOCITY, or before any selection, since it is then unclear which entry is meant. At rest
// it can return an entry that is locked, so callers must check both results; the difference lets
// OnPlayButtonClick shake the reason only for a real locked entry.
const MapEntryConfigSO* MapEntryListPanelUIController::GetPlayableMapEntry(bool& isLocked) const {
  if (_scrollRect->dragging() || std::fabs(_scrollRect->velocity().x) > SNAP_VELOCITY || _currentSelectedIndex == -1) {
    isLocked = true;
    return nullptr;
  }
  isLocked = _selectedMapEntryPanelUIController->IsLocked();
  return _catalogue != nullptr ? _catalogue->GetMapEntryConfigAtIndex(_currentSelectedIndex) : nullptr;
}

// Brings the row to rest on an entry in two ways: when the speed left by a drag has nearly died
// out, and a short while after the mouse wheel stops. Both end in ForceScrollToNearestIndex.
void MapEntryListPanelUIController::Update() {
  const float realTime = static_cast<float>(engine().time.unscaledTime);
  const EventSystem* events = EventSystem::current();
  const float wheel = events != nullptr && events->pointer != nullptr ? std::fabs(events->pointer->wheel) : 0.0f;
  const float speed = std::fabs(_scrollRect->velocity().x);
  if (_scrollRect->dragging()) tweens().KillTarget(_scrollRect);  // the player takes the carousel from a move
  // The speed must be strictly lower than in the frame before. A row at rest compares 0 with 0 and
  // fails, so the snap happens once as the movement dies out and not on every idle frame.
  if (!_scrollRect->dragging() && speed < std::fabs(_previousVelocity) && speed < SNAP_VELOCITY) {
    // The remaining inertia is dropped first, otherwise it would go on moving the content against
    // the snapping move.
    _scrollRect->StopMovement();
    ForceScrollToNearestIndex();
  } else {
    // Detects the frame in which the wheel goes from turning to still, and notes the time. If the
    // player turns it again, the next stop overwrites the time and the wait starts over.
    if (_previousMouseScrollMagnitude > 0.0f && wheel <= MOUSE_SCROLL_STILL) {
      _lastMouseScrollEndedAtTimeStamp = realTime;
    }
    if (_lastMouseScrollEndedAtTimeStamp > 0.0f &&
        realTime - _lastMouseScrollEndedAtTimeStamp > MOUSE_SCROLL_SNAP_DELAY) {
      ForceScrollToNearestIndex();
      // A time of 0 means that no snap is pending, so the snap runs once for each stop of the
      // wheel.
      _lastMouseScrollEndedAtTimeStamp = 0.0f;
    }
  }
  _previousMouseScrollMagnitude = wheel;
  // Read again instead of reusing the speed from above, because StopMovement may have changed the
  // velocity during this frame. Both previous values are stored last, once the comparisons with
  // them are done.
  _previousVelocity = _scrollRect->velocity().x;
}

// ---- Menu --------------------------------------------------------------------------------------

int32_t MenuUIController::ChooseStartingEntryIndex(const UserDataManager& userData,
                                                   const MapEntryConfigLibrarySO& catalogue) {
  // The selected entry of the session comes first, then the entry of the last map played, then
  // entry 0. A selected ID that the catalogue does not know falls back to entry 0 without looking
  // at the last map.
  int32_t index = -1;
  const std::string* selected = userData.GameSession_SelectedMapEntryID();
  if (selected != nullptr && !selected->empty()) {
    index = catalogue.GetMapEntryIndex(*selected);
  } else if (const MapModel* last = userData.GameSession_LastPlayedMap(); last != nullptr) {
    index = catalogue.TryToGetEntryIndexFromLastPlayedMapID(last->MapID());
  }
  if (index == -1) return 0;  // the fall-back stays on the first entry
  // A player who has finished the first milestone of entry 0 starts on entry 1. The fall-back
  // above returns before this test, so it is not moved on.
  if (index == 0 && userData.IsEntryFirstMilestonedMapCompleted(0)) return 1;
  return index;
}

void MenuUIController::PlayButtonSound() const {
  if (SoundManager* sound = Sound()) sound->PlayButtonSound();
}

void MenuUIController::PlayNegativeSound() const {
  if (SoundManager* sound = Sound()) sound->PlayNegativeSound();
}

// The context's own function is preferred to the global transition service. With neither, the call
// does nothing.
void MenuUIController::TransitionTo(const std::string& sceneName) {
  if (_context.transitionToScene) {
    _context.transitionToScene(sceneName);
  } else if (PersistenceManager::SceneTransition != nullptr) {
    PersistenceManager::SceneTransition->TransitionToScene(sceneName);
  }
}

void MenuUIController::Select(Selectable* selectable) { qm::Select(selectable); }

bool MenuUIController::DetailPanelIsSelected() const {
  const EventSystem* events = EventSystem::current();
  return events != nullptr && events->currentSelectedGameObject() == &_detail->SelectableObject().object();
}

// Shows the strikes from the sound manager's present state, so it has to be called again after
// each switch. Without a sound manager both strikes are hidden.
void MenuUIController::RefreshMarks() {
  SoundManager* sound = Sound();
  if (_musicOffImage != nullptr) _musicOffImage->SetActive(sound != nullptr && !sound->IsMusicOn());
  if (_soundOffImage != nullptr) _soundOffImage->SetActive(sound != nullptr && !sound->IsSoundOn());
}

void MenuUIController::Awake() {
  RefreshMarks();
  // Fullscreen and quit are offered on desktop only. This comes before the column is rearranged
  // below, which checks whether the quit button is still active.
  if (!_context.isDesktop) {
    if (_fullscreenButton != nullptr) _fullscreenButton->object().SetActive(false);
    if (_quitButton != nullptr) _quitButton->object().SetActive(false);
  }

  // The Map of the Moment panel in use, shown once it is unlocked.
  const MapEntryConfigLibrarySO* catalogue = CatalogueOf(_context);
  const bool halloween =
      catalogue != nullptr && catalogue->CalendarSpecialEvent() == CalendarSpecialEventTypeEnum::Halloween;
  _mapOfTheMomentPanel = halloween && _halloweenMapOfTheMomentPanel != nullptr ? _halloweenMapOfTheMomentPanel
                                                                               : _defaultMapOfTheMomentPanel;
  // Both variants are hidden first, so at most the one chosen above is visible afterwards, and
  // that one only if the player has unlocked the Map of the Moment.
  for (SceneObject* panel : {_defaultMapOfTheMomentPanel, _halloweenMapOfTheMomentPanel}) {
    if (panel != nullptr) panel->SetActive(false);
  }
  const bool unlocked = _context.userData != nullptr && _context.userData->HasUnlockedMapOfTheMoment();
  if (_mapOfTheMomentPanel != nullptr) _mapOfTheMomentPanel->SetActive(unlocked);
  if (unlocked) {
    NotificationManager* notifications =
        _context.notifications != nullptr ? _context.notifications : PersistenceManager::Notifications;
    if (notifications != nullptr && !notifications->IsInitialized()) notifications->Init();
    if (_mapOfTheMomentPanel != nullptr && _context.userData->GameData_ShouldNotifyNewMapOfTheMoment()) {
      PlayAnnouncement(*_mapOfTheMomentPanel);
    }
  }

  _moveHandling =
      _detail->OnMoveHandlingEvent.Subscribe([this](SelectedMapEntryPanelUIController*, AxisEventData& move) {
        if (move.moveDir == MoveDirection::Right) {
          // Right goes to the next entry. Left goes back one entry, but on the first one it leaves
          // the carousel for the left section, so navigation does not get stuck there.
          _mapEntryListPanelUIController->OnMoveToNextButtonClick();
        } else if (_mapEntryListPanelUIController->CurrentSelectedIndex() <= 0) {
          MoveSelectedToSectionLeft();
        } else {
          _mapEntryListPanelUIController->OnMoveToPreviousButtonClick();
        }
        move.Use();
      });

  MoveToSafeArea();

  StoreManager* store = _context.store != nullptr ? _context.store : PersistenceManager::Store;
  // The button is removed only when the store is signed in and says that it has no achievements; a
  // store that is not signed in yet leaves it in place.
  if (store != nullptr && store->IsAuthenticated() && !store->HasAchievements() && _achievementsButton != nullptr) {
    _achievementsButton->object().SetActive(false);
  }
  if (_achievementsButton == nullptr || !_achievementsButton->object().activeSelf()) {
    RectTransform* info = _infoButton != nullptr ? _infoButton->object().Get<RectTransform>() : nullptr;
    RectTransform* achievements =
        _achievementsButton != nullptr ? _achievementsButton->object().Get<RectTransform>() : nullptr;
    // With the achievements button gone, the buttons below it close the gap. Quit must move first,
    // because it takes the place that info still occupies: as built, info is at 810 and goes to
    // 698, and quit is at 922 and goes to 810. In the opposite order both would end up at 698.
    if (_quitButton != nullptr && _quitButton->object().activeSelf() && info != nullptr) {
      _quitButton->object().Get<RectTransform>()->SetAnchoredPosition(info->anchoredPosition);
    }
    if (info != nullptr && achievements != nullptr) info->SetAnchoredPosition(achievements->anchoredPosition);
  }
  WantUpdate();
}

void MenuUIController::PlayAnnouncement(SceneObject& panel) {
  // A badge pops in over the panel's corner and the panel pulses twice.
  _announcing = true;
  Tweens& tweens = engine().tweens;
  if (SceneObject* badge = panel.FindChild("NewBadge")) {
    badge->SetActive(true);
    // Starting at zero size keeps the badge unseen during its delay of 0.6 seconds. It is full
    // size at 1.0 second, while the panel's pulse begins at 0.9, so the two overlap slightly.
    badge->transform.localScale = {0.0f, 0.0f, 1.0f};
    TweenVec3(tweens, badge, &badge->transform.localScale, {1.0f, 1.0f, 1.0f}, 0.4f)
        .SetEase(Ease::OutBack)
        .SetDelay(0.6f)
        .SetRealTime();
  }
  PunchVec3(tweens, &panel, &panel.transform.localScale, {0.08f, 0.08f, 0.0f}, 0.8f, 4, 0.6f)
      .SetDelay(0.9f)
      .SetLoops(2, false)
      .SetRealTime()
      .OnComplete([this] { _announcing = false; });
}

void MenuUIController::MoveToSafeArea() {
  if (_buttonPanelTransform == nullptr) return;
  // The width is remembered on the first call only. Each call then adds the inset to that original
  // width, so repeated calls, or a changed inset, do not make the column grow step by step.
  if (!_hasAlreadyModeToSafeArea) {
    _originalButtonPanelWidth = _buttonPanelTransform->sizeDelta.x;
    _hasAlreadyModeToSafeArea = true;
  }
  // The left edge of the safe area serves as the inset; with no render context there is none and
  // the column keeps its original width.
  const float safeX = _context.render != nullptr ? _context.render->canvas.SafeRect(_context.render->viewport).x : 0.0f;
  _buttonPanelTransform->SetSizeDelta({_originalButtonPanelWidth + safeX, _buttonPanelTransform->sizeDelta.y});
}

void MenuUIController::Start() {
  engine().SetActiveScene(&scene());
  StartSequence(DoStartup());
}

Sequence MenuUIController::DoStartup() {
  // Waits for the end of the frame, so that the other components have started and the carousel is
  // in place before it is told to scroll.
  co_await EndOfFrame();
  UserDataManager* userData = _context.userData;
  const MapEntryConfigLibrarySO* catalogue = CatalogueOf(_context);
  // The session is reset before the starting entry is chosen, because the choice reads the
  // selected entry and the last map from that same session.
  if (userData != nullptr && userData->GameSession_HasQuitWhilePlaying()) {
    DebugHelper::LogError(
        "INVALID GameSession has been reset: HasQuitWhilePlaying is true, while starting the MapEntryMenu");
    userData->ResetGameSession();
  }
  const int32_t index =
      userData != nullptr && catalogue != nullptr ? ChooseStartingEntryIndex(*userData, *catalogue) : 0;
  _mapEntryListPanelUIController->ForceScrollToSelectedIndex(index);

  InputControlsHelper::SetAllMapsEnabled(false);
  InputControlsHelper::SetMapsEnabled(true, InputCategory::UI);
  Select(&_detail->SelectableObject());
  InputControlsHelper::SetAllMapsOfControllerTypeEnablement(ControllerType::Keyboard, false);
  // The menu is played from the keyboard alone too: its interface map comes back on, so that
  // the arrows, Return, Escape and the section keys keep working (every other map stays off).
  InputControlsHelper::SetMapsEnabled(true, InputCategory::UI);

  if (SoundManager* sound = Sound()) sound->FadeOutInMusic(sound->library().MenuMusic, true, 1.0f, 0.5f, 0.5f);
  // Set last: the click handlers and Update refuse input until the carousel, the input maps and
  // the first selection are ready.
  _listenToUserInput = true;
}

// Goes first to the Map of the Moment panel when it is visible, taking the first selectable under
// it that is enabled and interactable. If there is none, it falls back to the column's first
// button.
void MenuUIController::MoveSelectedToSectionLeft() {
  DebugHelper::Log("Move to Left");
  if (_mapOfTheMomentPanel != nullptr && _mapOfTheMomentPanel->activeInHierarchy()) {
    for (Selectable* s : Selectable::allSelectables()) {
      if (IsBelow(s->object(), *_mapOfTheMomentPanel) && s->IsActiveAndEnabled() && s->IsInteractable()) {
        Select(s);
        return;
      }
    }
  }
  Select(_leftSectionFirstSelectable);
}

void MenuUIController::Update() {
  if (!_listenToUserInput) return;
  if (InputControlsHelper::GetButtonDown(InputAction::UICancel)) {
    // Cancel works in steps: from anywhere else it returns to the detail panel, and from the
    // detail panel it goes to the quit button, or to the left section where that button is hidden.
    // It only moves the selection and does not quit.
    if (!DetailPanelIsSelected()) {
      Select(&_detail->SelectableObject());
    } else if (_quitButton != nullptr && _quitButton->object().activeInHierarchy()) {
      Select(_quitButton);
    } else {
      MoveSelectedToSectionLeft();
    }
  }
  if (InputControlsHelper::GetButtonDown(InputAction::UISectionRight)) Select(&_detail->SelectableObject());
  if (InputControlsHelper::GetButtonDown(InputAction::UIMenu) ||
      InputControlsHelper::GetButtonDown(InputAction::UISectionLeft)) {
    MoveSelectedToSectionLeft();
  }
  if (InputControlsHelper::GetButtonDown(InputAction::UIToggleSection)) {
    if (DetailPanelIsSelected()) {
      MoveSelectedToSectionLeft();
    } else {
      Select(&_detail->SelectableObject());
    }
  }
  if (_context.keyReleased && _context.keyReleased("Escape") && _context.quit) _context.quit();
}

void MenuUIController::OnPlayButtonClick() {
  if (!_listenToUserInput) {
    PlayNegativeSound();
    return;
  }
  bool isLocked = true;
  const MapEntryConfigSO* entry = _mapEntryListPanelUIController->GetPlayableMapEntry(isLocked);
  if (entry == nullptr || isLocked) {
    PlayNegativeSound();
    // A locked entry shakes its reason to show what is missing. A null entry means that the
    // carousel is still moving or has no selection, so there is no reason to point at and only the
    // sound plays.
    if (entry != nullptr) _detail->ShakeLockedReason();
    return;
  }
  // Not switched back on in this method: the menu is about to leave, and a second click during the
  // transition must not start another one.
  _listenToUserInput = false;
  UserDataManager* userData = _context.userData;
  if (userData != nullptr) {
    // The flag tells the two ways into the map entry scene apart: false here, true in
    // OnMapOfTheMomentButtonClick. It is written on both paths so that a value from an earlier
    // visit does not remain.
    userData->UpdateIsTransitioningToMapEntrySceneFromMotMMenu(false);
    userData->UpdateSelectedMapEntryID(entry->ID);
  }
  PlayButtonSound();
  const MapConfigSO* first = entry->GetFirstMilestonedMap();
  // With a single milestone there is nothing to choose, so the map entry scene is skipped;
  // "TUTO01" skips it whatever its number of milestones. The map is then recorded as selected
  // here. If the first milestone is missing, the map entry scene is used after all.
  if ((entry->MilestonedMaps.size() == 1 || entry->ID == "TUTO01") && first != nullptr) {
    if (userData != nullptr) userData->UpdateSelectedMapID(first->MapID);
    TransitionTo(first->MapID.ID == "TUTO" ? std::string("Intro") : first->SceneName);
  } else {
    TransitionTo("MapEntryScene");
  }
}

void MenuUIController::OnMapOfTheMomentButtonClick() {
  if (!_listenToUserInput) {
    PlayNegativeSound();
    return;
  }
  const MapEntryConfigLibrarySO* catalogue = CatalogueOf(_context);
  const std::string* motm = catalogue != nullptr ? catalogue->MapOfTheMomentEntryID() : nullptr;
  // Leaves before input is switched off, so the menu stays usable when the catalogue names no Map
  // of the Moment.
  if (motm == nullptr || motm->empty()) return;
  _listenToUserInput = false;
  if (UserDataManager* userData = _context.userData) {
    userData->UpdateIsTransitioningToMapEntrySceneFromMotMMenu(true);
    userData->UpdateSelectedMapEntryID(*motm);
    userData->UpdateGameData_HasLaunchedMapOfTheMoment();
  }
  PlayButtonSound();
  TransitionTo("MapEntryScene");
}

void MenuUIController::OnMusicButtonClick() {
  if (!_listenToUserInput) {
    PlayNegativeSound();
    return;
  }
  _listenToUserInput = false;
  PlayButtonSound();
  if (SoundManager* sound = Sound()) {
    // The state is flipped first; the strike and the test below then read the new state, so music
    // switched on resumes and music switched off pauses.
    sound->SetMusicOnOff(!sound->IsMusicOn());
    RefreshMarks();
    if (sound->IsMusicOn()) {
      sound->ResumeMusic(sound->library().MenuMusic);
    } else {
      sound->PauseMusic();
    }
  }
  _listenToUserInput = true;
}

void MenuUIController::OnSoundButtonClick() {
  if (!_listenToUserInput) {
    PlayNegativeSound();
    return;
  }
  _listenToUserInput = false;
  if (SoundManager* sound = Sound()) {
    // One click is heard in both directions: when switching off it plays before the change, when
    // switching on it plays after it. The strike is refreshed once the new state is set.
    if (sound->IsSoundOn()) sound->PlayButtonSound();
    sound->SetSoundOnOff(!sound->IsSoundOn());
    if (sound->IsSoundOn()) sound->PlayButtonSound();
    RefreshMarks();
  }
  _listenToUserInput = true;
}

void MenuUIController::OnFullscreenButtonClick() {
  if (!_listenToUserInput) {
    PlayNegativeSound();
    return;
  }
  _listenToUserInput = false;
  PlayButtonSound();
  // 1 stands for fullscreen, which is also assumed when nothing has been saved. The opposite value
  // is stored and flushed before the screen changes.
  const int32_t wasFullscreen = _context.preferences != nullptr ? _context.preferences->GetInt("IsFullscreen", 1) : 1;
  if (_context.preferences != nullptr) {
    _context.preferences->SetInt("IsFullscreen", wasFullscreen == 1 ? 0 : 1);
    _context.preferences->Flush();
  }
  if (_context.screenResolution && _context.setFullscreen) {
    const auto [width, height] = _context.screenResolution();
    if (wasFullscreen == 1) {
      // The window takes 80 percent of the screen in each direction, rounded down to whole pixels:
      // 1920 by 1080 gives 1536 by 864, and 1366 by 768 gives 1092 by 614.
      _context.setFullscreen(false, static_cast<int>(std::floor(static_cast<double>(width) * 0.8)),
                             static_cast<int>(std::floor(static_cast<double>(height) * 0.8)));
    } else {
      _context.setFullscreen(true, width, height);
    }
  }
  _listenToUserInput = true;
}

void MenuUIController::OnAchievementsButtonClick() {
  if (!_listenToUserInput) return;
  PlayButtonSound();
  // As with the store and the notifications, a service given by the context replaces the global
  // one, and the call is skipped when there is neither. Input stays on, since this does not change
  // the scene.
  AchievementManager* achievements =
      _context.achievements != nullptr ? _context.achievements : PersistenceManager::Achievements;
  if (achievements != nullptr) achievements->DisplayNativeUI();
}

void MenuUIController::OnInfoButtonClick() {
  if (!_listenToUserInput) {
    PlayNegativeSound();
    return;
  }
  PlayButtonSound();
  TransitionTo("Credits");
}

void MenuUIController::OnLanguageButtonClick() {
  if (!_listenToUserInput) {
    PlayNegativeSound();
    return;
  }
  PlayButtonSound();
  TransitionTo("LanguageSelectionScene");
}

void MenuUIController::OnQuitButtonClick() {
  if (!_listenToUserInput) {
    PlayNegativeSound();
    return;
  }
  _listenToUserInput = false;
  PlayButtonSound();
  if (_context.quit) _context.quit();
  DebugHelper::Log("User pressed quit button", true);
}

void MenuUIController::OnDestroy() {
  // The handlers capture pointers to this controller, so their subscriptions are dropped with it;
  // a later event must not call into a destroyed object.
  _moveHandling = {};
  _clicks.clear();
}

// ---- Building the scene ------------------------------------------------------------------------

namespace {

// A Map of the Moment panel: its vignette, its title and a button that opens it, with the badge
// of its announcement (hidden until announced).
SceneObject& MapOfTheMomentPanel(SceneObject& column, std::string name, const MenusContext& context, Color fill,
                                 Color accent, const std::string& title, std::string vignette, MenuUIController& menu,
                                 std::vector<Subscription>& clicks) {
  UIImage& card = Image(column, std::move(name), {1.0f, 0.0f}, {0.5f, 0.0f},
                        {-MenuUIController::LEFT_COLUMN_WIDTH * 0.5f, 24.0f}, {200.0f, 196.0f}, fill, kCardRadius);
  SceneObject& root = card.object();
  UIImage& picture =
      Image(root, "Vignette", {0.5f, 0.0f}, {0.5f, 0.0f}, {0.0f, 12.0f}, {176.0f, 116.0f}, kWhite, 12.0f);
  picture.sprite = std::move(vignette);
  picture.raycastTarget = false;
  // The title takes two lines rather than spill past the card (and the screen's left edge).
  SceneObject& titleObject =
      panel_build::Place(root, "Title", {0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, -4.0f}, {184.0f, 60.0f});
  auto& label = titleObject.Add<WrappedLabel>();
  label.style.size = 21.0f;
  label.style.color = palette::kPaper;
  label.style.align = TextAlign::Center;
  label.style.bold = true;
  label.lineSpacing = 1.15f;
  label.text = title;
  // The button is a transparent layer stretched over the card, so a click on the picture or on the
  // title opens the map alike.
  SceneObject& hit = Stretch(root, "Button");
  UIImage& hitImage = hit.Add<UIImage>();
  hitImage.color = Color{1.0f, 1.0f, 1.0f, 0.0f};
  hit.Add<UISelectionVisualizer>()._visualizerTemplate = BuildFocusHighlight;
  auto& button = hit.Add<UIButton>();
  button.targetGraphic = &hitImage;
  button.transition = Selectable::Transition::None;
  // The subscription goes into the caller's list, which is handed to the controller at the end of
  // the build. Both variants of the panel call the same handler.
  clicks.push_back(button.onClick.Subscribe([m = &menu] { m->OnMapOfTheMomentButtonClick(); }));
  // PlayAnnouncement finds the badge by this name among the panel's children; under another name
  // the panel would still pulse, but the badge would stay hidden.
  UIImage& badge = Image(root, "NewBadge", {1.0f, 0.0f}, kCentre, {-10.0f, 10.0f}, {84.0f, 40.0f}, accent, 20.0f);
  badge.raycastTarget = false;
  UILabel& badgeText = Label(badge.object(), "Text", kCentre, kCentre, {}, {84.0f, 40.0f}, 22.0f, palette::kInk,
                             TextAlign::Center, true);
  badgeText.style.valign = TextVAlign::Middle;
  badgeText.text = context.panels.Translate("menus/menu_motm_new");
  badge.object().SetActive(false);
  return root;
}

}  // namespace

void BuildMenuScene(Scene& scene, const MenusContext& context) {
  auto& events = scene.CreateObject("EventSystem").Add<EventSystem>(context.pointer, context.render);
  UseGameNavigationInput(events);

  SceneObject& root = scene.CreateObject("MenuCanvas");
  // The canvas stays inactive while it is built, so the controller does not awake before its
  // panels, buttons and subscriptions are in place. Anything its Awake reads has to be set before
  // the activation at the end.
  root.SetActive(false);
  root.Add<UICanvas>(context.render);
  UIImage& background = Stretch(root, "Background").Add<UIImage>();
  background.color = palette::kNight;
  background.gradient = true;
  background.gradientEnd = palette::kInk;
  background.raycastTarget = false;

  auto& menu = root.Add<MenuUIController>(context);
  std::vector<Subscription> clicks;
  // The outer function holds the list by reference and is used only during the build. The inner
  // one is kept by the button for longer, so it copies the menu pointer and the handler instead of
  // referring to local variables.
  auto on = [&clicks, m = &menu](UIButton& button, void (MenuUIController::*handler)()) {
    clicks.push_back(button.onClick.Subscribe([m, handler] { (m->*handler)(); }));
  };

  // The main area right of the column: the carousel, the detail panel and the play button.
  SceneObject& main = Stretch(root, "Main");
  main.Get<RectTransform>()->fitToSafeArea = true;
  // The left margin equals the column's width, so the main area is centred in the space beside the
  // column and not on the whole screen.
  main.Get<RectTransform>()->SetStretch(MenuUIController::LEFT_COLUMN_WIDTH, 0.0f, 0.0f, 0.0f);
  UILabel& heading = Label(main, "Heading", {0.5f, 0.0f}, {0.5f, 0.0f}, {0.0f, 30.0f}, {1200.0f, 64.0f}, 46.0f,
                           palette::kPaper, TextAlign::Center, true);
  heading.style.valign = TextVAlign::Middle;
  heading.text = context.panels.Translate("menus/menu_title");
  SelectedMapEntryPanelUIController& detail = SelectedMapEntryPanelUIController::Create(main, context);
  MapEntryListPanelUIController& list = MapEntryListPanelUIController::Create(main, context, detail);
  menu._detail = &detail;
  menu._mapEntryListPanelUIController = &list;
  UIButton& play = TextButton(main, "PlayButton", {0.5f, 1.0f}, {0.0f, -96.0f}, {420.0f, 100.0f},
                              context.panels.Translate("menus/menu_play"), palette::kTeal);
  menu._playButton = &play;
  on(play, &MenuUIController::OnPlayButtonClick);
  // Submitting the card does the same as the play button. The cast is valid because the detail
  // panel's Create stores a UIButton as its selectable; it has to change if that element becomes
  // another kind.
  on(static_cast<UIButton&>(detail.SelectableObject()), &MenuUIController::OnPlayButtonClick);

  // The left column, stretched over the height, widened for the safe area's left inset.
  UIImage& column = Image(root, "ButtonPanel", {0.0f, 0.0f}, {0.0f, 0.0f}, {},
                          {MenuUIController::LEFT_COLUMN_WIDTH, 0.0f}, palette::kInk);
  column.raycastTarget = false;
  RectTransform& columnRect = *column.object().Get<RectTransform>();
  // Anchoring from the top to the bottom edge gives the column the full height, which is why its
  // own height above is 0. The anchor is written directly, so Apply follows to put it into effect.
  columnRect.anchorMax = {0.0f, 1.0f};
  columnRect.Apply();
  menu._buttonPanelTransform = &columnRect;
  SceneObject& c = column.object();

  menu._defaultMapOfTheMomentPanel =
      &MapOfTheMomentPanel(c, "MapOfTheMomentPanel", context, palette::kSlate, palette::kGold,
                           context.panels.Translate("menus/menu_motm"), "vignette_motm", menu, clicks);
  menu._halloweenMapOfTheMomentPanel = &MapOfTheMomentPanel(
      c, "HalloweenMapOfTheMomentPanel", context, Color{0.29f, 0.18f, 0.36f, 1.0f}, palette::kApricot,
      context.panels.Translate("menus/menu_motm_halloween"), "vignette_motm_halloween", menu, clicks);

  // The Map of the Moment panel ends at 24 + 196 = 220, so the buttons start just under it. The
  // seventh is at 250 + 6 x 112 = 922 and, being 96 high, ends at 1018, inside the reference
  // height of 1080.
  constexpr float kTop = 250.0f;
  constexpr float kStep = 112.0f;
  UIButton& language = ColumnButton(c, "LanguageButton", kTop);
  TileLabel(language.object(), "Aa", 40.0f);
  UIButton& music = ColumnButton(c, "MusicButton", kTop + kStep);
  TileLabel(music.object(), "\xE2\x99\xAA", 52.0f);  // a note
  menu._musicOffImage = &OffMark(music.object());
  UIButton& sound = ColumnButton(c, "SoundButton", kTop + kStep * 2.0f);
  Glyph(sound.object(), "Speaker", kCentre, {}, {52.0f, 52.0f}, PanelGlyphKind::PlayNight, palette::kPaper);
  menu._soundOffImage = &OffMark(sound.object());
  UIButton& fullscreen = ColumnButton(c, "FullscreenButton", kTop + kStep * 3.0f);
  UIImage& frame = Image(fullscreen.object(), "Frame", kCentre, kCentre, {}, {52.0f, 40.0f}, kWhite, 6.0f);
  frame.fillCenter = false;
  frame.outlineWidth = 6.0f;
  frame.outlineColor = palette::kPaper;
  frame.raycastTarget = false;
  UIButton& achievements = ColumnButton(c, "AchievementsButton", kTop + kStep * 4.0f);
  menu._achievementsImage =
      &Glyph(achievements.object(), "Trophy", kCentre, {}, {52.0f, 52.0f}, PanelGlyphKind::Star, palette::kGold)
           .object();
  UIButton& info = ColumnButton(c, "InfoButton", kTop + kStep * 5.0f);
  TileLabel(info.object(), "i", 52.0f);
  UIButton& quit = ColumnButton(c, "QuitButton", kTop + kStep * 6.0f);
  TileLabel(quit.object(), "\xC3\x97", 56.0f);  // a cross
  quit.object().Get<UIImage>()->color = Color{0.45f, 0.22f, 0.24f, 1.0f};

  menu._languageButton = &language;
  menu._musicButton = &music;
  menu._soundButton = &sound;
  menu._fullscreenButton = &fullscreen;
  menu._achievementsButton = &achievements;
  menu._infoButton = &info;
  menu._quitButton = &quit;
  // Language is the fall-back for moves to the left section because nothing in the controller
  // hides it, unlike the fullscreen, achievements and quit buttons.
  menu._leftSectionFirstSelectable = &language;
  on(language, &MenuUIController::OnLanguageButtonClick);
  on(music, &MenuUIController::OnMusicButtonClick);
  on(sound, &MenuUIController::OnSoundButtonClick);
  on(fullscreen, &MenuUIController::OnFullscreenButtonClick);
  on(achievements, &MenuUIController::OnAchievementsButtonClick);
  on(info, &MenuUIController::OnInfoButtonClick);
  on(quit, &MenuUIController::OnQuitButtonClick);

  // The controller's references are all set: it reads them as it awakes.
  root.Get<MenuUIController>()->_clicks = std::move(clicks);
  root.SetActive(true);
}

}  // namespace qm
