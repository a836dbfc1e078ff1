// SequencePlayer: the clock of an authored sequence, the tracks applied at a time, and the signals
// and sounds raised as the clock passes them.

#include "engine/sequence/sequence_player.h"

#include <algorithm>
#include <utility>

#include "engine/runtime/engine.h"
#include "util/json_read.h"

namespace qm {

namespace {

// Whether an activation track has its target on at time t. A range that reaches the end of the
// sequence keeps the target on there.
bool ActiveAt(const SequenceTrack& track, float t, float duration) {
  for (const SequenceRange& r : track.ranges) {
    if (t >= r.from && (t < r.to || r.to >= duration)) return true;
  }
  return false;
}

}  // namespace

void SequencePlayer::Awake() { WantUpdate(); }

void SequencePlayer::OnDestroy() {
  shared_->alive = false;
  shared_->playing = false;
}

SceneObject* SequencePlayer::Resolve(const std::string& path) const {
  SceneObject* at = &object();
  size_t begin = 0;
  while (at != nullptr && begin <= path.size()) {
    const size_t end = std::min(path.find('/', begin), path.size());
    const std::string_view name(path.data() + begin, end - begin);
    SceneObject* next = nullptr;
    for (SceneObject* child : at->children()) {
      if (!child->destroyed() && child->name() == name) {
        next = child;
        break;
      }
    }
    at = next;
    begin = end + 1;
  }
  return at;
}

void SequencePlayer::Play(std::shared_ptr<const SequenceAsset> asset) {
  // Check every target before touching anything, so a bad sequence leaves the scene as it was.
  for (const SequenceTrack& track : asset->tracks) {
    if (track.type == SequenceTrackType::Sound) continue;
    SceneObject* target = Resolve(track.target);
    const std::string where = asset->name + ": " + track.pointer + "/target: ";
    if (target == nullptr) {
      throw json::DataError(where + "no object " + json::Quote(track.target) + " under " +
                            json::Quote(object().name()));
    }
    const bool groupAlpha = track.type == SequenceTrackType::Alpha && alphaOf && alphaOf(*target) != nullptr;
    const bool colour = track.type == SequenceTrackType::Color || track.type == SequenceTrackType::Alpha;
    if (colour && !groupAlpha && (!colorOf || colorOf(*target) == nullptr)) {
      throw json::DataError(where + "object " + json::Quote(track.target) + " has no colour to animate");
    }
  }
  asset_ = std::move(asset);
  shared_->generation += 1;
  shared_->playing = true;
  time_ = 0.0f;
  const uint64_t generation = shared_->generation;
  ApplyAt(0.0f);
  FireBetween(-1.0f, 0.0f, true);
  // A handler may have stopped it or started another one.
  if (shared_->generation == generation && shared_->playing && asset_->duration <= 0.0f) Finish();
}

void SequencePlayer::Stop() { shared_->playing = false; }

void SequencePlayer::Skip() {
  if (!shared_->playing) return;
  const float from = time_;
  const uint64_t generation = shared_->generation;
  time_ = asset_->duration;
  ApplyAt(time_);
  auto asset = asset_;  // kept while handlers run
  for (const SequenceCue& signal : asset->signals) {
    if (signal.time > from && signal.fireOnSkip) {
      OnSignalEvent.Raise(signal.name);
      if (shared_->generation != generation || !shared_->playing) return;
    }
  }
  Finish();
}

void SequencePlayer::Update() {
  if (!shared_->playing) return;
  const Time& clock = engine().time;
  const float delta = realTime_ ? clock.unscaledDeltaTime : clock.deltaTime;
  if (delta <= 0.0f) return;
  const float from = time_;
  const uint64_t generation = shared_->generation;
  time_ = std::min(time_ + delta, asset_->duration);
  ApplyAt(time_);
  // Every cue the frame stepped over fires once, however long the frame was.
  FireBetween(from, time_, true);
  if (shared_->generation == generation && shared_->playing && time_ >= asset_->duration) Finish();
}

void SequencePlayer::ApplyAt(float t) {
  for (const SequenceTrack& track : asset_->tracks) {
    if (track.type == SequenceTrackType::Sound) continue;
    SceneObject* target = Resolve(track.target);
    if (target == nullptr) continue;
    switch (track.type) {
      case SequenceTrackType::Position: {
        const Color v = SampleKeys(track.keys, t);
        target->transform.localPosition = {v.r, v.g, v.b};
        break;
      }
      case SequenceTrackType::Scale: {
        const Color v = SampleKeys(track.keys, t);
        target->transform.localScale = {v.r, v.g, v.b};
        break;
      }
      case SequenceTrackType::Rotation: target->transform.localRotation = SampleKeys(track.keys, t).r; break;
      case SequenceTrackType::Color:
      case SequenceTrackType::Alpha:
        if (float* a = track.type == SequenceTrackType::Alpha && alphaOf ? alphaOf(*target) : nullptr) {
          *a = SampleKeys(track.keys, t).r;
        } else if (Color* c = colorOf ? colorOf(*target) : nullptr) {
          const Color v = SampleKeys(track.keys, t);
          if (track.type == SequenceTrackType::Color) {
            *c = v;
          } else {
            c->a = v.r;
          }
        }
        break;
      case SequenceTrackType::Active: {
        const bool on = ActiveAt(track, t, asset_->duration);
        if (target->activeSelf() != on) target->SetActive(on);
        break;
      }
      case SequenceTrackType::Sound: break;
    }
  }
}

void SequencePlayer::FireBetween(float from, float to, bool sounds) {
  auto asset = asset_;  // kept while handlers run, which may play another sequence
  const uint64_t generation = shared_->generation;
  if (sounds && playSound) {
    for (const SequenceTrack& track : asset->tracks) {
      for (const SequenceCue& cue : track.sounds) {
        if (cue.time > from && cue.time <= to) playSound(cue.name);
      }
    }
  }
  for (const SequenceCue& signal : asset->signals) {
    if (signal.time > from && signal.time <= to) {
      OnSignalEvent.Raise(signal.name);
      if (shared_->generation != generation || !shared_->playing) return;
    }
  }
}

void SequencePlayer::Finish() {
  shared_->playing = false;
  OnFinishedEvent.Raise();
}

Sequence SequencePlayer::PlayAndWait(std::shared_ptr<const SequenceAsset> asset) {
  Play(std::move(asset));
  // The frame keeps the shared state alive and the predicate captures only plain values: GCC 12
  // may destroy the temporaries of a co_await expression twice, which is harmless only for them.
  const std::shared_ptr<Shared> keep = shared_;
  const Shared* shared = keep.get();
  const uint64_t generation = shared->generation;
  co_await Until(
      [shared, generation] { return !shared->alive || !shared->playing || shared->generation != generation; });
}

}  // namespace qm
