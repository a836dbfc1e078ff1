// The browsers' state machine on its own: what each press does from each state, for a shop
// location and an influencer location. The window's browsers draw this state and quillmark-sim
// presses through it, so these rules are the game's wherever it is played.

#include "simulation/browse_state.h"

#include <gtest/gtest.h>

#include <vector>

namespace qm {
namespace {

struct Press {
  int32_t item;
  BrowsePress expected;
  int32_t browsingAfter;
  bool detailsAfter;
};

template <class State>
void PlayPresses(State& state, const std::vector<Press>& presses) {
  for (size_t i = 0; i < presses.size(); ++i) {
    SCOPED_TRACE("press " + std::to_string(i) + " on item " + std::to_string(presses[i].item));
    EXPECT_EQ(state.PressItem(presses[i].item), presses[i].expected);
    EXPECT_EQ(state.browsingIndex, presses[i].browsingAfter);
    EXPECT_EQ(state.displayingDetailPopup, presses[i].detailsAfter);
  }
}

TEST(BrowseStateTest, PressesBrowseOpenTheDetailsAndCloseThemBeforeAnythingElse) {
  ShopBrowseState empty(9);
  empty.StartBrowsingShopTypes(2);
  EXPECT_TRUE(empty.displayed);
  EXPECT_EQ(empty.browsingIndex, -1);
  EXPECT_EQ(empty.nbFreeShop, 2);
  PlayPresses(empty, {{4, BrowsePress::Browsed, 4, false},
                      {4, BrowsePress::OpenedDetails, 4, true},
                      {1, BrowsePress::ClosedDetails, 4, false},
                      {1, BrowsePress::Browsed, 1, false},
                      {9, BrowsePress::Ignored, 1, false},
                      {-1, BrowsePress::Ignored, 1, false}});

  // An open shop's browser opens on its own type with the details up: the first press on
  // another type only closes them.
  ShopBrowseState managed(9);
  managed.StartManagingShop(3, 1);
  EXPECT_EQ(managed.managingIndex, 3);
  EXPECT_EQ(managed.managingLevelIndex, 1);
  PlayPresses(managed, {{5, BrowsePress::ClosedDetails, 3, false}, {5, BrowsePress::Browsed, 5, false}});

  InfluencerBrowseState influencer(3);
  influencer.StartManagingInfluencer(0);
  PlayPresses(influencer, {{2, BrowsePress::ClosedDetails, 0, false},
                           {2, BrowsePress::Browsed, 2, false},
                           {2, BrowsePress::OpenedDetails, 2, true},
                           {3, BrowsePress::Ignored, 2, true}});
}

TEST(BrowseStateTest, TheOfferToWaitLastsWhileItsItemIsBrowsed) {
  ShopBrowseState s(9);
  s.StartBrowsingShopTypes(0);
  s.PressItem(2);
  EXPECT_TRUE(s.StartProposingAwaitingAction());
  EXPECT_FALSE(s.StartProposingAwaitingAction()) << "already offered";
  s.PressItem(2);  // its details
  s.PressItem(2);  // closed again
  EXPECT_TRUE(s.proposingAwaitingAction);
  s.PressItem(6);
  EXPECT_FALSE(s.proposingAwaitingAction) << "another type withdraws the offer";

  s.StartProposingAwaitingAction();
  s.CancelBrowsingShopTypes();
  EXPECT_FALSE(s.proposingAwaitingAction);
  EXPECT_FALSE(s.displayed);
  EXPECT_EQ(s.browsingIndex, -1);
  EXPECT_EQ(s.nbFreeShop, 0);
}

TEST(BrowseStateTest, AnExchangeWaitingForItsConfirmationOnlyShakes) {
  ShopBrowseState s(9);
  s.StartManagingShop(3, 0);
  s.PressItem(5);
  s.PressItem(5);
  s.SetAskingForExchangeConfirmation(true);
  EXPECT_EQ(s.PressItem(1), BrowsePress::ShookConfirmation);
  EXPECT_EQ(s.browsingIndex, 5);
  s.PressItem(5);
  s.SetAskingForExchangeConfirmation(false);
  EXPECT_FALSE(s.waitingForExchangeConfirmation);

  s.SetAskingForExchangeConfirmation(true);
  s.CancelManagingShop();
  EXPECT_FALSE(s.waitingForExchangeConfirmation);
  EXPECT_FALSE(s.IsManaging());
  EXPECT_FALSE(s.displayed);
}

}  // namespace
}  // namespace qm
