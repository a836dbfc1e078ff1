// The mixer between two threads: every call the sound service makes, from this thread, while
// SDL's audio thread renders through the device callback (the dummy driver pulls audio in real
// time). The ThreadSanitizer build runs this with the other audio tests (scripts/test.sh).
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/sdl/sdl_context.h"
#include "engine/sdl/sound_device.h"

namespace qm {
namespace {

std::vector<float> Tone(size_t frames, float level) {
  std::vector<float> samples(2 * frames);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = (i / 2) % 40 < 20 ? level : -level;
  return samples;
}

TEST(SdlAudioThreads, EveryMixerCallWhileTheDeviceRenders) {
  SdlContext sdl;
  SdlAudio audio;
  ASSERT_TRUE(audio.IsOpen());
  SoftwareMixer& mixer = audio.mixer();
  mixer.AddClip("a", Tone(480, 0.2f));
  mixer.AddClip("b", Tone(960, 0.3f));

  const AudioGroup groups[] = {AudioGroup::Ambient, AudioGroup::FX, AudioGroup::Music};
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
  for (int round = 0; std::chrono::steady_clock::now() < until; ++round) {
    const AudioGroup group = groups[round % 3];
    const std::string clip = round % 2 == 0 ? "a" : "b";
    mixer.Play(group, clip, 0.5f, 1.0f + 0.1f * static_cast<float>(round % 5), round % 4 == 0);
    mixer.SetPitch(group, 0.8f);
    EXPECT_GT(mixer.Pitch(group), 0.0f);
    mixer.Crossfade(AudioGroup::Music, clip, 0.7f, 0.01f);
    mixer.Fade(group, 0.2f, 0.005f, FadeEnd::None);
    mixer.SetVolume(group, 1.0f);
    mixer.Pause(group);
    mixer.Resume(group);
    mixer.TransitionToSnapshot(round % 2 == 0 ? MixerSnapshot::Night : MixerSnapshot::Day, 0.01f);
    EXPECT_GE(mixer.NightAmount(), 0.0f);
    EXPECT_LE(mixer.Sources(group).size(), SoftwareMixer::kMaxSources);
    if (round % 7 == 0) mixer.AddClip("b", Tone(960 + static_cast<size_t>(round % 3), 0.3f));  // replaced while playing
    if (round % 11 == 0) mixer.Stop(group);
    EXPECT_TRUE(mixer.ClipLength(clip).has_value());
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }

  // Everything ends as asked while the device keeps playing.
  for (const AudioGroup group : groups) mixer.Fade(group, 0.0f, 0.02f, FadeEnd::Stop);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  auto silent = [&] {
    for (const AudioGroup group : groups) {
      if (!mixer.Sources(group).empty()) return false;
    }
    return true;
  };
  while (!silent() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_TRUE(silent());
  for (const AudioGroup group : groups) EXPECT_EQ(mixer.Volume(group), 0.0f);
}

}  // namespace
}  // namespace qm
