// An emitter's day: StartDay reads the day's emission record and turns its delay and interval into
// integer time stamps; every fixed step CheckForWalkerEmission sends out at most one walker that is due.
// When the pool may not grow and has no free walker, that walker stays at home and the rest keep their
// times.

#include "simulation/emitter.h"

#include <algorithm>

#include "config/libraries.h"
#include "engine/runtime/log.h"
#include "simulation/data_helper.h"
#include "simulation/date_time_helper.h"
#include "simulation/walker.h"

namespace qm {

WalkerEmitterController::WalkerEmitterController(const GameServices& services, EmitterTypeEnum type,
                                                 PathController* path, WalkerPool* pool,
                                                 std::vector<DailyEmissionConfig> dailyEmissionConfigs)
    : services_(&services), _pathController(path), _pool(pool), _emitterType(type),
      _dailyEmissionConfigs(std::move(dailyEmissionConfigs)) {}

void WalkerEmitterController::Awake() { SetEmitterType(_emitterType); }

// Also runs from Awake, so the colours and number sprite are filled before the first day. A type
// without a number sprite gets an empty name.
void WalkerEmitterController::SetEmitterType(EmitterTypeEnum type) {
  _emitterType = type;
  const SettingsSO& settings = *services_->settings;
  _gaugeColor = settings.GetEmitterTypeFrequencyLineColor(type);
  _frequencyLineColor = _gaugeColor;
  _numberSprite = std::string(SpriteLibrary::GetEmitterNumberSprite(type).value_or(""));
  _numberColor = settings.GetEmitterTypeColor(type);
}

// The emitter must have a record for dayIndex: at() throws when the index is past the list, and a
// negative index fails the same way once cast to size_t.
void WalkerEmitterController::StartDay(int32_t dayIndex, int32_t timeStamp) {
  HideDetailsAndTrailIfAny();
  _currentDayIndex = dayIndex;
  _emittedCount = 0;
  const DailyEmissionConfig& c = _dailyEmissionConfigs.at(static_cast<size_t>(dayIndex));
  _nbWalkersToEmit = c.NbWalkers;
  _setupMoney = c.WalkerMoney;
  _setupDebtCapacity = c.WalkerDebtCapacity;
  _setupSpeed = c.WalkerSpeed;
  _emissionIntInterval = DateTimeHelper::FixedToIntTimeStampConverter(c.Interval);
  // Due times count from timeStamp. With a start at 0, a delay of 1.5 s and an interval of 0.38 s,
  // walkers fall due at 1500, 1880 and 2260.
  _nextEmissionIntTimeStamp = timeStamp + DateTimeHelper::FixedToIntTimeStampConverter(c.Delay);
  _state = WalkerEmitterStateEnum::WaitingForEmission;
}

void WalkerEmitterController::CheckForWalkerEmission(int32_t timeStamp) {
  switch (_state) {
    case WalkerEmitterStateEnum::WaitingForEmission:
      if (timeStamp < _nextEmissionIntTimeStamp) return;
      _state = WalkerEmitterStateEnum::Emitting;
      EmitWalker();
      return;
    case WalkerEmitterStateEnum::Emitting:
      if (timeStamp >= _nextEmissionIntTimeStamp) EmitWalker();
      return;
    default: return;
  }
}

void WalkerEmitterController::EmitWalker() {
  // The quota is tested when the next walker would be due, so the emitter turns Empty one interval
  // after its last walker. Two walkers, a delay of 1 s and an interval of 0.5 s give walkers at
  // 1000 and 1500 and Empty at 2000. A day of zero walkers turns Empty at the first due time,
  // before the division below.
  if (_emittedCount >= _nbWalkersToEmit) {
    _state = WalkerEmitterStateEnum::Empty;
    return;
  }
  _emittedCount += 1;
  // The interval is added to the due time and not to the current time, so a late step does not
  // push back the walkers after it.
  _nextEmissionIntTimeStamp += _emissionIntInterval;
  WalkerController* walker = _pool->GetNextUseableWalker();
  if (walker == nullptr) {
    // A pool that may not grow is exhausted: this walker stays at home.
    return;
  }
  walker->Setup(_setupMoney, _setupDebtCapacity, _setupSpeed, _pathController);
  walker->SetState(WalkerStateEnum::Walking);
  walker->FadeIn(0.2f);
  // Walkers lost to an exhausted pool are part of _emittedCount, so they fill the ring too at the
  // next successful emission. The casts avoid an integer division, which would give 0 until the
  // last walker.
  _percent = static_cast<float>(_emittedCount) / static_cast<float>(_nbWalkersToEmit);
}

void WalkerEmitterController::ResetPercentIndicator() {
  _percent = 0.0f;
  _filledColor = services_->settings->GetEmitterTypeColor(_emitterType);
}

void WalkerEmitterController::HideDetailsAndTrailIfAny() {
  _detailPanelVisible = false;
  if (_trailController != nullptr) {
    _trailController->ForceStopDisplayingTrail();
    _trailController->StopUsingAllMarkers();
  }
}

// A day without a record is ignored. When the panel is already visible its text and gauge stay as
// they are and just the trail is started again; hiding goes through HideDetailsAndTrailIfAny.
void WalkerEmitterController::ToggleDisplayDetails(int32_t dayIndex) {
  if (dayIndex < 0 || static_cast<size_t>(dayIndex) >= _dailyEmissionConfigs.size()) return;
  const DailyEmissionConfig& c = _dailyEmissionConfigs[static_cast<size_t>(dayIndex)];
  const Color color = services_->settings->GetEmitterTypeColor(_emitterType);
  if (!_detailPanelVisible) {
    _nbWalkerText = std::to_string(c.NbWalkers);
    // The helper does not clamp, so Clamp01 keeps the bar between empty and full. An interval of 4
    // s is 0.25 walkers per second, an empty gauge.
    _gaugeScale = {Clamp01(DataHelper::WalkerRateToPerSecGaugeValue(1.0f / c.Interval)), 1.0f, 1.0f};
    _detailPanelVisible = true;
  }
  if (_trailController != nullptr) _trailController->StartDisplayingTrail(color, c.Interval);
}

void WalkerEmitterController::DisplaySelectionVisualizer(bool selected) {
  _selectionVisualizerVisible =
      selected && services_->inputDevices != nullptr && services_->inputDevices->LastActiveIsKeyboardOrController();
}

}  // namespace qm
