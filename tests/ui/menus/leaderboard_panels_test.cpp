// Tests of the leaderboard panels with the real leaderboard service answered by a scripted store:
// the places the full panel fills from what the store returns, its loading and error states with
// their log lines, its fades on real time and its back button, the places' avatars, the won
// panel's preview, and the panels' texts in both languages.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/runtime/engine.h"
#include "engine/runtime/localisation.h"
#include "engine/runtime/log.h"
#include "engine/runtime/preferences.h"
#include "engine/ui/ui.h"
#include "services/leaderboard_manager.h"
#include "services/log_capture.h"
#include "services/store_manager.h"
#include "simulation/data_helper.h"
#include "support/fake_leaderboard_store.h"
#include "support/test_files.h"
#include "ui/menus/leaderboard_panels.h"

namespace qm {
namespace {

using test::FakeLeaderboardAnswer;
using test::FakeLeaderboardCall;
using test::LogLine;

const std::filesystem::path kAssets = QM_DEFAULT_ASSETS_DIR;
constexpr float kFrame = 0.02f;
// Short names for the log levels, to keep the tables of expected lines readable.
constexpr LogLevel W = LogLevel::Warning;
constexpr LogLevel E = LogLevel::Error;
// Logged after the store's own message when a load fails. The prefix is the name given by Board().
const LogLine kNoLb{E, "MAP_000_LB: no lb found or no connection?"};

LeaderboardSO Board() {
  LeaderboardSO b;
  b.Name = "MAP_000_LB";
  b.SteamID = "steam-lb";
  return b;
}

// The panels under a real canvas with an event system, asking the real leaderboard service,
// whose store answers from the frame loop. The game's clock is stopped: the fades must run on
// real time.
class LeaderboardPanelsTest : public ::testing::Test {
 protected:
  // The panel is created in the initializer list, before this body runs. The leaderboard service
  // therefore reaches it through a setter, once the board and the scripted store are in place.
  LeaderboardPanelsTest()
      : localisation(Localisation::LoadDirectory(kAssets / "lang"), preferences),
        panel(LBPanelUIController::Create(canvas, Context())) {
    LogSink::SetConsole(nullptr);
    store.Init();
    leaderboards.Init();
    leaderboards.SetLeaderboards({Board()});
    leaderboards.SetStore(&fake);
    // Ties delayed answers to an object of the scene, so they arrive as frames run and not on
    // another thread or clock.
    fake.DriveFrom(storeObject);
    panel.SetLeaderboardManager(&leaderboards);
    engine.time.timeScale = 0.0f;
  }

  // Called while the fixture is still being constructed, so it may use just the members declared
  // before `panel`.
  PanelContext Context() { return {nullptr, nullptr, &localisation}; }
  const LeaderboardSO* board() const { return leaderboards.FindLeaderboard("MAP_000_LB"); }
  void Run(float seconds) {
    // Rounded, not truncated: 0.3 divided by 0.02 may come out slightly below 15 in float, and
    // truncation would then lose a frame.
    const int frames = static_cast<int>(std::lround(seconds / kFrame));
    for (int i = 0; i < frames; ++i) engine.Frame(kFrame);
  }
  // The panel's Display() yields a sequence that does nothing for the test until it is started. An
  // answer scripted without a delay is handled within this call, so some tests check the result
  // without running a frame.
  void Display(const LeaderboardSO* lb) { panel.StartSequence(panel.Display(lb)); }

  std::vector<std::string> Ranks() const {
    std::vector<std::string> out;
    for (const auto* place : panel.ScoreEntries()) out.push_back(place->RankText().text);
    return out;
  }
  // How many places show an entry (the others show "-" throughout).
  size_t FilledPlaces() const {
    // Besides counting, checks that rank, name and score are either all "-" or all filled, so a
    // half-cleared place fails in whichever test calls this. It reads the texts even while the
    // panel that holds them is hidden.
    size_t n = 0;
    for (const auto* place : panel.ScoreEntries()) {
      const bool empty = place->RankText().text == "-";
      EXPECT_EQ(place->PlayerNameText().text == "-", empty) << place->object().name();
      EXPECT_EQ(place->ScoreText().text == "-", empty) << place->object().name();
      n += empty ? 0 : 1;
    }
    return n;
  }

  // The order of these members is the order of construction: the localisation needs the
  // preferences, the objects need the scene, and the panel needs both the canvas and the
  // localisation.
  test::TempDir dir;
  Preferences preferences{dir.path() / "prefs"};
  Localisation localisation;
  StoreManager store;
  LeaderboardManager leaderboards{store};
  test::FakeLeaderboardStore fake;
  Engine engine;
  Scene& scene = engine.CreateScene("MapEntryScene");
  SceneObject& storeObject = scene.CreateObject("GlobalControllers");
  EventSystem& events = scene.CreateObject("EventSystem").Add<EventSystem>();
  // Built by a lambda so that the canvas component is already there when the panel, the next
  // member, is created under it.
  SceneObject& canvas = [this]() -> SceneObject& {
    SceneObject& c = scene.CreateObject("Canvas");
    c.Add<UICanvas>();
    return c;
  }();
  LBPanelUIController& panel;
};

// ---- Filling ----

struct FillCase {
  // Also the name of the generated test, so it may hold letters, digits and underscores but no
  // spaces.
  const char* name;
  int32_t topEntries;
  // Without a value the store answers with an empty list, which is a success: a player who has no
  // score yet is not an error.
  std::optional<LeaderboardScoreEntry> player;
  size_t filled;
  const char* playerRank;
};

class FillTest : public LeaderboardPanelsTest, public ::testing::WithParamInterface<FillCase> {};

TEST_P(FillTest, ShowsAtMostTenPlacesAndThePlayersOwn) {
  const FillCase& c = GetParam();
  // Answers are used up in the order of the requests: the top scores first, then the player's own
  // entry. The delay keeps both on their way long enough for the loading state to be checked
  // before Run().
  fake.Answer(FakeLeaderboardAnswer::Success(test::Entries(c.topEntries), 2));
  std::vector<LeaderboardScoreEntry> own;
  if (c.player) own.push_back(*c.player);
  fake.Answer(FakeLeaderboardAnswer::Success(own, 2));
  test::LogCapture capture;

  Display(board());
  EXPECT_TRUE(panel.IsOpen());
  EXPECT_TRUE(panel.LoadingText().object().activeSelf());
  EXPECT_FALSE(panel.LeaderboardPanel().activeSelf());
  Run(0.2f);

  EXPECT_FALSE(panel.LoadingText().object().activeSelf());
  EXPECT_TRUE(panel.LeaderboardPanel().activeSelf());
  EXPECT_FALSE(panel.ErrorImage().activeSelf());
  ASSERT_EQ(panel.ScoreEntries().size(), 10u);
  EXPECT_EQ(FilledPlaces(), c.filled);
  // The places follow the order of the store's list from rank 1; with 25 entries the first ten are
  // compared and the rest have no place.
  for (size_t i = 0; i < c.filled; ++i) {
    const auto& place = *panel.ScoreEntries()[i];
    const LeaderboardScoreEntry expected = test::Entries(c.topEntries)[i];
    EXPECT_EQ(place.RankText().text, std::to_string(i + 1));
    EXPECT_EQ(place.PlayerNameText().text, expected.UserName);
    EXPECT_EQ(place.ScoreText().text, DataHelper::FormatMoney(expected.Score));
  }
  // Comes from the second request and not from the list: rank 42 is shown although the store
  // returned just three top entries.
  EXPECT_EQ(panel.PlayerEntry().RankText().text, c.playerRank);
  EXPECT_EQ(panel.PlayerEntry().ScoreText().text, c.player ? DataHelper::FormatMoney(c.player->Score) : "-");
  // A successful load logs nothing, even for an empty leaderboard.
  EXPECT_TRUE(capture.lines().empty());

  // The top scores with avatars, then the player's own entry with its avatar.
  ASSERT_EQ(fake.calls().size(), 2u);
  EXPECT_EQ(fake.calls()[0].userScope, LeaderboardUserScope::Global);
  EXPECT_TRUE(fake.calls()[0].loadAvatar);
  EXPECT_EQ(fake.calls()[1].userScope, LeaderboardUserScope::Self);
  EXPECT_TRUE(fake.calls()[1].loadAvatar);
}

INSTANTIATE_TEST_SUITE_P(Rankings, FillTest,
                         ::testing::Values(FillCase{"ThreeEntries", 3, test::Entry(42, "Me", 12500), 3, "42"},
                                           FillCase{"TwentyFiveEntries", 25, test::Entry(7, "Me", 1234567), 10, "7"},
                                           FillCase{"NoPlayerEntryYet", 5, std::nullopt, 5, "-"},
                                           FillCase{"EmptyLeaderboard", 0, std::nullopt, 0, "-"}),
                         [](const auto& p) { return std::string(p.param.name); });

// ---- Failures ----

struct FailureCase {
  const char* name;
  // Displays a null board, so the logged line has nothing in front of " not accessible".
  bool nullBoard;
  bool signedIn;
  std::optional<std::string> topError;   // the top scores' load fails with it
  std::optional<std::string> userError;  // the player's entry's load fails with it
  std::vector<LogLine> log;
  // Places whose texts are set although the panel stays hidden. When the player's entry alone
  // fails, the four top scores had already been written, so this is 4 and not 0.
  size_t filled;
};

class FailureTest : public LeaderboardPanelsTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(FailureTest, ReplacesTheLoadingTextByTheErrorImageAndLogsWhy) {
  const FailureCase& c = GetParam();
  // Undoes the Init() of the fixture, so the service finds no signed-in store.
  if (!c.signedIn) store.Exit();
  // Both answers are queued in each case, even where the load stops earlier; a case with a null
  // board or no sign-in simply leaves them unused.
  fake.Answer(c.topError ? FakeLeaderboardAnswer::Failure(*c.topError, 1)
                         : FakeLeaderboardAnswer::Success(test::Entries(4), 1));
  fake.Answer(c.userError ? FakeLeaderboardAnswer::Failure(*c.userError, 1)
                          : FakeLeaderboardAnswer::Success({test::Entry(9, "Me", 10)}, 1));
  test::LogCapture capture;

  Display(c.nullBoard ? nullptr : board());
  Run(0.2f);

  EXPECT_TRUE(panel.IsOpen());
  EXPECT_FALSE(panel.LoadingText().object().activeSelf());
  EXPECT_TRUE(panel.ErrorImage().activeSelf());
  EXPECT_FALSE(panel.LeaderboardPanel().activeSelf());
  // Compares the whole log in order: a failing load gives the store's message as a warning, then
  // the panel's error line. A board that cannot be reached gives its warning alone.
  EXPECT_EQ(capture.lines(), c.log);
  EXPECT_EQ(FilledPlaces(), c.filled);
  EXPECT_EQ(panel.PlayerEntry().RankText().text, "-");
  // The player can still close it.
  EXPECT_EQ(events.currentSelectedGameObject(), &panel.BackButton().object());
  EXPECT_TRUE(panel.BackButton().IsInteractable());
}

INSTANTIATE_TEST_SUITE_P(
    Unreachable, FailureTest,
    ::testing::Values(
        FailureCase{"NoLeaderboard", true, true, std::nullopt, std::nullopt, {{W, " not accessible"}}, 0},
        FailureCase{"NotSignedIn", false, false, std::nullopt, std::nullopt, {{W, "MAP_000_LB not accessible"}}, 0},
        FailureCase{
            "TopScoresFail", false, true, std::string("SERVER_DOWN"), std::nullopt, {{W, "SERVER_DOWN"}, kNoLb}, 0},
        FailureCase{
            "PlayersEntryFails", false, true, std::nullopt, std::string("TIMEOUT"), {{W, "TIMEOUT"}, kNoLb}, 4}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(LeaderboardPanelsTest, WritesItsWarningAndErrorLinesInReleaseBuildsToo) {
  // The build flag is shared by the whole process, so it is set back right after the two displays
  // and before the check.
  DebugHelper::SetDevelopmentBuild(false);
  fake.Answer(FakeLeaderboardAnswer::Failure("SERVER_DOWN"));
  test::LogCapture capture;
  Display(board());
  // No frames run between the displays: the failure above has no delay and has already been logged
  // when this one starts.
  Display(nullptr);
  DebugHelper::SetDevelopmentBuild(true);
  EXPECT_EQ(capture.lines(), (std::vector<LogLine>{{W, "SERVER_DOWN"}, kNoLb, {W, " not accessible"}}));
}

// ---- Opening and closing ----

TEST_F(LeaderboardPanelsTest, FadesInOnRealTimeWithTheBackButtonSelectedAndFadesOutWhenHidden) {
  EXPECT_FALSE(panel.object().activeSelf());
  // This answer is held back until Release(), which keeps the panel in its loading state through
  // the whole fade.
  fake.Answer(FakeLeaderboardAnswer::Success(test::Entries(3), FakeLeaderboardAnswer::kWhenTold));
  Display(board());
  EXPECT_TRUE(panel.object().activeSelf());
  // Activated at once but still fully transparent; the fade starts from 0.
  EXPECT_FLOAT_EQ(panel.Group().alpha, 0.0f);
  EXPECT_EQ(events.currentSelectedGameObject(), &panel.SelectedOnOpen());
  EXPECT_EQ(&panel.SelectedOnOpen(), &panel.BackButton().object());
  // Partway through the fade. The bounds are wide so that the test does not depend on the easing
  // curve, and with the game clock stopped any progress must come from real time.
  Run(0.3f);
  EXPECT_GT(panel.Group().alpha, 0.2f);
  EXPECT_LT(panel.Group().alpha, 0.8f);
  Run(0.4f);
  EXPECT_FLOAT_EQ(panel.Group().alpha, 1.0f);
  EXPECT_TRUE(panel.LoadingText().object().activeSelf());  // still waiting for the store

  int backs = 0;
  auto subscription = panel.OnBackButtonClick.Subscribe([&] { ++backs; });
  // Presses the button the way a keyboard or gamepad does, through the submit event and not a
  // pointer click.
  BaseEventData submit;
  panel.BackButton().OnSubmit(submit);
  EXPECT_EQ(backs, 1);

  panel.Hide();
  // Closed as soon as Hide() is called, though the object stays active until the fade out is over,
  // within 0.4 s. Code that asks whether the panel is open must not look at the active state.
  EXPECT_FALSE(panel.IsOpen());
  Run(0.1f);
  EXPECT_TRUE(panel.object().activeSelf());
  EXPECT_LT(panel.Group().alpha, 1.0f);
  Run(0.3f);
  EXPECT_FALSE(panel.object().activeSelf());

  // The answers that arrive after it closed are not shown.
  fake.Release();
  Run(0.1f);
  EXPECT_EQ(FilledPlaces(), 0u);
  EXPECT_FALSE(panel.LeaderboardPanel().activeSelf());
}

TEST_F(LeaderboardPanelsTest, EachDisplayStartsClearedAndDropsTheAnswersOfTheOneBefore) {
  // Neither answer has a delay, so the panel is filled as soon as Display() returns, without a
  // frame.
  fake.Answer(FakeLeaderboardAnswer::Success(test::Entries(25)));
  fake.Answer(FakeLeaderboardAnswer::Success({test::Entry(3, "Me", 50)}));
  Display(board());
  ASSERT_EQ(FilledPlaces(), 10u);
  ASSERT_TRUE(panel.LeaderboardPanel().activeSelf());

  // Reopened while a slow answer of a superseded opening is still on its way.
  fake.Answer(FakeLeaderboardAnswer::Success(test::Entries(8), 5));
  fake.Answer(FakeLeaderboardAnswer::Success(test::Entries(2), 1));
  fake.Answer(FakeLeaderboardAnswer::Success({test::Entry(1, "Me", 9000)}, 1));
  Display(board());
  // Cleared within Display(), before any answer, so the ten old places are never seen under the
  // loading text.
  EXPECT_EQ(FilledPlaces(), 0u);
  EXPECT_EQ(panel.PlayerEntry().RankText().text, "-");
  EXPECT_TRUE(panel.LoadingText().object().activeSelf());
  EXPECT_FALSE(panel.LeaderboardPanel().activeSelf());
  Display(board());
  // Ten frames, enough for the slow answer to arrive as well. Still two places afterwards means
  // that its eight entries were dropped.
  Run(0.2f);
  EXPECT_EQ(FilledPlaces(), 2u);
  EXPECT_EQ(panel.PlayerEntry().RankText().text, "1");
  EXPECT_TRUE(panel.LeaderboardPanel().activeSelf());
}

// ---- Places ----

TEST_F(LeaderboardPanelsTest, AnEntryWithoutAnImageKeepsTheAvatarAsItWas) {
  auto& place = LBScoreEntryPanelUIController::Create(canvas, Context());
  auto& you = LBScoreEntryYouPanelUIController::Create(canvas, Context());
  ASSERT_NE(place.AvatarImage(), nullptr);
  ASSERT_NE(you.AvatarImage(), nullptr);
  LeaderboardScoreEntry withImage = test::Entry(1, "Ada", 900);
  // Four bytes are enough here, because the test expects the texture to hold the bytes as given
  // and needs no complete picture.
  withImage.UserImage = std::vector<uint8_t>{0x89, 'P', 'N', 'G'};
  const LeaderboardScoreEntry withoutImage = test::Entry(2, "Grace", 800);

  struct Step {
    const char* name;
    const LeaderboardScoreEntry* entry;
    bool avatarShown;
    size_t textureSize;
    const char* rank;
  };
  // The steps build on each other, so their order matters. An entry without an image changes the
  // rank but leaves the avatar's visibility and bytes alone, whether it was hidden or shown
  // before. Clearing hides the avatar, yet its four bytes stay in the texture.
  for (const Step& s :
       {Step{"Created", nullptr, false, 0u, "-"}, Step{"WithoutImageFirst", &withoutImage, false, 0u, "2"},
        Step{"WithImage", &withImage, true, 4u, "1"}, Step{"WithoutImageAfter", &withoutImage, true, 4u, "2"},
        Step{"Cleared", nullptr, false, 4u, "-"}}) {
    SCOPED_TRACE(s.name);
    // The first step checks the state left by Create(). Updating with null here would clear the
    // places first and hide a wrong initial state.
    if (std::string(s.name) != "Created") {
      place.UpdateValues(s.entry);
      you.UpdateCurrentPlayerValues(s.entry);
    }
    EXPECT_EQ(place.AvatarImage()->object().activeSelf(), s.avatarShown);
    EXPECT_EQ(you.AvatarImage()->object().activeSelf(), s.avatarShown);
    EXPECT_EQ(place.AvatarImage()->texture.size(), s.textureSize);
    EXPECT_EQ(you.AvatarImage()->texture.size(), s.textureSize);
    EXPECT_EQ(place.RankText().text, s.rank);
    EXPECT_EQ(you.RankText().text, s.rank);
  }
  EXPECT_EQ(place.AvatarImage()->texture, *withImage.UserImage);
}

TEST_F(LeaderboardPanelsTest, ThePreviewShowsThreePlacesAndThePlayersInItsCard) {
  auto& preview = LBPreviewPanelUIController::Create(canvas, Context());
  auto* rect = preview.object().Get<RectTransform>();
  ASSERT_NE(rect, nullptr);
  EXPECT_FLOAT_EQ(rect->sizeDelta.x, 600.0f);
  EXPECT_FLOAT_EQ(rect->sizeDelta.y, 260.0f);

  std::vector<LeaderboardScoreEntry> top = test::Entries(2);
  top[1].UserName = "Élodie Marchand-Laurent de la Grande Boutique";
  LBScoreEntryPanelUIController* places[] = {preview.ScoreEntry_01, preview.ScoreEntry_02, preview.ScoreEntry_03};
  for (size_t i = 0; i < 3; ++i) {
    ASSERT_NE(places[i], nullptr);
    // With two entries the third place gets null, which must show "-" instead of keeping stale
    // text.
    places[i]->UpdateValues(i < top.size() ? &top[i] : nullptr);
  }
  ASSERT_NE(preview.PlayerEntry, nullptr);
  const LeaderboardScoreEntry me = test::Entry(17, "Me", 45000);
  preview.PlayerEntry->UpdateCurrentPlayerValues(&me);

  EXPECT_EQ(preview.ScoreEntry_01->PlayerNameText().text, "Player 1");
  EXPECT_EQ(preview.ScoreEntry_01->ScoreText().text, DataHelper::FormatMoney(2000));
  EXPECT_EQ(preview.ScoreEntry_02->RankText().text, "2");
  // A long store name is cut before it reaches the score.
  const std::string& cut = preview.ScoreEntry_02->PlayerNameText().text;
  // Seven bytes for six letters, since the accented capital takes two in UTF-8.
  EXPECT_EQ(cut.substr(0, 7), "Élodie");
  // The ellipsis is one character of three bytes in UTF-8, so the last three bytes are compared.
  EXPECT_EQ(cut.substr(cut.size() - 3), "…");
  EXPECT_LT(cut.size(), top[1].UserName.size());
  EXPECT_EQ(preview.ScoreEntry_03->RankText().text, "-");
  EXPECT_EQ(preview.ScoreEntry_03->ScoreText().text, "-");
  EXPECT_EQ(preview.PlayerEntry->RankText().text, "17");
  EXPECT_EQ(preview.PlayerEntry->ScoreText().text, DataHelper::FormatMoney(45000));
  EXPECT_EQ(preview.PlayerEntry->YouText().text, "You");

  // Every place lies inside the card.
  canvas.Get<UICanvas>()->LayoutNow();
  // Position plus height must not pass the card's height of 260.
  for (SceneObject* row : {&preview.ScoreEntry_03->object(), &preview.PlayerEntry->object()}) {
    const auto* r = row->Get<RectTransform>();
    EXPECT_LE(r->anchoredPosition.y + r->sizeDelta.y, 260.0f) << row->name();
  }
}

TEST_F(LeaderboardPanelsTest, ItsTextsExistInEnglishAndFrench) {
  for (const char* language : {"en", "fr"}) {
    SCOPED_TRACE(language);
    ASSERT_TRUE(localisation.SetCurrentLanguage(language));
    for (const char* term : {"menus/lb_title", "menus/lb_loading", "menus/lb_error", "menus/lb_you", "menus/lb_back"}) {
      EXPECT_TRUE(localisation.HasTranslation(term)) << term;
    }
  }
  // This panel was created in English and keeps its title after the switch to French, since its
  // texts are set on creation. A new panel is needed to see the French title.
  EXPECT_EQ(panel.TitleText().text, "Leaderboard");
  auto& french = LBPanelUIController::Create(canvas, Context());
  EXPECT_EQ(french.TitleText().text, "Classement");
}

}  // namespace
}  // namespace qm
