// The smaller in-game panels: the play button, the completion panel, the welcome title and the
// messages, each built by Create and animated on real time.
//
// Contents:
//   Play button
//   Completion panel
//   Welcome title
//   Message lines

#include "ui/ingame/ingame_panels.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>

#include "engine/runtime/localisation.h"
#include "engine/runtime/text_tween.h"
#include "input/input_controls_helper.h"
#include "presentation/sound_manager.h"
#include "presentation/sprites.h"
#include "simulation/data_helper.h"
#include "ui/ingame/navigation.h"

namespace qm {
namespace {

using namespace panel_build;

// Builds three groups of in-game panels as object trees and drives them by tweening label alpha,
// scale and visible character count. Each panel's Create lays out its children, keeps raw pointers
// to them in the component and ends by hiding whatever is shown only on demand. Later calls work
// through those pointers, so they need a finished Create. Tweens are registered under the label or
// object they change, and each timed display first runs its reset, which kills those tweens, so a
// repeated call restarts the display instead of fighting the previous one.
constexpr Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};
constexpr Color kPanelFill = palette::kInk;  // opaque: the map does not show through the panels
constexpr Color kStarIdle{0.4f, 0.4f, 0.4f, 1.0f};
constexpr Vec2 kCentre{0.5f, 0.5f};
// Shown in place of the amount when there is no money goal.
constexpr std::string_view kInfinity = "∞";

// Characters (code points) of a UTF-8 text.
int32_t CodePointCount(std::string_view text) {
  int32_t count = 0;
  for (const char c : text) {
    // UTF-8 continuation bytes have the top bits 10, so counting the other bytes counts
    // characters. For "é" (0xC3 0xA9), 0xC3 masks to 0xC0 and counts, 0xA9 masks to 0x80 and does
    // not: one character from two bytes. Malformed text is not detected.
    if ((static_cast<unsigned char>(c) & 0xC0u) != 0x80u) ++count;
  }
  return count;
}

}  // namespace

// ---- Play button -------------------------------------------------------------------------------

void PlayButtonAnimator::Play(std::string_view state) {
  // Left unset on purpose: each known name assigns it, and the last branch returns before it is
  // read or the stored state is touched.
  PanelGlyphKind kind;
  if (state == PLAY_BUTTON_NIGHT) {
    kind = PanelGlyphKind::PlayNight;
  } else if (state == PLAY_BUTTON_DAY) {
    kind = PanelGlyphKind::PlayDay;
  } else if (state == PLAY_BUTTON_DAY_SPEED) {
    kind = PanelGlyphKind::PlayDaySpeed;
  } else if (state == PLAY_BUTTON_DAY_EXTRA_SPEED) {
    kind = PanelGlyphKind::PlayDayExtraSpeed;
  } else {
    return;
  }
  _state = std::string(state);
  // The glyph is optional; without one the state is still recorded for CurrentState().
  if (glyph != nullptr) glyph->kind = kind;
}

// ---- Completion panel --------------------------------------------------------------------------

Tweens& CompletionPanelUIController::tweens() const { return object().scene().engine().tweens; }

CompletionPanelUIController& CompletionPanelUIController::Create(SceneObject& parent, const PanelContext& context) {
  SceneObject& root = Place(parent, "CompletionPanel", {0.0f, 0.0f}, {0.0f, 0.0f}, {24.0f, 24.0f}, {440.0f, 150.0f});
  auto& panel = root.Add<CompletionPanelUIController>();
  UIImage& background = Image(root, "Background", kCentre, kCentre, {}, {440.0f, 150.0f}, kPanelFill, 28.0f);
  background.raycastTarget = true;

  // The play button in its progress ring.
  SceneObject& gaugeObject = Place(root, "Gauge", {0.0f, 0.5f}, kCentre, {80.0f, 0.0f}, {132.0f, 132.0f});
  panel._gaugeImage = &gaugeObject.Add<RingGaugeGraphic>();
  panel._gaugeImage->color = palette::kTeal;
  // The ring surrounds the play button and is only a display, so pointer hits are left to the
  // button's own image.
  panel._gaugeImage->raycastTarget = false;
  // Shares the gauge's position; 100 units inside the ring's 132 leave a 16-unit band on each side
  // for the progress.
  UIImage& playImage =
      Image(root, "PlayButton", {0.0f, 0.5f}, kCentre, {80.0f, 0.0f}, {100.0f, 100.0f}, palette::kPaper, 50.0f);
  playImage.raycastTarget = true;
  panel._playButton = &playImage.object().Add<UIButton>();
  panel._playButton->transition = Selectable::Transition::Scale;
  panel._playButton->targetGraphic = &playImage;
  PanelGlyph& playGlyph =
      Glyph(playImage.object(), "Glyph", kCentre, {}, {56.0f, 56.0f}, PanelGlyphKind::PlayNight, palette::kInk);
  panel._playButtonAnimator = &playImage.object().Add<PlayButtonAnimator>();
  panel._playButtonAnimator->glyph = &playGlyph;
  panel._togglePlayGlyph = &Glyph(root, "TogglePlayGlyph", {0.0f, 0.5f}, {124.0f, 44.0f}, {30.0f, 30.0f},
                                  PanelGlyphKind::ControllerX, palette::kSky);

  // The objective button: the day counter and the percentage beside the play button.
  UIImage& objectiveImage = Image(root, "ObjectiveButton", {1.0f, 0.5f}, {1.0f, 0.5f}, {-8.0f, 0.0f}, {282.0f, 134.0f},
                                  {1.0f, 1.0f, 1.0f, 0.0f}, 20.0f);
  // The image has zero alpha, so it serves purely as an invisible hit area behind the day counter
  // and the percentage.
  objectiveImage.raycastTarget = true;
  panel._objectiveButton = &objectiveImage.object().Add<UIButton>();
  // With a transparent image there is nothing for a visual press effect to act on.
  panel._objectiveButton->transition = Selectable::Transition::None;
  SceneObject& details = objectiveImage.object();

  SceneObject& dial = Place(details, "Dial", {0.0f, 0.0f}, kCentre, {34.0f, 38.0f}, {44.0f, 44.0f});
  panel._nightAndDayUIController = &NightAndDayUIController::Create(dial);
  UILabel& dayCaption = Label(details, "DayCaption", {0.0f, 0.0f}, {0.0f, 0.5f}, {66.0f, 38.0f}, {80.0f, 40.0f}, 24.0f,
                              palette::kMist, TextAlign::Left);
  dayCaption.text = context.Translate("ingame/day");
  panel._currentDayTextField = &Label(details, "CurrentDay", {0.0f, 0.0f}, {1.0f, 0.5f}, {190.0f, 38.0f},
                                      {60.0f, 52.0f}, 44.0f, kWhite, TextAlign::Right, true);
  UILabel& slash = Label(details, "DaySeparator", {0.0f, 0.0f}, kCentre, {202.0f, 40.0f}, {20.0f, 40.0f}, 30.0f,
                         palette::kMist, TextAlign::Center);
  slash.text = "/";
  panel._totalDayTextField = &Label(details, "TotalDays", {0.0f, 0.0f}, {0.0f, 0.5f}, {214.0f, 40.0f}, {60.0f, 40.0f},
                                    30.0f, palette::kMist, TextAlign::Left);
  panel._percentTextField = &Label(details, "Percent", {0.0f, 0.0f}, {1.0f, 0.5f}, {190.0f, 98.0f}, {120.0f, 52.0f},
                                   44.0f, palette::kTeal, TextAlign::Right, true);
  panel._percentCharacter = &Label(details, "PercentCharacter", {0.0f, 0.0f}, {0.0f, 0.5f}, {196.0f, 100.0f},
                                   {40.0f, 40.0f}, 30.0f, palette::kTeal, TextAlign::Left, true);
  panel._percentCharacter->text = "%";
  panel._objectiveGlyph = &Glyph(details, "ObjectiveGlyph", {1.0f, 0.0f}, {-22.0f, 98.0f}, {30.0f, 30.0f},
                                 PanelGlyphKind::ControllerBack, palette::kSky);

  // The objective, shown for a moment under the panel.
  panel._objectiveText = &Label(root, "ObjectiveLabel", {0.0f, 1.0f}, {0.0f, 0.5f}, {20.0f, 30.0f}, {200.0f, 36.0f},
                                24.0f, palette::kMist, TextAlign::Left);
  panel._objectiveText->text = context.Translate("ingame/objective");
  panel._objectiveTextField = &Label(root, "ObjectiveValue", {0.0f, 1.0f}, {0.0f, 0.5f}, {20.0f, 68.0f},
                                     {400.0f, 48.0f}, 40.0f, palette::kGold, TextAlign::Left, true);

  // The button clicks are passed on as the panel's own events, so listeners need not know the
  // buttons. The lambdas hold the panel's address, and the subscriptions are kept in that same
  // panel.
  panel._playClick = panel._playButton->onClick.Subscribe([p = &panel] { p->OnPlayButtonClick.Raise(); });
  panel._objectiveClick =
      panel._objectiveButton->onClick.Subscribe([p = &panel] { p->OnObjectiveDetailButtonClick.Raise(); });
  // Both controller hints start hidden; Update() reveals them once a joystick is in use.
  panel._togglePlayGlyph->object().SetActive(false);
  panel._objectiveGlyph->object().SetActive(false);
  // Must come after the objective labels are created, since it dereferences both.
  panel.ResetAndHideObjectiveDetail();
  panel.WantUpdate();
  return panel;
}

// Starts the panel afresh at night: day counter, objective, dial and play button. OnDayEnding()
// counts on from the day given here.
void CompletionPanelUIController::Setup(int32_t currentDay, int32_t totalDays, int64_t totalMoneyGoal, float percent) {
  _lastCurrentDay = currentDay;
  // A punch still running on the counter would overwrite the scale restored on the next line, so
  // it is killed first.
  tweens().KillTarget(_currentDayTextField);
  _currentDayTextField->object().transform.localScale = {1.0f, 1.0f, 1.0f};
  _currentDayTextField->text = std::to_string(currentDay);
  SetupObjective(totalDays, totalMoneyGoal, percent);
  _nightAndDayUIController->Reset();
  _playButtonAnimator->Play(PlayButtonAnimator::PLAY_BUTTON_NIGHT);
}

// Shared by Setup() and AnimateSetupForNextMilestone(); it leaves the current day, the dial and
// the play button alone.
void CompletionPanelUIController::SetupObjective(int32_t totalDays, int64_t totalMoneyGoal, float percent) {
  _totalDayTextField->text = std::to_string(totalDays);
  // A goal of zero or less means endless play: no percentage, an infinity sign and a full gauge.
  _hasMoneyGoal = totalMoneyGoal > 0;
  // No clamped percentage can equal -1, so the UpdateCompletion() call below redraws even when the
  // new goal starts at the percentage already shown.
  _lastCompletionPercent = -1;
  _percentTextField->object().SetActive(_hasMoneyGoal);
  _percentCharacter->object().SetActive(_hasMoneyGoal);
  if (!_hasMoneyGoal) {
    _objectiveTextField->text = std::string(kInfinity);
    _gaugeImage->SetPercent(1.0f);
    return;
  }
  _objectiveTextField->text = DataHelper::FormatMoney(totalMoneyGoal);
  UpdateCompletion(percent);
}

// Takes a fraction, not a percentage: 0.5 shows as 50. Values outside 0 to 1 are clamped.
void CompletionPanelUIController::UpdateCompletion(float percent) {
  // Without a goal the gauge stays full and no percentage is shown.
  if (!_hasMoneyGoal) return;
  const float clamped = Clamp01(percent);
  // Rounded down so that 100 is not shown early: 0.999 gives 99.
  const auto whole = static_cast<int32_t>(std::floor(clamped * 100.0f));
  // The gauge is skipped along with the text, so it moves in whole-percent steps: going from 0.421
  // to 0.428 stays at 42 and redraws nothing.
  if (whole == _lastCompletionPercent) return;
  _lastCompletionPercent = whole;
  _percentTextField->text = std::to_string(whole);
  _gaugeImage->SetPercent(clamped);
}

// Rotate() is not told whether it is day or night, so the dial matches the button only while this
// and OnDayEnding() are called in turn after Setup().
void CompletionPanelUIController::OnDayStarting() {
  _nightAndDayUIController->Rotate();
  _playButtonAnimator->Play(PlayButtonAnimator::PLAY_BUTTON_DAY);
}

void CompletionPanelUIController::OnDayEnding(bool hasDaysLeft) {
  // The panel advances the day itself instead of being given it. After the last day the counter
  // stays put, while the dial and button still change.
  if (hasDaysLeft) {
    _lastCurrentDay += 1;
    _currentDayTextField->text = std::to_string(_lastCurrentDay);
    SceneObject& day = _currentDayTextField->object();
    // Without the kill and the scale reset, a punch interrupted midway would leave its enlarged
    // scale as the starting size of the new one.
    tweens().KillTarget(_currentDayTextField);
    day.transform.localScale = {1.0f, 1.0f, 1.0f};
    PunchVec3(tweens(), _currentDayTextField, &day.transform.localScale, {1.5f, 1.5f, 1.0f}, 0.4f, 10, 1.0f);
  }
  _nightAndDayUIController->Rotate();
  _playButtonAnimator->Play(PlayButtonAnimator::PLAY_BUTTON_NIGHT);
}

void CompletionPanelUIController::SetDaySpeed(int32_t daySpeed) {
  switch (daySpeed) {
    case 0: _playButtonAnimator->Play(PlayButtonAnimator::PLAY_BUTTON_DAY); break;
    case 1: _playButtonAnimator->Play(PlayButtonAnimator::PLAY_BUTTON_DAY_SPEED); break;
    case 2: _playButtonAnimator->Play(PlayButtonAnimator::PLAY_BUTTON_DAY_EXTRA_SPEED); break;
    // Any other speed leaves the button as it is.
    default: break;
  }
}

// Switches to a new objective in the middle of a run, so unlike Setup() it keeps the day counter
// and the dial. The play button goes back to the basic day state.
void CompletionPanelUIController::AnimateSetupForNextMilestone(int32_t totalDays, int64_t totalMoneyGoal,
                                                               float percent) {
  _playButtonAnimator->Play(PlayButtonAnimator::PLAY_BUTTON_DAY);
  SetupObjective(totalDays, totalMoneyGoal, percent);
  AnimateDisplayObjectiveDetail(0.4f, 1.8f);
}

// Only stops the fades; the labels keep the alpha they had reached and stay active.
void CompletionPanelUIController::KillAnyObjectiveDetailAnimation() {
  tweens().KillTarget(_objectiveText);
  tweens().KillTarget(_objectiveTextField);
}

void CompletionPanelUIController::ResetAndHideObjectiveDetail() {
  // Killed first, or a running fade would write over the zero alpha set below.
  KillAnyObjectiveDetailAnimation();
  _objectiveText->color.a = 0.0f;
  _objectiveTextField->color.a = 0.0f;
  _objectiveText->object().SetActive(false);
  _objectiveTextField->object().SetActive(false);
}

// The amount follows its caption by 0.2 seconds. With delay 0.4 and duration 1.8, the caption
// fades in at 0.4 and out at 2.2, the amount in at 0.6 and out at 2.4, and all is gone at 3.4.
// Fade-in and fade-out change the same alpha, so duration should be at least the 0.4 seconds a
// fade-in takes.
void CompletionPanelUIController::AnimateDisplayObjectiveDetail(float delay, float duration) {
  ResetAndHideObjectiveDetail();
  _objectiveText->object().SetActive(true);
  _objectiveTextField->object().SetActive(true);
  Tweens& t = tweens();
  TweenFloat(t, _objectiveText, &_objectiveText->color.a, 1.0f, 0.4f).SetDelay(delay).SetEase(Ease::InSine);
  TweenFloat(t, _objectiveTextField, &_objectiveTextField->color.a, 1.0f, 0.4f)
      .SetDelay(delay + 0.2f)
      .SetEase(Ease::InSine);
  TweenFloat(t, _objectiveText, &_objectiveText->color.a, 0.0f, 1.0f).SetDelay(delay + duration).SetEase(Ease::OutSine);
  TweenFloat(t, _objectiveTextField, &_objectiveTextField->color.a, 0.0f, 1.0f)
      .SetDelay(delay + duration + 0.2f)
      .SetEase(Ease::OutSine);
}

void CompletionPanelUIController::Update() {
  // A one-way switch: once the glyphs are on, the controller type is no longer checked and nothing
  // here hides them again.
  if (_isDisplayingControllerGlyphs) return;
  if (InputControlsHelper::GetControllerType() != ControllerType::Joystick) return;
  _isDisplayingControllerGlyphs = true;
  _objectiveGlyph->object().SetActive(true);
  _togglePlayGlyph->object().SetActive(true);
}

// ---- Welcome title -----------------------------------------------------------------------------

Tweens& WelcomePanelUIController::tweens() const { return object().scene().engine().tweens; }

WelcomePanelUIController& WelcomePanelUIController::Create(SceneObject& parent, const PanelContext& context) {
  SceneObject& root = Stretch(parent, "WelcomePanel");
  auto& panel = root.Add<WelcomePanelUIController>();
  // The labels sit under an inner object, so hiding the title deactivates that object and leaves
  // the component's own root active.
  panel._panel = &Stretch(root, "Panel");
  panel._welcomeText = &Label(*panel._panel, "Welcome", kCentre, kCentre, {0.0f, -90.0f}, {1200.0f, 70.0f}, 40.0f,
                              palette::kMist, TextAlign::Center);
  panel._welcomeText->text = context.Translate("ingame/welcome");
  panel._townNameTextField = &Label(*panel._panel, "TownName", kCentre, kCentre, {0.0f, 0.0f}, {1400.0f, 110.0f}, 72.0f,
                                    panel._color, TextAlign::Center, true);
  panel.ResetAndHideWelcome();
  return panel;
}

// Changes the text only; AnimateDisplayWelcome() makes it visible.
void WelcomePanelUIController::Setup(const std::string& mapTitle) { _townNameTextField->text = mapTitle; }

void WelcomePanelUIController::KillAnyWelcomeAnimation() {
  tweens().KillTarget(_welcomeText);
  tweens().KillTarget(_townNameTextField);
  // The growth tween is registered under the town label's object, not the label, so it needs a
  // kill of its own.
  tweens().KillTarget(&_townNameTextField->object());
}

void WelcomePanelUIController::ResetAndHideWelcome() {
  KillAnyWelcomeAnimation();
  _welcomeText->color.a = 0.0f;
  // This colour carries the fade, starting from zero alpha; the title's own colour goes into the
  // style.
  _townNameTextField->color = {1.0f, 1.0f, 1.0f, 0.0f};
  _townNameTextField->style.color = _color;
  _townNameTextField->object().transform.localScale = {1.0f, 1.0f, 1.0f};
  _panel->SetActive(false);
}

// With delay 0, the welcome line fades in from 0 to 0.4 and out from 1.0 to 1.8. The town name
// fades in from 0.4 to 1.1 and out from 1.8 to 3.4, growing to 1.8 times its size from 0.4 to 3.4,
// so the growth ends just as it vanishes.
void WelcomePanelUIController::AnimateDisplayWelcome(float delay) {
  ResetAndHideWelcome();
  _panel->SetActive(true);
  Tweens& t = tweens();
  UILabel& welcome = *_welcomeText;
  UILabel& town = *_townNameTextField;
  SceneObject& townObject = town.object();
  TweenFloat(t, &welcome, &welcome.color.a, 1.0f, 0.4f).SetDelay(delay).SetEase(Ease::InOutSine);
  TweenFloat(t, &town, &town.color.a, 1.0f, 0.7f).SetDelay(delay + 0.4f).SetEase(Ease::InOutSine);
  TweenVec3(t, &townObject, &townObject.transform.localScale, {1.8f, 1.8f, 1.8f}, 3.0f)
      .SetDelay(delay + 0.4f)
      .SetEase(Ease::InOutSine);
  TweenFloat(t, &welcome, &welcome.color.a, 0.0f, 0.8f).SetDelay(delay + 1.0f).SetEase(Ease::InOutSine);
  TweenFloat(t, &town, &town.color.a, 0.0f, 1.6f).SetDelay(delay + 1.8f).SetEase(Ease::InOutSine);
}

// ---- Message lines -----------------------------------------------------------------------------

Tweens& MapMessagePanelUIController::tweens() const { return object().scene().engine().tweens; }

MapMessagePanelUIController& MapMessagePanelUIController::Create(SceneObject& parent, const PanelContext&,
                                                                 Placement placement) {
  const bool foot = placement == Placement::FootNote;
  SceneObject& root = Place(parent, foot ? "FootNotePanel" : "MessagePanel", {0.5f, 1.0f}, {0.5f, 1.0f},
                            {0.0f, foot ? -28.0f : -120.0f}, {1500.0f, foot ? 50.0f : 64.0f});
  auto& panel = root.Add<MapMessagePanelUIController>();
  // As in the welcome title, the inner object is what gets hidden, not the component's root.
  panel._panel = &Stretch(root, "Panel");
  panel._messageTextField = &Label(*panel._panel, "Message", kCentre, kCentre, {}, {1500.0f, foot ? 50.0f : 64.0f},
                                   foot ? 28.0f : 36.0f, foot ? palette::kMist : kWhite, TextAlign::Center, !foot);
  panel.ResetAndHide();
  return panel;
}

// The reveal and the fade-out are both registered under the label, so one kill stops both.
void MapMessagePanelUIController::KillAnyAnimation() { tweens().KillTarget(_messageTextField); }

void MapMessagePanelUIController::ResetAndHide() {
  KillAnyAnimation();
  _messageTextField->style.visibleCharacters = 0;
  // Back to opaque, because the last fade-out left it at zero and a new message appears by
  // character count, not by alpha.
  _messageTextField->color.a = 1.0f;
  _panel->SetActive(false);
}

void MapMessagePanelUIController::AnimateDisplayMessage(const std::string& text, float durationPerChar, float delay,
                                                        float duration) {
  ResetAndHide();
  UILabel& label = *_messageTextField;
  label.text = text;
  _panel->SetActive(true);
  const int32_t count = CodePointCount(text);
  // The reveal is cut short so that the full text stands for at least a second before fading,
  // given a duration of a second or more. At 0.05 per character and duration 4, 30 characters take
  // 1.5 seconds, while 100 would take 5 and are held to 3. A duration under a second gives a
  // reveal time of 0 instead of a negative one.
  _revealDuration = std::max(0.0f, std::min(static_cast<float>(count) * durationPerChar, duration - 1.0f));
  Tweens& t = tweens();
  // This helper returns an id, not a builder like the other tweens, so the delay is set by
  // wrapping the id on the next line.
  const TweenId reveal = TweenVisibleCharacters(t, &label, &label.style.visibleCharacters, count, _revealDuration);
  Tweens::Builder(t, reveal).SetDelay(delay).SetRealTime();
  // Counts from the same delay as the reveal, so the message is gone at delay + duration + 1. The
  // panel object stays active until the next reset.
  TweenFloat(t, &label, &label.color.a, 0.0f, 1.0f).SetDelay(delay + duration).SetEase(Ease::OutSine);
}

}  // namespace qm
