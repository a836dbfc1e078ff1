#pragma once
// MenusContext: what the screens around the maps (intro, language selection, credits, menu, map
// entry scene) are built from. The game fills it once at start-up; tests fill what they use.
// Null members fall back to the process-wide registries where there is one.

#include <functional>
#include <string>
#include <string_view>

#include "engine/draw/render.h"
#include "engine/input/pointer.h"
#include "ui/kit/panel_kit.h"

namespace qm {

class AchievementManager;
class LeaderboardManager;
class Localisation;
class MapEntryConfigLibrarySO;
class NotificationManager;
class Preferences;
class StoreManager;
class UserDataManager;

struct MenusContext {
  // Settings, sound service, texts and authored sequences, as every panel reads them.
  PanelContext panels;
  RenderSettings* render = nullptr;                    // required: the canvas scaler and safe area
  const PointerState* pointer = nullptr;               // the frame's pointer (none: no pointer input)
  UserDataManager* userData = nullptr;                 // required: the session and the game data
  const MapEntryConfigLibrarySO* catalogue = nullptr;  // required: the map entries and the calendar
  Localisation* localisation = nullptr;                // the language selection changes its current language
  StoreManager* store = nullptr;
  AchievementManager* achievements = nullptr;
  LeaderboardManager* leaderboards = nullptr;
  NotificationManager* notifications = nullptr;
  // Starts a scene transition; none: PersistenceManager::SceneTransition's TransitionToScene.
  std::function<void(const std::string& sceneName)> transitionToScene;
  // Whether a key (SDL's key name, "Escape") was released this frame.
  std::function<bool(std::string_view key)> keyReleased;
  // Asks the application to quit.
  std::function<void()> quit;
  // The screen's resolution in pixels, and the switch between full screen (at that resolution)
  // and a window of the given size; none: the full-screen button does nothing.
  std::function<std::pair<int, int>()> screenResolution;
  std::function<void(bool fullscreen, int width, int height)> setFullscreen;
  bool isDesktop = true;  // the full-screen and quit buttons exist only there
  std::string version;    // the application's version, as the credits show it
  // The preferences store, where the menu keeps "IsFullscreen"; none: the switch is not stored.
  Preferences* preferences = nullptr;
};

}  // namespace qm
