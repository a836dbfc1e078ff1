// Reads authored sequence files (docs/sequences.md) into SequenceAsset, strictly: unknown keys,
// times outside the sequence, keys out of order and unknown eases all fail with the file and the
// JSON pointer.

#include "engine/sequence/sequence_asset.h"

#include <algorithm>
#include <array>
#include <utility>

#include "util/json_read.h"

namespace qm {

using json::Document;
using json::ObjectReader;
using json::Value;

namespace {

// The strings are the spellings used in the files. The array size must match the list: too small
// does not compile, while too large leaves trailing entries with an empty name.
constexpr std::array<std::pair<std::string_view, Ease>, 25> kEases{{
    {"Linear", Ease::Linear},           {"InSine", Ease::InSine},
    {"OutSine", Ease::OutSine},         {"InOutSine", Ease::InOutSine},
    {"InQuad", Ease::InQuad},           {"OutQuad", Ease::OutQuad},
    {"InOutQuad", Ease::InOutQuad},     {"InCubic", Ease::InCubic},
    {"OutCubic", Ease::OutCubic},       {"InOutCubic", Ease::InOutCubic},
    {"InExpo", Ease::InExpo},           {"OutExpo", Ease::OutExpo},
    {"InOutExpo", Ease::InOutExpo},     {"InCirc", Ease::InCirc},
    {"OutCirc", Ease::OutCirc},         {"InOutCirc", Ease::InOutCirc},
    {"InBack", Ease::InBack},           {"OutBack", Ease::OutBack},
    {"InOutBack", Ease::InOutBack},     {"InElastic", Ease::InElastic},
    {"OutElastic", Ease::OutElastic},   {"InOutElastic", Ease::InOutElastic},
    {"InBounce", Ease::InBounce},       {"OutBounce", Ease::OutBounce},
    {"InOutBounce", Ease::InOutBounce},
}};

// The type decides what Read asks for next: "sound" takes cues, "active" takes ranges, and the
// other five take keys.
constexpr std::array<std::pair<std::string_view, SequenceTrackType>, 7> kTypes{{
    {"position", SequenceTrackType::Position},
    {"scale", SequenceTrackType::Scale},
    {"rotation", SequenceTrackType::Rotation},
    {"color", SequenceTrackType::Color},
    {"alpha", SequenceTrackType::Alpha},
    {"active", SequenceTrackType::Active},
    {"sound", SequenceTrackType::Sound},
}};

// A time inside the sequence: 0 to its duration.
float ReadTime(const Document& doc, const Value& v, float duration) {
  const float t = json::ReadFloat(doc, v);
  // Written as a negated range test so that NaN, for which every comparison is false, is refused
  // as well. Both ends are allowed: with a duration of 2, the times 0 and 2 pass and 2.1 fails.
  if (!(t >= 0.0f && t <= duration)) doc.Fail(v, "must be between 0 and the duration, found " + v.text());
  return t;
}

// Used for colour channels and alpha. Values outside the range are refused, not clamped, and NaN
// fails as in ReadTime.
float ReadUnit(const Document& doc, const Value& v) {
  const float x = json::ReadFloat(doc, v);
  if (!(x >= 0.0f && x <= 1.0f)) doc.Fail(v, "must be between 0 and 1, found " + v.text());
  return x;
}

// [x, y] or [x, y, z]; z defaults to `z`.
Color ReadVector(const Document& doc, const Value& v, float z) {
  const auto& items = json::ReadArray(doc, v);
  if (items.size() != 2 && items.size() != 3) doc.Fail(v, "expected [x, y] or [x, y, z]");
  // The vector travels in a Color, with x, y, z in r, g, b. [3, 4] becomes {3, 4, 0, 1} for a
  // position and {3, 4, 1, 1} for a scale, so a flat scale leaves depth unchanged.
  return {json::ReadFloat(doc, items[0]), json::ReadFloat(doc, items[1]),
          items.size() == 3 ? json::ReadFloat(doc, items[2]) : z, 1.0f};
}

Color ReadColor(const Document& doc, const Value& v) {
  const auto& items = json::ReadArray(doc, v);
  if (items.size() != 3 && items.size() != 4) doc.Fail(v, "expected [r, g, b] or [r, g, b, a]");
  // A colour without a fourth number is fully opaque.
  return {ReadUnit(doc, items[0]), ReadUnit(doc, items[1]), ReadUnit(doc, items[2]),
          items.size() == 4 ? ReadUnit(doc, items[3]) : 1.0f};
}

std::string ReadName(const Document& doc, const Value& v) {
  std::string s = json::ReadString(doc, v);
  if (s.empty()) doc.Fail(v, "must not be empty");
  return s;
}

// Needs track.type to be set already, since it decides how each "value" is read. Keys are appended
// in file order and must already be sorted; they are checked here, not rearranged.
void ReadKeys(const Document& doc, const Value& v, float duration, SequenceTrack& track) {
  const auto& items = json::ReadArray(doc, v);
  if (items.empty()) doc.Fail(v, "needs at least one key");
  for (const Value& item : items) {
    ObjectReader r(doc, item);
    SequenceKey key;
    const Value& time = r.Required("time");
    key.time = ReadTime(doc, time, duration);
    // Equal times are refused too. SampleKeys relies on this: it divides by the distance between
    // neighbouring keys, which would otherwise be zero.
    if (!track.keys.empty() && !(key.time > track.keys.back().time)) {
      doc.Fail(time, "keys must be in increasing time order");
    }
    const Value& value = r.Required("value");
    switch (track.type) {
      case SequenceTrackType::Position: key.value = ReadVector(doc, value, 0.0f); break;
      case SequenceTrackType::Scale: key.value = ReadVector(doc, value, 1.0f); break;
      // A single number goes into r alone; the other channels keep their defaults.
      case SequenceTrackType::Rotation: key.value.r = json::ReadFloat(doc, value); break;
      case SequenceTrackType::Color: key.value = ReadColor(doc, value); break;
      case SequenceTrackType::Alpha: key.value.r = ReadUnit(doc, value); break;
      // Active and sound tracks do not come here, because Read sends them to their own readers.
      default: break;
    }
    // The ease belongs to the segment ending at this key. On the first key it is accepted, but
    // SampleKeys never uses it.
    if (const Value* ease = r.Optional("ease")) key.ease = json::ReadEnum(doc, *ease, "ease", kEases);
    // Must follow the last Required or Optional call, since keys that nobody asked for are
    // reported as unknown.
    r.Finish();
    track.keys.push_back(key);
  }
}

// Unlike keys, the list may be empty.
void ReadRanges(const Document& doc, const Value& v, float duration, SequenceTrack& track) {
  for (const Value& item : json::ReadArray(doc, v)) {
    ObjectReader r(doc, item);
    SequenceRange range;
    const Value& from = r.Required("from");
    range.from = ReadTime(doc, from, duration);
    const Value& to = r.Required("to");
    range.to = ReadTime(doc, to, duration);
    // A range of zero length is refused, so "from" and "to" may not be equal.
    if (!(range.to > range.from)) doc.Fail(to, "must be after \"from\"");
    // Ranges may touch: 0 to 1 followed by 1 to 2 passes, while a second range starting at 0.5
    // fails. Comparing with the last one is enough, because the earlier ones have already passed
    // the same test.
    if (!track.ranges.empty() && range.from < track.ranges.back().to) {
      doc.Fail(from, "ranges must be in time order and must not overlap");
    }
    r.Finish();
    track.ranges.push_back(range);
  }
}

// Cues keep file order among equal times, so that they fire in the order they were written.
void SortCues(std::vector<SequenceCue>& cues) {
  // Unlike keys and ranges, cues may stand in the file in any order: times 2, 1, 1 are stored as
  // 1, 1, 2, with the two at 1 in their written order.
  std::stable_sort(cues.begin(), cues.end(),
                   [](const SequenceCue& a, const SequenceCue& b) { return a.time < b.time; });
}

// Builds the asset from top to bottom, and the first problem throws, so a caller never receives a
// partly read asset. The duration comes first because every later time is checked against it.
SequenceAsset Read(const Document& doc) {
  SequenceAsset asset;
  asset.name = doc.name();
  ObjectReader root(doc, doc.root());
  const Value& duration = root.Required("duration");
  asset.duration = json::ReadFloat(doc, duration);
  // Zero is allowed; every time must then be 0 too, and an activation range becomes impossible
  // because it needs "to" after "from". The negated test also refuses NaN.
  if (!(asset.duration >= 0.0f)) doc.Fail(duration, "must be at least 0, found " + duration.text());

  if (const Value* tracks = root.Optional("tracks")) {
    for (const Value& item : json::ReadArray(doc, *tracks)) {
      ObjectReader r(doc, item);
      SequenceTrack track;
      track.pointer = item.pointer();
      // Read before the rest of the track, because the type decides which other keys are required.
      track.type = json::ReadEnum(doc, r.Required("type"), "track type", kTypes);
      if (track.type == SequenceTrackType::Sound) {
        for (const Value& cue : json::ReadArray(doc, r.Required("cues"))) {
          ObjectReader c(doc, cue);
          SequenceCue sound;
          sound.time = ReadTime(doc, c.Required("time"), asset.duration);
          sound.name = ReadName(doc, c.Required("clip"));
          c.Finish();
          track.sounds.push_back(std::move(sound));
        }
        SortCues(track.sounds);
      } else {
        // Asked for only here, so a sound track that names a target fails as having an unknown
        // key.
        track.target = ReadName(doc, r.Required("target"));
        if (track.type == SequenceTrackType::Active) {
          ReadRanges(doc, r.Required("ranges"), asset.duration, track);
        } else {
          ReadKeys(doc, r.Required("keys"), asset.duration, track);
        }
      }
      r.Finish();
      asset.tracks.push_back(std::move(track));
    }
  }

  if (const Value* signals = root.Optional("signals")) {
    for (const Value& item : json::ReadArray(doc, *signals)) {
      ObjectReader r(doc, item);
      SequenceCue signal;
      signal.time = ReadTime(doc, r.Required("time"), asset.duration);
      signal.name = ReadName(doc, r.Required("name"));
      // Only signals accept this key; on a sound cue it is refused as unknown. When absent, it
      // stays false.
      if (const Value* skip = r.Optional("fireOnSkip")) signal.fireOnSkip = json::ReadBool(doc, *skip);
      r.Finish();
      asset.signals.push_back(std::move(signal));
    }
    SortCues(asset.signals);
  }
  root.Finish();
  return asset;
}

}  // namespace

// Both entry points differ only in where the document comes from; Read applies the same checks to
// each.
SequenceAsset LoadSequenceAsset(const std::filesystem::path& file) { return Read(Document::Load(file)); }

SequenceAsset ReadSequenceAsset(std::string name, std::string_view text) {
  return Read(Document::FromText(std::move(name), text));
}

// Expects keys in strictly increasing time order, as ReadKeys guarantees. It searches from the
// front on each call and keeps no position, so times may be asked in any order.
Color SampleKeys(const std::vector<SequenceKey>& keys, float t) {
  if (keys.empty()) return {};
  if (t <= keys.front().time) return keys.front().value;
  for (size_t i = 1; i < keys.size(); ++i) {
    const SequenceKey& b = keys[i];
    // The first key later than t closes the segment. A t exactly on a middle key therefore starts
    // the next segment at fraction 0, and a t on the last key falls through to the return below.
    if (t < b.time) {
      const SequenceKey& a = keys[i - 1];
      // With linear keys of value 10 at time 1 and 20 at time 3, t = 2 gives the fraction (2 - 1)
      // / (3 - 1) = 0.5 and so the value 15.
      return Lerp(a.value, b.value, Evaluate(b.ease, (t - a.time) / (b.time - a.time)));
    }
  }
  return keys.back().value;
}

}  // namespace qm
