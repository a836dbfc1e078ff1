#pragma once
#include <optional>
#include <string>
#include <string_view>

// The audio the sound service drives: clips played by name in three groups, each group with
// its volume, fades, crossfades and pitch, and the mixer's "Day" and "Night" snapshots. The
// platform backend implements IAudio; the sound service holds all the game's sound logic.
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

// How one clip is played: its group, the clip, its volume, pitch and looping.
struct AudioClipSetting {
  AudioGroup group = AudioGroup::FX;
  std::string clip;
  float volume = 1.0f;
  float pitch = 1.0f;
  bool loop = false;
};

// One sound effect of the game.
struct Sound {
  AudioClipSetting Clip;
  bool SingleInstance = false;  // may not overlap itself: locked for the clip's whole length
  float LockDuration = 0.25f;   // seconds locked after it starts, when not single-instance
  float PitchVariation = 0.0f;  // width of the random spread around the clip's pitch
  bool IsLocked = false;        // run-time only
};

// The game's sounds and music, as authored.
struct AudioLibrary {
  std::string MenuMusic;
  AudioClipSetting WinMusic;
  AudioClipSetting LostMusic;
  Sound Button;
  Sound Negative;
  Sound AddAwaitingAction;
  Sound PerformAwaitingAction;
  Sound DailySummary;
  Sound StartBrowsingShop;
  Sound CurrentShopBrowsingChanged;
  Sound BuyShop;
  Sound ShowShopDetail;
  Sound StopEditingShop;
  Sound NewBestScore;
  Sound Play;
  Sound SpecialInteractableAreaSound;
  Sound Rain;
  Sound Thunder;
  Sound ElectricalBzz;
};

}  // namespace qm
