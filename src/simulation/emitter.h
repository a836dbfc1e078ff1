#pragma once

// Walker emitters: each one stands at the start of a path and sends out the day's walkers from the
// walker pool (after the day's delay, one every interval, each with the day's money, debt capacity and
// speed). It also holds what its details show at night (walker count, rate gauge, colours) and drives
// the path's trail through IPathTrail.

#include <cstdint>
#include <string>
#include <vector>

#include "config/configs.h"
#include "config/enums.h"
#include "engine/runtime/scene.h"
#include "simulation/interfaces.h"

namespace qm {

class PathController;
class WalkerPool;

// What the path trail does for an emitter's details (the trail itself is presentation).
class IPathTrail {
 public:
  virtual ~IPathTrail() = default;
  virtual void StartDisplayingTrail(Color trailColor, float interval) = 0;
  virtual void ForceStopDisplayingTrail() = 0;
  virtual void StopUsingAllMarkers() = 0;
};

// The source of one path: releases each day's walkers after a delay, at an interval.
class WalkerEmitterController : public Component {
 public:
  WalkerEmitterController(const GameServices& services, EmitterTypeEnum type, PathController* path, WalkerPool* pool,
                          std::vector<DailyEmissionConfig> dailyEmissionConfigs);
  void Awake() override;

  void StartDay(int32_t dayIndex, int32_t timeStamp);
  void CheckForWalkerEmission(int32_t timeStamp);
  bool IsEmpty() const { return _state == WalkerEmitterStateEnum::Empty; }
  void StopEmission() { _state = WalkerEmitterStateEnum::Idle; }
  void ResetPercentIndicator();
  void HideDetailsAndTrailIfAny();
  void ToggleDisplayDetails(int32_t dayIndex);
  void SetEmitterType(EmitterTypeEnum type);
  void SetTrail(IPathTrail* trail) { _trailController = trail; }

  int32_t EmittedCount() const { return _emittedCount; }
  int32_t NbWalkersToEmit() const { return _nbWalkersToEmit; }
  WalkerEmitterStateEnum State() const { return _state; }
  EmitterTypeEnum EmitterType() const { return _emitterType; }
  PathController* Path() const { return _pathController; }
  const std::vector<DailyEmissionConfig>& DailyEmissionConfigs() const { return _dailyEmissionConfigs; }
  int32_t NextEmissionIntTimeStamp() const { return _nextEmissionIntTimeStamp; }

  InGameElementSelectableType ElementSelectableType() const { return InGameElementSelectableType::WalkerEmitter; }
  Vec2 Position() const { return object().WorldPosition().xy(); }
  void DisplaySelectionVisualizer(bool selected);

  // Presentation state.
  bool _selectionVisualizerVisible = false;
  bool _detailPanelVisible = false;
  std::string _nbWalkerText;
  Vec3 _gaugeScale{0.0f, 1.0f, 1.0f};
  Color _gaugeColor;
  Color _frequencyLineColor;
  std::string _numberSprite;
  Color _numberColor;
  float _percent = 0.0f;  // the ring's "_Percent"
  Color _filledColor;     // the ring's "_FilledColor"

 private:
  void EmitWalker();

  const GameServices* services_;
  PathController* _pathController;
  WalkerPool* _pool;
  IPathTrail* _trailController = nullptr;
  EmitterTypeEnum _emitterType;
  int32_t _currentDayIndex = 0;
  int32_t _setupMoney = 0;
  int32_t _setupDebtCapacity = 0;
  float _setupSpeed = 0.0f;
  int32_t _emissionIntInterval = 0;
  int32_t _nextEmissionIntTimeStamp = 0;
  int32_t _emittedCount = 0;
  int32_t _nbWalkersToEmit = 0;
  WalkerEmitterStateEnum _state = WalkerEmitterStateEnum::Idle;
  std::vector<DailyEmissionConfig> _dailyEmissionConfigs;
};

}  // namespace qm
