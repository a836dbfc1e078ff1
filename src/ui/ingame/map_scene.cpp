// BuildPlayableMapScene: the map's simulation, view, browsers, tap areas, canvas, event system and
// GameUIController put together into a playable scene, with the services they keep while it lives.

#include "ui/ingame/map_scene.h"

#include <algorithm>
#include <limits>

#include "engine/runtime/engine.h"
#include "engine/runtime/localisation.h"
#include "engine/runtime/physics.h"
#include "engine/ui/ui.h"
#include "input/input_controls_helper.h"
#include "persistence/user_data.h"
#include "presentation/game_view.h"
#include "presentation/sound_manager.h"
#include "services/registries.h"
#include "simulation/emitter.h"
#include "simulation/game_controller.h"
#include "simulation/influencer.h"
#include "simulation/shop.h"
#include "ui/ingame/game_ui_controller.h"
#include "ui/ingame/influencer_browser.h"
#include "ui/ingame/manage_input.h"
#include "ui/ingame/map_ui_canvas.h"
#include "ui/ingame/navigation.h"
#include "ui/ingame/shop_browser.h"
#include "ui/ingame/soluce_page.h"

namespace qm {

namespace {

// Radii of the tap areas of the map's elements (world units), a little wider than their pads.
constexpr float kShopAreaRadius = 0.62f;
constexpr float kInfluencerAreaRadius = 0.56f;
constexpr float kEmitterAreaRadius = 0.52f;

// The last active controller, as the selection highlights of the map's elements read it.
class ControllerInputDevices final : public IInputDevices {
 public:
  // Keyboard gives true here and false in LastActiveIsController, Joystick gives true in both, and
  // every other type gives false in both. The type is read at each call, so the answer follows a
  // change of device without a notification.
  bool LastActiveIsKeyboardOrController() const override {
    const ControllerType type = InputControlsHelper::GetControllerType();
    return type == ControllerType::Keyboard || type == ControllerType::Joystick;
  }
  bool LastActiveIsController() const override {
    return InputControlsHelper::GetControllerType() == ControllerType::Joystick;
  }
};

// Rumble on every game controller that can, through the input map.
class ControllerVibration final : public IVibration {
 public:
  // Holds no state of its own: the level and duration go straight to the static helper, so one
  // instance per scene is enough.
  void VibrateAll(float motorLevel, float duration) override {
    InputControlsHelper::SetVibration(motorLevel, duration);
  }
};

// Keeps what the scene's objects point to for as long as the scene lives.
class MapServicesHolder final : public Component {
 public:
  // This copy is what the simulation, the canvas and the browsers are given. Its inputDevices and
  // vibration may point to the two members below, so the holder must stay at the same address
  // while the scene runs.
  GameServices services;
  BrowserContext browsers;
  ControllerInputDevices inputDevices;
  ControllerVibration vibration;
};

Rect MapBoundsOf(const MapSceneData& data) { return MapSceneExtent(data, 1.0f); }

// Adds a child of `holder` with a circle collider, so the area belongs to the element and goes
// with it. The child's name is what tells a shop's area from an influencer's or an emitter's; the
// layer is the same for all three.
void AddArea(SceneObject& holder, std::string_view name, float radius) {
  SceneObject& area = holder.CreateChild(std::string(name));
  auto& collider = area.Add<CircleCollider2D>();
  collider.radius = radius;
  collider.layer = std::string(map_input_names::kDefaultLayer);
}

}  // namespace

// The order matters: the services holder comes first because later parts keep pointers into it,
// then the event system, then the canvas, which the GameUIController needs at construction, then
// the map itself, and last the view and tap areas, which need the finished map.
BuiltPlayableMap BuildPlayableMapScene(Scene& scene, const MapSceneData& data, const PlayableMapContext& context) {
  BuiltPlayableMap built;
  // Explicit pointers win over the global ones. This `sound` goes to the browsers, the canvas, the
  // interface and the view; the simulation takes it only when context.services.sound is null, so
  // the two can differ.
  SoundManager* sound = context.sound != nullptr ? context.sound : PersistenceManager::Sound;
  SentenceLibrary* sentences = context.sentences != nullptr ? context.sentences : ConfigAssetsManager::Sentences;
  const Localisation* localisation = context.localisation;

  auto& holder = scene.CreateObject(std::string(map_scene_names::kServices)).Add<MapServicesHolder>();
  holder.services = context.services;
  // Fallbacks are filled in on the holder's copy, never in the caller's context, and they point to
  // the holder's own members rather than to locals that would die with this call.
  if (holder.services.inputDevices == nullptr) holder.services.inputDevices = &holder.inputDevices;
  if (holder.services.vibration == nullptr) holder.services.vibration = &holder.vibration;
  if (holder.services.sound == nullptr) holder.services.sound = sound;
  holder.browsers.settings = holder.services.settings;
  holder.browsers.sound = sound;
  if (localisation != nullptr) {
    // The lambda keeps the raw pointer, so the localisation must outlive the browsers. Without a
    // localisation `translate` stays empty.
    holder.browsers.translate = [localisation](std::string_view term) { return localisation->Translate(term); };
  }
  holder.browsers.mapBounds = MapBoundsOf(data);
  // From here on use this reference and not context.services, which still lacks the fallbacks set
  // above.
  const GameServices& services = holder.services;

  // The event system first: the canvas's navigation reads its repeat rate when it awakes.
  auto& events =
      scene.CreateObject(std::string(map_scene_names::kEventSystem)).Add<EventSystem>(context.pointer, context.render);
  // A press on the map (outside the canvas) keeps the selection: the map's taps decide what it does.
  events.deselectOnBackgroundPress = false;
  UseGameNavigationInput(events);
  built.events = &events;

  MapCanvasContext canvasContext;
  canvasContext.render = context.render;
  canvasContext.panels.settings = services.settings;
  canvasContext.panels.sound = sound;
  canvasContext.panels.localisation = localisation;
  canvasContext.panels.sequences = context.sequences;
  canvasContext.userData = services.userData;
  canvasContext.catalogue = services.catalogue;
  // Two views of the player's data: services.userData is the interface the simulation reads,
  // context.userData the manager behind it, which the manual and the GameUIController take.
  canvasContext.gameData = context.userData;
  // Captures copies of the panel context and the pointers, not canvasContext itself, so the manual
  // can call this after the local context is gone.
  canvasContext.addSolucePage = [panels = canvasContext.panels, user = services.userData,
                                 catalogue = services.catalogue](SceneObject& area) -> IManualSolucePage* {
    return &SolucePageUIController::Create(area, panels, user, catalogue);
  };
  canvasContext.freeShopTutorial = context.presentation.tutorial.freeShopTutorial;
  MapUICanvasController& canvas = BuildMapUICanvas(scene, canvasContext);
  built.canvas = &canvas;

  GameUIContext uiContext;
  uiContext.settings = services.settings;
  uiContext.catalogue = services.catalogue;
  uiContext.userData = context.userData;
  uiContext.sound = sound;
  uiContext.sentences = sentences;
  uiContext.cutscenes = context.cutscenes != nullptr ? context.cutscenes : PersistenceManager::Cutscenes;
  uiContext.localisation = localisation;
  uiContext.render = context.render;
  uiContext.pointer = context.pointer;
  uiContext.escapePressed = context.escapePressed;
  uiContext.appEvents = context.appEvents;
  uiContext.transitionToScene = context.transitionToScene;

  GameViewSetup viewSetup;
  viewSetup.render = context.render;
  viewSetup.settings = services.settings;
  viewSetup.sound = sound;
  viewSetup.presentation = context.presentation;

  MapSceneHooks hooks;
  // Captures locals by reference, so it may only run inside BuildMapScene below. It fills built.ui
  // and built.view while the map is being built; the assignment to built.map afterwards leaves
  // both untouched.
  hooks.addInterfaceAndView = [&built, &uiContext, &viewSetup, &canvas](SceneObject& root) {
    built.ui = &root.Add<GameUIController>(uiContext, &canvas);
    built.view = &AddGameView(root, viewSetup);
  };
  // The browser hooks capture this pointer into the holder, not a local, so the context they pass
  // on lives as long as the scene.
  const BrowserContext* browserContext = &holder.browsers;
  hooks.addShopBrowser = [browserContext](SceneObject& o) -> IShopBrowser* {
    return &AddShopBrowser(o, *browserContext);
  };
  hooks.addInfluencerBrowser = [browserContext](SceneObject& o) -> IInfluencerBrowser* {
    return &AddInfluencerBrowser(o, *browserContext);
  };
  built.map = BuildMapScene(scene, data, services, hooks);
  built.mapView = AddMapView(built.map, context.presentation);

  // The areas a tap finds the map's elements by.
  if (built.map.game != nullptr) {
    // Shops and influencers are reached through the game and need it to exist; the emitters come
    // from the built map's own list and are handled outside this check.
    for (ShopController* shop : built.map.game->Shops())
      AddArea(shop->object(), map_input_names::kShopArea, kShopAreaRadius);
    for (InfluencerController* influencer : built.map.game->Influencers()) {
      AddArea(influencer->object(), map_input_names::kInfluencerArea, kInfluencerAreaRadius);
    }
  }
  for (WalkerEmitterController* emitter : built.map.emitters) {
    // An emitter gets one more level than the other elements: its area hangs under a named visual
    // child instead of directly under the emitter's object.
    SceneObject& visual = emitter->object().CreateChild(std::string(map_scene_names::kEmitterVisual));
    AddArea(visual, map_input_names::kEmitterArea, kEmitterAreaRadius);
  }
  // The pointers returned refer to components owned by the scene and are valid only while those
  // objects exist.
  return built;
}

}  // namespace qm
