#pragma once
// The game's sounds and music as authored: which clip each effect plays, in which group, with
// its volume, pitch, looping and locking.

#include <string>

#include "engine/audio/audio.h"

namespace qm {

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
