// The synthesiser: the same recipe always renders the same samples, clips last what their
// recipe says, loops have no seam, notes sound at their pitch, and patterns read as written.
#include "engine/audio/synth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace qm {
namespace {

// Kept as a double so that times turn into frame numbers without float rounding.
constexpr double kRate = kSynthSampleRate;

// Fields not set here keep the instrument's defaults, among them the 0.05 s release that the
// length test counts on.
SynthInstrument Instrument(SynthWave wave, float gain = 0.5f) {
  SynthInstrument in;
  in.wave = wave;
  in.gain = gain;
  return in;
}

SynthTone Tone(SynthWave wave, float start, float duration, float frequency) {
  SynthTone t;
  t.instrument = Instrument(wave);
  t.start = start;
  t.duration = duration;
  t.frequency = frequency;
  return t;
}

std::vector<SynthNote> Pattern(const std::string& text) {
  std::string error;
  auto notes = ParseNotePattern(text, error);
  // A bad pattern fails the test here but still returns an empty list. ASSERT_TRUE cannot be used,
  // as it needs a function that returns void.
  EXPECT_TRUE(notes) << error;
  return notes ? *notes : std::vector<SynthNote>{};
}

// A bit of everything: every wave, glides, detune, vibrato, tremolo, filters, echo and voices.
SynthRecipe Everything() {
  SynthRecipe r;
  r.tempo = 120;
  r.beats = 4;
  r.echo = {0.1f, 0.4f, 0.3f, 0.5f};
  r.filter.lowPass = 8000;
  for (SynthWave w :
       {SynthWave::Sine, SynthWave::Square, SynthWave::Saw, SynthWave::Triangle, SynthWave::Noise, SynthWave::Dust}) {
    // All six tones overlap from 0.05 s on, so one rendering exercises every wave and effect
    // together.
    SynthTone t = Tone(w, 0.05f, 0.2f, 300);
    t.frequencyEnd = 600;
    t.instrument.detune = 7;
    t.instrument.vibratoRate = 5;
    t.instrument.vibratoDepth = 0.2f;
    t.instrument.tremoloRate = 8;
    t.instrument.tremoloDepth = 0.5f;
    t.instrument.filter = {4000, 100, 2};
    // A fixed seed makes the random waves repeat. The reseeding check relies on 7 differing from
    // its own 8.
    t.instrument.seed = 7;
    r.tones.push_back(t);
  }
  r.voices.push_back({Instrument(SynthWave::Triangle), Pattern("C4+E4+G4:1 r:0.5 A4:0.5")});
  return r;
}

double Rms(const std::vector<float>& pcm) {
  double sum = 0.0;
  for (float x : pcm) sum += static_cast<double>(x) * static_cast<double>(x);
  // An empty clip counts as silence, which also avoids dividing by zero.
  return pcm.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(pcm.size()));
}

// Upward zero crossings of the left channel between two times: the frequency of a plain tone.
int Crossings(const std::vector<float>& pcm, double from, double to) {
  int count = 0;
  const size_t a = static_cast<size_t>(from * kRate), b = static_cast<size_t>(to * kRate);
  for (size_t i = a + 1; i < b; ++i) {
    // A plain tone rises through zero once in each cycle, so the count over one second is its
    // frequency. Only the even indices, the left channel, are read. The caller must keep the end
    // time within the clip, as nothing checks it here.
    if (pcm[2 * (i - 1)] < 0.0f && pcm[2 * i] >= 0.0f) ++count;
  }
  return count;
}

TEST(Synth, RendersBitIdenticalSamplesEveryTime) {
  const std::vector<float> first = Synthesise(Everything());
  const std::vector<float> second = Synthesise(Everything());
  ASSERT_EQ(first.size(), second.size());
  // Comparing bytes is stricter than comparing floats, which would take 0.0 and -0.0 as equal. The
  // sizes are asserted first because memcmp reads the same number of bytes from both buffers.
  EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(float)), 0);

  // The seed is what the noise depends on.
  SynthRecipe reseeded = Everything();
  for (SynthTone& t : reseeded.tones) t.instrument.seed = 8;
  EXPECT_NE(Synthesise(reseeded), first);
}

TEST(Synth, ClipsLastWhatTheirRecipeSays) {
  struct Case {
    const char* name;
    SynthRecipe recipe;
    double seconds;
  };
  SynthRecipe tone;
  // Start 0.1 + duration 0.2 + release 0.05 gives the expected 0.35 s.
  tone.tones.push_back(Tone(SynthWave::Sine, 0.1f, 0.2f, 440));  // release 0.05
  SynthRecipe fixed = tone;
  // A given length replaces the computed one, so the clip runs on to 0.5 s although the tone is
  // over at 0.35 s.
  fixed.length = 0.5f;
  SynthRecipe echoed = tone;
  // Nine repeats 0.1 s apart add 0.9 s after the 0.35 s of the tone itself, 1.25 s in all.
  echoed.echo = {0.1f, 0.5f, 0.5f, 0.0f};  // 0.5, 0.25, ... down to 0.002: nine repeats
  SynthRecipe music;
  music.tempo = 120;
  // Eight beats at 120 a minute are 4 s. The beats set the length, not the notes: the pattern
  // plays for only 2 beats, yet the clip lasts 4 s plus the 0.05 s release.
  music.beats = 8;
  music.voices.push_back({Instrument(SynthWave::Sine), Pattern("C4:2")});
  SynthRecipe loopedMusic = music;
  loopedMusic.loop = true;
  // The echo would lengthen a plain clip. A loop must stay at exactly 4 s to keep time, so its
  // tail adds nothing.
  loopedMusic.echo = echoed.echo;
  SynthRecipe silent;

  const Case cases[] = {
      {"tone and its release", tone, 0.35},
      {"given length", fixed, 0.5},
      {"echo tail", echoed, 0.35 + 0.9},
      {"music and the longest release", music, 4.05},
      {"looped music: exactly its beats", loopedMusic, 4.0},
      {"nothing", silent, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Rounded, not cut off: a product such as 0.35 * kRate may land just below a whole number, and
    // truncating would lose a frame.
    const size_t frames = static_cast<size_t>(std::llround(c.seconds * kRate));
    // SynthFrames must agree with what Synthesise really returns, at two floats a frame.
    EXPECT_EQ(SynthFrames(c.recipe), frames);
    EXPECT_EQ(Synthesise(c.recipe).size(), 2 * frames);
  }
}

// In a loop, moving everything later by half the clip gives the same clip turned round by half
// its length: what rings past the end (releases, echoes, filters) comes back in at the start.
TEST(Synth, LoopsHaveNoSeam) {
  const auto music = [](const std::string& pads, const std::string& hats) {
    SynthRecipe r;
    r.tempo = 120;
    r.beats = 4;  // 2 s
    r.loop = true;
    r.echo = {0.3f, 0.5f, 0.4f, 0.5f};
    r.filter = {3000, 50, 1};
    SynthInstrument pad = Instrument(SynthWave::Saw, 0.3f);
    pad.envelope = {0.2f, 0.3f, 0.6f, 0.8f};
    pad.detune = 9;
    pad.filter = {1500, 0, 2};
    SynthInstrument hat = Instrument(SynthWave::Noise, 0.1f);
    hat.envelope = {0.001f, 0.05f, 0.0f, 0.02f};
    r.voices.push_back({pad, Pattern(pads)});
    r.voices.push_back({hat, Pattern(hats)});
    return r;
  };
  const std::vector<float> a = Synthesise(music("C3+G3:1.5 r:2.5", "G9:0.5 r:3.5"));
  // Both versions fill the 4 beats, and the leading "r:2" delays each part by 2 beats, which is 1
  // s or half the loop. The pad now ends at 1.75 s of 2 s, so its release and echoes have to wrap
  // round to the start.
  const std::vector<float> b = Synthesise(music("r:2 C3+G3:1.5 r:0.5", "r:2 G9:0.5 r:1.5"));
  ASSERT_EQ(a.size(), b.size());
  const size_t frames = a.size() / 2, half = frames / 2;
  float worst = 0.0f;
  for (size_t i = 0; i < frames; ++i) {
    // Frame i of the first clip is matched with the frame half a clip later in the second, and the
    // modulo carries the second half back to the start. The worst difference over both channels is
    // kept.
    for (size_t c = 0; c < 2; ++c) worst = std::max(worst, std::fabs(a[2 * i + c] - b[2 * ((i + half) % frames) + c]));
  }
  EXPECT_LT(worst, 1e-4f);
  // Two silent clips would match perfectly, so the loop must also be heard.
  EXPECT_GT(Rms(a), 0.01);
  // The note rings on over the end into the start.
  EXPECT_GT(std::fabs(b[0]) + std::fabs(b[2]) + std::fabs(b[4]), 0.0f);
}

TEST(Synth, EveryWaveSoundsWithinItsGain) {
  for (SynthWave w :
       {SynthWave::Sine, SynthWave::Square, SynthWave::Saw, SynthWave::Triangle, SynthWave::Noise, SynthWave::Dust}) {
    SCOPED_TRACE(static_cast<int>(w));
    SynthRecipe r;
    SynthTone t = Tone(w, 0.0f, 0.3f, w == SynthWave::Dust ? 2000.0f : 440.0f);
    r.tones.push_back(t);
    const std::vector<float> pcm = Synthesise(r);
    EXPECT_GT(Rms(pcm), 0.03);
    float peak = 0.0f;
    for (float x : pcm) peak = std::max(peak, std::fabs(x));
    // The instrument's gain is 0.5, and a tenth is allowed on top for overshoot: the peak may
    // reach 0.55.
    EXPECT_LE(peak, 0.5f * 1.1f);
  }
}

TEST(Synth, NotesSoundAtTheirPitch) {
  // A4 held for a second at 60 beats per minute, then a tone gliding an octave up.
  SynthRecipe note;
  note.tempo = 60;
  note.beats = 1;
  note.voices.push_back({Instrument(SynthWave::Sine), Pattern("A4")});
  // One beat at 60 a minute is one second, so the crossings are the frequency in Hz. The tolerance
  // of 1 covers a crossing lost at either edge.
  EXPECT_NEAR(Crossings(Synthesise(note), 0.0, 1.0), 440, 1);

  SynthRecipe glide;
  SynthTone t = Tone(SynthWave::Sine, 0.0f, 1.0f, 220);
  t.frequencyEnd = 440;
  glide.tones.push_back(t);
  const std::vector<float> pcm = Synthesise(glide);
  EXPECT_NEAR(Crossings(pcm, 0.0, 0.1), 22.7, 1.5);  // 220 Hz rising by 2^0.1
  // The pitch follows 220 * 2^t, so the last tenth of a second climbs from about 411 to 440 Hz and
  // holds about 42.5 cycles.
  EXPECT_NEAR(Crossings(pcm, 0.9, 1.0), 42.5, 1.5);
  EXPECT_NEAR(Crossings(pcm, 1.0, 1.05), 22, 1);  // holds 440 Hz through the release
}

TEST(Synth, ReadsNoteNamesAndPatterns) {
  // Numbers are 12 * (octave + 1) plus the semitones above C: A4 is 60 + 9 = 69, F#3 is 48 + 6 =
  // 54.
  EXPECT_EQ(ParseNoteName("A4"), 69);
  EXPECT_EQ(ParseNoteName("C4"), 60);
  EXPECT_EQ(ParseNoteName("F#3"), 54);
  EXPECT_EQ(ParseNoteName("Bb2"), 46);
  EXPECT_EQ(ParseNoteName("C-1"), 0);
  EXPECT_EQ(ParseNoteName("G9"), 127);
  // G#9 would be 128 and Cb-1 would be -1, each one step outside the valid 0 to 127. Names are
  // case-sensitive, and the trailing space in "A4 " is refused here although patterns allow spaces
  // between steps.
  for (const char* bad : {"", "H4", "c4", "G#9", "Cb-1", "C10", "C#", "A4 "}) EXPECT_FALSE(ParseNoteName(bad)) << bad;
  EXPECT_FLOAT_EQ(NoteFrequency(69), 440.0f);
  // Middle C lies nine semitones below A4: 440 * 2^(-9/12) = 261.63.
  EXPECT_NEAR(NoteFrequency(60), 261.63f, 0.01f);

  // Spaces, tabs and line breaks all separate steps. A rest comes back as a step without pitches,
  // and a step without ":" lasts one beat.
  const std::vector<SynthNote> notes = Pattern("  C4+E4+G4:2\tr:0.5\nA4 ");
  ASSERT_EQ(notes.size(), 3u);
  EXPECT_EQ(notes[0].pitches, (std::vector<int>{60, 64, 67}));
  EXPECT_FLOAT_EQ(notes[0].beats, 2.0f);
  EXPECT_TRUE(notes[1].pitches.empty());
  EXPECT_FLOAT_EQ(notes[1].beats, 0.5f);
  EXPECT_EQ(notes[2].pitches, (std::vector<int>{69}));
  EXPECT_FLOAT_EQ(notes[2].beats, 1.0f);

  const struct {
    const char* text;
    const char* error;
  } bad[] = {
      {"", "expected at least one step"},
      {"C4 H4", "step 2 \"H4\": unknown note \"H4\""},
      {"C4+:2", "step 1 \"C4+:2\": unknown note \"\""},
      {"C4:", "step 1 \"C4:\": expected a number of beats"},
      {"C4:x", "expected a number of beats"},
      {"C4:0", "expected from 1/64 to 256 beats"},
      {"r:-1", "expected from 1/64 to 256 beats"},
      {"C4:0.001", "expected from 1/64 to 256 beats"},
      {"C4:1000", "expected from 1/64 to 256 beats"},
  };
  // Steps are numbered from 1 in the messages. The beat limits hold for rests as well as notes,
  // and 0.001 fails because the shortest step, 1/64, is 0.015625.
  for (const auto& c : bad) {
    std::string error;
    EXPECT_FALSE(ParseNotePattern(c.text, error)) << c.text;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.text << " gave: " << error;
  }
}

}  // namespace
}  // namespace qm
