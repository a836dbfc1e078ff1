#pragma once
// FakeLeaderboardStore, a scripted store binding for the leaderboard tests: it records every
// request and answers each with the next scripted answer (a success with entries, or a failure
// with an error), at once, after a number of frames, or when the test says so. Frames are counted
// by Frame(), which FakeLeaderboardStore::DriveFrom has the engine call from an object's Update,
// so answers arrive on the frame loop as a real binding's do.
//
//   test::FakeLeaderboardStore store;
//   store.Answer(test::FakeLeaderboardAnswer::Success({Entry(1, "Ada", 900)}, 3));
//   leaderboards.SetStore(&store);
//   store.DriveFrom(host);  // or call store.Frame() by hand

#include <cstdint>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "engine/runtime/scene.h"
#include "services/leaderboard_store.h"

namespace qm::test {

inline LeaderboardScoreEntry Entry(int32_t rank, std::string userName, int32_t score) {
  LeaderboardScoreEntry e;
  e.Rank = rank;
  e.UserId = "user-" + std::to_string(rank);
  e.UserName = std::move(userName);
  e.Score = score;
  return e;
}

// `count` entries ranked 1.. with falling scores ("Player 1" scores 1000 * count, ...).
inline std::vector<LeaderboardScoreEntry> Entries(int32_t count) {
  std::vector<LeaderboardScoreEntry> out;
  for (int32_t i = 1; i <= count; ++i) out.push_back(Entry(i, "Player " + std::to_string(i), 1000 * (count - i + 1)));
  return out;
}

struct FakeLeaderboardAnswer {
  static constexpr int kWhenTold = -1;

  bool success = true;
  std::vector<LeaderboardScoreEntry> entries;
  std::string error;
  // Frames before the answer arrives: 0 answers inside the call, kWhenTold only on Release().
  int frames = 0;

  static FakeLeaderboardAnswer Success(std::vector<LeaderboardScoreEntry> entries, int frames = 0) {
    return {true, std::move(entries), {}, frames};
  }
  static FakeLeaderboardAnswer Failure(std::string error, int frames = 0) {
    return {false, {}, std::move(error), frames};
  }
};

// One request the store received.
struct FakeLeaderboardCall {
  enum class Kind : int32_t { SubmitScore, LoadScores };
  Kind kind = Kind::LoadScores;
  std::string leaderboardId;
  int32_t score = 0;  // SubmitScore
  LeaderboardUserScope userScope = LeaderboardUserScope::Global;
  int32_t maxNbScores = 0;
  bool loadAvatar = false;
  bool answered = false;
};

class FakeLeaderboardStore final : public ILeaderboardStore {
 public:
  LeaderboardStoreKind kind = LeaderboardStoreKind::Steam;
  bool hasLeaderboards = true;
  // Used once the scripted answers run out.
  FakeLeaderboardAnswer defaultAnswer = FakeLeaderboardAnswer::Success({});

  void Answer(FakeLeaderboardAnswer answer) { script_.push_back(std::move(answer)); }

  LeaderboardStoreKind Kind() const override { return kind; }
  bool HasLeaderboards() const override { return hasLeaderboards; }

  void SubmitScore(const std::string& leaderboardId, int32_t score, Completion done) override {
    FakeLeaderboardCall call;
    call.kind = FakeLeaderboardCall::Kind::SubmitScore;
    call.leaderboardId = leaderboardId;
    call.score = score;
    Receive(std::move(call), std::move(done));
  }
  void LoadScores(const std::string& leaderboardId, LeaderboardUserScope userScope, int32_t maxNbScores,
                  bool loadAvatar, Completion done) override {
    FakeLeaderboardCall call;
    call.leaderboardId = leaderboardId;
    call.userScope = userScope;
    call.maxNbScores = maxNbScores;
    call.loadAvatar = loadAvatar;
    Receive(std::move(call), std::move(done));
  }

  // One frame passes: answers that are due arrive, in the order they were asked.
  void Frame() {
    for (auto& p : pending_) {
      if (p.framesLeft > 0) --p.framesLeft;
    }
    Deliver([](const Pending& p) { return p.framesLeft == 0; });
  }
  // Every answer still waiting arrives now, whatever its frames.
  void Release() {
    Deliver([](const Pending&) { return true; });
  }
  size_t PendingCount() const { return pending_.size(); }
  const std::vector<FakeLeaderboardCall>& calls() const { return calls_; }

  // Has the engine call Frame() once a frame, from the Update of a component added to `object`.
  void DriveFrom(SceneObject& object) { object.Add<Driver>(*this); }

 private:
  struct Pending {
    size_t call;
    FakeLeaderboardAnswer answer;
    Completion done;
    int framesLeft;
  };
  class Driver : public Component {
   public:
    explicit Driver(FakeLeaderboardStore& store) : store_(&store) {}
    void Awake() override { WantUpdate(); }
    void Update() override { store_->Frame(); }

   private:
    FakeLeaderboardStore* store_;
  };

  void Receive(FakeLeaderboardCall call, Completion done) {
    calls_.push_back(std::move(call));
    FakeLeaderboardAnswer answer = defaultAnswer;
    if (!script_.empty()) {
      answer = std::move(script_.front());
      script_.pop_front();
    }
    const int frames = answer.frames;
    pending_.push_back({calls_.size() - 1, std::move(answer), std::move(done), frames});
    if (frames == 0) Deliver([](const Pending& p) { return p.framesLeft == 0; });
  }

  template <class Due>
  void Deliver(Due due) {
    // Answers are taken out first: a completion may send the next request at once.
    std::vector<Pending> ready;
    for (auto it = pending_.begin(); it != pending_.end();) {
      if (due(*it)) {
        ready.push_back(std::move(*it));
        it = pending_.erase(it);
      } else {
        ++it;
      }
    }
    for (auto& p : ready) {
      calls_[p.call].answered = true;
      if (p.answer.success) {
        p.done(LeaderboardResult(true, std::move(p.answer.entries), std::nullopt));
      } else {
        p.done(LeaderboardResult(false, std::nullopt, std::move(p.answer.error)));
      }
    }
  }

  std::deque<FakeLeaderboardAnswer> script_;
  std::vector<FakeLeaderboardCall> calls_;
  std::vector<Pending> pending_;
};

}  // namespace qm::test
