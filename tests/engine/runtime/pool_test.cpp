// ObjectPool: the lowest free index, growing, and the highest index in use.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/runtime/engine.h"
#include "engine/runtime/pool.h"

namespace qm {
namespace {

// Drives an ObjectPool whose factory makes each item an inactive child object. An item counts as
// in use while its object is active, so InUse can check the pool from outside by reading the
// objects. Each item keeps the index it was made for, which lets the tests compare the order of
// handing out. Each test calls Init with its own size and growth rule before it asks for items.
struct Pooled : Component {
  int index = -1;
};

class Pool : public ::testing::Test {
 protected:
  Pool() : container(engine.CreateScene("main").CreateObject("Pool")) {}
  void Init(int amount, bool grow) {
    pool.Init(amount, grow, [this](int index) -> Pooled& {
      SceneObject& o = container.CreateChild("Item" + std::to_string(index));
      o.SetActive(false);
      Pooled& p = o.Add<Pooled>();
      p.index = index;
      return p;
    });
  }
  std::vector<int> InUse() const {
    std::vector<int> out;
    for (const Pooled* p : pool.Items()) {
      if (p->object().activeSelf()) out.push_back(p->index);
    }
    return out;
  }

  // Declared first, because the constructor makes the container from it.
  Engine engine;
  SceneObject& container;
  ObjectPool<Pooled> pool;
};

TEST_F(Pool, HandsOutTheLowestFreeIndex) {
  Init(4, false);
  EXPECT_TRUE(InUse().empty());
  EXPECT_EQ(pool.MaxInUseIndex(), -1);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(pool.GetNext()->index, i);
  pool.StopUsing(2);
  pool.StopUsing(0);
  EXPECT_EQ(pool.GetNext()->index, 0);
  EXPECT_EQ(pool.GetNext()->index, 2);
  EXPECT_EQ(InUse(), (std::vector<int>{0, 1, 2, 3}));
}

TEST_F(Pool, GrowsOnlyWhenAllowed) {
  for (bool grow : {false, true}) {
    // The second pass initialises the same pool again; the size of 3 below shows that Init starts
    // over instead of adding to the earlier items.
    Init(2, grow);
    pool.GetNext();
    pool.GetNext();
    Pooled* third = pool.GetNext();
    if (!grow) {
      EXPECT_EQ(third, nullptr);
      EXPECT_EQ(pool.Items().size(), 2u);
      EXPECT_EQ(pool.MaxInUseIndex(), 1);
    } else {
      ASSERT_NE(third, nullptr);
      EXPECT_EQ(third->index, 2);
      EXPECT_TRUE(third->object().activeSelf());
      EXPECT_EQ(pool.Items().size(), 3u);
      EXPECT_EQ(pool.MaxInUseIndex(), 2);
    }
  }
}

// Stopping the highest index in use lowers MaxInUseIndex past the free ones below it.
TEST_F(Pool, MaxInUseIndexFollowsTheHighestIndexInUse) {
  Init(6, false);
  for (int i = 0; i < 5; ++i) pool.GetNext();
  struct Step {
    int stop;
    int max;
  };
  // Items 0 to 4 are in use at first. Stopping 4 gives 2 because 3 is already free, and stopping 2
  // gives 0 because 1 is. Item 5 was never handed out, so stopping it changes nothing.
  for (const Step& s : {Step{1, 4}, Step{3, 4}, Step{4, 2}, Step{2, 0}, Step{5, 0}, Step{0, -1}}) {
    pool.StopUsing(s.stop);
    EXPECT_EQ(pool.MaxInUseIndex(), s.max) << "after stopping " << s.stop;
  }
  pool.GetNext();
  pool.GetNext();
  pool.GetNext();
  EXPECT_EQ(pool.MaxInUseIndex(), 2);
  pool.StopUsingAll();
  EXPECT_EQ(pool.MaxInUseIndex(), -1);
  EXPECT_TRUE(InUse().empty());
}

}  // namespace
}  // namespace qm
