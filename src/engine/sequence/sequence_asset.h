#pragma once
// An authored sequence: a timeline of tracks (position, scale, rotation, colour, alpha, activation,
// sounds) and named signals, read from a JSON file whose format docs/sequences.md describes, and
// the reader that refuses a bad file with the file, the JSON pointer and the problem.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/runtime/ease.h"
#include "engine/runtime/math.h"

namespace qm {

enum class SequenceTrackType { Position, Scale, Rotation, Color, Alpha, Active, Sound };

// One keyframe. The ease shapes the segment that arrives at this key from the one before.
struct SequenceKey {
  float time = 0.0f;
  Color value;  // position and scale use r, g, b as x, y, z; rotation and alpha use r
  Ease ease = Ease::Linear;
};

struct SequenceRange {
  float from = 0.0f;
  float to = 0.0f;
};

struct SequenceCue {
  float time = 0.0f;
  std::string name;         // the sound's clip or the signal's name
  bool fireOnSkip = false;  // signals only: raised by Skip when not reached yet
};

struct SequenceTrack {
  SequenceTrackType type = SequenceTrackType::Position;
  std::string target;                 // object path from the player's object; empty for sound tracks
  std::string pointer;                // JSON pointer of the track, for messages when playing it
  std::vector<SequenceKey> keys;      // transform, colour and alpha tracks, in time order
  std::vector<SequenceRange> ranges;  // activation tracks, in time order
  std::vector<SequenceCue> sounds;    // sound tracks, in time order
};

struct SequenceAsset {
  std::string name;  // the file it was read from, for messages
  float duration = 0.0f;
  std::vector<SequenceTrack> tracks;
  std::vector<SequenceCue> signals;  // in time order (file order among equal times)
};

// The value of a key track at time t: the first key's before it, the last key's after it, and
// between two keys the later key's ease over the segment (nothing without keys).
Color SampleKeys(const std::vector<SequenceKey>& keys, float t);

// Throws json::DataError "<file>: <pointer>: <problem>" for anything malformed.
SequenceAsset LoadSequenceAsset(const std::filesystem::path& file);
// The same for text; `name` stands in for the file name in messages.
SequenceAsset ReadSequenceAsset(std::string name, std::string_view text);

}  // namespace qm
