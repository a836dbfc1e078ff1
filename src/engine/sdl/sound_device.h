#pragma once

// The sound device. SDL_mixer opens and owns it; the game's own SoftwareMixer does all the
// mixing (SDL_mixer has no pitch control) and is fed to the device through SDL_mixer's music
// hook, converted to whatever rate, sample format and channel count the device took.
//
// Without a usable device (no sound card, no driver) a warning is logged and everything goes on
// silently: the mixer still answers every IAudio call, and RunSilently keeps its sources and
// fades moving.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/audio/mixer.h"

namespace qm {

class SdlAudio {
 public:
  // Starts SDL's audio subsystem and opens the device at 48 kHz stereo (needs an SdlContext).
  SdlAudio();
  ~SdlAudio();  // stops feeding, closes the device and the subsystem
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  // The IAudio the game plays through, and where the clips go.
  SoftwareMixer& mixer() { return mixer_; }

  bool IsOpen() const { return open_; }
  // What the device took: frames per second and channels (0 when closed).
  int DeviceRate() const { return open_ ? rate_ : 0; }
  int DeviceChannels() const { return open_ ? channels_ : 0; }

  // With no device, renders `seconds` of audio into nothing so that clips end and fades finish
  // in real time; does nothing while the device plays. Call it once per frame with the real
  // time that went by.
  void RunSilently(double seconds);

 private:
  static void Feed(void* self, uint8_t* stream, int length);
  void Fill(uint8_t* stream, size_t bytes);

  SoftwareMixer mixer_;
  bool subsystem_ = false;
  bool open_ = false;
  int rate_ = SoftwareMixer::kClipRate;
  int channels_ = 2;
  uint16_t format_ = 0;
  std::vector<float> scratch_;  // stereo frames rendered before conversion
  double silentFrames_ = 0.0;   // RunSilently's carried-over part of a frame
};

}  // namespace qm
