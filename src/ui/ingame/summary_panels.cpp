// The money views of the map's interface: the daily summary capsule, the loan balance, the money
// panel, the free-shop counter, the dial and the map summary.
//
// Contents:
//   Capsule toggle buttons
//   Daily summary capsule
//   Loan balance
//   Awaiting-action badge
//   Money panel
//   Free shops
//   Night-and-day dial
//   Map summary

#include "ui/ingame/summary_panels.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>
#include <utility>

#include "config/libraries.h"
#include "engine/runtime/localisation.h"
#include "engine/runtime/text_tween.h"
#include "input/input_controls_helper.h"
#include "presentation/sound_manager.h"
#include "presentation/sprites.h"
#include "services/registries.h"
#include "simulation/awaiting_action.h"
#include "simulation/data_helper.h"

namespace qm {

namespace {

using namespace panel_build;

constexpr Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};
constexpr Color kGrey{0.5f, 0.5f, 0.5f, 1.0f};
// The star keeps this dark grey until the day's total beats the previous best; DoAnimateDisplay
// then tweens it to the highlight colour.
constexpr Color kStarIdle{0.2f, 0.2f, 0.2f, 1.0f};
// The panels are opaque: the map's trees and shops never show through a figure.
constexpr Color kPanelFill = palette::kInk;
constexpr Vec2 kCentre{0.5f, 0.5f};
// The arrow's resting place inside its holder. The nudge in DoAnimateDisplay changes only x and
// keeps this y, and ResetAndHide puts the arrow back here.
constexpr Vec2 kArrowHome{0.0f, 5.0f};

// The capsule stands at the bottom of the screen, in the middle: on the maps the locations lie
// above it, and the loan balance stands at its left, clear of the bottom-right corner where
// paths come in.
constexpr Vec2 kCapsuleSize{660.0f, 164.0f};
// The body fills the upper 100 of the capsule's 164 units. The 64 left below it hold the toggles,
// which are 56 high and stand on the bottom edge.
constexpr float kCapsuleBodyHeight = 100.0f;
constexpr float kScreenMargin = 24.0f;
// Measured from the bottom middle of the parent to the capsule's centre: -(24 + 82) = -106, which
// leaves the bottom edge 24 units above the screen's.
constexpr Vec2 kCapsuleHome{0.0f, -(kScreenMargin + kCapsuleSize.y * 0.5f)};
constexpr Vec2 kLoanPanelSize{200.0f, 64.0f};
// x is -(330 + 24 + 100) = -454, so the panel's right edge at -354 stays 24 units clear of the
// capsule's left edge at -330. y is -(24 + 164 - 50) = -138, the middle of the capsule's body.
constexpr Vec2 kLoanPanelHome{-(kCapsuleSize.x * 0.5f + kScreenMargin + kLoanPanelSize.x * 0.5f),
                              -(kScreenMargin + kCapsuleSize.y - kCapsuleBodyHeight * 0.5f)};

// A caption over a figure: a small label just above the figure's rectangle, a child of the
// figure so that it shows and hides with it.
UILabel& Caption(UILabel& figure, const std::string& text, TextAlign align) {
  // The caption takes its width from the figure's sizeDelta, so the figure needs a fixed size
  // before it gets a caption.
  const Vec2 size{figure.object().Get<RectTransform>()->sizeDelta.x, 24.0f};
  UILabel& caption =
      Label(figure.object(), "Caption", {0.0f, 0.0f}, {0.0f, 1.0f}, {0.0f, -2.0f}, size, 20.0f, palette::kMist, align);
  caption.text = text;
  return caption;
}

// Moves a panel anchored at the bottom middle of the canvas inside its safe area: up by the
// bottom inset and sideways by the difference of the side insets.
void KeepAboveBottomInsets(SceneObject& panel, Vec2 home) {
  // The position is worked out from `home` on each call, not from where the panel stands, so
  // repeated calls do not add up. Without a rectangle or a canvas the panel stays where it is.
  RectTransform* rect = panel.Get<RectTransform>();
  const UICanvas* canvas = UICanvas::Of(panel);
  if (rect == nullptr || canvas == nullptr) return;
  const Rect all = canvas->CanvasRect();
  const Rect safe = canvas->SafeRect();
  const float bottom = (all.y + all.h) - (safe.y + safe.h);
  // Left inset minus right inset; half of it is how far the safe area's centre lies from the
  // canvas's centre. With 100 units lost at the left and 40 at the right, the panel moves 30 to
  // the right.
  const float sides = (safe.x - all.x) - ((all.x + all.w) - (safe.x + safe.w));
  // y grows downwards, so the inset is subtracted: a bottom inset of 30 takes the capsule from
  // -106 to -136. The max keeps a safe area reaching below the canvas from pushing the panel down.
  rect->SetAnchoredPosition({home.x + sides * 0.5f, home.y - std::max(0.0f, bottom)});
}

}  // namespace

// ---- Capsule toggle buttons --------------------------------------------------------------------

void CapsuleToggleButtonUIController::SetSelected(bool isSelected) {
  // The state is stored even when the button has no image or icon yet; only the recolouring
  // depends on them.
  _isSelected = isSelected;
  const Look& look = isSelected ? _onSprite : _offSprite;
  if (_buttonImage != nullptr) _buttonImage->color = look.background;
  if (_icon != nullptr) _icon->color = look.icon;
}

// ---- Daily summary capsule ---------------------------------------------------------------------

Tweens& DailySummaryCapsuleUIController::tweens() const { return object().scene().engine().tweens; }

// Build must come before ResetAndHide, which dereferences the children that Build creates. The
// root itself is never scaled: the opening and closing act on its child `_capsule`, so the root's
// space stays usable for the flying copy of the total.
DailySummaryCapsuleUIController& DailySummaryCapsuleUIController::Create(SceneObject& parent,
                                                                         const PanelContext& context) {
  SceneObject& root = Place(parent, "DailySummaryCapsule", {0.5f, 1.0f}, kCentre, kCapsuleHome, kCapsuleSize);
  auto& capsule = root.Add<DailySummaryCapsuleUIController>();
  capsule.Build(context);
  capsule.ResetAndHide();
  return capsule;
}

void DailySummaryCapsuleUIController::Build(const PanelContext& context) {
  const SettingsSO& settings = context.Settings();
  _context = context;
  // Read once, here: the toggles' selected look and the star's winning colour both use this stored
  // value.
  _highlightColor = settings.HighlightColor;
  SceneObject& root = object();

  // The capsule scales open around its centre: the figures on top, each under its caption, and
  // the toggles below.
  _capsule = &Place(root, "Capsule", kCentre, kCentre, {}, kCapsuleSize);
  UIImage& body =
      Image(*_capsule, "Body", {0.5f, 0.0f}, {0.5f, 0.0f}, {}, {kCapsuleSize.x, kCapsuleBodyHeight}, kPanelFill, 42.0f);
  body.raycastTarget = true;  // the capsule stops taps from reaching the map
  SceneObject& figures = body.object();
  constexpr float kFigureY = 12.0f;  // the figures sit low in the body, their captions above them
  _dailyMoneyTextField = &Label(figures, "DailyMoney", {0.0f, 0.5f}, {0.0f, 0.5f}, {48.0f, kFigureY}, {180.0f, 52.0f},
                                40.0f, palette::kGold, TextAlign::Left, true);
  Caption(*_dailyMoneyTextField, context.Translate("summary/day_money"), TextAlign::Left);
  // The arrow sits in a holder of its own, so its nudge is a small offset around kArrowHome,
  // whatever the holder's place in the body.
  SceneObject& toward = Place(figures, "Toward", {0.0f, 0.5f}, kCentre, {256.0f, kFigureY}, {44.0f, 44.0f});
  _towardImage = &Place(toward, "Arrow", kCentre, kCentre, kArrowHome, {40.0f, 40.0f}).Add<PanelGlyph>();
  _towardImage->kind = PanelGlyphKind::Arrow;
  _towardImage->color = palette::kMist;
  _towardImage->raycastTarget = false;
  _totalMoneyTextField = &Label(figures, "TotalMoney", {0.0f, 0.5f}, {0.0f, 0.5f}, {296.0f, kFigureY}, {200.0f, 52.0f},
                                40.0f, kWhite, TextAlign::Left, true);
  Caption(*_totalMoneyTextField, context.Translate("summary/total_money"), TextAlign::Left);
  _starImage =
      &Place(figures, "Star", {1.0f, 0.5f}, kCentre, {-124.0f, kFigureY - 2.0f}, {40.0f, 40.0f}).Add<PanelGlyph>();
  _starImage->kind = PanelGlyphKind::Star;
  _starImage->raycastTarget = false;
  _bestTotalMoneyTextField = &Label(figures, "BestTotalMoney", {1.0f, 0.5f}, {0.0f, 0.5f}, {-98.0f, kFigureY},
                                    {96.0f, 40.0f}, 24.0f, palette::kMist, TextAlign::Left);
  // The best is the star's caption too: it names the total the star compares with.
  Caption(*_bestTotalMoneyTextField, context.Translate("summary/best"), TextAlign::Left);

  // Toggles: which figure the shops show (refused walkers, revenue, occupancy).
  constexpr PanelGlyphKind kIcons[] = {PanelGlyphKind::Refused, PanelGlyphKind::Revenue, PanelGlyphKind::Occupancy};
  // The index serves three times: as place in the row (x = -76, 0, 76), as icon in kIcons and as
  // CapsuleToggleType. The order of kIcons and the values of the enum must therefore stay in step,
  // and the array must not outgrow kIcons.
  for (size_t i = 0; i < _toggleButtons.size(); ++i) {
    const float x = (static_cast<float>(i) - 1.0f) * 76.0f;
    UIImage& image = Image(*_capsule, "ToggleButton_" + std::to_string(i), {0.5f, 1.0f}, {0.5f, 1.0f}, {x, 0.0f},
                           {60.0f, 56.0f}, palette::kNight, 14.0f);
    image.raycastTarget = true;
    SceneObject& buttonObject = image.object();
    auto& button = buttonObject.Add<UIButton>();
    button.transition = Selectable::Transition::Scale;
    button.targetGraphic = &image;
    auto& toggle = buttonObject.Add<CapsuleToggleButtonUIController>();
    toggle._button = &button;
    toggle._buttonImage = &image;
    toggle._toggleType = static_cast<CapsuleToggleType>(i);
    toggle._icon = &Place(buttonObject, "Icon", kCentre, kCentre, {}, {32.0f, 32.0f}).Add<PanelGlyph>();
    toggle._icon->kind = kIcons[i];
    toggle._icon->secondary = palette::kInk;
    toggle._icon->raycastTarget = false;
    // Each look is a background colour followed by an icon colour; SetSelected picks one of the
    // two.
    toggle._onSprite = {_highlightColor, palette::kInk};
    toggle._offSprite = {palette::kNight, palette::kMist};
    _toggleButtons[i] = &toggle;
    // Copied out of the loop so that the callback holds its own number. A click only raises the
    // event with that number: the highlighted toggle does not change until
    // ChangeSelectedToggleType is called.
    const int type = static_cast<int>(i);
    _toggleClicks[i] = button.onClick.Subscribe([this, type] { OnToggleButtonClick.Raise(type); });
  }
  _moveLeftGlyph =
      &Image(*_capsule, "MoveLeftGlyph", {0.5f, 1.0f}, {0.5f, 1.0f}, {-146.0f, -8.0f}, {52.0f, 40.0f}, kWhite);
  _moveLeftGlyph->sprite = std::string(SpriteLibrary::kLeftBumperButton);
  _moveLeftGlyph->preserveAspect = true;
  _moveRightGlyph =
      &Image(*_capsule, "MoveRightGlyph", {0.5f, 1.0f}, {0.5f, 1.0f}, {146.0f, -8.0f}, {52.0f, 40.0f}, kWhite);
  _moveRightGlyph->sprite = std::string(SpriteLibrary::kRightBumperButton);
  _moveRightGlyph->preserveAspect = true;
  // Both bumper glyphs stay hidden until Update sees a joystick while the summary is displayed.
  _moveLeftGlyph->object().SetActive(false);
  _moveRightGlyph->object().SetActive(false);

  // The copy of the total that flies to the money panel, and the points of its path.
  _totalMoneyTextFieldClone =
      &Label(root, "TotalMoneyClone", kCentre, kCentre, {}, {200.0f, 60.0f}, 40.0f, kWhite, TextAlign::Center, true);
  // The copy is a child of the root, not of `_capsule`, so it neither shrinks nor disappears with
  // the capsule when that closes during the flight.
  _totalMoneyTextFieldClone->object().SetActive(false);
  // The markers are bare points whose positions are read when the flight starts, so moving one
  // reshapes the path without touching the animation code.
  _totalMoneyAnimationIntermediateMarker =
      &Place(root, "CloneIntermediateMarker", kCentre, kCentre, {420.0f, -320.0f}, {1.0f, 1.0f});
  _totalMoneyCloneDestinationMarker =
      &Place(root, "CloneDestinationMarker", {1.0f, 0.0f}, kCentre, {560.0f, -60.0f}, {1.0f, 1.0f});
  WantUpdate();
}

CapsuleToggleButtonUIController& DailySummaryCapsuleUIController::ToggleButton(CapsuleToggleType type) const {
  // Clamping keeps the index inside the three buttons: a value of 5 gives the last button and -1
  // the first, so the returned reference is valid once Build has run.
  const auto index = static_cast<size_t>(std::clamp(ToInt(type), 0, 2));
  return *_toggleButtons[index];
}

// Tweens are cancelled by the target they were started with, so an animation added to the capsule
// needs its target listed here. The flying copy is left out on purpose of its own lifetime:
// AnimateMoveTotalMoneyToMoneyPanel cancels it itself, and hiding the capsule lets it finish.
void DailySummaryCapsuleUIController::KillTweens() {
  Tweens& t = tweens();
  t.KillTarget(this);
  t.KillTarget(_capsule);
  t.KillTarget(_towardImage);
  t.KillTarget(_starImage);
  t.KillTarget(_dailyMoneyTextField);
  t.KillTarget(_totalMoneyTextField);
}

void DailySummaryCapsuleUIController::ResetAndHide() {
  _isDisplaying = false;
  // Done at each reset, so the capsule follows a safe area that has changed since the last
  // display.
  KeepAboveBottomInsets(object(), kCapsuleHome);
  // Cancelling comes before the values below are written; a tween still running would overwrite
  // them on its next step.
  KillTweens();
  // Zero width and height are the starting point of the opening tweens in DoAnimateDisplay.
  _capsule->transform.localScale = {0.0f, 0.0f, 1.0f};
  _towardImage->object().Get<RectTransform>()->SetAnchoredPosition(kArrowHome);
  _starImage->object().transform.localScale = {1.0f, 1.0f, 1.0f};
  // The star's spin runs to an absolute angle of 1440, so it has to start again from 0; left at
  // 1440 it would not turn at the next record.
  _starImage->object().transform.localRotation = 0.0f;
  _starImage->color = kStarIdle;
  _starImage->object().SetActive(false);
  _bestTotalMoneyTextField->object().SetActive(false);
  _selectedToggleType = CapsuleToggleType::Revenue;
  // The selection goes back to Revenue directly, without raising OnToggleButtonClick.
  for (auto* button : _toggleButtons) button->SetSelected(button->ToggleType() == CapsuleToggleType::Revenue);
  _capsule->SetActive(false);
}

// Plays in stages: the capsule opens, the day's money counts up, the total counts up by the same
// amount, and the star lights if the best is beaten. After each counter the sequence checks
// `_isDisplaying`, which AnimateHide and ResetAndHide clear, and ends there if the capsule was
// hidden.
Sequence DailySummaryCapsuleUIController::DoAnimateDisplay(int64_t currentTotalMoney, int64_t dailyTotalAmountCharged,
                                                           int64_t previousBestTotalMoney) {
  ResetAndHide();
  // The total starts at its value before the day's takings: with a total of 1500 and 300 earned,
  // it shows 1200 and later counts up to 1500.
  const int64_t totalBefore = currentTotalMoney - dailyTotalAmountCharged;
  _totalMoneyTextField->text = DataHelper::FormatMoney(totalBefore);
  _dailyMoneyTextField->text = "0";
  // A previous best of zero or less counts as no best: the star and the best figure stay hidden as
  // ResetAndHide left them.
  if (previousBestTotalMoney > 0) {
    _starImage->object().SetActive(true);
    _bestTotalMoneyTextField->text = DataHelper::FormatMoney(previousBestTotalMoney);
    _bestTotalMoneyTextField->object().SetActive(true);
  }
  _capsule->SetActive(true);
  Tweens& t = tweens();
  Vec3& scale = _capsule->transform.localScale;
  // The height opens in 0.1 seconds and the width in 0.4, so the capsule seems to unroll sideways.
  // Both end within the half second waited below, before any figure moves.
  TweenFloat(t, _capsule, &scale.y, 1.0f, 0.1f).SetEase(Ease::OutSine);
  TweenFloat(t, _capsule, &scale.x, 1.0f, 0.4f).SetEase(Ease::OutSine);
  co_await WaitReal(0.5);

  _isDisplaying = true;
  if (SoundManager* sound = _context.Sound()) sound->PlayDailySummarySound();
  // Each counter takes a fresh seed, so the two counters of one display do not share one.
  const TweenId daily = TweenMoneyCounter(t, _dailyMoneyTextField, &_dailyMoneyTextField->text, 0,
                                          dailyTotalAmountCharged, 0.6f, _counterSeed++)
                            .id();
  co_await t.WaitFor(daily);
  if (!_isDisplaying) co_return;  // hidden meanwhile (the next day started)

  RectTransform& arrow = *_towardImage->object().Get<RectTransform>();
  // Four legs of a yoyo: right, back, right, back. An even number ends the arrow at its home; the
  // 1.6 seconds outlast the 0.6 of the total's counter.
  TweenAnchoredPosition(t, _towardImage, arrow, {15.0f, kArrowHome.y}, 0.4f).SetLoops(4, true);
  const TweenId total = TweenMoneyCounter(t, _totalMoneyTextField, &_totalMoneyTextField->text, totalBefore,
                                          currentTotalMoney, 0.6f, _counterSeed++)
                            .id();
  co_await t.WaitFor(total);
  if (!_isDisplaying) co_return;

  // The comparison is strict, so equalling a best of 1500 with 1500 lights nothing.
  if (previousBestTotalMoney < currentTotalMoney) {
    SceneObject& star = _starImage->object();
    TweenColor(t, _starImage, &_starImage->color, _highlightColor, 0.2f);
    PunchVec3(t, _starImage, &star.transform.localScale, {1.2f, 1.2f, 1.2f}, 0.4f, 10, 1.0f);
    // 1440 degrees are four full turns, so the star ends upright.
    TweenFloat(t, _starImage, &star.transform.localRotation, 1440.0f, 0.6f);
    SoundManager* sound = _context.Sound();
    // Without an earlier best the total may still pass the comparison above, but the star is
    // hidden then and the sound is kept back as well.
    if (previousBestTotalMoney > 0 && sound != nullptr) sound->PlayNewBestScoreSound(0.0f);
  }
}

// There is a single copy, so a new flight first cancels the one under way. With a delay of 1 and a
// duration of 0.8 seconds, the copy fades in from 0.8 to 1.4, flies from 1.0 to 1.8, doubles in
// size by 1.4 and fades out from 1.7 to 1.9.
void DailySummaryCapsuleUIController::AnimateMoveTotalMoneyToMoneyPanel(int64_t currentTotalMoney, float delay,
                                                                        float duration) {
  Tweens& t = tweens();
  UILabel& clone = *_totalMoneyTextFieldClone;
  SceneObject& cloneObject = clone.object();
  t.KillTarget(&clone);
  cloneObject.SetActive(false);
  clone.color.a = 0.0f;
  cloneObject.transform.localScale = {1.0f, 1.0f, 1.0f};
  // The path is laid in the capsule's own space, from where the total stands now.
  SceneObject& root = object();
  const auto local = [&root](const SceneObject& o) { return root.WorldToLocal(o.WorldPosition()).xy(); };
  // The capsule may still be opening: place the copy where the total stands once open.
  Vec2 start = _totalMoneyTextField->LocalRect().center();
  // Local positions are summed up to, but not including, the root, and scales are ignored. A world
  // position would be wrong during the opening, because a capsule scaled near zero draws all its
  // children towards its centre.
  for (const SceneObject* o = &_totalMoneyTextField->object(); o != nullptr && o != &root; o = o->parent()) {
    start += o->transform.localPosition.xy();
  }
  const Vec2 middle = local(*_totalMoneyAnimationIntermediateMarker);
  // Without a destination the path returns to its start after passing the middle marker.
  const Vec2 end = _totalMoneyCloneDestinationMarker != nullptr ? local(*_totalMoneyCloneDestinationMarker) : start;
  RectTransform& cloneRect = *cloneObject.Get<RectTransform>();
  // The copy is anchored at the root's centre, which is also the root's pivot, so points in the
  // root's space can be used as anchored positions unchanged.
  cloneRect.SetAnchoredPosition(start);
  clone.text = DataHelper::FormatMoney(currentTotalMoney);
  cloneObject.SetActive(true);

  // The fade-in ends 0.4 seconds after the delay and the fade-out begins 0.1 before landing. Both
  // write the same alpha, so a duration under half a second makes them overlap.
  TweenFloat(t, &clone, &clone.color.a, 0.8f, 0.6f).SetDelay(std::max(0.0f, delay - 0.2f));
  TweenVec3(t, &clone, &cloneObject.transform.localScale, {2.0f, 2.0f, 2.0f}, duration * 0.5f)
      .SetDelay(delay)
      .SetEase(Ease::InSine);
  // The points are captured by value because the locals are gone when the tween runs. The copy is
  // its target, so the KillTarget at the top of this method stops the movement along with the
  // fades.
  t.Start(&clone, duration,
          [r = &cloneRect, a = start, b = middle, c = end](float p) {
            const Vec2 points[] = {a, b, c};
            r->SetAnchoredPosition(CatmullRom(points, 3, p));
          })
      .SetDelay(delay)
      .SetEase(Ease::InSine)
      .SetRealTime();
  TweenFloat(t, &clone, &clone.color.a, 0.0f, 0.2f).SetDelay(delay + duration - 0.1f).SetEase(Ease::InSine);
}

// Closes the width only, always in 0.2 seconds whatever duration is passed. The running tweens are
// cancelled first so that an unfinished opening does not pull against the closing. The capsule
// stays active at zero width until the next ResetAndHide.
void DailySummaryCapsuleUIController::AnimateHide(float /*duration*/) {
  _isDisplaying = false;
  KillTweens();
  TweenFloat(tweens(), _capsule, &_capsule->transform.localScale.x, 0.0f, 0.2f).SetEase(Ease::OutSine);
}

// The old button is switched off before the new one is switched on, so choosing the type already
// selected still ends with it highlighted. No event is raised, so a click handler can call this
// without setting off another click.
void DailySummaryCapsuleUIController::ChangeSelectedToggleType(CapsuleToggleType toggleType) {
  for (auto* button : _toggleButtons) {
    if (button->ToggleType() == _selectedToggleType) button->SetSelected(false);
  }
  _selectedToggleType = toggleType;
  for (auto* button : _toggleButtons) {
    if (button->ToggleType() == toggleType) button->SetSelected(true);
  }
}

// Waits for the first joystick seen while the capsule is displayed, then shows the bumper glyphs.
// The flag makes later calls return at once, and ResetAndHide leaves it set: the glyphs then come
// and go with the capsule, their parent.
void DailySummaryCapsuleUIController::Update() {
  if (!_isDisplaying || _isDisplayingControllerGlyphs) return;
  if (InputControlsHelper::GetControllerType() != ControllerType::Joystick) return;
  _isDisplayingControllerGlyphs = true;
  _moveLeftGlyph->object().SetActive(true);
  _moveRightGlyph->object().SetActive(true);
}

// ---- Loan balance ------------------------------------------------------------------------------

Tweens& DailyInfluencerSummaryPanelUIController::tweens() const { return object().scene().engine().tweens; }

// The root keeps its place while the child "Loan" carries everything visible, so one canvas group
// fades it and one SetActive hides it.
DailyInfluencerSummaryPanelUIController& DailyInfluencerSummaryPanelUIController::Create(SceneObject& parent,
                                                                                         const PanelContext& context) {
  SceneObject& root =
      Place(parent, "DailyInfluencerSummaryPanel", {0.5f, 1.0f}, kCentre, kLoanPanelHome, kLoanPanelSize);
  auto& panel = root.Add<DailyInfluencerSummaryPanelUIController>();
  panel._negativeColor = context.Settings().NegativeColor;
  SceneObject& loan = Stretch(root, "Loan");
  panel._loanCanvasGroup = &loan.Add<CanvasGroup>();
  // The balance only informs: taps on it pass through.
  panel._loanCanvasGroup->blocksRaycasts = false;
  Image(loan, "Background", kCentre, kCentre, {}, kLoanPanelSize, kPanelFill, 32.0f);
  auto& coin = Place(loan, "Icon", {0.0f, 0.5f}, kCentre, {34.0f, 0.0f}, {30.0f, 30.0f}).Add<PanelGlyph>();
  coin.kind = PanelGlyphKind::Coin;
  coin.color = palette::kSky;
  coin.secondary = palette::kInk;
  coin.raycastTarget = false;
  panel._dailyLoanProfitTextField = &Label(loan, "DailyLoanProfit", {0.0f, 0.5f}, {0.0f, 0.5f}, {60.0f, 0.0f},
                                           {130.0f, 48.0f}, 28.0f, kWhite, TextAlign::Left, true);
  // The label's resting height is recorded while nothing has moved it yet; the bobbing swings from
  // it and ResetAndHide returns to it.
  panel._loanDataOriginPositionY = panel._dailyLoanProfitTextField->object().Get<RectTransform>()->anchoredPosition.y;
  panel._posInitialized = true;
  panel.ResetAndHide();
  return panel;
}

void DailyInfluencerSummaryPanelUIController::ResetAndHide() {
  KeepAboveBottomInsets(object(), kLoanPanelHome);
  Tweens& t = tweens();
  t.KillTarget(_loanCanvasGroup);
  t.KillTarget(_dailyLoanProfitTextField);
  _loanCanvasGroup->alpha = 0.0f;
  if (_posInitialized) {
    RectTransform& rect = *_dailyLoanProfitTextField->object().Get<RectTransform>();
    // The bobbing may have been cancelled in mid-swing. Without this step the next one would start
    // from that height instead of the resting one.
    rect.SetAnchoredPosition({rect.anchoredPosition.x, _loanDataOriginPositionY});
  }
  _loanCanvasGroup->object().SetActive(false);
}

// Starts from the reset state, so a balance of zero simply leaves the panel hidden, even if an
// earlier figure was showing.
void DailyInfluencerSummaryPanelUIController::AnimateDisplay(int64_t dailyLoanProfit) {
  ResetAndHide();
  if (dailyLoanProfit == 0) return;
  UILabel& text = *_dailyLoanProfitTextField;
  if (dailyLoanProfit > 0) {
    text.text = "+" + DataHelper::FormatMoney(dailyLoanProfit);
    text.style.color = kWhite;
  } else {
    // Negate in unsigned arithmetic: the most negative value has no positive counterpart.
    const uint64_t magnitude = 0u - static_cast<uint64_t>(dailyLoanProfit);
    // A loss of -250 has the magnitude 250 and shows a minus sign before it. For the lowest
    // int64_t the magnitude is one more than INT64_MAX, so it is capped before the cast back to
    // signed.
    text.text = "-" + DataHelper::FormatMoney(static_cast<int64_t>(std::min<uint64_t>(magnitude, INT64_MAX)));
    text.style.color = _negativeColor;
  }
  _loanCanvasGroup->object().SetActive(true);
  Tweens& t = tweens();
  TweenFloat(t, _loanCanvasGroup, &_loanCanvasGroup->alpha, 1.0f, 0.4f).SetDelay(0.6f);
  if (_posInitialized) {
    RectTransform& rect = *text.object().Get<RectTransform>();
    // An endless yoyo upwards and back. It stops only when its target, the label, is cancelled,
    // which both ResetAndHide and AnimateHide do.
    TweenAnchoredPosition(t, &text, rect, {rect.anchoredPosition.x, _loanDataOriginPositionY - BOB_HEIGHT}, 0.8f)
        .SetLoops(-1, true);
  }
}

// Freezes the figure where it is and fades from the alpha reached so far, in 0.4 seconds whatever
// duration is passed. The object stays active at alpha zero; the next ResetAndHide deactivates it
// and restores the label's height.
void DailyInfluencerSummaryPanelUIController::AnimateHide(float /*duration*/) {
  Tweens& t = tweens();
  t.KillTarget(_loanCanvasGroup);
  t.KillTarget(_dailyLoanProfitTextField);
  TweenFloat(t, _loanCanvasGroup, &_loanCanvasGroup->alpha, 0.0f, 0.4f);
}

// ---- Awaiting-action badge ---------------------------------------------------------------------

void AwaitingActionUIPanelController::Display(const IAwaitingAction& awaitingAction) {
  Tweens& t = object().scene().engine().tweens;
  // A second purchase can be announced while the first badge is still fading in; its fade is
  // dropped and starts again from zero below.
  t.KillTarget(_canvasGroup);
  _costTextField->text = "-" + DataHelper::FormatMoney(awaitingAction.Cost());
  // The two images occupy the same spot on the badge, so each branch shows one and hides the
  // other.
  if (awaitingAction.ActionType() == AwaitingActionTypeEnum::Upgrade) {
    _actionTypeImage->sprite = std::string(SpriteLibrary::kShopUpgradeIcon);
    _actionTypeImage->object().SetActive(true);
    _shopTypeImage->object().SetActive(false);
  } else {
    const auto icon = SpriteLibrary::GetShopIcon(awaitingAction.ShopType());
    // A shop type without an icon clears the sprite, so the picture of an earlier purchase does
    // not remain.
    _shopTypeImage->sprite = icon ? std::string(*icon) : std::string();
    _shopTypeImage->object().SetActive(true);
    _actionTypeImage->object().SetActive(false);
  }
  // Made transparent before it is activated, so the badge does not flash at full strength before
  // the fade.
  _canvasGroup->alpha = 0.0f;
  object().SetActive(true);
  TweenFloat(t, _canvasGroup, &_canvasGroup->alpha, 1.0f, 0.4f);
}

void AwaitingActionUIPanelController::Hide() {
  // The badge disappears at once. Its alpha may be left halfway, which does no harm because
  // Display sets it to zero again.
  object().scene().engine().tweens.KillTarget(_canvasGroup);
  object().SetActive(false);
}

// ---- Money panel -------------------------------------------------------------------------------

Tweens& MoneyPanelUIController::tweens() const { return object().scene().engine().tweens; }

// Anchored and pivoted at the top right corner, the panel covers 360 by 124 units, 24 away from
// both edges. The awaiting-action badge is built with it as a hidden child.
MoneyPanelUIController& MoneyPanelUIController::Create(SceneObject& parent, const PanelContext& context) {
  SceneObject& root = Place(parent, "MoneyPanel", {1.0f, 0.0f}, {1.0f, 0.0f}, {-24.0f, 24.0f}, {360.0f, 124.0f});
  auto& panel = root.Add<MoneyPanelUIController>();
  UIImage& background = Image(root, "Background", kCentre, kCentre, {}, {360.0f, 124.0f}, kPanelFill, 24.0f);
  background.raycastTarget = true;
  auto& coin = Place(root, "Coin", {0.0f, 0.0f}, kCentre, {40.0f, 42.0f}, {40.0f, 40.0f}).Add<PanelGlyph>();
  coin.kind = PanelGlyphKind::Coin;
  coin.color = palette::kGold;
  coin.secondary = palette::kInk;
  coin.raycastTarget = false;
  // The figures start right of their icons, so that a long number never runs under one.
  panel._currentMoneyTextField = &Label(root, "CurrentMoney", {1.0f, 0.0f}, {1.0f, 0.5f}, {-24.0f, 42.0f},
                                        {264.0f, 56.0f}, 44.0f, kWhite, TextAlign::Right, true);
  panel._currentTotalMoneyTextField = &Label(root, "CurrentTotalMoney", {1.0f, 0.0f}, {1.0f, 0.5f}, {-24.0f, 94.0f},
                                             {160.0f, 36.0f}, 26.0f, palette::kMist, TextAlign::Right);
  // The total fades as a whole, with its caption at its left: the star is the capsule's best.
  panel._currentTotalMoneyGroup = &panel._currentTotalMoneyTextField->object().Add<CanvasGroup>();
  panel._currentTotalMoneyGroup->blocksRaycasts = false;
  // Ends 8 units left of the total's label: in a panel 360 wide the caption runs from 20 to 168
  // and the total from 176 to 336. As a child of the label it belongs to the label's canvas group.
  Label(panel._currentTotalMoneyTextField->object(), "Caption", {0.0f, 0.5f}, {1.0f, 0.5f}, {-8.0f, 0.0f},
        {148.0f, 30.0f}, 22.0f, palette::kMist, TextAlign::Left)
      .text = context.Translate("summary/total_money");

  panel._totalMoneyMarker = &Place(root, "TotalMoneyMarker", {1.0f, 0.0f}, kCentre, {-100.0f, 94.0f}, {1.0f, 1.0f});

  // The badge of a purchase waiting for money, under the panel.
  SceneObject& badge = Place(root, "AwaitingAction", {1.0f, 1.0f}, {1.0f, 0.0f}, {0.0f, 12.0f}, {240.0f, 60.0f});
  // The badge hangs 12 units below the panel, right edges aligned, as its top right corner is
  // anchored to the panel's bottom right one.
  auto& awaiting = badge.Add<AwaitingActionUIPanelController>();
  awaiting._canvasGroup = &badge.Add<CanvasGroup>();
  Image(badge, "Background", kCentre, kCentre, {}, {240.0f, 60.0f}, kPanelFill, 30.0f);
  awaiting._delayImage = &Image(badge, "Delay", {0.0f, 0.5f}, kCentre, {32.0f, 0.0f}, {36.0f, 36.0f}, kWhite);
  awaiting._delayImage->sprite = std::string(GameSprites::kAwaitingDelay);
  awaiting._shopTypeImage = &Image(badge, "ShopType", {0.0f, 0.5f}, kCentre, {76.0f, 0.0f}, {40.0f, 40.0f}, kWhite);
  awaiting._shopTypeImage->preserveAspect = true;
  awaiting._actionTypeImage = &Image(badge, "ActionType", {0.0f, 0.5f}, kCentre, {76.0f, 0.0f}, {40.0f, 40.0f}, kWhite);
  awaiting._actionTypeImage->preserveAspect = true;
  awaiting._costTextField = &Label(badge, "Cost", {1.0f, 0.5f}, {1.0f, 0.5f}, {-18.0f, 0.0f}, {116.0f, 44.0f}, 26.0f,
                                   palette::kCoral, TextAlign::Right, true);
  badge.SetActive(false);
  panel._awaitingActionController = &awaiting;
  return panel;
}

// Writes both texts without comparing and records the amounts, so the update methods below have a
// true last value to compare with from then on.
void MoneyPanelUIController::Setup(int64_t currentMoney, int64_t currentTotalMoney, bool displayCurrentTotalMoney) {
  _currentMoneyTextField->text = DataHelper::FormatMoney(currentMoney);
  _currentTotalMoneyTextField->text = DataHelper::FormatMoney(currentTotalMoney);
  _lastCurrentMoney = currentMoney;
  _lastCurrentTotalMoney = currentTotalMoney;
  ++_currentMoneyWrites;
  ++_totalMoneyWrites;
  // A fade started by AnimateDisplayCurrentTotalMoney, even one still in its delay, would
  // otherwise overwrite the alpha set next.
  tweens().KillTarget(_currentTotalMoneyGroup);
  _currentTotalMoneyGroup->alpha = displayCurrentTotalMoney ? 1.0f : 0.0f;
}

void MoneyPanelUIController::AnimateDisplayCurrentTotalMoney(float delay, float duration) {
  TweenFloat(tweens(), _currentTotalMoneyGroup, &_currentTotalMoneyGroup->alpha, 1.0f, duration).SetDelay(delay);
}

// The text is formatted only when the amount differs from the last one written, so this can be
// called often: three calls in a row with 500 write it at most once. The counter records real
// writes.
void MoneyPanelUIController::UpdateCurrentMoney(int64_t currentMoney) {
  if (currentMoney == _lastCurrentMoney) return;
  _lastCurrentMoney = currentMoney;
  _currentMoneyTextField->text = DataHelper::FormatMoney(currentMoney);
  ++_currentMoneyWrites;
}

void MoneyPanelUIController::UpdateTotalMoney(int64_t currentMoney, int64_t currentTotalMoney) {
  // Comes before the early return below, because the money in hand can change while the total
  // stays the same.
  UpdateCurrentMoney(currentMoney);
  if (currentTotalMoney == _lastCurrentTotalMoney) return;
  _lastCurrentTotalMoney = currentTotalMoney;
  _currentTotalMoneyTextField->text = DataHelper::FormatMoney(currentTotalMoney);
  ++_totalMoneyWrites;
}

// Cancelling leaves the label at whatever scale and grey it had reached, so both are put back by
// hand.
void MoneyPanelUIController::ResetNotEnoughMoney() {
  tweens().KillTarget(_currentMoneyTextField);
  _currentMoneyTextField->object().transform.localScale = {1.0f, 1.0f, 1.0f};
  _currentMoneyTextField->style.color = kWhite;
}

void MoneyPanelUIController::NotifyNotEnoughMoney() {
  // Repeated refusals must each start from full size and white; a punch begun in mid-swing would
  // take the distorted scale as its base.
  ResetNotEnoughMoney();
  UILabel& money = *_currentMoneyTextField;
  Tweens& t = tweens();
  PunchVec3(t, &money, &money.object().transform.localScale, {1.0f, 1.0f, 0.0f}, 0.5f, 2, 1.0f);
  // Four legs of 0.3 seconds, to grey and back twice, so the figure ends white again. The punch
  // and the colour share the label as target, and one KillTarget ends both.
  TweenColor(t, &money, &money.style.color, kGrey, 0.3f).SetLoops(4, true);
}

void MoneyPanelUIController::NotifyAwaitingAction(const IAwaitingAction& awaitingAction) {
  // The purchase is now waiting instead of refused, so a flash still running from
  // NotifyNotEnoughMoney is ended.
  ResetNotEnoughMoney();
  _awaitingActionController->Display(awaitingAction);
}

void MoneyPanelUIController::HideAwaitingAction() {
  ResetNotEnoughMoney();
  _awaitingActionController->Hide();
}

// ---- Free shops --------------------------------------------------------------------------------

Tweens& FreeShopPanelUIController::tweens() const { return object().scene().engine().tweens; }

// Centred 506 units from the right edge and 220 wide, the panel ends at 396, leaving 12 units to
// the money panel, which begins at 384. Its top is at 56 - 32 = 24, the same as the money panel's.
FreeShopPanelUIController& FreeShopPanelUIController::Create(SceneObject& parent, const PanelContext& context,
                                                             bool isTutorial) {
  // Icon, count and caption side by side, none over another. The panel stands left of the money
  // panel, level with its top: under it the right edge of a map is where paths come in.
  SceneObject& root = Place(parent, "FreeShopPanel", {1.0f, 0.0f}, kCentre, {-506.0f, 56.0f}, {220.0f, 64.0f});
  auto& panel = root.Add<FreeShopPanelUIController>();
  panel._isTutorial = isTutorial;
  Image(root, "Background", kCentre, kCentre, {}, {220.0f, 64.0f}, kPanelFill, 32.0f);
  UIImage& icon = Image(root, "ShopIcon", {0.0f, 0.5f}, kCentre, {36.0f, 0.0f}, {38.0f, 38.0f}, kWhite);
  icon.sprite = std::string(SpriteLibrary::kShopBuyIcon);
  icon.preserveAspect = true;
  panel._currentNbFreeShopTextField = &Label(root, "CurrentNbFreeShop", {0.0f, 0.5f}, {0.0f, 0.5f}, {62.0f, 0.0f},
                                             {44.0f, 48.0f}, 32.0f, palette::kGold, TextAlign::Left, true);
  UILabel& caption = Label(root, "Caption", {0.0f, 0.5f}, {0.0f, 0.5f}, {110.0f, 0.0f}, {96.0f, 40.0f}, 22.0f,
                           palette::kMist, TextAlign::Left);
  caption.text = context.Translate("general/free");
  panel.ResetAndHide();
  return panel;
}

void FreeShopPanelUIController::ResetAndHide() {
  // The scale tweens of this panel all use `this` as their target, so this one call ends an
  // opening or a closing.
  tweens().KillTarget(this);
  object().transform.localScale = {0.0f, 0.0f, 1.0f};
  object().SetActive(false);
}

void FreeShopPanelUIController::Setup(int32_t nbFreeShop, bool displayTutorial) {
  _currentNbFreeShopTextField->text = std::to_string(nbFreeShop);
  if (nbFreeShop <= 0) {
    ResetAndHide();
  } else {
    // Going through the reset first makes the panel grow from nothing even when it was already
    // open.
    ResetAndHide();
    object().SetActive(true);
    auto tween =
        TweenVec3(tweens(), this, &object().transform.localScale, {1.0f, 1.0f, 1.0f}, displayTutorial ? 1.0f : 0.4f);
    tween.SetEase(Ease::OutBounce);
    // During the tutorial's delay the panel is active but has zero size, so it remains unseen
    // until the tween begins.
    if (displayTutorial) tween.SetDelay(5.8f);
  }
  _hasBeenSetup = true;
}

// At zero the panel shrinks away with its last number still on it, and stays active at zero size.
// A positive count changes only the text and leaves the scale alone, so opening the panel again is
// left to Setup.
void FreeShopPanelUIController::UpdateCurrentNbFreeShop(int32_t nbFreeShop) {
  if (nbFreeShop <= 0) {
    tweens().KillTarget(this);
    TweenVec3(tweens(), this, &object().transform.localScale, {0.0f, 0.0f, 1.0f}, 0.2f).SetEase(Ease::OutBounce);
  } else {
    _currentNbFreeShopTextField->text = std::to_string(nbFreeShop);
  }
}

// ---- Night-and-day dial ------------------------------------------------------------------------

NightAndDayUIController& NightAndDayUIController::Create(SceneObject& parent) {
  SceneObject& root = Stretch(parent, "NightAndDay");
  auto& dial = root.Add<NightAndDayUIController>();
  // Only this child turns; the dial's root keeps its own rotation.
  dial._rotatingPanel = &Stretch(root, "RotatingPanel");
  auto& glyph = dial._rotatingPanel->Add<PanelGlyph>();
  glyph.kind = PanelGlyphKind::NightAndDayDial;
  glyph.color = palette::kGold;
  glyph.secondary = palette::kSky;
  glyph.raycastTarget = false;
  return dial;
}

void NightAndDayUIController::Reset() {
  object().scene().engine().tweens.KillTarget(this);
  // The target and the actual angle are cleared together: Rotate adds to the target, so a leftover
  // value would make the next quarter turn too long.
  _targetRotation = 0.0f;
  _rotatingPanel->transform.localRotation = 0.0f;
}

void NightAndDayUIController::Rotate() {
  Tweens& t = object().scene().engine().tweens;
  t.KillTarget(this);
  // The quarter turn is added to the stored target, not to the angle shown. If a second call comes
  // while the dial is at 40 degrees on its way to 90, it aims at 180 and not at 130. The target is
  // not wrapped at 360, so the dial keeps turning the same way day after day.
  _targetRotation += 90.0f;
  TweenFloat(t, this, &_rotatingPanel->transform.localRotation, _targetRotation, ROTATE_DURATION)
      .SetEase(Ease::InOutElastic);
}

// ---- Map summary -------------------------------------------------------------------------------

SummaryUIController& SummaryUIController::Create(SceneObject& parent, const PanelContext&) {
  // The name takes the top 40 units of the 80 and the objective the bottom 36, leaving 4 between
  // them. Both stay empty until Setup fills them.
  SceneObject& root = Place(parent, "Summary", {0.0f, 1.0f}, {0.0f, 1.0f}, {24.0f, -24.0f}, {420.0f, 80.0f});
  auto& summary = root.Add<SummaryUIController>();
  summary._townName =
      &Label(root, "TownName", {0.0f, 0.0f}, {0.0f, 0.0f}, {}, {420.0f, 40.0f}, 30.0f, kWhite, TextAlign::Left, true);
  summary._objective = &Label(root, "Objective", {0.0f, 1.0f}, {0.0f, 1.0f}, {}, {420.0f, 36.0f}, 24.0f, palette::kGold,
                              TextAlign::Left);
  return summary;
}

void SummaryUIController::Setup(const std::string& townName, int64_t objective) {
  _townName->text = townName;
  _objective->text = DataHelper::FormatMoney(objective);
}

}  // namespace qm
