// AchievementManager: store identifiers of the achievements, and unlocking and reporting progress
// when the store offers them.

#include "services/achievement_manager.h"

#include "engine/runtime/log.h"
#include "services/registries.h"
#include "services/store_manager.h"

namespace qm {

// Looks up achievement entries and gates unlocking behind two conditions: the store must offer
// achievements, and the player must be signed in. Completing an achievement is reporting full
// progress, so both requests take the same path. The sign-in state is copied from the store in
// Init and then follows its event, so Init has to run before any progress can pass the second
// gate.
const AchievementConfig* AchievementsSO::GetAchievementConfig(AchievementEnum achievement) const {
  for (const auto& c : _achievements) {
    if (c.Achievement == achievement) return &c;
  }
  return nullptr;
}

void AchievementManager::Init() {
  _isAuthenticated = _store.IsAuthenticated();
  // The state read above covers a sign-in that happened before this call; the event covers later
  // changes, including a failed one, which sets the flag back to false.
  _authenticateSubscription = _store.OnAuthenticateEvent.Subscribe([this](bool success) {
    DebugHelper::Log(std::string("(AchievementManager) received StoreManager_OnAuthenticateEvent : ") +
                     (success ? "True" : "False"));
    _isAuthenticated = success;
    if (!success) DebugHelper::LogWarning("(AchievementManager) on authenticated event received false");
  });
}

void AchievementManager::CompleteAchievement(AchievementEnum achievement) {
  if (!_store.HasAchievements()) return;
  DebugHelper::Log("(AchievementManager) CompleteAchievement " + std::string(EnumName(achievement)));
  ReportProgress(achievement, 100.0);
}

// Checks the store again because it can be called directly, not just through CompleteAchievement.
void AchievementManager::ReportProgress(AchievementEnum achievement, double /*progress*/) {
  if (!_store.HasAchievements()) return;
  DebugHelper::Log("(AchievementManager) ReportProgress " + std::string(EnumName(achievement)));
  if (!_isAuthenticated) {
    DebugHelper::LogWarning("(AchievementManager) ReportProgress: User is not authenticated");
    return;
  }
  (void)GetAchievementID(achievement);  // no store binding to send the progress to
}

// The result is nullopt in every case; an achievement that has an entry also logs an error, while
// a null asset or an absent entry stays silent.
std::optional<std::string> AchievementManager::GetAchievementID(AchievementEnum achievement) const {
  const AchievementsSO* achievements = ConfigAssetsManager::Achievements;
  if (achievements != nullptr && achievements->GetAchievementConfig(achievement) != nullptr) {
    DebugHelper::LogError("(AchievementManager) GetAchievementID unknown store");
  }
  return std::nullopt;
}

void AchievementManager::DisplayNativeUI() {
  if (!_store.HasAchievements()) return;
  DebugHelper::Log("(AchievementManager) DisplayNativeUI");
  DebugHelper::LogWarning("(AchievementManager) Can't display native UI on this platform");
}

}  // namespace qm
