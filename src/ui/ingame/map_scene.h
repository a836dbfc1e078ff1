#pragma once

// A playable map scene: the day simulation of the scene file, its view (camera, day and night,
// the map's renderers), the shop and influencer browsers, the taps' interactable areas, the
// in-game canvas with its panels, the event system and the GameUIController that conducts it all.

#include <functional>
#include <string>

#include "config/map_scene_data.h"
#include "engine/draw/render.h"
#include "engine/input/pointer.h"
#include "engine/runtime/scene.h"
#include "presentation/map_presentation.h"
#include "presentation/map_view.h"
#include "simulation/interfaces.h"
#include "simulation/scene_builder.h"

namespace qm {

class UserDataManager;
class SoundManager;
class SentenceLibrary;
class CutsceneManager;
class SequenceLibrary;
class Localisation;
class GameUIController;
class GameViewController;
class MapUICanvasController;
class EventSystem;

// What a map scene is built with. The scene keeps its own copy of `services`, so the context
// itself need not outlive the call; the objects it points to must outlive the scene.
struct PlayableMapContext {
  // The simulation's services. Required: settings, catalogue, shopConfigs, influencerConfigs and
  // userData. achievements and leaderboards may be null; sound null takes the sound below;
  // inputDevices and vibration null use the input map of InputControlsHelper.
  GameServices services;
  UserDataManager* userData = nullptr;         // the facade behind services.userData: quitting, next milestone
  SoundManager* sound = nullptr;               // null: PersistenceManager::Sound
  SentenceLibrary* sentences = nullptr;        // null: ConfigAssetsManager::Sentences
  CutsceneManager* cutscenes = nullptr;        // the won and lost cutscenes; null: PersistenceManager::Cutscenes
  const SequenceLibrary* sequences = nullptr;  // the panels' show animations; none: they show at once
  const Localisation* localisation = nullptr;
  RenderSettings* render = nullptr;       // required: the camera the view drives, the canvas scaler
  const PointerState* pointer = nullptr;  // the frame's pointer, filled before the frame's updates
  std::function<bool()> escapePressed;    // the Escape key went down this frame
  const AppEvents* appEvents = nullptr;   // the frame's application events (focus loss pauses)
  // Starts a scene transition; null: PersistenceManager::SceneTransition.
  std::function<void(const std::string& sceneName)> transitionToScene;
  // The scene file's view and decor (ReadMapPresentation of the same scene file).
  MapPresentation presentation;
};

struct BuiltPlayableMap {
  BuiltMapScene map;
  GameUIController* ui = nullptr;
  GameViewController* view = nullptr;
  MapView mapView;
  MapUICanvasController* canvas = nullptr;
  EventSystem* events = nullptr;
};

// Names of the interactable areas put on the map's elements for the taps.
namespace map_scene_names {
inline constexpr std::string_view kEventSystem = "EventSystem";
inline constexpr std::string_view kServices = "MapServices";
inline constexpr std::string_view kEmitterVisual = "EmitterVisual";
}  // namespace map_scene_names

// Builds everything into `scene`. The root ("GameRoot") carries the GameController, the
// GameUIController and the GameViewController; the game starts (InitGame) at the first frame.
BuiltPlayableMap BuildPlayableMapScene(Scene& scene, const MapSceneData& data, const PlayableMapContext& context);

}  // namespace qm
