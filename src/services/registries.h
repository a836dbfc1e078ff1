#pragma once
// The two process-wide registries filled once at start-up: the persistent service objects of
// the global controllers, and the read-only configuration assets.
#include "config/catalogue.h"
#include "config/configs.h"

namespace qm {

class SceneTransitionUIController;
class CutsceneManager;
class SoundManager;
class StoreManager;
class LeaderboardManager;
class AchievementManager;
class NotificationManager;
class AchievementsSO;
class TemplateLibrary;
class SpriteLibrary;
struct AudioLibrary;
class CutsceneLibrary;
class SentenceLibrary;

// The service objects of the global controllers; filled by the loading screen. The registry
// does not own them.
class PersistenceManager {
 public:
  static inline SceneTransitionUIController* SceneTransition = nullptr;
  static inline SoundManager* Sound = nullptr;
  static inline StoreManager* Store = nullptr;
  static inline LeaderboardManager* Leaderboards = nullptr;
  static inline AchievementManager* Achievements = nullptr;
  static inline NotificationManager* Notifications = nullptr;
  // The won and lost cutscenes' rotation, one for the process (set by the game at start-up).
  static inline CutsceneManager* Cutscenes = nullptr;

  static void Clear() {
    SceneTransition = nullptr;
    Sound = nullptr;
    Store = nullptr;
    Leaderboards = nullptr;
    Achievements = nullptr;
    Notifications = nullptr;
    Cutscenes = nullptr;
  }
};

// The configuration assets, published once by the start-up code; not owned.
class ConfigAssetsManager {
 public:
  static inline const SettingsSO* Settings = nullptr;
  static inline const MapEntryConfigLibrarySO* MapEntryConfigLibrary = nullptr;
  static inline const TemplateLibrary* Templates = nullptr;
  static inline const SpriteLibrary* Sprites = nullptr;
  static inline AudioLibrary* Audio = nullptr;
  static inline CutsceneLibrary* Cutscenes = nullptr;
  static inline SentenceLibrary* Sentences = nullptr;
  static inline const AchievementsSO* Achievements = nullptr;

  static void Clear() {
    Settings = nullptr;
    MapEntryConfigLibrary = nullptr;
    Templates = nullptr;
    Sprites = nullptr;
    Audio = nullptr;
    Cutscenes = nullptr;
    Sentences = nullptr;
    Achievements = nullptr;
  }
};

}  // namespace qm
