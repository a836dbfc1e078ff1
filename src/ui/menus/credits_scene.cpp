// The credits scene: its three panels, the text displayers that type their texts in, and the
// controller that shows the panels in turn, grants the achievement of watching them to the end
// and goes back to the menu.

#include "ui/menus/credits_scene.h"

#include <algorithm>

#include "engine/runtime/engine.h"
#include "engine/runtime/text_tween.h"
#include "input/input_controls_helper.h"
#include "presentation/sound_manager.h"
#include "services/achievement_manager.h"
#include "services/registries.h"
#include "ui/kit/buttons.h"
#include "ui/kit/panel_kit.h"
#include "ui/menus/cutscene_art.h"
#include "ui/menus/side_screens.h"

namespace qm {

using namespace panel_build;

// ---- Text displayer ----------------------------------------------------------------------------

float TextDisplayer::RevealDuration() const {
  // The cap takes over above 40 characters at the default values: 30 characters take 1.5 seconds,
  // while 100 would take 5 and are squeezed into 2, so a long text types faster instead of longer.
  return std::min(_durationPerChar * static_cast<float>(length_), _maxDuration);
}

// Caches the label and its length for the later enables. Without a label the component stays
// inert, since OnEnable and OnDisable both test label_.
void TextDisplayer::Awake() {
  label_ = object().Get<UILabel>();
  if (label_ == nullptr) return;
  // The translation has to be in place before the characters are counted, or length_ would belong
  // to another text and the reveal would stop short or run on past the end.
  if (auto* localised = object().Get<LocalisedLabel>()) localised->RefreshTranslation();
  length_ = CharacterCount(label_->text);
  label_->style.visibleCharacters = 0;
}

void TextDisplayer::OnEnable() {
  if (label_ == nullptr) return;
  Tweens& tweens = engine().tweens;
  // The tween carries this displayer as its target, which is how OnDisable finds it again. The
  // delay and the typing both run on real time.
  Tweens::Builder(tweens,
                  TweenVisibleCharacters(tweens, this, &label_->style.visibleCharacters, length_, RevealDuration()))
      .SetDelay(_delay)
      .SetRealTime();
}

void TextDisplayer::OnDisable() {
  // Killed before the count is reset: a tween still running would go on writing visibleCharacters
  // and bring the text back.
  engine().tweens.KillTarget(this);
  if (label_ != nullptr) label_->style.visibleCharacters = 0;
}

// ---- Controller --------------------------------------------------------------------------------

void CreditsUIController::Start() {
  // Prepares input and focus, fills in the version and hooks the skip button before the timeline
  // starts. Each wired pointer is tested, so a scene built without one of these parts still runs.
  engine().SetActiveScene(&scene());
  InputControlsHelper::SetMapsEnabled(true, InputCategory::UI);
  if (_events != nullptr && _firstSelected != nullptr) _events->SetSelectedGameObject(_firstSelected);
  if (_versionText != nullptr) _versionText->text = "v" + context_.version;
  // The callback captures this controller, so the subscription is held in a member and cancelled
  // in OnDestroy.
  if (_skipButton != nullptr) skipClick_ = _skipButton->onClick.Subscribe([this] { OnSkipButtonClick(); });
  StartSequence(DoCredits());
}

void CreditsUIController::Update() {
  // keyReleased is an optional callback and is tested before the call. Escape counts on release,
  // cancel on press; when both come from one key, _hasQuit absorbs the second request.
  const bool escape = context_.keyReleased && context_.keyReleased("Escape");
  if (InputControlsHelper::GetButtonDown(InputAction::UICancel) || escape) OnSkipButtonClick();
}

void CreditsUIController::OnSkipButtonClick() {
  if (_hasQuit) return;
  // Set before the sound and the scene change, so that further presses, or the end of DoCredits,
  // find the request already taken.
  _hasQuit = true;
  if (SoundManager* sound = context_.panels.Sound()) sound->PlayButtonSound();
  GoToScene(context_, std::string(kBackScene));
}

// The timeline of the scene. With the default durations the panels change at 20 and 40 seconds,
// the achievement comes at 55 and the return to the menu at 60.
Sequence CreditsUIController::DoCredits() {
  constexpr float kFade = 0.5f;
  co_await Wait(_durationBeforePanel2);

  // Both fades start together without waiting for each other, so the panels cross over within half
  // a second.
  if (_canvasGroupPanel1 != nullptr) TweenAlpha(*_canvasGroupPanel1, 0.0f, kFade);
  if (_canvasGroupPanel2 != nullptr) TweenAlpha(*_canvasGroupPanel2, 1.0f, kFade);
  // Enabling the displayer runs its OnEnable, which starts the typing after the delay set by the
  // builder.
  if (_marketingTextDisplayer != nullptr) _marketingTextDisplayer->SetEnabled(true);
  if (UIGraphic* walker = _walkerImageBetweenMarketingAndTranslation) {
    // Only the alpha differs from the walker's present colour, so the tween fades the picture in
    // without shifting its hue.
    const Color shown{walker->color.r, walker->color.g, walker->color.b, 1.0f};
    // The marketing text is typed by 2.3 seconds at the latest (0.3 of delay plus the cap of 2).
    // The walker then fades in from 2.8 to 3.8, which is the delay given to the translation text.
    TweenColor(engine().tweens, walker, &walker->color, shown, 1.0f).SetDelay(2.8f);
  }
  if (_translationTextDisplayer != nullptr) _translationTextDisplayer->SetEnabled(true);
  co_await Wait(_durationBeforePanel3);

  if (_canvasGroupPanel2 != nullptr) TweenAlpha(*_canvasGroupPanel2, 0.0f, kFade);
  if (_canvasGroupPanel3 != nullptr) TweenAlpha(*_canvasGroupPanel3, 1.0f, kFade);
  if (_testersTextDisplayer != nullptr) _testersTextDisplayer->SetEnabled(true);
  // The last wait is split so that the achievement comes at three quarters of it, 15 of 20
  // seconds, and leaves 5 seconds before the scene changes.
  co_await Wait(0.75f * _durationAfterPanel3);

  // A skip does not stop this sequence by itself, so the flag is tested to keep a player who has
  // already left from earning the achievement.
  if (!_hasQuit && _achievements != nullptr)
    _achievements->CompleteAchievement(AchievementEnum::WatchedCreditsTillTheEnd);
  co_await Wait(0.25f * _durationAfterPanel3);

  // The natural end takes the same way out as the button, click sound included, and does nothing
  // after an earlier skip.
  OnSkipButtonClick();
}

// ---- Building ----------------------------------------------------------------------------------

namespace {

constexpr Vec2 kTop{0.5f, 0.0f};
constexpr Vec2 kCentre{0.5f, 0.5f};
constexpr Vec2 kLineSize{1600.0f, 100.0f};

// A full-size layer whose CanvasGroup lets DoCredits fade all its contents through one alpha.
// Raycasts are off because the three layers overlap, and a faded one would otherwise still be in
// the pointer's way.
CanvasGroup& Panel(SceneObject& safe, std::string name, float alpha) {
  SceneObject& panel = Stretch(safe, std::move(name));
  auto& group = panel.Add<CanvasGroup>();
  group.alpha = alpha;
  group.blocksRaycasts = false;
  return group;
}

// The line hangs from the top edge with its pivot at its centre, so `y` is the distance from the
// top of the panel down to the middle of the text.
UILabel& Line(SceneObject& panel, std::string name, const MenusContext& context, std::string term, float y,
              float fontSize, Color color, bool bold = false) {
  return LocalisedText(panel, std::move(name), context, std::move(term), kTop, kCentre, {0.0f, y}, kLineSize, fontSize,
                       color, TextAlign::Center, bold);
}

// A line that types itself in when its displayer is enabled (disabled until then).
TextDisplayer& DisplayedLine(SceneObject& panel, std::string name, const MenusContext& context, std::string term,
                             float y, float fontSize, Color color, float delay) {
  UILabel& label = Line(panel, std::move(name), context, std::move(term), y, fontSize, color);
  auto& displayer = label.object().Add<TextDisplayer>();
  displayer.SetEnabled(false);
  // OnEnable reads the delay when it queues the tween, so it must be set before the controller
  // enables the displayer.
  displayer._delay = delay;
  return displayer;
}

}  // namespace

// Builds the objects and hands the controller plain pointers to them; the controller does not own
// them. Later children of the safe area come after the panels, which puts the skip button and
// version outside the fading groups.
void BuildCreditsScene(Scene& scene, const MenusContext& context) {
  auto& events = scene.CreateObject("EventSystem").Add<EventSystem>(context.pointer, context.render);
  UseGameNavigationInput(events);

  SceneObject& canvas = scene.CreateObject("CreditsCanvas");
  canvas.Add<UICanvas>(context.render);
  UIImage& backdrop = Stretch(canvas, "Background").Add<UIImage>();
  backdrop.raycastTarget = false;
  backdrop.color = Lerp(palette::kInk, palette::kNight, 0.3f);
  backdrop.gradient = true;
  backdrop.gradientEnd = Lerp(palette::kNight, palette::kPlum, 0.3f);
  UIImage& skyline = Image(canvas, "Skyline", {0.5f, 1.0f}, {0.5f, 1.0f}, {}, {2600.0f, 220.0f},
                           Lerp(palette::kInk, palette::kPlum, 0.25f));
  skyline.sprite = std::string(CutsceneDrawings::kSkyline);

  SceneObject& safe = SafeArea(canvas);
  auto& controller = canvas.Add<CreditsUIController>(context);
  controller._events = &events;
  // The casts bring both branches to the interface type, which the conditional needs as its common
  // type.
  controller._achievements = context.achievements != nullptr
                                 ? static_cast<IAchievementService*>(context.achievements)
                                 : static_cast<IAchievementService*>(PersistenceManager::Achievements);

  // The game and its making.
  CanvasGroup& panel1 = Panel(safe, "Panel1", 1.0f);
  UILabel& title = Label(panel1.object(), "Title", kTop, kCentre, {0.0f, 280.0f}, {1400.0f, 180.0f}, 140.0f,
                         palette::kPaper, TextAlign::Center, true);
  title.text = "Quillmark";
  Line(panel1.object(), "Tagline", context, "credits/tagline", 420.0f, 44.0f, palette::kMist);
  Line(panel1.object(), "MadeWith", context, "credits/made_with", 560.0f, 56.0f, palette::kGold, true);
  Line(panel1.object(), "Making", context, "credits/making", 670.0f, 40.0f, palette::kPaper);
  controller._canvasGroupPanel1 = &panel1;

  // Thanks, with a walker between the two texts.
  CanvasGroup& panel2 = Panel(safe, "Panel2", 0.0f);
  controller._marketingTextDisplayer =
      &DisplayedLine(panel2.object(), "Marketing", context, "credits/marketing", 330.0f, 50.0f, palette::kPaper, 0.3f);
  UIImage& walker = Image(panel2.object(), "Walker", kTop, kCentre, {0.0f, 520.0f}, {170.0f, 170.0f}, palette::kGold);
  walker.sprite = std::string(GameSprites::kWalker);
  walker.preserveAspect = true;
  // Starts transparent; DoCredits raises the alpha once the marketing text has been typed.
  walker.color.a = 0.0f;
  controller._walkerImageBetweenMarketingAndTranslation = &walker;
  controller._translationTextDisplayer = &DisplayedLine(panel2.object(), "Translation", context, "credits/translation",
                                                        710.0f, 44.0f, palette::kMist, 3.8f);
  controller._canvasGroupPanel2 = &panel2;

  // Translations and testers.
  CanvasGroup& panel3 = Panel(safe, "Panel3", 0.0f);
  controller._testersTextDisplayer =
      &DisplayedLine(panel3.object(), "Testers", context, "credits/testers", 400.0f, 50.0f, palette::kPaper, 0.3f);
  Line(panel3.object(), "Thanks", context, "credits/thanks", 580.0f, 72.0f, palette::kGold, true);
  controller._canvasGroupPanel3 = &panel3;

  UIButton& skip = TextButton(safe, "SkipButton", {0.0f, 1.0f}, {250.0f, -90.0f}, {420.0f, 96.0f},
                              context.panels.Translate("credits/skip"));
  // TextButton takes a finished string, so its inner label is looked up by child name to be given
  // the term as well. If it is not found, the button keeps the text it was built with.
  if (SceneObject* text = skip.object().FindChild("Text")) {
    if (UILabel* label = text->Get<UILabel>()) Localise(*label, context, "credits/skip");
  }
  controller._skipButton = &skip;
  controller._firstSelected = &skip.object();
  // Created without a text, which Start fills in. The pivot on the right edge keeps the end of the
  // version 60 units from the border, whatever its length.
  controller._versionText = &Label(safe, "Version", {1.0f, 1.0f}, {1.0f, 0.5f}, {-60.0f, -90.0f}, {400.0f, 60.0f},
                                   34.0f, palette::kMist, TextAlign::Right);
}

}  // namespace qm
