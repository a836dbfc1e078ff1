#pragma once
// The leaderboard records every request answers with (LeaderboardScoreEntry, LeaderboardResult),
// and ILeaderboardStore, the binding to a platform store's leaderboard service that
// LeaderboardManager submits scores to and loads rankings from. The shipped build installs no
// binding; a store port, or a test, installs one with LeaderboardManager::SetStore.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qm {

enum class LeaderboardUserScope : int32_t { Global = 0, Friends = 1, Self = 2 };

struct LeaderboardScoreEntry {
  int32_t Rank = 0;
  std::string UserId;
  std::string UserName;
  std::optional<std::vector<uint8_t>> UserImage;  // the avatar's encoded image, when avatars were loaded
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

// The stores a LeaderboardSO carries an identifier for.
enum class LeaderboardStoreKind : int32_t { None, Steam, AppStore, GooglePlay, XboxLive, MacAppStore, Switch };

// A platform store's leaderboard service. Every call answers exactly once through `done`, on the
// main thread (from the frame loop, or at once inside the call); an answer after the first is
// ignored. Identifiers are the store's own, taken from the LeaderboardSO field of Kind().
class ILeaderboardStore {
 public:
  using Completion = std::function<void(LeaderboardResult)>;

  virtual ~ILeaderboardStore() = default;

  // Which of a LeaderboardSO's identifiers this store reads.
  virtual LeaderboardStoreKind Kind() const = 0;
  // Whether the store offers leaderboards at all.
  virtual bool HasLeaderboards() const = 0;

  virtual void SubmitScore(const std::string& leaderboardId, int32_t score, Completion done) = 0;
  // Up to `maxNbScores` entries of the scope, best rank first; Self asks for the signed-in
  // player's own entry.
  virtual void LoadScores(const std::string& leaderboardId, LeaderboardUserScope userScope, int32_t maxNbScores,
                          bool loadAvatar, Completion done) = 0;
};

}  // namespace qm
