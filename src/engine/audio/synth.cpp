// The synthesiser: band-limited oscillators, envelopes, filters and echo, the notes of instruments
// and voices, and the rendering of every recipe into a clip. Deterministic: its random numbers and
// sines are its own.
//
// Contents:
//   Random numbers and oscillators
//   Envelopes, echo and lengths
//   Clip buffers and filters
//   Notes
//   Panning and echo
//   Synthesis
//   Note names and patterns

#include "engine/audio/synth.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace qm {
namespace {

// Renders a whole recipe into interleaved stereo samples in one go. Synthesise fixes the length,
// draws each tone and each voice into a reused mono layer, filters and pans that layer into left
// and right, then adds the echo, the recipe's own filter and the gain. Each note runs an
// oscillator through an envelope into a ClipBuffer. In a loop, whatever passes the end (releases,
// filter state, echoes) is carried round to the start, so the length must leave no room for tails.
// The parsers at the end turn text into the notes that a voice's pattern holds.
constexpr double kRate = kSynthSampleRate;
constexpr double kSecondsPerFrame = 1.0 / kRate;
constexpr double kTwoPi = 6.283185307179586;
constexpr double kEchoFloor = 0.001;   // repeats quieter than this are left out
constexpr double kMaxSeconds = 300.0;  // no clip is longer, whatever the recipe
constexpr float kMaxPatternBeats = 256.0f;
constexpr double kMinStepBeats = 1.0 / 64.0;

// ---- Random numbers and oscillators ----

// xorshift32: small, fast and the same everywhere.
class Random {
 public:
  // Xorshift never leaves a state of 0, so that seed is replaced by a fixed one.
  explicit Random(uint32_t seed) : state_(seed != 0 ? seed : 0x9E3779B9u) {}
  uint32_t Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
  }
  // Takes the top 24 bits over 2^24, so the largest result is 16777215 / 16777216.
  double Unit() { return static_cast<double>(Next() >> 8) / 16777216.0; }  // [0, 1)
  double Signed() { return Unit() * 2.0 - 1.0; }                           // [-1, 1)

 private:
  uint32_t state_;
};

// sin(2 pi t) for t in turns, from a polynomial: several times faster than std::sin and the
// same on every machine. The error stays below 1e-7.
double SinTurns(double t) {
  t -= static_cast<double>(static_cast<int64_t>(t));  // t is never negative

  double x = t - 0.5;  // sin(2 pi t) = -sin(2 pi x)
  // Folds x to within a quarter turn of 0, where the polynomial is accurate: t = 0.9 gives x =
  // 0.4, folded to 0.1, which has the same sine.
  if (x > 0.25) x = 0.5 - x;
  if (x < -0.25) x = -0.5 - x;
  const double z = kTwoPi * x;
  const double z2 = z * z;
  // The last two terms of the sine's Taylor series up to z^11; the return line nests the lower
  // ones around them.
  const double s = 1.0 / 362880.0 + z2 * (-1.0 / 39916800.0);
  return -z * (1.0 + z2 * (-1.0 / 6.0 + z2 * (1.0 / 120.0 + z2 * (-1.0 / 5040.0 + z2 * s))));
}

// Removes most of the aliasing of the saw's and the square's jumps.
double PolyBlep(double t, double dt) {
  // Only the samples within one step of the jump are corrected: from -1 right after it back to 0,
  // and below from 0 up to 1 just before it. With dt 0 and t below 1 neither branch divides.
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

template <SynthWave kWave>
class Oscillator {
 public:
  // Noise needs both ends of its first segment here. They come from the shared generator, so
  // creating an oscillator changes the numbers drawn after it.
  Oscillator(double duty, Random& random) : duty_(duty), random_(&random) {
    if constexpr (kWave == SynthWave::Noise) {
      from_ = random_->Signed();
      to_ = random_->Signed();
    }
  }

  double Next(double frequency) {
    // Half a turn per sample is the highest frequency samples can hold, and the limit lets one
    // subtraction wrap the phase.
    const double dt = std::clamp(frequency * kSecondsPerFrame, 0.0, 0.5);
    double v = 0.0;
    if constexpr (kWave == SynthWave::Sine) {
      v = SinTurns(phase_);
    } else if constexpr (kWave == SynthWave::Saw) {
      v = 2.0 * phase_ - 1.0 - PolyBlep(phase_, dt);
    } else if constexpr (kWave == SynthWave::Square) {
      // The phase counted from the falling edge, so that PolyBlep can smooth that jump too. With
      // duty 0.25, phase 0.1 gives 0.85.
      const double falling = phase_ >= duty_ ? phase_ - duty_ : phase_ + 1.0 - duty_;
      v = (phase_ < duty_ ? 1.0 : -1.0) + PolyBlep(phase_, dt) - PolyBlep(falling, dt);
    } else if constexpr (kWave == SynthWave::Triangle) {
      // Shifted by a quarter turn so that the wave starts at 0 and rises: phase 0 gives p = 0.25
      // and v = 0, phase 0.25 gives v = 1.
      const double p = phase_ < 0.75 ? phase_ + 0.25 : phase_ - 0.75;
      v = 1.0 - 4.0 * std::fabs(p - 0.5);
    } else if constexpr (kWave == SynthWave::Noise) {
      // At the top frequency each sample is a new random value; below it, straight lines join the
      // values, which makes the noise duller.
      if (dt >= 0.5) return random_->Signed();
      v = from_ + (to_ - from_) * phase_;
    } else {
      // Dust is a click of random height with probability dt per sample, which averages
      // `frequency` clicks a second.
      return random_->Unit() < dt ? random_->Signed() : 0.0;
    }
    phase_ += dt;
    if (phase_ >= 1.0) {
      phase_ -= 1.0;  // dt is at most a half
      if constexpr (kWave == SynthWave::Noise) {
        from_ = to_;
        to_ = random_->Signed();
      }
    }
    return v;
  }

 private:
  double duty_;
  Random* random_;
  double phase_ = 0.0;
  double from_ = 0.0, to_ = 0.0;  // noise: the two random values being joined
};

double Curve(double x) { return (1.0 - x) * (1.0 - x); }  // 1 at 0 falling softly to 0 at 1

// ---- Envelopes, echo and lengths ----

// An envelope ready to be read sample by sample.
class EnvelopeShape {
 public:
  EnvelopeShape(const SynthEnvelope& e, double gate)
      : attack_(static_cast<double>(std::max(0.0f, e.attack))), decay_(static_cast<double>(std::max(0.0f, e.decay))),
        sustain_(std::clamp(static_cast<double>(e.sustain), 0.0, 1.0)),
        release_(static_cast<double>(std::max(0.0f, e.release))), gate_(gate) {
    // A stage of no length gets 0 instead of a division by zero; the comparisons in At and Held
    // pass over it.
    perAttack_ = attack_ > 0.0 ? 1.0 / attack_ : 0.0;
    perDecay_ = decay_ > 0.0 ? 1.0 / decay_ : 0.0;
    perRelease_ = release_ > 0.0 ? 1.0 / release_ : 0.0;
    // The release falls from the level reached when the note is let go, even in the middle of the
    // attack: with an attack of 0.1 s and a gate of 0.05 s it starts at 0.5. Needs the reciprocals
    // above, which Held uses.
    atGate_ = Held(gate);
  }
  // The level `t` seconds into the note.
  double At(double t) const {
    if (t < gate_) return Held(t);
    const double x = (t - gate_) * perRelease_;
    return release_ <= 0.0 || x >= 1.0 ? 0.0 : atGate_ * Curve(x);
  }

 private:
  double Held(double t) const {
    if (t < attack_) return t * perAttack_;
    t -= attack_;
    // Halfway through the decay Curve gives 0.25, so a sustain of 0.4 is at 0.55 there.
    if (t < decay_) return sustain_ + (1.0 - sustain_) * Curve(t * perDecay_);
    return sustain_;
  }

  double attack_, decay_, sustain_, release_, gate_;
  double perAttack_ = 0.0, perDecay_ = 0.0, perRelease_ = 0.0, atGate_ = 0.0;
};

// Levels of the echo's repeats, loudest first.
std::vector<double> EchoGains(const SynthEcho& echo) {
  std::vector<double> gains;
  if (echo.delay <= 0.0f || echo.mix <= 0.0f) return gains;
  const double feedback = std::clamp(static_cast<double>(echo.feedback), 0.0, 0.99);
  // A mix and a feedback of 0.5 give 0.5, 0.25 and so on down to about 0.002, nine repeats in all.
  // The count limit ends echoes whose feedback is close to 1.
  for (double g = static_cast<double>(echo.mix); g >= kEchoFloor && gains.size() < 64; g *= feedback) {
    gains.push_back(g);
    if (feedback == 0.0) break;
  }
  return gains;
}

// 16 beats at tempo 120 last 8 seconds. A result of 0 means no music, and Synthesise relies on
// that before it divides by the tempo.
double MusicSeconds(const SynthRecipe& r) {
  if (r.voices.empty() || r.tempo <= 0.0f || r.beats <= 0.0f) return 0.0;
  return static_cast<double>(r.beats) * 60.0 / static_cast<double>(r.tempo);
}

double ContentSeconds(const SynthRecipe& r) {
  double end = 0.0;
  for (const SynthTone& t : r.tones) {
    double toneEnd = static_cast<double>(t.start) + static_cast<double>(t.duration);
    // A loop leaves out releases and echoes: they wrap to its start, and room for them would open
    // a gap at the seam and break the beat.
    if (!r.loop) toneEnd += static_cast<double>(std::max(0.0f, t.instrument.envelope.release));
    end = std::max(end, toneEnd);
  }
  double music = MusicSeconds(r);
  if (music > 0.0 && !r.loop) {
    float release = 0.0f;
    for (const SynthVoice& v : r.voices) release = std::max(release, v.instrument.envelope.release);
    music += static_cast<double>(release);
  }
  end = std::max(end, music);
  if (!r.loop) {
    const size_t repeats = EchoGains(r.echo).size();
    // Each repeat starts one delay after the last, so nine repeats 0.25 s apart add 2.25 s.
    end += static_cast<double>(repeats) * static_cast<double>(r.echo.delay);
  }
  return end;
}

// ---- Clip buffers and filters ----

// Where samples land in a clip: past the end they wrap round in a loop and are dropped otherwise.
class ClipBuffer {
 public:
  ClipBuffer(std::vector<float>& samples, bool loop) : samples_(&samples), loop_(loop) {}
  size_t size() const { return samples_->size(); }
  // False once a sample past the end of a one-shot clip is reached.
  bool Add(size_t at, double value) {
    const size_t n = samples_->size();
    if (at >= n) {
      // Samples may lie several lengths past the end: in a loop of 1000 frames, 2500 lands on 500.
      // An empty buffer is refused before the remainder.
      if (!loop_ || n == 0) return false;
      at %= n;
    }
    (*samples_)[at] += static_cast<float>(value);
    return true;
  }

 private:
  std::vector<float>* samples_;
  bool loop_;
};

void OnePole(std::vector<float>& data, size_t from, double cutoff, bool highPass, bool circular) {
  // A cutoff of 0 or less turns this filter off and leaves the data as it is.
  if (cutoff <= 0.0 || data.empty()) return;
  const double a = 1.0 - std::exp(-kTwoPi * std::min(cutoff, kRate * 0.49) / kRate);
  double y = 0.0;
  // A first pass that writes nothing and only brings the state to what the end of the loop leaves
  // behind. Starting from 0 instead could click at the seam.
  if (circular) {
    for (size_t i = from; i < data.size(); ++i) y += a * (static_cast<double>(data[i]) - y);
  }
  for (size_t i = from; i < data.size(); ++i) {
    const double x = static_cast<double>(data[i]);
    y += a * (x - y);
    data[i] = static_cast<float>(highPass ? x - y : y);
  }
}

void ApplyFilter(const SynthFilter& f, std::vector<float>& data, size_t from, bool circular) {
  // Each round runs both filters once more, which makes their slopes steeper. A value of 0 counts
  // as one pole.
  const int poles = std::clamp(f.poles, 1, 4);
  for (int i = 0; i < poles; ++i) {
    OnePole(data, from, static_cast<double>(f.highPass), true, circular);
    OnePole(data, from, static_cast<double>(f.lowPass), false, circular);
  }
}

// ---- Notes ----

// One held note of an instrument: `gate` seconds gliding from `from` Hz to `to` Hz over
// `glide` seconds, then its release.
struct NoteEvent {
  // In seconds from the start of the clip; RenderNoteOf moves a negative start to 0.
  double start;
  double gate;
  double from;
  double to;
  double glide;
};

template <SynthWave kWave>
void RenderNoteOf(const SynthInstrument& in, Random& random, const NoteEvent& note, ClipBuffer out) {
  const size_t start = static_cast<size_t>(std::llround(std::max(0.0, note.start) * kRate));
  size_t total =
      static_cast<size_t>(std::ceil((note.gate + static_cast<double>(std::max(0.0f, in.envelope.release))) * kRate));
  if (in.envelope.sustain <= 0.0f) {
    // Silent once the decay is over, however long the note is held.
    const double sounding = static_cast<double>(in.envelope.attack) + static_cast<double>(in.envelope.decay);
    if (sounding < note.gate) total = std::min(total, static_cast<size_t>(std::ceil(sounding * kRate)));
  }
  total = std::min(total, out.size());  // a note never overlaps itself in a loop

  constexpr bool kNoisy = kWave == SynthWave::Noise || kWave == SynthWave::Dust;
  const bool detuned = in.detune != 0.0f && !kNoisy;
  Oscillator<kWave> first(static_cast<double>(in.duty), random);
  // Built even without detune. For noise its constructor draws two numbers from `random`, so
  // leaving it out would change how noise recipes sound.
  Oscillator<kWave> second(static_cast<double>(in.duty), random);
  // Detune is in cents: 1200 is an octave and doubles the frequency. The gain below is halved when
  // both oscillators are added.
  const double detuneRatio = std::exp2(static_cast<double>(in.detune) / 1200.0);
  const double gain = static_cast<double>(in.gain) * (detuned ? 0.5 : 1.0);
  const EnvelopeShape envelope(in.envelope, note.gate);

  const size_t glideFrames = note.glide > 0.0 ? static_cast<size_t>(std::llround(note.glide * kRate)) : 0;
  // The factor per frame that reaches `to` after glideFrames steps, so the pitch moves evenly by
  // ear: from 400 to 100 Hz in 2 frames the factor is 0.5, passing 200.
  const double glideStep =
      glideFrames > 0 ? std::pow(note.to / note.from, 1.0 / static_cast<double>(glideFrames)) : 1.0;
  double frequency = glideFrames > 0 ? note.from : note.to;

  const double vibratoDepth = static_cast<double>(in.vibratoDepth) / 12.0;
  const double vibratoRate = static_cast<double>(in.vibratoRate);
  const double tremoloDepth = std::clamp(static_cast<double>(in.tremoloDepth), 0.0, 1.0);
  const double tremoloRate = static_cast<double>(in.tremoloRate);

  for (size_t n = 0; n < total; ++n) {
    const double t = static_cast<double>(n) * kSecondsPerFrame;
    // Taken before the glide moves on, so that the first frame sounds at the starting frequency.
    double f = frequency;
    if (n < glideFrames) frequency *= glideStep;
    // Sets the target exactly, as the repeated multiplication gathers rounding errors.
    if (n + 1 == glideFrames) frequency = note.to;
    // The depth is in semitones, divided by 12 above to give octaves for exp2.
    if (vibratoDepth != 0.0) f *= std::exp2(vibratoDepth * SinTurns(vibratoRate * t));
    double v = first.Next(f);
    if (detuned) v += second.Next(f * detuneRatio);
    double level = envelope.At(t) * gain;
    if (tremoloDepth > 0.0) {
      // On the clip's clock, so that the notes of a voice swell together.
      const double clock = static_cast<double>(start + n) * kSecondsPerFrame;
      // Swings between 1 and 1 - depth. The quarter turn puts the start of the clip at full level.
      level *= 1.0 - tremoloDepth * (0.5 - 0.5 * SinTurns(tremoloRate * clock + 0.25));
    }
    if (!out.Add(start + n, v * level)) break;
  }
}

void RenderNote(const SynthInstrument& in, Random& random, const NoteEvent& note, ClipBuffer out) {
  // The glide divides by `from` and takes a power of the ratio, so both frequencies must be above
  // 0. The negated tests also turn away NaN.
  if (!(note.from > 0.0) || !(note.to > 0.0) || !(note.gate >= 0.0)) return;
  switch (in.wave) {
    case SynthWave::Sine: return RenderNoteOf<SynthWave::Sine>(in, random, note, out);
    case SynthWave::Square: return RenderNoteOf<SynthWave::Square>(in, random, note, out);
    case SynthWave::Saw: return RenderNoteOf<SynthWave::Saw>(in, random, note, out);
    case SynthWave::Triangle: return RenderNoteOf<SynthWave::Triangle>(in, random, note, out);
    case SynthWave::Noise: return RenderNoteOf<SynthWave::Noise>(in, random, note, out);
    case SynthWave::Dust: return RenderNoteOf<SynthWave::Dust>(in, random, note, out);
  }
}

// ---- Panning and echo ----

// Adds a mono layer to the stereo mix at the instrument's place.
void AddPanned(const std::vector<float>& layer, float pan, std::vector<float>& left, std::vector<float>& right) {
  const float p = std::clamp(pan, -1.0f, 1.0f);
  // The centre leaves both sides at full level and panning only lowers the far one: a pan of 0.5
  // gives left 0.5 and right 1.
  const float l = std::min(1.0f, 1.0f - p);
  const float r = std::min(1.0f, 1.0f + p);
  for (size_t i = 0; i < layer.size(); ++i) {
    left[i] += layer[i] * l;
    right[i] += layer[i] * r;
  }
}

void AddEcho(const SynthRecipe& r, std::vector<float>& left, std::vector<float>& right) {
  const std::vector<double> gains = EchoGains(r.echo);
  const size_t n = left.size();
  if (gains.empty() || n == 0) return;
  std::vector<float> dry(n);
  // Copied before any repeat is added, so that repeats do not echo each other; the feedback is
  // already in the gains.
  for (size_t i = 0; i < n; ++i) dry[i] = 0.5f * (left[i] + right[i]);
  const double spread = std::clamp(static_cast<double>(r.echo.spread), 0.0, 1.0);
  for (size_t k = 0; k < gains.size(); ++k) {
    const double delay = static_cast<double>(k + 1) * static_cast<double>(r.echo.delay);
    const size_t offset = static_cast<size_t>(std::llround(delay * kRate));
    // k starts at 0, so this is true for the first, third and fifth repeat. Those are lowered on
    // the left and the others on the right: with spread 1 the echo jumps from side to side, right
    // first.
    const bool odd = k % 2 == 0;
    const float gl = static_cast<float>(gains[k] * (odd ? 1.0 - spread : 1.0));
    const float gr = static_cast<float>(gains[k] * (odd ? 1.0 : 1.0 - spread));
    // Offsets grow with k, so no later repeat would fit either.
    if (!r.loop && offset >= n) break;
    const size_t shift = offset % n;
    for (size_t i = 0; i < n; ++i) {
      size_t from;
      if (i >= shift) {
        from = i - shift;
      } else if (r.loop) {
        from = i + n - shift;
      } else {
        continue;
      }
      left[i] += gl * dry[from];
      right[i] += gr * dry[from];
    }
  }
}

}  // namespace

// ---- Synthesis ----

size_t SynthFrames(const SynthRecipe& recipe) {
  // A set length wins over the content: it may cut tails off or leave silence after them.
  double seconds = recipe.length > 0.0f ? static_cast<double>(recipe.length) : ContentSeconds(recipe);
  if (!(seconds > 0.0)) return 0;
  seconds = std::min(seconds, kMaxSeconds);
  return static_cast<size_t>(std::llround(seconds * kRate));
}

std::vector<float> Synthesise(const SynthRecipe& recipe) {
  const size_t frames = SynthFrames(recipe);
  std::vector<float> left(frames, 0.0f), right(frames, 0.0f), layer(frames, 0.0f);
  if (frames == 0) return {};

  for (const SynthTone& tone : recipe.tones) {
    std::fill(layer.begin(), layer.end(), 0.0f);
    const SynthInstrument& in = tone.instrument;
    // A new generator for each tone, so that its noise does not depend on the tones before it.
    Random random(in.seed);
    const double base = static_cast<double>(tone.frequency);
    // The sweep is in semitones above the note: 12 starts an octave higher and glides down.
    const double from = base * std::exp2(static_cast<double>(in.pitchSweep) / 12.0);
    const double to = tone.frequencyEnd > 0.0f ? static_cast<double>(tone.frequencyEnd) : base;
    const double glide = in.sweepTime > 0.0f ? static_cast<double>(in.sweepTime) : static_cast<double>(tone.duration);
    const NoteEvent note{static_cast<double>(tone.start), static_cast<double>(tone.duration), from, to,
                         from != to ? glide : 0.0};
    RenderNote(in, random, note, ClipBuffer(layer, recipe.loop));
    // Before a one-shot tone the layer is all zero and filtering would leave it so. A loop may
    // hold a wrapped tail there and is filtered whole.
    const size_t first =
        recipe.loop ? 0 : std::min(frames, static_cast<size_t>(std::llround(std::max(0.0, note.start) * kRate)));
    ApplyFilter(in.filter, layer, first, recipe.loop);
    AddPanned(layer, in.pan, left, right);
  }

  const double music = MusicSeconds(recipe);
  if (music > 0.0) {
    const double secondsPerBeat = 60.0 / static_cast<double>(recipe.tempo);
    for (const SynthVoice& voice : recipe.voices) {
      std::fill(layer.begin(), layer.end(), 0.0f);
      const SynthInstrument& in = voice.instrument;
      // Shared by all notes of the voice, so repeated noise notes differ from each other.
      Random random(in.seed);
      // No step is shorter than a 64th of a beat, so that no pattern can take forever.
      if (voice.pattern.empty()) continue;
      const auto stepBeats = [](const SynthNote& note) {
        return std::max(kMinStepBeats, static_cast<double>(note.beats));
      };
      const double sweep = std::exp2(static_cast<double>(in.pitchSweep) / 12.0);
      double beat = 0.0;
      // Repeats the pattern until the beats are filled. The tolerance keeps a rounding shortfall,
      // such as 15.9999999999 of 16, from starting one more step.
      while (beat < static_cast<double>(recipe.beats) - 1e-9) {
        for (const SynthNote& note : voice.pattern) {
          if (beat >= static_cast<double>(recipe.beats) - 1e-9) break;
          // A note begun before the last beat keeps its full gate; in a loop the rest of it wraps
          // to the start.
          const double gate = static_cast<double>(note.beats) * secondsPerBeat;
          // The pitches of a chord start together. A rest has none and only moves the beat on.
          for (int pitch : note.pitches) {
            const double f = static_cast<double>(NoteFrequency(pitch));
            const double glide = in.sweepTime > 0.0f ? static_cast<double>(in.sweepTime) : gate;
            const NoteEvent event{beat * secondsPerBeat, gate, f * sweep, f, sweep != 1.0 ? glide : 0.0};
            RenderNote(in, random, event, ClipBuffer(layer, recipe.loop));
          }
          beat += stepBeats(note);
        }
      }
      ApplyFilter(in.filter, layer, 0, recipe.loop);
      AddPanned(layer, in.pan, left, right);
    }
  }

  // Comes before the recipe's filter, so the repeats are filtered along with the dry sound.
  AddEcho(recipe, left, right);
  ApplyFilter(recipe.filter, left, 0, recipe.loop);
  ApplyFilter(recipe.filter, right, 0, recipe.loop);

  std::vector<float> out(frames * 2);
  for (size_t i = 0; i < frames; ++i) {
    out[2 * i] = left[i] * recipe.gain;
    out[2 * i + 1] = right[i] * recipe.gain;
  }
  return out;
}

// ---- Note names and patterns ----

std::optional<int> ParseNoteName(std::string_view name) {
  static constexpr int kLetters[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  if (name.size() < 2 || name[0] < 'A' || name[0] > 'G') return std::nullopt;
  int semitone = kLetters[name[0] - 'A'];
  name.remove_prefix(1);
  if (name[0] == '#' || name[0] == 'b') {
    // May step out of the octave, which the sum below allows: Cb4 becomes 59, the same as B3.
    semitone += name[0] == '#' ? 1 : -1;
    name.remove_prefix(1);
  }
  int octave = 0;
  if (name == "-1") {
    octave = -1;
  } else if (name.size() == 1 && name[0] >= '0' && name[0] <= '9') {
    // A single digit only; the empty rest of a name such as "C#" fails here too.
    octave = name[0] - '0';
  } else {
    return std::nullopt;
  }
  // C4 is 60, and F#3 is 4 * 12 + 6 = 54. Cb-1 and G#9 fall just outside the range checked next.
  const int midi = (octave + 1) * 12 + semitone;
  if (midi < 0 || midi > 127) return std::nullopt;
  return midi;
}

float NoteFrequency(int midiNote) {
  // Note 69, A4, is 440 Hz and 12 notes double it, so 81 gives 880 Hz.
  return static_cast<float>(440.0 * std::exp2(static_cast<double>(midiNote - 69) / 12.0));
}

// On failure returns nothing and sets `error`; on success `error` is left untouched.
std::optional<std::vector<SynthNote>> ParseNotePattern(std::string_view text, std::string& error) {
  std::vector<SynthNote> out;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r') {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < text.size() && text[end] != ' ' && text[end] != '\t' && text[end] != '\n' && text[end] != '\r') ++end;
    const std::string_view step = text.substr(i, end - i);
    i = end;
    const auto fail = [&](const std::string& problem) {
      // `out` holds the finished steps, so one more is the number of this one, counted from 1.
      error = "step " + std::to_string(out.size() + 1) + " \"" + std::string(step) + "\": " + problem;
      return std::nullopt;
    };

    SynthNote note;
    std::string_view notes = step;
    if (const size_t colon = step.find(':'); colon != std::string_view::npos) {
      notes = step.substr(0, colon);
      const std::string_view beats = step.substr(colon + 1);
      float value = 0.0f;
      const auto [ptr, ec] = std::from_chars(beats.data(), beats.data() + beats.size(), value);
      // from_chars stops at the first character it cannot use, so "2x" is caught by comparing the
      // end pointer.
      if (ec != std::errc() || ptr != beats.data() + beats.size() || beats.empty()) {
        return fail("expected a number of beats after ':'");
      }
      // The lower bound is negated because from_chars also reads "nan", which would pass a plain
      // comparison.
      if (!(static_cast<double>(value) >= kMinStepBeats) || value > kMaxPatternBeats) {
        return fail("expected from 1/64 to 256 beats");
      }
      note.beats = value;
    }
    // A rest keeps an empty pitch list but still takes its beats.
    if (notes != "r") {
      size_t from = 0;
      for (;;) {
        const size_t plus = notes.find('+', from);
        // A doubled or trailing plus gives an empty name, which ParseNoteName refuses.
        const std::string_view name = notes.substr(from, plus == std::string_view::npos ? notes.npos : plus - from);
        const std::optional<int> midi = ParseNoteName(name);
        if (!midi)
          return fail("unknown note \"" + std::string(name) + "\" (expected a note such as C4, F#3, Bb2, or r)");
        note.pitches.push_back(*midi);
        if (plus == std::string_view::npos) break;
        from = plus + 1;
      }
    }
    out.push_back(std::move(note));
  }
  // Text that is empty or only white space gets here without a step to name in the message.
  if (out.empty()) {
    error = "expected at least one step";
    return std::nullopt;
  }
  return out;
}

}  // namespace qm
