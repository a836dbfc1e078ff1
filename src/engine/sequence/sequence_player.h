#pragma once
// SequencePlayer: the component that plays an authored sequence (sequence_asset.h) on the objects
// below its own, on scaled or real time, raising its signals and reporting its sounds, with Stop,
// Skip and an awaitable for timed sequences.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/runtime/event.h"
#include "engine/runtime/scene.h"
#include "engine/runtime/sequence.h"
#include "engine/sequence/sequence_asset.h"

namespace qm {

// Plays one sequence at a time. Targets are paths of object names from the player's object
// ("Sky/Cloud_1"); they are checked when playing starts and looked up again whenever a track
// applies, so an object destroyed mid-sequence is simply left alone.
//
// The clock advances in the player's Update: a sequence pauses while the player's object is
// inactive, and on scaled time (the default) while the time scale is 0.
class SequencePlayer : public Component {
 public:
  // Where colour and alpha tracks write: the colour of the target's graphic, or nullptr when it
  // has none. The game points it at its renderers' colour; the engine knows no renderer here.
  std::function<Color*(SceneObject&)> colorOf;
  // Where alpha tracks write when it gives a value (the alpha of a group that fades a whole
  // subtree); otherwise they write the alpha of colorOf's colour.
  std::function<float*(SceneObject&)> alphaOf;
  // Told the clip of every sound cue the sequence passes (never on Skip).
  std::function<void(std::string_view clip)> playSound;
  // Raised with the signal's name when the sequence reaches it.
  Event<std::string_view> OnSignalEvent;
  // Raised when a sequence reaches its end, by playing or by Skip (not by Stop or by Play of
  // another sequence).
  Event<> OnFinishedEvent;

  // Starts `asset` from the beginning, replacing whatever played: applies the state at time 0
  // and raises the signals and reports the sounds at time 0. Throws json::DataError naming the
  // file and the track when a target does not exist, or a colour track's target has no colour.
  void Play(std::shared_ptr<const SequenceAsset> asset);
  // Stops where it is: the targets keep their current state and nothing more is raised.
  void Stop();
  // Jumps to the end: applies the final state of every track, raises the signals not reached yet
  // that are marked fireOnSkip (in time order), plays no sound, and finishes.
  void Skip();
  bool IsPlaying() const { return shared_->playing; }
  // Seconds into the current (or last) sequence.
  float time() const { return time_; }
  const SequenceAsset* asset() const { return asset_.get(); }

  // Real time ignores the time scale, for sequences that play while the game is paused.
  void SetRealTime(bool realTime = true) { realTime_ = realTime; }
  bool realTime() const { return realTime_; }

  // co_await player.PlayAndWait(asset) inside a timed sequence: plays it and resumes once it
  // finishes, is stopped or skipped, is replaced by another Play, or the player is destroyed.
  Sequence PlayAndWait(std::shared_ptr<const SequenceAsset> asset);

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  // What an awaiting sequence may still look at after the player is gone.
  struct Shared {
    bool alive = true;
    bool playing = false;
    uint64_t generation = 0;  // counts Play calls
  };

  SceneObject* Resolve(const std::string& path) const;
  void ApplyAt(float t);
  // Raises the signals (and reports the sounds, when `sounds`) with from < time <= to.
  void FireBetween(float from, float to, bool sounds);
  void Finish();

  std::shared_ptr<const SequenceAsset> asset_;
  std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
  float time_ = 0.0f;
  bool realTime_ = false;
};

}  // namespace qm
