// The browsers' state machine. A press on an item goes, in this order: to the exchange's
// confirmation (which only shakes), to the open detail popup (which only closes), to another item
// (which becomes the browsed one), and last to the browsed item itself (whose detail popup opens).

#include "simulation/browse_state.h"

namespace qm {

void ShopBrowseState::SetBrowsingIndex(int32_t index) {
  // Browsing the same item again changes nothing, so an offer to wait that was already made for it
  // stays.
  if (index == browsingIndex) return;
  if (browsingIndex != -1) {
    CancelProposingAwaitingAction();
    browsingIndex = -1;
  }
  browsingIndex = index;
}

void ShopBrowseState::OpenDetailPopup() {
  if (!HasItem(browsingIndex)) return;
  // While a shop is managed, another item's details open only if the managed index is itself a
  // valid item. With 3 items and managingIndex 5, item 1 is refused.
  if (IsManaging() && browsingIndex != managingIndex && !HasItem(managingIndex)) return;
  displayingDetailPopup = true;
}

void ShopBrowseState::StartBrowsingShopTypes(int32_t freeShops) {
  nbFreeShop = freeShops;
  SetBrowsingIndex(-1);
  displayed = true;
}

void ShopBrowseState::CancelBrowsingShopTypes() {
  nbFreeShop = 0;
  SetBrowsingIndex(-1);
  displayingDetailPopup = false;
  // SetBrowsingIndex returns early when no item is browsed, so the offer is withdrawn here as
  // well.
  CancelProposingAwaitingAction();
  displayed = false;
}

void ShopBrowseState::StartManagingShop(int32_t configIndex, int32_t levelIndex) {
  managingIndex = configIndex;
  managingLevelIndex = levelIndex;
  // managingIndex is already set at this point because OpenDetailPopup reads it, and the browsed
  // index must be set before the popup can open.
  SetBrowsingIndex(configIndex);
  OpenDetailPopup();
  displayed = true;
}

void ShopBrowseState::CancelManagingShop() {
  SetBrowsingIndex(-1);
  if (managingIndex != -1) {
    managingIndex = -1;
    managingLevelIndex = 0;
  }
  CancelProposingAwaitingAction();
  waitingForExchangeConfirmation = false;
  displayingDetailPopup = false;
  displayed = false;
}

void ShopBrowseState::SetAskingForExchangeConfirmation(bool asking) {
  waitingForExchangeConfirmation = asking;
  // Ending the confirmation also closes the popup; asking for it leaves the popup as it was.
  if (!asking) displayingDetailPopup = false;
}

bool ShopBrowseState::StartProposingAwaitingAction() {
  if (proposingAwaitingAction) return false;
  proposingAwaitingAction = true;
  return true;
}

// With 3 items and none browsed, pressing item 1 browses it and pressing it again opens its
// details. Pressing item 2 then only closes them, with item 1 still browsed; a second press on 2
// browses it.
BrowsePress ShopBrowseState::PressItem(int32_t itemIndex) {
  if (!HasItem(itemIndex)) return BrowsePress::Ignored;
  if (waitingForExchangeConfirmation) return BrowsePress::ShookConfirmation;
  if (displayingDetailPopup) {
    displayingDetailPopup = false;
    return BrowsePress::ClosedDetails;
  }
  if (browsingIndex != itemIndex) {
    SetBrowsingIndex(itemIndex);
    return BrowsePress::Browsed;
  }
  OpenDetailPopup();
  return BrowsePress::OpenedDetails;
}

void InfluencerBrowseState::StartBrowsingInfluencerTypes() {
  // Influencers have no offer to wait, so the index is written directly.
  browsingIndex = -1;
  displayed = true;
}

void InfluencerBrowseState::CancelBrowsingInfluencerTypes() {
  browsingIndex = -1;
  displayingDetailPopup = false;
  displayed = false;
}

void InfluencerBrowseState::StartManagingInfluencer(int32_t configIndex) {
  managingIndex = configIndex;
  browsingIndex = configIndex;
  OpenDetailPopup();
  displayed = true;
}

void InfluencerBrowseState::CancelManagingInfluencer() {
  browsingIndex = -1;
  managingIndex = -1;
  displayingDetailPopup = false;
  displayed = false;
}

BrowsePress InfluencerBrowseState::PressItem(int32_t itemIndex) {
  if (!HasItem(itemIndex)) return BrowsePress::Ignored;
  // There is no confirmation step here, so an open popup is the first thing a valid press meets.
  // The browsed index is kept when it closes.
  if (displayingDetailPopup) {
    displayingDetailPopup = false;
    return BrowsePress::ClosedDetails;
  }
  if (browsingIndex != itemIndex) {
    browsingIndex = itemIndex;
    return BrowsePress::Browsed;
  }
  OpenDetailPopup();
  return BrowsePress::OpenedDetails;
}

}  // namespace qm
