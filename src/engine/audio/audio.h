#pragma once
// The audio the game drives: clips played by name in three groups, each group with its volume,
// fades, crossfades and pitch, and the mixer's "Day" and "Night" snapshots. The platform
// backend implements IAudio; the sound service holds all the game's sound logic.

#include <optional>
#include <string>
#include <string_view>

namespace qm {

enum class AudioGroup { Ambient, FX, Music };

inline constexpr std::string_view AudioGroupName(AudioGroup group) {
  switch (group) {
    case AudioGroup::Ambient: return "Ambient";
    case AudioGroup::FX: return "FX";
    case AudioGroup::Music: return "Music";
  }
  return "?";
}

// What a group does once a fade has brought it to silence.
enum class FadeEnd { None, Stop, Pause };

enum class MixerSnapshot { Day, Night };

inline constexpr std::string_view MixerSnapshotName(MixerSnapshot snapshot) {
  return snapshot == MixerSnapshot::Day ? "Day" : "Night";
}

class IAudio {
 public:
  virtual ~IAudio() = default;

  // Length in seconds of a clip; nothing when no clip has that name.
  virtual std::optional<float> ClipLength(std::string_view clip) const = 0;

  // Starts a new source of `clip` in `group` (other sources of the group keep playing).
  virtual void Play(AudioGroup group, const std::string& clip, float volume, float pitch, bool loop) = 0;
  virtual void Stop(AudioGroup group) = 0;
  virtual void Pause(AudioGroup group) = 0;
  virtual void Resume(AudioGroup group) = 0;

  virtual float Volume(AudioGroup group) const = 0;
  virtual void SetVolume(AudioGroup group, float volume) = 0;
  // Brings the group's volume from its current value to `endVolume` over `duration` seconds of
  // real time, then applies `end` (only meaningful when `endVolume` is 0).
  virtual void Fade(AudioGroup group, float endVolume, float duration, FadeEnd end) = 0;
  // Fades every playing source of the group out and stops it while a new looping source of
  // `clip` fades in to `volume`, both over `duration` seconds of real time.
  virtual void Crossfade(AudioGroup group, const std::string& clip, float volume, float duration) = 0;

  // Pitch of the group's first source (1 when nothing plays); SetPitch applies to all of them.
  virtual float Pitch(AudioGroup group) const = 0;
  virtual void SetPitch(AudioGroup group, float pitch) = 0;

  // Moves the mixer to a snapshot over `duration` seconds of real time (0: at once).
  virtual void TransitionToSnapshot(MixerSnapshot snapshot, float duration) = 0;
};

}  // namespace qm
