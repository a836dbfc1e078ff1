// A walker's day, step by step.
//
// Contents:
//   EmotionController  the bubble above a walker (visited, crowded)
//   WalkerController   setting out, moving along the path and entering shops, paying (into debt, with a
//                      loan under Credit, at the Sales price), influencer areas, fading in and out
//   WalkerPool         walkers made ahead of time, the lowest free one handed out
//
// The distance of a step comes from the integer clock (the milliseconds since the last step times the
// speed), so a walker covers the same ground at any frame rate.

#include "simulation/walker.h"

#include <algorithm>
#include <cmath>

#include "config/libraries.h"
#include "engine/runtime/engine.h"
#include "engine/runtime/log.h"
#include "simulation/data_helper.h"
#include "simulation/date_time_helper.h"
#include "simulation/influencer.h"
#include "simulation/path.h"
#include "simulation/shop.h"

namespace qm {

// ---- EmotionController ----

std::string_view EmotionController::SpriteName(EmotionEnum emotion) {
  switch (emotion) {
    case EmotionEnum::Crowded: return SpriteLibrary::kEmotionFullCrowded;
    case EmotionEnum::Visited: return SpriteLibrary::kEmotionFullVisited;
    default: return {};
  }
}

// Leaves emotion and scale as they are, so AnimateHideEmotion can carry on from the size the
// bubble has at that moment.
void EmotionController::KillAnimations() {
  Tweens& tweens = engine().tweens;
  tweens.Kill(_show);
  tweens.Kill(_hide);
}

void EmotionController::KillAnyAnimationAndReset() {
  KillAnimations();
  emotion = EmotionEnum::None;
  scale = 0.0f;
}

void EmotionController::AnimateDisplayEmotion(EmotionEnum e, float duration) {
  KillAnyAnimationAndReset();
  emotion = e;
  Tweens& tweens = engine().tweens;
  _show = tweens.Start(this, 0.4f, [this](float t) { scale = t; }).SetEase(Ease::OutBounce);
  _hide =
      tweens.Start(this, 0.4f, [this](float t) { scale = 1.0f - t; }).SetEase(Ease::InQuad).SetDelay(0.4f + duration);
}

void EmotionController::AnimateHideEmotion(float duration) {
  KillAnimations();
  // Copied before the tween starts because the tween itself overwrites scale. A bubble caught half
  // grown shrinks from there without a jump.
  const float from = scale;
  _hide = engine().tweens.Start(this, duration, [this, from](float t) { scale = Lerp(from, 0.0f, t); });
}

// ---- WalkerController ----

void WalkerController::Awake() {
  // Setup empties these lists with clear(), which keeps the capacity, so a reused walker seldom
  // has to allocate.
  _visitedShopType.reserve(16);
  _influencers.reserve(8);
  _linkBuffer.reserve(8);
}

// Prepares a pooled walker for a new trip, wiping what the previous one left. The state stays
// Unknown, so MoveAlong does not move the walker until SetState or LeaveShop makes it Walking. The
// money must be set before SetCurrentCoord, which adds it to the sorting order.
void WalkerController::Setup(int32_t money, int32_t debtCapacity, float speed, PathController* path) {
  _initialAmountOfMoney = money;
  _debtCapacity = debtCapacity;
  SetFinancialSituation(money, 0);
  _speed = speed;
  _animatorSpeed = speed;
  _state = WalkerStateEnum::Unknown;
  _lastMoveAlongIntTimeStamp = -1;
  _pathController = path;
  if (const SceneObject* parent = object().parent()) {
    // Samples the parent's transform at the origin and at one unit along each axis. The
    // differences are the slopes SetCurrentCoord uses to get a world height without a full
    // transform on every move.
    const float c = parent->LocalToWorld({0.0f, 0.0f, 0.0f}).y;
    _worldYc = c;
    _worldYx = parent->LocalToWorld({1.0f, 0.0f, 0.0f}).y - c;
    _worldYy = parent->LocalToWorld({0.0f, 1.0f, 0.0f}).y - c;
  }
  SetCurrentCoord(path->GetDepartureCoord());
  _currentSegmentIndex = 0;
  SetCurrentOrientation();
  _traveledDistanceOnCurrentSegment = 0.0f;
  _visitedShopType.clear();
  _shopUntilIntTimeStamp = 0;
  _influencers.clear();
  ClearLoan();
}

// Time is recorded even when the walker does not move, so a pause is not walked off later in one
// leap. After Setup or LeaveShop the stored -1 makes the first call only take the time. A 20 ms
// step at speed 1.5 covers 0.03.
void WalkerController::MoveAlong(int32_t timeStamp) {
  if (_state == WalkerStateEnum::Walking && _lastMoveAlongIntTimeStamp > 0) {
    float d = static_cast<float>(timeStamp - _lastMoveAlongIntTimeStamp);
    d = d / 1000.0f;
    d = d * _speed;
    AttemptTravelling(d, timeStamp);
  }
  _lastMoveAlongIntTimeStamp = timeStamp;
}

// Changes the position only. The caller must keep the traveled distance and the segment index in
// step with it.
void WalkerController::Move(float distance) {
  const Vec2 unit = _pathController->UnitVectors[static_cast<size_t>(_currentSegmentIndex)];
  SetCurrentCoord(_coord + distance * unit);
}

// Uses up the distance piece by piece, each ending at a shop entry, at the end of a segment or
// where the distance runs out. With 0.8 to go and a travel of 0.5 without an entry, the walker
// moves 0.5, turns onto the next segment and has 0.3 left.
void WalkerController::AttemptTravelling(float distanceToTravel, int32_t timeStamp) {
  while (distanceToTravel > 0.0f) {
    const LinkPathEntryPoint* entry = nullptr;
    const float travel =
        _pathController->AttemptTravellingOnSegment(_currentSegmentIndex, _traveledDistanceOnCurrentSegment,
                                                    distanceToTravel, ShallIgnoreEntryPoint(), entry, _linkBuffer);

    // Each link crossed is a toggle: a walker already inside the area leaves it, otherwise it
    // enters. This runs before the shop attempt below, so that attempt sees the new influences. A
    // changed speed counts from the next MoveAlong, as this distance is already computed.
    for (const LinkPathInfluencerPlaceHolder* link : _linkBuffer) {
      InfluencerPlaceHolderController* location = link->InfluencerPlaceHolderController;
      const int32_t id = location->ID();
      auto inside = std::find_if(_influencers.begin(), _influencers.end(),
                                 [id](const InfluencerController* i) { return i->ID == id; });
      if (inside != _influencers.end()) {
        LeaveInfluenceArea(*inside);
      } else {
        EnterInfluenceArea(location->Influencer);
      }
    }

    if (entry != nullptr) {
      Move(travel);
      // Recorded before the attempt, so a walker that goes in resumes from the entry once it
      // leaves the shop. Entering drops the rest of the step, while a refused walker spends it
      // within this call.
      _traveledDistanceOnCurrentSegment += travel;
      if (AttemptEnterShop(entry->EntryPointController->Shop())) {
        EnterShop(entry->EntryPointController, timeStamp);
        return;
      }
      distanceToTravel -= travel;
      continue;
    }
    if (distanceToTravel <= travel) {
      Move(distanceToTravel);
      _traveledDistanceOnCurrentSegment += distanceToTravel;
      return;
    }
    // The path ends here: the walker goes back to the pool without covering the last stretch.
    if (_currentSegmentIndex >= _pathController->SegmentCount() - 1) {
      FadeOut(true, 0.2f);
      return;
    }
    Move(travel);
    _currentSegmentIndex += 1;
    SetCurrentOrientation();
    _traveledDistanceOnCurrentSegment = 0.0f;
    distanceToTravel -= travel;
  }
}

// A visit counts by type and level together, so the same type at another level can be entered
// again. The visited test comes first, which keeps a walker that would not enter anyway out of the
// shop's crowded refusals.
bool WalkerController::AttemptEnterShop(ShopController* shop) {
  const ShopTypeEnum type = shop->ShopType();
  const int32_t level = shop->ShopLevel();
  for (const auto& v : _visitedShopType) {
    if (v.ShopType == type && v.ShopLevel == level) {
      _emotionController->AnimateDisplayEmotion(EmotionEnum::Visited, 1.6f);
      return false;
    }
  }
  if (shop->CanAcceptWalker()) return true;
  shop->WalkerRefused_Crowded();
  _emotionController->AnimateDisplayEmotion(EmotionEnum::Crowded, 1.6f);
  return false;
}

void WalkerController::EnterShop(EntryPointController* entryPoint, int32_t timeStamp) {
  ShopController* shop = entryPoint->Shop();
  // Under Brainwash the visit is not remembered, so the same type and level can be entered again
  // later.
  if (!HasActiveInfluence(InfluencerTypeEnum::Brainwash)) {
    _visitedShopType.push_back({shop->ShopType(), shop->ShopLevel()});
  }
  FadeOut(false, 0.2f);
  _state = WalkerStateEnum::Shopping;
  float dismiss = shop->DismissTime();
  // Sales halves the stay: a dismiss time of 3.0 becomes 1.5 before the helper adjusts it.
  if (HasActiveInfluence(InfluencerTypeEnum::Sales)) {
    dismiss = DataHelper::SetPrecisionToMultipleOf0Dot02(dismiss * SALES_DISMISS_TIME_FACTOR);
  }
  _shopUntilIntTimeStamp = timeStamp + DateTimeHelper::FixedToIntTimeStampConverter(dismiss);
  shop->AcceptWalker(this);
}

void WalkerController::LeaveShop() {
  _state = WalkerStateEnum::Walking;
  _shopUntilIntTimeStamp = 0;
  _lastMoveAlongIntTimeStamp = -1;
  FadeIn(0.2f);
}

// Returns what is collected now, cash and new debt together; debtPart is the share taken as debt.
// Under Credit nothing is collected and the whole price goes to delayedByLoanPart. A loan recovery
// skips both influences, otherwise a repayment could be discounted or turned into another loan.
int32_t WalkerController::Charge(int32_t timeStamp, int32_t amountOfMoney, int32_t& debtPart,
                                 int32_t& delayedByLoanPart, bool isLoanRecovery) {
  delayedByLoanPart = 0;
  if (!isLoanRecovery) {
    if (HasActiveInfluence(InfluencerTypeEnum::Sales)) {
      // Rounded up to a whole amount: 30 * 0.95 = 28.5 is charged as 29. As this precedes the
      // Credit test, a loan is based on the reduced price.
      amountOfMoney = static_cast<int32_t>(std::ceil(static_cast<float>(amountOfMoney) * SALES_TO_BE_PAID_FACTOR));
    }
    if (HasActiveInfluence(InfluencerTypeEnum::Credit)) {
      SetupLoan(timeStamp, amountOfMoney);
      delayedByLoanPart = amountOfMoney;
      debtPart = 0;
      return 0;
    }
  }
  const int32_t rest = _currentAmountOfMoney - amountOfMoney;
  if (rest >= 0) {
    debtPart = 0;
    SetFinancialSituation(rest, _currentDebt);
    return amountOfMoney;
  }
  // A capacity of -1 means debt without limit. Otherwise the charge is cut to what the walker can
  // still cover: with money 3, debt 5, capacity 10 and a charge of 12, rest is -9 and the room is
  // 5, so 3 + 5 = 8 is collected and the debt ends at 10.
  if (_debtCapacity != -1 && (_debtCapacity - _currentDebt) + rest < 0) {
    debtPart = _debtCapacity - _currentDebt;
    const int32_t had = _currentAmountOfMoney;
    SetFinancialSituation(0, _debtCapacity);
    return had + debtPart;
  }
  // The shortfall fits: with money 3, debt 5, capacity 10 and a charge of 7, rest is -4, so 4 is
  // added to the debt and the full 7 is returned.
  debtPart = -rest;
  SetFinancialSituation(0, _currentDebt - rest);
  return amountOfMoney;
}

// The walker owes twice the price. A price of 30 adds 60, paid in twelve parts of 5. The division
// truncates, so 20 owed gives parts of 1 and takes twenty payments. A further loan joins the
// remainder, and both the part and the due time are set anew.
void WalkerController::SetupLoan(int32_t timeStamp, int32_t amount) {
  _remainingLoanAmount += 2 * amount;
  _loanPaymentAmount = _remainingLoanAmount / 12;
  _nextLoanDueIntTimeStamp = timeStamp + DateTimeHelper::FixedToIntTimeStampConverter(_LoanTime);
}

// Collects one part when it is due. A loan falling due inside a shop waits until the walker is
// Walking again. The next part is due a second after this payment, not after the missed due time.
// A payment that yields nothing ends the loan.
int32_t WalkerController::PayDueLoan(int32_t timeStamp, int32_t& debtPart) {
  debtPart = 0;
  if (_state != WalkerStateEnum::Walking || _remainingLoanAmount <= 0 || timeStamp < _nextLoanDueIntTimeStamp) {
    return 0;
  }
  int32_t ignored = 0;
  const int32_t paid = Charge(timeStamp, std::min(_loanPaymentAmount, _remainingLoanAmount), debtPart, ignored, true);
  if (paid > 0) {
    _remainingLoanAmount -= paid;
    if (_remainingLoanAmount > 0) {
      _nextLoanDueIntTimeStamp = timeStamp + 1000;
      return paid;
    }
  }
  ClearLoan();
  return paid;
}

// The influencer is listed even while closed; HasActiveInfluence tests IsOpen at each call, so a
// later opening is noticed.
void WalkerController::EnterInfluenceArea(InfluencerController* influencer) {
  _influencers.push_back(influencer);
  influencer->AttachWalker(this);
  if (influencer->IsOpen()) ActivateInfluence(influencer);
}

void WalkerController::LeaveInfluenceArea(InfluencerController* influencer) {
  if (influencer->IsOpen()) DeActivateInfluence(influencer);
  influencer->DetachWalker(this);
  auto it = std::find(_influencers.begin(), _influencers.end(), influencer);
  if (it != _influencers.end()) _influencers.erase(it);
}

void WalkerController::ActivateInfluence(InfluencerController* influencer) {
  switch (influencer->InfluencerType()) {
    // Nothing to change here: Charge asks for Credit at the moment of payment.
    case InfluencerTypeEnum::Credit: break;
    case InfluencerTypeEnum::Sales:
      _speed = DataHelper::SetPrecisionToMultipleOf0Dot02(_speed * SALES_SPEED_FACTOR);
      _animatorSpeed = _speed;
      break;
    case InfluencerTypeEnum::Brainwash: _visitedShopType.clear(); break;
    default: DebugHelper::LogError("FATAL ERROR: Trying to Activate an Unknown Influence"); break;
  }
}

void WalkerController::DeActivateInfluence(InfluencerController* influencer) {
  switch (influencer->InfluencerType()) {
    case InfluencerTypeEnum::Credit:
    // Visits forgotten under Brainwash are not restored; EnterShop simply starts recording again.
    case InfluencerTypeEnum::Brainwash: break;
    case InfluencerTypeEnum::Sales:
      _speed = DataHelper::SetPrecisionToMultipleOf0Dot02(_speed / SALES_SPEED_FACTOR);
      _animatorSpeed = _speed;
      break;
    default: DebugHelper::LogError("FATAL ERROR: Trying to Activate an Unknown Influence"); break;
  }
}

bool WalkerController::HasActiveInfluence(InfluencerTypeEnum type) const {
  for (const InfluencerController* i : _influencers) {
    if (i->IsOpen() && i->InfluencerType() == type) return true;
  }
  return false;
}

// Hands the walker back to the pool, which deactivates its object. The Unknown state keeps
// MoveAlong and PayDueLoan from acting on it.
void WalkerController::StopWalkingAndReset() {
  _state = WalkerStateEnum::Unknown;
  if (_emotionController != nullptr) _emotionController->KillAnyAnimationAndReset();
  if (_pool != nullptr) _pool->StopUsingWalker(_indexInPool);
}

void WalkerController::FadeIn(float duration) {
  Tweens& tweens = engine().tweens;
  tweens.Kill(_outlineTween);
  _outlineRenderer.alpha = 0.0f;
  _outlineTween = tweens.Start(this, duration, [this](float t) { _outlineRenderer.alpha = t; });
}

void WalkerController::FadeOut(bool removeFromUse, float duration) {
  Tweens& tweens = engine().tweens;
  tweens.Kill(_outlineTween);
  const float from = _outlineRenderer.alpha;
  // Skipped on removal, because StopWalkingAndReset below clears the bubble at once.
  if (!removeFromUse && _emotionController != nullptr) _emotionController->AnimateHideEmotion(duration);
  _outlineTween = tweens.Start(this, duration, [this, from](float t) { _outlineRenderer.alpha = Lerp(from, 0.0f, t); });
  if (removeFromUse) StopWalkingAndReset();
}

// Besides storing the figures, keeps the outline in line with them: the red channel carries the
// share of the initial money left, so 25 of 100 gives 0.25.
void WalkerController::SetFinancialSituation(int32_t amount, int32_t debt) {
  _outlineRenderer.hasMaterialBlock = true;
  if (amount <= 0) {
    _outlineRenderer.isBroke = 1.0f;
    _outlineRenderer.sortingOrder = -1;
  } else {
    // Compares with the previous amount, so the new one may be stored only after this test. The
    // broke mark is lifted just when the walker had nothing before.
    if (_currentAmountOfMoney <= 0) _outlineRenderer.isBroke = 0.0f;
    const float fraction =
        _initialAmountOfMoney > 0 ? static_cast<float>(amount) / static_cast<float>(_initialAmountOfMoney) : 1.0f;
    _outlineRenderer.color.r = Clamp01(fraction);
  }
  _currentAmountOfMoney = amount;
  _currentDebt = debt;
}

void WalkerController::SetCurrentCoord(Vec2 point) {
  SceneObject& o = object();
  o.transform.localPosition.x = point.x;
  o.transform.localPosition.y = point.y;
  const float worldY = point.x * _worldYx + point.y * _worldYy + _worldYc;
  // A lower world height gives a higher order: height 0.5 gives -2000, and with money 30 the
  // result is -1970. The clamp matters because converting a float outside the int32_t range is
  // undefined, and it leaves room to add the money.
  const float order = std::trunc(-4000.0f * worldY);
  const float bounded = std::clamp(order, -1.0e9f, 1.0e9f);
  _outlineRenderer.sortingOrder = _currentAmountOfMoney + static_cast<int32_t>(bounded);
  _coord = point;
}

void WalkerController::SetCurrentOrientation() {
  object().transform.localScale.x = _pathController->IsSegmentLeftToRight(_currentSegmentIndex) ? 1.0f : -1.0f;
}

// The pool keeps its own copy of this flag in _inUse, so both have to change together, as its
// methods do.
void WalkerController::SetInUse(bool inUse) {
  object().SetActive(inUse);
  _isInUse = inUse;
}

// ---- WalkerPool ----

thread_local WalkerPool* WalkerPool::Current = nullptr;

WalkerPool::~WalkerPool() {
  // Another pool may have become Current since, and it must not be cleared along with this one.
  if (Current == this) Current = nullptr;
}

void WalkerPool::Awake() {
  Current = this;
  _maxInUseIndex = -1;
  _walkers.clear();
  _inUse.clear();
  _walkers.reserve(static_cast<size_t>(std::max(PooledAmount, 0)));
  for (int32_t i = 0; i < PooledAmount; ++i) InstanciateWalker(false);
}

WalkerController* WalkerPool::InstanciateWalker(bool isInUse) {
  SceneObject& parent = _poolContainer != nullptr ? *_poolContainer : object();
  SceneObject& w = parent.CreateChild("Walker");
  w.SetActive(false);
  SceneObject& bubble = w.CreateChild("Emotion");
  EmotionController& emotion = bubble.Add<EmotionController>();
  WalkerController& walker = w.Add<WalkerController>();
  walker._emotionController = &emotion;
  walker.SetPool(this);
  // Taken before the push below, so the index equals the walker's position in both _walkers and
  // _inUse, on which StopUsingWalker relies.
  walker.SetIndexInPool(static_cast<int32_t>(_walkers.size()));
  _walkers.push_back(&walker);
  _inUse.push_back(0);
  // Awake runs on first activation; give every walker its buffers now so that handing one
  // out during a day never allocates.
  w.SetActive(true);
  walker.SetInUse(isInUse);
  _inUse.back() = isInUse ? 1 : 0;
  return &walker;
}

// The walker still carries its previous trip and needs Setup before it walks. Returns nullptr when
// all are in use and the pool may not grow.
WalkerController* WalkerPool::GetNextUseableWalker() {
  const size_t n = _inUse.size();
  for (size_t i = 0; i < n; ++i) {
    if (_inUse[i] == 0) {
      const auto index = static_cast<int32_t>(i);
      if (index > _maxInUseIndex) _maxInUseIndex = index;
      _inUse[i] = 1;
      _walkers[i]->SetInUse(true);
      return _walkers[i];
    }
  }
  if (!WillGrow) return nullptr;
  // Read before the new walker is added: with eight walkers the next one gets index 8.
  _maxInUseIndex = static_cast<int32_t>(_walkers.size());
  return InstanciateWalker(true);
}

void WalkerPool::StopUsingWalker(int32_t walkerIndex) {
  if (walkerIndex < 0 || static_cast<size_t>(walkerIndex) >= _walkers.size()) return;
  // Only releasing the highest walker lowers the bound. With 0, 2 and 5 in use, releasing 5 skips
  // 4 and 3 and stops at 2; with none left it becomes -1.
  if (walkerIndex == _maxInUseIndex) {
    int32_t m = walkerIndex - 1;
    while (m >= 0 && _inUse[static_cast<size_t>(m)] == 0) --m;
    _maxInUseIndex = m;
  }
  _inUse[static_cast<size_t>(walkerIndex)] = 0;
  _walkers[static_cast<size_t>(walkerIndex)]->SetInUse(false);
}

}  // namespace qm
