#pragma once
// StoreManager, the platform store.

#include <cstdint>
#include <functional>
#include <string>

#include "engine/runtime/event.h"

namespace qm {

// The platform store: sign-in state, store pages and links. This build binds no store:
// sign-in is local and immediate and the store offers neither achievements nor leaderboards.
class StoreManager {
 public:
  StoreManager() = default;
  // Asks the application to quit (through QuitApplication, when set).
  ~StoreManager();
  StoreManager(const StoreManager&) = delete;
  StoreManager& operator=(const StoreManager&) = delete;

  void Init();
  void TryAuthenticate();
  void Exit() { _isAuthenticated = false; }
  bool IsAuthenticated() const { return _isAuthenticated; }
  // What a store binding calls with the sign-in outcome.
  void RaiseOnAuthenticateEvent(bool success);

  bool HasAchievements() const { return false; }
  bool HasLeaderboards() const { return false; }

  void OpenURL(const std::string& url);
  // Not on Steam: opens `urlIfNotSteam`.
  void OpenProduct(uint32_t steamAppId, const std::string& urlIfNotSteam);
  void UpdateStat(const std::string& /*id*/, int32_t /*value*/) {}
  void SetRichPresence(const std::string& /*key*/, const std::string& /*value*/) {}
  void ClearRichPresence() {}

  Event<bool> OnAuthenticateEvent;
  // The platform's browser and the application's quit request; nothing happens while unset.
  std::function<void(const std::string&)> UrlOpener;
  std::function<void()> QuitApplication;

 private:
  bool _isAuthenticated = false;
};

}  // namespace qm
