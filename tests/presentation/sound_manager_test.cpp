// Tests of the sound service over a recording audio: each effect's clip and group, locks, pitch and
// delays, the player's switches, the music and its crossfades, day and night, rain, group volumes
// and pitches, the ambient mute, and the service's end.
//
// Contents:
//   Each game sound, its clip and group
//   Locking
//   Switches and preferences
//   Music
//   Day and night, groups
//   Ambient mute

#include "presentation/sound_manager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "presentation/fake_audio.h"
#include "services/log_capture.h"
#include "support/test_files.h"

namespace qm {
namespace {

using test::FakeAudio;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A frame is 10 ms. Checks on timing sit a few frames either side of a deadline, because summed
// float frames can reach it one frame early or late.
constexpr float kFrame = 0.01f;

// The fixed volume of 0.5 is what appears as "volume 0.5" in the expected calls. The remaining
// fields keep their defaults, including the lock settings that the button tests rely on.
Sound MakeSound(AudioGroup group, std::string clip, float pitch = 1.0f) {
  Sound sound;
  sound.Clip.group = group;
  sound.Clip.clip = std::move(clip);
  sound.Clip.volume = 0.5f;
  sound.Clip.pitch = pitch;
  return sound;
}

class SoundManagerTest : public ::testing::Test {
 protected:
  // Fills the library and the clip lengths but leaves the service unbuilt, so a test can still
  // change its inputs before the first call to Manager().
  SoundManagerTest() {
    // Every sound has its own clip, one second long; the weather ones play in the ambience.
    struct Entry {
      // A pointer to member lets one loop fill the named fields of the library.
      Sound AudioLibrary::*member;
      AudioGroup group;
      const char* clip;
    };
    const Entry entries[] = {
        {&AudioLibrary::Button, AudioGroup::FX, "button"},
        {&AudioLibrary::Negative, AudioGroup::FX, "negative"},
        {&AudioLibrary::AddAwaitingAction, AudioGroup::FX, "add_awaiting"},
        {&AudioLibrary::PerformAwaitingAction, AudioGroup::FX, "perform_awaiting"},
        {&AudioLibrary::DailySummary, AudioGroup::FX, "daily_summary"},
        {&AudioLibrary::StartBrowsingShop, AudioGroup::FX, "start_browsing"},
        {&AudioLibrary::CurrentShopBrowsingChanged, AudioGroup::FX, "browsing_changed"},
        {&AudioLibrary::BuyShop, AudioGroup::FX, "buy_shop"},
        {&AudioLibrary::ShowShopDetail, AudioGroup::FX, "shop_detail"},
        {&AudioLibrary::StopEditingShop, AudioGroup::FX, "stop_editing"},
        {&AudioLibrary::NewBestScore, AudioGroup::FX, "new_best"},
        {&AudioLibrary::Play, AudioGroup::FX, "play"},
        {&AudioLibrary::SpecialInteractableAreaSound, AudioGroup::FX, "special_area"},
        {&AudioLibrary::Rain, AudioGroup::Ambient, "rain"},
        {&AudioLibrary::Thunder, AudioGroup::Ambient, "thunder"},
        {&AudioLibrary::ElectricalBzz, AudioGroup::Ambient, "bzz"},
    };
    for (const Entry& e : entries) {
      library.*e.member = MakeSound(e.group, e.clip);
      // A clip needs a length here to count as existing: a sound whose clip is not in this map is
      // reported and not played.
      audio.clipLengths[e.clip] = 1.0f;
    }
    // Looping is what adds the final "loop" to the recorded rain call.
    library.Rain.Clip.loop = true;
    library.MenuMusic = "music_a";
  }

  // Builds the service on first use and returns the same one afterwards, so locks, current music
  // and switches carry over between calls within a test.
  SoundManager& Manager() {
    if (!manager) manager = std::make_unique<SoundManager>(engine, audio, library, preferences, 7u);
    return *manager;
  }
  // Advances real time; game time follows it through engine.time.timeScale. Rounding matters
  // because a quotient such as 0.45 / 0.01 may fall just below 45, and a plain cast would then
  // drop a frame.
  void Run(float seconds) {
    const int frames = static_cast<int>(std::lround(seconds / kFrame));
    for (int i = 0; i < frames; ++i) engine.Frame(kFrame);
  }

  // Declared before the preferences, whose initializer already needs the directory's path.
  test::TempDir dir;
  Engine engine;
  FakeAudio audio;
  AudioLibrary library;
  Preferences preferences{dir.path() / "prefs"};
  test::LogCapture log;
  // Declared last so that it is destroyed first, while the engine, audio, library and preferences
  // it was built from still exist.
  std::unique_ptr<SoundManager> manager;
};

// --- Each game sound, its clip and group ----------------------------------------------------

struct EffectCase {
  const char* name;
  std::function<void(SoundManager&)> play;
  // The whole text the fake audio records for the call: group, clip, volume and pitch.
  const char* expected;
};

// One service runs through the whole table, so a lock left by one case could silence a later one
// that uses the same sound. That matters for the last three cases, which share the Play sound and
// differ only in the speed index: 0, 1 and 2 give pitch 1, 1.2 and 1.4.
TEST_F(SoundManagerTest, EachEffectPlaysItsClipInItsGroup) {
  const EffectCase cases[] = {
      {"button", [](SoundManager& m) { m.PlayButtonSound(); }, "Play FX button volume 0.5 pitch 1"},
      {"negative", [](SoundManager& m) { m.PlayNegativeSound(); }, "Play FX negative volume 0.5 pitch 1"},
      {"add awaiting", [](SoundManager& m) { m.PlayAddAwaitingActionSound(); },
       "Play FX add_awaiting volume 0.5 pitch 1"},
      {"perform awaiting", [](SoundManager& m) { m.PlayPerformAwaitingActionSound(); },
       "Play FX perform_awaiting volume 0.5 pitch 1"},
      {"daily summary", [](SoundManager& m) { m.PlayDailySummarySound(); }, "Play FX daily_summary volume 0.5 pitch 1"},
      {"start browsing", [](SoundManager& m) { m.PlayStartBrowsingShopSound(); },
       "Play FX start_browsing volume 0.5 pitch 1"},
      {"browsing changed", [](SoundManager& m) { m.PlayCurrentShopBrowsingChanged(); },
       "Play FX browsing_changed volume 0.5 pitch 1"},
      {"buy shop", [](SoundManager& m) { m.PlayBuyShopSound(); }, "Play FX buy_shop volume 0.5 pitch 1"},
      {"shop detail", [](SoundManager& m) { m.PlayShowShopDetailSound(); }, "Play FX shop_detail volume 0.5 pitch 1"},
      {"stop editing", [](SoundManager& m) { m.PlayStopEditingShopSound(); },
       "Play FX stop_editing volume 0.5 pitch 1"},
      {"thunder", [](SoundManager& m) { m.PlayThunderSound(); }, "Play Ambient thunder volume 0.5 pitch 1"},
      {"bzz", [](SoundManager& m) { m.PlayElectricalBzzSound(); }, "Play Ambient bzz volume 0.5 pitch 1"},
      {"special area", [](SoundManager& m) { m.PlaySpecialInteractableAreaSound(); },
       "Play FX special_area volume 0.5 pitch 1"},
      {"play, normal speed", [](SoundManager& m) { m.PlayPlaySound(0); }, "Play FX play volume 0.5 pitch 1"},
      {"play, fast", [](SoundManager& m) { m.PlayPlaySound(1); }, "Play FX play volume 0.5 pitch 1.2"},
      {"play, fastest", [](SoundManager& m) { m.PlayPlaySound(2); }, "Play FX play volume 0.5 pitch 1.4"},
  };
  SoundManager& m = Manager();
  for (const EffectCase& c : cases) {
    SCOPED_TRACE(c.name);
    Run(1.0f);  // every lock is over
    audio.calls.clear();
    c.play(m);
    // Matching the complete list also proves that an effect makes a single call and stops or fades
    // nothing else.
    EXPECT_THAT(audio.TakeCalls(), ElementsAre(c.expected));
  }
}

// Calls go through the base interface, so this fails if one of these methods stops overriding it.
// The four sounds differ, so no lock gets in the way and no frames are needed between them.
TEST_F(SoundManagerTest, TheSimulationReachesTheSameSoundsThroughItsService) {
  ISoundService& service = Manager();
  service.PlayNegativeSound();
  service.PlayAddAwaitingActionSound();
  service.PlayPerformAwaitingActionSound();
  service.PlayPlaySound(1);
  EXPECT_THAT(audio.TakeCalls(),
              ElementsAre("Play FX negative volume 0.5 pitch 1", "Play FX add_awaiting volume 0.5 pitch 1",
                          "Play FX perform_awaiting volume 0.5 pitch 1", "Play FX play volume 0.5 pitch 1.2"));
}

// --- Locking ---------------------------------------------------------------------------------

struct LockCase {
  const char* name;
  bool singleInstance;
  float lockDuration;
  float clipLength;
  float expectedLock;  // 0: never locked
};

// Without single instance, the 0.25 s lock holds in full on a 1 s clip, but a 0.1 s clip cuts it
// to 0.08 s, eight tenths of the clip. With single instance the lock is the clip's full length, so
// a LockDuration of 2 s on a 0.4 s clip still gives 0.4 s.
TEST_F(SoundManagerTest, ASoundStaysLockedForItsLockTimeOfGameTime) {
  const LockCase cases[] = {
      {"lock shorter than the clip", false, 0.25f, 1.0f, 0.25f},
      {"lock longer than the clip", false, 0.25f, 0.1f, 0.08f},
      {"single instance", true, 0.25f, 0.6f, 0.6f},
      {"single instance ignores the lock duration", true, 2.0f, 0.4f, 0.4f},
      {"no lock", false, 0.0f, 1.0f, 0.0f},
  };
  SoundManager& m = Manager();
  for (const LockCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The service was built before these changes, so it has to read the sound's settings at play
    // time. Each case must also end unlocked, or the next play would be swallowed.
    library.Button.SingleInstance = c.singleInstance;
    library.Button.LockDuration = c.lockDuration;
    audio.clipLengths["button"] = c.clipLength;
    m.PlayButtonSound();
    // With no lock there is no moment to wait for: the sound must be free straight after the play.
    if (c.expectedLock == 0.0f) {
      EXPECT_FALSE(library.Button.IsLocked);
      continue;
    }
    // Checks 0.03 s before and 0.03 s after the expected end. For the 0.08 s lock that means
    // locked at 0.05 s and free at 0.11 s.
    Run(c.expectedLock - 0.03f);
    EXPECT_TRUE(library.Button.IsLocked);
    Run(0.06f);
    EXPECT_FALSE(library.Button.IsLocked);
  }
}

// Uses the default lock, which still holds at 0.2 s and is over by 0.3 s. TakeCalls empties the
// record, so the second count covers the last press alone.
TEST_F(SoundManagerTest, PressingAButtonTwiceQuicklyPlaysItOnce) {
  SoundManager& m = Manager();
  m.PlayButtonSound();
  Run(0.2f);
  m.PlayButtonSound();
  EXPECT_EQ(audio.TakeCalls().size(), 1u);
  Run(0.1f);
  m.PlayButtonSound();
  EXPECT_EQ(audio.TakeCalls().size(), 1u);
}

TEST_F(SoundManagerTest, LocksWaitForGameTimeNotRealTime) {
  SoundManager& m = Manager();
  // With the scale at 0, a full real second adds no game time, so the lock cannot run down. Once
  // the scale is back at 1, 0.3 s is enough.
  engine.time.timeScale = 0.0f;
  m.PlayButtonSound();
  Run(1.0f);
  EXPECT_TRUE(library.Button.IsLocked);
  engine.time.timeScale = 1.0f;
  Run(0.3f);
  EXPECT_FALSE(library.Button.IsLocked);
}

TEST_F(SoundManagerTest, WithSoundOffEffectsNeitherPlayNorLogNorLock) {
  SoundManager& m = Manager();
  m.SetSoundOnOff(false);
  // An unknown clip normally logs a warning. The empty log therefore shows that the sound switch
  // is tested before the clip is looked up.
  library.Negative.Clip.clip = "missing";
  m.PlayButtonSound();
  m.PlayNegativeSound();
  m.PlayPlaySound(2);
  EXPECT_THAT(audio.calls, IsEmpty());
  EXPECT_THAT(log.lines(), IsEmpty());
  EXPECT_FALSE(library.Button.IsLocked);
}

// A null sound and a sound without a usable clip take the same path: one warning each with the
// same text, and no call to the audio.
TEST_F(SoundManagerTest, AMissingSoundOrClipIsReportedAndNothingPlays) {
  SoundManager& m = Manager();
  library.Negative.Clip.clip = "";
  library.Thunder.Clip.clip = "not_a_clip";
  m.PlaySound(nullptr);
  m.PlayNegativeSound();
  m.PlayThunderSound();
  EXPECT_THAT(audio.calls, IsEmpty());
  const test::LogLine warning{LogLevel::Warning, "sound is null"};
  EXPECT_THAT(log.lines(), ElementsAre(warning, warning, warning));
}

// PitchVariation is the full width of the spread, not the distance to each side: 0.4 around a clip
// pitch of 1 gives 0.8 to 1.2.
TEST_F(SoundManagerTest, PitchVariationSpreadsAroundTheClipPitch) {
  SoundManager& m = Manager();
  library.Button.PitchVariation = 0.4f;
  std::set<std::string> seen;
  for (int i = 0; i < 40; ++i) {
    // The final false keeps the lock out of play. Otherwise the second pass, in the same frame,
    // would record nothing and at(0) would throw.
    m.PlaySound(&library.Button, std::nullopt, false);
    const std::string call = audio.TakeCalls().at(0);
    // The pitch is the last word of the record because this clip does not loop; a looping one
    // would end in "loop".
    const float pitch = std::stof(call.substr(call.rfind(' ') + 1));
    EXPECT_GE(pitch, 0.8f);
    EXPECT_LE(pitch, 1.2f);
    seen.insert(call);
  }
  // Asks for more than 10 different results in 40 plays, which proves variation without depending
  // on the exact random values.
  EXPECT_GT(seen.size(), 10u);
}

TEST_F(SoundManagerTest, APlayAtTempoUsesTheTempoRatioAsPitch) {
  // The pitch is the second tempo over the first: 150 / 100 = 1.5.
  Manager().PlaySoundAtTempo(&library.Button, 100.0f, 150.0f);
  EXPECT_THAT(audio.TakeCalls(), ElementsAre("Play FX button volume 0.5 pitch 1.5"));
}

// The 0.5 s delay is checked at 0.45 s, when nothing may have played, and at 0.55 s.
TEST_F(SoundManagerTest, ADelayedSoundWaitsItsDelayOfGameTime) {
  SoundManager& m = Manager();
  m.PlayNewBestScoreSound(0.5f);
  Run(0.45f);
  EXPECT_THAT(audio.calls, IsEmpty());
  Run(0.1f);
  EXPECT_THAT(audio.TakeCalls(), ElementsAre("Play FX new_best volume 0.5 pitch 1"));
}

// The plays fall at 0, 0.1 and 0.2 s with pitches 0.9, 1.0 and 1.1, each 0.1 above the last. The
// button's default lock outlasts 0.1 s, so honouring it would swallow the second and third.
TEST_F(SoundManagerTest, ARepeatedSoundRisesInPitchAndIgnoresItsLock) {
  SoundManager& m = Manager();
  library.Button.Clip.pitch = 0.9f;
  engine.sequences.Start(m.DoPlaySoundMultipleTimes(&library.Button, 3, 0.1f, 0.1f), nullptr);
  // The first play happens as the sequence starts, before any frame has run.
  EXPECT_THAT(audio.TakeCalls(), ElementsAre("Play FX button volume 0.5 pitch 0.9"));
  Run(0.05f);
  EXPECT_THAT(audio.calls, IsEmpty());
  Run(0.1f);
  EXPECT_THAT(audio.TakeCalls(), ElementsAre("Play FX button volume 0.5 pitch 1"));
  Run(0.1f);
  EXPECT_THAT(audio.TakeCalls(), ElementsAre("Play FX button volume 0.5 pitch 1.1"));
  // Runs well past the time of a fourth play, to show that the count of 3 is respected.
  Run(0.5f);
  EXPECT_THAT(audio.calls, IsEmpty());
}

// --- Switches and preferences -------------------------------------------------------------

TEST_F(SoundManagerTest, AFirstLaunchTurnsBothSwitchesOnAndStoresThem) {
  SoundManager& m = Manager();
  EXPECT_TRUE(m.IsMusicOn());
  EXPECT_TRUE(m.IsSoundOn());
  // The fallback of -1 tells a stored value from a missing one. No setter was called, so the
  // constructor must have written both keys.
  EXPECT_EQ(preferences.GetInt("IsMusicOn", -1), 1);
  EXPECT_EQ(preferences.GetInt("IsSoundOn", -1), 1);
}

struct StoredCase {
  int music;
  int sound;
  bool expectMusic;
  bool expectSound;
};

// The pair 5 and -1 shows that anything other than zero counts as on, negative values included.
TEST_F(SoundManagerTest, StoredSwitchesAreOnWhenNotZero) {
  const StoredCase cases[] = {{0, 0, false, false}, {1, 0, true, false}, {0, 1, false, true}, {5, -1, true, true}};
  for (const StoredCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.music << " " << c.sound);
    preferences.SetInt("IsMusicOn", c.music);
    preferences.SetInt("IsSoundOn", c.sound);
    // Each case builds its own service, since the switches are taken from the preferences at
    // construction and Manager() would keep returning the one made for the first case.
    SoundManager m(engine, audio, library, preferences);
    EXPECT_EQ(m.IsMusicOn(), c.expectMusic);
    EXPECT_EQ(m.IsSoundOn(), c.expectSound);
  }
}

TEST_F(SoundManagerTest, SwitchesSurviveARestartAndStartOrStopNothing) {
  SoundManager& m = Manager();
  m.SetMusicOnOff(false);
  m.SetSoundOnOff(false);
  // Sound goes off and on again, so the stored 1 must come from the last write.
  m.SetSoundOnOff(true);
  EXPECT_THAT(audio.calls, IsEmpty());

  // A second object on the same path sees only what reached the disk. The first one is still
  // alive, so the setters must have saved without waiting for its destructor.
  Preferences reloaded(dir.path() / "prefs");
  EXPECT_EQ(reloaded.GetInt("IsMusicOn", -1), 0);
  EXPECT_EQ(reloaded.GetInt("IsSoundOn", -1), 1);
  SoundManager restarted(engine, audio, library, reloaded);
  EXPECT_FALSE(restarted.IsMusicOn());
  EXPECT_TRUE(restarted.IsSoundOn());
}

// --- Music ---------------------------------------------------------------------------------

TEST_F(SoundManagerTest, CrossfadingToAMilestoneMusicHappensOnce) {
  SoundManager& m = Manager();
  const std::string milestoneMusic = "music_b";
  m.CrossfadeMusicTo(&milestoneMusic, 0.8f);
  EXPECT_THAT(audio.TakeCalls(), ElementsAre("Crossfade Music to music_b volume 0.8 over 1"));
  EXPECT_EQ(m.CurrentMusic(), "music_b");

  // Asking for the music already playing does nothing through either method, even at another
  // volume. A null music is ignored and leaves the current one in place.
  m.CrossfadeMusicTo(&milestoneMusic, 0.8f);
  m.PlayMusic("music_b", 1.0f);
  m.CrossfadeMusicTo(nullptr, 0.8f);
  EXPECT_THAT(audio.calls, IsEmpty());
  EXPECT_EQ(m.CurrentMusic(), "music_b");
}

TEST_F(SoundManagerTest, WithMusicOffNoMusicCallStartsAnything) {
  SoundManager& m = Manager();
  m.SetMusicOnOff(false);
  m.PlayMusic("music_a", 1.0f);
  m.CrossfadeMusicTo("music_b", 1.0f);
  m.ResumeMusic("music_c");
  m.FadeOutInMusic("music_a", true, 1.0f, 0.5f, 0.5f);
  // FadeOutInMusic does its second half after the 0.5 s fade-out, so time has to pass to show that
  // nothing was left scheduled.
  Run(1.0f);
  EXPECT_THAT(audio.calls, IsEmpty());
  EXPECT_FALSE(m.CurrentMusic());
}

// Resuming the current music continues it and fades the group from 0 to 1 over 0.5 s, whatever
// volume it was started with. Another music is stopped and started from scratch, followed by the
// same fade.
TEST_F(SoundManagerTest, ResumingTheCurrentMusicResumesItAndOtherwiseStartsTheNewOne) {
  SoundManager& m = Manager();
  m.PlayMusic("music_a", 0.7f);
  EXPECT_THAT(audio.TakeCalls(), ElementsAre("Stop Music", "Play Music music_a volume 0.7 pitch 1 loop"));

  m.PauseMusic();
  m.ResumeMusic("music_a");
  EXPECT_THAT(audio.TakeCalls(),
              ElementsAre("Pause Music", "Resume Music", "SetVolume Music 0", "Fade Music to 1 over 0.5"));

  m.ResumeMusic("music_b");
  EXPECT_THAT(audio.TakeCalls(), ElementsAre("Stop Music", "Play Music music_b volume 1 pitch 1 loop",
                                             "SetVolume Music 0", "Fade Music to 1 over 0.5"));
}

TEST_F(SoundManagerTest, StoppedMusicStartsAgainWhenAskedFor) {
  SoundManager& m = Manager();
  m.PlayMusic("music_a", 1.0f);
  m.StopMusic();
  // Stopping forgets the current music. That sends the later resume of the same name down the
  // start path, since a stopped clip has nothing left to resume.
  EXPECT_FALSE(m.CurrentMusic());
  audio.calls.clear();
  m.ResumeMusic("music_a");
  EXPECT_THAT(audio.TakeCalls(), ElementsAre("Stop Music", "Play Music music_a volume 1 pitch 1 loop",
                                             "SetVolume Music 0", "Fade Music to 1 over 0.5"));
}

// The order is what counts: fade out over 0.5 s, jump to the day snapshot, start the new music,
// set the group to 0, then fade it to 0.6 over 2 s. Both the snapshot change and the start thus
// come after the old music has faded.
TEST_F(SoundManagerTest, FadeOutInMusicSwitchesToDayBetweenTheTwoMusics) {
  SoundManager& m = Manager();
  m.PlayMusic("music_a", 1.0f);
  audio.calls.clear();
  engine.time.timeScale = 0.0f;  // the fade runs on real time
  m.FadeOutInMusic("music_b", true, 0.6f, 0.5f, 2.0f);
  EXPECT_THAT(audio.TakeCalls(), ElementsAre("Fade Music to 0 over 0.5 then stop"));
  Run(0.45f);
  EXPECT_THAT(audio.calls, IsEmpty());
  Run(0.1f);
  EXPECT_THAT(audio.TakeCalls(),
              ElementsAre("Snapshot Day over 0", "Stop Music", "Play Music music_b volume 1 pitch 1 loop",
                          "SetVolume Music 0", "Fade Music to 0.6 over 2"));
  EXPECT_EQ(m.CurrentMusic(), "music_b");
}

// --- Day and night, groups -------------------------------------------------------------------

TEST_F(SoundManagerTest, DayAndNightMoveTheMixerToTheirSnapshot) {
  SoundManager& m = Manager();
  m.SetNight(1.5f);
  m.SetDay(1.5f);
  m.SetDay(0.0f);
  EXPECT_THAT(audio.TakeCalls(),
              ElementsAre("Snapshot Night over 1.5", "Snapshot Day over 1.5", "Snapshot Day over 0"));
}

// Rain starts, drops to 0 and rises to the requested 0.3 over a fixed 3 s; only the fade-out takes
// its time from the caller.
TEST_F(SoundManagerTest, RainFadesTheAmbienceInAndOut) {
  SoundManager& m = Manager();
  m.PlayRainSound(0.3f);
  m.StopRainSound(2.0f);
  EXPECT_THAT(audio.TakeCalls(), ElementsAre("Play Ambient rain volume 0.5 pitch 1 loop", "SetVolume Ambient 0",
                                             "Fade Ambient to 0.3 over 3", "Fade Ambient to 0 over 2 then stop"));
  // With sound off, even the call that stops the rain reaches nothing in the audio.
  m.SetSoundOnOff(false);
  m.StopRainSound(2.0f);
  EXPECT_THAT(audio.calls, IsEmpty());
}

// StopAll covers the three groups, while StopSounds leaves the music alone. FadeIn sets the group
// to 0 before raising it; FadeOut starts from the volume it finds.
TEST_F(SoundManagerTest, GroupOperationsReachTheirGroups) {
  SoundManager& m = Manager();
  m.StopAll();
  m.StopSounds();
  m.FadeIn(AudioGroup::FX, 0.4f, 1.0f);
  m.FadeOut(AudioGroup::Music, 0.5f, FadeEnd::Pause);
  EXPECT_THAT(audio.TakeCalls(),
              ElementsAre("Stop Ambient", "Stop FX", "Stop Music", "Stop Ambient", "Stop FX", "SetVolume FX 0",
                          "Fade FX to 0.4 over 1", "Fade Music to 0 over 0.5 then pause"));
}

TEST_F(SoundManagerTest, ChangingPitchTweensTheGroupOverRealTime) {
  SoundManager& m = Manager();
  engine.time.timeScale = 0.0f;
  // The tween starts from the group's present pitch, so the test sets a known one.
  audio.pitches[static_cast<size_t>(AudioGroup::Music)] = 1.0f;
  m.ChangePitch(AudioGroup::Music, 0.5f, 1.0f);
  Run(0.5f);
  // Halfway from 1 to 0.5 is 0.75. At 0.5 per second, the tolerance of 0.02 allows about four
  // frames of drift.
  EXPECT_NEAR(audio.Pitch(AudioGroup::Music), 0.75f, 0.02f);
  Run(0.6f);
  EXPECT_FLOAT_EQ(audio.Pitch(AudioGroup::Music), 0.5f);
}

// --- Ambient mute ------------------------------------------------------------------------

TEST_F(SoundManagerTest, AnUnmuteRestoresTheAmbientVolumeSetBeforeTheMute) {
  SoundManager& m = Manager();
  audio.VolumeOf(AudioGroup::Ambient) = 0.6f;
  m.MuteAmbientGroup(0.3f);
  EXPECT_THAT(audio.TakeCalls(), ElementsAre("Fade Ambient to 0 over 0.3"));
  m.MuteAmbientGroup(0.3f);  // ignored while the first runs
  Run(1.0f);
  EXPECT_THAT(audio.calls, IsEmpty());
  EXPECT_TRUE(m.IsAmbientGroupMuting());

  m.UnMuteAmbientGroup();
  // UnMuteAmbientGroup only leaves a request; the waiting sequence picks it up on the next frame.
  engine.Frame(kFrame);
  EXPECT_THAT(audio.TakeCalls(), ElementsAre("SetVolume Ambient 0", "Fade Ambient to 0.6 over 0.3"));
  Run(0.25f);
  EXPECT_TRUE(m.IsAmbientGroupMuting());
  Run(0.1f);
  EXPECT_FALSE(m.IsAmbientGroupMuting());
}

// Both requests arrive before the sequence gets a frame, so it sees them together. The abort wins:
// one direct jump to 0.6, no fade, and the mute is over within that frame.
TEST_F(SoundManagerTest, AnAbortRestoresTheVolumeAtOnceAndWinsOverAnUnmute) {
  SoundManager& m = Manager();
  audio.VolumeOf(AudioGroup::Ambient) = 0.6f;
  m.MuteAmbientGroup(0.3f);
  Run(0.5f);
  audio.calls.clear();
  m.UnMuteAmbientGroup();
  m.AbortMuteAmbientGroup();
  engine.Frame(kFrame);
  EXPECT_THAT(audio.TakeCalls(), ElementsAre("SetVolume Ambient 0.6"));
  EXPECT_FALSE(m.IsAmbientGroupMuting());
}

// The request comes at 0.1 s, in the middle of the 0.3 s fade. It is kept rather than lost: at
// 0.25 s nothing new has happened, and by 0.35 s the volume is on its way back.
TEST_F(SoundManagerTest, ARequestDuringTheFadeIsAnsweredOnceTheFadeIsOver) {
  SoundManager& m = Manager();
  audio.VolumeOf(AudioGroup::Ambient) = 0.6f;
  m.MuteAmbientGroup(0.3f);
  Run(0.1f);
  m.UnMuteAmbientGroup();
  Run(0.15f);
  EXPECT_THAT(audio.TakeCalls(), ElementsAre("Fade Ambient to 0 over 0.3"));
  Run(0.1f);
  EXPECT_THAT(audio.TakeCalls(), ElementsAre("SetVolume Ambient 0", "Fade Ambient to 0.6 over 0.3"));
}

// Leaves a delayed sound, a mute and a lock unfinished. The engine outlives the service here, so a
// sequence left running would go on to use a destroyed object.
TEST_F(SoundManagerTest, DestroyingTheServiceStopsItsSequences) {
  SoundManager& m = Manager();
  m.PlayNewBestScoreSound(0.2f);
  m.MuteAmbientGroup(0.3f);
  m.PlayButtonSound();
  manager.reset();
  audio.calls.clear();
  // One second outlasts both the 0.2 s delay and the 0.3 s fade, so anything still alive would
  // have shown itself.
  Run(1.0f);
  EXPECT_THAT(audio.calls, IsEmpty());
  EXPECT_EQ(engine.sequences.RunningCount(), 0u);
}

}  // namespace
}  // namespace qm
