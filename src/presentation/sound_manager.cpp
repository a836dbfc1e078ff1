// SoundManager: the music and sound switches, the effects with their locks and delays, the music,
// the rain, day and night on the mixer and the ambience muted while paused.

#include "presentation/sound_manager.h"

#include <algorithm>
#include <utility>

#include "engine/runtime/log.h"

namespace qm {

namespace {

constexpr float kMusicCrossfadeDuration = 1.0f;
constexpr float kMusicResumeFadeDuration = 0.5f;
constexpr float kMusicStopFadeDuration = 0.5f;
constexpr float kRainFadeInDuration = 3.0f;
// Applied in PlaySound only when a sound's LockDuration is longer than its clip, so the lock ends
// just before the clip does.
constexpr float kLockMarginBeforeClipEnd = 0.02f;

// Turns a group into its index in pitchTargets_, so the enum's values must stay within that array.
size_t GroupIndex(AudioGroup group) { return static_cast<size_t>(group); }

}  // namespace

SoundManager::SoundManager(Engine& engine, IAudio& audio, AudioLibrary& library, Preferences& preferences,
                           uint32_t randomSeed)
    : engine_(engine), audio_(audio), library_(library), preferences_(preferences), random_(randomSeed) {
  LoadPreferences();
}

// Running sequences and pitch tweens hold a pointer to this manager, so both are ended here before
// its members go away.
SoundManager::~SoundManager() {
  for (auto& handle : sequences_) handle.Stop();
  for (const char& target : pitchTargets_) engine_.tweens.KillTarget(&target);
}

void SoundManager::Start(Sequence sequence) {
  // Finished handles are dropped on every start, which keeps the list from growing with each
  // unlock timer.
  std::erase_if(sequences_, [](const SequenceHandle& h) { return !h.IsRunning(); });
  SequenceHandle handle = engine_.sequences.Start(std::move(sequence), nullptr);
  // A sequence can already be over at this point, for instance one that hit an early co_return,
  // and then there is nothing to keep.
  if (handle.IsRunning()) sequences_.push_back(handle);
}

// --- Switches ---------------------------------------------------------------------------

void SoundManager::LoadPreferences() {
  // A missing key counts as on and is written back as 1; a stored value is on when it is anything
  // but 0.
  auto load = [this](std::string_view key, bool& isOn) {
    if (preferences_.HasKey(key)) {
      isOn = preferences_.GetInt(key) != 0;
    } else {
      isOn = true;
      preferences_.SetInt(key, 1);
    }
  };
  load(IS_MUSIC_ON, isMusicOn_);
  load(IS_SOUND_ON, isSoundOn_);
}

// Changes the flag and the saved preference only. Music already playing carries on, since the flag
// is read when a method is about to start or resume music.
void SoundManager::SetMusicOnOff(bool isOn) {
  isMusicOn_ = isOn;
  preferences_.SetInt(IS_MUSIC_ON, isOn ? 1 : 0);
  preferences_.Flush();
}

void SoundManager::SetSoundOnOff(bool isOn) {
  isSoundOn_ = isOn;
  preferences_.SetInt(IS_SOUND_ON, isOn ? 1 : 0);
  preferences_.Flush();
}

// --- Effects ----------------------------------------------------------------------------

void SoundManager::PlayButtonSound() { PlaySound(&library_.Button); }
void SoundManager::PlayNegativeSound() { PlaySound(&library_.Negative); }
void SoundManager::PlayAddAwaitingActionSound() { PlaySound(&library_.AddAwaitingAction); }
void SoundManager::PlayPerformAwaitingActionSound() { PlaySound(&library_.PerformAwaitingAction); }
void SoundManager::PlayDailySummarySound() { PlaySound(&library_.DailySummary); }
void SoundManager::PlayStartBrowsingShopSound() { PlaySound(&library_.StartBrowsingShop); }
void SoundManager::PlayCurrentShopBrowsingChanged() { PlaySound(&library_.CurrentShopBrowsingChanged); }
void SoundManager::PlayBuyShopSound() { PlaySound(&library_.BuyShop); }
void SoundManager::PlayShowShopDetailSound() { PlaySound(&library_.ShowShopDetail); }
void SoundManager::PlayStopEditingShopSound() { PlaySound(&library_.StopEditingShop); }
void SoundManager::PlayThunderSound() { PlaySound(&library_.Thunder); }
void SoundManager::PlayElectricalBzzSound() { PlaySound(&library_.ElectricalBzz); }
void SoundManager::PlaySpecialInteractableAreaSound() { PlaySound(&library_.SpecialInteractableAreaSound); }

// The pitch rises by 0.2 per speed step: speed 0 plays at 1.0, speed 1 at 1.2, speed 3 at 1.6.
// Being a fixed pitch, it replaces the clip's own pitch and its random variation.
void SoundManager::PlayPlaySound(int speed) { PlaySound(&library_.Play, 1.0f + 0.2f * static_cast<float>(speed)); }

void SoundManager::PlayNewBestScoreSound(float delay) { Start(DoPlaySoundAfterDelay(&library_.NewBestScore, delay)); }

void SoundManager::PlayRainSound(float volume) {
  PlaySound(&library_.Rain);
  // Silence first, so the fade rises from zero whatever volume the group had. Both calls act on
  // the whole Ambient group, not on the rain clip alone.
  audio_.SetVolume(AudioGroup::Ambient, 0.0f);
  audio_.Fade(AudioGroup::Ambient, volume, kRainFadeInDuration, FadeEnd::None);
}

void SoundManager::StopRainSound(float duration) {
  if (!isSoundOn_) return;
  audio_.Fade(AudioGroup::Ambient, 0.0f, duration, FadeEnd::Stop);
}

void SoundManager::PlaySound(Sound* sound, std::optional<float> fixedPitch, bool skipIfLocked) {
  if (!isSoundOn_) return;
  // A null sound, an empty clip name and a clip the audio does not know all end up as no length,
  // and take the same warning path below.
  const std::optional<float> length =
      sound != nullptr && !sound->Clip.clip.empty() ? audio_.ClipLength(sound->Clip.clip) : std::nullopt;
  if (!length) {
    DebugHelper::LogWarning("sound is null");
    return;
  }
  // The lock only holds back callers that ask for it; with skipIfLocked false the sound plays over
  // its earlier instance.
  if (sound->IsLocked && skipIfLocked) return;

  float pitch = sound->Clip.pitch;
  if (fixedPitch) {
    pitch = *fixedPitch;
  } else if (sound->PitchVariation > 0.0f) {
    const float half = sound->PitchVariation / 2.0f;
    // PitchVariation is the full width of the range: a pitch of 1.0 with a variation of 0.2 gives
    // something between 0.9 and 1.1.
    pitch += std::uniform_real_distribution<float>(-half, half)(random_);
  }
  audio_.Play(sound->Clip.group, sound->Clip.clip, sound->Clip.volume, pitch, sound->Clip.loop);

  // A single-instance sound stays locked for its clip's whole length, others for their
  // LockDuration. A 0.5 s clip with a LockDuration of 2 s is locked for 0.48 s. If the result is
  // zero or less, no lock is taken.
  float lockTime = sound->SingleInstance ? *length : sound->LockDuration;
  if (lockTime > *length) lockTime = *length - kLockMarginBeforeClipEnd;
  if (lockTime > 0.0f) {
    sound->IsLocked = true;
    Start(DoUnlockSoundAfterDuration(sound, lockTime));
  }
}

// The sound is held by pointer across the wait, so it must outlive the lock.
Sequence SoundManager::DoUnlockSoundAfterDuration(Sound* sound, float duration) {
  co_await Wait(static_cast<double>(duration));
  sound->IsLocked = false;
}

// The tempo ratio becomes the pitch: a 120 BPM sound asked for at 150 plays at 1.25. It replaces
// the clip's own pitch, and originalBPM must not be zero.
void SoundManager::PlaySoundAtTempo(Sound* sound, float originalBPM, float newBPM, bool skipIfLocked) {
  PlaySound(sound, newBPM / originalBPM, skipIfLocked);
}

Sequence SoundManager::DoPlaySoundAfterDelay(Sound* sound, float delay, std::optional<float> fixedPitch) {
  // An unplayable sound ends here, without the wait or PlaySound's warning.
  if (sound == nullptr || sound->Clip.clip.empty() || !audio_.ClipLength(sound->Clip.clip)) co_return;
  co_await Wait(static_cast<double>(delay));
  // PlaySound checks the switch and the lock again now, so a sound switched off or locked during
  // the delay is not played.
  PlaySound(sound, fixedPitch, true);
}

Sequence SoundManager::DoPlaySoundMultipleTimes(Sound* sound, int nbTimes, float durationBetweenSounds,
                                                float pitchIncrement) {
  for (int i = 0; i < nbTimes; ++i) {
    const float basePitch = sound != nullptr ? sound->Clip.pitch : 1.0f;
    // The lock is ignored, otherwise the first play could swallow the repeats. With a base pitch
    // of 1.0 and an increment of 0.1, three plays use 1.0, 1.1 and 1.2.
    PlaySound(sound, basePitch + pitchIncrement * static_cast<float>(i), false);
    co_await Wait(static_cast<double>(durationBetweenSounds));
  }
}

// --- Music ------------------------------------------------------------------------------

void SoundManager::PlayMusic(const std::string& clip, float volume) {
  // Asking for the current music again does nothing, even when it is paused; ResumeMusic is the
  // way to continue it.
  if (!isMusicOn_ || currentMusic_ == clip) return;
  // Only one music plays at a time: a paused or fading previous one must not come back.
  audio_.Stop(AudioGroup::Music);
  audio_.Play(AudioGroup::Music, clip, volume, 1.0f, true);
  currentMusic_ = clip;
}

void SoundManager::CrossfadeMusicTo(const std::string* clip, float volume) {
  // A null clip leaves the current music as it is, and must be tested before the comparison
  // dereferences it.
  if (clip == nullptr || !isMusicOn_ || currentMusic_ == *clip) return;
  audio_.Crossfade(AudioGroup::Music, *clip, volume, kMusicCrossfadeDuration);
  currentMusic_ = *clip;
}

void SoundManager::FadeOutInMusic(const std::string& clip, bool setDayBetweenMusics, float volume,
                                  float fadeOutDuration, float fadeInDuration) {
  Start(DoFadeOutInMusic(clip, setDayBetweenMusics, volume, fadeOutDuration, fadeInDuration));
}

// The clip name is taken by value because the coroutine still needs it after the caller's string
// may be gone.
Sequence SoundManager::DoFadeOutInMusic(std::string clip, bool setDayBetweenMusics, float volume, float fadeOutDuration,
                                        float fadeInDuration) {
  if (!isMusicOn_ || currentMusic_ == clip) co_return;
  audio_.Fade(AudioGroup::Music, 0.0f, fadeOutDuration, FadeEnd::Stop);
  co_await WaitReal(static_cast<double>(fadeOutDuration));
  // The snapshot switches at once, in the silence between the two pieces.
  if (setDayBetweenMusics) SetDay(0.0f);
  PlayMusic(clip, 1.0f);
  // PlayMusic starts at full volume, so the group is silenced right away for the fade to rise from
  // zero.
  audio_.SetVolume(AudioGroup::Music, 0.0f);
  audio_.Fade(AudioGroup::Music, volume, fadeInDuration, FadeEnd::None);
}

void SoundManager::ResumeMusic(const std::string& clip) {
  if (!isMusicOn_) return;
  // Paused music continues from where it was; after StopMusic there is no current music, so the
  // clip starts afresh.
  if (currentMusic_ == clip) {
    audio_.Resume(AudioGroup::Music);
  } else {
    PlayMusic(clip, 1.0f);
  }
  audio_.SetVolume(AudioGroup::Music, 0.0f);
  audio_.Fade(AudioGroup::Music, 1.0f, kMusicResumeFadeDuration, FadeEnd::None);
}

void SoundManager::PauseMusic() { audio_.Pause(AudioGroup::Music); }

void SoundManager::StopMusic() {
  audio_.Fade(AudioGroup::Music, 0.0f, kMusicStopFadeDuration, FadeEnd::Pause);
  // Forgetting the name lets the same clip be asked for again, which PlayMusic would otherwise
  // ignore.
  currentMusic_.reset();
}

// --- Mixer and groups -------------------------------------------------------------------

void SoundManager::SetDay(float duration) { audio_.TransitionToSnapshot(MixerSnapshot::Day, duration); }
void SoundManager::SetNight(float duration) { audio_.TransitionToSnapshot(MixerSnapshot::Night, duration); }

void SoundManager::MuteAmbientGroup(float fadeDuration) { Start(DoMuteAmbientGroup(fadeDuration)); }

Sequence SoundManager::DoMuteAmbientGroup(float fadeDuration) {
  // One mute at a time: a second one would record the already lowered volume as the one to
  // restore.
  if (isAmbientGroupMuting_) co_return;
  isAmbientGroupMuting_ = true;
  // Clears requests left from earlier, so an unmute or abort made while no mute was running has no
  // effect on this one.
  unMuteAmbientGroup_ = false;
  abortMuteAmbientGroup_ = false;
  const float volumeBeforeMute = audio_.Volume(AudioGroup::Ambient);
  audio_.Fade(AudioGroup::Ambient, 0.0f, fadeDuration, FadeEnd::None);
  // Requests made during the fade-out are kept in the flags and acted on only after it has
  // finished.
  co_await Wait(static_cast<double>(fadeDuration));
  for (;;) {
    // Requests are looked at once the frame is over, so an abort wins over an unmute of the
    // same frame.
    co_await EndOfFrame();
    if (abortMuteAmbientGroup_) {
      // An abort restores the volume at once, while an unmute fades it back over the same duration
      // as the mute.
      audio_.SetVolume(AudioGroup::Ambient, volumeBeforeMute);
      break;
    }
    if (unMuteAmbientGroup_) {
      audio_.SetVolume(AudioGroup::Ambient, 0.0f);
      audio_.Fade(AudioGroup::Ambient, volumeBeforeMute, fadeDuration, FadeEnd::None);
      co_await Wait(static_cast<double>(fadeDuration));
      break;
    }
    co_await NextFrame();
  }
  isAmbientGroupMuting_ = false;
}

// Only raises a flag; the running DoMuteAmbientGroup does the work when it next looks.
void SoundManager::UnMuteAmbientGroup() { unMuteAmbientGroup_ = true; }
void SoundManager::AbortMuteAmbientGroup() { abortMuteAmbientGroup_ = true; }

void SoundManager::StopAll() {
  audio_.Stop(AudioGroup::Ambient);
  audio_.Stop(AudioGroup::FX);
  audio_.Stop(AudioGroup::Music);
}

void SoundManager::StopSounds() {
  audio_.Stop(AudioGroup::Ambient);
  audio_.Stop(AudioGroup::FX);
}

void SoundManager::Stop(AudioGroup group) { audio_.Stop(group); }
void SoundManager::SetVolume(AudioGroup group, float volume) { audio_.SetVolume(group, volume); }

void SoundManager::FadeIn(AudioGroup group, float endVolume, float duration) {
  audio_.SetVolume(group, 0.0f);
  audio_.Fade(group, endVolume, duration, FadeEnd::None);
}

void SoundManager::FadeOut(AudioGroup group, float duration, FadeEnd onCompleteBehaviour) {
  audio_.Fade(group, 0.0f, duration, onCompleteBehaviour);
}

void SoundManager::ChangePitch(AudioGroup group, float pitch, float duration) {
  // The element's address serves as the tween's key, one per group; its value does not matter.
  const char* target = &pitchTargets_[GroupIndex(group)];
  // Ends a change still under way before the current pitch is read, so the new one starts from the
  // pitch reached and the two don't compete.
  engine_.tweens.KillTarget(target);
  const float from = audio_.Pitch(group);
  engine_.tweens
      .Start(target, duration,
             [this, group, from, pitch](float t) { audio_.SetPitch(group, from + (pitch - from) * t); })
      .SetRealTime();
}

}  // namespace qm
