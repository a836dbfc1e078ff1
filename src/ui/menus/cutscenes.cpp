// The cutscene rotation, the cutscene root's controller (sound switch, playing on real time, the
// idle loop) and the cutting of a sequence's idle part.

#include "ui/menus/cutscenes.h"

#include <string>
#include <utility>

#include "engine/draw/render.h"
#include "engine/runtime/ease.h"
#include "engine/sequence/sequence_player.h"
#include "presentation/audio_source.h"
#include "presentation/sound_manager.h"
#include "services/registries.h"

namespace qm {

// ---- CutsceneManager ---------------------------------------------------------------------------

CutsceneManager::CutsceneManager(CutsceneLibrary& library, const TemplateLibrary& templates)
    : library_(library), templates_(templates) {}

const Template* CutsceneManager::GetCutsceneTemplate(CutsceneTypeEnum type) {
  if (type != CutsceneTypeEnum::Win && type != CutsceneTypeEnum::Lost) return nullptr;
  const CutsceneConfig* config = library_.GetCurrentCutscene(type);
  return config != nullptr ? templates_.Find(config->Template) : nullptr;
}

// ---- CutsceneBaseUIController ------------------------------------------------------------------

void CutsceneBaseUIController::Awake() {
  player_ = object().Get<SequencePlayer>();
  // Without a player nothing gets subscribed, so OnSequenceFinished, which uses player_ unchecked,
  // can't run; Play checks for itself.
  if (player_ == nullptr) return;
  player_->SetRealTime(true);
  player_->colorOf = [](SceneObject& target) -> Color* {
    Renderer* renderer = target.Get<Renderer>();
    return renderer != nullptr ? &renderer->color : nullptr;
  };
  // The AudioSource is looked up again at each cue, and a root without one simply plays the
  // sequence silently.
  player_->playSound = [this](std::string_view clip) {
    if (AudioSource* source = object().Get<AudioSource>()) source->Play(clip);
  };
  finished_ = player_->OnFinishedEvent.Subscribe([this] { OnSequenceFinished(); });
}

void CutsceneBaseUIController::Start() { ApplySoundSwitch(); }

void CutsceneBaseUIController::ApplySoundSwitch() {
  // The flag is set before anything is checked, so whichever of Play and Start comes first
  // decides. A switch flipped later, or a `sound` assigned later, has no effect on this cutscene.
  if (std::exchange(soundChecked_, true)) return;
  const SoundManager* switches = sound != nullptr ? sound : PersistenceManager::Sound;
  if (switches == nullptr || switches->IsSoundOn()) return;
  for (SceneObject* audioObject : _audioGOs) {
    if (audioObject == nullptr) continue;
    audioObject->ForEachComponent<AudioSource>([](AudioSource& source) { source.mute = true; });
  }
}

void CutsceneBaseUIController::Play() {
  // Played before its first frame (the panel may start it at once), it still honours the switch.
  ApplySoundSwitch();
  if (_sequence == nullptr || player_ == nullptr) return;
  // A replay starts clean: the idle part is cut again from the current _sequence, and a loop left
  // from an earlier play no longer counts.
  idle_.reset();
  idling_ = false;
  for (const SequenceCue& signal : _sequence->signals) {
    // The first matching signal wins. With a duration of 6 and the signal at 4 the loop lasts 2
    // seconds; a signal at 6 is ignored, as nothing would be left to loop.
    if (signal.name == kIdleSignal && signal.time < _sequence->duration) {
      idle_ = std::make_shared<const SequenceAsset>(SequenceTail(*_sequence, signal.time));
      break;
    }
  }
  playing_ = true;
  player_->Play(_sequence);
}

void CutsceneBaseUIController::OnSequenceFinished() {
  // Only the first finish after Play belongs to the sequence itself. Later ones come from the idle
  // part, find playing_ false and idling_ still true, and so start the same idle_ again.
  if (playing_) {
    playing_ = false;
    // A zero-length loop would finish again at once, for ever.
    idling_ = idle_ != nullptr && idle_->duration > 0.0f;
  }
  if (idling_) player_->Play(idle_);
}

// ---- SequenceTail ------------------------------------------------------------------------------

namespace {}  // namespace

SequenceAsset SequenceTail(const SequenceAsset& asset, float from) {
  SequenceAsset tail;
  tail.name = asset.name;
  tail.duration = asset.duration - from;
  for (const SequenceTrack& track : asset.tracks) {
    SequenceTrack cut;
    cut.type = track.type;
    cut.target = track.target;
    cut.pointer = track.pointer;
    if (!track.keys.empty()) {
      // The sampled key stands in for everything up to and including `from`. Keys at 1, 3 and 5
      // cut at 3 become keys at 0 and 2; the strict comparison below keeps the key at 3 from
      // appearing twice.
      cut.keys.push_back({0.0f, SampleKeys(track.keys, from), Ease::Linear});
      for (const SequenceKey& key : track.keys) {
        if (key.time > from) cut.keys.push_back({key.time - from, key.value, key.ease});
      }
    }
    for (const SequenceRange& range : track.ranges) {
      // A range over by `from` is dropped, and one already running starts at 0: 3 to 6 cut at 4
      // becomes 0 to 2.
      if (range.to <= from) continue;
      cut.ranges.push_back({std::max(range.from, from) - from, range.to - from});
    }
    for (const SequenceCue& cue : track.sounds) {
      // Unlike keys, a cue exactly at `from` is kept, so it belongs to each round of the loop.
      if (cue.time >= from) cut.sounds.push_back({cue.time - from, cue.name, false});
    }
    tail.tracks.push_back(std::move(cut));
  }
  return tail;
}

}  // namespace qm
