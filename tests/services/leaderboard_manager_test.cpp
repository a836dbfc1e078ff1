// Tests of LeaderboardManager's requests: answered at once and unsuccessfully without a store
// binding, sent to the bound store (a scripted fake) with its identifiers otherwise, awaited from
// timed sequences on the real frame loop, and the leaderboards milestones may show.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "config/configs.h"
#include "engine/runtime/engine.h"
#include "engine/runtime/log.h"
#include "services/leaderboard_manager.h"
#include "services/log_capture.h"
#include "services/store_manager.h"
#include "support/fake_leaderboard_store.h"

namespace qm {
namespace {

using test::FakeLeaderboardAnswer;
using test::FakeLeaderboardCall;
using test::LogLine;
// Runs LeaderboardManager inside Services, where a StoreManager decides whether the player is
// signed in and a FakeLeaderboardStore may be bound to take the calls. Report, LoadTop and
// LoadUser are the requests that the tables and loops put through the different situations.
// Answers come back through LeaderboardRequest handles, at once when the manager refuses and after
// a number of frames when the fake is told to delay. The await tests tie the fake to a scene
// object, so that Engine::Frame moves both the answer and the sequence waiting for it.
constexpr LogLevel M = LogLevel::Message;
constexpr LogLevel W = LogLevel::Warning;
constexpr LogLevel E = LogLevel::Error;

// Has identifiers for Steam and Google Play alone, so the tests use Switch and XboxLive as stores
// on which this leaderboard is unknown.
LeaderboardSO Board() {
  LeaderboardSO b;
  b.Name = "MAP_000_LB";
  b.SteamID = "steam-lb";
  b.GooglePlayID = "play-lb";
  return b;
}

// The store and leaderboard services as the loading screen starts them.
struct Services {
  StoreManager store;
  // Built from store, which therefore has to be declared above it.
  LeaderboardManager leaderboards{store};
  test::FakeLeaderboardStore fake;

  // Without signIn the store is never initialised and requests end in NOT_ACCESSIBLE. The
  // leaderboards are set in both cases, so board() has an entry to find even when no store is
  // bound.
  Services(bool signIn, bool bound) {
    LogSink::SetConsole(nullptr);
    if (signIn) store.Init();
    leaderboards.Init();
    leaderboards.SetLeaderboards({Board()});
    if (bound) leaderboards.SetStore(&fake);
  }
  const LeaderboardSO* board() const { return leaderboards.FindLeaderboard("MAP_000_LB"); }
};

using Call = std::function<LeaderboardRequest(Services&)>;
// The score 1234 comes back in the expected log lines and in the expected store call.
LeaderboardRequest Report(Services& s) { return s.leaderboards.ReportScore(1234, s.board()); }
// The 3 and the true must arrive at the store as maxNbScores and loadAvatar.
LeaderboardRequest LoadTop(Services& s) {
  return s.leaderboards.LoadScores(s.board(), LeaderboardUserScope::Global, 3, true);
}
// Has no store call of its own: it reaches the store as LoadScores with scope Self and a maximum
// of 1.
LeaderboardRequest LoadUser(Services& s) { return s.leaderboards.LoadUserScore(s.board(), false); }

const LogLine kUnknownStore{E, "(LeaderboardManager) GetLeaderboardID unknown store"};

// ---- Without a binding ----

struct UnboundCase {
  const char* name;
  bool signedIn;
  Call call;
  // The complete log in order. Its last message must also be the request's Error, so the list may
  // not be empty.
  std::vector<LogLine> log;
};

class UnboundRequestTest : public ::testing::TestWithParam<UnboundCase> {};

TEST_P(UnboundRequestTest, IsAnsweredAtOnceUnsuccessfullyAndLogsTheReason) {
  const UnboundCase& c = GetParam();
  Services s(c.signedIn, false);
  // Access follows the sign-in alone; a missing binding shows up later, as "Store not supported".
  EXPECT_EQ(s.leaderboards.IsAccessible(s.board()), c.signedIn);
  // Starts after Services is built, so that lines logged during start-up stay out of the
  // comparison.
  test::LogCapture capture;
  const LeaderboardRequest request = c.call(s);
  ASSERT_TRUE(request.IsDone());
  EXPECT_FALSE(request.Result().IsSuccessful);
  EXPECT_FALSE(request.Result().Scores.has_value());
  EXPECT_EQ(request.Result().Error, c.log.back().message);
  EXPECT_EQ(capture.lines(), c.log);
}

// The logs pin the order of the checks. A report looks up the identifier and logs its line before
// access is checked, so even a refused one shows the unknown store and an empty id. A load checks
// access first and, when refused, logs nothing but the reason.
INSTANTIATE_TEST_SUITE_P(
    Shipped, UnboundRequestTest,
    ::testing::Values(
        UnboundCase{"ReportBeforeSignIn",
                    false,
                    Report,
                    {kUnknownStore, {M, "Reporting a score of 1234 in leaderboard id "}, {W, "NOT_ACCESSIBLE"}}},
        UnboundCase{"LoadBeforeSignIn", false, LoadTop, {{W, "NOT_ACCESSIBLE"}}},
        UnboundCase{"ReportSignedIn",
                    true,
                    Report,
                    {kUnknownStore, {M, "Reporting a score of 1234 in leaderboard id "}, {W, "Store not supported"}}},
        UnboundCase{"LoadSignedIn", true, LoadTop, {kUnknownStore, {W, "Store not supported"}}},
        UnboundCase{"UserScoreSignedIn", true, LoadUser, {kUnknownStore, {W, "Store not supported"}}}),
    [](const auto& p) { return std::string(p.param.name); });

// ---- Through a store binding ----

struct BoundCase {
  const char* name;
  Call call;
  FakeLeaderboardCall expected;
};

class BoundRequestTest : public ::testing::TestWithParam<BoundCase> {};

// Sends the same request twice and has the answers arrive in reverse order, the second after one
// frame and the first after two. Each handle must get the answer to its own call, not the next one
// to arrive.
TEST_P(BoundRequestTest, GoesToTheStoreWithItsIdentifierAndCarriesItsAnswer) {
  const BoundCase& c = GetParam();
  Services s(true, true);
  // Changed after the binding was installed, so "play-lb" below also shows that the identifier is
  // chosen when the request is made.
  s.fake.kind = LeaderboardStoreKind::GooglePlay;
  // Answers are handed to calls in the order they are queued: this one goes to the first request.
  s.fake.Answer(FakeLeaderboardAnswer::Success(test::Entries(2), 2));
  s.fake.Answer(FakeLeaderboardAnswer::Failure("SERVER_DOWN", 1));

  test::LogCapture capture;
  const LeaderboardRequest first = c.call(s);
  const LeaderboardRequest second = c.call(s);
  ASSERT_EQ(s.fake.calls().size(), 2u);
  const FakeLeaderboardCall& sent = s.fake.calls()[0];
  EXPECT_EQ(sent.kind, c.expected.kind);
  EXPECT_EQ(sent.leaderboardId, "play-lb");
  EXPECT_EQ(sent.score, c.expected.score);
  EXPECT_EQ(sent.userScope, c.expected.userScope);
  EXPECT_EQ(sent.maxNbScores, c.expected.maxNbScores);
  EXPECT_EQ(sent.loadAvatar, c.expected.loadAvatar);

  EXPECT_FALSE(first.IsDone());
  EXPECT_FALSE(second.IsDone());
  // One frame uses up the failure's delay of 1, while the success still has a frame to go.
  s.fake.Frame();
  EXPECT_FALSE(first.IsDone());
  ASSERT_TRUE(second.IsDone());
  EXPECT_FALSE(second.Result().IsSuccessful);
  EXPECT_EQ(second.Result().Error, "SERVER_DOWN");
  // A failure that comes from the store is logged as a warning on arrival, like a refusal by the
  // manager.
  EXPECT_EQ(capture.lines().back(), (LogLine{W, "SERVER_DOWN"}));

  s.fake.Frame();
  ASSERT_TRUE(first.IsDone());
  EXPECT_TRUE(first.Result().IsSuccessful);
  ASSERT_TRUE(first.Result().Scores.has_value());
  ASSERT_EQ(first.Result().Scores->size(), 2u);
  EXPECT_EQ((*first.Result().Scores)[0].UserName, "Player 1");
  EXPECT_FALSE(first.Result().Error.has_value());
}

// Leaves leaderboardId unset, because the test checks it against "play-lb" itself.
FakeLeaderboardCall Expected(FakeLeaderboardCall::Kind kind, int32_t score, LeaderboardUserScope scope, int32_t max,
                             bool avatar) {
  FakeLeaderboardCall c;
  c.kind = kind;
  c.score = score;
  c.userScope = scope;
  c.maxNbScores = max;
  c.loadAvatar = avatar;
  return c;
}

INSTANTIATE_TEST_SUITE_P(
    Requests, BoundRequestTest,
    ::testing::Values(
        BoundCase{"Report", Report,
                  Expected(FakeLeaderboardCall::Kind::SubmitScore, 1234, LeaderboardUserScope::Global, 0, false)},
        BoundCase{"LoadTop", LoadTop,
                  Expected(FakeLeaderboardCall::Kind::LoadScores, 0, LeaderboardUserScope::Global, 3, true)},
        BoundCase{"LoadUser", LoadUser,
                  Expected(FakeLeaderboardCall::Kind::LoadScores, 0, LeaderboardUserScope::Self, 1, false)}),
    [](const auto& p) { return std::string(p.param.name); });

// The fake's kind is left at its default, for which the manager picks the Steam identifier. The
// single log line also shows that a successful answer adds none.
TEST(LeaderboardManagerTest, ReportsTheStoresIdentifierInItsLogLine) {
  Services s(true, true);
  test::LogCapture capture;
  (void)Report(s);
  EXPECT_EQ(capture.lines(), (std::vector<LogLine>{{M, "Reporting a score of 1234 in leaderboard id steam-lb"}}));
}

TEST(LeaderboardManagerTest, ASignInEventCarryingFalseRefusesLaterRequestsBeforeTheStore) {
  Services s(true, true);
  EXPECT_TRUE(s.leaderboards.IsAccessible(s.board()));
  // Stands for a sign-in that is lost while the store stays bound.
  s.store.RaiseOnAuthenticateEvent(false);
  EXPECT_FALSE(s.leaderboards.IsAccessible(s.board()));
  for (const Call& call : {Call(Report), Call(LoadTop), Call(LoadUser)}) {
    const LeaderboardRequest request = call(s);
    ASSERT_TRUE(request.IsDone());
    EXPECT_EQ(request.Result().Error, "NOT_ACCESSIBLE");
  }
  EXPECT_TRUE(s.fake.calls().empty());

  s.store.RaiseOnAuthenticateEvent(true);
  const LeaderboardRequest again = LoadTop(s);
  // A count of 1 means that just this request got through, and none of the three refused ones was
  // sent late.
  EXPECT_EQ(s.fake.calls().size(), 1u);
  ASSERT_TRUE(again.IsDone());  // the fake's default answer: at once, no entries
  EXPECT_TRUE(again.Result().IsSuccessful);
}

// The player is signed in and a store is bound, so the refusals come from the two later checks,
// each with its own error: a store without leaderboards, and a leaderboard without an identifier
// on that store.
TEST(LeaderboardManagerTest, RefusesWhatTheStoreCannotTake) {
  struct Case {
    const char* name;
    bool hasLeaderboards;
    bool knownBoard;
    const char* error;
  };
  for (const Case& c : {Case{"StoreWithoutLeaderboards", false, true, "Store not supported"},
                        Case{"NoIdentifierOnThisStore", true, false, "Unknown leaderboard"}}) {
    SCOPED_TRACE(c.name);
    Services s(true, true);
    s.fake.hasLeaderboards = c.hasLeaderboards;
    // Board gives no Switch identifier, so the lookup finds nothing.
    if (!c.knownBoard) s.fake.kind = LeaderboardStoreKind::Switch;
    for (const Call& call : {Call(Report), Call(LoadTop), Call(LoadUser)}) {
      const LeaderboardRequest request = call(s);
      ASSERT_TRUE(request.IsDone());
      EXPECT_FALSE(request.Result().IsSuccessful);
      EXPECT_EQ(request.Result().Error, c.error);
    }
    EXPECT_TRUE(s.fake.calls().empty());
  }
}

TEST(LeaderboardManagerTest, TheDayLoopsReportByNameReachesTheStoreWithoutWaiting) {
  Services s(true, true);
  // Holds the answer back until Release, so the call below can return only if it does not wait.
  s.fake.Answer(FakeLeaderboardAnswer::Success({}, FakeLeaderboardAnswer::kWhenTold));
  // Goes through the interface, whose ReportScore takes the leaderboard's name instead of a
  // pointer.
  ILeaderboardService& service = s.leaderboards;
  service.ReportScore(4321, "MAP_000_LB");
  ASSERT_EQ(s.fake.calls().size(), 1u);
  EXPECT_EQ(s.fake.calls()[0].kind, FakeLeaderboardCall::Kind::SubmitScore);
  EXPECT_EQ(s.fake.calls()[0].score, 4321);
  EXPECT_EQ(s.fake.PendingCount(), 1u);
  s.fake.Release();  // nobody holds the request any more: the answer goes nowhere, harmlessly
  EXPECT_EQ(s.fake.PendingCount(), 0u);
  EXPECT_TRUE(s.fake.calls()[0].answered);
}

// ---- Request handles ----

TEST(LeaderboardRequestTest, CopiesShareOneAnswerAndOnlyTheFirstAnswerCounts) {
  LogSink::SetConsole(nullptr);
  LeaderboardRequest request;
  const LeaderboardRequest copy = request;
  EXPECT_FALSE(copy.IsDone());
  // Result may be read before the answer: it is unsuccessful and has no error. Only IsDone tells a
  // pending request from a failed one.
  EXPECT_FALSE(copy.Result().IsSuccessful);
  EXPECT_FALSE(copy.Result().Error.has_value());
  auto answer = request.Completer();
  answer(LeaderboardResult(true, std::vector<LeaderboardScoreEntry>{test::Entry(7, "Grace", 70)}, std::nullopt));
  // Must be ignored. Otherwise the copy would turn into a failure after its holder had seen the
  // success.
  answer(LeaderboardResult(false, std::nullopt, std::string("LATE")));
  ASSERT_TRUE(copy.IsDone());
  EXPECT_TRUE(copy.Result().IsSuccessful);
  ASSERT_TRUE(copy.Result().Scores.has_value());
  EXPECT_EQ((*copy.Result().Scores)[0].Rank, 7);
}

// A component to run sequences on.
class Host : public Component {};

// Puts the services beside a real engine with two objects: one drives the fake store, the other
// runs the sequences.
class AwaitTest : public ::testing::Test {
 protected:
  // The body runs once all members exist, so storeObject is ready although it is declared below.
  AwaitTest() : services(true, true) { fake().DriveFrom(storeObject); }
  test::FakeLeaderboardStore& fake() { return services.fake; }

  Services services;
  Engine engine;
  // This and the next two members are each made from one above, so their order matters.
  Scene& scene = engine.CreateScene("Menu");
  SceneObject& storeObject = scene.CreateObject("Store");
  Host& host = scene.CreateObject("Host").Add<Host>();
};

// Waits for the request and notes the frame it resumed in and what it found.
Sequence AwaitAndNote(LeaderboardRequest request, const Engine* engine, int64_t* resumedAt,
                      std::optional<int32_t>* firstScore) {
  // The request was passed by value, so the sequence keeps its own handle while suspended. The
  // pointers are not kept alive that way: what they point to must outlast the wait.
  co_await request.Wait();
  *resumedAt = engine->time.frameCount;
  const LeaderboardResult& r = request.Result();
  // A failed answer may carry no scores and a successful one an empty list, so both are ruled out
  // before the first entry is read.
  if (r.IsSuccessful && r.Scores && !r.Scores->empty()) *firstScore = (*r.Scores)[0].Score;
}

// With a delay of 3, frames 1 and 2 leave the request open. Frame 3 brings the answer and must
// also resume the sequence, hence resumedAt 3 and not 4.
TEST_F(AwaitTest, ASequenceAwaitingARequestResumesInTheFrameItsAnswerArrives) {
  fake().Answer(FakeLeaderboardAnswer::Success({test::Entry(1, "Ada", 900)}, 3));
  int64_t resumedAt = -1;
  std::optional<int32_t> firstScore;
  const LeaderboardRequest request =
      services.leaderboards.LoadScores(services.board(), LeaderboardUserScope::Global, 3, true);
  host.StartSequence(AwaitAndNote(request, &engine, &resumedAt, &firstScore));
  for (int frame = 1; frame <= 2; ++frame) {
    engine.Frame(0.02f);
    EXPECT_FALSE(request.IsDone()) << "frame " << frame;
    EXPECT_EQ(resumedAt, -1) << "frame " << frame;
  }
  engine.Frame(0.02f);
  EXPECT_TRUE(request.IsDone());
  EXPECT_EQ(resumedAt, 3);
  EXPECT_EQ(firstScore, 900);
}

TEST_F(AwaitTest, ASequenceAwaitingAnAnsweredRequestGoesOnAtOnce) {
  int64_t resumedAt = -1;
  std::optional<int32_t> firstScore;
  services.store.Exit();  // refused at once: NOT_ACCESSIBLE
  host.StartSequence(AwaitAndNote(LoadTop(services), &engine, &resumedAt, &firstScore));
  // StartSequence runs the body up to its first real wait. An answered request causes none, so the
  // note is made while frameCount is still 0.
  EXPECT_EQ(resumedAt, 0);  // before any frame ran
  EXPECT_FALSE(firstScore.has_value());
}

TEST_F(AwaitTest, ARequestAnsweredWhenTheTestSaysSoWaitsForIt) {
  fake().Answer(FakeLeaderboardAnswer::Failure("TIMEOUT", FakeLeaderboardAnswer::kWhenTold));
  int64_t resumedAt = -1;
  std::optional<int32_t> firstScore;
  const LeaderboardRequest request = LoadUser(services);
  host.StartSequence(AwaitAndNote(request, &engine, &resumedAt, &firstScore));
  for (int frame = 0; frame < 10; ++frame) engine.Frame(0.02f);
  EXPECT_EQ(resumedAt, -1);
  fake().Release();
  // Release happens between frames, after ten of them, so the sequence goes on in the eleventh.
  engine.Frame(0.02f);
  EXPECT_EQ(resumedAt, 11);
  EXPECT_EQ(request.Result().Error, "TIMEOUT");
}

// ---- Leaderboards milestones may show ----

TEST(LeaderboardAvailabilityTest, FollowsTheInstalledBinding) {
  LogSink::SetConsole(nullptr);
  MapConfigSO withBoard;
  withBoard.Leaderboard = "MAP_000_LB";
  MapConfigSO unknownBoard;
  unknownBoard.Leaderboard = "MAP_999_LB";
  const MapConfigSO noBoard;

  struct Case {
    const char* name;
    bool bound;
    bool hasLeaderboards;
    LeaderboardStoreKind kind;
    bool usable;
  };
  // A leaderboard is usable when a store is bound, has leaderboards and is of a kind for which
  // Board holds an identifier. The first four rows each break one of these.
  for (const Case& c : {Case{"Shipped", false, false, LeaderboardStoreKind::Steam, false},
                        Case{"StoreWithoutLeaderboards", true, false, LeaderboardStoreKind::Steam, false},
                        Case{"NoIdentifierOnThisStore", true, true, LeaderboardStoreKind::XboxLive, false},
                        Case{"UnknownStore", true, true, LeaderboardStoreKind::None, false},
                        Case{"Steam", true, true, LeaderboardStoreKind::Steam, true},
                        Case{"GooglePlay", true, true, LeaderboardStoreKind::GooglePlay, true}}) {
    SCOPED_TRACE(c.name);
    {
      // The map configs are never handed to Services, so HasLeaderboard must find the binding
      // through shared state. The inner scope ends the manager before the checks that follow it.
      Services s(true, c.bound);
      s.fake.hasLeaderboards = c.hasLeaderboards;
      s.fake.kind = c.kind;
      EXPECT_EQ(s.board()->HasLeaderboard(), c.usable);
      EXPECT_EQ(withBoard.HasLeaderboard(), c.usable);
      EXPECT_FALSE(unknownBoard.HasLeaderboard());
      EXPECT_FALSE(noBoard.HasLeaderboard());
    }
    // The manager withdraws its binding when it goes.
    EXPECT_FALSE(Board().HasLeaderboard());
    EXPECT_FALSE(withBoard.HasLeaderboard());
  }
}

}  // namespace
}  // namespace qm
