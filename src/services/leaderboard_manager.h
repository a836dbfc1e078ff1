#pragma once
// Leaderboards: their store identities (LeaderboardSO), the handle of a request in flight
// (LeaderboardRequest), and LeaderboardManager, which reports scores and loads rankings through
// the installed store binding (leaderboard_store.h).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "config/configs.h"
#include "engine/runtime/event.h"
#include "engine/runtime/sequence.h"
#include "services/leaderboard_store.h"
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

  // The identifier on one store; empty when there is none (or for LeaderboardStoreKind::None).
  const std::string& IDOn(LeaderboardStoreKind kind) const;
  // Whether it can be used on the current store: a binding is installed, offers leaderboards
  // and this leaderboard has an identifier there. Never on the shipped build.
  bool HasLeaderboard() const;

  // The binding in use, published by LeaderboardManager::SetStore; none on the shipped build.
  static inline const ILeaderboardStore* CurrentStore = nullptr;
};

// A leaderboard request: a copyable handle on its answer, which arrives on the main thread.
//
//   LeaderboardRequest request = leaderboards.LoadScores(lb, LeaderboardUserScope::Global, 3, true);
//   co_await request.Wait();
//   if (request.Result().IsSuccessful) ...
class LeaderboardRequest {
 public:
  // A request still waiting for its answer.
  LeaderboardRequest();
  static LeaderboardRequest Completed(LeaderboardResult result);

  bool IsDone() const;
  // The answer once done; before that, an unsuccessful result without scores or error.
  const LeaderboardResult& Result() const;
  // A timed sequence that ends once the answer is in (at once when it already is).
  Sequence Wait() const;

  // What answers the request; the first answer counts and later ones are ignored.
  ILeaderboardStore::Completion Completer() const;
  void Complete(LeaderboardResult result) const;

 private:
  struct State {
    std::optional<LeaderboardResult> result;
  };
  static Sequence WaitFor(std::shared_ptr<const State> state);
  std::shared_ptr<State> state_;
};

// Reports scores and loads rankings. Without a store binding every request is answered at once
// and unsuccessfully: "NOT_ACCESSIBLE" before sign-in, "Store not supported" after. With one,
// requests go to the store and are answered when it answers.
class LeaderboardManager : public ILeaderboardService, public ILeaderboardDirectory {
 public:
  explicit LeaderboardManager(StoreManager& store) : _store(store) {}
  ~LeaderboardManager() override;
  LeaderboardManager(const LeaderboardManager&) = delete;
  LeaderboardManager& operator=(const LeaderboardManager&) = delete;

  void Init();
  bool IsAuthenticated() const { return _isAuthenticated; }
  bool IsAccessible(const LeaderboardSO* leaderboard) const;
  std::optional<std::string> GetLeaderboardID(const LeaderboardSO* leaderboard) const;

  LeaderboardRequest ReportScore(int32_t score, const LeaderboardSO* leaderboard);
  LeaderboardRequest LoadScores(const LeaderboardSO* leaderboard, LeaderboardUserScope userScope, int32_t maxNbScores,
                                bool loadAvatar);
  // The signed-in player's own entry: the first of the result's scores, when there is one.
  LeaderboardRequest LoadUserScore(const LeaderboardSO* leaderboard, bool loadAvatar);

  // Installs the store binding (nullptr: none) and publishes it, with this manager as the
  // milestones' leaderboard directory. The binding must outlive the manager or be removed first.
  void SetStore(ILeaderboardStore* store);
  ILeaderboardStore* Store() const { return _leaderboardStore; }

  // The leaderboards map milestones name; used to resolve the names the day loop reports to.
  void SetLeaderboards(std::vector<LeaderboardSO> leaderboards) { _leaderboards = std::move(leaderboards); }
  const LeaderboardSO* FindLeaderboard(const std::string& name) const;
  // The day loop's report, by leaderboard name; the answer is not awaited.
  void ReportScore(int32_t score, const std::string& leaderboard) override;
  // Whether the named leaderboard is known and usable on the current store.
  bool IsLeaderboardUsable(const std::string& name) const override;

 private:
  StoreManager& _store;
  bool _isAuthenticated = false;
  Subscription _authenticateSubscription;
  std::vector<LeaderboardSO> _leaderboards;
  ILeaderboardStore* _leaderboardStore = nullptr;
};

}  // namespace qm
