#pragma once
// SoundManager, the single service that plays the game's sounds and music.

#include <array>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "engine/runtime/engine.h"
#include "engine/runtime/preferences.h"
#include "engine/runtime/sequence.h"
#include "presentation/sound_settings.h"
#include "simulation/interfaces.h"

namespace qm {

// The single service that plays the game's sound effects and music, over an IAudio. It keeps
// the player's music and sound switches in the preferences, locks sounds so they do not pile
// up, follows day and night on the mixer and mutes the ambience while the game is paused.
// Its delayed plays, unlocks and the ambient mute are timed sequences of the engine; they stop
// when the service is destroyed.
class SoundManager : public ISoundService {
 public:
  static constexpr std::string_view IS_MUSIC_ON = "IsMusicOn";
  static constexpr std::string_view IS_SOUND_ON = "IsSoundOn";

  SoundManager(Engine& engine, IAudio& audio, AudioLibrary& library, Preferences& preferences,
               uint32_t randomSeed = std::random_device{}());
  ~SoundManager() override;
  SoundManager(const SoundManager&) = delete;
  SoundManager& operator=(const SoundManager&) = delete;

  // Switches.
  void LoadPreferences();
  void SetMusicOnOff(bool isOn);
  void SetSoundOnOff(bool isOn);
  bool IsMusicOn() const { return isMusicOn_; }
  bool IsSoundOn() const { return isSoundOn_; }

  // Effects.
  void PlayButtonSound();
  void PlayNegativeSound() override;
  void PlayAddAwaitingActionSound() override;
  void PlayPerformAwaitingActionSound() override;
  void PlayDailySummarySound();
  void PlayStartBrowsingShopSound();
  void PlayCurrentShopBrowsingChanged();
  void PlayBuyShopSound();
  void PlayShowShopDetailSound();
  void PlayStopEditingShopSound();
  void PlayThunderSound();
  void PlayElectricalBzzSound();
  void PlaySpecialInteractableAreaSound();
  // speed: 0, 1 or 2 for the three day speeds.
  void PlayPlaySound(int speed) override;
  void PlayNewBestScoreSound(float delay);
  void PlayRainSound(float volume);
  void StopRainSound(float duration);

  void PlaySound(Sound* sound, std::optional<float> fixedPitch = std::nullopt, bool skipIfLocked = true);
  void PlaySoundAtTempo(Sound* sound, float originalBPM, float newBPM, bool skipIfLocked = true);
  Sequence DoPlaySoundAfterDelay(Sound* sound, float delay, std::optional<float> fixedPitch = std::nullopt);
  Sequence DoPlaySoundMultipleTimes(Sound* sound, int nbTimes, float durationBetweenSounds, float pitchIncrement);

  // Music.
  void PlayMusic(const std::string& clip, float volume);
  void CrossfadeMusicTo(const std::string* clip, float volume) override;
  void CrossfadeMusicTo(const std::string& clip, float volume) { CrossfadeMusicTo(&clip, volume); }
  Sequence DoFadeOutInMusic(std::string clip, bool setDayBetweenMusics, float volume, float fadeOutDuration,
                            float fadeInDuration);
  void FadeOutInMusic(const std::string& clip, bool setDayBetweenMusics, float volume, float fadeOutDuration,
                      float fadeInDuration);
  void ResumeMusic(const std::string& clip);
  void PauseMusic();
  void StopMusic();
  const std::optional<std::string>& CurrentMusic() const { return currentMusic_; }

  // Mixer and groups.
  void SetDay(float duration);
  void SetNight(float duration);
  Sequence DoMuteAmbientGroup(float fadeDuration);
  void MuteAmbientGroup(float fadeDuration);  // starts DoMuteAmbientGroup
  void UnMuteAmbientGroup() override;
  void AbortMuteAmbientGroup();
  bool IsAmbientGroupMuting() const { return isAmbientGroupMuting_; }
  void StopAll();
  void StopSounds();
  void Stop(AudioGroup group);
  void SetVolume(AudioGroup group, float volume);
  void FadeIn(AudioGroup group, float endVolume, float duration);
  void FadeOut(AudioGroup group, float duration, FadeEnd onCompleteBehaviour);
  void ChangePitch(AudioGroup group, float pitch, float duration);

  AudioLibrary& library() { return library_; }
  // The audio the service plays on, for the scene's own sources (cutscenes).
  IAudio& audio() { return audio_; }

 private:
  void Start(Sequence sequence);
  Sequence DoUnlockSoundAfterDuration(Sound* sound, float duration);

  Engine& engine_;
  IAudio& audio_;
  AudioLibrary& library_;
  Preferences& preferences_;
  std::mt19937 random_;
  std::vector<SequenceHandle> sequences_;
  std::array<char, 3> pitchTargets_{};  // what each group's pitch tween is started on

  bool isMusicOn_ = true;
  bool isSoundOn_ = true;
  std::optional<std::string> currentMusic_;
  bool isAmbientGroupMuting_ = false;
  bool unMuteAmbientGroup_ = false;
  bool abortMuteAmbientGroup_ = false;
};

}  // namespace qm
