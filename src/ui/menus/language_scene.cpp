// The language selection scene: its buttons, with a check mark on the current language, and the
// controller that changes the game's language and goes back to the menu.

#include "ui/menus/language_scene.h"

#include <algorithm>

#include "engine/runtime/engine.h"
#include "engine/runtime/localisation.h"
#include "engine/runtime/log.h"
#include "input/input_controls_helper.h"
#include "presentation/sound_manager.h"
#include "ui/kit/buttons.h"
#include "ui/kit/panel_kit.h"
#include "ui/menus/side_screens.h"

namespace qm {

using namespace panel_build;

// ---- Controller --------------------------------------------------------------------------------

void LanguageSelectionSceneUIController::Start() {
  engine().SetActiveScene(&scene());
  InputControlsHelper::SetMapsEnabled(true, InputCategory::UI);
  // Each handler holds raw pointers to this controller and its button. The subscriptions go into
  // clicks_, which OnDestroy clears, so no handler stays subscribed once the controller is
  // destroyed. The ID is read when the click comes, not here.
  for (CheckableButtonUIController* button : _languageButtons) {
    if (UIButton* b = button->object().Get<UIButton>()) {
      clicks_.push_back(b->onClick.Subscribe([this, button] { OnLanguageChanged(button->ID()); }));
    }
  }
  if (_backButton != nullptr) clicks_.push_back(_backButton->onClick.Subscribe([this] { OnBackButtonClick(); }));
  const std::string current = context_.localisation != nullptr ? context_.localisation->CurrentLanguage() : "";
  // CheckOnly sets the marks and also returns the checked button, so a player on a controller
  // starts on the current language. With no match the selection stays as it was.
  if (CheckableButtonUIController* checked = CheckOnly(current); checked != nullptr && _events != nullptr) {
    _events->SetSelectedGameObject(&checked->object());
  }
  // _listenToUserInput starts out false, so clicks and cancel in the first 0.4 s are dropped by
  // the handlers.
  StartSequence(DoDelayStartListeningToUserInput(kListeningDelay));
}

void LanguageSelectionSceneUIController::Update() {
  // keyReleased is optional, so it is tested before it is called. Escape acts on its release,
  // cancel on its press; if one follows the other in a later frame, OnBackButtonClick drops the
  // second because listening has stopped by then.
  const bool escape = context_.keyReleased && context_.keyReleased("Escape");
  if (InputControlsHelper::GetButtonDown(InputAction::UICancel) || escape) OnBackButtonClick();
}

void LanguageSelectionSceneUIController::OnBackButtonClick() {
  if (!_listenToUserInput) return;
  // Nothing here starts listening again, so a further click or cancel before the scene changes
  // can't ask for the change twice. No delayed restart can be pending either: listening was on, so
  // the last one has already run.
  StopListeningToUserInput();
  if (SoundManager* sound = context_.panels.Sound()) sound->PlayButtonSound();
  GoToScene(context_, std::string(kBackScene));
}

void LanguageSelectionSceneUIController::OnLanguageChanged(const std::string& language) {
  if (!_listenToUserInput) return;
  StopListeningToUserInput();
  SoundManager* sound = context_.panels.Sound();
  Localisation* localisation = context_.localisation;
  // The null test must come first, since HasLanguage is called through the pointer. Choosing the
  // language that is already current matches neither branch: no sound and no change, just the
  // pause below.
  if (localisation == nullptr || !localisation->HasLanguage(language)) {
    DebugHelper::LogError("Unknown language: " + language);
    if (sound != nullptr) sound->PlayNegativeSound();
  } else if (language != localisation->CurrentLanguage()) {
    localisation->SetCurrentLanguage(language);
    DebugHelper::Log("Language changed to: " + localisation->CurrentLanguage(), true);
    // The mark follows what the localisation now reports as current, not the requested code.
    CheckOnly(localisation->CurrentLanguage());
    if (sound != nullptr) sound->PlayButtonSound();
  }
  // All three outcomes come through here. Without it the screen would stay deaf after the first
  // choice, the back button included.
  StartSequence(DoDelayStartListeningToUserInput(kListeningDelay));
}

Sequence LanguageSelectionSceneUIController::DoDelayStartListeningToUserInput(float delay) {
  co_await WaitReal(delay);
  StartListeningToUserInput();
}

// Visits all the buttons, so one pass both sets the new mark and removes the old one. The first
// match wins: a second button with the same ID is unchecked.
CheckableButtonUIController* LanguageSelectionSceneUIController::CheckOnly(const std::string& language) {
  CheckableButtonUIController* checked = nullptr;
  for (CheckableButtonUIController* button : _languageButtons) {
    const bool match = checked == nullptr && button->ID() == language;
    button->Check(match);
    if (match) checked = button;
  }
  return checked;
}

// ---- Building ----------------------------------------------------------------------------------

namespace {

constexpr Vec2 kCentre{0.5f, 0.5f};
constexpr Vec2 kButtonSize{560.0f, 112.0f};
constexpr float kButtonGap = 28.0f;

// The tick of a checked language.
class CheckMarkGraphic : public UIGraphic {
 public:
  // The tick lies over the button, so it must not take the pointer from the background below.
  CheckMarkGraphic() { raycastTarget = false; }
  void Draw(DrawList& list, const RenderContext& context) override {
    (void)context;
    // The points are fractions of the rectangle, with y growing downwards. In the 54 by 54 mark
    // the stroke goes from about (6.5, 28.1) down to (21.6, 43.2) and up to (47.5, 11.9), 8.6
    // wide.
    const Rect r = LocalRect();
    const Vec2 points[] = {{r.x + r.w * 0.12f, r.y + r.h * 0.52f},
                           {r.x + r.w * 0.40f, r.y + r.h * 0.80f},
                           {r.x + r.w * 0.88f, r.y + r.h * 0.22f}};
    list.StrokePolyline(points, r.w * 0.16f, TintedColor({color.r, color.g, color.b, 1.0f}));
  }
};

CheckableButtonUIController& LanguageButton(SceneObject& list, const std::string& code, const std::string& name,
                                            float y) {
  UIImage& background =
      Image(list, "Language_" + code, {0.5f, 0.0f}, {0.5f, 0.0f}, {0.0f, y}, kButtonSize, palette::kNight, 22.0f);
  background.raycastTarget = true;
  SceneObject& o = background.object();
  // The label is 560 - 160 = 400 wide and shifted 20 to the right, so it spans 100 to 500 across
  // the button. The check mark, 54 wide around x = 70, ends at 97 and stays clear of it.
  UILabel& label = Label(o, "Text", kCentre, kCentre, {20.0f, 0.0f}, {kButtonSize.x - 160.0f, kButtonSize.y}, 44.0f,
                         palette::kPaper, TextAlign::Center, true);
  label.text = name;
  SceneObject& mark = Place(o, "Check", {0.0f, 0.5f}, kCentre, {70.0f, 0.0f}, {54.0f, 54.0f});
  auto& tick = mark.Add<CheckMarkGraphic>();
  tick.color = palette::kInk;
  o.Add<UISelectionVisualizer>()._visualizerTemplate = BuildFocusHighlight;
  auto& button = o.Add<UIButton>();
  button.targetGraphic = &background;
  auto& checkable = o.Add<CheckableButtonUIController>();
  checkable._id = code;
  checkable._BGImage = &background;
  checkable._checkImage = &tick;
  checkable._highlightColor = palette::kTeal;
  // Buttons start unchecked; the controller's Start marks the current language.
  checkable.Check(false);
  return checkable;
}

}  // namespace

void BuildLanguageSelectionScene(Scene& scene, const MenusContext& context) {
  auto& events = scene.CreateObject("EventSystem").Add<EventSystem>(context.pointer, context.render);
  UseGameNavigationInput(events);

  SceneObject& canvas = scene.CreateObject("LanguageSelectionCanvas");
  canvas.Add<UICanvas>(context.render);
  UIImage& backdrop = Stretch(canvas, "Background").Add<UIImage>();
  backdrop.raycastTarget = false;
  backdrop.color = Lerp(palette::kInk, palette::kNight, 0.4f);
  backdrop.gradient = true;
  backdrop.gradientEnd = Lerp(palette::kNight, palette::kPlum, 0.25f);
  SceneObject& safe = SafeArea(canvas);
  LocalisedText(safe, "Title", context, "language_scene/title", {0.5f, 0.0f}, kCentre, {0.0f, 190.0f},
                {1200.0f, 120.0f}, 84.0f, palette::kPaper, TextAlign::Center, true);

  // The controller's Start reads _events, _languageButtons and _backButton, so all three have to
  // be filled in below before it runs.
  auto& controller = canvas.Add<LanguageSelectionSceneUIController>(context);
  controller._events = &events;
  // Without a localisation the list is empty: the loop below, which uses the pointer untested,
  // doesn't run, and the title and back button stand alone.
  const std::vector<std::string> languages =
      context.localisation != nullptr ? context.localisation->Languages() : std::vector<std::string>{};
  // The buttons stand in one column in the middle of the screen.
  const float count = static_cast<float>(languages.size());
  // There is one gap fewer than there are buttons: two languages give 2 * 112 + 28 = 252. The test
  // for zero keeps an empty list from giving -28.
  const float columnHeight = count * kButtonSize.y + (count > 0.0f ? (count - 1.0f) * kButtonGap : 0.0f);
  SceneObject& column =
      Place(safe, "Languages", kCentre, kCentre, {0.0f, 40.0f}, {kButtonSize.x, std::max(columnHeight, 1.0f)});
  float y = 0.0f;
  for (const std::string& code : languages) {
    controller._languageButtons.push_back(&LanguageButton(column, code, context.localisation->LanguageName(code), y));
    // The tops run 0, 140, 280 and so on, measured down from the column's top.
    y += kButtonSize.y + kButtonGap;
  }
  UIButton& back = TextButton(safe, "BackButton", {0.0f, 1.0f}, {190.0f, -90.0f}, {280.0f, 96.0f},
                              context.panels.Translate("language_scene/back"));
  if (SceneObject* text = back.object().FindChild("Text")) {
    if (UILabel* label = text->Get<UILabel>()) Localise(*label, context, "language_scene/back");
  }
  controller._backButton = &back;
}

}  // namespace qm
