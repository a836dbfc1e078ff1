// The software mixer, driven the way the audio device drives it: by rendering frames. Clips of
// constant level make every gain readable straight from the output.
#include "engine/audio/mixer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "services/log_capture.h"

namespace qm {
namespace {

// Frames in one second of clip, used both to size clips and to step time. The default mixer
// renders at this same rate, so skipping kSecond frames moves fades and snapshots on by exactly
// one second.
constexpr size_t kSecond = SoftwareMixer::kClipRate;

// Samples are interleaved left and right, hence two floats for each frame. With a constant level
// the playback position does not matter, and an output value is simply level times gains.
std::vector<float> Constant(size_t frames, float level) { return std::vector<float>(2 * frames, level); }

// Left channel of the frames rendered.
std::vector<float> RenderLeft(SoftwareMixer& mixer, size_t frames) {
  std::vector<float> out(2 * frames);
  // Rendering is what moves the mixer's clock, so every call here also advances sources, fades and
  // snapshot transitions by that many frames.
  mixer.Render(out.data(), frames);
  std::vector<float> left(frames);
  for (size_t i = 0; i < frames; ++i) left[i] = out[2 * i];
  return left;
}

// Reading a value costs one frame of time. Tests that need an exact moment count it in, as the
// crossfade test does with its "- 1".
float Next(SoftwareMixer& mixer) { return RenderLeft(mixer, 1)[0]; }
void Skip(SoftwareMixer& mixer, size_t frames) { RenderLeft(mixer, frames); }

using Names = std::vector<std::string>;

// Each test gets a fresh mixer with these clips. The levels of "a" and "b" differ, so a sum shows
// which of them is sounding.
class Mixer : public ::testing::Test {
 protected:
  Mixer() {
    mixer.AddClip("a", Constant(kSecond, 0.5f));
    mixer.AddClip("b", Constant(kSecond, 0.25f));
    mixer.AddClip("short", Constant(1000, 0.5f));
  }
  SoftwareMixer mixer;
};

TEST_F(Mixer, SourceGroupAndSnapshotGainsMultiplyAndSourcesAdd) {
  EXPECT_EQ(mixer.ClipLength("a"), 1.0f);
  EXPECT_EQ(mixer.ClipLength("nothing"), std::nullopt);
  EXPECT_EQ(Next(mixer), 0.0f);

  mixer.Play(AudioGroup::FX, "a", 0.8f, 1.0f, false);
  // Clip level times source volume: 0.5 * 0.8 = 0.4. Halving the group's volume then gives 0.2,
  // and "b" in another group adds its full 0.25 to make 0.45.
  EXPECT_FLOAT_EQ(Next(mixer), 0.4f);
  mixer.SetVolume(AudioGroup::FX, 0.5f);
  EXPECT_FLOAT_EQ(mixer.Volume(AudioGroup::FX), 0.5f);
  EXPECT_FLOAT_EQ(Next(mixer), 0.2f);
  mixer.Play(AudioGroup::Music, "b", 1.0f, 1.0f, false);
  EXPECT_FLOAT_EQ(Next(mixer), 0.45f);
  {
    test::LogCapture log;
    mixer.Play(AudioGroup::Music, "nothing", 1.0f, 1.0f, false);
    // An unknown clip logs one warning and adds no source, so the Music group still lists only "b"
    // afterwards.
    EXPECT_EQ(log.lines(),
              (std::vector<test::LogLine>{{LogLevel::Warning, "(SoftwareMixer) no clip named \"nothing\""}}));
  }
  EXPECT_EQ(mixer.Sources(AudioGroup::Music), Names{"b"});

  mixer.Stop(AudioGroup::Music);
  EXPECT_FLOAT_EQ(Next(mixer), 0.2f);
  mixer.Pause(AudioGroup::FX);
  EXPECT_EQ(Next(mixer), 0.0f);
  // A paused group is silent but keeps its sources, whereas Stop removes them. Resume therefore
  // brings "a" back at the same 0.2.
  EXPECT_EQ(mixer.Sources(AudioGroup::FX), Names{"a"});
  mixer.Resume(AudioGroup::FX);
  EXPECT_FLOAT_EQ(Next(mixer), 0.2f);
}

TEST_F(Mixer, FadesReachTheirTargetAfterTheirDurationAndThenStopOrPause) {
  struct Case {
    FadeEnd end;
    Names sourcesAfter;
    float afterResume;  // output once the group is back at full volume and resumed
  };
  for (const Case& c :
       {Case{FadeEnd::None, {"a"}, 0.5f}, Case{FadeEnd::Stop, {}, 0.0f}, Case{FadeEnd::Pause, {"a"}, 0.5f}}) {
    SCOPED_TRACE(static_cast<int>(c.end));
    SoftwareMixer m;
    m.AddClip("a", Constant(4 * kSecond, 0.5f));
    m.Play(AudioGroup::Ambient, "a", 1.0f, 1.0f, true);
    m.Fade(AudioGroup::Ambient, 0.0f, 1.0f, c.end);
    Skip(m, kSecond / 2);
    EXPECT_NEAR(m.Volume(AudioGroup::Ambient), 0.5f, 1e-4f);
    // This stops one frame short of the fade's end, at 47999 of 48000 frames. The volume must
    // still be above zero and the end action must not have run yet; the single frame that follows
    // completes both.
    Skip(m, kSecond / 2 - 1);
    EXPECT_GT(m.Volume(AudioGroup::Ambient), 0.0f);
    EXPECT_EQ(m.Sources(AudioGroup::Ambient), Names{"a"});
    Skip(m, 1);
    EXPECT_EQ(m.Volume(AudioGroup::Ambient), 0.0f);
    EXPECT_EQ(m.Sources(AudioGroup::Ambient), c.sourcesAfter);

    // At volume zero the three endings sound alike. Back at full volume they differ: None plays
    // on, Stop has nothing left to play, and Pause stays silent until Resume.
    m.SetVolume(AudioGroup::Ambient, 1.0f);
    if (c.end == FadeEnd::Pause) {
      EXPECT_EQ(Next(m), 0.0f);
    }
    m.Resume(AudioGroup::Ambient);
    EXPECT_FLOAT_EQ(Next(m), c.afterResume);
  }

  // Fading in, and a fade of no time, which applies at once.
  mixer.SetVolume(AudioGroup::Music, 0.0f);
  mixer.Play(AudioGroup::Music, "a", 1.0f, 1.0f, true);
  mixer.Fade(AudioGroup::Music, 0.8f, 0.25f, FadeEnd::None);
  Skip(mixer, kSecond / 4);
  EXPECT_FLOAT_EQ(mixer.Volume(AudioGroup::Music), 0.8f);
  mixer.Fade(AudioGroup::Music, 0.0f, 0.0f, FadeEnd::Stop);
  // No frame is rendered between the fade and this check, so the stop has to happen inside the
  // Fade call.
  EXPECT_TRUE(mixer.Sources(AudioGroup::Music).empty());
}

TEST_F(Mixer, CrossfadeEndsWithOnlyTheNewLoopingSource) {
  mixer.Play(AudioGroup::Music, "a", 1.0f, 1.0f, true);
  mixer.Crossfade(AudioGroup::Music, "b", 0.8f, 0.5f);
  EXPECT_EQ(mixer.Sources(AudioGroup::Music), (Names{"a", "b"}));
  // The new source starts from nothing, so the first frame is still almost all "a".
  EXPECT_NEAR(Next(mixer), 0.5f, 1e-4f);
  Skip(mixer, kSecond / 4 - 1);
  // The frame read above and this skip make 12000 frames, half of the 0.5 s crossfade. Both
  // sources are at half: 0.25 from "a" and 0.1 from "b", together 0.35.
  EXPECT_NEAR(Next(mixer), 0.5f * 0.5f + 0.25f * 0.8f * 0.5f, 1e-4f);
  Skip(mixer, kSecond / 4);
  EXPECT_EQ(mixer.Sources(AudioGroup::Music), Names{"b"});
  EXPECT_FLOAT_EQ(Next(mixer), 0.25f * 0.8f);
  // Two seconds is twice the length of "b", so a source that did not loop would be gone by now.
  Skip(mixer, 2 * kSecond);  // "b" loops
  EXPECT_EQ(mixer.Sources(AudioGroup::Music), Names{"b"});
  EXPECT_FLOAT_EQ(Next(mixer), 0.25f * 0.8f);
}

TEST_F(Mixer, PitchResamplesTheClip) {
  struct Case {
    float pitch;
    int outputRate;
    size_t framesToEnd;
  };
  // Frames to the end are 1000 / pitch * outputRate / 48000. Pitch 0.5 at 96000 gives 1000 / 0.5 *
  // 2 = 4000.
  for (const Case& c : {Case{1.0f, 48000, 1000}, Case{2.0f, 48000, 500}, Case{0.5f, 48000, 2000},
                        Case{1.0f, 24000, 500}, Case{0.5f, 96000, 4000}}) {
    SCOPED_TRACE(std::to_string(c.pitch) + " at " + std::to_string(c.outputRate));
    SoftwareMixer m(c.outputRate);
    m.AddClip("short", Constant(1000, 0.5f));
    m.Play(AudioGroup::FX, "short", 1.0f, c.pitch, false);
    // Checking on both sides of the last frame catches an end that comes one frame early or late.
    Skip(m, c.framesToEnd - 1);
    EXPECT_EQ(m.Sources(AudioGroup::FX), Names{"short"});
    Skip(m, 1);
    EXPECT_TRUE(m.Sources(AudioGroup::FX).empty());
  }

  // In between two samples the output is interpolated.
  std::vector<float> ramp;
  for (int i = 0; i < 8; ++i) ramp.insert(ramp.end(), {0.1f * static_cast<float>(i), 0.0f});
  mixer.AddClip("ramp", ramp);
  mixer.Play(AudioGroup::FX, "ramp", 1.0f, 0.5f, false);
  const std::vector<float> out = RenderLeft(mixer, 4);
  // At pitch 0.5 the read position moves half a sample for each frame: 0, 0.5, 1, 1.5. The odd
  // outputs fall midway, between 0 and 0.1 and then between 0.1 and 0.2.
  EXPECT_NEAR(out[1], 0.05f, 1e-6f);
  EXPECT_NEAR(out[3], 0.15f, 1e-6f);

  // The group's pitch is its first source's; setting it changes every source.
  EXPECT_EQ(mixer.Pitch(AudioGroup::Music), 1.0f);
  mixer.Play(AudioGroup::Music, "a", 1.0f, 1.5f, true);
  mixer.Play(AudioGroup::Music, "b", 1.0f, 0.7f, true);
  EXPECT_EQ(mixer.Pitch(AudioGroup::Music), 1.5f);
  mixer.SetPitch(AudioGroup::Music, 1.2f);
  mixer.Stop(AudioGroup::Music);
  // A group without sources reports pitch 1, so the 1.2 set above does not outlive the sources it
  // was set on.
  EXPECT_EQ(mixer.Pitch(AudioGroup::Music), 1.0f);
}

TEST_F(Mixer, SnapshotsMoveBetweenDayAndNightOverTheirDuration) {
  mixer.Play(AudioGroup::FX, "a", 1.0f, 1.0f, true);
  mixer.TransitionToSnapshot(MixerSnapshot::Night, 1.0f);
  Skip(mixer, kSecond / 2);
  EXPECT_NEAR(mixer.NightAmount(), 0.5f, 1e-4f);
  Skip(mixer, kSecond / 2);
  EXPECT_EQ(mixer.NightAmount(), 1.0f);
  // Entry 1 of the night gains belongs to the FX group.
  EXPECT_FLOAT_EQ(Next(mixer), 0.5f * SoftwareMixer::kNight.groupGains[1]);
  mixer.TransitionToSnapshot(MixerSnapshot::Day, 0.0f);
  EXPECT_EQ(mixer.NightAmount(), 0.0f);
  EXPECT_FLOAT_EQ(Next(mixer), 0.5f);
  mixer.Stop(AudioGroup::FX);

  // At night the music loses its highs; the effects keep them.
  std::vector<float> buzz;
  // The sign flips on every frame, which is the highest frequency this rate can carry, so a
  // low-pass filter cuts it hardest. The count of 2 writes the same value to both channels.
  for (int i = 0; i < 4800; ++i) buzz.insert(buzz.end(), 2, i % 2 == 0 ? 0.5f : -0.5f);
  mixer.AddClip("buzz", buzz);
  const auto loudness = [this](AudioGroup group) {
    mixer.Play(group, "buzz", 1.0f, 1.0f, true);
    // The first 480 frames are left out so that the peak is not taken from the filter's start. The
    // group is stopped before returning, or it would add to the next measurement.
    Skip(mixer, 480);
    float peak = 0.0f;
    for (float x : RenderLeft(mixer, 480)) peak = std::max(peak, std::fabs(x));
    mixer.Stop(group);
    return peak;
  };
  EXPECT_FLOAT_EQ(loudness(AudioGroup::Music), 0.5f);
  mixer.TransitionToSnapshot(MixerSnapshot::Night, 0.0f);
  EXPECT_LT(loudness(AudioGroup::Music), 0.1f);
  EXPECT_FLOAT_EQ(loudness(AudioGroup::FX), 0.5f * SoftwareMixer::kNight.groupGains[1]);
}

TEST_F(Mixer, LimitsLoudMixesSoftlyWithinFullScale) {
  for (int i = 0; i < 10; ++i) mixer.Play(AudioGroup::FX, "a", 1.0f, 1.0f, false);
  // Ten sources of 0.5 sum to 5.0, far beyond full scale, and must come out between 0.9 and 1.
  const float loud = Next(mixer);
  EXPECT_GT(loud, 0.9f);
  EXPECT_LE(loud, 1.0f);
  mixer.Stop(AudioGroup::FX);
  mixer.Play(AudioGroup::FX, "a", 1.0f, 1.0f, false);
  EXPECT_FLOAT_EQ(Next(mixer), 0.5f);  // quiet mixes pass untouched

  // More sources than the mixer holds: the oldest one-shot sounds make room.
  for (size_t i = 0; i < SoftwareMixer::kMaxSources + 5; ++i) mixer.Play(AudioGroup::FX, "b", 1.0f, 1.0f, false);
  // The "a" still playing from above is the oldest source, so it is the first to go, followed by
  // the five earliest "b". The list stays at exactly kMaxSources.
  EXPECT_EQ(mixer.Sources(AudioGroup::FX), Names(SoftwareMixer::kMaxSources, "b"));
}

TEST_F(Mixer, ReplacingAClipStopsItsSources) {
  mixer.Play(AudioGroup::FX, "a", 1.0f, 1.0f, true);
  mixer.Play(AudioGroup::FX, "b", 1.0f, 1.0f, true);
  // Replacing "a" ends even its looping source, while "b" plays on undisturbed. The length
  // reported afterwards is the new clip's, 10 frames.
  mixer.AddClip("a", Constant(10, 0.1f));
  EXPECT_EQ(mixer.Sources(AudioGroup::FX), Names{"b"});
  EXPECT_FLOAT_EQ(Next(mixer), 0.25f);
  EXPECT_NEAR(*mixer.ClipLength("a"), 10.0f / kSecond, 1e-9f);
}

}  // namespace
}  // namespace qm
