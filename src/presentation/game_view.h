#pragma once

// The map's camera and its day and night.
//
// GameViewController sits on the map scene's root next to the GameController and implements
// the view the day loop talks to: it fits the camera to narrow screens, zooms in when the map
// is set up, pans and zooms within the scene's bounds, and resets. GameViewBackgroundController,
// on the same object, turns the map from night to day and back: it tints the map picture, the
// pads and the buildings through a bright colour into the day or night colour, moves the
// ground gradient between its day and night colours, and switches the day-only and night-only
// particle effects.

#include <functional>
#include <string_view>
#include <vector>

#include "config/configs.h"
#include "engine/draw/render.h"
#include "engine/runtime/scene.h"
#include "engine/runtime/tween.h"
#include "presentation/map_presentation.h"
#include "simulation/interfaces.h"

namespace qm {

class SoundManager;

// A particle effect of the map that follows day and night.
class IParticleEffect {
 public:
  virtual ~IParticleEffect() = default;
  virtual void Play() = 0;
  virtual void Stop() = 0;
  virtual bool IsPlaying() const = 0;
  virtual Color StartColor() const = 0;
  virtual void SetStartColor(Color color) = 0;
};

// What the view tells the weather on the same object (found there when the view awakes).
class IGameViewWeather {
 public:
  virtual ~IGameViewWeather() = default;
  virtual void SetupNewDayWeather() = 0;
  virtual void SetupNewNightWeather() = 0;
  virtual void StopAnySounds() = 0;
};

// Name of the gradient's float parameter: 0 by day, 1 by night.
inline constexpr std::string_view kGradientPercentParam = "_Percent";

// The ground behind the map: a vertical gradient between its day colours ("_Percent" 0) and
// its night colours (1). Its object's scale is that of a sprite of 0.02 x 0.02 units, so that
// a scale of (size x 100 x aspect, size x 100) covers a view of orthographic size `size`; it
// stays centred on the camera it follows.
class SkyGradientRenderer : public Renderer {
 public:
  Color dayTop, dayBottom, nightTop, nightBottom;
  DrawableParams params;
  const Camera2D* follow = nullptr;

  SkyGradientRenderer();
  float Percent() const { return params.Get(kGradientPercentParam); }
  void Draw(DrawList& list, const RenderContext& context) override;
};

// The tint of a renderer ("_Tint") is the red, green and blue of its colour; its alpha is left
// to whoever fades it.
Color TintOf(const Renderer& renderer);
void SetTint(Renderer& renderer, Color tint);

class GameViewBackgroundController : public Component {
 public:
  explicit GameViewBackgroundController(const SettingsSO& settings) : settings_(&settings) {}
  void Awake() override;
  void OnDestroy() override;

  void PlayStartDayAnimation();
  void PlayEndDayAnimation();
  void SetEndOfDay();
  SceneObject* GradientBackgroundTransform() const;

  // Parts given after the object became active: they take the current resting tint (or
  // percentage) at once.
  void AddRendererToTint(Renderer& renderer);
  void SetMapSpriteRenderer(Renderer& renderer);

  // Authored parts: set them before the object first becomes active (renderers given later
  // through AddRendererToTint).
  Renderer* _mapSpriteRenderer = nullptr;
  SkyGradientRenderer* _gradientSpriteRenderer = nullptr;
  Color _backgroundDayColor{1.0f, 1.0f, 1.0f, 1.0f};
  Color _backgroundBrightColor{1.0f, 1.0f, 1.0f, 1.0f};
  Color _backgroundNightColor{0.0f, 0.0f, 1.0f, 1.0f};
  std::vector<Renderer*> _spriteRenderersToTintAtNight;
  std::vector<SceneObject*> _parentMeshRenderersToTintAtNight;
  std::vector<IParticleEffect*> _particleSystemsToTintAtNight;
  std::vector<IParticleEffect*> _psDayOnly;
  std::vector<IParticleEffect*> _psNightOnly;

  const std::vector<Renderer*>& AllSpriteRenderers() const { return _allSpriteRenderers; }
  const std::vector<Renderer*>& AllMeshRenderers() const { return _allMeshRenderers; }
  float GradientPercent() const;

 private:
  // Tints every renderer towards `bright` over `toBright`, then towards `rest` over `toRest`.
  void AnimateTints(Color bright, float toBright, Color rest, float toRest);
  void AnimateDayOrNight(bool toDay);
  void AnimateGradient(float to, float duration, float delay);
  void ForEachTinted(const std::function<void(Renderer&)>& f) const;
  float* PercentSlot() const;

  const SettingsSO* settings_;
  std::vector<Renderer*> _allSpriteRenderers;
  std::vector<Renderer*> _allMeshRenderers;
  bool hasRestingTint_ = false;
  Color restingTint_;
};

class GameViewController : public Component, public IGameView {
 public:
  // Drives `render`'s camera; the viewport gives the screen's shape. `sound` may be null.
  GameViewController(RenderSettings& render, const SettingsSO& settings, SoundManager* sound, MapViewData view);
  void Awake() override;
  void OnDestroy() override;

  void SetEndOfDay() override;
  Sequence SetupGame() override;
  void PlayStartDayAnimation() override;
  void PlayEndDayAnimation() override;
  void ZoomCamera(float offset, float speed) override;
  bool PanCamera(Vec3 offsetPosition, float speed) override;
  void RepanCameraInsideBounds() override;
  void StopAnySounds() override;
  void ResetCamera() override;

  // The largest area the view can show: x = lowest x, y = lowest y, w and h its size (the
  // bounds multiplied by the highest zoom factor). The weather spreads over it.
  Rect GetBounds() const;

  float InitialCameraOrthoSize() const { return _initialCameraOrthoSize; }
  Vec2 InitialCameraPosition() const { return _initialCameraPosition; }
  float MinZoom() const { return _minZoom; }
  float MaxZoom() const { return _maxZoom; }
  const Camera2D& camera() const { return *_camera; }
  GameViewBackgroundController* Background() const { return _backgroundController; }

  Vec2 _cameraBoundsX{-1.0f, 1.0f};
  Vec2 _cameraBoundsY{-1.0f, 1.0f};
  Vec2 _cameraBoundsZoom{0.75f, 5.0f};
  float _cameraInitialZoomPercent = 1.25f;

 private:
  float Aspect() const;
  // The gradient's scale for an orthographic size.
  Vec3 GradientScaleFor(float size) const;
  void TweenGradientScale(float size, float duration, Ease ease, bool realTime);
  void TweenPosition(Vec2 to, float duration, bool realTime);
  void KillCameraTweens();

  RenderSettings* render_;
  Camera2D* _camera;
  const SettingsSO* settings_;
  SoundManager* sound_;
  MapViewData view_;
  GameViewBackgroundController* _backgroundController = nullptr;
  IGameViewWeather* _weatherController = nullptr;
  float _initialCameraOrthoSize = 5.0f;
  Vec2 _initialCameraPosition;
  float _minZoom = 0.0f;
  float _maxZoom = 0.0f;
  TweenId zoomTween_;
  // Pans are relative and add up; these are their tween targets.
  char panTarget_ = 0;
  char positionTarget_ = 0;
  char gradientTarget_ = 0;
};

}  // namespace qm
