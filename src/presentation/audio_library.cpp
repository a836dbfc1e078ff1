// The reader of assets/audio.json (the synthesiser's recipes and the game's sounds and music,
// checked against the clips they name), and the synthesis of every clip into the mixer, spread
// over the machine's threads.

#include "presentation/audio_library.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <thread>
#include <vector>

#include "config/library_names.h"
#include "util/json_read.h"

namespace qm {
namespace {

constexpr std::pair<std::string_view, Sound AudioLibrary::*> kSounds[] = {
    {"Button", &AudioLibrary::Button},
    {"Negative", &AudioLibrary::Negative},
    {"AddAwaitingAction", &AudioLibrary::AddAwaitingAction},
    {"PerformAwaitingAction", &AudioLibrary::PerformAwaitingAction},
    {"DailySummary", &AudioLibrary::DailySummary},
    {"StartBrowsingShop", &AudioLibrary::StartBrowsingShop},
    {"CurrentShopBrowsingChanged", &AudioLibrary::CurrentShopBrowsingChanged},
    {"BuyShop", &AudioLibrary::BuyShop},
    {"ShowShopDetail", &AudioLibrary::ShowShopDetail},
    {"StopEditingShop", &AudioLibrary::StopEditingShop},
    {"NewBestScore", &AudioLibrary::NewBestScore},
    {"Play", &AudioLibrary::Play},
    {"SpecialInteractableAreaSound", &AudioLibrary::SpecialInteractableAreaSound},
    {"Rain", &AudioLibrary::Rain},
    {"Thunder", &AudioLibrary::Thunder},
    {"ElectricalBzz", &AudioLibrary::ElectricalBzz},
};

constexpr std::pair<std::string_view, AudioGroup> kGroups[] = {
    {"Ambient", AudioGroup::Ambient},
    {"FX", AudioGroup::FX},
    {"Music", AudioGroup::Music},
};

constexpr std::pair<std::string_view, SynthWave> kWaves[] = {
    {"sine", SynthWave::Sine},         {"square", SynthWave::Square}, {"saw", SynthWave::Saw},
    {"triangle", SynthWave::Triangle}, {"noise", SynthWave::Noise},   {"dust", SynthWave::Dust},
};

constexpr float kMaxClipSeconds = 120.0f;

}  // namespace

std::span<const std::pair<std::string_view, Sound AudioLibrary::*>> AudioLibrarySounds() { return kSounds; }

// ---- assets/audio.json ---------------------------------------------------------------------
//
//   {
//     "clips": {                                 every clip, synthesised at start-up
//       "click": {                               a sound effect: tones
//         "gain": 0.8, "lowPass": 6000, "highPass": 0, "poles": 1,           all optional
//         "echo": { "delay": 0.12, "feedback": 0.4, "mix": 0.3, "spread": 0.5 },  optional
//         "length": 0.3,                         optional seconds; else up to the last release
//         "loop": false,                         optional; true wraps tails round for a seamless loop
//         "tones": [ { "start": 0, "duration": 0.02, "freq": 1400, "freqEnd": 900, ...instrument } ]
//       },
//       "music_a": {                             music: voices playing note patterns
//         "tempo": 80, "beats": 32, "loop": true,
//         "voices": [ { "notes": "C3+E3+G3:4 r:2 A2:2", ...instrument } ]
//       }
//     },
//     "menuMusic": "music_menu",                 a clip
//     "winMusic": { "clip": "music_win", "group": "Music", "volume": 0.9, "pitch": 1, "loop": true },
//     "lostMusic": { ... },
//     "sounds": {                                every Sound of the library, under its name
//       "Button": { "clip": "click", "group": "FX", "volume": 0.6, "pitch": 1, "loop": false,
//                   "singleInstance": false, "lockDuration": 0.25, "pitchVariation": 0.1 },
//       ...
//     }
//   }
//
// Instrument keys of a tone or a voice, all optional: "wave" (sine, square, saw, triangle, noise,
// dust), "duty" (square), "envelope" {"attack", "decay", "sustain", "release"}, "gain", "pan"
// (-1 to 1), "detune" (cents), "sweep" (semitones each note starts away from its pitch) with
// "sweepTime" (seconds), "vibrato" and "tremolo" {"rate", "depth"}, "lowPass", "highPass", "poles",
// "seed" (of noise and dust). A tone gives its pitch as "freq" (Hz) or "note" ("A4"), and may
// glide to "freqEnd" or "noteEnd". A voice's "notes" is a pattern text, or an array of them read
// one after the other: steps NOTE[+NOTE...][:BEATS] or r[:BEATS] (one beat by default); it
// repeats until the clip's beats are filled, so its length has to divide them. A clip with
// voices needs "tempo" and "beats". Clip settings default to group FX, volume 1, pitch 1, no
// loop; Sounds to singleInstance false, lockDuration 0.25, pitchVariation 0. Every clip named
// anywhere has to exist, and so do the music clips the map catalogue plays.

namespace {

std::string Num(float v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(v));
  return buffer;
}

float ReadRange(const json::Document& doc, const json::Value& v, float lo, float hi) {
  const float value = json::ReadFloat(doc, v);
  if (!(value >= lo && value <= hi)) doc.Fail(v, "expected a number from " + Num(lo) + " to " + Num(hi));
  return value;
}

// Reads an optional number within [lo, hi] into `out`.
void Number(json::ObjectReader& r, std::string_view key, float lo, float hi, float& out) {
  if (const json::Value* v = r.Optional(key)) out = ReadRange(r.doc(), *v, lo, hi);
}

// 0 (none) or a cut-off from 10 Hz to 20 kHz.
void Cutoff(json::ObjectReader& r, std::string_view key, float& out) {
  if (const json::Value* v = r.Optional(key)) {
    out = json::ReadFloat(r.doc(), *v);
    if (!(out == 0.0f || (out >= 10.0f && out <= 20000.0f))) {
      r.doc().Fail(*v, "expected 0 (no filter) or a cut-off from 10 to 20000 Hz");
    }
  }
}

void Filter(json::ObjectReader& r, SynthFilter& f) {
  Cutoff(r, "lowPass", f.lowPass);
  Cutoff(r, "highPass", f.highPass);
  if (const json::Value* v = r.Optional("poles")) {
    f.poles = json::ReadInt32(r.doc(), *v);
    if (f.poles < 1 || f.poles > 4) r.doc().Fail(*v, "expected a whole number from 1 to 4");
  }
}

void RateAndDepth(json::ObjectReader& r, std::string_view key, float maxDepth, float& rate, float& depth) {
  const json::Value* v = r.Optional(key);
  if (v == nullptr) return;
  json::ObjectReader o(r.doc(), *v);
  rate = ReadRange(r.doc(), o.Required("rate"), 0.0f, 100.0f);
  depth = ReadRange(r.doc(), o.Required("depth"), 0.0f, maxDepth);
  o.Finish();
}

void Instrument(json::ObjectReader& r, SynthInstrument& in) {
  const json::Document& doc = r.doc();
  if (const json::Value* v = r.Optional("wave")) in.wave = json::ReadEnum(doc, *v, "wave", kWaves);
  Number(r, "duty", 0.01f, 0.99f, in.duty);
  if (const json::Value* v = r.Optional("envelope")) {
    json::ObjectReader e(doc, *v);
    Number(e, "attack", 0.0f, 60.0f, in.envelope.attack);
    Number(e, "decay", 0.0f, 60.0f, in.envelope.decay);
    Number(e, "sustain", 0.0f, 1.0f, in.envelope.sustain);
    Number(e, "release", 0.0f, 60.0f, in.envelope.release);
    e.Finish();
  }
  Number(r, "gain", 0.0f, 4.0f, in.gain);
  Number(r, "pan", -1.0f, 1.0f, in.pan);
  Number(r, "detune", -1200.0f, 1200.0f, in.detune);
  Number(r, "sweep", -48.0f, 48.0f, in.pitchSweep);
  Number(r, "sweepTime", 0.0f, 60.0f, in.sweepTime);
  RateAndDepth(r, "vibrato", 12.0f, in.vibratoRate, in.vibratoDepth);
  RateAndDepth(r, "tremolo", 1.0f, in.tremoloRate, in.tremoloDepth);
  Filter(r, in.filter);
  if (const json::Value* v = r.Optional("seed")) {
    const int64_t seed = json::ReadInt64(doc, *v);
    if (seed < 1 || seed > 0xFFFFFFFFll) doc.Fail(*v, "expected a whole number from 1 to 4294967295");
    in.seed = static_cast<uint32_t>(seed);
  }
}

// A pitch given as "<hz>" or as "<note>" (a note name).
float Pitch(json::ObjectReader& r, std::string_view hz, std::string_view note, bool required) {
  const json::Value* h = r.Optional(hz);
  const json::Value* n = r.Optional(note);
  const std::string both = "\"" + std::string(hz) + "\" or \"" + std::string(note) + "\"";
  if (h != nullptr && n != nullptr) r.doc().Fail(*n, "give " + both + ", not both");
  if (h != nullptr) return ReadRange(r.doc(), *h, 1.0f, 20000.0f);
  if (n != nullptr) {
    const std::string name = json::ReadString(r.doc(), *n);
    const std::optional<int> midi = ParseNoteName(name);
    if (!midi) r.doc().Fail(*n, "unknown note " + json::Quote(name) + " (expected a note such as C4, F#3, Bb2)");
    return NoteFrequency(*midi);
  }
  if (required) r.doc().Fail(r.value(), "missing key " + both);
  return 0.0f;
}

SynthTone ReadTone(const json::Document& doc, const json::Value& v) {
  json::ObjectReader r(doc, v);
  SynthTone tone;
  Number(r, "start", 0.0f, kMaxClipSeconds, tone.start);
  tone.duration = ReadRange(doc, r.Required("duration"), 0.0f, kMaxClipSeconds);
  tone.frequency = Pitch(r, "freq", "note", true);
  tone.frequencyEnd = Pitch(r, "freqEnd", "noteEnd", false);
  Instrument(r, tone.instrument);
  r.Finish();
  return tone;
}

void AppendPattern(const json::Document& doc, const json::Value& v, std::vector<SynthNote>& out) {
  std::string error;
  const std::optional<std::vector<SynthNote>> notes = ParseNotePattern(json::ReadString(doc, v), error);
  if (!notes) doc.Fail(v, "bad note pattern: " + error);
  out.insert(out.end(), notes->begin(), notes->end());
}

SynthVoice ReadVoice(const json::Document& doc, const json::Value& v, float clipBeats) {
  json::ObjectReader r(doc, v);
  SynthVoice voice;
  const json::Value& notes = r.Required("notes");
  if (notes.isArray()) {
    if (notes.items().empty()) doc.Fail(notes, "expected at least one pattern text");
    for (const json::Value& part : notes.items()) AppendPattern(doc, part, voice.pattern);
  } else {
    AppendPattern(doc, notes, voice.pattern);
  }
  double beats = 0.0;
  for (const SynthNote& note : voice.pattern) beats += static_cast<double>(note.beats);
  const double repeats = static_cast<double>(clipBeats) / beats;
  if (std::fabs(repeats - std::round(repeats)) > 1e-4 || std::round(repeats) < 1.0) {
    doc.Fail(notes, "the pattern's " + Num(static_cast<float>(beats)) + " beats do not divide the clip's " +
                        Num(clipBeats) + " beats");
  }
  Instrument(r, voice.instrument);
  r.Finish();
  return voice;
}

SynthRecipe ReadRecipe(const json::Document& doc, const json::Value& v) {
  json::ObjectReader r(doc, v);
  SynthRecipe recipe;
  Number(r, "length", 0.0f, kMaxClipSeconds, recipe.length);
  const json::Value* tempo = r.Optional("tempo");
  const json::Value* beats = r.Optional("beats");
  if (tempo != nullptr) recipe.tempo = ReadRange(doc, *tempo, 20.0f, 300.0f);
  if (beats != nullptr) recipe.beats = ReadRange(doc, *beats, 0.25f, 1024.0f);
  if (tempo != nullptr && beats != nullptr && recipe.beats * 60.0f / recipe.tempo > kMaxClipSeconds) {
    doc.Fail(*beats, "the music lasts more than " + Num(kMaxClipSeconds) + " seconds");
  }
  if (const json::Value* loop = r.Optional("loop")) recipe.loop = json::ReadBool(doc, *loop);
  Number(r, "gain", 0.0f, 4.0f, recipe.gain);
  Filter(r, recipe.filter);
  if (const json::Value* e = r.Optional("echo")) {
    json::ObjectReader echo(doc, *e);
    recipe.echo.delay = ReadRange(doc, echo.Required("delay"), 0.01f, 2.0f);
    Number(echo, "feedback", 0.0f, 0.95f, recipe.echo.feedback);
    recipe.echo.mix = ReadRange(doc, echo.Required("mix"), 0.0f, 1.0f);
    Number(echo, "spread", 0.0f, 1.0f, recipe.echo.spread);
    echo.Finish();
  }
  if (const json::Value* tones = r.Optional("tones")) {
    for (const json::Value& t : json::ReadArray(doc, *tones)) recipe.tones.push_back(ReadTone(doc, t));
  }
  if (const json::Value* voices = r.Optional("voices")) {
    if (tempo == nullptr || beats == nullptr) doc.Fail(*voices, "voices need the clip's \"tempo\" and \"beats\"");
    for (const json::Value& t : json::ReadArray(doc, *voices)) recipe.voices.push_back(ReadVoice(doc, t, recipe.beats));
  }
  r.Finish();
  if (recipe.tones.empty() && recipe.voices.empty()) doc.Fail(v, "expected \"tones\" or \"voices\" to sound");
  if (SynthFrames(recipe) == 0) doc.Fail(v, "the clip lasts no time");
  return recipe;
}

const std::string& KnownClip(const AudioAssets& out, const json::Document& doc, const json::Value& v,
                             const std::string& clip) {
  if (!out.clips.contains(clip)) doc.Fail(v, "unknown clip " + json::Quote(clip));
  return clip;
}

AudioClipSetting ReadClipSetting(json::ObjectReader& r, const AudioAssets& out) {
  const json::Document& doc = r.doc();
  AudioClipSetting s;
  const json::Value& clip = r.Required("clip");
  s.clip = KnownClip(out, doc, clip, json::ReadString(doc, clip));
  if (const json::Value* v = r.Optional("group")) s.group = json::ReadEnum(doc, *v, "audio group", kGroups);
  Number(r, "volume", 0.0f, 1.0f, s.volume);
  Number(r, "pitch", 0.1f, 4.0f, s.pitch);
  if (const json::Value* v = r.Optional("loop")) s.loop = json::ReadBool(doc, *v);
  return s;
}

}  // namespace

AudioAssets LoadAudioAssets(const std::filesystem::path& file) {
  const json::Document doc = json::Document::Load(file);
  AudioAssets out;
  json::ObjectReader root(doc, doc.root());
  const json::Value& clips = root.Required("clips");
  const json::Value& menuMusic = root.Required("menuMusic");
  const json::Value& winMusic = root.Required("winMusic");
  const json::Value& lostMusic = root.Required("lostMusic");
  const json::Value& sounds = root.Required("sounds");
  root.Finish();

  if (!clips.isObject()) doc.Fail(clips, "expected an object of clips by name");
  for (const auto& [name, recipe] : clips.members()) {
    if (name.empty()) doc.Fail(recipe, "expected a clip name, found an empty text");
    out.clips.emplace(name, ReadRecipe(doc, recipe));
  }
  for (std::string_view music : kMusicClipNames) {
    if (!out.clips.contains(music)) {
      doc.Fail(clips, "missing clip " + json::Quote(music) + ", which the map catalogue plays");
    }
  }

  out.library.MenuMusic = KnownClip(out, doc, menuMusic, json::ReadString(doc, menuMusic));
  for (auto [value, setting] :
       {std::pair{&winMusic, &out.library.WinMusic}, std::pair{&lostMusic, &out.library.LostMusic}}) {
    json::ObjectReader r(doc, *value);
    *setting = ReadClipSetting(r, out);
    r.Finish();
  }

  json::ObjectReader soundsReader(doc, sounds);
  for (const auto& [name, member] : kSounds) {
    json::ObjectReader r(doc, soundsReader.Required(name));
    Sound& sound = out.library.*member;
    sound.Clip = ReadClipSetting(r, out);
    if (const json::Value* v = r.Optional("singleInstance")) sound.SingleInstance = json::ReadBool(doc, *v);
    Number(r, "lockDuration", 0.0f, 10.0f, sound.LockDuration);
    Number(r, "pitchVariation", 0.0f, 1.0f, sound.PitchVariation);
    r.Finish();
  }
  soundsReader.Finish();
  return out;
}

void SynthesiseClips(const AudioAssets& assets, SoftwareMixer& mixer) {
  // Clips render independently of each other, so they share out over the cores, longest
  // first; each one still renders exactly as it would alone.
  std::vector<std::pair<const std::string*, const SynthRecipe*>> work;
  for (const auto& [name, recipe] : assets.clips) work.emplace_back(&name, &recipe);
  std::stable_sort(work.begin(), work.end(),
                   [](const auto& a, const auto& b) { return SynthFrames(*a.second) > SynthFrames(*b.second); });
  std::vector<std::vector<float>> rendered(work.size());
  std::atomic<size_t> next{0};
  const size_t threads = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, std::max<size_t>(1, work.size()));
  {
    std::vector<std::jthread> pool;
    for (size_t t = 0; t < threads; ++t) {
      pool.emplace_back([&] {
        for (size_t i = next++; i < work.size(); i = next++) rendered[i] = Synthesise(*work[i].second);
      });
    }
  }
  for (size_t i = 0; i < work.size(); ++i) mixer.AddClip(*work[i].first, std::move(rendered[i]));
}

}  // namespace qm
