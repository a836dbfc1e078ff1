#pragma once

// Path trails: while an emitter's details are open between days, fading dots run along its
// path in its colour, spaced and timed from the coming day's interval. Each emitter path has
// one PathTrailController; the dots come from the map's PathTrailMarkerPool.

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/draw/render.h"
#include "engine/runtime/scene.h"
#include "simulation/emitter.h"

namespace qm {

class PathController;

// One dot of a trail.
class PathTrailMarkerController : public Component {
 public:
  // The dot's picture; its colour's alpha fades the dot.
  ShapeRenderer* _spriteRenderer = nullptr;

  void Awake() override;
  void OnDestroy() override;

  // Places the dot and fades it in over `fadeInDuration`; from `stayDuration` after the
  // set-up it fades out over `fadeOutDuration`, then it is no longer in use.
  void Setup(Vec2 position, Color color, float fadeInDuration, float fadeOutDuration, float stayDuration);
  void StopUsingAndReset();
  void SetInUse(bool inUse);
  bool IsInUse() const { return _isInUse; }
  float Alpha() const { return _spriteRenderer != nullptr ? _spriteRenderer->color.a : 0.0f; }

 private:
  bool _isInUse = false;
};

// The map's dots, created in advance; the first free one is handed out.
class PathTrailMarkerPool : public Component {
 public:
  // The pool of the loaded map.
  static PathTrailMarkerPool* Current;

  // Builds one dot object under `parent` and returns its controller.
  using MarkerTemplate = std::function<PathTrailMarkerController&(SceneObject& parent)>;
  // The dot drawn by default: a small disc with a soft halo.
  static PathTrailMarkerController& DefaultMarkerTemplate(SceneObject& parent);

  explicit PathTrailMarkerPool(int32_t pooledAmount, bool willGrow = true,
                               MarkerTemplate markerTemplate = DefaultMarkerTemplate);
  ~PathTrailMarkerPool() override;
  void Awake() override;

  PathTrailMarkerController* GetNextUseableMarker();
  PathTrailMarkerController* InstanciateMarker(bool isInUse);
  void StopUsingAllMarkers();

  MarkerTemplate _pathTrailMarkerTemplate;
  SceneObject* _poolContainer = nullptr;  // the pool's own object when null
  int32_t PooledAmount = 0;
  bool WillGrow = true;
  std::vector<PathTrailMarkerController*> Markers;
};

// The trail of one emitter path.
class PathTrailController : public Component, public IPathTrail {
 public:
  // `pool` null: the current pool.
  explicit PathTrailController(const PathController* path, PathTrailMarkerPool* pool = nullptr)
      : _pathController(path), pool_(pool) {}
  void Awake() override { WantUpdate(); }
  void Update() override;

  void StartDisplayingTrail(Color trailColor, float interval) override;
  void ForceStopDisplayingTrail() override;
  void StopUsingAllMarkers() override;

  // Whether dots are still being placed.
  bool IsDisplayingTrail = false;

  float PositionIntervalTime() const { return _positionIntervalTime; }
  float PositionIntervalDistance() const { return _positionIntervalDistance; }
  float CurrentDistanceToPlacePoint() const { return _currentDistancetoPlacePoint; }

 private:
  PathTrailMarkerPool* Pool() const { return pool_ != nullptr ? pool_ : PathTrailMarkerPool::Current; }

  const PathController* _pathController;
  PathTrailMarkerPool* pool_;
  Color _color;
  float _positionIntervalTime = 0.0f;
  float _positionIntervalDistance = 0.0f;
  float _currentDistancetoPlacePoint = 0.0f;
  float _lastDisplayTimeStamp = 0.0f;
};

}  // namespace qm
