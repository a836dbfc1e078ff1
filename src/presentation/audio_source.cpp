// AudioSource: plays clips by name on its own audio, or on the sound service's.

#include "presentation/audio_source.h"

#include <string>

#include "presentation/sound_manager.h"
#include "services/registries.h"

namespace qm {

IAudio* AudioSource::Audio() const {
  if (audio != nullptr) return audio;
  return PersistenceManager::Sound != nullptr ? &PersistenceManager::Sound->audio() : nullptr;
}

void AudioSource::Play(std::string_view clip) {
  if (mute || !enabled() || clip.empty()) return;
  IAudio* out = Audio();
  if (out == nullptr) return;
  out->Play(group, std::string(clip), volume, pitch, false);
}

}  // namespace qm
