// The solution page of the manual: the hint shops of a stored solution with their step animation,
// the player that replays the steps in a loop, and the page that places the milestone's solution
// and swaps its text for the replay.
//
// Contents:
//   Miniature layout
//   Hint shop
//   Solution player
//   Solution page

#include "ui/ingame/soluce_page.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "config/libraries.h"
#include "engine/runtime/engine.h"
#include "engine/runtime/log.h"
#include "presentation/sprites.h"
#include "services/registries.h"

namespace qm {
namespace {

using namespace panel_build;

constexpr Vec2 kCentre{0.5f, 0.5f};
constexpr Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};
constexpr Color kBlack{0.0f, 0.0f, 0.0f, 1.0f};
constexpr Color kClearBlack{0.0f, 0.0f, 0.0f, 0.0f};
constexpr Color kClearWhite{1.0f, 1.0f, 1.0f, 0.0f};

// Shows a picture on an image, or hides the image when there is none (an image without a
// picture would draw its plain rectangle).
void SetSprite(UIImage& image, std::optional<std::string_view> sprite) {
  image.sprite = sprite ? std::string(*sprite) : std::string();
  image.object().SetActive(sprite.has_value());
}

// ---- Miniature layout ---------------------------------------------------------------------------

// The hint shops' sides stay between these (canvas units): large enough to read the icons,
// never so large that neighbours touch.
constexpr float kMaxHintShopSize = 84.0f;
constexpr float kMinHintShopSize = 28.0f;
// Between a hint shop and the edge of the area, beyond half its side.
constexpr float kAreaPadding = 16.0f;
// A hint shop's side as a share of the distance to its nearest neighbour.
constexpr float kNeighbourShare = 0.8f;

struct MiniatureLayout {
  std::vector<Vec2> positions;  // from the area's centre, y down
  float size = kMaxHintShopSize;
};

// Fits the map positions (y up) into the area, keeping their proportions, centred.
MiniatureLayout FitHintShops(const std::vector<SoluceHintShop>& hintShops, Vec2 area) {
  MiniatureLayout layout;
  if (hintShops.empty()) return layout;
  Vec2 low = hintShops.front().Position;
  Vec2 high = low;
  for (const SoluceHintShop& shop : hintShops) {
    low = {std::min(low.x, shop.Position.x), std::min(low.y, shop.Position.y)};
    high = {std::max(high.x, shop.Position.x), std::max(high.y, shop.Position.y)};
  }
  const float margin = kMaxHintShopSize * 0.5f + kAreaPadding;
  const Vec2 room{std::max(area.x - 2.0f * margin, 0.0f), std::max(area.y - 2.0f * margin, 0.0f)};
  const Vec2 span = high - low;
  constexpr float kNoLimit = std::numeric_limits<float>::max();
  float scale = std::min(span.x > 0.0f ? room.x / span.x : kNoLimit, span.y > 0.0f ? room.y / span.y : kNoLimit);
  if (scale == kNoLimit) scale = 0.0f;  // a single spot: everything at the centre
  const Vec2 middle = (low + high) * 0.5f;
  for (const SoluceHintShop& shop : hintShops) {
    layout.positions.push_back({(shop.Position.x - middle.x) * scale, (middle.y - shop.Position.y) * scale});
  }
  // Squares never overlap while their side is at most the larger of the two axis distances.
  float nearest = kNoLimit;
  for (size_t i = 0; i < layout.positions.size(); ++i) {
    for (size_t j = i + 1; j < layout.positions.size(); ++j) {
      const Vec2 d = layout.positions[i] - layout.positions[j];
      nearest = std::min(nearest, std::max(std::abs(d.x), std::abs(d.y)));
    }
  }
  if (nearest != kNoLimit) layout.size = std::clamp(nearest * kNeighbourShare, kMinHintShopSize, kMaxHintShopSize);
  return layout;
}

}  // namespace

// ---- Hint shop ----------------------------------------------------------------------------------

Tweens& HintShopUIController::tweens() const { return object().scene().engine().tweens; }

HintShopUIController& HintShopUIController::Create(SceneObject& parent, int32_t id, Vec2 position, float size) {
  SceneObject& root = Place(parent, "HintShop_" + std::to_string(id), kCentre, kCentre, position, {size, size});
  auto& hint = root.Add<HintShopUIController>();
  hint._id = id;
  const float radius = size * 0.22f;
  // The location's rim stays while its background fades, so the miniature keeps its shape.
  UIImage& rim = Image(root, "Rim", kCentre, kCentre, {}, {size, size}, kWhite, radius);
  rim.fillCenter = false;
  rim.outlineColor = palette::kSlate;
  rim.outlineWidth = std::max(2.0f, size * 0.04f);
  hint._bgImage = &Image(root, "Background", kCentre, kCentre, {}, {size, size}, kBlack, radius);
  // The shop's icon a little off the centre, its level badge large on the top-right corner: at
  // the miniature's size a badge of the browser's proportions would not read.
  hint._shopIcon = &Image(root, "ShopIcon", kCentre, kCentre, {-size * 0.06f, size * 0.06f}, {size * 0.6f, size * 0.6f},
                          kClearWhite);
  hint._shopIcon->preserveAspect = true;
  hint._shopLevelIcon = &Image(root, "ShopLevelIcon", kCentre, kCentre, {size * 0.25f, -size * 0.25f},
                               {size * 0.5f, size * 0.5f}, kClearWhite);
  hint._shopLevelIcon->preserveAspect = true;
  SetSprite(*hint._shopIcon, std::nullopt);
  SetSprite(*hint._shopLevelIcon, std::nullopt);
  hint.Reset();
  return hint;
}

void HintShopUIController::KillTweens() {
  Tweens& t = tweens();
  t.KillTarget(_bgImage);
  t.KillTarget(_shopIcon);
  t.KillTarget(_shopLevelIcon);
}

void HintShopUIController::Reset() {
  _stepSequence.Stop();
  KillTweens();
  PlayingState = HintShopState::Idle;
  _hasAShop = false;
  _bgImage->color = kBlack;
  _shopIcon->color = kClearWhite;
  _shopLevelIcon->color = kClearWhite;
}

void HintShopUIController::PlayStep(const SoluceShopStep& step) {
  _stepSequence.Stop();
  _stepSequence = StartSequence(DoPlayStep(step));
}

Sequence HintShopUIController::DoPlayStep(SoluceShopStep step) {
  Tweens& t = tweens();
  PlayingState = HintShopState::Playing;
  if (!_hasAShop) {
    // The empty location lights up.
    const TweenId fadeOut = TweenFloat(t, _bgImage, &_bgImage->color.a, 0.0f, 0.2f).SetEase(Ease::InOutSine).id();
    co_await t.WaitFor(fadeOut);
    const TweenId light =
        TweenColor(t, _bgImage, &_bgImage->color, kWhite, 0.7f).SetDelay(0.1f).SetEase(Ease::InOutSine).id();
    co_await t.WaitFor(light);
    co_await WaitReal(0.2);
    _hasAShop = true;
  } else {
    // The shop shown goes before the new one comes.
    TweenFloat(t, _shopIcon, &_shopIcon->color.a, 0.0f, 0.4f).SetEase(Ease::OutSine);
    const TweenId levelOut =
        TweenFloat(t, _shopLevelIcon, &_shopLevelIcon->color.a, 0.0f, 0.4f).SetEase(Ease::InOutSine).id();
    co_await t.WaitFor(levelOut);
    co_await WaitReal(0.2);
  }
  std::optional<std::string_view> levelSprite;
  const std::optional<std::string_view> shopSprite =
      SpriteLibrary::GetShopAndLevelIcon(step.ShopType, step.ShopUpgradeLevel, levelSprite);
  SetSprite(*_shopIcon, shopSprite);
  SetSprite(*_shopLevelIcon, levelSprite);
  if (levelSprite) TweenFloat(t, _shopLevelIcon, &_shopLevelIcon->color.a, 1.0f, 0.4f).SetEase(Ease::InOutSine);
  const TweenId shopIn = TweenFloat(t, _shopIcon, &_shopIcon->color.a, 1.0f, 0.4f).SetEase(Ease::InOutSine).id();
  co_await t.WaitFor(shopIn);
  co_await WaitReal(1.4);
  PlayingState = HintShopState::WaitingForNextStep;
}

void HintShopUIController::FadeToReset(float delay) {
  Tweens& t = tweens();
  // Five legs of a yoyo from shown: out, in, out, in, out, so the icons end hidden.
  for (UIImage* icon : {_shopIcon, _shopLevelIcon}) {
    TweenFloat(t, icon, &icon->color.a, 0.0f, 0.3f).SetLoops(5, true).SetDelay(delay).SetEase(Ease::InOutSine);
  }
  TweenFloat(t, _bgImage, &_bgImage->color.a, 0.0f, 0.4f).SetDelay(delay + 1.2f).SetEase(Ease::InOutSine);
  TweenColor(t, _bgImage, &_bgImage->color, kClearBlack, 0.1f).SetDelay(delay + 1.6f).SetEase(Ease::InOutSine);
  TweenFloat(t, _bgImage, &_bgImage->color.a, 1.0f, 0.4f).SetDelay(delay + 1.7f).SetEase(Ease::InOutSine);
}

// ---- Solution player ----------------------------------------------------------------------------

SolucePlayerController& SolucePlayerController::Create(SceneObject& parent, const SoluceTemplate& soluce, Vec2 area) {
  SceneObject& root = Stretch(parent, "Soluce");
  auto& player = root.Add<SolucePlayerController>();
  const MiniatureLayout layout = FitHintShops(soluce.HintShops, area);
  player._hintShopSize = layout.size;
  for (size_t i = 0; i < soluce.HintShops.size(); ++i) {
    player._hintShops.push_back(
        &HintShopUIController::Create(root, soluce.HintShops[i].ID, layout.positions[i], layout.size));
  }
  player._steps = soluce.Steps;
  player.WantUpdate();
  return player;
}

void SolucePlayerController::StartPlayingSolution() {
  _restartSequence.Stop();
  _restartSequence = StartSequence(DoRestart(START_DELAY));
}

void SolucePlayerController::StopPlayingSolution() {
  _restartSequence.Stop();
  Reset();
}

void SolucePlayerController::Reset() {
  _isPlaying = false;
  _currentStepIndex = -1;
  _playingHintShopUIController = nullptr;
  for (HintShopUIController* hintShop : _hintShops) hintShop->Reset();
}

Sequence SolucePlayerController::DoRestart(float delay) {
  co_await WaitReal(delay);
  Reset();
  MoveToNextStep();
  _isPlaying = true;
}

void SolucePlayerController::Update() {
  if (!_isPlaying || _playingHintShopUIController == nullptr) return;
  if (_playingHintShopUIController->PlayingState != HintShopState::WaitingForNextStep) return;
  _playingHintShopUIController->PlayingState = HintShopState::Idle;
  MoveToNextStep();
}

void SolucePlayerController::MoveToNextStep() {
  ++_currentStepIndex;
  if (_currentStepIndex >= 0 && static_cast<size_t>(_currentStepIndex) < _steps.size()) {
    const SoluceShopStep& step = _steps[static_cast<size_t>(_currentStepIndex)];
    const auto found = std::find_if(_hintShops.begin(), _hintShops.end(),
                                    [&step](const HintShopUIController* h) { return h->ID() == step.ShopHintID; });
    _playingHintShopUIController = found != _hintShops.end() ? *found : nullptr;
    if (_playingHintShopUIController != nullptr) {
      _playingHintShopUIController->PlayStep(step);
    } else {
      // Without its hint shop the step never ends: the replay waits here until it is stopped.
      DebugHelper::LogError("ERROR: ShopHintID does not exists " + std::to_string(step.ShopHintID));
    }
    return;
  }
  _isPlaying = false;
  _playingHintShopUIController = nullptr;
  for (HintShopUIController* hintShop : _hintShops) hintShop->FadeToReset(FADE_TO_RESET_DELAY);
  // Not a cancel first: without steps this runs inside the restart that is ending.
  _restartSequence = StartSequence(DoRestart(LOOP_DELAY));
}

// ---- Solution page ------------------------------------------------------------------------------

SolucePageUIController& SolucePageUIController::Create(SceneObject& parent, const PanelContext& context,
                                                       const IUserData* userData,
                                                       const MapEntryConfigLibrarySO* catalogue) {
  SceneObject& root = Stretch(parent, "SolucePage");
  auto& page = root.Add<SolucePageUIController>();
  page._userData = userData;
  page._catalogue = catalogue;

  page._lastPagePanel = &Stretch(root, "LastPagePanel");
  page._tempNoSolution = &Label(*page._lastPagePanel, "Title", kCentre, kCentre, {0.0f, -50.0f}, {1000.0f, 64.0f},
                                44.0f, palette::kPaper, TextAlign::Center, true);
  page._tempNoSolution->text = context.Translate("ingame/soluce_title");
  page._spoilerAlertTextField = &Label(*page._lastPagePanel, "SpoilerAlert", kCentre, kCentre, {0.0f, 40.0f},
                                       {1000.0f, 50.0f}, 26.0f, palette::kCoral, TextAlign::Center);
  page._spoilerAlertTextField->text = context.Translate("ingame/soluce_spoiler");

  // The ground of the miniature, under the hint shops.
  page._solucePlaceHolder =
      &Image(root, "SolucePlaceHolder", kCentre, kCentre, {}, kPlaceHolderSize, palette::kNight, 28.0f).object();
  page._solucePlaceHolder->SetActive(false);

  page.InstantiateSoluce();
  page._spoilerAlertTextField->object().SetActive(page.HasASoluce());
  root.SetActive(false);
  return page;
}

const MapConfigSO* SolucePageUIController::FindMapConfig() const {
  const MapEntryConfigLibrarySO* catalogue =
      _catalogue != nullptr ? _catalogue : ConfigAssetsManager::MapEntryConfigLibrary;
  if (catalogue == nullptr || _userData == nullptr) return nullptr;
  const std::string* entryID = _userData->GameSession_SelectedMapEntryID();
  const MapID* mapID = _userData->GameSession_SelectedMapID();
  if (entryID == nullptr || mapID == nullptr) return nullptr;
  return catalogue->GetMapConfigFromEntryAndMapIDs(*entryID, *mapID, true);
}

void SolucePageUIController::InstantiateSoluce() {
  if (_solucePlayer != nullptr) return;  // RefreshMapConfig replaces a placed one
  const MapConfigSO* mapConfig = FindMapConfig();
  if (mapConfig == nullptr || !mapConfig->Soluce) return;
  _solucePlayer = &SolucePlayerController::Create(*_solucePlaceHolder, *mapConfig->Soluce, kPlaceHolderSize);
  _solucePlaceHolder->SetActive(false);
}

void SolucePageUIController::RefreshMapConfig() {
  if (_isDisplayingSolution) StopDisplayingSolution();
  if (_solucePlayer != nullptr) {
    _solucePlayer->object().Destroy();
    _solucePlayer = nullptr;
  }
  InstantiateSoluce();
  _spoilerAlertTextField->object().SetActive(HasASoluce());
}

void SolucePageUIController::Display() {
  object().SetActive(true);
  _spoilerAlertTextField->object().SetActive(HasASoluce());
  if (_isDisplayingSolution) StopDisplayingSolution();
}

void SolucePageUIController::DisplaySolution() {
  // The manual offers the replay only when there is a solution.
  if (_solucePlayer == nullptr) return;
  _lastPagePanel->SetActive(false);
  _solucePlaceHolder->SetActive(true);
  _solucePlayer->StartPlayingSolution();
  _isDisplayingSolution = true;
}

void SolucePageUIController::StopDisplayingSolution() {
  if (_solucePlayer != nullptr) _solucePlayer->StopPlayingSolution();
  _solucePlaceHolder->SetActive(false);
  _lastPagePanel->SetActive(true);
  _spoilerAlertTextField->object().SetActive(HasASoluce());
  _isDisplayingSolution = false;
}

void SolucePageUIController::Hide() {
  if (_isDisplayingSolution) StopDisplayingSolution();
  object().SetActive(false);
}

}  // namespace qm
