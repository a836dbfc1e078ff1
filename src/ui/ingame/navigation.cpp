// Directional selection on a map: the map elements' selectables, InGameNavigationController's
// choice of the next element or browser item by direction, and the small button helpers.

#include "ui/ingame/navigation.h"

#include <cmath>
#include <string>

#include "engine/runtime/engine.h"
#include "engine/runtime/log.h"
#include "input/input_controls_helper.h"
#include "presentation/sound_manager.h"
#include "services/registries.h"
#include "simulation/emitter.h"
#include "simulation/influencer.h"
#include "simulation/shop.h"

namespace qm {

// The switch has no default, so a compiler that checks enum switches can report an enumerator left
// without a name. A value outside the enum, such as one cast from an integer, reaches the return
// below it.
std::string_view NameOf(InGameElementTypeEnum type) {
  switch (type) {
    case InGameElementTypeEnum::Undefined: return "Undefined";
    case InGameElementTypeEnum::Shop: return "Shop";
    case InGameElementTypeEnum::Influencer: return "Influencer";
    case InGameElementTypeEnum::WalkerEmitter: return "WalkerEmitter";
  }
  return "Unknown";
}

std::string_view NameOf(InGameBrowserActionTypeEnum type) {
  switch (type) {
    case InGameBrowserActionTypeEnum::Undefined: return "Undefined";
    case InGameBrowserActionTypeEnum::BuyShop: return "BuyShop";
    case InGameBrowserActionTypeEnum::UpgradeShop: return "UpgradeShop";
    case InGameBrowserActionTypeEnum::ExchangeShop: return "ExchangeShop";
    case InGameBrowserActionTypeEnum::BuyInfluencer: return "BuyInfluencer";
    case InGameBrowserActionTypeEnum::DestroyInfluencer: return "DestroyInfluencer";
    case InGameBrowserActionTypeEnum::ExchangeInfluencer: return "ExchangeInfluencer";
  }
  return "Unknown";
}

// ---- MapElementSelectable ----------------------------------------------------------------------

InGameElementSelectableType MapElementSelectable::ElementSelectableType() const {
  // Each constructor sets one of the three pointers, so the order of these tests, here and in the
  // methods below, does not affect the result.
  if (shop_ != nullptr) return shop_->ElementSelectableType();
  if (influencer_ != nullptr) return influencer_->ElementSelectableType();
  if (emitter_ != nullptr) return emitter_->ElementSelectableType();
  return InGameElementSelectableType::Unknown;
}

Vec2 MapElementSelectable::Position() const {
  if (shop_ != nullptr) return shop_->Position();
  if (influencer_ != nullptr) return influencer_->Position();
  if (emitter_ != nullptr) return emitter_->Position();
  return {};
}

IInGameSelectableBrowser* MapElementSelectable::Browser() const {
  // A cross cast between interfaces: it gives nullptr when the browser does not implement the one
  // the navigation needs. The controller reads nullptr as an element with nothing to open.
  if (shop_ != nullptr) return dynamic_cast<IInGameSelectableBrowser*>(shop_->Browser());
  if (influencer_ != nullptr) return dynamic_cast<IInGameSelectableBrowser*>(influencer_->Browser());
  return nullptr;
}

void MapElementSelectable::DisplaySelectionVisualizer(bool selected) {
  if (shop_ != nullptr) shop_->DisplaySelectionVisualizer(selected);
  if (influencer_ != nullptr) influencer_->DisplaySelectionVisualizer(selected);
  if (emitter_ != nullptr) emitter_->DisplaySelectionVisualizer(selected);
}

// ---- InGameNavigationController ----------------------------------------------------------------

void InGameNavigationController::Awake() {
  // With no event system, or with a rate of 0 that cannot be divided by, the delay keeps its
  // default of 0.1 seconds. A rate of 5 gives 0.2.
  if (EventSystem* events = EventSystem::current(); events != nullptr && events->inputActionsPerSecond > 0.0f) {
    _repeatDelay = 1.0f / events->inputActionsPerSecond;
  }
}

// Unscaled time keeps the delay between moves the same when the game's time scale changes or is
// zero.
double InGameNavigationController::RealNow() const { return engine().time.unscaledTime; }

void InGameNavigationController::InitializeSelectables(std::vector<IInGameElementSelectable*> alwaysSelectables,
                                                       std::vector<IInGameElementSelectable*> nightOnlySelectables) {
  _isAtDay = false;
  // The selection is cleared before the list is replaced, because clearing it calls the old
  // elements to hide their highlight. They must still exist at this point.
  SetCurrentBrowserElementSelected(nullptr);
  SetCurrentElementSelected(nullptr);
  _selectables = std::move(alwaysSelectables);
  // Taken before the insert, this count marks where the night elements begin. With 5
  // always-selectable and 3 night-only elements the list holds 8, and DailySelectables returns the
  // first 5.
  dailyCount_ = _selectables.size();
  _selectables.insert(_selectables.end(), nightOnlySelectables.begin(), nightOnlySelectables.end());
}

// The old highlight goes off before the new one comes on, so that two elements do not show as
// selected together. Passing nullptr just clears the selection.
void InGameNavigationController::SetCurrentElementSelected(IInGameElementSelectable* element) {
  if (_currentElementSelected != nullptr) {
    _currentElementSelected->DisplaySelectionVisualizer(false);
    _currentElementSelected = nullptr;
  }
  if (element != nullptr) {
    _currentElementSelected = element;
    element->DisplaySelectionVisualizer(true);
  }
}

// Works beside the element selection and does not replace it. While both are set, the element
// tells whose browser is open and this one decides where moves and submits go.
void InGameNavigationController::SetCurrentBrowserElementSelected(IInGameBrowserElementSelectable* element) {
  if (_currentBrowserElementSelected != nullptr) {
    _currentBrowserElementSelected->DisplaySelectionVisualizer(false);
    _currentBrowserElementSelected = nullptr;
  }
  if (element != nullptr) {
    _currentBrowserElementSelected = element;
    element->DisplaySelectionVisualizer(true);
  }
}

// Picks the always-selectable element nearest the map's origin. Squared distances are enough for
// comparing: (3, 4) gives 25 and loses to (0, 4) with 16. The earlier element wins a tie, and an
// empty list leaves nothing selected.
void InGameNavigationController::SelectDefaultElement() {
  SetCurrentBrowserElementSelected(nullptr);
  IInGameElementSelectable* closest = nullptr;
  float best = 0.0f;
  for (IInGameElementSelectable* element : DailySelectables()) {
    const Vec2 p = element->Position();
    const float d = p.x * p.x + p.y * p.y;
    if (closest == nullptr || d < best) {
      closest = element;
      best = d;
    }
  }
  SetCurrentElementSelected(closest);
}

void InGameNavigationController::OnStartEditingElement(IInGameElementSelectable* element) {
  if (element != _currentElementSelected) {
    SetCurrentBrowserElementSelected(nullptr);
    SetCurrentElementSelected(element);
  }
  if (_currentElementSelected == nullptr) return;
  if (IInGameSelectableBrowser* browser = _currentElementSelected->Browser()) {
    // The element stays selected while its browser is open, but its highlight goes off so that the
    // browser item's stands alone. OnStopEditingElement puts it back.
    _currentElementSelected->DisplaySelectionVisualizer(false);
    SetCurrentBrowserElementSelected(browser->FirstSelectable());
  }
}

void InGameNavigationController::OnStopEditingElement() {
  // An element without a browser kept its highlight in OnStartEditingElement, so there is nothing
  // to restore.
  if (_currentElementSelected == nullptr || _currentElementSelected->Browser() == nullptr) return;
  SetCurrentBrowserElementSelected(nullptr);
  _currentElementSelected->DisplaySelectionVisualizer(true);
}

void InGameNavigationController::OnBrowsingBrowserItem() {
  if (_currentElementSelected == nullptr || _currentBrowserElementSelected == nullptr) return;
  IInGameSelectableBrowser* browser = _currentElementSelected->Browser();
  if (browser == nullptr) return;
  IInGameBrowserElementSelectable* popup = browser->PopupSelectable();
  // A shown popup takes the selection ahead of the item behind it. If there is no browsed item
  // either, the browser selection is cleared.
  SetCurrentBrowserElementSelected(popup != nullptr ? popup : browser->BrowsedItemSelectable());
}

void InGameNavigationController::OnDeselect(BaseEventData& eventData) {
  // Both selections are cleared before the event is raised, so a subscriber that asks the
  // controller finds nothing selected.
  SetCurrentBrowserElementSelected(nullptr);
  SetCurrentElementSelected(nullptr);
  OnDeselectEvent.Raise(this, eventData);
}

void InGameNavigationController::OnMove(AxisEventData& eventData) { Move(eventData.moveVector, eventData.moveDir); }

namespace {
Vec2 DirectionVector(MoveDirection direction) {
  switch (direction) {
    case MoveDirection::Left: return {-1.0f, 0.0f};
    case MoveDirection::Right: return {1.0f, 0.0f};
    case MoveDirection::Up: return {0.0f, 1.0f};
    case MoveDirection::Down: return {0.0f, -1.0f};
    case MoveDirection::None: break;
  }
  return {};
}
}  // namespace

IInGameElementSelectable* InGameNavigationController::FindBestInDirection(
    const IInGameElementSelectable& from, Vec2 direction, std::span<IInGameElementSelectable* const> candidates) {
  const float length = std::sqrt(direction.x * direction.x + direction.y * direction.y);
  // A zero direction has no front, and dividing by its length would give no usable vector.
  if (length <= 0.0f) return nullptr;
  const Vec2 d{direction.x / length, direction.y / length};
  const Vec2 origin = from.Position();
  IInGameElementSelectable* best = nullptr;
  float bestScore = 0.0f;
  for (IInGameElementSelectable* candidate : candidates) {
    if (candidate == &from) continue;
    const Vec2 p = candidate->Position();
    const Vec2 v{p.x - origin.x, p.y - origin.y};
    const float dot = d.x * v.x + d.y * v.y;
    // This also drops a candidate at the same position as the origin, whose zero distance would be
    // the divisor below.
    if (dot <= 0.0f) continue;
    // This equals 3 * cos(angle) / distance, so being near and being straight ahead both count.
    // Moving right, an element at (2, 0) from the origin gets 1.5 / 1 = 1.5, one at (1, 1) gets
    // 0.75 / 0.5 = 1.5, and one at (4, 0) gets 3 / 4 = 0.75.
    const float score = (dot * 0.75f) / ((v.x * v.x + v.y * v.y) * 0.25f);
    if (best == nullptr || score > bestScore) {
      best = candidate;
      bestScore = score;
    }
  }
  return best;
}

void InGameNavigationController::Move(Vec2 moveVector, MoveDirection moveDir) {
  const double now = RealNow();
  // The delay applies to a change of direction; a repeat of the last direction passes. An ignored
  // move leaves the stored time alone, so with a delay of 0.1, Right at 1.00 blocks Up at 1.05 but
  // not Up at 1.12.
  if (moveDir != _lastMoveDirection && now - _lastMoveTimestamp < static_cast<double>(_repeatDelay)) {
    DebugHelper::Log("(InGameNavigationController) This move (" + std::string(NameOf(moveDir)) +
                     ") was ignored because it was too close to last one");
    return;
  }
  if (_currentElementSelected != nullptr) {
    IInGameSelectableBrowser* browser = _currentElementSelected->Browser();
    if (_currentBrowserElementSelected != nullptr && browser != nullptr) {
      // The browser knows its own layout and picks the neighbour; nullptr leaves the selection
      // where it is.
      if (IInGameBrowserElementSelectable* next =
              browser->FindBrowserSelectable(_currentBrowserElementSelected, moveDir)) {
        SetCurrentBrowserElementSelected(next);
      }
    } else if (_currentBrowserElementSelected == nullptr) {
      // The raw vector keeps diagonal input, and the four-way direction stands in when it is zero.
      // If that is None as well, FindBestInDirection returns nullptr and nothing moves.
      const Vec2 direction = (moveVector.x != 0.0f || moveVector.y != 0.0f) ? moveVector : DirectionVector(moveDir);
      const auto candidates = (_filterSelectableDuringDay && _isAtDay) ? DailySelectables() : AllSelectables();
      if (IInGameElementSelectable* best = FindBestInDirection(*_currentElementSelected, direction, candidates)) {
        SetCurrentElementSelected(best);
      }
    }
  }
  // Recorded even when no target was found, so a move that led nowhere still starts the delay.
  _lastMoveDirection = moveDir;
  _lastMoveTimestamp = now;
}

void InGameNavigationController::OnSubmit(BaseEventData&) { Submit(); }

void InGameNavigationController::Submit() {
  if (_currentElementSelected == nullptr) return;
  if (_currentBrowserElementSelected == nullptr) {
    OnElementSubmitEvent.Raise(this, IInGameElementSelectableEventArgs{_currentElementSelected});
    return;
  }
  IInGameBrowserElementSelectable* submitted = _currentBrowserElementSelected;
  // The popup shows details of the browsed item, so submitting it counts as submitting that item.
  // Selectable is nullptr in the event when there is no browser or no browsed item.
  if (dynamic_cast<IInGameBrowserDetailPopup*>(submitted) != nullptr) {
    IInGameSelectableBrowser* browser = _currentElementSelected->Browser();
    submitted = browser != nullptr ? browser->BrowsedItemSelectable() : nullptr;
  }
  OnBrowserElementSubmitEvent.Raise(this, IInGameBrowserElementSelectableEventArgs{submitted});
}

}  // namespace qm
