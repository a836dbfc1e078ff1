// The sound device through SDL_mixer, on SDL's dummy audio driver (which plays nothing but pulls
// audio in real time), and the silent fallback when no device can be opened.
#include "engine/sdl/sound_device.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "engine/sdl/sdl_context.h"
#include "services/log_capture.h"

namespace qm {
namespace {

std::vector<float> Tone(size_t frames) {
  std::vector<float> samples(2 * frames);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = (i / 2) % 48 < 24 ? 0.25f : -0.25f;
  return samples;
}

// Waits (up to two seconds) for the device to have played the group out.
bool PlayedOut(SoftwareMixer& mixer, AudioGroup group) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (!mixer.Sources(group).empty()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

TEST(SdlAudio, OpensTheDevicePlaysAndCloses) {
  SdlContext sdl;
  for (int round = 0; round < 2; ++round) {  // closing leaves SDL ready to open it again
    test::LogCapture log;
    SdlAudio audio;
    ASSERT_TRUE(audio.IsOpen());
    EXPECT_TRUE(log.lines().empty());
    EXPECT_GT(audio.DeviceRate(), 0);
    EXPECT_GE(audio.DeviceChannels(), 1);
    EXPECT_EQ(audio.mixer().OutputRate(), audio.DeviceRate());

    SoftwareMixer& mixer = audio.mixer();
    mixer.AddClip("tone", Tone(2400));  // 50 ms
    mixer.Play(AudioGroup::FX, "tone", 1.0f, 1.0f, false);
    mixer.Play(AudioGroup::Music, "tone", 1.0f, 1.0f, true);
    mixer.Fade(AudioGroup::Music, 0.0f, 0.1f, FadeEnd::Stop);
    EXPECT_TRUE(PlayedOut(mixer, AudioGroup::FX));
    EXPECT_TRUE(PlayedOut(mixer, AudioGroup::Music));
    EXPECT_EQ(mixer.Volume(AudioGroup::Music), 0.0f);
    mixer.Play(AudioGroup::Ambient, "tone", 1.0f, 1.0f, true);  // still playing when it closes
  }
}

TEST(SdlAudio, WithoutADeviceWarnsAndGoesOnSilently) {
  SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "no_such_driver", SDL_HINT_OVERRIDE);
  {
    SdlContext sdl;
    test::LogCapture log;
    SdlAudio audio;
    EXPECT_FALSE(audio.IsOpen());
    EXPECT_EQ(audio.DeviceRate(), 0);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, LogLevel::Warning);
    EXPECT_EQ(log.lines()[0].message.rfind("(SdlAudio) cannot start the audio, sound is off: ", 0), 0u)
        << log.lines()[0].message;

    SoftwareMixer& mixer = audio.mixer();
    mixer.AddClip("tone", Tone(2400));
    EXPECT_FLOAT_EQ(*mixer.ClipLength("tone"), 0.05f);
    mixer.Play(AudioGroup::FX, "tone", 1.0f, 1.0f, false);
    mixer.Fade(AudioGroup::Music, 0.0f, 0.1f, FadeEnd::None);
    audio.RunSilently(0.04);
    EXPECT_EQ(mixer.Sources(AudioGroup::FX).size(), 1u);
    audio.RunSilently(0.07);
    EXPECT_TRUE(mixer.Sources(AudioGroup::FX).empty());
    EXPECT_EQ(mixer.Volume(AudioGroup::Music), 0.0f);
  }
  SDL_ResetHint(SDL_HINT_AUDIODRIVER);
}

}  // namespace
}  // namespace qm
