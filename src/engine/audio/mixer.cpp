// SoftwareMixer: its clips, the sources of each group with their volume and pitch, the ramps of
// fades, crossfades and snapshots, and the mixing into one limited stereo stream.

#include "engine/audio/mixer.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/runtime/log.h"

namespace qm {
namespace {

// Mixes the playing clips into a stereo stream, one output frame at a time. Play and Crossfade
// fill slots of a fixed source array, the other controls set flags or start ramps, and Render
// alone moves positions and ramps on. A sample is scaled by its source's volume and fade, summed
// into its group's bus, then scaled by the group's volume and the day or night gain. One mutex
// guards the shared state: the public methods lock it, while Frames, FreeSource, StartSource and
// EndFade expect it to be held already and must not lock it again.
constexpr float kMinPitch = 0.01f;
constexpr float kMaxPitch = 16.0f;
constexpr float kLimiterKnee = 0.8f;  // the output is left untouched below this level

// Linear below the knee, then bending smoothly towards full scale, never past it.
float Limit(float x) {
  // For x = 1.2 the excess of 0.4 is twice the headroom of 0.2, giving 0.8 + 0.2 * tanh(2), about
  // 0.99. tanh starts with slope 1, so the curve leaves the knee without a kink.
  const float a = std::fabs(x);
  if (a <= kLimiterKnee) return x;
  const float headroom = 1.0f - kLimiterKnee;
  return std::copysign(kLimiterKnee + headroom * std::tanh((a - kLimiterKnee) / headroom), x);
}

float Lerp(float a, float b, float t) { return a + (b - a) * t; }

}  // namespace

// Starts from the current value, so a fade begun in the middle of another goes on without a jump.
// With 0 frames the value is set at once and Step never reports an end.
void SoftwareMixer::Ramp::Start(float target, uint64_t frames) {
  from = value;
  to = target;
  length = frames;
  done = 0;
  if (frames == 0) value = target;
}

bool SoftwareMixer::Ramp::Step() {
  if (done >= length) return false;
  ++done;
  // Lands exactly on the target and reports it once; later calls return at the top.
  if (done == length) {
    value = to;
    return true;
  }
  // Computed from both ends rather than added up, so rounding does not build up. From 1 to 0 over
  // 4 frames it gives 0.75, 0.5, 0.25, then 0.
  value = from + (to - from) * static_cast<float>(static_cast<double>(done) / static_cast<double>(length));
  return false;
}

// A rate of zero or less falls back to the clip rate, because Render divides by it.
SoftwareMixer::SoftwareMixer(int outputRate) : outputRate_(outputRate > 0 ? outputRate : kClipRate) {}

void SoftwareMixer::AddClip(const std::string& name, std::vector<float> interleavedStereo) {
  std::lock_guard lock(mutex_);
  auto it = clips_.find(name);
  if (it != clips_.end()) {
    // Sources point at the Clip in the map, whose address stays the same. Their positions could
    // lie past the end of the new samples, so they are stopped before the swap.
    for (Source& s : sources_) {
      if (s.clip == &it->second) s.active = false;
    }
  } else {
    it = clips_.emplace(name, Clip{name, {}, 0}).first;
  }
  Clip& clip = it->second;
  clip.samples = std::move(interleavedStereo);
  // Drops half a frame at the end: 7 floats become 6, which is 3 frames.
  clip.samples.resize(clip.samples.size() / 2 * 2);
  clip.frames = clip.samples.size() / 2;
}

void SoftwareMixer::SetOutputRate(int outputRate) {
  std::lock_guard lock(mutex_);
  if (outputRate > 0) outputRate_ = outputRate;
}

int SoftwareMixer::OutputRate() const {
  std::lock_guard lock(mutex_);
  return outputRate_;
}

uint64_t SoftwareMixer::Frames(float seconds) const {
  // Written as a negation so that NaN also gives 0 frames.
  if (!(seconds > 0.0f)) return 0;
  return static_cast<uint64_t>(std::llround(static_cast<double>(seconds) * outputRate_));
}

std::optional<float> SoftwareMixer::ClipLength(std::string_view clip) const {
  std::lock_guard lock(mutex_);
  const auto it = clips_.find(clip);
  if (it == clips_.end()) return std::nullopt;
  return static_cast<float>(static_cast<double>(it->second.frames) / kClipRate);
}

SoftwareMixer::Source* SoftwareMixer::FreeSource() {
  for (Source& s : sources_) {
    if (!s.active) return &s;
  }
  // All taken: the oldest one-shot sound makes room, else the oldest of all.
  Source* oldest = nullptr;
  // Orders only grow, so the lowest is the oldest. Paused sources hold their slot too and can be
  // the ones replaced.
  for (Source& s : sources_) {
    if (!s.loop && (oldest == nullptr || s.order < oldest->order)) oldest = &s;
  }
  if (oldest != nullptr) return oldest;
  return &*std::min_element(sources_.begin(), sources_.end(),
                            [](const Source& a, const Source& b) { return a.order < b.order; });
}

void SoftwareMixer::StartSource(AudioGroup group, const Clip& clip, float volume, float pitch, bool loop,
                                float fadeFrom, float fadeSeconds) {
  // Render reads the first frame of a source without a check, so an empty clip must never get a
  // slot.
  if (clip.frames == 0) return;
  Source& s = *FreeSource();
  // A reused slot may still carry a pause, a fade or stopAtFadeEnd from its last sound.
  s = Source{};
  s.active = true;
  s.loop = loop;
  s.group = group;
  s.clip = &clip;
  s.volume = std::max(0.0f, volume);
  s.pitch = std::clamp(pitch, kMinPitch, kMaxPitch);
  s.order = nextOrder_++;
  const uint64_t fadeFrames = Frames(fadeSeconds);
  // Without fade frames the ramp keeps its default of 1 and `fadeFrom` is ignored, so a crossfade
  // of 0 seconds starts at full level.
  if (fadeFrames > 0) {
    s.fade.value = fadeFrom;
    s.fade.Start(1.0f, fadeFrames);
  }
}

void SoftwareMixer::Play(AudioGroup group, const std::string& clip, float volume, float pitch, bool loop) {
  std::lock_guard lock(mutex_);
  const auto it = clips_.find(clip);
  if (it == clips_.end()) {
    DebugHelper::LogWarning("(SoftwareMixer) no clip named \"" + clip + "\"");
    return;
  }
  StartSource(group, it->second, volume, pitch, loop, 1.0f, 0.0f);
}

// Ends the sources only. The group's volume stays as it is, so after a fade to 0 new sounds are
// silent until the volume is raised again.
void SoftwareMixer::Stop(AudioGroup group) {
  std::lock_guard lock(mutex_);
  for (Source& s : sources_) {
    if (s.group == group) s.active = false;
  }
}

void SoftwareMixer::Pause(AudioGroup group) {
  std::lock_guard lock(mutex_);
  for (Source& s : sources_) {
    if (s.active && s.group == group) s.paused = true;
  }
}

void SoftwareMixer::Resume(AudioGroup group) {
  std::lock_guard lock(mutex_);
  for (Source& s : sources_) {
    if (s.active && s.group == group) s.paused = false;
  }
}

float SoftwareMixer::Volume(AudioGroup group) const {
  std::lock_guard lock(mutex_);
  return groups_[Index(group)].volume.value;
}

void SoftwareMixer::SetVolume(AudioGroup group, float volume) {
  std::lock_guard lock(mutex_);
  Group& g = groups_[Index(group)];
  g.volume.Start(std::max(0.0f, volume), 0);
  // Drops the stop or pause that an interrupted fade still had to carry out.
  g.fadeEnd = FadeEnd::None;
}

void SoftwareMixer::Fade(AudioGroup group, float endVolume, float duration, FadeEnd end) {
  std::lock_guard lock(mutex_);
  Group& g = groups_[Index(group)];
  const uint64_t frames = Frames(duration);
  g.volume.Start(std::max(0.0f, endVolume), frames);
  g.fadeEnd = end;
  // A ramp of 0 frames never reports its end to Render, so the end action has to be applied here.
  if (frames == 0) EndFade(group);
}

void SoftwareMixer::EndFade(AudioGroup group) {
  Group& g = groups_[Index(group)];
  // Cleared as it is read, so that one fade applies its end action once.
  const FadeEnd end = std::exchange(g.fadeEnd, FadeEnd::None);
  if (end == FadeEnd::None) return;
  for (Source& s : sources_) {
    if (!s.active || s.group != group) continue;
    if (end == FadeEnd::Stop) s.active = false;
    if (end == FadeEnd::Pause) s.paused = true;
  }
}

void SoftwareMixer::Crossfade(AudioGroup group, const std::string& clip, float volume, float duration) {
  std::lock_guard lock(mutex_);
  const uint64_t frames = Frames(duration);
  // Must run before the new source starts, or that one would be faded out along with the old ones.
  for (Source& s : sources_) {
    if (!s.active || s.group != group) continue;
    if (frames == 0 || s.paused) {
      s.active = false;  // a paused source is silent already
      continue;
    }
    s.fade.Start(0.0f, frames);
    s.stopAtFadeEnd = true;
  }
  // An unknown clip is noticed only after the old sources were told to fade, so the group still
  // falls silent.
  const auto it = clips_.find(clip);
  if (it == clips_.end()) {
    DebugHelper::LogWarning("(SoftwareMixer) no clip named \"" + clip + "\"");
    return;
  }
  StartSource(group, it->second, volume, 1.0f, true, 0.0f, duration);
}

float SoftwareMixer::Pitch(AudioGroup group) const {
  std::lock_guard lock(mutex_);
  const Source* first = nullptr;
  for (const Source& s : sources_) {
    // Slots are reused, so the place in the array says nothing about age; the order does.
    if (s.active && s.group == group && (first == nullptr || s.order < first->order)) first = &s;
  }
  return first != nullptr ? first->pitch : 1.0f;
}

void SoftwareMixer::SetPitch(AudioGroup group, float pitch) {
  std::lock_guard lock(mutex_);
  for (Source& s : sources_) {
    if (s.active && s.group == group) s.pitch = std::clamp(pitch, kMinPitch, kMaxPitch);
  }
}

void SoftwareMixer::TransitionToSnapshot(MixerSnapshot snapshot, float duration) {
  std::lock_guard lock(mutex_);
  night_.Start(snapshot == MixerSnapshot::Night ? 1.0f : 0.0f, Frames(duration));
}

std::vector<std::string> SoftwareMixer::Sources(AudioGroup group) const {
  std::lock_guard lock(mutex_);
  std::vector<const Source*> found;
  for (const Source& s : sources_) {
    if (s.active && s.group == group) found.push_back(&s);
  }
  std::sort(found.begin(), found.end(), [](const Source* a, const Source* b) { return a->order < b->order; });
  std::vector<std::string> out;
  for (const Source* s : found) out.push_back(s->clip->name);
  return out;
}

float SoftwareMixer::NightAmount() const {
  std::lock_guard lock(mutex_);
  return night_.value;
}

void SoftwareMixer::Render(float* interleavedStereo, size_t frames) {
  std::lock_guard lock(mutex_);
  // Clip frames per output frame at pitch 1: a device at 96000 Hz gives 0.5.
  const double step = static_cast<double>(kClipRate) / outputRate_;
  const float lowPass =
      static_cast<float>(1.0 - std::exp(-6.283185307179586 * static_cast<double>(kNightLowPassHz) / outputRate_));
  constexpr size_t kMusic = static_cast<size_t>(AudioGroup::Music);

  for (size_t i = 0; i < frames; ++i) {
    night_.Step();
    const float night = night_.value;
    std::array<float, 3> gains{};
    for (size_t g = 0; g < groups_.size(); ++g) {
      // Runs before the sources are mixed, so a group stopped or paused here adds nothing to this
      // frame.
      if (groups_[g].volume.Step()) EndFade(static_cast<AudioGroup>(g));
      gains[g] = groups_[g].volume.value * Lerp(kDay.groupGains[g], kNight.groupGains[g], night);
    }

    std::array<std::array<float, 2>, 3> bus{};
    for (Source& s : sources_) {
      if (!s.active || s.paused) continue;
      const float* d = s.clip->samples.data();
      const size_t n = s.clip->frames;
      const size_t i0 = static_cast<size_t>(s.position);
      size_t i1 = i0 + 1;
      // The last frame blends into the first in a loop, which keeps the seam smooth, and into
      // itself otherwise, so that nothing is read past the end.
      if (i1 >= n) i1 = s.loop ? 0 : i0;
      const float frac = static_cast<float>(s.position - static_cast<double>(i0));
      const float gain = s.volume * s.fade.value;
      std::array<float, 2>& out = bus[Index(s.group)];
      out[0] += gain * Lerp(d[2 * i0], d[2 * i1], frac);
      out[1] += gain * Lerp(d[2 * i0 + 1], d[2 * i1 + 1], frac);

      // Step has to come first in the condition: a fade-in has stopAtFadeEnd false and would never
      // advance the other way round.
      if (s.fade.Step() && s.stopAtFadeEnd) s.active = false;
      s.position += static_cast<double>(s.pitch) * step;
      if (s.position >= static_cast<double>(n)) {
        if (s.loop) {
          // One step can be longer than a short clip, so a single subtraction would not do:
          // position 13 in a clip of 5 frames becomes 3.
          s.position = std::fmod(s.position, static_cast<double>(n));
        } else {
          s.active = false;
        }
      }
    }

    const float muffled = Lerp(kDay.musicLowPass, kNight.musicLowPass, night);
    for (size_t c = 0; c < 2; ++c) {
      float& music = bus[kMusic][c];
      // The filter runs by day as well, so its state already follows the music when the blend
      // towards night begins.
      lowPassState_[c] += lowPass * (music - lowPassState_[c]);
      music = Lerp(music, lowPassState_[c], muffled);
      float mixed = 0.0f;
      for (size_t g = 0; g < bus.size(); ++g) mixed += gains[g] * bus[g][c];
      interleavedStereo[2 * i + c] = Limit(mixed);
    }
  }
}

}  // namespace qm
