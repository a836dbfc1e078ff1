// LeaderboardManager: leaderboard identifiers, and score reports and loads, which are unsuccessful
// without a store binding.

#include "services/leaderboard_manager.h"

#include "engine/runtime/log.h"
#include "services/store_manager.h"

namespace qm {

LeaderboardResult::LeaderboardResult(bool isSuccessful, std::optional<std::vector<LeaderboardScoreEntry>> scores,
                                     std::optional<std::string> error)
    : IsSuccessful(isSuccessful), Scores(std::move(scores)), Error(std::move(error)) {
  if (Error && !Error->empty()) DebugHelper::LogWarning(*Error);
}

namespace {
LeaderboardResult Unsuccessful(std::string error) { return LeaderboardResult(false, std::nullopt, std::move(error)); }
}  // namespace

void LeaderboardManager::Init() {
  _isAuthenticated = _store.IsAuthenticated();
  _authenticateSubscription = _store.OnAuthenticateEvent.Subscribe([this](bool success) {
    DebugHelper::Log(std::string("(LeaderboardManager) received StoreManager_OnAuthenticateEvent : ") +
                     (success ? "True" : "False"));
    _isAuthenticated = success;
  });
}

bool LeaderboardManager::IsAccessible(const LeaderboardSO* /*leaderboard*/) const { return _store.IsAuthenticated(); }

std::optional<std::string> LeaderboardManager::GetLeaderboardID(const LeaderboardSO* leaderboard) const {
  if (leaderboard != nullptr) DebugHelper::LogError("(LeaderboardManager) GetLeaderboardID unknown store");
  return std::nullopt;
}

LeaderboardResult LeaderboardManager::ReportScore(int32_t score, const LeaderboardSO* leaderboard) {
  const auto id = GetLeaderboardID(leaderboard);
  DebugHelper::Log("Reporting a score of " + std::to_string(score) + " in leaderboard id " + id.value_or(""));
  if (!IsAccessible(leaderboard)) return Unsuccessful("NOT_ACCESSIBLE");
  return Unsuccessful("Store not supported");
}

LeaderboardResult LeaderboardManager::LoadScores(const LeaderboardSO* leaderboard, LeaderboardUserScope /*userScope*/,
                                                 int32_t /*maxNbScores*/, bool /*loadAvatar*/) {
  if (!IsAccessible(leaderboard)) return Unsuccessful("NOT_ACCESSIBLE");
  (void)GetLeaderboardID(leaderboard);
  return Unsuccessful("Store not supported");
}

LeaderboardResult LeaderboardManager::LoadUserScore(const LeaderboardSO* leaderboard, bool loadAvatar) {
  return LoadScores(leaderboard, LeaderboardUserScope::Self, 1, loadAvatar);
}

const LeaderboardSO* LeaderboardManager::FindLeaderboard(const std::string& name) const {
  for (const auto& l : _leaderboards) {
    if (l.Name == name) return &l;
  }
  return nullptr;
}

void LeaderboardManager::ReportScore(int32_t score, const std::string& leaderboard) {
  (void)ReportScore(score, FindLeaderboard(leaderboard));
}

}  // namespace qm
