// The map entry scene: the milestone panels with their gauges, marks and looks, the scene's
// controller (set-up, unlocking, selection, buttons, listening delays, leaderboard panel, way
// back) and BuildMapEntryScene, which lays the scene out.
//
// Contents:
//   Looks
//   Completion gauge and completed mark
//   Milestone panel
//   Scene controller
//   Building the scene

#include "ui/menus/map_entry_scene.h"

#include <algorithm>
#include <cmath>

#include "config/catalogue.h"
#include "engine/runtime/engine.h"
#include "engine/runtime/localisation.h"
#include "engine/runtime/log.h"
#include "input/input_controls_helper.h"
#include "persistence/user_data.h"
#include "presentation/sound_manager.h"
#include "presentation/sprites.h"
#include "services/leaderboard_manager.h"
#include "services/registries.h"
#include "services/scene_transition.h"
#include "simulation/data_helper.h"
#include "ui/kit/buttons.h"
#include "ui/menus/leaderboard_panels.h"
#include "ui/menus/map_descriptions.h"

namespace qm {
namespace {

using namespace panel_build;

// Anchors and pivots are fractions of a rectangle with y running downwards: kTop is the middle of
// the top edge, and {0.5f, 1.0f}, used further down, the middle of the bottom edge. Positions are
// offsets from the anchor, so an element held to the bottom edge has a negative y.
constexpr Vec2 kCentre{0.5f, 0.5f};
constexpr Vec2 kTop{0.5f, 0.0f};
constexpr Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};
constexpr Color kPanelFill = palette::kNight;
constexpr size_t kMinimumSlots = 4;
// Used twice: as the spacing of the row's layout group and in FitMilestonesRow's sum of the row's
// width. The two must agree, or the row is scaled for a width it does not have.
constexpr float kPanelSpacing = 24.0f;
// Both the place of the row under the safe area's top and the height FitMilestonesRow takes off
// for the title and the description.
constexpr float kRowTop = 200.0f;
constexpr float kRowWidth = 1840.0f;  // the row's own rectangle; the panels are centred in it
constexpr float kSideMargin = 40.0f;
constexpr float kBottomRoom = 110.0f;  // under the row: the locked milestone's message

// "{0}" in a translated line replaced by a value.
std::string Format(std::string line, const std::string& value) {
  // Replaces the first placeholder only: "Goal {0}" with "2" gives "Goal 2". A translation without
  // the placeholder comes back unchanged, so the value is then simply not shown.
  const size_t at = line.find("{0}");
  if (at != std::string::npos) line.replace(at, 3, value);
  return line;
}

// One look of an animated button: a block over the whole button (its pictures take no pointer).
SceneObject& Look(SceneObject& parent, std::string name) { return Stretch(parent, std::move(name)); }

UIImage& Fill(SceneObject& look, Color color, float cornerRadius) {
  UIImage& fill = look.Add<UIImage>();
  fill.color = color;
  fill.cornerRadius = cornerRadius;
  fill.raycastTarget = false;
  return fill;
}

// `position` is the centre of the text's box, measured from the middle of the parent's top edge: y
// 46 with a height of 44 covers 24 to 68.
UILabel& Caption(SceneObject& parent, std::string name, Vec2 position, Vec2 size, float fontSize, Color color,
                 bool bold = false) {
  UILabel& label =
      Label(parent, std::move(name), kTop, kCentre, position, size, fontSize, color, TextAlign::Center, bold);
  label.style.valign = TextVAlign::Middle;
  return label;
}

// A padlock of plain shapes centred at `position` of the parent's middle.
void Padlock(SceneObject& parent, Vec2 position, Color color) {
  // The shackle covers 0 to 34 of the 52 units of height and the body, held to the bottom, 20 to
  // 52. They overlap by 14, and the body is added later so that it covers the shackle's lower end.
  SceneObject& lock = Place(parent, "Padlock", kCentre, kCentre, position, {44.0f, 52.0f});
  UIImage& shackle = Image(lock, "Shackle", kTop, kTop, {0.0f, 0.0f}, {28.0f, 34.0f}, kWhite, 14.0f);
  shackle.fillCenter = false;
  shackle.outlineWidth = 6.0f;
  shackle.outlineColor = color;
  shackle.raycastTarget = false;
  UIImage& body = Image(lock, "Body", {0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, 0.0f}, {44.0f, 32.0f}, color, 6.0f);
  body.raycastTarget = false;
  UIImage& hole = Image(body.object(), "Keyhole", kCentre, kCentre, {0.0f, 0.0f}, {8.0f, 14.0f}, palette::kSlate, 4.0f);
  hole.raycastTarget = false;
}

// Three steps of a podium centred in the parent.
void Podium(SceneObject& parent, Color color) {
  const float heights[] = {22.0f, 34.0f, 14.0f};
  const float xs[] = {-14.0f, 0.0f, 14.0f};
  for (int i = 0; i < 3; ++i) {
    UIImage& step = Image(parent, "Step_" + std::to_string(i + 1), kCentre, {0.5f, 1.0f}, {xs[i], 17.0f},
                          {13.0f, heights[i]}, color, 2.0f);
    step.raycastTarget = false;
  }
}

// The keyboard and controller highlight and the button itself on a picture.
ExtendedButton& MakeButton(UIImage& picture) {
  // The button is put on the picture's own object, so switching that object on or off shows or
  // hides picture and button together. SetupLeaderboard and UpdateValues do this through
  // LBButton().object().
  SceneObject& o = picture.object();
  o.Add<UISelectionVisualizer>()._visualizerTemplate = BuildFocusHighlight;
  auto& button = o.Add<ExtendedButton>();
  button.targetGraphic = &picture;
  return button;
}

}  // namespace

// ---- Looks -------------------------------------------------------------------------------------

void EntryMapButtonAnimator::AddState(std::string name, SceneObject& look) {
  // Keeps a plain pointer to the look, which must live as long as the animator. The look is hidden
  // on being added, so a state has to be played after the last AddState for anything to show.
  _states.emplace_back(std::move(name), &look);
  look.SetActive(false);
}

// Shows the look registered under exactly this name and hides the others. A name that was not
// added hides them all, though it is still recorded as the current state.
void EntryMapButtonAnimator::Play(std::string_view state) {
  _currentState = std::string(state);
  for (auto& [name, look] : _states) look->SetActive(name == state);
}

// ---- Completion gauge and completed mark ---------------------------------------------------------

SavedMapCompletionPanelUIController& SavedMapCompletionPanelUIController::Create(SceneObject& parent,
                                                                                 const PanelContext& /*context*/) {
  // Takes the same spot as the completed mark, both centred 390 below the panel's top.
  // UpdateValues therefore hides both before it shows at most one of them.
  SceneObject& root = Place(parent, "CompletionPanel", kTop, kCentre, {0.0f, 390.0f}, {150.0f, 150.0f});
  auto& panel = root.Add<SavedMapCompletionPanelUIController>();
  SceneObject& gauge = Stretch(root, "Gauge");
  panel._gaugeImage = &gauge.Add<RingGaugeGraphic>();
  panel._gaugeImage->color = palette::kTeal;
  panel._gaugeImage->thickness = 14.0f;
  panel._gaugeImage->raycastTarget = false;
  panel._gaugeImage->SetPercent(0.0f);
  panel._percentTextField =
      &Label(root, "Percent", kCentre, kCentre, {}, {150.0f, 60.0f}, 40.0f, palette::kPaper, TextAlign::Center, true);
  panel._percentTextField->style.valign = TextVAlign::Middle;
  root.SetActive(false);
  return panel;
}

// `percent` is a fraction of the goal, 0.75 for three quarters, although the text shows it out of
// 100. Until the frame ends the gauge and the text keep their former values; Hide can still stop
// the sequence during that wait.
Sequence SavedMapCompletionPanelUIController::DoShow(float percent) {
  object().SetActive(true);
  // The gauge is filled once the frame's layout has given it its rectangle.
  co_await EndOfFrame();
  _gaugeImage->SetPercent(percent);
  // Rounded down, so an unfinished goal does not read as complete: 0.996 gives "99%", where
  // rounding to the nearest would give "100%".
  const auto shown = static_cast<int64_t>(std::floor(static_cast<double>(percent) * 100.0));
  _percentTextField->text = std::to_string(shown) + "%";
}

// Stops a DoShow that is still waiting for the end of the frame; otherwise it would write the
// figures of the previous fill over those of a newer one.
void SavedMapCompletionPanelUIController::Hide() {
  StopAllSequences();
  object().SetActive(false);
}

SavedMapCompletedPanelUIController& SavedMapCompletedPanelUIController::Create(SceneObject& parent,
                                                                               const PanelContext& context) {
  SceneObject& root = Place(parent, "CompletedPanel", kTop, kCentre, {0.0f, 390.0f}, {300.0f, 150.0f});
  auto& panel = root.Add<SavedMapCompletedPanelUIController>();
  UIImage& disc = Image(root, "Disc", kTop, kTop, {0.0f, 0.0f}, {96.0f, 96.0f}, palette::kGold, 48.0f);
  disc.raycastTarget = false;
  Glyph(disc.object(), "Star", kCentre, {}, {64.0f, 64.0f}, PanelGlyphKind::Star, palette::kInk).raycastTarget = false;
  Caption(root, "Text", {0.0f, 124.0f}, {300.0f, 40.0f}, 30.0f, palette::kPaper, true).text =
      context.Translate("menus/entry_completed");
  root.SetActive(false);
  return panel;
}

// Plain switching is enough here: unlike the gauge, the mark has nothing that depends on the
// milestone or on the frame's layout.
void SavedMapCompletedPanelUIController::Show() { object().SetActive(true); }
void SavedMapCompletedPanelUIController::Hide() { object().SetActive(false); }

// ---- Milestone panel ---------------------------------------------------------------------------

EntryMapPanelUIController& EntryMapPanelUIController::Create(SceneObject& parent, const PanelContext& context,
                                                             std::string name, const std::string& caption) {
  // Builds the panel's whole tree once and leaves it in the locked look, without results. It shows
  // a milestone only after UpdateValues, and SetServices has to come before that. The pointers
  // kept in the panel refer to components of this tree, so they last as long as the panel's
  // object.
  SceneObject& root = parent.CreateChild(std::move(name));
  auto& rect = root.Add<RectTransform>();
  rect.SetSize(kSize);
  auto& panel = root.Add<EntryMapPanelUIController>();
  // Kept by address, so the settings must outlive the panel; CompletedColor reads them anew at
  // each call.
  panel._settings = &context.Settings();
  panel._bg = &root.Add<UIImage>();
  panel._bg->color = kPanelFill;
  panel._bg->cornerRadius = 32.0f;
  panel._bg->raycastTarget = false;

  panel._captionText = &Caption(root, "Caption", {0.0f, 46.0f}, {kSize.x - 20.0f, 44.0f}, 30.0f, palette::kMist, true);
  panel._captionText->text = caption;

  // Days: the number large, its unit below.
  panel._totalDaysText = &Caption(root, "TotalDays", {0.0f, 118.0f}, {kSize.x, 80.0f}, 76.0f, palette::kPaper, true);
  panel._daysCaptionText = &Caption(root, "DaysCaption", {0.0f, 172.0f}, {kSize.x, 36.0f}, 28.0f, palette::kMist);
  // Both forms are translated here because the panel does not keep the context. UpdateValues only
  // picks between the two stored words by the number of days.
  panel._dayWord = context.Translate("menus/entry_day");
  panel._daysWord = context.Translate("menus/entry_days");
  panel._daysCaptionText->text = panel._daysWord;

  // The money goal.
  panel._moneyGoalPanel = &Place(root, "MoneyGoalPanel", kTop, kTop, {0.0f, 206.0f}, {kSize.x, 100.0f});
  Caption(*panel._moneyGoalPanel, "Caption", {0.0f, 22.0f}, {kSize.x, 36.0f}, 26.0f, palette::kMist).text =
      context.Translate("menus/entry_goal");
  Glyph(*panel._moneyGoalPanel, "Coin", kTop, {-110.0f, 66.0f}, {36.0f, 36.0f}, PanelGlyphKind::Coin, palette::kGold)
      .raycastTarget = false;
  panel._totalMoneyText = &Caption(*panel._moneyGoalPanel, "TotalMoney", {10.0f, 66.0f}, {kSize.x - 80.0f, 52.0f},
                                   44.0f, palette::kGold, true);

  panel._completionPanelUIController = &SavedMapCompletionPanelUIController::Create(root, context);
  panel._completedPanelUIController = &SavedMapCompletedPanelUIController::Create(root, context);

  // The best score.
  panel._bestScorePanel = &Place(root, "BestScorePanel", kTop, kCentre, {0.0f, 500.0f}, {kSize.x - 30.0f, 50.0f});
  Glyph(*panel._bestScorePanel, "Star", {0.0f, 0.5f}, {28.0f, 0.0f}, {34.0f, 34.0f}, PanelGlyphKind::Star,
        palette::kGold)
      .raycastTarget = false;
  Label(*panel._bestScorePanel, "Caption", {0.0f, 0.5f}, {0.0f, 0.5f}, {54.0f, 0.0f}, {110.0f, 50.0f}, 24.0f,
        palette::kMist, TextAlign::Left)
      .text = context.Translate("menus/entry_best");
  panel._bestScoreText = &Label(*panel._bestScorePanel, "BestScore", {1.0f, 0.5f}, {1.0f, 0.5f}, {-8.0f, 0.0f},
                                {150.0f, 50.0f}, 34.0f, palette::kGold, TextAlign::Right, true);
  panel._bestScorePanel->SetActive(false);

  // The leaderboard: the player's rank and the button that opens the ranking.
  panel._podiumPanel = &Place(root, "PodiumPanel", kTop, kCentre, {0.0f, 562.0f}, {kSize.x - 30.0f, 64.0f});
  Label(*panel._podiumPanel, "Caption", {0.0f, 0.5f}, {0.0f, 0.5f}, {16.0f, 0.0f}, {100.0f, 50.0f}, 24.0f,
        palette::kMist, TextAlign::Left)
      .text = context.Translate("menus/entry_rank");
  panel._lbRankText = &Label(*panel._podiumPanel, "Rank", {0.0f, 0.5f}, {0.0f, 0.5f}, {116.0f, 0.0f}, {100.0f, 50.0f},
                             34.0f, palette::kPaper, TextAlign::Left, true);
  panel._lbRankText->text = "-";
  panel._podiumPanel->SetActive(false);

  // The button is a child of the panel, not of the podium block whose right part it covers. The
  // two are therefore switched on and off separately, in SetupLeaderboard and in UpdateValues.
  UIImage& lbPicture = Image(root, "LBButton", kTop, kCentre, {100.0f, 562.0f}, {72.0f, 72.0f}, palette::kSlate, 36.0f);
  panel._lbButton = &MakeButton(lbPicture);
  SceneObject& lbAnimated = Stretch(lbPicture.object(), "Animated");
  panel._lbButtonAnimator = &lbAnimated.Add<EntryMapButtonAnimator>();
  SceneObject& lbLook = Look(lbAnimated, "LB");
  Podium(lbLook, palette::kGold);
  SceneObject& noConnectionLook = Look(lbAnimated, "NoConnection");
  Glyph(noConnectionLook, "Glyph", kCentre, {}, {44.0f, 44.0f}, PanelGlyphKind::NoConnection, palette::kCoral)
      .raycastTarget = false;
  panel._lbButtonAnimator->AddState(std::string(LB_BUTTON_LB_ANIMATION), lbLook);
  panel._lbButtonAnimator->AddState(std::string(LB_BUTTON_NO_CONNECTION_ANIMATION), noConnectionLook);
  // Played after both looks are added, since AddState hides whatever it is given.
  panel._lbButtonAnimator->Play(LB_BUTTON_LB_ANIMATION);
  lbPicture.object().SetActive(false);

  // The play button: its animated child holds one look per state.
  UIImage& playPicture =
      Image(root, "PlayButton", {0.5f, 1.0f}, kCentre, {0.0f, -62.0f}, {260.0f, 88.0f}, palette::kInk, 44.0f);
  ExtendedButton& playButton = MakeButton(playPicture);
  panel._playButton = &playButton;
  SceneObject& animated = Stretch(playPicture.object(), "Animated");
  panel._playButtonAnimator = &animated.Add<EntryMapButtonAnimator>();
  const std::string play = context.Translate("menus/entry_play");
  // The playable look and the leaderboard look differ only in name and fill. Capturing by
  // reference is enough, as the lambda is not used after Create returns.
  auto playLook = [&](std::string lookName, Color fill) -> SceneObject& {
    SceneObject& look = Look(animated, std::move(lookName));
    Fill(look, fill, 44.0f);
    Glyph(look, "Triangle", {0.0f, 0.5f}, {58.0f, 0.0f}, {34.0f, 34.0f}, PanelGlyphKind::PlayNight, palette::kInk)
        .raycastTarget = false;
    UILabel& text = Label(look, "Text", kCentre, kCentre, {22.0f, 0.0f}, {170.0f, 88.0f}, 36.0f, palette::kInk,
                          TextAlign::Center, true);
    text.style.valign = TextVAlign::Middle;
    text.text = play;
    return look;
  };
  SceneObject& playableLook = playLook("Play", palette::kTeal);
  SceneObject& lbPlayableLook = playLook("PlayLB", palette::kGold);
  SceneObject& lockedLook = Look(animated, "Locked");
  Fill(lockedLook, palette::kSlate, 44.0f);
  Padlock(lockedLook, {0.0f, 0.0f}, palette::kMist);
  // The state chosen in UpdateValues decides the look: teal for a plain playable milestone, the
  // padlock for a locked one, gold once SetupLeaderboard has run.
  panel._playButtonAnimator->AddState(std::string(PLAY_ANIMATION), playableLook);
  panel._playButtonAnimator->AddState(std::string(LOCKED_ANIMATION), lockedLook);
  panel._playButtonAnimator->AddState(std::string(LB_ANIMATION), lbPlayableLook);
  panel._playButtonAnimator->Play(LOCKED_ANIMATION);

  // A locked milestone answers with the negative sound alone.
  playButton.playButtonSound = [p = &panel, sound = context.Sound()] {
    // The lock is read at the moment of the press, through the panel's pointer, because
    // UpdateValues sets it after the button is built and may change it at a later fill.
    if (sound != nullptr && !p->MapIsLocked) sound->PlayButtonSound();
  };
  return panel;
}

// Neither service is owned, and both may be null. Without user data the best result counts as 0;
// without leaderboards UpdateValues finds no board to ask, so GetUserScore goes straight to its
// no-connection look.
void EntryMapPanelUIController::SetServices(const UserDataManager* userData, LeaderboardManager* leaderboards) {
  _userData = userData;
  _leaderboards = leaderboards;
}

Color EntryMapPanelUIController::CompletedColor() const {
  return _settings != nullptr ? _settings->EntryMapCompleted_BGColor : palette::kTeal;
}

// Lasts until the next UpdateValues, which puts the plain fill back first.
void EntryMapPanelUIController::MarkCompletedBackground() { _bg->color = CompletedColor(); }

void EntryMapPanelUIController::ShowBestScore(int64_t score) {
  _bestScoreText->text = DataHelper::FormatMoney(score);
  _bestScorePanel->SetActive(true);
}

// Prepares the panel for a score that is still to come: the rank stays "-" until GetUserScore
// replaces it. It plays the gold look over whatever the play button showed, so UpdateValues calls
// it only after the lock has been ruled out.
void EntryMapPanelUIController::SetupLeaderboard() {
  _playButtonAnimator->Play(LB_ANIMATION);
  _lbRankText->text = "-";
  _podiumPanel->SetActive(true);
  _lbButton->object().SetActive(true);
}

// Works in three steps: clear what an earlier fill left, work out the lock and the best local
// result, then pick the look by money goal, lock and leaderboard. SetupFromConfig reads
// MapHasAlreadyBeenFinished right after the call to unlock the next milestone, so it is settled
// here from local results; the server's answer arrives later and does not change it.
void EntryMapPanelUIController::UpdateValues(bool previousMapHasAlreadyBeenFinished, const std::string& entryID,
                                             const MapConfigSO& mapConfig) {
  // Marks every earlier score request as outdated. GetUserScore compares this number after its
  // wait, so an answer meant for a previous fill is dropped even if its sequence resumes.
  ++_scoreRun;
  StopAllSequences();
  // Each fill starts from the panel of a milestone without results.
  _bg->color = kPanelFill;
  _bestScorePanel->SetActive(false);
  _podiumPanel->SetActive(false);
  _lbButton->object().SetActive(false);
  _lbButtonAnimator->Play(LB_BUTTON_LB_ANIMATION);
  _completionPanelUIController->Hide();
  _completedPanelUIController->Hide();
  // The locked branches below return without touching this again, so a locked milestone counts as
  // unfinished even when it has stored results.
  MapHasAlreadyBeenFinished = false;

  _totalDaysText->text = std::to_string(mapConfig.TotalDaysGoal());
  _daysCaptionText->text = mapConfig.TotalDaysGoal() == 1 ? _dayWord : _daysWord;
  // The lock depends on the caller's word alone. SetupFromConfig passes true for the first
  // milestone and for the Map of the Moment, which are therefore open from the start.
  MapIsLocked = !previousMapHasAlreadyBeenFinished;
  const int64_t best = _userData != nullptr ? _userData->GetMapMaxTotalMoney(entryID, mapConfig.MapID) : 0;
  // `hasLeaderboard` decides how the panel looks, `lb` only whether a request can be made. With a
  // leaderboard configured but none found, the panel still gets its leaderboard look and
  // GetUserScore falls back on the local best.
  const LeaderboardSO* lb = nullptr;
  const bool hasLeaderboard = mapConfig.HasLeaderboard();
  if (hasLeaderboard && _leaderboards != nullptr) lb = _leaderboards->FindLeaderboard(*mapConfig.Leaderboard);

  if (mapConfig.HasMoneyGoal()) {
    _totalMoneyText->text = DataHelper::FormatMoney(mapConfig.TotalMoneyGoal());
    _moneyGoalPanel->SetActive(true);
    if (MapIsLocked) {
      _playButtonAnimator->Play(LOCKED_ANIMATION);
      return;
    }
    // With a goal of 1000, a best of 750 gives 0.75 and the gauge, while 1200 gives 1.2 and the
    // finished state. The division counts on HasMoneyGoal meaning a goal above zero.
    const float fraction = static_cast<float>(best) / static_cast<float>(mapConfig.TotalMoneyGoal());
    if (fraction >= 1.0f) {
      MapHasAlreadyBeenFinished = true;
      // With a money goal the leaderboard appears only once the goal is reached. The branch for
      // milestones without one, further down, shows it as soon as the milestone is unlocked.
      if (hasLeaderboard) {
        SetupLeaderboard();
        StartSequence(GetUserScore(lb, best));
        return;
      }
      _completedPanelUIController->Show();
      MarkCompletedBackground();
      ShowBestScore(best);
      _playButtonAnimator->Play(PLAY_ANIMATION);
      return;
    }
    // The object was hidden by the clearing above and is switched on before its sequence starts.
    // The sequence is started on the gauge's own controller because that controller's Hide is what
    // has to stop it.
    _completionPanelUIController->object().SetActive(true);
    _completionPanelUIController->StartSequence(_completionPanelUIController->DoShow(fraction));
    _playButtonAnimator->Play(PLAY_ANIMATION);
    return;
  }

  // A milestone without a money goal is finished by playing all its days.
  _moneyGoalPanel->SetActive(false);
  if (MapIsLocked) {
    _playButtonAnimator->Play(LOCKED_ANIMATION);
    return;
  }
  // Reaching the goal exactly is enough: with 7 days to play, a stored value of 6 leaves the
  // milestone unfinished and 7 finishes it. Without user data the value is 0.
  const int32_t lastBestDay = _userData != nullptr ? _userData->GetLastBestDayIndex(entryID, mapConfig.MapID) : 0;
  MapHasAlreadyBeenFinished = lastBestDay >= mapConfig.TotalDaysGoal();
  if (hasLeaderboard) {
    SetupLeaderboard();
    // The 0 passed for an unfinished milestone does not reach the screen, since GetUserScore shows
    // the local value only when the milestone is finished.
    StartSequence(GetUserScore(lb, MapHasAlreadyBeenFinished ? best : 0));
    return;
  }
  _playButtonAnimator->Play(PLAY_ANIMATION);
  // A finished milestone without a money goal gets the completed background and its best score,
  // but not the star mark that the money branch shows.
  if (MapHasAlreadyBeenFinished) {
    MarkCompletedBackground();
    ShowBestScore(best);
  }
}

// Ends in one of three ways: the server's score and rank, an empty but successful answer, or no
// usable answer. `lb` is used again after the wait, so the leaderboard it points to must outlive
// the request.
Sequence EntryMapPanelUIController::GetUserScore(const LeaderboardSO* lb, int64_t localMaxTotalMoney) {
  const uint64_t run = _scoreRun;
  LeaderboardManager* manager = _leaderboards != nullptr ? _leaderboards : PersistenceManager::Leaderboards;
  if (lb != nullptr && manager != nullptr && manager->IsAccessible(lb)) {
    // The request is a local of the coroutine, so it stays alive through the wait and until its
    // result has been read.
    const LeaderboardRequest request = manager->LoadUserScore(lb, false);
    co_await request.Wait();
    if (run != _scoreRun) co_return;  // the panel was filled again meanwhile
    const LeaderboardResult& result = request.Result();
    if (result.IsSuccessful) {
      _lbButtonAnimator->Play(LB_BUTTON_LB_ANIMATION);
      // A successful answer without scores is not a connection failure: the podium look and the
      // "-" rank stay, and only a milestone finished locally shows a score.
      if (result.Scores && !result.Scores->empty()) {
        const LeaderboardScoreEntry& entry = result.Scores->front();
        DebugHelper::Log(std::to_string(entry.Rank) + ": " + entry.UserName + " " + std::to_string(entry.Score));
        // A score on the server is enough for the completed background, even when the local
        // results do not say the milestone is finished. The unlocking of later milestones is not
        // affected, as MapHasAlreadyBeenFinished stays as it was.
        MarkCompletedBackground();
        ShowBestScore(entry.Score);
        _lbRankText->text = std::to_string(entry.Rank);
      } else {
        DebugHelper::Log(lb->Name + std::string(NO_SCORES_LOG));
        if (MapHasAlreadyBeenFinished) ShowBestScore(localMaxTotalMoney);
      }
      co_return;
    }
    DebugHelper::Log(lb->Name + std::string(NO_LB_LOG));
  }
  // Not reachable: the local best stands in for the server's.
  _lbButtonAnimator->Play(LB_BUTTON_NO_CONNECTION_ANIMATION);
  if (MapHasAlreadyBeenFinished) ShowBestScore(localMaxTotalMoney);
}

// ---- Scene controller --------------------------------------------------------------------------

void MapEntrySceneUIController::Awake() { WantUpdate(); }

// The set-up works on pointers that BuildMapEntryScene fills in after adding this component, so it
// has to wait until Start.
void MapEntrySceneUIController::Start() {
  engine().SetActiveScene(&scene());
  SetupFromConfig();
}

// The handlers capture `this`, so their subscriptions must not outlast the controller.
void MapEntrySceneUIController::OnDestroy() { _subscriptions.clear(); }

LeaderboardManager* MapEntrySceneUIController::Leaderboards() const {
  return _context.leaderboards != nullptr ? _context.leaderboards : PersistenceManager::Leaderboards;
}

// Reads the panel and button pointers as they are now, so it must run after they are all assigned.
// The old subscriptions go first, which keeps a second call from making each click count twice.
void MapEntrySceneUIController::BindButtons() {
  _subscriptions.clear();
  for (size_t k = 0; k < _milestonedEntryMaps.size(); ++k) {
    EntryMapPanelUIController* panel = _milestonedEntryMaps[k];
    // The handlers take a copy of the slot's index rather than the panel, because the same index
    // finds both the panel and its milestone in the entry's list.
    const int index = static_cast<int>(k);
    _subscriptions.push_back(
        panel->PlayButton().onClick.Subscribe([this, index] { OnPlayMilestonedMapButtonClick(index); }));
    _subscriptions.push_back(panel->LBButton().onClick.Subscribe([this, index] { OnOpenLBDetailsButtonClick(index); }));
  }
  if (_additionalEntryMap != nullptr) {
    _subscriptions.push_back(
        _additionalEntryMap->PlayButton().onClick.Subscribe([this] { OnPlayAdditionnalMapButtonClick(); }));
    _subscriptions.push_back(
        _additionalEntryMap->LBButton().onClick.Subscribe([this] { OnOpenAdditionalMapLBDetailsButtonClick(); }));
  }
  if (_backButton != nullptr) _subscriptions.push_back(_backButton->onClick.Subscribe([this] { OnBackButtonClick(); }));
  if (_lbPanelUIController != nullptr) {
    _subscriptions.push_back(_lbPanelUIController->OnBackButtonClick.Subscribe([this] { OnBackFromLBButtonClick(); }));
  }
}

void MapEntrySceneUIController::Select(SceneObject* selected) {
  if (EventSystem* events = EventSystem::current()) events->SetSelectedGameObject(selected);
}

// Fills the scene from the entry selected in the user data. The order matters: the panels are
// filled and shown or hidden first, the navigation is then built from those that are visible, and
// the selection and the description follow. User input is listened to only after a delay.
void MapEntrySceneUIController::SetupFromConfig() {
  UserDataManager* user = _context.userData;
  const MapEntryConfigLibrarySO* catalogue =
      _context.catalogue != nullptr ? _context.catalogue : ConfigAssetsManager::MapEntryConfigLibrary;
  const std::string* entryID = user != nullptr ? user->GameSession_SelectedMapEntryID() : nullptr;
  // Non-null only when the catalogue, the user data and the selected ID were all there. The code
  // after the early return relies on this when it uses `catalogue` and `user` without testing
  // them.
  MapEntryConfig = catalogue != nullptr && entryID != nullptr ? catalogue->GetMapEntry(*entryID) : nullptr;

  if (_influencerPanelUIController != nullptr) _influencerPanelUIController->Display(false);
  // Everything is switched off before the UI category is switched on again, so no other category
  // stays enabled in this scene.
  InputControlsHelper::SetAllMapsEnabled(false);
  InputControlsHelper::SetMapsEnabled(true, InputCategory::UI);

  if (MapEntryConfig == nullptr) {
    // Nothing to show: only the way back stays.
    DebugHelper::LogError("MapEntryScene: no map entry for the selected entry ID " +
                          (entryID != nullptr ? "\"" + *entryID + "\"" : std::string("(none)")));
    if (_mapEntryTitle != nullptr) _mapEntryTitle->text.clear();
    RefreshDescription();
    if (_additionalMapPanelUIController != nullptr) _additionalMapPanelUIController->Display(false);
    for (EntryMapPanelUIController* panel : _milestonedEntryMaps) panel->object().SetActive(false);
    // Called after the panels are hidden, so that it links none of them and leaves the back button
    // without a neighbour.
    SetupNavigation();
    if (_backButton != nullptr) Select(&_backButton->object());
    DelayStartListeningToUserInput(LISTENING_DELAY, true);
    return;
  }
  const std::string& id = MapEntryConfig->ID;
  if (_mapEntryTitle != nullptr) _mapEntryTitle->text = MapEntryConfig->Title();

  // The Map of the Moment's panel, on its own entry once it is unlocked; never locked.
  const std::string* motmEntryID = catalogue->MapOfTheMomentEntryID();
  const MapConfigSO* motmMap = catalogue->MapOfTheMomentMapConfig();
  const bool showMotM = motmEntryID != nullptr && *motmEntryID == id && motmMap != nullptr &&
                        user->HasUnlockedMapOfTheMoment() && _additionalEntryMap != nullptr;
  if (showMotM) _additionalEntryMap->UpdateValues(true, id, *motmMap);
  if (_additionalMapPanelUIController != nullptr) _additionalMapPanelUIController->Display(showMotM);

  // The first unfinished milestone is selected; it and every finished one before it are unlocked.
  SceneObject* selected = nullptr;
  // If the first milestone is finished and the next two are not, the first two are unlocked, the
  // second is selected, and the third is locked. Once false, this stays false, so only one
  // milestone is selected and all later ones are locked.
  bool previousFinished = true;
  const auto& milestones = MapEntryConfig->MilestonedMaps;
  for (size_t k = 0; k < _milestonedEntryMaps.size(); ++k) {
    EntryMapPanelUIController* panel = _milestonedEntryMaps[k];
    // Slots beyond the entry's milestones are hidden rather than removed; SetupNavigation and the
    // count for the row's scale skip them by their active flag.
    if (k >= milestones.size() || milestones[k] == nullptr) {
      panel->object().SetActive(false);
      continue;
    }
    panel->object().SetActive(true);
    panel->UpdateValues(previousFinished, id, *milestones[k]);
    if (previousFinished && !panel->MapHasAlreadyBeenFinished) {
      selected = &panel->PlayButton().object();
      previousFinished = false;
    }
  }
  // The slots were counted when the scene was built. Milestones beyond that number get no panel,
  // which is logged while the rest of the scene works on.
  if (milestones.size() > _milestonedEntryMaps.size()) {
    DebugHelper::LogError("MapEntryScene: entry " + id + " has " + std::to_string(milestones.size()) +
                          " milestones but the scene has " + std::to_string(_milestonedEntryMaps.size()) + " slots");
  }

  // Everything finished: the Map of the Moment when the player came for it, else the last milestone.
  if (selected == nullptr) {
    if (showMotM && user->GameSession_IsTransitioningToMapEntrySceneFromMotMMenu()) {
      selected = &_additionalEntryMap->PlayButton().object();
    } else {
      // The smaller count covers both an entry shorter than the row and one longer than it: 3
      // milestones in 4 slots select index 2, and 5 milestones in 4 slots select index 3.
      const size_t shown = std::min(milestones.size(), _milestonedEntryMaps.size());
      if (shown > 0) selected = &_milestonedEntryMaps[shown - 1]->PlayButton().object();
    }
  }
  // Cleared only after the choice above has read it, so that it applies to this visit alone.
  user->UpdateIsTransitioningToMapEntrySceneFromMotMMenu(false);

  SetupNavigation();
  // Must follow SetupNavigation, which points the back button at the first visible panel and would
  // overwrite this link.
  if (_backButton != nullptr && selected != nullptr) {
    _backButton->navigation.selectOnDown = _backButton->navigation.selectOnRight = selected->Get<Selectable>();
  }
  Select(selected);
  // Comes after Select, because the description depends on whether the Map of the Moment's buttons
  // have the focus.
  RefreshDescription();
  DelayStartListeningToUserInput(LISTENING_DELAY, true);
}

bool MapEntrySceneUIController::MapOfTheMomentHasFocus() const {
  if (_additionalEntryMap == nullptr || _additionalMapPanelUIController == nullptr ||
      !_additionalMapPanelUIController->object().activeSelf()) {
    return false;
  }
  const EventSystem* events = EventSystem::current();
  const SceneObject* selected = events != nullptr ? events->currentSelectedGameObject() : nullptr;
  const UIButton* buttons[] = {&_additionalEntryMap->PlayButton(), &_additionalEntryMap->LBButton()};
  for (const UIButton* button : buttons) {
    // Either the event system's selection or the button's own highlight counts, so the description
    // answers to both ways of reaching a button.
    if (selected == &button->object() || button->IsHighlighted()) return true;
  }
  return false;
}

// Starts from the entry's description and replaces it with the map's own only while the Map of the
// Moment has the focus and its term exists. Otherwise the entry's text stays, so the focus does
// not blank the line.
void MapEntrySceneUIController::RefreshDescription() {
  if (_mapEntryDescription == nullptr) return;
  std::string term = MapEntryConfig != nullptr ? MapDescriptionTerm(MapEntryConfig->ID) : std::string();
  if (MapOfTheMomentHasFocus()) {
    const MapEntryConfigLibrarySO* catalogue =
        _context.catalogue != nullptr ? _context.catalogue : ConfigAssetsManager::MapEntryConfigLibrary;
    const MapConfigSO* map = catalogue != nullptr ? catalogue->MapOfTheMomentMapConfig() : nullptr;
    const Localisation* texts = _context.localisation != nullptr ? _context.localisation : _context.panels.localisation;
    if (map != nullptr && texts != nullptr) {
      std::string own = MapDescriptionTerm(map->MapID.IdText());
      if (texts->HasTerm(own)) term = std::move(own);
    }
  }
  // Update calls this every frame, so the label is bound again only when the term really changes.
  if (term == _descriptionTerm) return;
  _descriptionTerm = term;
  ShowDescription(*_mapEntryDescription, _context, std::move(term));
}

// Builds the links anew from what is active now, so it has to run after each panel and its
// leaderboard button have been shown or hidden. Panels are linked in slot order, with the Map of
// the Moment last, as they stand in the row.
void MapEntrySceneUIController::SetupNavigation() {
  // The panels shown, left to right.
  std::vector<EntryMapPanelUIController*> shown;
  for (EntryMapPanelUIController* panel : _milestonedEntryMaps) {
    if (panel->object().activeSelf()) shown.push_back(panel);
  }
  if (_additionalEntryMap != nullptr && _additionalMapPanelUIController != nullptr &&
      _additionalMapPanelUIController->object().activeSelf()) {
    shown.push_back(_additionalEntryMap);
  }
  // Moving sideways from a leaderboard button leads to the neighbour's leaderboard button, or to
  // its play button when it has none on show, so a hidden button is not selected.
  auto lbOf = [](EntryMapPanelUIController* panel) -> Selectable* {
    return panel->LBButton().object().activeSelf() ? &panel->LBButton() : &panel->PlayButton();
  };
  for (size_t i = 0; i < shown.size(); ++i) {
    EntryMapPanelUIController* panel = shown[i];
    EntryMapPanelUIController* left = i > 0 ? shown[i - 1] : nullptr;
    EntryMapPanelUIController* right = i + 1 < shown.size() ? shown[i + 1] : nullptr;
    Navigation& play = panel->PlayButton().navigation;
    play.mode = Navigation::Mode::Explicit;
    play.selectOnLeft = left != nullptr ? &left->PlayButton() : nullptr;
    play.selectOnRight = right != nullptr ? &right->PlayButton() : nullptr;
    play.selectOnUp = panel->LBButton().object().activeSelf() ? &panel->LBButton() : _backButton;
    play.selectOnDown = nullptr;
    Navigation& lb = panel->LBButton().navigation;
    lb.mode = Navigation::Mode::Explicit;
    lb.selectOnLeft = left != nullptr ? lbOf(left) : nullptr;
    lb.selectOnRight = right != nullptr ? lbOf(right) : nullptr;
    lb.selectOnUp = _backButton;
    lb.selectOnDown = &panel->PlayButton();
  }
  // The back button leads down to the first panel, until the set-up names the selected one.
  if (_backButton != nullptr) {
    Navigation& back = _backButton->navigation;
    back.mode = Navigation::Mode::Explicit;
    back.selectOnUp = back.selectOnLeft = nullptr;
    back.selectOnDown = back.selectOnRight = !shown.empty() ? &shown.front()->PlayButton() : nullptr;
  }
  // Kept for FitMilestonesRow, which Update runs every frame without counting the panels again.
  _shownPanels = shown.size();
  FitMilestonesRow();
}

void MapEntrySceneUIController::FitMilestonesRow() {
  if (_milestonesRow == nullptr || _milestonesRow->parent() == nullptr) return;
  const RectTransform* area = _milestonesRow->parent()->Get<RectTransform>();
  // Without a width yet, the scale is left alone; the call from Update tries again on the next
  // frame.
  if (area == nullptr || area->size().x <= 0.0f) return;
  // The row shrinks when its panels do not fit the safe area (many milestones, a narrow or a
  // short window), leaving room for the message under it.
  const auto count = static_cast<float>(_shownPanels);
  // There is one gap fewer than panels: four panels have 3 × 24 = 72 between them. The lower bound
  // of 0 keeps an empty row from getting a negative width.
  const float width = count * EntryMapPanelUIController::kSize.x + std::max(0.0f, count - 1.0f) * kPanelSpacing;
  const float availableWidth = area->size().x - 2.0f * kSideMargin;
  // The fixed parts take 200 + 110 = 310, so an area 1080 high leaves 770 for the panels.
  const float availableHeight = area->size().y - kRowTop - kBottomRoom;
  float scale = 1.0f;
  if (width > availableWidth && width > 0.0f) scale = availableWidth / width;
  // The tighter of the two limits wins. As the scale starts at 1, the row is shrunk when needed
  // but not enlarged to fill a big window.
  scale = std::min(scale, availableHeight / EntryMapPanelUIController::kSize.y);
  // In an area lower than 310 the available height is negative; this bound keeps the scale above
  // zero instead of turning the row over.
  scale = std::max(scale, 0.1f);
  _milestonesRow->transform.localScale = Vec3{scale, scale, 1.0f};
}

void MapEntrySceneUIController::StartListeningToUserInput() { _listenToUserInput = true; }

// Also cancels a delay still running, which would otherwise switch listening on again after a
// transition or a panel change had switched it off.
void MapEntrySceneUIController::StopListeningToUserInput() {
  _listening.Stop();
  _listenToUserInput = false;
}

// Replaces any earlier delay, so the last call decides when listening begins. It does not switch
// listening off itself: callers that need this call StopListeningToUserInput first.
void MapEntrySceneUIController::DelayStartListeningToUserInput(float delay, bool log) {
  _listening.Stop();
  _listening = StartSequence(DoDelayStartListeningToUserInput(delay, log));
}

Sequence MapEntrySceneUIController::DoDelayStartListeningToUserInput(float delay, bool log) {
  co_await WaitReal(delay);
  if (log) DebugHelper::Log("MapEntryScene listening to user input at " + std::to_string(engine().time.unscaledTime));
  StartListeningToUserInput();
}

// The context's own function takes precedence over the shared transition service; with neither,
// the call does nothing.
void MapEntrySceneUIController::TransitionTo(const std::string& sceneName) {
  if (_context.transitionToScene) {
    _context.transitionToScene(sceneName);
  } else if (PersistenceManager::SceneTransition != nullptr) {
    PersistenceManager::SceneTransition->TransitionToScene(sceneName);
  }
}

// Leaves listening on, so the player can choose another milestone at once while the message is
// still showing.
void MapEntrySceneUIController::RefusePlay() {
  if (SoundManager* sound = _context.panels.Sound()) sound->PlayNegativeSound();
  if (_lockedMessage == nullptr) return;
  // Says why for a moment; a second refusal starts the moment again.
  _lockedMessage->object().SetActive(true);
  Tweens& tweens = engine().tweens;
  // Without this, the tween of an earlier refusal would run out first and hide the message too
  // soon.
  tweens.KillTarget(_lockedMessage);
  // The tween changes nothing while it runs; it serves as a timer whose end hides the message.
  tweens.Start(_lockedMessage, LOCKED_MESSAGE_DURATION, [](float) {})
      .SetRealTime()
      .OnComplete([label = _lockedMessage] { label->object().SetActive(false); });
}

void MapEntrySceneUIController::OnPlayMilestonedMapButtonClick(int index) {
  if (!_listenToUserInput || MapEntryConfig == nullptr || _context.userData == nullptr || index < 0) return;
  const auto k = static_cast<size_t>(index);
  // Both lists are checked because their lengths are independent: a scene with four slots may show
  // an entry with two milestones.
  if (k >= _milestonedEntryMaps.size() || k >= MapEntryConfig->MilestonedMaps.size()) return;
  if (_milestonedEntryMaps[k]->MapIsLocked) {
    RefusePlay();
    return;
  }
  // Listening stops before the map is recorded and the transition asked for, so a second press
  // during the transition is ignored by the guard at the top.
  StopListeningToUserInput();
  const MapConfigSO& map = *MapEntryConfig->MilestonedMaps[k];
  _context.userData->UpdateSelectedMapID(map.MapID);
  TransitionTo(map.SceneName);
}

void MapEntrySceneUIController::OnPlayAdditionnalMapButtonClick() {
  if (!_listenToUserInput || _additionalEntryMap == nullptr || _context.userData == nullptr) return;
  if (_additionalMapPanelUIController == nullptr || !_additionalMapPanelUIController->object().activeSelf()) return;
  if (_additionalEntryMap->MapIsLocked) {
    RefusePlay();
    return;
  }
  const MapEntryConfigLibrarySO* catalogue =
      _context.catalogue != nullptr ? _context.catalogue : ConfigAssetsManager::MapEntryConfigLibrary;
  const MapConfigSO* map = catalogue != nullptr ? catalogue->MapOfTheMomentMapConfig() : nullptr;
  if (map == nullptr) return;
  // Done only once the map is known, so that a missing map leaves the scene's buttons working.
  StopListeningToUserInput();
  _context.userData->UpdateSelectedMapID(map->MapID);
  _context.userData->UpdateGameData_HasLaunchedMapOfTheMoment();
  TransitionTo(map->SceneName);
}

// Opens the panel even when no leaderboard is found, in which case Display gets null. Clicks are
// ignored until the opening delay has passed.
void MapEntrySceneUIController::OpenLeaderboard(const MapConfigSO* mapConfig) {
  if (!_listenToUserInput || _lbPanelUIController == nullptr) return;
  StopListeningToUserInput();
  EventSystem* events = EventSystem::current();
  // Remembered before the panel is displayed, so that OnBackFromLBButtonClick can give the
  // selection back to the button that opened it.
  _selectedBeforeLB = events != nullptr ? events->currentSelectedGameObject() : nullptr;
  LeaderboardManager* leaderboards = Leaderboards();
  const LeaderboardSO* lb = mapConfig != nullptr && mapConfig->Leaderboard && leaderboards != nullptr
                                ? leaderboards->FindLeaderboard(*mapConfig->Leaderboard)
                                : nullptr;
  _lbPanelUIController->StartSequence(_lbPanelUIController->Display(lb));
  DelayStartListeningToUserInput(LB_OPEN_LISTENING_DELAY, false);
}

// Only finds the milestone's map; whether input is being listened to is checked in
// OpenLeaderboard.
void MapEntrySceneUIController::OnOpenLBDetailsButtonClick(int index) {
  if (MapEntryConfig == nullptr || index < 0) return;
  const auto k = static_cast<size_t>(index);
  if (k >= MapEntryConfig->MilestonedMaps.size()) return;
  OpenLeaderboard(MapEntryConfig->MilestonedMaps[k].get());
}

void MapEntrySceneUIController::OnOpenAdditionalMapLBDetailsButtonClick() {
  const MapEntryConfigLibrarySO* catalogue =
      _context.catalogue != nullptr ? _context.catalogue : ConfigAssetsManager::MapEntryConfigLibrary;
  OpenLeaderboard(catalogue != nullptr ? catalogue->MapOfTheMomentMapConfig() : nullptr);
}

// The selection goes back only after the panel is hidden. The new delay then keeps a cancel that
// follows within it from also leaving the scene.
void MapEntrySceneUIController::OnBackFromLBButtonClick() {
  if (!_listenToUserInput || _lbPanelUIController == nullptr) return;
  StopListeningToUserInput();
  _lbPanelUIController->Hide();
  if (_selectedBeforeLB != nullptr) Select(_selectedBeforeLB);
  DelayStartListeningToUserInput(LB_CLOSE_LISTENING_DELAY, false);
}

void MapEntrySceneUIController::OnBackButtonClick() {
  if (!_listenToUserInput) return;
  StopListeningToUserInput();
  TransitionTo("MenuScene");
}

// The fit runs every frame to follow changes of the window's size, and the description to follow
// the focus. Cancel goes to the same handlers as the buttons on screen, which check for themselves
// whether input is being listened to.
void MapEntrySceneUIController::Update() {
  FitMilestonesRow();
  RefreshDescription();
  const bool escapeReleased = _context.keyReleased && _context.keyReleased("Escape");
  if (!InputControlsHelper::GetButtonDown(InputAction::UICancel) && !escapeReleased) return;
  if (_lbPanelUIController != nullptr && _lbPanelUIController->IsOpen()) {
    OnBackFromLBButtonClick();
  } else {
    OnBackButtonClick();
  }
}

// ---- Building the scene ------------------------------------------------------------------------

void BuildMapEntryScene(Scene& scene, const MenusContext& context) {
  const PanelContext& panels = context.panels;
  auto& events = scene.CreateObject("EventSystem").Add<EventSystem>(context.pointer, context.render);
  UseGameNavigationInput(events);

  SceneObject& root = scene.CreateObject("MapEntryCanvas");
  // The canvas stays inactive until the last line, when all its objects exist and the controller
  // has its pointers and subscriptions.
  root.SetActive(false);
  root.Add<UICanvas>(context.render);

  // The ground under everything, the whole window.
  UIImage& ground = Stretch(root, "Background").Add<UIImage>();
  ground.color = palette::kNight;
  ground.gradient = true;
  ground.gradientEnd = palette::kInk;
  ground.raycastTarget = false;

  // Everything else stays inside the safe area.
  SceneObject& safe = Stretch(root, "SafeArea");
  safe.Get<RectTransform>()->fitToSafeArea = true;

  UILabel& title = Label(safe, "Title", kTop, kCentre, {0.0f, 86.0f}, {1200.0f, 90.0f}, 72.0f, palette::kPaper,
                         TextAlign::Center, true);
  title.style.valign = TextVAlign::Middle;
  // The description: two lines at most between the title and the milestones.
  WrappedLabel& description = DescriptionLabel(safe, "Description", context, kTop, kTop, {0.0f, 136.0f},
                                               {1300.0f, 58.0f}, 24.0f, TextAlign::Center);
  // At size 24 two lines take 2 × 24 × 1.2 = 57.6, which fits the height of 58; the label's usual
  // 1.25 would take 60. The rectangle ends at 136 + 58 = 194, just above the row at 200.
  description.lineSpacing = 1.2f;

  UIImage& backPicture =
      Image(safe, "BackButton", {0.0f, 0.0f}, {0.0f, 0.0f}, {40.0f, 40.0f}, {240.0f, 84.0f}, palette::kSlate, 42.0f);
  UILabel& backText = Label(backPicture.object(), "Text", kCentre, kCentre, {}, {240.0f, 84.0f}, 34.0f, palette::kPaper,
                            TextAlign::Center, true);
  backText.style.valign = TextVAlign::Middle;
  backText.text = panels.Translate("menus/entry_back");
  ExtendedButton& back = MakeButton(backPicture);

  // The milestones side by side, the Map of the Moment's panel last.
  SceneObject& row =
      Place(safe, "Milestones", kTop, kTop, {0.0f, kRowTop}, {kRowWidth, EntryMapPanelUIController::kSize.y});
  auto& layout = row.Add<HorizontalLayoutGroup>();
  layout.spacing = kPanelSpacing;
  layout.childAlignment = ChildAlignment::MiddleCenter;

  // As many slots as the longest entry has milestones, and never fewer than four.
  size_t slots = kMinimumSlots;
  // The same choice of catalogue as in SetupFromConfig, so the slots are counted over the entries
  // that one of them is later taken from.
  const MapEntryConfigLibrarySO* catalogue =
      context.catalogue != nullptr ? context.catalogue : ConfigAssetsManager::MapEntryConfigLibrary;
  if (catalogue != nullptr) {
    for (const auto& entry : catalogue->_mapEntryConfigs) {
      if (entry != nullptr) slots = std::max(slots, entry->MilestonedMaps.size());
    }
  }
  // Chosen once and handed to every milestone panel and to the leaderboard panel, so that they all
  // ask the same manager.
  LeaderboardManager* leaderboards =
      context.leaderboards != nullptr ? context.leaderboards : PersistenceManager::Leaderboards;
  std::vector<EntryMapPanelUIController*> milestones;
  for (size_t k = 0; k < slots; ++k) {
    const std::string number = std::to_string(k + 1);
    auto& panel = EntryMapPanelUIController::Create(row, panels, "EntryMap_" + number,
                                                    Format(panels.Translate("menus/entry_milestone"), number));
    panel.SetServices(context.userData, leaderboards);
    milestones.push_back(&panel);
  }
  // The Map of the Moment's panel sits in its block, in the same row.
  SceneObject& additional = row.CreateChild("AdditionalMapPanel");
  additional.Add<RectTransform>().SetSize(EntryMapPanelUIController::kSize);
  auto& additionalBlock = additional.Add<EntryAdditionalMapPanelUIController>();
  auto& motm =
      EntryMapPanelUIController::Create(additional, panels, "EntryMap_MotM", panels.Translate("menus/entry_motm"));
  motm.SetServices(context.userData, leaderboards);
  motm.CaptionText().style.size = 25.0f;  // a longer heading than the milestones'
  motm.Background().outlineWidth = 4.0f;
  motm.Background().outlineColor = palette::kGold;

  // The influencer block is not used by any entry yet: it stays hidden.
  SceneObject& influencers = Place(safe, "InfluencerPanel", kTop, kTop, {0.0f, kRowTop}, {0.0f, 0.0f});
  auto& influencerBlock = influencers.Add<EntryInfluencerPanelUIController>();
  influencers.SetActive(false);

  // Centred 70 above the bottom edge and 60 high, it covers 40 to 100 above that edge and so stays
  // within the 110 that FitMilestonesRow keeps free.
  UILabel& locked = Label(safe, "LockedMessage", {0.5f, 1.0f}, kCentre, {0.0f, -70.0f}, {1400.0f, 60.0f}, 36.0f,
                          palette::kCoral, TextAlign::Center, true);
  locked.style.valign = TextVAlign::Middle;
  locked.text = panels.Translate("menus/entry_locked");
  locked.object().SetActive(false);

  // A child of the canvas rather than of the safe area, and added after it, so that it lies over
  // the title, the row and the back button.
  LBPanelUIController& lbPanel = LBPanelUIController::Create(root, panels);
  lbPanel.SetLeaderboardManager(leaderboards);

  // Shown over everything while a scene is on its way; hidden from the start.
  SceneObject& pleaseWait = Stretch(root, "PleaseWaitPanel");
  UIImage& shade = pleaseWait.Add<UIImage>();
  shade.color = ink::Fade(palette::kInk, 0.85f);
  UILabel& wait = Label(pleaseWait, "Text", kCentre, kCentre, {}, {1000.0f, 80.0f}, 48.0f, palette::kPaper,
                        TextAlign::Center, true);
  wait.style.valign = TextVAlign::Middle;
  wait.text = panels.Translate("menus/entry_please_wait");
  pleaseWait.SetActive(false);

  // The controller gets an object of its own outside the canvas, which is still inactive at this
  // point.
  auto& controller = scene.CreateObject("MapEntrySceneController").Add<MapEntrySceneUIController>(context);
  controller._mapEntryTitle = &title;
  controller._mapEntryDescription = &description;
  controller._influencerPanelUIController = &influencerBlock;
  controller._additionalMapPanelUIController = &additionalBlock;
  // The order of this list is the order of the slots, and each index is also the index of the
  // milestone in the entry. Reordering it would make the buttons start the wrong maps.
  controller._milestonedEntryMaps = std::move(milestones);
  controller._additionalEntryMap = &motm;
  controller._lbPanelUIController = &lbPanel;
  controller._pleaseWaitPanel = &pleaseWait;
  controller._backButton = &back;
  controller._lockedMessage = &locked;
  controller._milestonesRow = &row;
  // Comes after the assignments above, because it subscribes only to the buttons it finds in these
  // fields.
  controller.BindButtons();
  root.SetActive(true);
}

}  // namespace qm
