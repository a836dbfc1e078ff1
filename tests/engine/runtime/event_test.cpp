// Events: subscribe tokens, raising while handlers come and go, raising with none.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "engine/runtime/event.h"

namespace qm {
namespace {

TEST(Event, RaisingWithNoSubscriberDoesNothing) {
  Event<int> e;
  e.Raise(1);
  EXPECT_EQ(e.SubscriberCount(), 0u);
}

TEST(Event, TheTokenUnsubscribesWhenDestroyed) {
  Event<IntEventArgs> e;
  std::vector<int> seen;
  {
    Subscription token = e.Subscribe([&](IntEventArgs a) { seen.push_back(a.Value); });
    e.Raise({1});
    Subscription moved = std::move(token);  // the subscription follows the token
    e.Raise({2});
    EXPECT_EQ(e.SubscriberCount(), 1u);
  }
  e.Raise({3});
  EXPECT_EQ(seen, (std::vector<int>{1, 2}));
  EXPECT_EQ(e.SubscriberCount(), 0u);
}

TEST(Event, ATokenMayOutliveItsEvent) {
  Subscription token;
  {
    Event<> e;
    token = e.Subscribe([] {});
  }
  token.Cancel();
  SUCCEED();
}

// Handlers subscribed while raising wait for the next raise; handlers unsubscribed while
// raising are not called any more, even later in the same raise.
TEST(Event, HandlersMayComeAndGoWhileRaising) {
  Event<int> e;
  std::vector<std::string> calls;
  std::optional<Subscription> late;
  std::optional<Subscription> victim;
  Subscription first = e.Subscribe([&](int v) {
    calls.push_back("first " + std::to_string(v));
    if (v == 1) {
      late = e.Subscribe([&](int w) { calls.push_back("late " + std::to_string(w)); });
      victim.reset();
    }
  });
  victim = e.Subscribe([&](int v) { calls.push_back("victim " + std::to_string(v)); });
  e.Raise(1);
  e.Raise(2);
  EXPECT_EQ(calls, (std::vector<std::string>{"first 1", "first 2", "late 2"}));
  EXPECT_EQ(e.SubscriberCount(), 2u);
}

TEST(Event, AHandlerMayUnsubscribeItselfAndRaiseAgain) {
  Event<int> e;
  std::vector<int> seen;
  std::optional<Subscription> self;
  self = e.Subscribe([&](int v) {
    seen.push_back(v);
    if (v < 3) e.Raise(v + 1);  // nested raise
    if (v == 1) self.reset();
  });
  e.Raise(1);
  e.Raise(10);
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(e.SubscriberCount(), 0u);
}

}  // namespace
}  // namespace qm
