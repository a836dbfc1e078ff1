#pragma once

// Walkers: the pooled customers who walk a path from its emitter. A walker carries its money, its debt
// capacity and loans, the shop types and levels it has visited (it enters each at most once, unless
// brainwashed) and the influencers whose area it is in. The WalkerPool hands out the lowest free walker
// and grows when the map allows it; the EmotionController is the bubble a walker shows when it passes a
// shop it has visited or finds one full.

#include <cstdint>
#include <string_view>
#include <vector>

#include "config/enums.h"
#include "engine/runtime/math.h"
#include "engine/runtime/scene.h"
#include "engine/runtime/tween.h"

namespace qm {

class PathController;
class ShopController;
class InfluencerController;
class EntryPointController;
class WalkerPool;

// What the renderer reads to draw a walker's outline.
struct OutlineRendererState {
  Color color{1.0f, 1.0f, 1.0f, 1.0f};
  float alpha = 0.0f;
  int32_t sortingOrder = 0;
  float isBroke = 0.0f;  // the "_IsBroke" material parameter
  bool hasMaterialBlock = false;
};

// The bubble above a walker.
class EmotionController : public Component {
 public:
  EmotionEnum emotion = EmotionEnum::None;  // the sprite shown, None for nothing
  float scale = 0.0f;

  static std::string_view SpriteName(EmotionEnum emotion);
  void AnimateDisplayEmotion(EmotionEnum emotion, float duration);
  void AnimateHideEmotion(float duration);
  void KillAnyAnimationAndReset();

 private:
  // The bubble's own tweens, killed by id: walkers do this on every shop they pass.
  TweenId _show;
  TweenId _hide;
  void KillAnimations();
};

struct VisitedShopType {
  ShopTypeEnum ShopType = ShopTypeEnum::None;
  int32_t ShopLevel = 0;
};

// A pooled customer walking its path.
class WalkerController : public Component {
 public:
  static constexpr float _LoanTime = 1.0f;
  static constexpr float SALES_TO_BE_PAID_FACTOR = 0.95f;
  static constexpr float SALES_DISMISS_TIME_FACTOR = 0.5f;
  static constexpr float SALES_SPEED_FACTOR = 1.5f;

  void Awake() override;

  void Setup(int32_t money, int32_t debtCapacity, float speed, PathController* path);
  void MoveAlong(int32_t timeStamp);
  int32_t PayDueLoan(int32_t timeStamp, int32_t& debtPart);
  int32_t Charge(int32_t timeStamp, int32_t amountOfMoney, int32_t& debtPart, int32_t& delayedByLoanPart,
                 bool isLoanRecovery);
  void SetupLoan(int32_t timeStamp, int32_t amount);
  bool ShouldLeaveShop(int32_t timeStamp) const { return timeStamp >= _shopUntilIntTimeStamp; }
  bool ShouldPayLoan(int32_t timeStamp) const {
    return _remainingLoanAmount > 0 && timeStamp >= _nextLoanDueIntTimeStamp;
  }
  void LeaveShop();

  void EnterInfluenceArea(InfluencerController* influencer);
  void LeaveInfluenceArea(InfluencerController* influencer);
  void ActivateInfluence(InfluencerController* influencer);
  void DeActivateInfluence(InfluencerController* influencer);
  bool HasActiveInfluence(InfluencerTypeEnum type) const;

  bool ShallIgnoreEntryPoint() const {
    return _currentAmountOfMoney <= 0 && _debtCapacity >= 0 && _currentDebt >= _debtCapacity;
  }
  void StopWalkingAndReset();
  void FadeIn(float duration);
  void FadeOut(bool removeFromUse, float duration);
  void SetFinancialSituation(int32_t amount, int32_t debt);
  void SetCurrentCoord(Vec2 point);
  void SetCurrentOrientation();
  void SetInUse(bool inUse);
  bool IsInUse() const { return _isInUse; }
  void SetIndexInPool(int32_t index) { _indexInPool = index; }
  void SetPool(WalkerPool* pool) { _pool = pool; }
  void SetState(WalkerStateEnum state) { _state = state; }

  // Read access for the day loop, the view and tests.
  WalkerStateEnum State() const { return _state; }
  int32_t CurrentMoney() const { return _currentAmountOfMoney; }
  int32_t CurrentDebt() const { return _currentDebt; }
  int32_t DebtCapacity() const { return _debtCapacity; }
  float Speed() const { return _speed; }
  Vec2 Coord() const { return _coord; }
  int32_t CurrentSegmentIndex() const { return _currentSegmentIndex; }
  float TraveledDistanceOnCurrentSegment() const { return _traveledDistanceOnCurrentSegment; }
  int32_t RemainingLoanAmount() const { return _remainingLoanAmount; }
  int32_t LoanPaymentAmount() const { return _loanPaymentAmount; }
  int32_t NextLoanDueIntTimeStamp() const { return _nextLoanDueIntTimeStamp; }
  int32_t ShopUntilIntTimeStamp() const { return _shopUntilIntTimeStamp; }
  const std::vector<VisitedShopType>& VisitedShops() const { return _visitedShopType; }
  const std::vector<InfluencerController*>& Influencers() const { return _influencers; }
  int32_t IndexInPool() const { return _indexInPool; }
  float FacingScaleX() const { return object().transform.localScale.x; }

  OutlineRendererState _outlineRenderer;
  EmotionController* _emotionController = nullptr;
  float _animatorSpeed = 0.0f;  // walking animation speed, follows the walking speed

  // Test hooks: set a walker's state directly.
  void SetTravelForTest(int32_t segment, float distance) {
    _currentSegmentIndex = segment;
    _traveledDistanceOnCurrentSegment = distance;
  }
  void SetLastMoveForTest(int32_t timeStamp) { _lastMoveAlongIntTimeStamp = timeStamp; }

 private:
  void AttemptTravelling(float distanceToTravel, int32_t timeStamp);
  bool AttemptEnterShop(ShopController* shop);
  void EnterShop(EntryPointController* entryPoint, int32_t timeStamp);
  void ClearLoan() {
    _remainingLoanAmount = 0;
    _nextLoanDueIntTimeStamp = -1;
    _loanPaymentAmount = 0;
  }
  void Move(float distance);

  int32_t _initialAmountOfMoney = 0;
  int32_t _currentAmountOfMoney = 0;
  int32_t _debtCapacity = 0;
  int32_t _currentDebt = 0;
  float _speed = 0.0f;
  Vec2 _coord;
  PathController* _pathController = nullptr;
  WalkerStateEnum _state = WalkerStateEnum::Unknown;
  int32_t _lastMoveAlongIntTimeStamp = -1;
  int32_t _currentSegmentIndex = 0;
  float _traveledDistanceOnCurrentSegment = 0.0f;
  std::vector<VisitedShopType> _visitedShopType;
  int32_t _shopUntilIntTimeStamp = 0;
  std::vector<InfluencerController*> _influencers;
  int32_t _remainingLoanAmount = 0;
  int32_t _nextLoanDueIntTimeStamp = -1;
  int32_t _loanPaymentAmount = 0;
  int32_t _indexInPool = 0;
  bool _isInUse = false;
  WalkerPool* _pool = nullptr;
  TweenId _outlineTween;  // the running fade, killed by id when the next one starts
  // World height of a local point, y = x * ax + y * ay + c: the parent's transform, taken
  // when the walker sets out (the pool's container does not move during a day).
  float _worldYx = 0.0f, _worldYy = 1.0f, _worldYc = 0.0f;
  std::vector<const struct LinkPathInfluencerPlaceHolder*> _linkBuffer;  // reused by every step
};

// The map's walkers, created in advance; the lowest free index is handed out.
class WalkerPool : public Component {
 public:
  // The pool of the map being set up on this thread; each thread plays its own map (the solver
  // runs one per core).
  static thread_local WalkerPool* Current;

  SceneObject* _poolContainer = nullptr;
  int32_t PooledAmount = 0;
  bool WillGrow = true;

  WalkerPool(int32_t pooledAmount, bool willGrow) : PooledAmount(pooledAmount), WillGrow(willGrow) {}
  ~WalkerPool() override;
  void Awake() override;

  WalkerController* GetNextUseableWalker();
  void StopUsingWalker(int32_t walkerIndex);
  WalkerController* InstanciateWalker(bool isInUse);
  int32_t MaxInUseIndex() const { return _maxInUseIndex; }
  const std::vector<WalkerController*>& Walkers() const { return _walkers; }

 private:
  std::vector<WalkerController*> _walkers;
  std::vector<uint8_t> _inUse;  // mirrors the walkers' flags for a fast scan
  int32_t _maxInUseIndex = -1;
};

}  // namespace qm
