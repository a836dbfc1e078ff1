// Opening, upgrading, exchanging and closing shops; accepting, dismissing and charging walkers with the
// daily figures that go with it; and the labels a location shows after a day (the revenue counting up
// with scrambled numerals, the walkers refused, the occupancy), animated with the engine's tweens.

#include "simulation/shop.h"

#include <algorithm>
#include <cmath>

#include "config/libraries.h"
#include "engine/runtime/engine.h"
#include "engine/runtime/log.h"
#include "simulation/walker.h"

namespace qm {

// ---- WindowController ----

void WindowController::ChangeState(WindowStateEnum state) {
  // The other states set only the colour, so a window coming back from Unavailable needs its
  // sprite switched on here. The test has to come before _state is overwritten.
  if (_state == WindowStateEnum::Unavailable) spriteActive_ = true;
  _state = state;
  switch (state) {
    case WindowStateEnum::Unavailable: spriteActive_ = false; break;
    case WindowStateEnum::LightOff: spriteColor_ = {0.0f, 0.0f, 0.0f, 1.0f}; break;
    case WindowStateEnum::LightOn: spriteColor_ = {1.0f, 1.0f, 1.0f, 1.0f}; break;
    case WindowStateEnum::Robbed: spriteColor_ = {0.0f, 1.0f, 1.0f, 1.0f}; break;
  }
}

// ---- ShopController ----

ShopController::ShopController(const GameServices& services, IShopBrowser* browser)
    : services_(&services), _shopBrowserUIController(browser), _shopConfigs(services.shopConfigs) {}

void ShopController::Awake() {
  // Room for the most windows any type can have, so walkers entering never allocate.
  size_t maxWindows = 0;
  // The count covers all levels of a type together, because an upgrade adds windows to those the
  // shop already has.
  for (const auto& c : *_shopConfigs) {
    maxWindows = std::max(
        maxWindows,
        static_cast<size_t>(c.CumulatedNumberOfWindowsUntilIndex(static_cast<int>(c.ShopLevelConfigs.size()))));
  }
  _walkers.reserve(maxWindows);
  _windows.reserve(maxWindows);
}

void ShopController::Start() {
  // The browse state gets its number of items before the browser is handed it in Init.
  _browse = ShopBrowseState(static_cast<int32_t>(_shopConfigs->size()));
  if (_shopBrowserUIController != nullptr) _shopBrowserUIController->Init(_shopConfigs, _browse);
}

// Null has two meanings: the shop is closed, or it is at its last level. With three levels, level
// index 1 gives the config at index 2, and index 2 gives null. IsOpen is tested first because a
// closed shop has no current config to look in.
const ShopLevelConfig* ShopController::NextUpgradeLevelConfig() const {
  if (!IsOpen()) return nullptr;
  const auto& levels = CurrentConfig().ShopLevelConfigs;
  const auto next = static_cast<size_t>(_currentShopLevelIndex + 1);
  return next < levels.size() ? &levels[next] : nullptr;
}

// Null when the browsing index points at no item of the list, so callers must test the result.
const ShopConfig* ShopController::CurrentlyBrowsedShop() const {
  const int i = _browse.browsingIndex;
  if (i < 0 || static_cast<size_t>(i) >= _shopConfigs->size()) return nullptr;
  return &(*_shopConfigs)[static_cast<size_t>(i)];
}

// Looks the type up among the location's configs and opens it at its first level. On false nothing
// has been changed. No money is taken here.
bool ShopController::OpenShop(ShopTypeEnum type) {
  int32_t index = -1;
  for (size_t i = 0; i < _shopConfigs->size(); ++i) {
    if ((*_shopConfigs)[i].ShopType == type) {
      index = static_cast<int32_t>(i);
      break;
    }
  }
  if (index < 0) {
    // A type this location does not offer (a saved day from another version of the map, say):
    // the location stays empty, plus marker and all, as if nothing had been bought there.
    const std::string_view name = EnumName(type);
    DebugHelper::LogError("OpenShop ERROR : shop location " + std::to_string(ID) + " does not offer the shop type " +
                          (name == "?" ? std::to_string(static_cast<int32_t>(type)) : std::string(name)) +
                          "; it stays empty");
    return false;
  }
  _addShopVisual.visible = false;
  _currentShopConfigIndex = index;
  // One below the first level, so that UpgradeShop steps to level 0 and sets up its revenue,
  // dismiss time and windows. Opening and upgrading thus share one path.
  _currentShopLevelIndex = -1;
  _windows.clear();
  UpgradeShop();
  _walkers.clear();
  return true;
}

// Moves up one level. Revenue and dismiss time are replaced, while windows are added: levels of 2
// and 3 windows make 5 after the upgrade. Walkers inside stay, and their lit windows with them;
// when they leave, the new revenue per walker is what gets passed to Charge.
void ShopController::UpgradeShop() {
  if (!IsOpen() || static_cast<size_t>(_currentShopLevelIndex + 1) >= CurrentConfig().ShopLevelConfigs.size()) {
    return;  // callers check for a next level first
  }
  _currentShopLevelIndex += 1;
  const ShopConfig& config = CurrentConfig();
  const ShopLevelConfig& level = config.ShopLevelConfigs[static_cast<size_t>(_currentShopLevelIndex)];
  _revenuePerWalker = level.RevenuePerWalker;
  _dismissTime = level.DismissTime;
  for (int32_t w = 0; w < level.Windows; ++w) {
    _windows.emplace_back(config.ShopType, _currentShopLevelIndex, w);
    _windows.back().ChangeState(WindowStateEnum::LightOff);
  }
  constructionSmokeCount += 1;
  if (services_->vibration != nullptr) services_->vibration->VibrateAll(0.2f, 0.15f);
}

// Closing first sends the walkers out uncharged and drops the old windows. The new shop starts at
// its first level, whatever level the old one had reached. If the type is not offered here, the
// location ends up closed, with its plus marker showing.
void ShopController::ExchangeShop(ShopTypeEnum type) {
  CloseShop();
  OpenShop(type);
}

// Empties the location and brings the plus marker back. The daily figures and an awaiting action
// are not touched, so a caller that wants them cleared has to do so itself.
void ShopController::CloseShop() {
  _currentShopConfigIndex = -1;
  _currentShopLevelIndex = -1;
  FreeAllWalkersFromCharge();
  for (auto& w : _windows) w.ChangeState(WindowStateEnum::Unavailable);
  _windows.clear();
  _addShopVisual.visible = true;
}

// The accepted count and the occupancy rate must be reset together, since AcceptWalker works out
// the weight of the running mean from the count. Walkers still inside are left where they are.
void ShopController::ResetDailyData() {
  DailyData_AmountCharged_ = 0;
  DailyData_NbRefusedWalker_ = 0;
  DailyData_NbAcceptedWalker_ = 0;
  DailyData_OccupancyRate_ = 0.0f;
  DailyData_MaxOccupancy_ = 0.0f;
  DailyData_AmountDelayedByLoan_ = 0;
}

// Takes the walker in and updates the occupancy figures. The shop must be open, as the share of
// occupied windows is a division by their number. Room is not tested here.
void ShopController::AcceptWalker(WalkerController* walker) {
  _walkers.push_back(walker);
  const auto windows = static_cast<float>(_windows.size());
  const float r = static_cast<float>(_walkers.size()) / windows;
  DailyData_MaxOccupancy_ = std::max(DailyData_MaxOccupancy_, r);
  DailyData_NbAcceptedWalker_ += 1;
  // The mean starts only when as many walkers have been accepted as there are windows, so the
  // filling up does not pull it down. With 4 windows, the fourth walker gives n = 1 and the rate
  // is r, say 1.0. If the fifth finds the shop at 3 of 4, n = 2 and the rate becomes (0.75 + 1 *
  // 1.0) / 2 = 0.875.
  const int32_t n = DailyData_NbAcceptedWalker_ - static_cast<int32_t>(_windows.size()) + 1;
  if (n >= 1) {
    DailyData_OccupancyRate_ = (r + static_cast<float>(n - 1) * DailyData_OccupancyRate_) / static_cast<float>(n);
  }
  // Windows are not tied to walkers: the first dark one lights up, and if none is dark nothing
  // changes.
  for (auto& w : _windows) {
    if (w.State() == WindowStateEnum::LightOff) {
      w.ChangeState(WindowStateEnum::LightOn);
      break;
    }
  }
}

// Charges and sends out the walkers whose time has come, and returns what they paid. The debt part
// goes to the caller through indebted, which is overwritten, not added to. The part delayed by a
// loan is kept only in the daily figures.
int32_t ShopController::DismissAndChargeWalkers(int32_t timeStamp, int32_t& indebted) {
  indebted = 0;
  int32_t charged = 0;
  int32_t delayed = 0;
  // Runs backwards because walkers are erased on the way. Erasing index 2 of 4 moves the last
  // walker into its place, but that one has been looked at already, and the next index is 1.
  for (size_t i = _walkers.size(); i-- > 0;) {
    WalkerController* walker = _walkers[i];
    if (!walker->ShouldLeaveShop(timeStamp)) continue;
    // Darkens the first lit window, whichever walker lit it. Only the number of lit windows has to
    // follow the number of walkers.
    for (auto& w : _windows) {
      if (w.State() == WindowStateEnum::LightOn) {
        w.ChangeState(WindowStateEnum::LightOff);
        break;
      }
    }
    // Set to zero for each walker, so that nothing from the previous one is added twice.
    int32_t debtPart = 0;
    int32_t delayedByLoanPart = 0;
    const int32_t paid = walker->Charge(timeStamp, _revenuePerWalker, debtPart, delayedByLoanPart, false);
    indebted += debtPart;
    charged += paid;
    delayed += delayedByLoanPart;
    walker->LeaveShop();
    _walkers.erase(_walkers.begin() + static_cast<std::ptrdiff_t>(i));
  }
  DailyData_AmountCharged_ += charged;
  DailyData_AmountDelayedByLoan_ += delayed;
  return charged;
}

// The walkers leave without paying. Window lights are not changed, which CloseShop makes up for by
// dropping the windows.
void ShopController::FreeAllWalkersFromCharge() {
  for (size_t i = _walkers.size(); i-- > 0;) {
    _walkers[i]->LeaveShop();
    _walkers.erase(_walkers.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

// Takes ownership, and an action already waiting is destroyed. The delay sprite is switched on
// whatever is passed, so use ResetAwaitingAction to clear the action, not a null pointer.
void ShopController::SetAwaitingAction(std::unique_ptr<AwaitingActionBase> action) {
  _awaitingAction = std::move(action);
  _delaySpriteVisible = true;
}

void ShopController::ResetAwaitingAction() {
  _awaitingAction.reset();
  _delaySpriteVisible = false;
}

// The one way the browse state changes and the browser hears of it: copy the old state, apply the
// change, then report the old state, the event and the outcome of the press. Without a browser the
// state still changes, so headless play follows the same rules. Changes that are not an item press
// return Ignored.
template <class Change>
void ShopController::ChangeBrowse(BrowseEvent event, Change change) {
  const ShopBrowseState before = _browse;
  const BrowsePress press = change(_browse);
  if (_shopBrowserUIController != nullptr) _shopBrowserUIController->ShowBrowseState(before, event, press);
}

void ShopController::StartManagingShop() {
  ChangeBrowse(BrowseEvent::Opened, [this](ShopBrowseState& s) {
    s.StartManagingShop(_currentShopConfigIndex, _currentShopLevelIndex);
    return BrowsePress::Ignored;
  });
}
void ShopController::CancelManagingShop() {
  ChangeBrowse(BrowseEvent::Closed, [](ShopBrowseState& s) {
    s.CancelManagingShop();
    return BrowsePress::Ignored;
  });
}
// The plus marker stays toned down until CancelBrowsingShopTypes, so each start needs its cancel.
void ShopController::StartBrowsingShopTypes(int32_t nbFreeShop) {
  _addShopVisual.tonedDown = true;
  ChangeBrowse(BrowseEvent::Opened, [nbFreeShop](ShopBrowseState& s) {
    s.StartBrowsingShopTypes(nbFreeShop);
    return BrowsePress::Ignored;
  });
}
void ShopController::CancelBrowsingShopTypes() {
  ChangeBrowse(BrowseEvent::Closed, [](ShopBrowseState& s) {
    s.CancelBrowsingShopTypes();
    return BrowsePress::Ignored;
  });
  _addShopVisual.tonedDown = false;
}
void ShopController::StartAskingForExchangeConfirmation() {
  ChangeBrowse(BrowseEvent::Changed, [](ShopBrowseState& s) {
    s.SetAskingForExchangeConfirmation(true);
    return BrowsePress::Ignored;
  });
}
void ShopController::CancelAskingForExchangeConfirmation() {
  ChangeBrowse(BrowseEvent::Changed, [](ShopBrowseState& s) {
    s.SetAskingForExchangeConfirmation(false);
    return BrowsePress::Ignored;
  });
}
void ShopController::StartShopBrowserProposingAwaitingAction() {
  // A repeated call ends here, so the browser is not told of a change that did not happen.
  if (_browse.proposingAwaitingAction) return;
  ChangeBrowse(BrowseEvent::Changed, [](ShopBrowseState& s) {
    s.StartProposingAwaitingAction();
    return BrowsePress::Ignored;
  });
}
void ShopController::CancelShopBrowserProposingAwaitingAction() {
  ChangeBrowse(BrowseEvent::Changed, [](ShopBrowseState& s) {
    s.CancelProposingAwaitingAction();
    return BrowsePress::Ignored;
  });
}
// A refusal goes past ChangeBrowse: it only raises the count of refused presses and has its own
// notice to the browser.
void ShopController::NotifyShopBrowserButtonActionRefused() {
  _browse.refusedPresses += 1;
  if (_shopBrowserUIController != nullptr) _shopBrowserUIController->NotifyButtonActionRefused();
}
void ShopController::AttemptInputBrowseShopItem(int32_t itemIndex) {
  // Checked before ChangeBrowse, so an index without an item neither alters the state nor sends an
  // ItemPressed event.
  if (!_browse.HasItem(itemIndex)) {
    DebugHelper::LogWarning("(ShopBrowserUIController) No shop item " + std::to_string(itemIndex));
    return;
  }
  ChangeBrowse(BrowseEvent::ItemPressed, [itemIndex](ShopBrowseState& s) { return s.PressItem(itemIndex); });
}

// The input device is looked at only during this call. Switching from keyboard to another device
// later changes nothing until the next call.
void ShopController::DisplaySelectionVisualizer(bool selected) {
  _selectionVisualizerVisible =
      selected && services_->inputDevices != nullptr && services_->inputDevices->LastActiveIsKeyboardOrController();
}

// ---- ShopPlaceHolderController ----

void ShopPlaceHolderController::Awake() {
  // The stat elements float above the location; record where they rest.
  _statDataTextField.recordedPosition = {0.0f, 0.55f, 0.0f};
  _occupancyRateTextField.recordedPosition = {0.12f, 0.55f, 0.0f};
  _occupancySprite.recordedPosition = {-0.22f, 0.55f, 0.0f};
  _nbRefusedTextField.recordedPosition = {0.12f, 0.55f, 0.0f};
  _refusedEmoticon.recordedPosition = {-0.2f, 0.55f, 0.0f};
  _arrow.recordedPosition = {0.0f, 0.7f, 0.0f};
  _locationGlyph.recordedPosition = {0.0f, 0.95f, 0.0f};
  // The resets put elements back at these recorded positions, and the floating tweens take their
  // base height from them.
  for (size_t i = 0; i < 7; ++i) StatElements(i)->localPosition = StatElements(i)->recordedPosition;
}

void ShopPlaceHolderController::OnDestroy() {
  // The elements' tweens point into this component.
  for (size_t i = 0; i < 7; ++i) engine().tweens.KillTarget(StatElements(i));
}

// The order matters. Indices 0 to 4 are the stat elements, which the hide and reset loops run
// over; 5 and 6 are the arrow and the glyph, which ResetAndHideArrow handles. The index is not
// checked and must be below 7, and a new element means adjusting those loop limits.
StatElementState* ShopPlaceHolderController::StatElements(size_t i) {
  StatElementState* all[] = {&_statDataTextField,  &_occupancyRateTextField, &_occupancySprite,
                             &_nbRefusedTextField, &_refusedEmoticon,        &_arrow,
                             &_locationGlyph};
  return all[i];
}

// makeShop has to add the ShopController to the child object it is given. The ID is set only after
// it returns, so the controller's constructor cannot use it.
void ShopPlaceHolderController::InstanciateShop(const std::function<ShopController&(SceneObject&)>& makeShop) {
  SceneObject& shopObject = object().CreateChild("Shop");
  shopObject.transform = Transform{};
  Shop = &makeShop(shopObject);
  Shop->ID = _id;
  _bgVisible = false;
}

Sequence ShopPlaceHolderController::DoAnimateDisplayStatData(CapsuleToggleType type, std::string value,
                                                             int32_t nbRefused, float occupancyRate) {
  ResetAndHideStatData();
  Tweens& tweens = engine().tweens;
  // Height is full after 0.1 s and width after 0.3 s, so a label opens sideways. Both tweens have
  // the element as their target, so one KillTarget stops the pair.
  auto scaleIn = [&tweens](StatElementState& e, float to) {
    tweens.Start(&e, 0.1f, [&e, to](float t) { e.scale.y = to * t; });
    tweens.Start(&e, 0.3f, [&e, to](float t) { e.scale.x = to * t; }).SetEase(Ease::OutSine);
  };
  _statDataTextField.text = "+0";
  _statDataTextField.active = type == CapsuleToggleType::Revenue;
  scaleIn(_statDataTextField, 1.0f);
  _nbRefusedTextField.text = std::to_string(nbRefused);
  _nbRefusedTextField.active = type == CapsuleToggleType::Refused;
  _refusedEmoticon.active = type == CapsuleToggleType::Refused;
  _refusedEmoticon.sprite = "Refused_Emoticon";
  scaleIn(_nbRefusedTextField, 1.0f);
  scaleIn(_refusedEmoticon, 0.45f);
  // In 32-bit floats: 7/40 shows 18 % (17.5 rounds to even), where a double product would
  // give 17.4999997 and 17 %.
  const float percent = std::nearbyint(Clamp01(occupancyRate) * 100.0f);
  // Only the text is clamped: a rate of 1.25 reads 100%, while the sprite lookup below gets 1.25.
  _occupancyRateTextField.text = std::to_string(static_cast<int>(percent)) + "%";
  _occupancySprite.sprite = SpriteLibrary::GetOccupancySprite(occupancyRate);
  _occupancyRateTextField.active = type == CapsuleToggleType::Occupancy;
  _occupancySprite.active = type == CapsuleToggleType::Occupancy;
  scaleIn(_occupancyRateTextField, 1.0f);
  scaleIn(_occupancySprite, 0.6f);
  co_await Wait(0.3);

  // The revenue counts up with scrambled numerals and settles on the value.
  _revenueTarget = "+" + value;
  // Seeded from the id, so locations scramble differently but alike on every run. The added 1
  // keeps location 0 from starting at zero, and unsigned arithmetic may wrap freely.
  _scramble = static_cast<uint32_t>(_id) * 2654435761u + 1u;
  TweenId counter = tweens.Start(&_statDataTextField, 0.3f, [this](float t) {
    // The last step writes the exact target; without it the label would stop on random numerals.
    if (t >= 1.0f) {
      _statDataTextField.text = _revenueTarget;
      return;
    }
    std::string s = _revenueTarget;
    // Only digits are replaced, so the plus sign and any separators stay put and the text keeps
    // its length.
    for (char& c : s) {
      if (c >= '0' && c <= '9') {
        _scramble = _scramble * 1664525u + 1013904223u;
        // Uses the top byte, as the low bits of such a generator repeat quickly. For location 0
        // the state goes from 1 to 1015568748, whose top byte is 60, which gives the digit 0.
        c = static_cast<char>('0' + (_scramble >> 24) % 10);
      }
    }
    _statDataTextField.text = std::move(s);
  });
  co_await tweens.WaitFor(counter);

  for (StatElementState* e :
       {&_statDataTextField, &_occupancyRateTextField, &_occupancySprite, &_nbRefusedTextField, &_refusedEmoticon}) {
    // Floating is measured from the recorded height, not the current one, so it cannot drift: 0.55
    // rises to 0.61. Hidden labels move too and are in step when toggled on.
    const float y = e->recordedPosition.y;
    tweens.Start(e, 0.8f, [e, y](float t) { e->localPosition.y = y + 0.06f * t; })
        .SetEase(Ease::InOutSine)
        .SetLoops(-1, true);
  }
}

// Switches flags only. Texts, scales and movement must have been set up by
// DoAnimateDisplayStatData.
void ShopPlaceHolderController::ToggleStatDataType(CapsuleToggleType type) {
  _nbRefusedTextField.active = type == CapsuleToggleType::Refused;
  _refusedEmoticon.active = type == CapsuleToggleType::Refused;
  _statDataTextField.active = type == CapsuleToggleType::Revenue;
  _occupancyRateTextField.active = type == CapsuleToggleType::Occupancy;
  _occupancySprite.active = type == CapsuleToggleType::Occupancy;
}

void ShopPlaceHolderController::AnimateHideStatData(float duration) {
  Tweens& tweens = engine().tweens;
  for (size_t i = 0; i < 5; ++i) {
    StatElementState* e = StatElements(i);
    // Stops the floating and any unfinished unfolding, which would otherwise write to the same
    // scale. The shrinking then starts from the width reached so far.
    tweens.KillTarget(e);
    const float from = e->scale.x;
    tweens.Start(e, duration, [e, from](float t) { e->scale.x = Lerp(from, 0.0f, t); }).SetEase(Ease::OutSine);
  }
}

// Hides the stat elements at once and puts them back at rest, ready for a new display. Tweens are
// killed first, or a running one would overwrite the values set here.
void ShopPlaceHolderController::ResetAndHideStatData() {
  for (size_t i = 0; i < 5; ++i) {
    StatElementState* e = StatElements(i);
    engine().tweens.KillTarget(e);
    e->scale = {0.0f, 0.0f, 1.0f};
    e->localPosition = e->recordedPosition;
    e->active = false;
  }
}

// Fades the arrow in after delay, and out again duration seconds after the fade-in began. A delay
// of 0.5 and a duration of 2 give a fade-in from 0.5 to 0.9 s and a fade-out from 2.5 to 2.9 s.
// With a duration of 0 or less it stays until ResetAndHideArrow. The glyph is shown only if a
// controller was the last active device.
void ShopPlaceHolderController::AnimateDisplayArrow(float delay, float duration) {
  ResetAndHideArrow();
  Tweens& tweens = engine().tweens;
  const bool showGlyph = services_->inputDevices != nullptr && services_->inputDevices->LastActiveIsController();
  _arrow.active = true;
  _locationGlyph.active = showGlyph;
  for (StatElementState* e : {&_arrow, &_locationGlyph}) {
    tweens.Start(e, 0.4f, [e](float t) { e->alpha = t; }).SetEase(Ease::OutSine).SetDelay(delay);
    if (duration > 0.0f) {
      tweens.Start(e, 0.4f, [e](float t) { e->alpha = 1.0f - t; }).SetEase(Ease::InSine).SetDelay(delay + duration);
    }
  }
  // Only the arrow bobs, between 0.7 and 0.9, which keeps it below the glyph at 0.95. The delay of
  // 0.4 more lets the fade-in finish first.
  const float y = _arrow.recordedPosition.y;
  StatElementState* arrow = &_arrow;
  tweens.Start(arrow, 0.8f, [arrow, y](float t) { arrow->localPosition.y = y + 0.2f * t; })
      .SetEase(Ease::InOutSine)
      .SetDelay(delay + 0.4f)
      .SetLoops(-1, true);
}

// Needed even after a fade-out, which brings only alpha to zero and leaves the active flag and the
// bobbing as they were.
void ShopPlaceHolderController::ResetAndHideArrow() {
  for (StatElementState* e : {&_arrow, &_locationGlyph}) {
    engine().tweens.KillTarget(e);
    e->alpha = 0.0f;
    e->localPosition = e->recordedPosition;
    e->active = false;
  }
}

}  // namespace qm
