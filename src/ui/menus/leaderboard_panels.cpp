// The leaderboard panels: a ranking's places, the player's place, the won panel's preview and the
// full leaderboard panel with its loading, error and fades.
//
// Contents:
//   Places
//   Preview
//   Full panel

#include "ui/menus/leaderboard_panels.h"

#include <algorithm>
#include <utility>

#include "engine/runtime/engine.h"
#include "engine/runtime/log.h"
#include "presentation/sprites.h"
#include "services/registries.h"
#include "simulation/data_helper.h"
#include "ui/kit/buttons.h"

namespace qm {
namespace {

using namespace panel_build;

constexpr Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};
constexpr Vec2 kCentre{0.5f, 0.5f};
constexpr std::string_view kEmpty = "-";
constexpr float kRowMargin = 20.0f;  // between a row's ends and its parent's sides
constexpr float kAvatarSize = 40.0f;
// Also taken off the name's width in LBScoreEntryPanelUIController::Create, so that the name ends
// before the score.
constexpr float kScoreWidth = 180.0f;

// A row across its parent (less the margins), `height` high, its top at the parent's top.
SceneObject& Row(SceneObject& parent, std::string name, float height) {
  SceneObject& row = parent.CreateChild(std::move(name));
  auto& rect = row.Add<RectTransform>();
  rect.anchorMin = {0.0f, 0.0f};
  rect.anchorMax = {1.0f, 0.0f};
  rect.pivot = {0.5f, 0.0f};
  // The anchors span the parent's width, so the x size is a difference from it: -40 makes a row
  // 820 wide in the 860 card and 560 wide in the 600 preview.
  rect.sizeDelta = {-2.0f * kRowMargin, height};
  rect.Apply();
  return row;
}

// `top` is measured down from the parent's top, where Row anchors the row. The new position takes
// effect through Apply.
void MoveTop(SceneObject& row, float top) {
  if (auto* rect = row.Get<RectTransform>()) {
    rect->anchoredPosition.y = top;
    rect->Apply();
  }
}

LBAvatarImage& Avatar(SceneObject& row, Vec2 position) {
  SceneObject& object = Place(row, "Avatar", {0.0f, 0.5f}, kCentre, position, {kAvatarSize, kAvatarSize});
  auto& avatar = object.Add<LBAvatarImage>();
  avatar.color = palette::kSlate;
  // Half the size as corner radius turns the square into a disc.
  avatar.cornerRadius = kAvatarSize * 0.5f;
  avatar.outlineWidth = 2.0f;
  avatar.outlineColor = palette::kMist;
  avatar.raycastTarget = false;
  object.SetActive(false);  // shown once an entry brings an image
  return avatar;
}

// The shared part of both places: the avatar takes the entry's image when it has one, and is
// hidden without an entry.
void UpdateAvatar(LBAvatarImage* avatar, const LeaderboardScoreEntry* entry) {
  if (avatar == nullptr) return;
  if (entry == nullptr) {
    avatar->object().SetActive(false);
    return;
  }
  // Leaves the avatar as it is, so a place filled a second time keeps the earlier image unless it
  // was cleared with a null entry in between. Open does that clearing before a new ranking comes
  // in.
  if (!entry->UserImage) return;
  avatar->texture = *entry->UserImage;
  avatar->object().SetActive(true);
}

// A player name cut to what the name column holds, with an ellipsis: store names can be long.
// Measured in code points at a generous average advance of 0.6 em, so that it never runs into
// the score.
std::string FitName(const std::string& name, const UILabel& label) {
  // The width comes from the label's laid-out rectangle, so the label must have its final anchors
  // and size first. In the preview the name is 560 - 326 = 234 wide; at size 28 that gives 234 /
  // 16.8, so fits is 13. Names of up to 12 code points come back whole; longer ones keep their
  // first 12 and get the ellipsis.
  const float width = label.LocalRect().w;
  // The floor of 1 keeps a zero or negative width from reaching the cast to an unsigned type.
  const auto fits = static_cast<size_t>(std::max(1.0f, width / (label.style.size * 0.6f)));
  size_t codePoints = 0;
  for (size_t i = 0; i < name.size(); ++i) {
    // Skips UTF-8 continuation bytes (10xxxxxx), so that a character counts once and the cut falls
    // on its first byte. In "é", bytes C3 A9, C3 is counted and A9 is skipped.
    if ((static_cast<unsigned char>(name[i]) & 0xC0u) == 0x80u) continue;
    if (++codePoints == fits) return name.substr(0, i) + "…";
  }
  return name;
}

}  // namespace

// ---- Places ------------------------------------------------------------------------------------

LBScoreEntryPanelUIController& LBScoreEntryPanelUIController::Create(SceneObject& parent,
                                                                     const PanelContext& /*context*/,
                                                                     std::string name) {
  SceneObject& row = Row(parent, std::move(name), kRowHeight);
  auto& place = row.Add<LBScoreEntryPanelUIController>();
  place._rankText = &Label(row, "Rank", {0.0f, 0.5f}, {0.0f, 0.5f}, {0.0f, 0.0f}, {70.0f, kRowHeight}, 30.0f,
                           palette::kGold, TextAlign::Left, true);
  place._avatarImage = &Avatar(row, {100.0f, 0.0f});
  // The name takes the width between the avatar and the score.
  place._playerNameText = &Label(row, "PlayerName", {0.0f, 0.5f}, {0.0f, 0.5f}, {136.0f, 0.0f}, {0.0f, kRowHeight},
                                 28.0f, kWhite, TextAlign::Left);
  if (auto* rect = place._playerNameText->object().Get<RectTransform>()) {
    rect->anchorMax = {1.0f, 0.5f};
    // With the anchors at both sides of the row this is the row's width less 326. In an 820 row
    // the name runs from 136 to 630 and the score from 640 to 820.
    rect->sizeDelta = {-136.0f - kScoreWidth - 10.0f, kRowHeight};
    rect->Apply();
  }
  place._scoreText = &Label(row, "Score", {1.0f, 0.5f}, {1.0f, 0.5f}, {0.0f, 0.0f}, {kScoreWidth, kRowHeight}, 30.0f,
                            palette::kPaper, TextAlign::Right, true);
  // Gives a new place its "-" texts until its owner has an entry for it.
  place.UpdateValues(nullptr);
  return place;
}

void LBScoreEntryPanelUIController::UpdateValues(const LeaderboardScoreEntry* entry) {
  if (entry == nullptr) {
    _rankText->text = std::string(kEmpty);
    _playerNameText->text = std::string(kEmpty);
    _scoreText->text = std::string(kEmpty);
  } else {
    // The rank shown is the entry's own, not the place's position in the list.
    _rankText->text = std::to_string(entry->Rank);
    _playerNameText->text = FitName(entry->UserName, *_playerNameText);
    _scoreText->text = DataHelper::FormatMoney(entry->Score);
  }
  UpdateAvatar(_avatarImage, entry);
}

void LBScoreEntryPanelUIController::SetTop(float top) { MoveTop(object(), top); }

LBScoreEntryYouPanelUIController& LBScoreEntryYouPanelUIController::Create(SceneObject& parent,
                                                                           const PanelContext& context) {
  SceneObject& row = Row(parent, "LBScoreEntryYou", kRowHeight);
  auto& place = row.Add<LBScoreEntryYouPanelUIController>();
  // A darker ground a little wider than the row marks the player's own place.
  SceneObject& ground = row.CreateChild("Background");
  // Negative insets push the ground 10 units past the row on both sides, half of the 20 unit
  // margin, so it still ends inside the parent.
  ground.Add<RectTransform>().SetStretch(-kRowMargin * 0.5f, 0.0f, -kRowMargin * 0.5f, 0.0f);
  auto& groundImage = ground.Add<UIImage>();
  groundImage.color = palette::kInk;
  groundImage.cornerRadius = 16.0f;
  groundImage.raycastTarget = false;
  place._rankText = &Label(row, "Rank", {0.0f, 0.5f}, {0.0f, 0.5f}, {0.0f, 0.0f}, {70.0f, kRowHeight}, 32.0f,
                           palette::kGold, TextAlign::Left, true);
  place._avatarImage = &Avatar(row, {100.0f, 0.0f});
  place._youText = &Label(row, "You", {0.0f, 0.5f}, {0.0f, 0.5f}, {136.0f, 0.0f}, {250.0f, kRowHeight}, 28.0f,
                          palette::kTeal, TextAlign::Left, true);
  // Translated once, when the row is built; UpdateCurrentPlayerValues leaves the caption alone.
  place._youText->text = context.Translate("menus/lb_you");
  place._scoreText = &Label(row, "Score", {1.0f, 0.5f}, {1.0f, 0.5f}, {0.0f, 0.0f}, {kScoreWidth, kRowHeight}, 32.0f,
                            palette::kPaper, TextAlign::Right, true);
  place.UpdateCurrentPlayerValues(nullptr);
  return place;
}

void LBScoreEntryYouPanelUIController::UpdateCurrentPlayerValues(const LeaderboardScoreEntry* entry) {
  if (entry == nullptr) {
    _rankText->text = std::string(kEmpty);
    _scoreText->text = std::string(kEmpty);
  } else {
    _rankText->text = std::to_string(entry->Rank);
    _scoreText->text = DataHelper::FormatMoney(entry->Score);
  }
  UpdateAvatar(_avatarImage, entry);
}

void LBScoreEntryYouPanelUIController::SetTop(float top) { MoveTop(object(), top); }

// ---- Preview -----------------------------------------------------------------------------------

LBPreviewPanelUIController& LBPreviewPanelUIController::Create(SceneObject& parent, const PanelContext& context) {
  SceneObject& root = Place(parent, "LBPreviewPanel", kCentre, kCentre, {}, kSize);
  auto& preview = root.Add<LBPreviewPanelUIController>();
  UIImage& ground = Image(root, "Background", kCentre, kCentre, {}, kSize, palette::kNight, 24.0f);
  ground.raycastTarget = false;

  // Three places, a thin rule, the player's place.
  constexpr float kTop = 8.0f;
  // Pointers to the three named fields, so that the loop can build the places and store them in
  // one go.
  LBScoreEntryPanelUIController** places[] = {&preview.ScoreEntry_01, &preview.ScoreEntry_02, &preview.ScoreEntry_03};
  // The places' tops are 8, 64 and 120, which leaves top at 176. The rule is centred at 182 and
  // the player's row runs from 188 to 252, 8 units short of the 260 high block. A change to a row
  // height has to be checked against kSize.
  float top = kTop;
  int number = 1;
  for (LBScoreEntryPanelUIController** place : places) {
    *place = &LBScoreEntryPanelUIController::Create(root, context, "ScoreEntry_0" + std::to_string(number++));
    (*place)->SetTop(top);
    top += LBScoreEntryPanelUIController::kRowHeight;
  }
  Image(root, "Rule", {0.5f, 0.0f}, {0.5f, 0.5f}, {0.0f, top + 6.0f}, {kSize.x - 2.0f * kRowMargin, 2.0f},
        palette::kSlate);
  preview.PlayerEntry = &LBScoreEntryYouPanelUIController::Create(root, context);
  preview.PlayerEntry->SetTop(top + 12.0f);
  return preview;
}

// ---- Full panel --------------------------------------------------------------------------------

Tweens& LBPanelUIController::tweens() const { return object().scene().engine().tweens; }

LBPanelUIController& LBPanelUIController::Create(SceneObject& parent, const PanelContext& context) {
  SceneObject& root = Stretch(parent, "LBPanel");
  auto& panel = root.Add<LBPanelUIController>();
  panel._canvasGroup = &root.Add<CanvasGroup>();
  // The shade over the scene takes every tap while the panel is open.
  UIImage& shade = root.Add<UIImage>();
  shade.color = {palette::kInk.r, palette::kInk.g, palette::kInk.b, 0.85f};
  shade.raycastTarget = true;

  constexpr Vec2 kCardSize{860.0f, 940.0f};
  SceneObject& card = Image(root, "Card", kCentre, kCentre, {}, kCardSize, palette::kNight, 36.0f).object();
  panel._titleText = &Label(card, "Title", {0.5f, 0.0f}, kCentre, {0.0f, 56.0f}, {800.0f, 64.0f}, 46.0f, palette::kGold,
                            TextAlign::Center, true);
  panel._titleText->text = context.Translate("menus/lb_title");

  // The places and the player's, shown once both loads have succeeded.
  constexpr float kBlockTop = 110.0f;
  // This block, the loading text and the error picture share the card's middle, and one of them is
  // shown at a time: Open shows the loading text, then either ShowError or the end of Display
  // replaces it.
  panel._leaderboardPanel =
      &Place(card, "Leaderboard", {0.5f, 0.0f}, {0.5f, 0.0f}, {0.0f, kBlockTop}, {kCardSize.x, 720.0f});
  // The ten places are 56 + 4 = 60 apart, with tops from 0 to 540, and leave top at 600. The rule
  // then lies at 608 and the player's row from 620 to 684, inside the block's 720.
  float top = 0.0f;
  for (size_t i = 0; i < kPlaces; ++i) {
    auto& place = LBScoreEntryPanelUIController::Create(*panel._leaderboardPanel, context,
                                                        "LBScoreEntry_" + std::to_string(i + 1));
    place.SetTop(top);
    panel._scoreEntries.push_back(&place);
    top += LBScoreEntryPanelUIController::kRowHeight + 4.0f;
  }
  Image(*panel._leaderboardPanel, "Rule", {0.5f, 0.0f}, {0.5f, 0.5f}, {0.0f, top + 8.0f},
        {kCardSize.x - 2.0f * kRowMargin, 2.0f}, palette::kSlate);
  panel._playerEntry = &LBScoreEntryYouPanelUIController::Create(*panel._leaderboardPanel, context);
  panel._playerEntry->SetTop(top + 20.0f);

  panel._loadingText = &Label(card, "Loading", kCentre, kCentre, {0.0f, -40.0f}, {800.0f, 60.0f}, 34.0f, palette::kMist,
                              TextAlign::Center);
  panel._loadingText->text = context.Translate("menus/lb_loading");

  // The error picture: a coral disc with an exclamation mark, and a line saying why.
  panel._errorImage = &Place(card, "Error", kCentre, kCentre, {0.0f, -60.0f}, {800.0f, 220.0f});
  // A radius of 55 on a 110 square gives the disc.
  Image(*panel._errorImage, "Disc", {0.5f, 0.0f}, kCentre, {0.0f, 60.0f}, {110.0f, 110.0f}, palette::kCoral, 55.0f);
  Label(*panel._errorImage, "Mark", {0.5f, 0.0f}, kCentre, {0.0f, 60.0f}, {110.0f, 110.0f}, 72.0f, palette::kInk,
        TextAlign::Center, true)
      .text = "!";
  Label(*panel._errorImage, "Text", {0.5f, 0.0f}, kCentre, {0.0f, 170.0f}, {800.0f, 50.0f}, 30.0f, kWhite,
        TextAlign::Center)
      .text = context.Translate("menus/lb_error");

  panel._backButton = &TextButton(card, "BackButton", {0.5f, 1.0f}, {0.0f, -70.0f}, {320.0f, 84.0f},
                                  context.Translate("menus/lb_back"), palette::kSlate);
  panel._selectedOnOpen = &panel._backButton->object();
  // The click is just passed on as the panel's own event; closing is up to whoever listens. The
  // subscription is a member, so it goes with the panel that the handler points to.
  panel._backClick = panel._backButton->onClick.Subscribe([p = &panel] { p->OnBackButtonClick.Raise(); });
  // While the panel is up, a controller coming from anywhere else lands on the back button.
  root.Add<NavigationScope>().firstSelected = panel._backButton;
  // Built inactive; Open activates it.
  root.SetActive(false);
  return panel;
}

// Looked up at each Display rather than stored, so a process-wide service registered after the
// panel was built is still found. The result may be null, which Display checks.
LeaderboardManager* LBPanelUIController::Manager() const {
  return _leaderboardManager != nullptr ? _leaderboardManager : PersistenceManager::Leaderboards;
}

// While the panel fades out its object is still active, so _hiding is needed to report it as
// closed from the moment Hide is called.
bool LBPanelUIController::IsOpen() const { return object().activeSelf() && !_hiding; }

void LBPanelUIController::Open() {
  Tweens& t = tweens();
  t.KillTarget(_canvasGroup);  // a fade-out still running must not close the panel again
  // Normally the fade-out's completion clears this flag. Once that fade is killed it has to be
  // cleared here, or IsOpen would stay false on an open panel.
  _hiding = false;
  // The fade-in starts from nothing even when the panel is reopened halfway through its fade-out.
  _canvasGroup->alpha = 0.0f;
  object().SetActive(true);
  TweenAlpha(*_canvasGroup, 1.0f, SHOW_DURATION).SetRealTime();

  _loadingText->object().SetActive(true);
  _leaderboardPanel->SetActive(false);
  _errorImage->SetActive(false);
  if (EventSystem* events = EventSystem::current()) events->SetSelectedGameObject(_selectedOnOpen);

  // Empties what an earlier ranking left. If the next one has four scores, places 5 to 10 then
  // read "-" instead of old names, and old avatars are hidden.
  for (LBScoreEntryPanelUIController* place : _scoreEntries) place->UpdateValues(nullptr);
  _playerEntry->UpdateCurrentPlayerValues(nullptr);
}

// The places need no hiding here: Open has hidden them, and Display shows them only after its last
// chance of failing.
void LBPanelUIController::ShowError() {
  _loadingText->object().SetActive(false);
  _errorImage->SetActive(true);
}

Sequence LBPanelUIController::Display(const LeaderboardSO* lb) {
  // Takes a number for this run. Hide and any later Display raise _displayRun, so after a wait a
  // differing number means this run is out of date. For example, run 1 is loading, Hide makes the
  // counter 2, and run 1 ends at its next check without touching the panel.
  const uint64_t run = ++_displayRun;
  Open();
  LeaderboardManager* manager = Manager();
  // Copied before the waits for use in the log lines, and left empty when `lb` is null.
  const std::string name = lb != nullptr ? lb->Name : std::string();
  // The order matters: IsAccessible is reached only with both pointers set. The panel is already
  // open at this point, so the player sees the error picture rather than nothing.
  if (lb == nullptr || manager == nullptr || !manager->IsAccessible(lb)) {
    DebugHelper::LogWarning(name + std::string(NOT_ACCESSIBLE_LOG));
    ShowError();
    co_return;
  }

  const LeaderboardRequest top =
      manager->LoadScores(lb, LeaderboardUserScope::Global, static_cast<int32_t>(kPlaces), true);
  // `top` has to live on in the coroutine, since topResult below refers to its result. `lb` is
  // used again after this wait, so the caller must keep it alive until Display ends.
  co_await top.Wait();
  if (run != _displayRun) co_return;  // superseded while it loaded
  const LeaderboardResult& topResult = top.Result();
  if (!topResult.IsSuccessful) {
    DebugHelper::LogError(name + std::string(NO_LB_LOG));
    ShowError();
    co_return;
  }
  // A successful answer may come without scores, which leaves the places at "-". The smaller of
  // the two sizes guards both lists: 3 scores fill 3 places, and any beyond the tenth are ignored.
  if (topResult.Scores) {
    const size_t shown = std::min(topResult.Scores->size(), _scoreEntries.size());
    // The rows are filled while their block is still hidden, so a failure of the second load shows
    // the error and not half a ranking.
    for (size_t i = 0; i < shown; ++i) _scoreEntries[i]->UpdateValues(&(*topResult.Scores)[i]);
  }

  // Asked for only once the first load has succeeded, so the two waits add up while the loading
  // text stays up.
  const LeaderboardRequest user = manager->LoadUserScore(lb, true);
  co_await user.Wait();
  // The check is repeated because Hide or another Display may have come during this second wait
  // too. The panel then belongs to the newer run, so neither results nor an error may be shown.
  if (run != _displayRun) co_return;
  const LeaderboardResult& userResult = user.Result();
  if (!userResult.IsSuccessful) {
    DebugHelper::LogError(name + std::string(NO_LB_LOG));
    ShowError();
    co_return;
  }
  // A player without a score is no error: the load succeeds with no entries, and the player's row
  // shows "-".
  const bool hasEntry = userResult.Scores && !userResult.Scores->empty();
  _playerEntry->UpdateCurrentPlayerValues(hasEntry ? &userResult.Scores->front() : nullptr);
  _loadingText->object().SetActive(false);
  _leaderboardPanel->SetActive(true);
}

void LBPanelUIController::Hide() {
  ++_displayRun;  // answers still on their way are not shown any more
  if (!object().activeSelf()) return;
  // Set before the fade so that IsOpen turns false at once, while the panel is still visible.
  _hiding = true;
  Tweens& t = tweens();
  // Stops a fade-in still running, which would otherwise go on changing the same alpha. A second
  // Hide during the fade-out restarts it from the alpha reached so far.
  t.KillTarget(_canvasGroup);
  // The object stays active until the fade is over. If Open comes first, it kills this tween, so
  // the deactivation below doesn't close the reopened panel.
  TweenAlpha(*_canvasGroup, 0.0f, HIDE_DURATION).SetRealTime().OnComplete([p = this] {
    p->_hiding = false;
    p->object().SetActive(false);
  });
}

}  // namespace qm
