// SdlAudio: opening the sound device through SDL_mixer and feeding it from the SoftwareMixer on the
// audio thread, converted to the device's format, or running silently without a device.

#include "engine/sdl/sound_device.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "engine/runtime/log.h"

namespace qm {
namespace {

// Opens the device and then lets the audio thread pull sound from it: the music hook calls Feed,
// which passes the buffer to Fill, which renders stereo floats into scratch_ and converts them.
// Without an open device, RunSilently renders into the same scratch_ from its caller's thread.
// open_ decides between the two, so they do not share the buffer at the same time.
constexpr int kDeviceBufferFrames = 1024;  // about 21 ms at 48 kHz
constexpr size_t kScratchFrames = 4096;    // rendered per step of a callback

void Warn(const std::string& what) {
  const char* reason = SDL_GetError();
  DebugHelper::LogWarning("(SdlAudio) " + what +
                          ", sound is off: " + (reason != nullptr && reason[0] != '\0' ? reason : "unknown reason"));
  SDL_ClearError();
}

// Writes one sample in the device's format; `bytes` is its size.
void WriteSample(uint8_t* at, float value, uint16_t format, size_t bytes) {
  const bool isFloat = (format & SDL_AUDIO_MASK_DATATYPE) != 0;
  const bool isSigned = (format & SDL_AUDIO_MASK_SIGNED) != 0;
  const bool bigEndian = (format & SDL_AUDIO_MASK_ENDIAN) != 0;
  const float v = std::clamp(value, -1.0f, 1.0f);
  uint32_t word = 0;
  if (isFloat) {
    std::memcpy(&word, &v, sizeof word);
  } else {
    // The largest positive value of the sample size, 32767 for 16 bits, so -1 becomes -32767. A
    // double holds the 32-bit limit exactly, which a float cannot.
    const double scale = std::ldexp(1.0, static_cast<int>(bytes * 8) - 1) - 1.0;
    int64_t sample = std::llround(static_cast<double>(v) * scale);
    // Moves silence to the middle of the unsigned range: in 8 bits, -1, 0 and 1 become 1, 128 and
    // 255.
    if (!isSigned) sample += static_cast<int64_t>(scale) + 1;
    word = static_cast<uint32_t>(sample);
  }
  for (size_t b = 0; b < bytes; ++b) {
    const size_t shift = 8 * (bigEndian ? bytes - 1 - b : b);
    at[b] = static_cast<uint8_t>(word >> shift);
  }
}

}  // namespace

SdlAudio::SdlAudio() : scratch_(kScratchFrames * 2) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Warn("cannot start the audio");
    return;
  }
  subsystem_ = true;
  if (Mix_OpenAudio(SoftwareMixer::kClipRate, AUDIO_F32SYS, 2, kDeviceBufferFrames) != 0) {
    Warn("cannot open the audio device");
    return;
  }
  int rate = 0;
  int channels = 0;
  Uint16 format = 0;
  // Fill divides by the frame size and WriteSample builds samples in a 32-bit word, so both rely
  // on these limits.
  if (Mix_QuerySpec(&rate, &format, &channels) == 0 || rate <= 0 || channels <= 0 ||
      (format & SDL_AUDIO_MASK_BITSIZE) % 8 != 0 || (format & SDL_AUDIO_MASK_BITSIZE) > 32) {
    Warn("the audio device plays an unknown format");
    Mix_CloseAudio();
    return;
  }
  rate_ = rate;
  channels_ = channels;
  format_ = format;
  mixer_.SetOutputRate(rate_);
  open_ = true;
  // The audio thread may call Feed from here on, so the rate, channels and format must already be
  // set.
  Mix_HookMusic(&SdlAudio::Feed, this);
}

SdlAudio::~SdlAudio() {
  if (open_) {
    // The hook goes first, while the mixer and the scratch buffer it uses still exist.
    Mix_HookMusic(nullptr, nullptr);
    Mix_CloseAudio();
  }
  if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudio::Feed(void* self, uint8_t* stream, int length) {
  if (length > 0) static_cast<SdlAudio*>(self)->Fill(stream, static_cast<size_t>(length));
}

// On the audio thread: nothing here allocates.
void SdlAudio::Fill(uint8_t* stream, size_t bytes) {
  const size_t sampleBytes = (format_ & SDL_AUDIO_MASK_BITSIZE) / 8u;
  const size_t channels = static_cast<size_t>(channels_);
  const size_t frameBytes = sampleBytes * channels;
  size_t frames = bytes / frameBytes;
  const bool native = format_ == AUDIO_F32SYS && channels == 2;
  while (frames > 0) {
    // Larger requests are split to fit scratch_: 10000 frames are rendered as 4096, 4096 and 1808.
    const size_t n = std::min(frames, kScratchFrames);
    mixer_.Render(scratch_.data(), n);
    if (native) {
      std::memcpy(stream, scratch_.data(), n * frameBytes);
    } else {
      for (size_t i = 0; i < n; ++i) {
        const float left = scratch_[2 * i];
        const float right = scratch_[2 * i + 1];
        uint8_t* frame = stream + i * frameBytes;
        for (size_t c = 0; c < channels; ++c) {
          // Mono hears both sides; past the front pair the channels stay silent.
          float v = 0.0f;
          if (channels == 1) {
            v = 0.5f * (left + right);
          } else if (c < 2) {
            v = c == 0 ? left : right;
          }
          WriteSample(frame + c * sampleBytes, v, format_, sampleBytes);
        }
      }
    }
    stream += n * frameBytes;
    frames -= n;
  }
}

// The negated comparison also turns away NaN.
void SdlAudio::RunSilently(double seconds) {
  if (open_ || !(seconds > 0.0)) return;
  // At 48 kHz, 1/144 s adds 333.33 frames: 333 are rendered and the fraction waits for the next
  // call, so no time is lost.
  silentFrames_ += seconds * SoftwareMixer::kClipRate;
  while (silentFrames_ >= 1.0) {
    const size_t n = std::min(kScratchFrames, static_cast<size_t>(silentFrames_));
    mixer_.Render(scratch_.data(), n);
    silentFrames_ -= static_cast<double>(n);
  }
}

}  // namespace qm
