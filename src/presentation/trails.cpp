// Path trails: the fading dots, their pool, and the trail that sends them along an emitter's path.

#include "presentation/trails.h"

#include <utility>

#include "engine/runtime/engine.h"
#include "simulation/data_helper.h"
#include "simulation/path.h"

namespace qm {

namespace {
// Runs trails of fading dots: the trail's Update walks along a path by a fixed distance per time
// step, takes a free dot from the pool and sets it up there. The dot then lives on its own tweens,
// and the last one gives it back by clearing its in-use flag. That flag is the state shared by dot
// and pool, and it also switches the dot's object on and off. Stopping a trail and clearing its
// dots are separate calls.
constexpr int32_t kTrailSortingOrder = -250;
constexpr float kDotRadius = 0.075f;
}  // namespace

// ---- One dot ---------------------------------------------------------------------------------------

void PathTrailMarkerController::Awake() {
  if (_spriteRenderer == nullptr) _spriteRenderer = object().Get<ShapeRenderer>();
}

// The tweens hold raw pointers to this dot and its renderer, so they must end before the dot does.
void PathTrailMarkerController::OnDestroy() { engine().tweens.KillTarget(this); }

void PathTrailMarkerController::Setup(Vec2 position, Color color, float fadeInDuration, float fadeOutDuration,
                                      float stayDuration) {
  Tweens& tweens = engine().tweens;
  // A reused dot may still have tweens running; left alive, an old completion would release the
  // dot in the middle of its new life.
  tweens.KillTarget(this);
  object().transform.localPosition = {position.x, position.y, 0.0f};
  ShapeRenderer* sprite = _spriteRenderer;
  if (sprite == nullptr) return;
  sprite->color = {color.r, color.g, color.b, 0.0f};
  // Both tweens are started now and write the same alpha, so `stayDuration` should not be shorter
  // than `fadeInDuration`, or they would overlap.
  tweens.Start(this, fadeInDuration, [sprite](float t) { sprite->color.a = t; }).SetEase(Ease::InOutSine);
  tweens.Start(this, fadeOutDuration, [sprite](float t) { sprite->color.a = 1.0f - t; })
      .SetDelay(stayDuration)
      .OnComplete([this] { SetInUse(false); });
}

void PathTrailMarkerController::StopUsingAndReset() {
  engine().tweens.KillTarget(this);
  if (_spriteRenderer != nullptr) _spriteRenderer->color.a = 0.0f;
  SetInUse(false);
}

void PathTrailMarkerController::SetInUse(bool inUse) {
  _isInUse = inUse;
  object().SetActive(inUse);
}

// ---- Pool ------------------------------------------------------------------------------------------

PathTrailMarkerPool* PathTrailMarkerPool::Current = nullptr;

PathTrailMarkerController& PathTrailMarkerPool::DefaultMarkerTemplate(SceneObject& parent) {
  SceneObject& o = parent.CreateChild("PathTrailMarker");
  auto& dot = o.Add<ShapeRenderer>();
  dot.sortingOrder = kTrailSortingOrder;
  dot.color.a = 0.0f;
  dot.draw = [](DrawList& list, const ShapeRenderer& self, const RenderContext&) {
    const Color c = self.color;
    list.FillCircle({0.0f, 0.0f}, kDotRadius * 1.9f, {c.r, c.g, c.b, 0.28f});
    list.FillCircle({0.0f, 0.0f}, kDotRadius, {c.r, c.g, c.b, 1.0f});
  };
  auto& marker = o.Add<PathTrailMarkerController>();
  marker._spriteRenderer = &dot;
  return marker;
}

PathTrailMarkerPool::PathTrailMarkerPool(int32_t pooledAmount, bool willGrow, MarkerTemplate markerTemplate)
    : _pathTrailMarkerTemplate(std::move(markerTemplate)), PooledAmount(pooledAmount), WillGrow(willGrow) {
  Current = this;
}

PathTrailMarkerPool::~PathTrailMarkerPool() {
  // A newer pool may have taken over `Current` already; its registration must survive the end of
  // this one.
  if (Current == this) Current = nullptr;
}

void PathTrailMarkerPool::Awake() {
  Markers.clear();
  // A negative amount counts as zero here, as the cast would turn it into a huge size.
  Markers.reserve(static_cast<size_t>(PooledAmount > 0 ? PooledAmount : 0));
  for (int32_t i = 0; i < PooledAmount; ++i) InstanciateMarker(false);
}

PathTrailMarkerController* PathTrailMarkerPool::InstanciateMarker(bool isInUse) {
  SceneObject& parent = _poolContainer != nullptr ? *_poolContainer : object();
  PathTrailMarkerController& marker = _pathTrailMarkerTemplate(parent);
  marker.SetInUse(isInUse);
  Markers.push_back(&marker);
  return &marker;
}

// Scans from the front and marks the dot before returning it, so a second call cannot hand out the
// same one. Null comes back only when all dots are taken and `WillGrow` is false.
PathTrailMarkerController* PathTrailMarkerPool::GetNextUseableMarker() {
  for (PathTrailMarkerController* m : Markers) {
    if (!m->IsInUse()) {
      m->SetInUse(true);
      return m;
    }
  }
  if (!WillGrow) return nullptr;
  return InstanciateMarker(true);
}

void PathTrailMarkerPool::StopUsingAllMarkers() {
  for (PathTrailMarkerController* m : Markers) {
    if (m->IsInUse()) m->StopUsingAndReset();
  }
}

// ---- Trail -----------------------------------------------------------------------------------------

void PathTrailController::StartDisplayingTrail(Color trailColor, float interval) {
  // A running trail keeps its colour and interval; to change them, stop it first.
  if (IsDisplayingTrail) return;
  _positionIntervalTime = DataHelper::EmitterIntervalToPathTrailPositionTime(interval);
  _positionIntervalDistance = DataHelper::EmitterIntervalToPathTrailPositionDistance(interval);
  _color = trailColor;
  _currentDistancetoPlacePoint = 0.0f;
  _lastDisplayTimeStamp = 0.0f;
  IsDisplayingTrail = true;
}

// Only placing ends here; dots already on the path fade out by their own tweens.
void PathTrailController::ForceStopDisplayingTrail() {
  if (!IsDisplayingTrail) return;
  IsDisplayingTrail = false;
  _currentDistancetoPlacePoint = 0.0f;
  _lastDisplayTimeStamp = 0.0f;
}

// Clears the whole pool, including dots placed by other trails that share it.
void PathTrailController::StopUsingAllMarkers() {
  if (PathTrailMarkerPool* pool = Pool()) pool->StopUsingAllMarkers();
}

void PathTrailController::Update() {
  if (!IsDisplayingTrail || _pathController == nullptr) return;
  _lastDisplayTimeStamp += engine().time.deltaTime;
  // At most one dot per frame, and the surplus time is dropped: with a 0.2 s interval and 0.15 s
  // frames, the second frame reaches 0.3 s, places one dot and restarts from 0.
  if (!(_lastDisplayTimeStamp > _positionIntervalTime)) return;
  _lastDisplayTimeStamp = 0.0f;
  Vec2 coord;
  if (!_pathController->GetCoordAtDistance(_currentDistancetoPlacePoint, coord)) {
    IsDisplayingTrail = false;
    return;
  }
  // An exhausted pool that may not grow skips the dot; the trail goes on.
  if (PathTrailMarkerPool* pool = Pool()) {
    if (PathTrailMarkerController* marker = pool->GetNextUseableMarker()) {
      const float t = _positionIntervalTime;
      // With t = 0.2 s the dot is opaque after 0.2 s, starts to fade at 1.6 s and is free again at
      // 2.2 s, so a trail keeps about eleven dots busy.
      marker->Setup(coord, _color, t, 3.0f * t, 8.0f * t);
    }
  }
  _currentDistancetoPlacePoint += _positionIntervalDistance;
}

}  // namespace qm
