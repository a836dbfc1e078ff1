#pragma once
// The achievements' store identifiers (AchievementsSO) and AchievementManager, which unlocks them
// on the store.

#include <optional>
#include <string>
#include <vector>

#include "config/enums.h"
#include "engine/runtime/event.h"
#include "simulation/interfaces.h"

namespace qm {

class StoreManager;

// One achievement's identifier on each store.
struct AchievementConfig {
  AchievementEnum Achievement = AchievementEnum::None;
  std::string SteamID;
  std::string AppStoreID;
  std::string GooglePlayID;
  std::string XboxLiveID;
  std::string MacAppStoreID;
};

// The achievements' store identifiers, at most one entry per achievement.
class AchievementsSO {
 public:
  std::vector<AchievementConfig> _achievements;
  const AchievementConfig* GetAchievementConfig(AchievementEnum achievement) const;
};

// Unlocks achievements on the store, only when it offers them and the player is signed in.
// Without a store binding the store offers none, so every call returns at once.
class AchievementManager : public IAchievementService {
 public:
  explicit AchievementManager(StoreManager& store) : _store(store) {}

  void Init();
  bool IsAuthenticated() const { return _isAuthenticated; }
  void CompleteAchievement(AchievementEnum achievement) override;
  void ReportProgress(AchievementEnum achievement, double progress);
  // The current store's identifier, from ConfigAssetsManager::Achievements.
  std::optional<std::string> GetAchievementID(AchievementEnum achievement) const;
  void DisplayNativeUI();
  void CheckForAlreadyCompletedAchievements() {}

 private:
  StoreManager& _store;
  bool _isAuthenticated = false;
  Subscription _authenticateSubscription;
};

}  // namespace qm
