// The won and lost panels: their layout, their shows step by step, the leaderboard task of a won
// game, the clouds and the lost panel's lightning.
//
// Contents:
//   Layout helpers
//   EndOfGamePanel
//   Won panel: layout
//   Won panel: money goal
//   Won panel: end of game
//   Won panel: leaderboard or cutscene
//   Lost panel

#include "ui/ingame/end_of_game_panels.h"

#include <cmath>
#include <utility>

#include "engine/runtime/engine.h"
#include "engine/runtime/localisation.h"
#include "engine/runtime/log.h"
#include "engine/runtime/template.h"
#include "engine/sequence/sequence_library.h"
#include "engine/sequence/sequence_player.h"
#include "input/input_controls_helper.h"
#include "presentation/sound_manager.h"
#include "presentation/sprites.h"
#include "services/leaderboard_manager.h"
#include "services/registries.h"
#include "simulation/data_helper.h"
#include "ui/kit/buttons.h"
#include "ui/menus/cutscenes.h"
#include "ui/menus/leaderboard_panels.h"

namespace qm {
namespace {

using namespace panel_build;

constexpr Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};
constexpr Color kStarIdle{0.4f, 0.4f, 0.4f, 1.0f};
constexpr Vec2 kCentre{0.5f, 0.5f};
constexpr Vec2 kTop{0.5f, 0.0f};
// Stands after the "/" in place of a money goal when a won game ends with a goal of zero or less.
constexpr std::string_view kInfinity = "∞";
// The card stands in the lower middle of the screen; the cutscene plays around and above it.
constexpr Vec2 kCardSize{1040.0f, 560.0f};
// The card hangs from the bottom centre of the panel with its own bottom edge as pivot, so this
// margin is passed as a negative y. With a height of 560 the card's top edge lies at -620, from
// which BuildFrame places the upper cloud.
constexpr float kCardBottomMargin = 60.0f;

// ---- Layout helpers ----------------------------------------------------------------------------

// A rounded button with a label, marked while it has the keyboard's or controller's focus.
UIButton& ChoiceButton(SceneObject& parent, std::string name, Vec2 position, Color fill, UILabel*& label) {
  // The position counts from the parent's bottom centre to the button's middle, so a y of -78
  // leaves 36 units under a button 84 high. The corner radius is half the height, 42, which makes
  // both ends full half circles.
  constexpr Vec2 kSize{420.0f, 84.0f};
  UIImage& image = Image(parent, std::move(name), {0.5f, 1.0f}, kCentre, position, kSize, fill, kSize.y * 0.5f);
  image.object().Add<UISelectionVisualizer>()._visualizerTemplate = BuildFocusHighlight;
  auto& button = image.object().Add<UIButton>();
  button.transition = Selectable::Transition::Scale;
  button.targetGraphic = &image;
  // The label goes back through the reference parameter because its text changes from show to
  // show, while the button itself is built once.
  label = &Label(image.object(), "Text", kCentre, kCentre, {}, kSize, 32.0f, palette::kInk, TextAlign::Center, true);
  label->style.valign = TextVAlign::Middle;
  return button;
}

// A centred line in which y runs from the parent's top edge to the middle of the line. The box is
// 1.4 times the font size high, so a 40 point sentence at y 78 covers 50 to 106. Keep this in mind
// when moving neighbours.
UILabel& Text(SceneObject& parent, std::string name, float y, float width, float fontSize, Color color,
              bool bold = false) {
  UILabel& label = Label(parent, std::move(name), kTop, kCentre, {0.0f, y}, {width, fontSize * 1.4f}, fontSize, color,
                         TextAlign::Center, bold);
  label.style.valign = TextVAlign::Middle;
  return label;
}

// Tolerates null because some callers pass the result of parent().
void SetActive(SceneObject* object, bool active) {
  if (object != nullptr) object->SetActive(active);
}

// The star of a best score, back to its quiet look.
void ResetStar(PanelGlyph& star, bool shown) {
  // Scale and rotation must go back as well as the colour: CelebrateStar turns the star to an
  // absolute 1440 degrees, so a star left there by an earlier show would not turn again. Callers
  // kill the star's tweens first, so that none can write over these values.
  star.object().transform.localScale = {1.0f, 1.0f, 1.0f};
  star.object().transform.localRotation = 0.0f;
  star.color = kStarIdle;
  star.object().SetActive(shown);
}

// A new best: after `delay`, the star lights up, bounces and turns four times.
void CelebrateStar(Tweens& t, PanelGlyph& star, Color highlight, float delay) {
  SceneObject& o = star.object();
  // All three tweens name the star as their target, although two of them write into its transform.
  // One KillTarget on the star therefore ends the whole celebration.
  TweenColor(t, &star, &star.color, highlight, 0.2f).SetDelay(delay);
  PunchVec3(t, &star, &o.transform.localScale, {1.2f, 1.2f, 1.2f}, 0.4f, 10, 1.0f).SetDelay(delay);
  TweenFloat(t, &star, &o.transform.localRotation, 1440.0f, 0.6f).SetDelay(delay);
}

// The score block both panels show: this game's total, "/ goal", and the star with the best.
struct ScoreBlock {
  // The pointers refer to objects that live under the card. Each panel copies them into its own
  // fields after the build, and the block itself is then dropped.
  SceneObject* root = nullptr;
  UILabel* current = nullptr;
  UILabel* goal = nullptr;
  PanelGlyph* star = nullptr;
  UILabel* best = nullptr;  // its caption is a child: they show together
};

ScoreBlock BuildScoreBlock(SceneObject& card, const PanelContext& context, float y) {
  ScoreBlock block;
  // The total and the goal meet at the block's middle: the total is right-aligned and ends 8 units
  // left of it, the goal is left-aligned and starts 8 units right of it. Longer figures thus grow
  // outwards and the gap stays the same.
  block.root = &Place(card, "Score", kTop, {0.5f, 0.0f}, {0.0f, y}, {940.0f, 190.0f});
  SceneObject& score = *block.root;
  block.current = &Label(score, "CurrentTotalMoney", kTop, {1.0f, 0.5f}, {-8.0f, 48.0f}, {460.0f, 96.0f}, 76.0f, kWhite,
                         TextAlign::Right, true);
  block.current->style.valign = TextVAlign::Middle;
  block.goal = &Label(score, "TotalMoneyGoal", kTop, {0.0f, 0.5f}, {8.0f, 56.0f}, {460.0f, 56.0f}, 38.0f,
                      palette::kMist, TextAlign::Left);
  block.goal->style.valign = TextVAlign::Middle;
  // The best starts at x 20 and its caption ends 60 units before that, at -40, which leaves the
  // space between them to the star at -12. Moving one of the three means moving the others.
  block.star = &Glyph(score, "Star", kTop, {-12.0f, 140.0f}, {44.0f, 44.0f}, PanelGlyphKind::Star, kStarIdle);
  block.best = &Label(score, "BestTotalMoney", kTop, {0.0f, 0.5f}, {20.0f, 140.0f}, {400.0f, 44.0f}, 32.0f,
                      palette::kMist, TextAlign::Left, true);
  block.best->style.valign = TextVAlign::Middle;
  // The caption stands left of the star, whose place it knows from the best's left edge.
  UILabel& caption = Label(block.best->object(), "BestCaption", {0.0f, 0.5f}, {1.0f, 0.5f}, {-60.0f, 0.0f},
                           {300.0f, 44.0f}, 28.0f, palette::kSlate, TextAlign::Right);
  caption.style.valign = TextVAlign::Middle;
  caption.text = context.Translate("ingame/result_best");
  return block;
}

}  // namespace

// ---- EndOfGamePanel ----------------------------------------------------------------------------

Tweens& EndOfGamePanel::tweens() const { return object().scene().engine().tweens; }

// Both Create methods call this before they add anything of their own. It stores the context,
// builds what the two panels share and returns the card, which the caller then fills. The children
// are made from back to front: cutscene parent, card, clouds.
SceneObject& EndOfGamePanel::BuildFrame(const PanelContext& context, std::string_view showSequence, Color cloudColor) {
  _context = context;
  SceneObject& root = object();
  // The shade takes every tap while the panel is up; the cutscene covers it when there is one.
  UIImage& shade = root.Add<UIImage>();
  shade.color = {palette::kInk.r, palette::kInk.g, palette::kInk.b, 0.94f};
  shade.raycastTarget = true;
  _cutsceneParent = &Stretch(root, "CutsceneParent");

  UIImage& card =
      Image(root, "Card", {0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, -kCardBottomMargin}, kCardSize, palette::kInk, 36.0f);
  card.outlineWidth = 3.0f;
  card.outlineColor = palette::kNight;
  card.raycastTarget = true;
  card.object().Add<CanvasGroup>();

  // Two clouds sit on the card's top-left and bottom-right corners, in front of it.
  const float cardTop = -(kCardBottomMargin + kCardSize.y);
  // With the card 1040 wide and its top at -620, the clouds land at (-530, -640) and (530, -50),
  // measured from the bottom centre.
  const float cardSide = kCardSize.x * 0.5f;
  const Color cloud{cloudColor.r, cloudColor.g, cloudColor.b, 0.92f};
  PanelGlyph& topLeft = Glyph(root, "CloudTopLeft", {0.5f, 1.0f}, {-cardSide - 10.0f, cardTop - 20.0f},
                              {230.0f, 100.0f}, PanelGlyphKind::Cloud, cloud);
  PanelGlyph& bottomRight =
      Glyph(root, "CloudBottomRight", {0.5f, 1.0f}, {cardSide + 10.0f, -kCardBottomMargin + 10.0f}, {260.0f, 110.0f},
            PanelGlyphKind::Cloud, cloud);
  _cloudTopLeftRT = topLeft.rectTransform();
  _cloudBottomRightRT = bottomRight.rectTransform();
  // The home positions are kept because the drift changes anchoredPosition itself. TweenClouds
  // starts from them, so the clouds don't wander further with each show.
  _cloudTopLeftHome = _cloudTopLeftRT->anchoredPosition;
  _cloudBottomRightHome = _cloudBottomRightRT->anchoredPosition;

  _entrance = &root.Add<SequencePlayer>();
  BindInterfaceTracks(*_entrance);
  _entrance->SetRealTime();
  // Signals from the running entrance go through the same OnEntranceSignal that PlayEntrance calls
  // by hand when there is no animation. The subscription is held in a field, since the lambda uses
  // this panel.
  _entranceSignals = _entrance->OnSignalEvent.Subscribe([this](std::string_view signal) { OnEntranceSignal(signal); });
  // Without a sequence library the pointer is left alone, and PlayEntrance takes its path without
  // animation when it is null.
  if (context.sequences != nullptr) _entranceSequence = context.sequences->Find(showSequence);
  return card.object();
}

// The shows lower _listenToUserInput and then start this without awaiting it, so the wait for a
// choice runs alongside. The delay counts in real time. It keeps a tap meant for the game from
// answering a panel that has just come up.
Sequence EndOfGamePanel::DoDelayStartListeningToUserInput(float delay) {
  co_await WaitReal(delay);
  StartListeningToUserInput();
}

void EndOfGamePanel::TweenClouds() {
  // Old tweens are killed and both clouds sent home before new ones start. A second signal would
  // otherwise leave two tweens pulling at one cloud. The different lengths, 2.8 and 3.0 seconds,
  // keep the two from moving in step.
  Tweens& t = tweens();
  t.KillTarget(_cloudTopLeftRT);
  t.KillTarget(_cloudBottomRightRT);
  _cloudTopLeftRT->SetAnchoredPosition(_cloudTopLeftHome);
  _cloudBottomRightRT->SetAnchoredPosition(_cloudBottomRightHome);
  // Canvas y points down: the top-left cloud drifts right and down, the other right and up.
  TweenAnchoredPosition(t, _cloudTopLeftRT, *_cloudTopLeftRT, _cloudTopLeftHome + Vec2{25.0f, 25.0f}, 2.8f)
      .SetLoops(-1, true);
  TweenAnchoredPosition(t, _cloudBottomRightRT, *_cloudBottomRightRT, _cloudBottomRightHome + Vec2{25.0f, -25.0f}, 3.0f)
      .SetLoops(-1, true);
}

void EndOfGamePanel::DestroyCutscenes() {
  // The list is copied because destroying a child may change the parent's own list during the
  // loop. Clearing _cutscene afterwards keeps StartCutscene from reaching an object that is gone.
  const std::vector<SceneObject*> children = _cutsceneParent->children();
  for (SceneObject* child : children) child->Destroy();
  _cutscene = nullptr;
}

// Puts a new cutscene in place without playing it: StartCutscene does that when the entrance asks.
// The previous one is removed first even if no new one can be had, so without a manager or a
// template the place stays empty and _cutscene is null.
void EndOfGamePanel::InstantiateCutscene(CutsceneManager* cutsceneManager, CutsceneTypeEnum type) {
  DestroyCutscenes();
  const Template* cutscene = cutsceneManager != nullptr ? cutsceneManager->GetCutsceneTemplate(type) : nullptr;
  if (cutscene == nullptr) return;
  _cutscene = &Instantiate(*cutscene, _cutsceneParent, {});
  _cutscene->transform.localPosition = {};
  _cutscene->transform.localScale = {1.0f, 1.0f, 1.0f};
  DebugHelper::Log("Cutscene: " + cutscene->name);
}

void EndOfGamePanel::StartCutscene() {
  // The request is noted before the test for a cutscene. At the end of a won game the leaderboard
  // task may bring one in much later, and ShowCutsceneInsteadOfLeaderboard reads this flag to
  // learn that the moment has already passed.
  _cutsceneStartAsked = true;
  if (_cutscene == nullptr) return;
  if (auto* base = _cutscene->Get<CutsceneBaseUIController>()) base->Play();
}

// Has to come first in a show. A _cutsceneStartAsked left over from the last show would make a
// late cutscene play before this entrance asks for it, and an entrance still running could send
// its signals into the new layout.
void EndOfGamePanel::BeginShow() {
  _cutsceneStartAsked = false;
  _entrance->Stop();
}

void EndOfGamePanel::PlayEntrance() {
  // The panel is built inactive and HidePanel makes it so again; this is the step that brings it
  // up. The shows fill in their texts and buttons before they call it, so the old contents don't
  // appear.
  object().SetActive(true);
  if (_entranceSequence != nullptr) {
    _entrance->Play(_entranceSequence);
    return;
  }
  // Without its animation the panel is simply there, and does at once what the animation would.
  for (std::string_view signal : {"StartCutscene", "TweenClouds", "EnableThunderstruck", "ButtonDisplayed"}) {
    OnEntranceSignal(signal);
  }
}

// Handles the signals both panels share and ignores the rest. The derived panels call this first
// and then look for their own, such as the one that selects a button.
void EndOfGamePanel::OnEntranceSignal(std::string_view signal) {
  if (signal == "TweenClouds") TweenClouds();
  if (signal == "StartCutscene") StartCutscene();
}

void EndOfGamePanel::WireButton(UIButton& button, Subscription& slot, int32_t choice) {
  // A button changes its meaning between shows, and even within one: the left one can go from
  // Refuse to Continue. Clearing the old handlers first keeps one click from recording two
  // choices. The choice is captured by value, since the lambda outlives this call.
  button.onClick.Clear();
  slot = button.onClick.Subscribe([this, choice] { OnChoiceClick(choice); });
}

// Clicks before the listening delay has passed are dropped. The flag goes down before the choice
// is recorded, so a quick second click does nothing until a show starts listening again. The
// choice travels as a plain number because the two panels have different enums.
void EndOfGamePanel::OnChoiceClick(int32_t choice) {
  if (!_listenToUserInput) return;
  _listenToUserInput = false;
  RecordChoice(choice);
  if (SoundManager* sound = _context.Sound()) sound->PlayButtonSound();
}

void EndOfGamePanel::SelectForController(UIButton& button) {
  InputControlsHelper::SetMapsEnabled(true, InputCategory::IG_UIDefault);
  InputControlsHelper::SetMapsEnabled(true, InputCategory::UI);  // moves and submit between the buttons
  if (EventSystem* events = EventSystem::current()) events->SetSelectedGameObject(&button.object());
}

// An empty key hides the field in both modes. With onlyWhenTranslated, a key the localisation
// doesn't know hides it too; without a localisation there is nothing to ask, so the key goes to
// Translate as it is. Hiding also clears the text, so nothing from an earlier show is left in the
// field.
void EndOfGamePanel::ShowSentence(UILabel& field, const std::string& key, bool onlyWhenTranslated) {
  // A sentence without a text in the player's language is left out rather than shown empty.
  const bool shown = !key.empty() && (!onlyWhenTranslated || _context.localisation == nullptr ||
                                      _context.localisation->HasTranslation(key));
  field.text = shown ? _context.Translate(key) : std::string();
  field.object().SetActive(shown);
}

void EndOfGamePanel::CountUp(UILabel& label, int64_t to, float delay) {
  // An earlier count can be in one of two stages: still waiting in DoCountUp, or already running
  // as a tween on the label. Both have to be ended, or the old total would overwrite the new one.
  // The label reads "0" during the delay.
  _count.Stop();
  tweens().KillTarget(&label);
  label.text = "0";
  _count = StartSequence(DoCountUp(&label, to, delay));
}

// The label is also the tween's target, which is how CountUp finds and kills a running count. With
// the 4.0 seconds both panels pass as delay, the 0.6 seconds of counting end at 4.6, the delay
// they give the star and its sound.
Sequence EndOfGamePanel::DoCountUp(UILabel* label, int64_t to, float delay) {
  // The counter writes its first figures as soon as it exists: it is made when the count begins.
  co_await WaitReal(delay);
  // Every figure on the way is grouped as money is everywhere else in the game.
  TweenMoneyCounter(tweens(), label, &label->text, 0, to, 0.6f, 7u);
}

void EndOfGamePanel::HidePanel() {
  // Input is shut off before the object goes inactive: clicks are ignored, the selection no longer
  // points at a button about to vanish, and the input maps are off. SelectForController switches
  // on the two maps it needs at the next show.
  StopListeningToUserInput();
  if (EventSystem* events = EventSystem::current()) events->SetSelectedGameObject(nullptr);
  InputControlsHelper::SetAllMapsEnabled(false);
  object().SetActive(false);
}

void EndOfGamePanel::OnDisable() {
  // The cloud tweens loop without end, so they must be killed here or they would go on moving
  // hidden clouds. The next entrance starts them again through its TweenClouds signal.
  tweens().KillTarget(_cloudTopLeftRT);
  tweens().KillTarget(_cloudBottomRightRT);
  if (_entrance != nullptr) _entrance->Stop();
}

// ---- Won panel: layout -------------------------------------------------------------------------

WonAnimationPanelUIController& WonAnimationPanelUIController::Create(SceneObject& parent, const PanelContext& context) {
  // Builds the widgets of all the won layouts once: goal reached with a next objective, goal
  // reached without one, and end of game. Several share the same space on the card, so each show
  // must hide what belongs to the others as well as fill in its own.
  SceneObject& root = Stretch(parent, "WonPanel");
  auto& panel = root.Add<WonAnimationPanelUIController>();
  SceneObject& card = panel.BuildFrame(context, "panels/won", palette::kPaper);

  // The goal reached: a full ring at the card's top-left corner.
  panel._hundredPercentPanel =
      &Place(card, "HundredPercent", {0.0f, 0.0f}, kCentre, {110.0f, 110.0f}, {150.0f, 150.0f});
  auto& ring = panel._hundredPercentPanel->Add<RingGaugeGraphic>();
  ring.color = palette::kTeal;
  ring.thickness = 14.0f;
  ring.raycastTarget = false;
  // SetPercent takes a share and not a percentage: 1.0 is the full ring. The lost panel likewise
  // passes its ratio before multiplying it by 100 for the text.
  ring.SetPercent(1.0f);
  UILabel& hundred = Label(*panel._hundredPercentPanel, "Percent", kCentre, kCentre, {}, {150.0f, 50.0f}, 28.0f,
                           palette::kTeal, TextAlign::Center, true);
  hundred.style.valign = TextVAlign::Middle;
  hundred.text = "100 %";

  // Winning sentence: long, boxed, foot. Continuing sentence: short, next challenge, side.
  panel._longTextField = &Text(card, "Long", 78.0f, 760.0f, 40.0f, palette::kPaper, true);
  panel._shortTextField = &Text(card, "Short", 78.0f, 760.0f, 50.0f, palette::kGold, true);
  // The sentence is a child of its coloured box, so the shows switch the box through the label's
  // parent. Hiding the label alone would leave an empty box on the card.
  UIImage& box = Image(card, "Box", kTop, kCentre, {0.0f, 170.0f}, {600.0f, 76.0f}, palette::kGold, 38.0f);
  box.raycastTarget = false;
  panel._boxTextField = &Label(box.object(), "Text", kCentre, kCentre, {}, {580.0f, 70.0f}, 40.0f, palette::kInk,
                               TextAlign::Center, true);
  panel._boxTextField->style.valign = TextVAlign::Middle;
  panel._footTextField = &Text(card, "Foot", 262.0f, 940.0f, 28.0f, palette::kMist);
  panel._nextChallengeTextField = &Text(card, "NextChallenge", 150.0f, 760.0f, 32.0f, palette::kMist);

  // The next objective: its days and its money goal, side by side.
  panel._newObjectivePanel = &Place(card, "NewObjective", kTop, kCentre, {0.0f, 236.0f}, {760.0f, 84.0f});
  SceneObject& objective = *panel._newObjectivePanel;
  panel._newObjectiveDaysTextField = &Label(objective, "Days", {0.5f, 0.5f}, {1.0f, 0.5f}, {-180.0f, 0.0f},
                                            {140.0f, 70.0f}, 56.0f, palette::kGold, TextAlign::Right, true);
  UILabel& daysCaption = Label(objective, "DaysCaption", {0.5f, 0.5f}, {0.0f, 0.5f}, {-168.0f, 6.0f}, {150.0f, 50.0f},
                               30.0f, palette::kMist, TextAlign::Left);
  daysCaption.text = context.Translate("ingame/days");
  Glyph(objective, "Coin", {0.5f, 0.5f}, {30.0f, 0.0f}, {48.0f, 48.0f}, PanelGlyphKind::Coin, palette::kGold);
  panel._newObjectiveMoneyTextField = &Label(objective, "Money", {0.5f, 0.5f}, {0.0f, 0.5f}, {66.0f, 0.0f},
                                             {340.0f, 70.0f}, 56.0f, palette::kGold, TextAlign::Left, true);
  for (UILabel* label : {panel._newObjectiveDaysTextField, &daysCaption, panel._newObjectiveMoneyTextField}) {
    label->style.valign = TextVAlign::Middle;
  }
  panel._sideTextField = &Text(card, "Side", 318.0f, 940.0f, 28.0f, palette::kMist);

  ScoreBlock score = BuildScoreBlock(card, context, 150.0f);
  panel._scoreWithObjectivePanel = score.root;
  panel._currentTotalMoneyTextField = score.current;
  panel._totalMoneyGoalTextField = score.goal;
  panel._starImage = score.star;
  panel._bestTotalMoneyTextField = score.best;

  // The first places stand above the card, where a cutscene would play: with a leaderboard
  // there is none.
  panel._lbPanelController = &LBPreviewPanelUIController::Create(root, context);
  if (RectTransform* places = panel._lbPanelController->object().Get<RectTransform>()) {
    // Anchor and pivot both sit at the top centre, so the scale of 1.25 set below enlarges the
    // places downwards and sideways while their top edge stays at y 80.
    places->SetAnchors({0.5f, 0.0f}, {0.5f, 0.0f});
    places->SetPivot({0.5f, 0.0f});
    places->SetAnchoredPosition({0.0f, 80.0f});
  }
  panel._lbPanelController->object().transform.localScale = {1.25f, 1.25f, 1.0f};

  panel._leftButton = &ChoiceButton(card, "LeftButton", {-235.0f, -78.0f}, palette::kMist, panel._leftButtonTextField);
  panel._rightButton =
      &ChoiceButton(card, "RightButton", {235.0f, -78.0f}, palette::kGold, panel._rightButtonTextField);
  // The leaderboard badge at the left button's left end, and the mark that it could not be reached.
  panel._leftButtonImage = &Image(panel._leftButton->object(), "LeaderboardBadge", {0.0f, 0.5f}, kCentre, {44.0f, 0.0f},
                                  {52.0f, 52.0f}, palette::kInk);
  panel._leftButtonImage->sprite = std::string(SpriteLibrary::kAchievementsButton);
  panel._leftButtonImage->params.tint = palette::kInk;
  panel._leftButtonImage->raycastTarget = false;
  panel._lbNoConnectionImage = &Glyph(panel._leftButton->object(), "NoConnection", {0.0f, 0.0f}, {18.0f, 4.0f},
                                      {40.0f, 40.0f}, PanelGlyphKind::NoConnection, palette::kCoral);
  panel._lbNoConnectionImage->secondary = palette::kCoral;

  // A controller's moves stay between the two choices (and stop at either end): the map's own
  // buttons behind the shade must never take the selection while the panel waits for an answer.
  // A hidden left button is out of reach, so the right one then keeps the selection.
  panel._leftButton->navigation = {Navigation::Mode::Explicit, nullptr, nullptr, nullptr, panel._rightButton};
  panel._rightButton->navigation = {Navigation::Mode::Explicit, nullptr, nullptr, panel._leftButton, nullptr};
  root.Add<NavigationScope>().firstSelected = panel._rightButton;
  root.SetActive(false);
  return panel;
}

// The first answer wins: once a choice is recorded, others are ignored until a show sets the field
// back to Unknown.
void WonAnimationPanelUIController::RecordChoice(int32_t choice) {
  if (_playerChoice == WonPanelPlayerChoiceEnum::Unknown) _playerChoice = static_cast<WonPanelPlayerChoiceEnum>(choice);
}

void WonAnimationPanelUIController::OnEntranceSignal(std::string_view signal) {
  EndOfGamePanel::OnEntranceSignal(signal);
  // Two names lead to the same step. PlayEntrance sends "ButtonDisplayed" when there is no
  // animation.
  if (signal == "AcceptOrSkipButtonDisplayed" || signal == "ButtonDisplayed") AcceptOrSkipButtonDisplayed();
}

// The right button is the one to select because WireChoices makes it visible in every layout,
// while the left one may be hidden.
void WonAnimationPanelUIController::AcceptOrSkipButtonDisplayed() { SelectForController(*_rightButton); }

void WonAnimationPanelUIController::OnDisable() {
  EndOfGamePanel::OnDisable();
  // A hidden panel answers nothing: its next show wires the buttons again.
  _rightButton->onClick.Clear();
}

// Sets caption and meaning together, so a button can't show one choice and record another. The
// right button is also made visible here. Whether the left one may be seen depends on the case, so
// each caller decides that afterwards.
void WonAnimationPanelUIController::WireChoices(int32_t left, const std::string& leftKey, int32_t right,
                                                const std::string& rightKey) {
  _leftButtonTextField->text = _context.Translate(leftKey);
  WireButton(*_leftButton, _leftClick, left);
  _rightButtonTextField->text = _context.Translate(rightKey);
  WireButton(*_rightButton, _rightClick, right);
  _rightButton->object().SetActive(true);
}

// Looks once a frame until RecordChoice has stored an answer. The caller must have set
// _playerChoice to Unknown before, or the wait ends at once with the answer to an earlier
// question.
Sequence WonAnimationPanelUIController::DoWaitForChoice() {
  while (_playerChoice == WonPanelPlayerChoiceEnum::Unknown) co_await NextFrame();
}

// A manager set on this panel goes before the shared one. Both may be null, which the leaderboard
// task treats like a leaderboard out of reach.
LeaderboardManager* WonAnimationPanelUIController::Leaderboards() const {
  return leaderboards != nullptr ? leaderboards : PersistenceManager::Leaderboards;
}

// ---- Won panel: money goal ---------------------------------------------------------------------

Sequence WonAnimationPanelUIController::DoAnimateShowAtMoneyGoalReached(
    CutsceneManager* cutsceneManager, const WinningSentence* winningSentence, bool continuable, bool hasLB,
    MapChainingEnum mapChaining, const WinContinuingSentence* winContinuingSentence, int32_t newObjectiveDays,
    int64_t newObjectiveMoney, bool forceToAccept) {
  BeginShow();
  // A leaderboard task from an earlier end of game may still be waiting for its server. Left
  // running, it could bring up the places or replace the cutscene made in the next line.
  _leaderboardTask.Stop();
  InstantiateCutscene(cutsceneManager, CutsceneTypeEnum::Win);
  _lbPanelController->object().SetActive(false);
  _lbNoConnectionImage->object().SetActive(false);
  if (SoundManager* sound = _context.Sound()) {
    sound->CrossfadeMusicTo(sound->library().WinMusic.clip, sound->library().WinMusic.volume);
  }
  // With map chaining the card offers the next objective, to refuse or accept. Without it the
  // player continues or skips. Each branch hides the fields of the other, since the same card
  // serves both.
  if (mapChaining != MapChainingEnum::None) {
    // The sentence is copied into the coroutine, so nothing below depends on the caller's pointer
    // once the panel waits for an answer. A null pointer gives a default sentence.
    const WinContinuingSentence sentence =
        winContinuingSentence != nullptr ? *winContinuingSentence : WinContinuingSentence{};
    SetActive(&_longTextField->object(), false);
    SetActive(_boxTextField->object().parent(), false);
    SetActive(&_footTextField->object(), false);
    _scoreWithObjectivePanel->SetActive(false);
    _leftButtonImage->object().SetActive(false);
    _hundredPercentPanel->SetActive(true);
    ShowSentence(*_shortTextField, sentence.ShortKey, false);
    ShowSentence(*_nextChallengeTextField, sentence.NextKey, false);
    ShowSentence(*_sideTextField, sentence.SideKey, false);
    _newObjectiveDaysTextField->text = std::to_string(newObjectiveDays);
    _newObjectiveMoneyTextField->text = DataHelper::FormatMoney(newObjectiveMoney);
    _newObjectivePanel->SetActive(true);
    WireChoices(ToInt(WonPanelPlayerChoiceEnum::Refuse), sentence.RefuseKey, ToInt(WonPanelPlayerChoiceEnum::Accept),
                sentence.AcceptKey);
    // When the next objective must be accepted, the left button is hidden and Accept is the one
    // answer left.
    _leftButton->object().SetActive(!forceToAccept);
  } else {
    const WinningSentence sentence = winningSentence != nullptr ? *winningSentence : WinningSentence{};
    SetActive(&_shortTextField->object(), false);
    SetActive(&_nextChallengeTextField->object(), false);
    _newObjectivePanel->SetActive(false);
    SetActive(&_sideTextField->object(), false);
    _scoreWithObjectivePanel->SetActive(false);
    _hundredPercentPanel->SetActive(true);
    ShowSentence(*_longTextField, sentence.LongKey, false);
    ShowSentence(*_boxTextField, sentence.BoxKey, false);
    // The box follows the label's own switch, activeSelf. The box may still be hidden from an
    // earlier show, and a test that took parents into account would then keep it hidden for good.
    _boxTextField->object().parent()->SetActive(_boxTextField->object().activeSelf());
    // Puts the foot back at its built height, since DoAnimateShowAtEndOfGame moves it up to 130 to
    // clear the score block.
    _footTextField->rectTransform()->SetAnchoredPosition({0.0f, 262.0f});
    ShowSentence(*_footTextField, sentence.FootKey, true);
    WireChoices(ToInt(WonPanelPlayerChoiceEnum::Continue), "general/win_continue",
                ToInt(WonPanelPlayerChoiceEnum::Skip), "general/win_skip");
    _leftButtonImage->object().SetActive(hasLB);
    _leftButton->object().SetActive(continuable);
  }
  PlayEntrance();
  _listenToUserInput = false;
  StartSequence(DoDelayStartListeningToUserInput(LISTENING_DELAY));
  // The reset must come before the wait below, as the field still holds the answer of the previous
  // show.
  _playerChoice = WonPanelPlayerChoiceEnum::Unknown;

  co_await DoWaitForChoice();
  // The outcome stays in _playerChoice. Accept, Continue and Skip end the show here; Refuse leads
  // on to a second question, because it says no to the next objective but not yet whether to stay
  // on this one.
  if (_playerChoice != WonPanelPlayerChoiceEnum::Refuse) co_return;
  // Where play can't go on, a refusal can only mean leaving. It is turned into Skip without asking
  // again.
  if (!continuable) {
    _playerChoice = WonPanelPlayerChoiceEnum::Skip;
    co_return;
  }
  // Declining the next objective: keep playing this milestone, or leave.
  _sideTextField->object().SetActive(false);
  _newObjectivePanel->SetActive(false);
  WireChoices(ToInt(WonPanelPlayerChoiceEnum::Continue), "general/win_continue", ToInt(WonPanelPlayerChoiceEnum::Skip),
              "general/win_skip");
  _leftButtonImage->object().SetActive(hasLB);
  _leftButton->object().SetActive(true);
  // The field still holds Refuse. Without this reset the second wait would end at once, and
  // RecordChoice would turn down the new answer. The click also switched listening off, so the
  // delay is started once more.
  _playerChoice = WonPanelPlayerChoiceEnum::Unknown;
  StartSequence(DoDelayStartListeningToUserInput(LISTENING_DELAY));
  co_await DoWaitForChoice();
}

// ---- Won panel: end of game --------------------------------------------------------------------

Sequence WonAnimationPanelUIController::DoAnimateShowAtEndOfGame(const LeaderboardSO* leaderboard,
                                                                 CutsceneManager* cutsceneManager,
                                                                 const WinningSentence* winningSentence,
                                                                 int64_t bestTotalMoney, int64_t currentTotalMoney,
                                                                 int64_t totalMoneyGoal) {
  BeginShow();
  // No cutscene is made here. The task started below finds out whether the leaderboard can be
  // reached and creates one itself if it can't, so the place above the card has to be empty until
  // then.
  DestroyCutscenes();
  _lbPanelController->object().SetActive(false);
  _lbNoConnectionImage->object().SetActive(false);
  // The old task is stopped before its handle is replaced, so two of them never fill the same
  // places.
  _leaderboardTask.Stop();
  _leaderboardTask = StartSequence(DisplayFirstsLBResultsOrCutScene(leaderboard, cutsceneManager, currentTotalMoney));

  for (SceneObject* hidden : {&_shortTextField->object(), &_nextChallengeTextField->object(), _newObjectivePanel,
                              &_sideTextField->object(), _boxTextField->object().parent(), _hundredPercentPanel}) {
    SetActive(hidden, false);
  }
  // A goal of 0 reads "/ ∞", a positive one is written as money.
  _totalMoneyGoalTextField->text =
      "/ " + (totalMoneyGoal <= 0 ? std::string(kInfinity) : DataHelper::FormatMoney(totalMoneyGoal));
  _bestTotalMoneyTextField->text = DataHelper::FormatMoney(bestTotalMoney);
  _bestTotalMoneyTextField->object().SetActive(bestTotalMoney > 0);
  _scoreWithObjectivePanel->SetActive(true);

  Tweens& t = tweens();
  t.KillTarget(_starImage);
  // The star follows the same test as the best score above, so the two appear and vanish together.
  ResetStar(*_starImage, bestTotalMoney > 0);
  CountUp(*_currentTotalMoneyTextField, currentTotalMoney, 4.0f);
  // Only a total above the old best counts as a new one: 1500 against 1200 celebrates, 1500
  // against 1500 does not. The delay of 4.6 seconds lets star and sound start as the count from
  // "0" reaches its end.
  if (bestTotalMoney < currentTotalMoney) {
    CelebrateStar(t, *_starImage, _context.Settings().HighlightColor, 4.6f);
    if (SoundManager* sound = _context.Sound()) sound->PlayNewBestScoreSound(4.6f);
  }

  const WinningSentence sentence = winningSentence != nullptr ? *winningSentence : WinningSentence{};
  ShowSentence(*_longTextField, sentence.LongKey, false);
  // The score block covers 150 to 340 on the card, so the foot can't stay at 262. At 130, with a
  // box of 28 x 1.4 = 39.2 units, it ends at about 149.6, just above the block.
  _footTextField->rectTransform()->SetAnchoredPosition({0.0f, 130.0f});
  ShowSentence(*_footTextField, sentence.FootKey, true);
  WireChoices(ToInt(WonPanelPlayerChoiceEnum::Replay), "general/win_replay", ToInt(WonPanelPlayerChoiceEnum::Skip),
              "general/win_skip");
  _leftButton->object().SetActive(true);
  // The badge tells that the game has a leaderboard, reachable or not. If it can't be reached, the
  // task adds its no-connection mark on the same button.
  _leftButtonImage->object().SetActive(leaderboard != nullptr);

  PlayEntrance();
  _playerChoice = WonPanelPlayerChoiceEnum::Unknown;
  _listenToUserInput = false;
  StartSequence(DoDelayStartListeningToUserInput(LISTENING_DELAY));
  co_await DoWaitForChoice();
}

// ---- Won panel: leaderboard or cutscene --------------------------------------------------------

void WonAnimationPanelUIController::ShowCutsceneInsteadOfLeaderboard(const LeaderboardSO* lb,
                                                                     CutsceneManager* cutsceneManager) {
  DebugHelper::Log("LB NOT ACCESSIBLE");
  // Runs either at once, when the leaderboard is out of reach from the start, or seconds later,
  // when a request has failed. The entrance may thus have sent its StartCutscene signal before
  // there was a cutscene to play.
  InstantiateCutscene(cutsceneManager, CutsceneTypeEnum::Win);
  if (SoundManager* sound = _context.Sound()) {
    sound->CrossfadeMusicTo(sound->library().WinMusic.clip, sound->library().WinMusic.volume);
  }
  // When the cutscene comes in after the panel's entrance asked for it, it plays at once.
  if (_cutsceneStartAsked) StartCutscene();
  // The mark means a leaderboard that could not be reached. A game with none gets the cutscene
  // without it.
  if (lb != nullptr) _lbNoConnectionImage->object().SetActive(true);
}

Sequence WonAnimationPanelUIController::DisplayFirstsLBResultsOrCutScene(const LeaderboardSO* lb,
                                                                         CutsceneManager* cutsceneManager,
                                                                         int64_t currentTotalMoney) {
  LeaderboardManager* manager = Leaderboards();
  // Works in two stages when the leaderboard can be reached: first the three best places, then the
  // player's own entry. The null tests must stay ahead of IsAccessible, which needs both the
  // manager and the leaderboard.
  if (lb == nullptr || manager == nullptr || !manager->IsAccessible(lb)) {
    ShowCutsceneInsteadOfLeaderboard(lb, cutsceneManager);
    co_return;
  }
  DebugHelper::Log("LB ACCESSIBLE");
  bool accessible = true;
  std::optional<LeaderboardResult> serverResults;
  int32_t serverLastScore = -1;
  const auto playerLastScore = static_cast<int32_t>(currentTotalMoney);
  // Together with the second waited before each request, this puts the first one at least 2.5
  // seconds after the task begins.
  co_await WaitReal(1.5f);

  constexpr int kFetches = 3;
  // Scores can be missing or present but empty. Both count as no scores, which is what makes the
  // later calls to back() and front() valid.
  auto holdsScores = [](const LeaderboardResult& r) { return r.Scores.has_value() && !r.Scores->empty(); };
  // Asks up to three times, until the last place listed is no lower than the player's total. With
  // places of 900, 700 and 500 and a total of 600, the list may not hold this game yet, so it asks
  // again; 900, 700 and 600 end the loop. A total of 1000 in first place stays above the last one
  // and uses all three tries.
  for (int fetch = 0;
       fetch < kFetches && (!serverResults || !holdsScores(*serverResults) || serverLastScore < playerLastScore);) {
    ++fetch;
    DebugHelper::Log("try server " + std::to_string(fetch) + "/" + std::to_string(kFetches));
    co_await WaitReal(1.0f);
    LeaderboardRequest request = manager->LoadScores(lb, LeaderboardUserScope::Global, 3, true);
    co_await request.Wait();
    serverResults = request.Result();
    if (serverResults->IsSuccessful && holdsScores(*serverResults))
      serverLastScore = serverResults->Scores->back().Score;
  }
  if (!serverResults || !serverResults->IsSuccessful) {
    DebugHelper::Log(lb->Name + ": no lb found or no connection?");
    accessible = false;
  } else {
    // A successful answer may still hold no scores. The empty list then stands in, so the code
    // below needs no special case.
    const std::vector<LeaderboardScoreEntry> none;
    const std::vector<LeaderboardScoreEntry>& scores = serverResults->Scores ? *serverResults->Scores : none;
    LBScoreEntryPanelUIController* places[] = {_lbPanelController->ScoreEntry_01, _lbPanelController->ScoreEntry_02,
                                               _lbPanelController->ScoreEntry_03};
    // All three places are written in each case. With two scores the third gets null, so it
    // doesn't keep an entry from an earlier game. The values go in before the panel becomes
    // visible.
    for (size_t i = 0; i < 3; ++i) places[i]->UpdateValues(i < scores.size() ? &scores[i] : nullptr);
    _lbPanelController->object().SetActive(true);

    bool lastSucceeded = false;
    int32_t playerServerScore = -1;
    // Stops once the server returns a score at least as high as this game's, or after three tries.
    // The entry is refreshed on each successful answer, so the player sees a figure while the
    // server catches up.
    for (int fetch = 0; fetch < kFetches && !(lastSucceeded && playerServerScore >= playerLastScore);) {
      ++fetch;
      DebugHelper::Log("try player " + std::to_string(fetch) + "/" + std::to_string(kFetches));
      co_await WaitReal(1.0f);
      LeaderboardRequest request = manager->LoadUserScore(lb, false);
      co_await request.Wait();
      const LeaderboardResult& result = request.Result();
      lastSucceeded = result.IsSuccessful && holdsScores(result);
      if (result.IsSuccessful) {
        LeaderboardScoreEntry entry;
        // The server answered but has no score for the player yet, so this game's total is shown.
        // playerServerScore is left as it was, which keeps the loop trying.
        if (!holdsScores(result)) {
          entry.Score = playerLastScore;
          DebugHelper::Log("Display first LB results: using player's local score (" + std::to_string(playerLastScore) +
                           ") as server score not yet available");
        } else {
          entry = result.Scores->front();
          // The server's figure is noted before the entry is raised to the local total. With 400
          // on the server and 600 in this game, the panel shows 600 while the loop still compares
          // 400 and asks again. Noting it after the change would end the loop too early.
          playerServerScore = entry.Score;
          if (entry.Score < playerLastScore) {
            DebugHelper::Log("Setting player's score to its last score (" + std::to_string(playerLastScore) +
                             ") instead of server score (" + std::to_string(entry.Score) + ") because its higher");
            entry.Score = playerLastScore;
          }
        }
        _lbPanelController->PlayerEntry->UpdateCurrentPlayerValues(&entry);
      } else {
        DebugHelper::Log(lb->Name + ": no lb found or no connection?");
        accessible = false;
      }
    }
  }
  // The places are up, so no cutscene may follow: both use the space above the card.
  if (accessible) co_return;
  ShowCutsceneInsteadOfLeaderboard(lb, cutsceneManager);
}

// ---- Lost panel --------------------------------------------------------------------------------

LostAnimationPanelUIController& LostAnimationPanelUIController::Create(SceneObject& parent,
                                                                       const PanelContext& context) {
  // Like the won panel, built once and left inactive until PlayEntrance. It has a single button
  // and a single layout, so its show has nothing to hide from other cases.
  SceneObject& root = Stretch(parent, "LostPanel");
  auto& panel = root.Add<LostAnimationPanelUIController>();
  SceneObject& card = panel.BuildFrame(context, "panels/lost", palette::kSlate);

  panel._longTextField = &Text(card, "Long", 78.0f, 760.0f, 40.0f, palette::kPaper, true);
  panel._sideTextField = &Text(card, "Side", 134.0f, 900.0f, 28.0f, palette::kMist);

  // The share of the goal reached: a ring gauge with its percentage, beside the score.
  SceneObject& completion = Place(card, "Completion", {0.0f, 0.0f}, kCentre, {150.0f, 280.0f}, {170.0f, 170.0f});
  panel._completionCanvasGroup = &completion.Add<CanvasGroup>();
  panel._gaugeImage = &completion.Add<RingGaugeGraphic>();
  panel._gaugeImage->color = palette::kCoral;
  panel._gaugeImage->thickness = 16.0f;
  panel._gaugeImage->raycastTarget = false;
  panel._percentTextField = &Label(completion, "Percent", kCentre, kCentre, {0.0f, -8.0f}, {170.0f, 56.0f}, 44.0f,
                                   palette::kPaper, TextAlign::Center, true);
  panel._percentTextField->style.valign = TextVAlign::Middle;
  UILabel& sign = Label(completion, "PercentSign", kCentre, kCentre, {0.0f, 30.0f}, {170.0f, 30.0f}, 24.0f,
                        palette::kMist, TextAlign::Center);
  sign.style.valign = TextVAlign::Middle;
  sign.text = "%";

  ScoreBlock score = BuildScoreBlock(card, context, 190.0f);
  // The shared block is built 940 wide in the middle of the card, from 50 to 990. Shifting it by
  // 90 and narrowing it to 760 keeps the right edge at 990 and moves the left one to 230, which
  // makes room for the ring.
  score.root->Get<RectTransform>()->SetAnchoredPosition({90.0f, 190.0f});
  score.root->Get<RectTransform>()->SetSize({760.0f, 190.0f});
  panel._currentTotalMoneyTextField = score.current;
  panel._totalMoneyGoalTextField = score.goal;
  panel._starImage = score.star;
  panel._bestTotalMoneyTextField = score.best;

  UIButton& skip = ChoiceButton(card, "SkipButton", {0.0f, -78.0f}, palette::kGold, panel._skipButtonTextField);
  panel._skipButton = &skip;
  // With no neighbours set, a controller's moves can't carry the selection off to the map's
  // buttons behind the panel.
  skip.navigation = {Navigation::Mode::Explicit, nullptr, nullptr, nullptr, nullptr};
  root.Add<NavigationScope>().firstSelected = &skip;

  // Lightning over everything, one picture flashed at a time.
  const Vec2 bolts[][2] = {
      {{0.18f, 0.0f}, {150.0f, 420.0f}}, {{0.52f, 0.0f}, {120.0f, 360.0f}}, {{0.84f, 0.0f}, {170.0f, 460.0f}}};
  int index = 0;
  for (const auto& bolt : bolts) {
    PanelGlyph& glyph = Glyph(root, "Lightning_" + std::to_string(++index), bolt[0], {0.0f, bolt[1].y * 0.5f}, bolt[1],
                              PanelGlyphKind::Lightning, palette::kGold);
    glyph.sortingOffset = 20;
    // Bolts stay hidden until DoFlash picks one of them.
    glyph.object().SetActive(false);
    panel._lightings.push_back(&glyph.object());
  }
  root.SetActive(false);
  return panel;
}

void LostAnimationPanelUIController::RecordChoice(int32_t choice) {
  if (_playerChoice == LostPanelPlayerChoiceEnum::Unknown) {
    _playerChoice = static_cast<LostPanelPlayerChoiceEnum>(choice);
  }
}

void LostAnimationPanelUIController::OnEntranceSignal(std::string_view signal) {
  EndOfGamePanel::OnEntranceSignal(signal);
  // Lightning waits for this signal, so it doesn't start before the entrance has reached that
  // point. Update does nothing until then.
  if (signal == "EnableThunderstruck") EnableThunderstruck();
  if (signal == "SkipButtonDisplayed" || signal == "ButtonDisplayed") SkipButtonDisplayed();
}

void LostAnimationPanelUIController::SkipButtonDisplayed() { SelectForController(*_skipButton); }

Sequence LostAnimationPanelUIController::DoAnimateShow(CutsceneManager* cutsceneManager,
                                                       const LosingSentence* losingSentence, int64_t bestTotalMoney,
                                                       int64_t currentTotalMoney, int64_t totalMoneyGoal) {
  BeginShow();
  InstantiateCutscene(cutsceneManager, CutsceneTypeEnum::Lost);
  if (SoundManager* sound = _context.Sound()) {
    sound->SetDay(1.5f);
    sound->CrossfadeMusicTo(sound->library().LostMusic.clip, sound->library().LostMusic.volume);
  }
  _completionCanvasGroup->alpha = 0.0f;
  const LosingSentence sentence = losingSentence != nullptr ? *losingSentence : LosingSentence{};
  ShowSentence(*_longTextField, sentence.LongKey, false);
  ShowSentence(*_sideTextField, sentence.SideKey, true);
  _totalMoneyGoalTextField->text = "/ " + DataHelper::FormatMoney(totalMoneyGoal);
  // The count begins only after the frame wait below. Without this line the total of an earlier
  // lost game would be visible until then.
  _currentTotalMoneyTextField->text = "0";
  _bestTotalMoneyTextField->text = DataHelper::FormatMoney(bestTotalMoney);
  _bestTotalMoneyTextField->object().SetActive(bestTotalMoney > 0);
  Tweens& t = tweens();
  t.KillTarget(_starImage);
  ResetStar(*_starImage, bestTotalMoney > 0);
  // A losing sentence may bring its own caption for the button; an empty key falls back to the
  // general one.
  _skipButtonTextField->text =
      _context.Translate(sentence.TryAgainKey.empty() ? std::string("ingame/retry") : sentence.TryAgainKey);
  WireButton(*_skipButton, _skipClick, ToInt(LostPanelPlayerChoiceEnum::Retry));
  PlayEntrance();
  co_await EndOfFrame();

  // A lost game always had a goal; without one there is no share to show (and no division by 0).
  const float ratio =
      totalMoneyGoal > 0 ? static_cast<float>(currentTotalMoney) / static_cast<float>(totalMoneyGoal) : 0.0f;
  _gaugeImage->SetPercent(ratio);
  // Rounded down, so that a goal just missed never reads as reached: 9990 of 10000 gives 99.9 and
  // shows 99.
  _percentTextField->text = std::to_string(static_cast<int64_t>(std::floor(ratio * 100.0f)));
  CountUp(*_currentTotalMoneyTextField, currentTotalMoney, 4.0f);
  if (bestTotalMoney < currentTotalMoney) {
    CelebrateStar(t, *_starImage, _context.Settings().HighlightColor, 4.6f);
    if (SoundManager* sound = _context.Sound()) sound->PlayNewBestScoreSound(4.6f);
  }
  _playerChoice = LostPanelPlayerChoiceEnum::Unknown;
  _listenToUserInput = false;
  StartSequence(DoDelayStartListeningToUserInput(LISTENING_DELAY));
  while (_playerChoice == LostPanelPlayerChoiceEnum::Unknown) co_await NextFrame();
}

void LostAnimationPanelUIController::Update() {
  if (!_enableThunderstruck) return;
  const SettingsSO& settings = _context.Settings();
  const float period = settings.LostLightingCheckEveryXSeconds;
  // A period of zero must stop here. std::fmod by zero yields NaN, the comparison below would then
  // be false, and there would be a draw in every frame.
  if (period <= 0.0f) return;
  const Time& time = object().scene().engine().time;
  // A draw in the frame in which the game clock passes a multiple of the period.
  if (static_cast<double>(time.deltaTime) <= std::fmod(time.time, static_cast<double>(period))) return;
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  // The risk is a share from 0 to 1: 0.25 gives a flash in about one draw out of four, and 0 gives
  // none.
  if (unit(_random) < settings.LostLightingRiskPct) StartSequence(DoFlash());
}

Sequence LostAnimationPanelUIController::DoFlash() {
  if (SoundManager* sound = _context.Sound()) sound->PlayThunderSound();
  // The thunder is heard even without a picture. The return is needed before the next line: both
  // bounds of the distribution are inclusive, and size() - 1 of an empty list would wrap round to
  // a huge index.
  if (_lightings.empty()) co_return;
  std::uniform_int_distribution<size_t> pick(0, _lightings.size() - 1);
  SceneObject* picture = _lightings[pick(_random)];
  const SettingsSO& settings = _context.Settings();
  // The distribution requires its upper bound not to be below the lower one. If the settings have
  // them the wrong way round, say 0.3 and 0.1, the upper bound becomes 0.3 and the flash lasts
  // that long.
  std::uniform_real_distribution<float> length(
      settings.LostLightingDurationMin, std::max(settings.LostLightingDurationMin, settings.LostLightingDurationMax));
  const float duration = length(_random);
  picture->SetActive(true);
  co_await Wait(duration);
  picture->SetActive(false);
}

void LostAnimationPanelUIController::OnDisable() {
  EndOfGamePanel::OnDisable();
  // A flash may be under way when the panel is hidden, and its picture would otherwise be lit
  // again at the next show. Lowering the flag makes that show wait for its own signal before
  // lightning starts.
  for (SceneObject* picture : _lightings) picture->SetActive(false);
  _enableThunderstruck = false;
}

}  // namespace qm
