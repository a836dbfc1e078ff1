#pragma once

// What a location's browser holds while the player looks through it: which type is browsed, the
// open shop or influencer it manages, whether the detail popup is up, whether a purchase that
// cannot be paid is being offered to wait for the money. The state belongs to the shop or
// influencer, not to the window: the browsers on screen draw it, quillmark-sim and the tests
// press through it, and the day loop's rules (what the buy button buys, whether a second press
// leaves the action waiting) read it, so every way of playing goes through one state machine.

#include <cstdint>

namespace qm {

// What one press on a browser's item did.
enum class BrowsePress : uint8_t {
  Ignored,            // no such item
  ShookConfirmation,  // an exchange waits for its confirmation: the confirm pair shakes
  ClosedDetails,      // the detail popup was up: the press only closes it
  Browsed,            // another item is browsed now
  OpenedDetails,      // the browsed item again: its detail popup opens
};

// Why the browser's view is asked to show the state again.
enum class BrowseEvent : uint8_t { Opened, Closed, Changed, ItemPressed };

class ShopBrowseState {
 public:
  explicit ShopBrowseState(int32_t itemCount = 0) : itemCount_(itemCount) {}

  bool displayed = false;
  int32_t browsingIndex = -1;       // the item looked at, -1 for none
  int32_t managingIndex = -1;       // the open shop's item while it is managed, else -1
  int32_t managingLevelIndex = -1;  // and its level
  int32_t nbFreeShop = 0;           // free shops shown on the buy button
  bool displayingDetailPopup = false;
  bool waitingForExchangeConfirmation = false;
  bool proposingAwaitingAction = false;
  int32_t refusedPresses = 0;  // button presses refused since the shop was built

  int32_t ItemCount() const { return itemCount_; }
  bool IsManaging() const { return managingIndex >= 0; }
  bool HasItem(int32_t index) const { return index >= 0 && index < itemCount_; }

  // An empty location's browser opens on no item.
  void StartBrowsingShopTypes(int32_t freeShops);
  void CancelBrowsingShopTypes();
  // An open shop's browser opens on its own type, with its detail popup.
  void StartManagingShop(int32_t configIndex, int32_t levelIndex);
  void CancelManagingShop();
  void SetAskingForExchangeConfirmation(bool asking);
  // False when the offer to wait is already made.
  bool StartProposingAwaitingAction();
  void CancelProposingAwaitingAction() { proposingAwaitingAction = false; }
  BrowsePress PressItem(int32_t itemIndex);

 private:
  // Leaving a browsed item withdraws the offer to wait for it.
  void SetBrowsingIndex(int32_t index);
  void OpenDetailPopup();

  int32_t itemCount_;
};

class InfluencerBrowseState {
 public:
  explicit InfluencerBrowseState(int32_t itemCount = 0) : itemCount_(itemCount) {}

  bool displayed = false;
  int32_t browsingIndex = -1;
  int32_t managingIndex = -1;  // the influencer in place while it is managed, else -1
  bool displayingDetailPopup = false;
  int32_t refusedPresses = 0;

  int32_t ItemCount() const { return itemCount_; }
  bool IsManaging() const { return managingIndex >= 0; }
  bool HasItem(int32_t index) const { return index >= 0 && index < itemCount_; }

  void StartBrowsingInfluencerTypes();
  void CancelBrowsingInfluencerTypes();
  void StartManagingInfluencer(int32_t configIndex);
  void CancelManagingInfluencer();
  BrowsePress PressItem(int32_t itemIndex);

 private:
  void OpenDetailPopup() {
    if (HasItem(browsingIndex)) displayingDetailPopup = true;
  }

  int32_t itemCount_;
};

}  // namespace qm
