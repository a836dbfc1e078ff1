#pragma once
// AudioSource: a scene object's own sound player. It plays clips by name on an IAudio in one
// group, at its volume and pitch, and stays silent while muted (a cutscene mutes its sources
// when the player has switched sound off).

#include <string_view>

#include "engine/audio/audio.h"
#include "engine/runtime/scene.h"

namespace qm {

class AudioSource : public Component {
 public:
  // Where the clips play; without one, the sound service's audio (PersistenceManager::Sound).
  IAudio* audio = nullptr;
  AudioGroup group = AudioGroup::FX;
  float volume = 1.0f;
  float pitch = 1.0f;
  // A muted source plays nothing.
  bool mute = false;

  // Starts one play of `clip` (clips overlap); nothing when muted, disabled or without audio.
  void Play(std::string_view clip);
  // The audio the source plays on: `audio`, else the sound service's, else nullptr.
  IAudio* Audio() const;
};

}  // namespace qm
