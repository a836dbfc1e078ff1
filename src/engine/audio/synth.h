#pragma once
// The synthesiser that renders every sound effect and music loop of the game at start-up from
// the recipes of assets/audio.json. Output is interleaved stereo float PCM at 48 kHz. Nothing in
// it depends on time or on a random device: the same recipe always renders the same samples.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

inline constexpr int kSynthSampleRate = 48000;

enum class SynthWave {
  Sine,
  Square,  // band-limited, with a duty cycle
  Saw,     // band-limited
  Triangle,
  Noise,  // random values at the note's frequency, joined by straight lines (white at 24 kHz and up)
  Dust,   // random clicks, on average `frequency` of them per second
};

// Attack, decay and release in seconds; sustain is the level held while the note is held.
// Decay and release fall along a curve that starts fast and lands softly.
struct SynthEnvelope {
  float attack = 0.005f;
  float decay = 0.1f;
  float sustain = 0.8f;
  float release = 0.05f;
};

// One-pole filters; `poles` sections of each are applied in a row for a steeper slope.
struct SynthFilter {
  float lowPass = 0.0f;   // cut-off in Hz; 0: none
  float highPass = 0.0f;  // cut-off in Hz; 0: none
  int poles = 1;          // 1 to 4
};

// How one tone or one voice's notes sound.
struct SynthInstrument {
  SynthWave wave = SynthWave::Sine;
  float duty = 0.5f;  // the square wave's high part of each period
  SynthEnvelope envelope;
  float gain = 1.0f;
  float pan = 0.0f;           // -1 left, 0 centre, 1 right
  float detune = 0.0f;        // cents; a second oscillator this far from the first (0: none)
  float pitchSweep = 0.0f;    // semitones each note starts away from its pitch, gliding to it
  float sweepTime = 0.0f;     // seconds of that glide (0: the note's whole held time)
  float vibratoRate = 0.0f;   // Hz
  float vibratoDepth = 0.0f;  // semitones
  float tremoloRate = 0.0f;   // Hz
  float tremoloDepth = 0.0f;  // 0 to 1
  SynthFilter filter;
  uint32_t seed = 1;  // of the noise and dust
};

// A layer of a sound effect: one tone held from `start` for `duration` seconds (then released),
// gliding from `frequency` to `frequencyEnd` over the held time.
struct SynthTone {
  SynthInstrument instrument;
  float start = 0.0f;
  float duration = 0.1f;
  float frequency = 440.0f;
  float frequencyEnd = 0.0f;  // 0: no glide
};

// One step of a voice's pattern: the MIDI note numbers sounding together for `beats` beats
// (none: a rest).
struct SynthNote {
  std::vector<int> pitches;
  float beats = 1.0f;
};

// A voice of a music clip: its pattern is played from the start again and again until the
// clip's beats are filled.
struct SynthVoice {
  SynthInstrument instrument;
  std::vector<SynthNote> pattern;
};

// Repeats of the whole clip, `delay` seconds apart, each `feedback` times the one before; the
// first repeat has the level `mix`. With `spread`, repeats alternate between left and right.
struct SynthEcho {
  float delay = 0.0f;  // 0: no echo
  float feedback = 0.0f;
  float mix = 0.0f;
  float spread = 0.0f;
};

struct SynthRecipe {
  // Seconds. 0: as long as the content (for a sound effect the last tone's end with its release
  // and the echo's tail; for music `beats` at `tempo`).
  float length = 0.0f;
  float tempo = 0.0f;  // beats per minute of the voices
  float beats = 0.0f;  // length of the music in beats
  // Everything that sounds past the end (releases, echoes) comes in again at the start and the
  // filters run round, so that the clip loops without a seam.
  bool loop = false;
  float gain = 1.0f;
  SynthFilter filter;
  SynthEcho echo;
  std::vector<SynthTone> tones;
  std::vector<SynthVoice> voices;
};

// The number of stereo frames the recipe renders to.
size_t SynthFrames(const SynthRecipe& recipe);

// Renders the recipe: SynthFrames(recipe) interleaved stereo frames.
std::vector<float> Synthesise(const SynthRecipe& recipe);

// MIDI note number of a note name: a letter A to G, an optional '#' or 'b', and an octave from
// -1 to 9 ("A4" is 69, "C4" 60, "Bb2" 46). Nothing for anything else or outside 0 to 127.
std::optional<int> ParseNoteName(std::string_view name);
// Equal temperament with A4 at 440 Hz.
float NoteFrequency(int midiNote);

// Reads a voice pattern: steps separated by spaces, each NOTE[+NOTE...][:BEATS] or r[:BEATS]
// for a rest, one beat when no beats are given ("C4+E4+G4:2 r:0.5 A4:1.5 G4"). On a mistake,
// returns nothing and sets `error` to a short description naming the step.
std::optional<std::vector<SynthNote>> ParseNotePattern(std::string_view text, std::string& error);

}  // namespace qm
