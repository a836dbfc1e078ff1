// StoreManager: sign-in, the authentication event and opening links, with no store bound.

#include "services/store_manager.h"

#include "engine/runtime/log.h"

namespace qm {

StoreManager::~StoreManager() {
  if (QuitApplication) QuitApplication();
}

void StoreManager::Init() {
  DebugHelper::Log("StoreManager init", true);
  if (_isAuthenticated) {
    DebugHelper::LogWarning("(StoreManager) Already authenticated");
    return;
  }
  TryAuthenticate();
}

void StoreManager::TryAuthenticate() {
  DebugHelper::Log("StoreManager TryAuthenticate", true);
  _isAuthenticated = true;  // local sign-in: immediate, no event
}

void StoreManager::RaiseOnAuthenticateEvent(bool success) {
  _isAuthenticated = success;
  OnAuthenticateEvent.Raise(success);
}

void StoreManager::OpenURL(const std::string& url) {
  if (UrlOpener) UrlOpener(url);
}

void StoreManager::OpenProduct(uint32_t /*steamAppId*/, const std::string& urlIfNotSteam) { OpenURL(urlIfNotSteam); }

}  // namespace qm
