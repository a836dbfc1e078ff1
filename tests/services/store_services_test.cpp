// Tests of the store services without a store binding: the log lines of every call, the
// unsuccessful leaderboard results, and the store's sign-in and links.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/runtime/log.h"
#include "services/achievement_manager.h"
#include "services/analytics_manager.h"
#include "services/leaderboard_manager.h"
#include "services/log_capture.h"
#include "services/registries.h"
#include "services/store_manager.h"

namespace qm {
namespace {

using test::LogLine;
// Runs the store, achievement, leaderboard and analytics services with no store behind them and
// compares their exact log lines and results. Services wires the managers to one StoreManager,
// whose sign-in state they follow. Each table row holds a call on that set; the parameterized
// tests build the set, make the call and compare what comes out with the row. The last tests use
// StoreManager directly for sign-in, for subscriptions that end with their managers, and for the
// hooks that open links and quit.
constexpr LogLevel M = LogLevel::Message;
constexpr LogLevel W = LogLevel::Warning;
constexpr LogLevel E = LogLevel::Error;

// The global controllers' store services, started in the loading screen's order.
struct Services {
  // Declared ahead of the managers because they are built from a reference to it. It is also
  // destroyed after them, so it still exists when they drop their subscriptions.
  StoreManager store;
  AchievementManager achievements{store};
  LeaderboardManager leaderboards{store};
  AnalyticsManager analytics;
  LeaderboardSO board = Board();
  AchievementsSO achievementIds = AchievementIds();

  static LeaderboardSO Board() {
    LeaderboardSO b;
    b.Name = "MAP_000_LB";
    b.SteamID = "steam-lb";
    return b;
  }
  static AchievementsSO AchievementIds() {
    AchievementConfig c;
    c.Achievement = AchievementEnum::Completed_MAP_000;
    c.SteamID = "steam-ach";
    AchievementsSO a;
    a._achievements.push_back(c);
    return a;
  }

  // The sign-in choice decides which refusal a request meets: NOT_ACCESSIBLE without it, "Store
  // not supported" with it. Analytics is not started here, so its rows call Init themselves and
  // see its log line.
  explicit Services(bool signIn) {
    if (signIn) store.Init();
    // The managers subscribe to the sign-in event in this order, which is why the achievement
    // lines come before the leaderboard lines in the SignInEvent rows.
    achievements.Init();
    leaderboards.Init();
    // Registers the board under MAP_000_LB, the name by which the DayLoopReportByName row finds
    // it.
    leaderboards.SetLeaderboards({board});
  }
};

// One row of the log table. The expected list is complete and ordered, so an extra line fails as
// much as a missing one, and an empty list demands silence. The name becomes part of the test's
// name and may hold no spaces.
struct CallCase {
  const char* name;
  bool signedIn;
  bool development;
  std::function<void(Services&)> call;
  std::vector<LogLine> expected;
};

class StoreServicesTest : public ::testing::TestWithParam<CallCase> {
 protected:
  // Both settings are global and outlive the test. The achievements pointer refers to a local of
  // the test body, and a release-build row would otherwise change what later tests log.
  void TearDown() override {
    ConfigAssetsManager::Clear();
    DebugHelper::SetDevelopmentBuild(true);
  }
};

TEST_P(StoreServicesTest, WritesTheUnboundStoreLogLines) {
  const CallCase& c = GetParam();
  Services s(c.signedIn);
  ConfigAssetsManager::Achievements = &s.achievementIds;
  DebugHelper::SetDevelopmentBuild(c.development);
  // The capture starts after the services are built, so the lines of their own start-up stay out
  // of the comparison. A signed-in row therefore lists only what its call writes, as in
  // StoreInitWhenSignedIn, where the second Init warns.
  test::LogCapture capture;
  c.call(s);
  EXPECT_EQ(capture.lines(), c.expected);
}

// Written when the id of a known board is looked up with no store bound. ReportScore does the
// lookup before it checks the sign-in, so this line leads even in ReportScoreBeforeSignIn;
// LoadScores checks first, so LoadScoresBeforeSignIn has the warning alone.
const LogLine kUnknownBoard{E, "(LeaderboardManager) GetLeaderboardID unknown store"};

// Rows in pairs show what the build type changes. The "Reporting a score" message is missing in a
// release build, while the error and the warning around it remain: ReportScoreSignedIn expects
// three lines and ReportScoreInReleaseBuild two. The store's own init messages are the same in
// both builds.
INSTANTIATE_TEST_SUITE_P(
    Calls, StoreServicesTest,
    ::testing::Values(
        CallCase{"StoreInitSignsIn",
                 false,
                 true,
                 [](Services& s) { s.store.Init(); },
                 {{M, "StoreManager init"}, {M, "StoreManager TryAuthenticate"}}},
        CallCase{"StoreInitInReleaseBuild",
                 false,
                 false,
                 [](Services& s) { s.store.Init(); },
                 {{M, "StoreManager init"}, {M, "StoreManager TryAuthenticate"}}},
        CallCase{"StoreInitWhenSignedIn",
                 true,
                 false,
                 [](Services& s) { s.store.Init(); },
                 {{M, "StoreManager init"}, {W, "(StoreManager) Already authenticated"}}},
        CallCase{"ReportScoreBeforeSignIn",
                 false,
                 true,
                 [](Services& s) { s.leaderboards.ReportScore(1234, &s.board); },
                 {kUnknownBoard, {M, "Reporting a score of 1234 in leaderboard id "}, {W, "NOT_ACCESSIBLE"}}},
        CallCase{"ReportScoreSignedIn",
                 true,
                 true,
                 [](Services& s) { s.leaderboards.ReportScore(-7, &s.board); },
                 {kUnknownBoard, {M, "Reporting a score of -7 in leaderboard id "}, {W, "Store not supported"}}},
        CallCase{"ReportScoreInReleaseBuild",
                 true,
                 false,
                 [](Services& s) { s.leaderboards.ReportScore(5, &s.board); },
                 {kUnknownBoard, {W, "Store not supported"}}},
        CallCase{"DayLoopReportByName",
                 true,
                 true,
                 [](Services& s) {
                   // Goes through the interface with a name instead of a board. The name is found
                   // in the registered list, so the log matches that of a call with the board
                   // itself.
                   ILeaderboardService& service = s.leaderboards;
                   service.ReportScore(99, "MAP_000_LB");
                 },
                 {kUnknownBoard, {M, "Reporting a score of 99 in leaderboard id "}, {W, "Store not supported"}}},
        CallCase{"DayLoopReportUnknownName",
                 true,
                 true,
                 [](Services& s) {
                   // No board has this name, so there is no id to look up and the unknown-store
                   // error is absent. The report still runs on to its message and warning.
                   ILeaderboardService& service = s.leaderboards;
                   service.ReportScore(99, "nowhere");
                 },
                 {{M, "Reporting a score of 99 in leaderboard id "}, {W, "Store not supported"}}},
        CallCase{"LoadScoresBeforeSignIn",
                 false,
                 true,
                 [](Services& s) { s.leaderboards.LoadScores(&s.board, LeaderboardUserScope::Global, 3, true); },
                 {{W, "NOT_ACCESSIBLE"}}},
        CallCase{"LoadScoresSignedIn",
                 true,
                 true,
                 [](Services& s) { s.leaderboards.LoadScores(&s.board, LeaderboardUserScope::Global, 3, true); },
                 {kUnknownBoard, {W, "Store not supported"}}},
        CallCase{"LoadUserScoreSignedIn",
                 true,
                 true,
                 [](Services& s) { s.leaderboards.LoadUserScore(&s.board, false); },
                 {kUnknownBoard, {W, "Store not supported"}}},
        CallCase{"SignInEventFalse",
                 true,
                 true,
                 [](Services& s) { s.store.RaiseOnAuthenticateEvent(false); },
                 {{M, "(AchievementManager) received StoreManager_OnAuthenticateEvent : False"},
                  {W, "(AchievementManager) on authenticated event received false"},
                  {M, "(LeaderboardManager) received StoreManager_OnAuthenticateEvent : False"}}},
        CallCase{"SignInEventTrue",
                 false,
                 true,
                 [](Services& s) { s.store.RaiseOnAuthenticateEvent(true); },
                 {{M, "(AchievementManager) received StoreManager_OnAuthenticateEvent : True"},
                  {M, "(LeaderboardManager) received StoreManager_OnAuthenticateEvent : True"}}},
        CallCase{"CompleteAchievementWithoutStoreAchievements",
                 true,
                 true,
                 [](Services& s) {
                   // A signed-in store that has no achievements makes all four calls end without a
                   // log line, whether or not the achievement is configured.
                   IAchievementService& service = s.achievements;
                   service.CompleteAchievement(AchievementEnum::Completed_MAP_000);
                   s.achievements.ReportProgress(AchievementEnum::WatchedCreditsTillTheEnd, 100.0);
                   s.achievements.DisplayNativeUI();
                   s.achievements.CheckForAlreadyCompletedAchievements();
                 },
                 {}},
        CallCase{"AchievementIdOfConfiguredAchievement",
                 true,
                 true,
                 [](Services& s) {
                   // Only Completed_MAP_000 is in the configured list, yet neither lookup yields
                   // an id. The two together write one error, not two.
                   EXPECT_FALSE(s.achievements.GetAchievementID(AchievementEnum::Completed_MAP_000));
                   EXPECT_FALSE(s.achievements.GetAchievementID(AchievementEnum::Completed_MAP_001));
                 },
                 {{E, "(AchievementManager) GetAchievementID unknown store"}}},
        CallCase{"AnalyticsInDevelopmentBuild",
                 false,
                 true,
                 [](Services& s) {
                   // Seven calls follow Init but only four write a line. Turning tracking on,
                   // logging an event and logging a screen visit are silent, and the step line
                   // carries the step number without the tutorial's name.
                   s.analytics.Init();
                   s.analytics.LogTutorialStartEvent("TUTO01");
                   s.analytics.LogTutorialStepCompleteEvent(3, "TUTO01");
                   s.analytics.LogTutorialCompleteEvent("TUTO01");
                   s.analytics.SetTrackingEnablement(true);
                   s.analytics.SetTrackingEnablement(false);
                   s.analytics.LogEvent("day", "money", AnalyticsValue{int64_t{5}});
                   s.analytics.LogScreenVisitEvent("MenuScene");
                 },
                 {{M, "(AnalyticsManager) Initialized"},
                  {M, "(AnalyticsManager) Tuto Start TUTO01"},
                  {M, "(AnalyticsManager) Tuto Step 3"},
                  {M, "(AnalyticsManager) Tuto Complete TUTO01"},
                  {M, "(AnalyticsManager) Tracking set to off"}}},
        CallCase{"AnalyticsInReleaseBuild",
                 false,
                 false,
                 [](Services& s) {
                   // The same calls as in the development row lose their lines here, and only the
                   // one from Init is left.
                   s.analytics.Init();
                   s.analytics.LogTutorialStartEvent("TUTO01");
                   s.analytics.SetTrackingEnablement(false);
                 },
                 {{M, "(AnalyticsManager) Initialized"}}}),
    [](const auto& p) { return std::string(p.param.name); });

struct ResultCase {
  const char* name;
  bool signedIn;
  std::function<LeaderboardRequest(Services&)> call;
  const char* error;
};

class LeaderboardResultTest : public ::testing::TestWithParam<ResultCase> {};

TEST_P(LeaderboardResultTest, EveryRequestIsUnsuccessfulWithoutScores) {
  const ResultCase& c = GetParam();
  LogSink::SetConsole(nullptr);
  Services s(c.signedIn);
  // Access depends on the sign-in alone: a signed-in store counts as accessible although it has no
  // leaderboards. That is how a signed-in request gets past NOT_ACCESSIBLE and fails later with
  // "Store not supported".
  EXPECT_EQ(s.leaderboards.IsAccessible(&s.board), c.signedIn);
  const LeaderboardRequest request = c.call(s);
  // Stops the test here if the request is still pending, since the checks below need a finished
  // result.
  ASSERT_TRUE(request.IsDone());  // without a store binding, answered at once
  const LeaderboardResult& result = request.Result();
  EXPECT_FALSE(result.IsSuccessful);
  // The scores are absent rather than an empty list, so a caller can tell a failed request from a
  // board without entries.
  EXPECT_FALSE(result.Scores.has_value());
  EXPECT_EQ(result.Error, c.error);
}

INSTANTIATE_TEST_SUITE_P(
    Requests, LeaderboardResultTest,
    ::testing::Values(
        ResultCase{"ReportBeforeSignIn", false, [](Services& s) { return s.leaderboards.ReportScore(1, &s.board); },
                   "NOT_ACCESSIBLE"},
        ResultCase{"ReportSignedIn", true, [](Services& s) { return s.leaderboards.ReportScore(1, &s.board); },
                   "Store not supported"},
        ResultCase{
            "LoadBeforeSignIn", false,
            [](Services& s) { return s.leaderboards.LoadScores(&s.board, LeaderboardUserScope::Friends, 10, false); },
            "NOT_ACCESSIBLE"},
        ResultCase{
            "LoadSignedIn", true,
            [](Services& s) { return s.leaderboards.LoadScores(&s.board, LeaderboardUserScope::Global, 3, true); },
            "Store not supported"},
        ResultCase{"UserScoreSignedIn", true, [](Services& s) { return s.leaderboards.LoadUserScore(&s.board, true); },
                   "Store not supported"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(StoreManagerTest, SignInFollowsInitExitAndTheAuthenticationEvent) {
  LogSink::SetConsole(nullptr);
  Services s(true);
  EXPECT_TRUE(s.store.IsAuthenticated());
  EXPECT_TRUE(s.achievements.IsAuthenticated());
  EXPECT_TRUE(s.leaderboards.IsAuthenticated());
  EXPECT_FALSE(s.store.HasAchievements());
  EXPECT_FALSE(s.store.HasLeaderboards());
  EXPECT_FALSE(s.board.HasLeaderboard());

  // Raising the event changes the store's own state as well as informing its listeners, so the
  // store and both managers report signed out together.
  s.store.RaiseOnAuthenticateEvent(false);
  EXPECT_FALSE(s.store.IsAuthenticated());
  EXPECT_FALSE(s.achievements.IsAuthenticated());
  EXPECT_FALSE(s.leaderboards.IsAuthenticated());
  EXPECT_FALSE(s.leaderboards.IsAccessible(&s.board));

  // After a sign-out Init signs in again, and the managers see it without a new Init of their own.
  // Exit then takes the access away without the event being raised here.
  s.store.Init();
  EXPECT_TRUE(s.leaderboards.IsAccessible(&s.board));
  s.store.Exit();
  EXPECT_FALSE(s.leaderboards.IsAccessible(&s.board));
}

TEST(StoreManagerTest, ManagersStopListeningWhenDestroyed) {
  LogSink::SetConsole(nullptr);
  StoreManager store;
  {
    // The inner scope destroys both managers while the store lives on. A subscription left behind
    // would call into a destroyed manager on the next event, so the count has to fall from 2 to 0.
    AchievementManager achievements(store);
    LeaderboardManager leaderboards(store);
    achievements.Init();
    leaderboards.Init();
    EXPECT_EQ(store.OnAuthenticateEvent.SubscriberCount(), 2u);
  }
  EXPECT_EQ(store.OnAuthenticateEvent.SubscriberCount(), 0u);
  test::LogCapture capture;
  // With no listeners the event writes nothing; the lines seen in the SignInEvent rows come from
  // the managers and not from the store.
  store.RaiseOnAuthenticateEvent(true);
  EXPECT_TRUE(capture.lines().empty());
}

TEST(StoreManagerTest, OpensLinksAndAsksToQuitWhenDestroyed) {
  // Both locals are declared outside the store's scope because the hooks capture them by reference
  // and the quit hook runs from the store's destructor.
  std::vector<std::string> opened;
  int quits = 0;
  {
    StoreManager store;
    store.UrlOpener = [&](const std::string& url) { opened.push_back(url); };
    store.QuitApplication = [&] { ++quits; };
    store.OpenURL("https://example.org/a");
    // The link reaches the opener unchanged; the number passed beside it leaves no trace in what
    // is opened.
    store.OpenProduct(480u, "https://example.org/product");
    EXPECT_EQ(quits, 0);
  }
  EXPECT_EQ(opened, (std::vector<std::string>{"https://example.org/a", "https://example.org/product"}));
  EXPECT_EQ(quits, 1);
}

}  // namespace
}  // namespace qm
