#pragma once
// The game's own mixer: it holds the synthesised clips, plays sources of them in the three
// groups and mixes everything into one stereo stream. The audio backend calls Render from its
// own thread; every other call comes from the main thread. Time in the mixer is the audio it has
// rendered: a fade of one second ends once one second of samples has been rendered, so fades run
// on real time and tests drive them by rendering.

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio.h"

namespace qm {

// The mixer settings of one snapshot.
struct MixerSnapshotSettings {
  std::array<float, 3> groupGains;  // Ambient, FX, Music
  float musicLowPass;               // share of the music heard through the night's low-pass, 0 to 1
};

class SoftwareMixer : public IAudio {
 public:
  static constexpr int kClipRate = 48000;            // rate of every clip
  static constexpr size_t kMaxSources = 32;          // sources playing at once, all groups together
  static constexpr float kNightLowPassHz = 2200.0f;  // the music's low-pass at night
  static constexpr MixerSnapshotSettings kDay{{1.0f, 1.0f, 1.0f}, 0.0f};
  static constexpr MixerSnapshotSettings kNight{{0.8f, 0.85f, 0.9f}, 1.0f};

  // `outputRate`: the rate the device plays at; clips are resampled to it.
  explicit SoftwareMixer(int outputRate = kClipRate);
  SoftwareMixer(const SoftwareMixer&) = delete;
  SoftwareMixer& operator=(const SoftwareMixer&) = delete;

  // Adds a clip of interleaved stereo samples at kClipRate, or replaces the clip of that name
  // (its playing sources stop).
  void AddClip(const std::string& name, std::vector<float> interleavedStereo);
  // Changes the rate Render produces (when the device asked for another one); playing sources
  // and fades carry on at their speed.
  void SetOutputRate(int outputRate);
  int OutputRate() const;

  // IAudio.
  std::optional<float> ClipLength(std::string_view clip) const override;
  void Play(AudioGroup group, const std::string& clip, float volume, float pitch, bool loop) override;
  void Stop(AudioGroup group) override;
  void Pause(AudioGroup group) override;
  void Resume(AudioGroup group) override;
  float Volume(AudioGroup group) const override;
  void SetVolume(AudioGroup group, float volume) override;
  void Fade(AudioGroup group, float endVolume, float duration, FadeEnd end) override;
  void Crossfade(AudioGroup group, const std::string& clip, float volume, float duration) override;
  float Pitch(AudioGroup group) const override;
  void SetPitch(AudioGroup group, float pitch) override;
  void TransitionToSnapshot(MixerSnapshot snapshot, float duration) override;

  // Mixes the next `frames` stereo frames into `interleavedStereo` (overwriting it), moving
  // every source, fade and snapshot transition on by that much audio. Never allocates; limits
  // the output softly so that it never goes past full scale.
  void Render(float* interleavedStereo, size_t frames);

  // What plays: the clips of the group's sources, oldest first, paused ones included.
  std::vector<std::string> Sources(AudioGroup group) const;
  // How far the mixer is from "Day" (0) towards "Night" (1).
  float NightAmount() const;

 private:
  struct Clip {
    std::string name;
    std::vector<float> samples;  // interleaved stereo
    size_t frames = 0;
  };
  struct Ramp {  // a value moving linearly to a target over a number of output frames
    float value = 1.0f;
    float from = 1.0f;
    float to = 1.0f;
    uint64_t length = 0;
    uint64_t done = 0;
    void Start(float target, uint64_t frames);
    bool Step();  // true on the frame the ramp reaches its target
  };
  struct Source {
    bool active = false;
    bool paused = false;
    bool loop = false;
    AudioGroup group = AudioGroup::FX;
    const Clip* clip = nullptr;
    double position = 0.0;  // in clip frames
    float volume = 1.0f;
    float pitch = 1.0f;
    uint64_t order = 0;  // when it started
    Ramp fade;           // its own fade, for crossfades
    bool stopAtFadeEnd = false;
  };
  struct Group {
    Ramp volume;
    FadeEnd fadeEnd = FadeEnd::None;
  };

  uint64_t Frames(float seconds) const;
  Source* FreeSource();
  void StartSource(AudioGroup group, const Clip& clip, float volume, float pitch, bool loop, float fadeFrom,
                   float fadeSeconds);
  void EndFade(AudioGroup group);
  static size_t Index(AudioGroup group) { return static_cast<size_t>(group); }

  mutable std::mutex mutex_;
  std::map<std::string, Clip, std::less<>> clips_;
  std::array<Source, kMaxSources> sources_{};
  std::array<Group, 3> groups_{};
  Ramp night_{0.0f, 0.0f, 0.0f, 0, 0};
  std::array<float, 2> lowPassState_{};
  int outputRate_;
  uint64_t nextOrder_ = 0;
};

}  // namespace qm
