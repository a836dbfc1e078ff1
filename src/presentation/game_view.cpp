// The map's camera (fitting, zooming, panning within the scene's bounds) and its day and night: the
// sky gradient and the tints of the map, its pads and its buildings.

#include "presentation/game_view.h"

#include <algorithm>
#include <functional>

#include "config/loaders.h"
#include "engine/runtime/engine.h"
#include "engine/runtime/log.h"
#include "presentation/sound_manager.h"

namespace qm {

namespace {
// SetupGame gives this to both the camera zoom and the gradient's scaling, with the same ease, so
// the sky grows and shrinks in step with the view.
constexpr float kSetupZoomDuration = 2.0f;
constexpr float kResetDuration = 0.2f;
constexpr float kDayNightSoundDuration = 1.5f;
// Half the side of the gradient's picture in its own units (a 2 x 2 pixel sprite at 100
// pixels per unit), and a little more so that its edges never show.
constexpr float kGradientHalf = 0.01f;
constexpr float kGradientMargin = 1.02f;

// Keeps the alpha of `c`, so tinting a renderer leaves its own fade alone.
Color WithRgb(Color c, Color rgb) { return {rgb.r, rgb.g, rgb.b, c.a}; }

// Interpolations that land exactly on their end.
template <class T>
T Toward(T from, T to, float t) {
  // A t of 1 or more returns `to` itself, so rounding in Lerp leaves no residue at the end; an
  // ease that overshoots past 1 is cut there too.
  return t >= 1.0f ? to : Lerp(from, to, t);
}
}  // namespace

// ---- Sky gradient --------------------------------------------------------------------------------

SkyGradientRenderer::SkyGradientRenderer() { params.floats[std::string(kGradientPercentParam)] = 0.0f; }

// Draws the gradient square in the object's local units, centred on `follow` if there is one. The
// world offset is divided by the object's scale because the transform multiplies it back: with a
// scale of 500, a camera 3 units to the right puts the centre at 0.006.
void SkyGradientRenderer::Draw(DrawList& list, const RenderContext&) {
  const Transform& t = object().transform;
  Vec2 center;
  // A zero scale would divide by zero, so the centre then keeps its default.
  if (follow != nullptr && t.localScale.x != 0.0f && t.localScale.y != 0.0f) {
    const Vec2 p = follow->position - object().WorldPosition().xy();
    center = {p.x / t.localScale.x, p.y / t.localScale.y};
  }
  // Clamped so that a percent outside 0 to 1 cannot push the colours past the day or night end.
  const float p = Clamp01(Percent());
  // The renderer's colour multiplies the rgb, while the alpha comes from the gradient's own
  // colours.
  auto tint = [this](Color c) { return Color{c.r * color.r, c.g * color.g, c.b * color.b, c.a}; };
  const Color top = tint(Lerp(dayTop, nightTop, p));
  const Color bottom = tint(Lerp(dayBottom, nightBottom, p));
  const float h = kGradientHalf * kGradientMargin;
  const Rect rect{center.x - h, center.y - h, 2.0f * h, 2.0f * h};
  list.FillRect(rect, LinearGradient{{center.x, center.y + h}, {center.x, center.y - h}, top, bottom});
}

// The alpha is a fixed 1 because SetTint ignores it; tints are blended as rgb alone.
Color TintOf(const Renderer& renderer) { return {renderer.color.r, renderer.color.g, renderer.color.b, 1.0f}; }

void SetTint(Renderer& renderer, Color tint) { renderer.color = WithRgb(renderer.color, tint); }

// ---- Background ------------------------------------------------------------------------------------

void GameViewBackgroundController::Awake() {
  // The lists are rebuilt from the configured fields. AddRendererToTint and SetMapSpriteRenderer
  // write to those fields as well, so a renderer registered before Awake survives the clearing.
  _allSpriteRenderers.clear();
  if (_mapSpriteRenderer != nullptr) _allSpriteRenderers.push_back(_mapSpriteRenderer);
  for (Renderer* r : _spriteRenderersToTintAtNight) {
    if (r != nullptr) _allSpriteRenderers.push_back(r);
  }
  _allMeshRenderers.clear();
  // A lambda has no name to call itself by, so it receives itself as `self` to walk down the
  // children.
  auto collect = [this](auto& self, const SceneObject& o) -> void {
    o.ForEachComponent<Renderer>([this](Renderer& r) { _allMeshRenderers.push_back(&r); });
    for (const SceneObject* child : o.children()) self(self, *child);
  };
  // The subtree is walked once, here; renderers attached under these parents later have to come in
  // through AddRendererToTint to be tinted.
  for (const SceneObject* parent : _parentMeshRenderersToTintAtNight) {
    if (parent != nullptr && !parent->destroyed()) collect(collect, *parent);
  }
  // 0 is full day on the gradient, 1 is full night.
  if (float* percent = PercentSlot()) *percent = 0.0f;
}

// The tweens hold plain pointers to the renderers, the percent slot, the effects and this
// controller, so they have to be stopped before those go away.
void GameViewBackgroundController::OnDestroy() {
  Tweens& tweens = engine().tweens;
  ForEachTinted([&tweens](Renderer& r) { tweens.KillTarget(&r.color); });
  if (float* percent = PercentSlot()) {
    tweens.KillTarget(percent);
    *percent = 0.0f;
  }
  for (IParticleEffect* e : _particleSystemsToTintAtNight) tweens.KillTarget(e);
}

// Goes into the configured list, which Awake reads, and the working list, which ForEachTinted
// reads. Once a day or night change has set a resting tint, the newcomer takes it at once, without
// blending, even while the others are still in transition.
void GameViewBackgroundController::AddRendererToTint(Renderer& renderer) {
  _spriteRenderersToTintAtNight.push_back(&renderer);
  _allSpriteRenderers.push_back(&renderer);
  if (hasRestingTint_) SetTint(renderer, restingTint_);
}

// Inserted at the front to keep the order Awake builds, with the map first.
void GameViewBackgroundController::SetMapSpriteRenderer(Renderer& renderer) {
  _mapSpriteRenderer = &renderer;
  _allSpriteRenderers.insert(_allSpriteRenderers.begin(), &renderer);
  if (hasRestingTint_) SetTint(renderer, restingTint_);
}

SceneObject* GameViewBackgroundController::GradientBackgroundTransform() const {
  return _gradientSpriteRenderer != nullptr ? &_gradientSpriteRenderer->object() : nullptr;
}

float GameViewBackgroundController::GradientPercent() const {
  return _gradientSpriteRenderer != nullptr ? _gradientSpriteRenderer->Percent() : 0.0f;
}

// The slot's address is both where the gradient tweens write and the key they are killed by, so
// its users must go through this method to reach the same tween. Null without a gradient.
float* GameViewBackgroundController::PercentSlot() const {
  if (_gradientSpriteRenderer == nullptr) return nullptr;
  return &_gradientSpriteRenderer->params.floats[std::string(kGradientPercentParam)];
}

// Visits the sprite list, then the collected list, skipping nulls. A renderer present in both is
// visited twice, so `f` has to tolerate a repeat; AnimateTints does, as its second visit kills the
// tween the first one started.
void GameViewBackgroundController::ForEachTinted(const std::function<void(Renderer&)>& f) const {
  for (Renderer* r : _allSpriteRenderers) {
    if (r != nullptr) f(*r);
  }
  for (Renderer* r : _allMeshRenderers) {
    if (r != nullptr) f(*r);
  }
}

// Runs two legs per renderer: from its present tint to `bright`, then on to `rest`. The resting
// tint is stored first because the second leg and renderers registered meanwhile read it.
void GameViewBackgroundController::AnimateTints(Color bright, float toBright, Color rest, float toRest) {
  Tweens& tweens = engine().tweens;
  hasRestingTint_ = true;
  restingTint_ = rest;
  ForEachTinted([&](Renderer& r) {
    Renderer* target = &r;
    // Stops whichever leg is still running, so an interrupted change carries on from the tint now
    // shown instead of two tweens writing the same colour.
    tweens.KillTarget(&r.color);
    const Color from = TintOf(r);
    tweens.Start(&r.color, toBright, [target, from, bright](float t) { SetTint(*target, Toward(from, bright, t)); })
        .OnComplete([this, target, toRest] {
          const Color b = TintOf(*target);
          const Color to = restingTint_;
          // Started under the same key as the first leg, so that one KillTarget on the colour
          // stops either of them.
          engine().tweens.Start(&target->color, toRest,
                                [target, b, to](float t) { SetTint(*target, Toward(b, to, t)); });
        });
  });
}

void GameViewBackgroundController::AnimateGradient(float to, float duration, float delay) {
  float* percent = PercentSlot();
  if (percent == nullptr) return;
  Tweens& tweens = engine().tweens;
  tweens.KillTarget(percent);
  // Read now, not when the delay ends, so the slot must stay untouched during the delay or the sky
  // would jump. A change interrupted at 0.4 runs on from 0.4.
  const float from = *percent;
  tweens.Start(percent, duration, [percent, from, to](float t) { *percent = Toward(from, to, t); }).SetDelay(delay);
}

void GameViewBackgroundController::PlayStartDayAnimation() { AnimateDayOrNight(true); }

void GameViewBackgroundController::PlayEndDayAnimation() { AnimateDayOrNight(false); }

// Day and night come the same way: the map's tints through the bright colour into the new one,
// the gradient, the tinted particles, and the day-only and night-only effects switched.
void GameViewBackgroundController::AnimateDayOrNight(bool toDay) {
  const SettingsSO& s = *settings_;
  const float toBright =
      toDay ? s.NightToBrightColorMapSpriteAnimationDuration : s.DayToBrightColorMapSpriteAnimationDuration;
  // Shared by the map's tints and the particles; the particles blend straight to it, without the
  // bright leg.
  const Color target = toDay ? _backgroundDayColor : _backgroundNightColor;
  AnimateTints(_backgroundBrightColor, toBright, target,
               toDay ? s.BrightToDayColorMapSpriteAnimationDuration : s.BrightToNightColorMapSpriteAnimationDuration);
  // The delay includes the first tint leg, so the sky starts to turn after the map has reached its
  // bright colour: a leg of 0.5 and a configured delay of 0.2 make it wait 0.7.
  AnimateGradient(toDay ? 0.0f : 1.0f,
                  toDay ? s.DayColorBackgroundGradientDuration : s.NightColorBackgroundGradientDuration,
                  toBright + (toDay ? s.DayColorBackgroundGradientDelay : s.NightColorBackgroundGradientDelay));
  Tweens& tweens = engine().tweens;
  for (IParticleEffect* e : _particleSystemsToTintAtNight) {
    tweens.KillTarget(e);
    const Color from = e->StartColor();
    tweens.Start(e, s.DayColorBackgroundGradientDuration,
                 [e, from, target](float t) { e->SetStartColor(Toward(from, target, t)); });
  }
  for (IParticleEffect* e : _psDayOnly) toDay ? e->Play() : e->Stop();
  for (IParticleEffect* e : _psNightOnly) toDay ? e->Stop() : e->Play();
}

// Jumps to the night tints, gradient and particle colours that PlayEndDayAnimation blends towards.
// Running tweens are killed before each value is set, or their next step would overwrite it.
void GameViewBackgroundController::SetEndOfDay() {
  Tweens& tweens = engine().tweens;
  hasRestingTint_ = true;
  restingTint_ = _backgroundNightColor;
  ForEachTinted([&](Renderer& r) {
    tweens.KillTarget(&r.color);
    SetTint(r, _backgroundNightColor);
  });
  if (float* percent = PercentSlot()) {
    tweens.KillTarget(percent);
    *percent = 1.0f;
  }
  for (IParticleEffect* e : _particleSystemsToTintAtNight) {
    tweens.KillTarget(e);
    e->SetStartColor(_backgroundNightColor);
  }
}

// ---- Game view ---------------------------------------------------------------------------------

GameViewController::GameViewController(RenderSettings& render, const SettingsSO& settings, SoundManager* sound,
                                       MapViewData view)
    : render_(&render), _camera(&render.camera), settings_(&settings), sound_(sound), view_(view) {
  _cameraBoundsX = view.boundsX;
  _cameraBoundsY = view.boundsY;
  _cameraBoundsZoom = view.boundsZoom;
  _cameraInitialZoomPercent = view.initialZoomPercent;
}

// A viewport without height gives 1 instead of a division by zero.
float GameViewController::Aspect() const {
  const Viewport& vp = render_->viewport;
  return vp.height > 0 ? static_cast<float>(vp.width) / static_cast<float>(vp.height) : 1.0f;
}

void GameViewController::Awake() {
  // Both are looked up on this same object and may be absent, so their uses check for null.
  _backgroundController = object().Get<GameViewBackgroundController>();
  _weatherController = object().Get<IGameViewWeather>();

  // The scene's camera, fitted so that a screen narrower than the reference shows the same width.
  _camera->position = view_.position;
  _camera->orthographicSize = view_.size;
  float size = _camera->orthographicSize;
  const float ratio = Aspect();
  // The visible width is proportional to size times ratio. With a reference ratio of 1.6, a screen
  // ratio of 0.8 and a size of 5, the size becomes 10, and 10 x 0.8 equals 5 x 1.6. Wider screens
  // keep the scene's size and show more to the sides.
  if (settings_->CameraReferenceScreenRatio > ratio && ratio > 0.0f) {
    const float old = size;
    size = size * settings_->CameraReferenceScreenRatio / ratio;
    DebugHelper::Log("Change camera ortho size from " + load::Num(old) + " to " + load::Num(size));
    _camera->orthographicSize = size;
  }
  // Taken after the fit, since the zoom limits, the pan speed and ResetCamera are measured from
  // it.
  _initialCameraOrthoSize = size;
  _initialCameraPosition = _camera->position;
  // The bounds are zoom factors, and a larger factor means a smaller orthographic size, so the
  // upper bound gives the lower limit. An initial size of 10 with bounds 0.5 to 2 allows sizes 5
  // to 20. Neither bound may be zero.
  _minZoom = _initialCameraOrthoSize / _cameraBoundsZoom.y;
  _maxZoom = _initialCameraOrthoSize / _cameraBoundsZoom.x;
  if (SceneObject* gradient =
          _backgroundController != nullptr ? _backgroundController->GradientBackgroundTransform() : nullptr) {
    gradient->transform.localScale = GradientScaleFor(size);
  }
}

void GameViewController::OnDestroy() { KillCameraTweens(); }

// The addresses of these members serve as tween keys, one per kind of movement, so that a pan, a
// reposition and a gradient scaling can be stopped separately.
void GameViewController::KillCameraTweens() {
  Tweens& tweens = engine().tweens;
  tweens.Kill(zoomTween_);
  tweens.KillTarget(&zoomTween_);
  tweens.KillTarget(&panTarget_);
  tweens.KillTarget(&positionTarget_);
  tweens.KillTarget(&gradientTarget_);
}

// Turns an orthographic size into the gradient's scale. A size of 5 gives a y scale of 500, which
// makes the drawn half side of 0.0102 units 5.1, 2 percent more than the size; x is widened by the
// aspect.
Vec3 GameViewController::GradientScaleFor(float size) const { return {size * 100.0f * Aspect(), size * 100.0f, 1.0f}; }

// Callers pass the duration, ease and clock of their camera zoom, so that the sky keeps covering
// the view while it changes.
void GameViewController::TweenGradientScale(float size, float duration, Ease ease, bool realTime) {
  SceneObject* gradient =
      _backgroundController != nullptr ? _backgroundController->GradientBackgroundTransform() : nullptr;
  if (gradient == nullptr) return;
  Tweens& tweens = engine().tweens;
  tweens.KillTarget(&gradientTarget_);
  Transform* t = &gradient->transform;
  const Vec3 from = t->localScale;
  const Vec3 to = GradientScaleFor(size);
  tweens.Start(&gradientTarget_, duration, [t, from, to](float k) { t->localScale = Toward(from, to, k); })
      .SetEase(ease)
      .SetRealTime(realTime);
}

// Running pans are killed too: they add to the position while this tween sets it outright, so
// together they would disturb each other.
void GameViewController::TweenPosition(Vec2 to, float duration, bool realTime) {
  Tweens& tweens = engine().tweens;
  tweens.KillTarget(&panTarget_);
  tweens.KillTarget(&positionTarget_);
  Camera2D* camera = _camera;
  const Vec2 from = camera->position;
  tweens.Start(&positionTarget_, duration, [camera, from, to](float k) { camera->position = Toward(from, to, k); })
      .SetRealTime(realTime);
}

// Starts the camera at the initial size times the view's initial zoom percent and eases it to the
// initial size: 10 with a percent of 1.5 starts at 15. The coroutine waits for that zoom before it
// ends.
Sequence GameViewController::SetupGame() {
  _minZoom = _initialCameraOrthoSize / _cameraBoundsZoom.y;
  _maxZoom = _initialCameraOrthoSize / _cameraBoundsZoom.x;
  const float start = _initialCameraOrthoSize * _cameraInitialZoomPercent;
  _camera->orthographicSize = start;
  if (SceneObject* gradient =
          _backgroundController != nullptr ? _backgroundController->GradientBackgroundTransform() : nullptr) {
    // Set before the tween starts, because TweenGradientScale takes its starting scale from the
    // transform.
    gradient->transform.localScale = GradientScaleFor(start);
    TweenGradientScale(_initialCameraOrthoSize, kSetupZoomDuration, Ease::InOutExpo, false);
  }
  Tweens& tweens = engine().tweens;
  tweens.Kill(zoomTween_);
  Camera2D* camera = _camera;
  const float to = _initialCameraOrthoSize;
  zoomTween_ = tweens
                   .Start(&zoomTween_, kSetupZoomDuration,
                          [camera, start, to](float k) { camera->orthographicSize = Toward(start, to, k); })
                   .SetEase(Ease::InOutExpo);
  co_await tweens.WaitFor(zoomTween_);
}

// Moves the camera by an offset and returns whether the wanted target lies outside the bounds. The
// move shrinks with the view: at an initial size of 10 and a current size of 5, an offset of 1 at
// speed 4 moves 2 units, and x is then widened by the aspect.
bool GameViewController::PanCamera(Vec3 offsetPosition, float speed) {
  const float zoomRatio = _initialCameraOrthoSize / _camera->orthographicSize;
  Vec2 move = offsetPosition.xy() * (speed / zoomRatio);
  move.x *= Aspect();
  const Vec2 target = _camera->position + move;

  float overshoot = 0.0f;
  if (target.x <= _cameraBoundsX.x) {
    overshoot = _cameraBoundsX.x - target.x;
  } else if (target.x >= _cameraBoundsX.y) {
    overshoot = target.x - _cameraBoundsX.y;
  }
  if (target.y <= _cameraBoundsY.x) {
    overshoot = _cameraBoundsY.x - target.y;
  } else if (target.y >= _cameraBoundsY.y) {
    overshoot = target.y - _cameraBoundsY.y;
  }
  // A target exactly on a bound has an overshoot of 0 and counts as inside.
  const bool outside = overshoot > 0.0f;
  // Damps the move without stopping it, so the camera can drift outside until
  // RepanCameraInsideBounds pulls it back. An overshoot of 3 with a resistance of 1 leaves a
  // quarter of the move, on both axes.
  if (outside) move = move * (1.0f / (overshoot * settings_->CameraOutOfBoundsPanResist + 1.0f));

  // A relative move that adds up with the pans still running.
  Camera2D* camera = _camera;
  float done = 0.0f;
  // Earlier pans are not killed here. The closure remembers the share already applied and adds the
  // difference: steps at 0.25 and 1 add a quarter and then three quarters of the move.
  engine().tweens.Start(&panTarget_, settings_->CameraPanTweenDuration, [camera, move, done](float k) mutable {
    camera->position += move * (k - done);
    done = k;
  });
  return outside;
}

// Going through TweenPosition also ends the pans still running, which could otherwise carry the
// camera out again. A camera already inside is tweened to where it stands.
void GameViewController::RepanCameraInsideBounds() {
  const Vec2 p = _camera->position;
  const Vec2 inside{std::clamp(p.x, _cameraBoundsX.x, _cameraBoundsX.y),
                    std::clamp(p.y, _cameraBoundsY.x, _cameraBoundsY.y)};
  TweenPosition(inside, settings_->CameraPanTweenDuration, false);
}

// A positive offset zooms in: size 10 with offset 1 and speed 2 aims for 8, within the zoom
// limits. A zero offset returns before the kill, so it leaves a running zoom alone.
void GameViewController::ZoomCamera(float offset, float speed) {
  if (offset == 0.0f) return;
  const float size = std::clamp(_camera->orthographicSize - offset * speed, _minZoom, _maxZoom);
  Tweens& tweens = engine().tweens;
  tweens.Kill(zoomTween_);
  Camera2D* camera = _camera;
  const float from = camera->orthographicSize;
  zoomTween_ = tweens.Start(&zoomTween_, settings_->CameraZoomTweenDuration,
                            [camera, from, size](float k) { camera->orthographicSize = Toward(from, size, k); });
  TweenGradientScale(size, settings_->CameraZoomTweenDuration, Ease::Linear, false);
}

// Zoom, position and sky share one duration and are all set to real time, so they arrive together.
void GameViewController::ResetCamera() {
  Tweens& tweens = engine().tweens;
  tweens.Kill(zoomTween_);
  Camera2D* camera = _camera;
  const float from = camera->orthographicSize;
  const float to = _initialCameraOrthoSize;
  zoomTween_ = tweens
                   .Start(&zoomTween_, kResetDuration,
                          [camera, from, to](float k) { camera->orthographicSize = Toward(from, to, k); })
                   .SetRealTime();
  TweenPosition(_initialCameraPosition, kResetDuration, true);
  TweenGradientScale(_initialCameraOrthoSize, kResetDuration, Ease::Linear, true);
}

// Scales the pan bounds by the largest zoom factor and returns corner and extent: x bounds of -4
// to 4 with a factor of 2 give a left edge of -8 and a width of 16.
Rect GameViewController::GetBounds() const {
  const float k = _cameraBoundsZoom.y;
  const float minX = _cameraBoundsX.x * k;
  const float minY = _cameraBoundsY.x * k;
  return {minX, minY, _cameraBoundsX.y * k - minX, _cameraBoundsY.y * k - minY};
}

void GameViewController::PlayStartDayAnimation() {
  if (_backgroundController != nullptr) _backgroundController->PlayStartDayAnimation();
  if (_weatherController != nullptr) _weatherController->SetupNewDayWeather();
  if (sound_ != nullptr) sound_->SetDay(kDayNightSoundDuration);
}

void GameViewController::PlayEndDayAnimation() {
  if (_backgroundController != nullptr) _backgroundController->PlayEndDayAnimation();
  if (_weatherController != nullptr) _weatherController->SetupNewNightWeather();
  if (sound_ != nullptr) sound_->SetNight(kDayNightSoundDuration);
}

// The counterpart of PlayEndDayAnimation without the transition: the background jumps to night and
// the sound change gets a duration of 0.
void GameViewController::SetEndOfDay() {
  if (_backgroundController != nullptr) _backgroundController->SetEndOfDay();
  if (_weatherController != nullptr) _weatherController->SetupNewNightWeather();
  if (sound_ != nullptr) sound_->SetNight(0.0f);
}

void GameViewController::StopAnySounds() {
  if (_weatherController != nullptr) _weatherController->StopAnySounds();
}

}  // namespace qm
