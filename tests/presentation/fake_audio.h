/*
 * Stands in for the mixer in tests: code under test calls it through IAudio, and the test reads
 * back what was asked for as text. Playback requests, volume changes and snapshots append to one
 * list in call order, while clip length queries, volume and pitch reads, and pitch changes leave
 * no line. Volumes and pitches sit in arrays indexed by the group's enum value, so the groups must
 * be numbered 0 to 2.
 */
#pragma once
// A recording IAudio: every call is kept as one readable line, and the group volumes, pitches
// and clip lengths behave as a mixer's would (fades jump to their end volume at once).
#include <array>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "presentation/sound_settings.h"

namespace qm::test {

// %g keeps six significant digits and drops trailing zeros, so 1.0f becomes "1" and 1.5f becomes
// "1.5". Expected lines in tests have to be written in that form.
inline std::string Num(float value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(value));
  return buffer;
}

class FakeAudio : public IAudio {
 public:
  // Filled by the test; a clip not listed here has no length. `std::less<>` lets `find` take a
  // string_view without building a string.
  std::map<std::string, float, std::less<>> clipLengths;
  std::vector<std::string> calls;
  std::array<float, 3> volumes{1.0f, 1.0f, 1.0f};
  std::array<float, 3> pitches{1.0f, 1.0f, 1.0f};

  // Hands over the lines so far and leaves the list empty, so the next check sees later calls
  // alone.
  std::vector<std::string> TakeCalls() { return std::exchange(calls, {}); }
  // A writable reference, for setting a volume without recording a call.
  float& VolumeOf(AudioGroup group) { return volumes[Index(group)]; }

  std::optional<float> ClipLength(std::string_view clip) const override {
    auto it = clipLengths.find(clip);
    if (it == clipLengths.end()) return std::nullopt;
    return it->second;
  }
  void Play(AudioGroup group, const std::string& clip, float volume, float pitch, bool loop) override {
    calls.push_back("Play " + G(group) + " " + clip + " volume " + Num(volume) + " pitch " + Num(pitch) +
                    (loop ? " loop" : ""));
  }
  void Stop(AudioGroup group) override { calls.push_back("Stop " + G(group)); }
  void Pause(AudioGroup group) override { calls.push_back("Pause " + G(group)); }
  void Resume(AudioGroup group) override { calls.push_back("Resume " + G(group)); }
  float Volume(AudioGroup group) const override { return volumes[Index(group)]; }
  void SetVolume(AudioGroup group, float volume) override {
    volumes[Index(group)] = volume;
    calls.push_back("SetVolume " + G(group) + " " + Num(volume));
  }
  void Fade(AudioGroup group, float endVolume, float duration, FadeEnd end) override {
    // Indexed by the value of FadeEnd, so the order here must match the enum.
    static constexpr const char* ends[] = {"", " then stop", " then pause"};
    volumes[Index(group)] = endVolume;
    calls.push_back("Fade " + G(group) + " to " + Num(endVolume) + " over " + Num(duration) +
                    ends[static_cast<size_t>(end)]);
  }
  void Crossfade(AudioGroup group, const std::string& clip, float volume, float duration) override {
    calls.push_back("Crossfade " + G(group) + " to " + clip + " volume " + Num(volume) + " over " + Num(duration));
  }
  float Pitch(AudioGroup group) const override { return pitches[Index(group)]; }
  void SetPitch(AudioGroup group, float pitch) override { pitches[Index(group)] = pitch; }
  void TransitionToSnapshot(MixerSnapshot snapshot, float duration) override {
    calls.push_back("Snapshot " + std::string(MixerSnapshotName(snapshot)) + " over " + Num(duration));
  }

 private:
  static size_t Index(AudioGroup group) { return static_cast<size_t>(group); }
  static std::string G(AudioGroup group) { return std::string(AudioGroupName(group)); }
};

}  // namespace qm::test
