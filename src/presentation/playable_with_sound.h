#pragma once
// PlayableWithSoundController: an authored animation and the sound that goes with it, started
// together by the map's animated spots and specials (the sound after its delay).

#include "engine/runtime/scene.h"
#include "engine/sequence/sequence_player.h"
#include "presentation/sound_settings.h"

namespace qm {

class PlayableWithSoundController : public Component {
 public:
  // Scene references, set where the spot is authored.
  SequencePlayer* _playableDirector = nullptr;
  Sound _sound;
  float _delay = 0.0f;  // seconds between the animation's start and the sound

  SequencePlayer* Playable() const { return _playableDirector; }
  Sound& GetSound() { return _sound; }
  const Sound& GetSound() const { return _sound; }
  float Delay() const { return _delay; }
};

}  // namespace qm
