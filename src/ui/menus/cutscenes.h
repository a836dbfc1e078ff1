#pragma once
// The won and lost cutscenes: CutsceneManager, which picks the next cutscene template of a type
// in rotation, and CutsceneBaseUIController, the component on each cutscene's root that mutes
// its sounds when the player has sound off and plays its authored sequence on real time, then
// loops the sequence's idle part until the cutscene is destroyed.

#include <memory>
#include <string_view>
#include <vector>

#include "config/libraries.h"
#include "engine/runtime/event.h"
#include "engine/runtime/scene.h"
#include "engine/runtime/template.h"
#include "engine/sequence/sequence_asset.h"

namespace qm {

class SequencePlayer;
class SoundManager;

// Picks the win and lost cutscenes. Each type rotates on its own for the whole process: the
// first request of a type starts at a random config, every later one takes the next config,
// wrapping after the last (the rotation lives in the cutscene library, of which the game has
// one). A config's template is looked up by name in the template library.
class CutsceneManager {
 public:
  CutsceneManager(CutsceneLibrary& library, const TemplateLibrary& templates);

  // The next cutscene template of the type; nullptr for a type other than Win and Lost, for a
  // type without configs, or when the config names no registered template (the rotation still
  // moves on).
  const Template* GetCutsceneTemplate(CutsceneTypeEnum type);

 private:
  CutsceneLibrary& library_;
  const TemplateLibrary& templates_;
};

// On the root of every cutscene template, beside its SequencePlayer and AudioSource.
//
// The sequence may mark where its idle part begins with the signal kIdleSignal: once the
// sequence has reached its end, that part (from the signal to the end) plays again and again,
// so rain keeps falling and the parade keeps marching while the panel waits for the player. A
// sequence without the signal holds its last frame.
class CutsceneBaseUIController : public Component {
 public:
  static constexpr std::string_view kIdleSignal = "Idle";

  // The objects whose audio sources belong to the cutscene; all muted when it starts with
  // sound off.
  std::vector<SceneObject*> _audioGOs;
  // The cutscene's animation.
  std::shared_ptr<const SequenceAsset> _sequence;
  // Whose sound switch counts; without one, the sound service's (PersistenceManager::Sound).
  SoundManager* sound = nullptr;

  // Plays the sequence from its start on the root's SequencePlayer, on real time, so that it
  // runs while the game is paused; its sound cues go to the root's AudioSource. Does nothing
  // without a sequence or a player.
  void Play();
  // While the sequence itself plays (not its idle loop afterwards).
  bool IsPlaying() const { return playing_; }
  // Once the sequence has ended and its idle part loops.
  bool IsIdling() const { return idling_; }

  void Awake() override;
  void Start() override;

 private:
  // Mutes every AudioSource of _audioGOs when sound is off; once.
  void ApplySoundSwitch();
  void OnSequenceFinished();

  SequencePlayer* player_ = nullptr;
  std::shared_ptr<const SequenceAsset> idle_;
  Subscription finished_;
  bool soundChecked_ = false;
  bool playing_ = false;
  bool idling_ = false;
};

// The part of `asset` from `from` seconds to its end as a sequence of its own, starting at 0:
// every track holds at 0 the value it had at `from`, activation ranges and sound cues are cut
// and shifted, and signals are left out (they belong to the first play).
SequenceAsset SequenceTail(const SequenceAsset& asset, float from);

}  // namespace qm
