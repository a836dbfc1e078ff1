#pragma once
// Leaderboards: their store identities (LeaderboardSO), the results of requests, and
// LeaderboardManager, which reports scores and loads rankings.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/runtime/event.h"
#include "simulation/interfaces.h"

namespace qm {

class StoreManager;

// One leaderboard's identity on each store; `Name` is how map milestones refer to it.
struct LeaderboardSO {
  std::string Name;
  std::string SteamID;
  std::string AppStoreID;
  std::string GooglePlayID;
  std::string XboxLiveID;
  std::string MacAppStoreID;
  std::string SwitchID;
  // Whether it can be used on the current store: never without a store binding.
  bool HasLeaderboard() const { return false; }
};

enum class LeaderboardUserScope : int32_t { Global = 0, Friends = 1, Self = 2 };

struct LeaderboardScoreEntry {
  int32_t Rank = 0;
  std::string UserId;
  std::string UserName;
  std::optional<std::vector<uint8_t>> UserImage;  // the avatar, when avatars were loaded
  int32_t Score = 0;
};

// The outcome of every leaderboard request. A non-empty error is logged as a warning.
class LeaderboardResult {
 public:
  LeaderboardResult(bool isSuccessful, std::optional<std::vector<LeaderboardScoreEntry>> scores,
                    std::optional<std::string> error);

  bool IsSuccessful;
  std::optional<std::vector<LeaderboardScoreEntry>> Scores;  // best rank first; absent when unsuccessful
  std::optional<std::string> Error;                          // absent on success
};

// Reports scores and loads rankings. Requests complete at once: without a store binding,
// every one is unsuccessful ("NOT_ACCESSIBLE" before sign-in, "Store not supported" after).
class LeaderboardManager : public ILeaderboardService {
 public:
  explicit LeaderboardManager(StoreManager& store) : _store(store) {}

  void Init();
  bool IsAuthenticated() const { return _isAuthenticated; }
  bool IsAccessible(const LeaderboardSO* leaderboard) const;
  std::optional<std::string> GetLeaderboardID(const LeaderboardSO* leaderboard) const;

  LeaderboardResult ReportScore(int32_t score, const LeaderboardSO* leaderboard);
  LeaderboardResult LoadScores(const LeaderboardSO* leaderboard, LeaderboardUserScope userScope, int32_t maxNbScores,
                               bool loadAvatar);
  LeaderboardResult LoadUserScore(const LeaderboardSO* leaderboard, bool loadAvatar);

  // The leaderboards map milestones name; used to resolve the names the day loop reports to.
  void SetLeaderboards(std::vector<LeaderboardSO> leaderboards) { _leaderboards = std::move(leaderboards); }
  const LeaderboardSO* FindLeaderboard(const std::string& name) const;
  // The day loop's report, by leaderboard name; the result is not awaited.
  void ReportScore(int32_t score, const std::string& leaderboard) override;

 private:
  StoreManager& _store;
  bool _isAuthenticated = false;
  Subscription _authenticateSubscription;
  std::vector<LeaderboardSO> _leaderboards;
};

}  // namespace qm
