// The menu scene on a real engine, canvas and event system, over a real user data facade on a
// temporary data directory: the locking rule, the entry shown at start-up, the carousel's
// nearest entry and the detail panel's fading, the completion gauges, the play rules and the
// switches, the Map of the Moment panel, the entries' descriptions, and the vignettes.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "config/library_names.h"
#include "engine/runtime/engine.h"
#include "engine/runtime/localisation.h"
#include "engine/runtime/preferences.h"
#include "engine/ui/ui.h"
#include "persistence/user_data.h"
#include "persistence/user_data_test_support.h"
#include "presentation/fake_audio.h"
#include "presentation/sound_manager.h"
#include "services/log_capture.h"
#include "support/test_files.h"
#include "ui/menus/map_descriptions.h"
#include "ui/menus/menu_scene.h"
#include "ui/menus/vignettes.h"

namespace qm {
namespace {

// Length of one simulated frame in seconds. Run adds these up, so a wait of 0.3 is about 15 frames
// and one of 0.8 about 40.
constexpr float kFrame = 0.02f;

// The menu over a catalogue of `entries` entries of two milestones (goals 100 and 200), the
// settings' unlocking index `unlocking`.
class MenuFixture {
 public:
  // The unlocking index is set before the user data manager is built on the settings, and Init
  // runs before a test can save progress through PlayFirst. Both sound clips are given a length of
  // half a frame, so they are over quickly when a test waits.
  explicit MenuFixture(int entries = 6, int32_t unlocking = 2) : catalogue(test::Catalogue(entries)) {
    settings.UnLockMapEntryIndex = unlocking;
    user = std::make_unique<UserDataManager>(catalogue, settings);
    user->Init();
    render.viewport = {1920, 1080};
    for (const char* clip : {"button", "negative"}) audio.clipLengths[clip] = 0.01f;
  }
  // A destructor's body runs before the members are destroyed, so the scene objects go while the
  // sound manager, preferences and user data they point to still exist. Left to the engine, they
  // would outlive the sound manager and the preferences, which are declared after it and so
  // destroyed first.
  ~MenuFixture() {
    for (const auto& s : engine.scenes()) s->DestroyAll();
  }

  // Completes (or not) milestone M0 of entry i with that best total.
  void PlayFirst(int i, int64_t total) {
    // Two saves are made: half the total on day 1, then the full total on day 2 with the last
    // argument true. That argument is true for a total of 10 as well, so completion rests on the
    // total against M0's goal of 100: 200 completes, 10 and 50 do not. The test of a quit session
    // stops after a save with false.
    const MapID id("MAP_" + std::to_string(i), MilestoneEnum::M0);
    user->StartPlayingANewMap(id);
    user->UpdateSavedGame("E" + std::to_string(i), id, test::Day(1, total / 2), false);
    user->UpdateSavedGame("E" + std::to_string(i), id, test::Day(2, total), true);
  }

  // The context holds pointers into the fixture and callbacks that capture it, so the fixture must
  // not move or go away while the menu lives. The localisation pointer is copied here, so a test
  // that wants texts must set it before Build.
  MenusContext Context() {
    MenusContext c;
    c.panels = {&settings, &sound, localisation};
    c.localisation = localisation;
    c.render = &render;
    c.userData = user.get();
    c.catalogue = &catalogue;
    c.preferences = &preferences;
    // Scene changes are only recorded, so a test can compare the exact list of scenes asked for
    // and the menu stays loaded afterwards.
    c.transitionToScene = [this](const std::string& name) { scenes.push_back(name); };
    // Neither side is a multiple of five, so scaling the size for a window leaves a fraction and
    // shows how it is rounded.
    c.screenResolution = [] { return std::pair<int, int>{1921, 1081}; };
    c.setFullscreen = [this](bool full, int w, int h) {
      switches.push_back((full ? "full " : "window ") + std::to_string(w) + "x" + std::to_string(h));
    };
    return c;
  }
  // Progress, selection, catalogue changes and localisation must be in place before this call,
  // because the menu reads them as it starts. The 0.8 seconds let the start-up finish, so tests
  // begin with a settled carousel and an open input.
  MenuUIController& Build() {
    BuildMenuScene(scene, Context());
    Run(0.8f);
    return *scene.Find("MenuCanvas")->Get<MenuUIController>();
  }
  void Run(float seconds) {
    for (float t = 0.0f; t < seconds; t += kFrame) engine.Frame(kFrame);
  }
  // Counts the plays since the fixture was made, so expected numbers add up through a test.
  // Finding the prefix at position 0 is a starts-with test, and its trailing space keeps a clip
  // from matching a longer name that begins the same way.
  int Plays(const std::string& clip) const {
    int n = 0;
    for (const auto& call : audio.calls) n += call.rfind("Play FX " + clip + " ", 0) == 0 ? 1 : 0;
    return n;
  }

  // Declared first, so the directory exists before the preferences take their path from it and is
  // removed after every other member is gone.
  test::DataDir dir;
  SettingsSO settings;
  MapEntryConfigLibrarySO catalogue;
  std::unique_ptr<UserDataManager> user;
  test::FakeAudio audio;
  AudioLibrary library = [] {
    AudioLibrary l;
    l.Button.Clip.clip = "button";
    l.Negative.Clip.clip = "negative";
    l.MenuMusic = "music_menu";
    return l;
  }();
  Engine engine;
  Preferences preferences{dir.path() / "prefs.json"};
  // Takes the engine, audio, library and preferences, so it has to stay declared after all four.
  SoundManager sound{engine, audio, library, preferences, 7u};
  Scene& scene = engine.CreateScene("MenuScene");
  RenderSettings render;
  std::vector<std::string> scenes;
  std::vector<std::string> switches;
  Localisation* localisation = nullptr;  // none: the texts show as their terms
};

TEST(MenuSceneTest, EntriesUnlockOneAfterTheOtherAndAllAtOnceBeyondTheUnlockingIndex) {
  struct Case {
    const char* name;
    std::vector<int> completed;  // entries whose first milestone is completed
    std::vector<int> started;    // entries played without completing
    std::vector<bool> locked;    // entries 0 to 5
  };
  // The unlocking index is 2. Completing entry 0 opens only entry 1, while completing entry 2
  // reaches the index and opens 3, 4 and 5. Entry 1 stays locked there because entry 0 before it
  // is not completed. With entry 3 done, entry 2 stays locked too, as the wide opening covers only
  // the entries after the index.
  const Case cases[] = {
      {"nothing played", {}, {}, {false, true, true, true, true, true}},
      {"entry 0 done", {0}, {}, {false, false, true, true, true, true}},
      {"entry 2 done opens 3 and every entry after it", {2}, {}, {false, true, false, false, false, false}},
      {"entry 3 done opens every entry after the unlocking index", {3}, {}, {false, true, true, false, false, false}},
      {"an entry played before stays playable", {}, {4}, {false, true, true, true, false, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new fixture for each case, since saved progress would otherwise carry over and unlock
    // entries in the next one.
    MenuFixture m;
    for (int i : c.completed) m.PlayFirst(i, 200);
    for (int i : c.started) m.PlayFirst(i, 10);
    MenuUIController& menu = m.Build();
    SelectedMapEntryPanelUIController& detail = menu.DetailPanel();
    for (int i = 0; i < 6; ++i) EXPECT_EQ(detail.IsEntryLocked(i), c.locked[static_cast<size_t>(i)]) << "entry " << i;
  }
}

TEST(MenuSceneTest, StartUpShowsTheSessionsEntryMovingOffACompletedFirstEntry) {
  struct Case {
    const char* name;
    std::string selected;
    bool completeFirst;
    int32_t expected;
  };
  const Case cases[] = {
      {"first launch", "", false, 0},
      {"selected entry", "E3", false, 3},
      {"entry 0 completed moves on", "E0", true, 1},
      {"an entry no longer there falls back to 0, even completed", "GONE", true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MenuFixture m;
    if (c.completeFirst) m.PlayFirst(0, 200);
    // Written after PlayFirst, so this is the last selection the session holds when the menu
    // starts. An empty string in the table stands for no call at all, as on a first launch.
    if (!c.selected.empty()) m.user->UpdateSelectedMapEntryID(c.selected);
    MenuUIController& menu = m.Build();
    EXPECT_EQ(menu.MapEntryList().CurrentSelectedIndex(), c.expected);
    // The cases cover both states: entry 3 is locked because nothing was played, while entry 1 is
    // open because entry 0 was completed.
    EXPECT_EQ(menu.DetailPanel().LockedImage().activeSelf(), menu.DetailPanel().IsEntryLocked(c.expected));
    EXPECT_TRUE(menu.IsListeningToUserInput());
  }
}

TEST(MenuSceneTest, AQuitWhilePlayingSessionIsResetWithItsErrorLine) {
  MenuFixture m;
  // The game is started and saved once with false, without the closing save that PlayFirst makes,
  // which leaves the session marked as quit while playing.
  m.user->StartPlayingANewMap(MapID("MAP_3", MilestoneEnum::M0));
  m.user->UpdateSavedGame("E3", MapID("MAP_3", MilestoneEnum::M0), test::Day(1, 10), false);
  // The capture must start before Build, because the error is logged while the menu starts.
  test::LogCapture log;
  MenuUIController& menu = m.Build();
  bool logged = false;
  for (const auto& line : log.lines()) {
    logged |= line.level == LogLevel::Error &&
              line.message ==
                  "INVALID GameSession has been reset: HasQuitWhilePlaying is true, while starting the MapEntryMenu";
  }
  EXPECT_TRUE(logged);
  EXPECT_FALSE(m.user->GameSession_HasQuitWhilePlaying());
  EXPECT_EQ(menu.MapEntryList().CurrentSelectedIndex(), 0);  // the reset session names no map
}

TEST(MenuSceneTest, TheNearestEntryAndTheDetailPanelsOpacityFollowThePosition) {
  // L = 9 layout elements: entries 0 to 5.
  const std::pair<float, int32_t> nearest[] = {{0.0f, 0}, {0.09f, 0}, {0.11f, 1}, {0.5f, 3}, {1.0f, 5}, {1.3f, 5}};
  // The last entry is 5 for 9 elements, so entries lie 0.2 apart: 0.09 * 5 = 0.45 gives 0, and
  // 0.11 * 5 = 0.55 gives 1. The midpoint 0.5 goes up to 3, and 1.3, past the end, is held at 5.
  for (auto [p, i] : nearest) EXPECT_EQ(MapEntryListPanelUIController::NearestIndex(p, 9), i) << p;
  MenuFixture m;
  MenuUIController& menu = m.Build();
  // The samples fit a straight fall from 1 at 0.32 to 0 at 0.5, so 0.41 gives (0.5 - 0.41) / 0.18
  // = 0.5. The title's colour and the completion group must fade together.
  const std::pair<float, float> opacity[] = {{0.0f, 1.0f}, {0.32f, 1.0f}, {0.41f, 0.5f}, {0.5f, 0.0f}};
  for (auto [a, alpha] : opacity) {
    menu.DetailPanel().UpdateOpacity(a);
    EXPECT_NEAR(menu.DetailPanel().MapTitle().color.a, alpha, 1e-4f) << a;
    EXPECT_NEAR(menu.DetailPanel().CompletionPanel().Group().alpha, alpha, 1e-4f) << a;
  }
  // Three more elements than the catalogue's six entries, which is the count the NearestIndex
  // samples above rely on.
  EXPECT_EQ(menu.MapEntryList().ElementCount(), 9);
  // This button moves two entries at once, from 0 to 2, and entry 2 rests at 2 / 5 = 0.4 once the
  // scroll has settled.
  menu.MapEntryList().OnMoveToAfterNextButtonClick();
  m.Run(0.8f);
  EXPECT_EQ(menu.MapEntryList().CurrentSelectedIndex(), 2);
  EXPECT_NEAR(menu.MapEntryList().ScrollRect().horizontalNormalizedPosition(), 0.4f, 1e-3f);
  EXPECT_EQ(menu.DetailPanel().MapTitle().text, m.catalogue.GetMapEntryConfigAtIndex(2)->Title());
  // An index beyond the catalogue is accepted: the panel shows a placeholder title, looks locked
  // and hides its gauges.
  menu.DetailPanel().UpdateValues(42);
  EXPECT_EQ(menu.DetailPanel().MapTitle().text, "NOT FOUND");
  EXPECT_TRUE(menu.DetailPanel().LockedImage().activeSelf());
  EXPECT_FALSE(menu.DetailPanel().CompletionPanel().object().activeSelf());
}

TEST(MenuSceneTest, TheGaugesShowHalfAMilestoneAndEmptyOnesAfterAnIncompleteOne) {
  MenuFixture m;
  m.PlayFirst(0, 50);  // half of the goal of 100
  MenuUIController& menu = m.Build();
  menu.DetailPanel().UpdateValues(0);
  const auto& gauges = menu.DetailPanel().CompletionPanel().MilestonedPreviewMaps();
  // The fill is drawn by scaling the gauge vertically, so 50 of 100 is a scale of 0.5.
  EXPECT_NEAR(gauges[0]->GaugePanel().transform.localScale.y, 0.5f, 1e-5f);
  EXPECT_EQ(gauges[0]->Background().color, PreviewMapCompletionPanelUIController::LIGHT_BACKGROUND);
  EXPECT_FALSE(gauges[0]->CompletedImage().activeSelf());
  EXPECT_EQ(gauges[1]->GaugePanel().transform.localScale.y, 0.0f);
  EXPECT_EQ(gauges[1]->Background().color, PreviewMapCompletionPanelUIController::DARK_BACKGROUND);
  EXPECT_FALSE(gauges[2]->object().activeSelf());  // the entry has two milestones
  // Sets the gauge directly to a value beyond full, which the saved total of 50 could not produce,
  // to bring out the completed and leaderboard marks.
  gauges[0]->UpdateValues(1.2f, true);
  EXPECT_TRUE(gauges[0]->CompletedImage().activeSelf());
  EXPECT_TRUE(gauges[0]->LeaderboardImage().activeSelf());
}

TEST(MenuSceneTest, PlayRefusesLockedOrMovingEntriesAndOpensTheRightScene) {
  MenuFixture m;
  MenuUIController& menu = m.Build();
  menu.MapEntryList().OnMoveToNextButtonClick();  // entry 1, locked
  m.Run(0.8f);
  // A refused play requests no scene, plays the negative sound and fills in the reason for the
  // lock.
  menu.OnPlayButtonClick();
  EXPECT_TRUE(m.scenes.empty());
  EXPECT_EQ(m.Plays("negative"), 1);
  EXPECT_FALSE(menu.DetailPanel().LockedReason().text.empty());

  // Back on entry 0, which is open, so the drag is the only thing left that can make the next play
  // fail.
  menu.MapEntryList().OnMoveToPreviousButtonClick();
  m.Run(0.8f);
  menu.MapEntryList().ScrollRect().OnBeginDrag(*std::make_unique<PointerEventData>());
  m.Run(0.3f);               // the negative sound unlocks
  menu.OnPlayButtonClick();  // being dragged
  EXPECT_EQ(m.Plays("negative"), 2);
  PointerEventData up;
  // Releasing the drag lets the carousel settle on entry 0 again, after which the same click is
  // accepted.
  menu.MapEntryList().ScrollRect().OnEndDrag(up);
  m.Run(0.8f);
  menu.OnPlayButtonClick();
  EXPECT_EQ(m.scenes, std::vector<std::string>{"MapEntryScene"});  // two milestones
  EXPECT_EQ(*m.user->GameSession_SelectedMapEntryID(), "E0");
  // An accepted play closes the input, so the music click below is answered with the negative
  // sound. The wait before it lets that sound play again.
  EXPECT_FALSE(menu.IsListeningToUserInput());
  m.Run(0.3f);
  menu.OnMusicButtonClick();
  EXPECT_EQ(m.Plays("negative"), 3);
}

TEST(MenuSceneTest, ASingleMilestoneEntryLoadsItsMapAndTheTutorialTheIntro) {
  for (const auto& [id, scene] : {std::pair<std::string, std::string>{"MAP_0", "MAP_0"}, {"TUTO", "Intro"}}) {
    SCOPED_TRACE(id);
    MenuFixture m;
    // The entry and its map are copied, changed and put back into the catalogue, which leaves the
    // shared originals untouched. Keeping one map makes it a single-milestone entry, so play skips
    // MapEntryScene.
    auto entry = std::make_shared<MapEntryConfigSO>(*m.catalogue._mapEntryConfigs[0]);
    auto map = std::make_shared<MapConfigSO>(*entry->MilestonedMaps[0]);
    map->MapID = MapID(id, MilestoneEnum::M0);
    // The scene name is the same in both cases, so the tutorial's Intro can only come from its map
    // ID.
    map->SceneName = "MAP_0";
    entry->MilestonedMaps = {map};
    m.catalogue._mapEntryConfigs[0] = entry;
    MenuUIController& menu = m.Build();
    menu.OnPlayButtonClick();
    EXPECT_EQ(m.scenes, std::vector<std::string>{scene});
    EXPECT_EQ(*m.user->GameSession_SelectedMapID(), map->MapID);
  }
}

TEST(MenuSceneTest, TheSwitchesFlipTheirMarksAndTheFullScreenPreference) {
  MenuFixture m;
  MenuUIController& menu = m.Build();
  SceneObject& musicOff = *menu._musicOffImage;
  EXPECT_FALSE(musicOff.activeSelf());
  menu.OnMusicButtonClick();
  EXPECT_TRUE(musicOff.activeSelf());
  EXPECT_FALSE(m.sound.IsMusicOn());
  menu.OnMusicButtonClick();
  EXPECT_FALSE(musicOff.activeSelf());
  menu.OnSoundButtonClick();
  EXPECT_TRUE(menu._soundOffImage->activeSelf());
  EXPECT_FALSE(m.sound.IsSoundOn());
  menu.OnFullscreenButtonClick();
  menu.OnFullscreenButtonClick();
  // The first click leaves full screen for a window of four fifths of the screen, cut down to
  // whole pixels: 1536.8 by 864.8 becomes 1536x864. The second returns to the full resolution.
  EXPECT_EQ(m.switches, (std::vector<std::string>{"window 1536x864", "full 1921x1081"}));
  // The default of -1 tells a stored 1 from a preference that was not written.
  EXPECT_EQ(m.preferences.GetInt("IsFullscreen", -1), 1);
  EXPECT_TRUE(menu.IsListeningToUserInput());
}

TEST(MenuSceneTest, TheMapOfTheMomentPanelShowsOnceUnlockedInTheCalendarsDress) {
  struct Case {
    const char* name;
    bool unlocked;
    CalendarSpecialEventTypeEnum event;
    const char* shown;     // none: ""
    const char* vignette;  // the shown panel's
  };
  const Case cases[] = {
      {"locked", false, CalendarSpecialEventTypeEnum::Default, "", ""},
      {"default", true, CalendarSpecialEventTypeEnum::Default, "MapOfTheMomentPanel", "vignette_motm"},
      {"halloween", true, CalendarSpecialEventTypeEnum::Halloween, "HalloweenMapOfTheMomentPanel",
       "vignette_motm_halloween"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MenuFixture m;
    auto motm = std::make_shared<MapOfTheMomentConfigSO>(*test::MapOfTheMoment("E5", "MAP_5"));
    motm->CalendarEventType = c.event;
    m.catalogue.MapOfTheMoment = motm;
    // Entry 2 is at the unlocking index, so completing it opens every later entry, including E5,
    // which the panel offers and which has not been played.
    if (c.unlocked) m.PlayFirst(2, 200);
    MenuUIController& menu = m.Build();
    for (const char* name : {"MapOfTheMomentPanel", "HalloweenMapOfTheMomentPanel"}) {
      // When locked, the expected name is empty and equals neither panel's, so both must be
      // hidden. Otherwise exactly one is active.
      EXPECT_EQ(m.scene.Find("MenuCanvas")->FindChild(name)->activeSelf(), std::string(c.shown) == name);
    }
    if (c.unlocked) {
      EXPECT_EQ(menu.MapOfTheMomentPanel()->FindChild("Vignette")->Get<UIImage>()->sprite, c.vignette);
      menu.OnMapOfTheMomentButtonClick();
      EXPECT_EQ(m.scenes, std::vector<std::string>{"MapEntryScene"});
      // The session records that the player came through this panel, besides selecting its entry
      // E5.
      EXPECT_TRUE(m.user->GameSession_IsTransitioningToMapEntrySceneFromMotMMenu());
      EXPECT_EQ(*m.user->GameSession_SelectedMapEntryID(), "E5");
    }
  }
}

TEST(MenuSceneTest, TheDetailPanelShowsTheEntrysDescriptionInTheCurrentLanguageOrNone) {
  // The texts outlive the menu, whose labels follow their language.
  test::TempDir dir;
  Preferences preferences(dir.path() / "prefs.json");
  // French has no text for E2, to exercise the fallback to English. The French language name is
  // split into two literals because the letter after \xA7 is a hex digit and would be read as part
  // of the escape.
  Localisation texts({TermTable{"en",
                                {{"language/name", "English"},
                                 {"maps/E0/description", "A quiet road and three shops."},
                                 {"maps/E2/description", "Crowds meet at the square."}}},
                      TermTable{"fr",
                                {{"language/name",
                                  "Fran\xC3\xA7"
                                  "ais"},
                                 {"maps/E0/description", "Une route tranquille et trois boutiques."}}}},
                     preferences);
  MenuFixture m;
  m.localisation = &texts;
  MenuUIController& menu = m.Build();
  SelectedMapEntryPanelUIController& detail = menu.DetailPanel();
  struct Case {
    int32_t index;
    const char* english;  // none: the line is hidden
    const char* french;
  };
  const Case cases[] = {
      {0, "A quiet road and three shops.", "Une route tranquille et trois boutiques."},
      {1, "", ""},                                                      // no description at all
      {2, "Crowds meet at the square.", "Crowds meet at the square."},  // none in French: the English one
      {42, "", ""},                                                     // no entry there
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    // The previous case ended in French, so each one goes back to English before the panel is
    // filled.
    ASSERT_TRUE(texts.SetCurrentLanguage("en"));
    detail.UpdateValues(c.index);
    const WrappedLabel& description = detail.MapDescription();
    EXPECT_EQ(description.object().activeSelf(), *c.english != '\0');
    EXPECT_EQ(description.text, c.english);
    // A language picked while the entry shows relabels it at once.
    ASSERT_TRUE(texts.SetCurrentLanguage("fr"));
    // UpdateValues is not called again after the switch, so a change here proves that the label
    // follows the language by itself.
    EXPECT_EQ(description.object().activeSelf(), *c.french != '\0');
    EXPECT_EQ(description.text, c.french);
  }

  // The line sits under the title, clear of everything else of the panel.
  detail.UpdateValues(0);
  // Entry 0 is shown again first because the last case, index 42, left the line hidden.
  const Rect line = detail.MapDescription().object().Get<RectTransform>()->WorldRect();
  const Rect panel = detail.object().Get<RectTransform>()->WorldRect();
  EXPECT_TRUE(line.x >= panel.x && line.y >= panel.y && line.x + line.w <= panel.x + panel.w &&
              line.y + line.h <= panel.y + panel.h);
  const Rect title = detail.MapTitle().object().Get<RectTransform>()->WorldRect();
  // Y grows downwards, so the line's top must not be above the title's bottom, with one unit of
  // tolerance.
  EXPECT_GE(line.y, title.y + title.h - 1.0f);
  for (const SceneObject* other : {&detail.LockedImage(), &detail.PlayableImage(), &detail.LockedReason().object(),
                                   &detail.CompletionPanel().object(), &detail.Vignette().object()}) {
    const Rect r = other->Get<RectTransform>()->WorldRect();
    // Two rectangles overlap only if their ranges cross on both axes. The comparisons are strict,
    // so touching edges pass.
    const bool overlap = line.x < r.x + r.w && r.x < line.x + line.w && line.y < r.y + r.h && r.y < line.y + line.h;
    EXPECT_FALSE(overlap) << other->name();
  }
}

TEST(MenuSceneTest, EveryVignetteNameHasItsOwnPicture) {
  DrawableRegistry registry;
  RegisterVignetteDrawings(registry);
  std::vector<size_t> sizes;
  for (std::string_view name : kVignetteNames) {
    ASSERT_TRUE(registry.Has(name)) << name;
    // A new list for each name, so that the vertex count belongs to that picture alone.
    DrawList list;
    registry.Draw(name, list, DrawableParams{});
    sizes.push_back(list.vertices().size());
    EXPECT_GT(sizes.back(), 100u) << name;  // a ground, roads, shops and trees
  }
  // The vertex count stands in for the picture: two neighbouring names registered with the same
  // drawing would give equal counts.
  for (size_t i = 1; i < sizes.size(); ++i) EXPECT_NE(sizes[i], sizes[i - 1]);
}

}  // namespace
}  // namespace qm
