// assets/audio.json: the game's own file loads with every sound and music in place, and each
// kind of mistake gives one line naming the file, where in it, and what is wrong.
#include "presentation/audio_library.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <stdexcept>
#include <string>

#include "config/library_names.h"
#include "support/test_files.h"
#include "util/json_read.h"

namespace qm {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;
using test::Edit;
using test::TempDir;

// Dynamic initialisation reads the QM_DEFAULT_ASSETS_DIR macro, which the build has to define. The
// first test reads this file from the assets directory, so an edit to the game's audio data can
// fail it without any code change.
const std::filesystem::path kAudioFile = std::filesystem::path(QM_DEFAULT_ASSETS_DIR) / "audio.json";

TEST(AudioAssets, TheGamesFileHasEverySoundAndMusic) {
  const AudioAssets assets = LoadAudioAssets(kAudioFile);
  // Throws with the clip's name when the lookup fails, so a missing clip ends the test with a
  // readable message instead of dereferencing end(). The returned reference points into `assets`,
  // which must outlive its use.
  const auto clip = [&](const std::string& name) -> const SynthRecipe& {
    const auto it = assets.clips.find(name);
    if (it == assets.clips.end()) throw std::runtime_error("no clip " + name);
    return it->second;
  };
  // The cast comes before the division, so a length such as 3.5 s keeps its fraction even if the
  // frame count and the sample rate are both integers.
  const auto seconds = [](const SynthRecipe& r) { return static_cast<double>(SynthFrames(r)) / kSynthSampleRate; };

  std::set<std::string> soundClips;
  // Each entry pairs a JSON key with a pointer to a member of the library, so
  // `assets.library.*member` reaches the sound without a hand-written list here. A sound added to
  // that table is checked by this loop too.
  for (const auto& [name, member] : AudioLibrarySounds()) {
    SCOPED_TRACE(name);
    const Sound& sound = assets.library.*member;
    // An ASSERT, because the length check at the end of the test looks up the same names through
    // `clip`, which throws on a missing one.
    ASSERT_TRUE(assets.clips.contains(sound.Clip.clip));
    // `insert` gives false in `second` when the name is already in the set, so two sounds sharing
    // one clip fail here.
    EXPECT_TRUE(soundClips.insert(sound.Clip.clip).second) << "every sound has a clip of its own";
    EXPECT_GT(sound.Clip.volume, 0.0f);
    // The comparison works in both directions: Rain has to loop, and a loop flag on another sound
    // fails as well.
    EXPECT_EQ(sound.Clip.loop, name == "Rain");
  }
  EXPECT_EQ(assets.library.Rain.Clip.group, AudioGroup::Ambient);
  // Looping is stored twice, in the sound's clip settings and in the synthesis recipe, and Rain
  // needs both. The loop above looks at the first flag and this line at the second.
  EXPECT_TRUE(clip(assets.library.Rain.Clip.clip).loop);

  // The music: the map catalogue's loops and the menu, win and lost music, all seamless loops.
  std::vector<std::string> music(std::begin(kMusicClipNames), std::end(kMusicClipNames));
  // MenuMusic is a bare clip name, while the win and lost music carry group, volume and pitch as
  // well, hence the `.clip` on those two.
  music.insert(music.end(), {assets.library.MenuMusic, assets.library.WinMusic.clip, assets.library.LostMusic.clip});
  for (const std::string& name : music) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(clip(name).loop);
    EXPECT_GE(seconds(clip(name)), 12.0);
    EXPECT_LE(seconds(clip(name)), 30.0);
  }
  // The catalogue's loops have a stricter lower limit, 16 s against the 12 s that the menu, win
  // and lost music must reach. The 30 s upper limit from the loop above still applies to them.
  for (const std::string_view name : kMusicClipNames) EXPECT_GE(seconds(clip(std::string(name))), 16.0);
  EXPECT_EQ(assets.library.WinMusic.group, AudioGroup::Music);
  EXPECT_EQ(assets.library.LostMusic.group, AudioGroup::Music);

  // Effects are short: a sound locked for its whole length never holds the game up for long.
  for (const std::string& name : soundClips) {
    // Rain is an ambient loop, so the limit for short effects does not fit it.
    if (name == assets.library.Rain.Clip.clip) continue;
    EXPECT_LE(seconds(clip(name)), 3.5) << name;
  }
}

// The clip lengths can be worked out by hand. At tempo 120 a beat lasts 0.5 s, so the 2 beats of
// music_a give 1 s and the 1 beat of music_b gives 0.5 s. music_c states its length of 0.5 s, and
// blip, which has none, lasts for its tone plus the release: 0.1 + 0.05 = 0.15 s.
TEST(AudioAssets, SynthesisedClipsGoToTheMixerUnderTheirNames) {
  TempDir dir;
  const auto file = dir.Write(
      "audio.json", R"({
    "clips": {
      "music_a": {"tempo": 120, "beats": 2, "loop": true, "voices": [{"notes": "C4 E4"}]},
      "music_b": {"tempo": 120, "beats": 1, "loop": true, "voices": [{"notes": "G3:0.5 r:0.5", "wave": "saw"}]},
      "music_c": {"length": 0.5, "loop": true, "tones": [{"duration": 0.5, "note": "A3", "wave": "noise"}]},
      "blip": {"tones": [{"duration": 0.1, "freq": 880, "envelope": {"release": 0.05}}]}
    },
    "menuMusic": "music_a",
    "winMusic": {"clip": "music_b", "group": "Music", "loop": true},
    "lostMusic": {"clip": "music_c", "group": "Music", "volume": 0.5, "pitch": 0.9},
    "sounds": {)" + [] {
        // Builds the body of the "sounds" object in place, one entry for each sound in the table,
        // so the file stays complete when the table grows. The entries give just a clip, which
        // leaves the other settings at their defaults.
        std::string sounds;
        for (const auto& [name, member] : AudioLibrarySounds()) {
          sounds += (sounds.empty() ? "" : ", ") + std::string("\"") + std::string(name) + "\": {\"clip\": \"blip\"}";
        }
        return sounds;
      }() + "}}");
  const AudioAssets assets = LoadAudioAssets(file);
  EXPECT_EQ(assets.library.LostMusic.volume, 0.5f);
  EXPECT_EQ(assets.library.LostMusic.pitch, 0.9f);
  // The lost music leaves out "loop", so it reads as false although its clip music_c is a loop:
  // the setting is not taken over from the recipe.
  EXPECT_FALSE(assets.library.LostMusic.loop);
  // No entry in this file sets "lockDuration", so this is the default value.
  EXPECT_EQ(assets.library.Thunder.LockDuration, 0.25f);

  SoftwareMixer mixer;
  SynthesiseClips(assets, mixer);
  EXPECT_FLOAT_EQ(*mixer.ClipLength("music_a"), 1.0f);
  EXPECT_FLOAT_EQ(*mixer.ClipLength("music_b"), 0.5f);
  EXPECT_FLOAT_EQ(*mixer.ClipLength("music_c"), 0.5f);
  EXPECT_FLOAT_EQ(*mixer.ClipLength("blip"), 0.15f);
}

// The smallest complete file: one effect clip for every sound and the catalogue's music.
std::string Fixture() {
  std::string sounds;
  for (const auto& [name, member] : AudioLibrarySounds()) {
    // The comma goes before each entry but the first, which keeps the JSON valid without a
    // trailing comma. The "missing sound" case removes Thunder together with the comma after it,
    // so Thunder must not come last in the table.
    if (!sounds.empty()) sounds += ",\n    ";
    sounds += "\"" + std::string(name) + "\": {\"clip\": \"blip\", \"volume\": 0.5}";
  }
  return R"({
  "clips": {
    "blip": {"gain": 0.5, "tones": [{"start": 0, "duration": 0.1, "freq": 880, "wave": "sine", "lowPass": 4000}]},
    "music_a": {"tempo": 80, "beats": 8, "loop": true, "voices": [{"wave": "triangle", "notes": "C4:2 E4:2"}]},
    "music_b": {"tempo": 80, "beats": 8, "loop": true, "voices": [{"notes": ["C4:4", "G3:4"]}]},
    "music_c": {"tempo": 80, "beats": 8, "loop": true, "voices": [{"notes": "A3:8"}]}
  },
  "menuMusic": "music_a",
  "winMusic": {"clip": "music_b", "group": "Music"},
  "lostMusic": {"clip": "music_c", "group": "Music"},
  "sounds": {
    )" + sounds +
         R"(
  }
})";
}

TEST(AudioAssets, MistakesNameTheFileThePlaceAndTheProblem) {
  const std::string fixture = Fixture();
  {
    TempDir dir;
    // If the unedited fixture failed to load, the cases could report that error instead of the
    // mistake they introduce.
    LoadAudioAssets(dir.Write("audio.json", fixture));  // the fixture itself is fine
  }
  // Each case swaps `from` for `to` in the fixture, leaving one mistake. For example, "A3:8"
  // becomes "A3:3", and 3 beats do not divide the clip's 8, whereas the 4 beats of music_a fit
  // twice. A message may be just the start of the expected text, as for lockDuration, where the
  // place alone is compared.
  const struct {
    const char* name;
    const char* from;
    const char* to;
    const char* message;  // after "<file>: "
  } cases[] = {
      {"syntax", "\"gain\": 0.5,", "\"gain\": 0.5,,", "line 3"},
      {"unknown clip key", "\"gain\": 0.5,", "\"gian\": 0.5,", "/clips/blip/gian: unknown key \"gian\""},
      {"unknown wave", "\"wave\": \"sine\"", "\"wave\": \"sin\"", "/clips/blip/tones/0/wave: unknown wave \"sin\""},
      {"no pitch", "\"freq\": 880, ", "", "/clips/blip/tones/0: missing key \"freq\" or \"note\""},
      {"bad filter", "\"lowPass\": 4000", "\"lowPass\": 5", "/clips/blip/tones/0/lowPass: expected 0 (no filter)"},
      {"nothing sounds",
       "\"tones\": [{\"start\": 0, \"duration\": 0.1, \"freq\": 880, \"wave\": \"sine\", \"lowPass\": 4000}]",
       "\"tones\": []", "/clips/blip: expected \"tones\" or \"voices\" to sound"},
      {"bad note", "\"C4:2 E4:2\"", "\"C4:2 H4:2\"",
       "/clips/music_a/voices/0/notes: bad note pattern: step 2 \"H4:2\": unknown note"},
      {"bad note in a list", "[\"C4:4\", \"G3:4\"]", "[\"C4:4\", \"G3:x\"]",
       "/clips/music_b/voices/0/notes/1: bad note pattern"},
      {"pattern does not fit", "\"A3:8\"", "\"A3:3\"",
       "/clips/music_c/voices/0/notes: the pattern's 3 beats do not divide the clip's 8 beats"},
      {"voices without tempo", "\"tempo\": 80, \"beats\": 8, \"loop\": true, \"voices\": [{\"notes\": \"A3:8\"}]",
       "\"loop\": true, \"voices\": [{\"notes\": \"A3:8\"}]",
       "/clips/music_c/voices: voices need the clip's \"tempo\" and \"beats\""},
      {"catalogue music missing", "\"music_c\": {", "\"music_d\": {",
       "/clips: missing clip \"music_c\", which the map catalogue plays"},
      {"unknown menu music", "\"menuMusic\": \"music_a\"", "\"menuMusic\": \"music_x\"",
       "/menuMusic: unknown clip \"music_x\""},
      {"unknown sound clip", "\"Button\": {\"clip\": \"blip\"", "\"Button\": {\"clip\": \"bleep\"",
       "/sounds/Button/clip: unknown clip \"bleep\""},
      {"missing sound", "\"Thunder\": {\"clip\": \"blip\", \"volume\": 0.5},", "", "/sounds: missing key \"Thunder\""},
      {"unknown sound", "\"sounds\": {", "\"sounds\": {\"Bell\": {\"clip\": \"blip\"}, ",
       "/sounds/Bell: unknown key \"Bell\""},
      {"volume too loud", "\"Negative\": {\"clip\": \"blip\", \"volume\": 0.5}",
       "\"Negative\": {\"clip\": \"blip\", \"volume\": 2}", "/sounds/Negative/volume: expected a number from 0 to 1"},
      {"unknown group", "{\"clip\": \"music_b\", \"group\": \"Music\"}",
       "{\"clip\": \"music_b\", \"group\": \"Voice\"}",
       "/winMusic/group: unknown audio group \"Voice\" (expected one of: Ambient, FX, Music)"},
      {"lock not a number", "\"Rain\": {\"clip\": \"blip\", \"volume\": 0.5}",
       "\"Rain\": {\"clip\": \"blip\", \"lockDuration\": \"long\"}", "/sounds/Rain/lockDuration:"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const auto file = dir.Write("audio.json", Edit(fixture, c.from, c.to));
    const std::string message = test::ErrorOf<json::DataError>([&] { LoadAudioAssets(file); });
    // The message begins with the full path of the file just written, and the place in the JSON
    // follows it.
    EXPECT_THAT(message, StartsWith(file.string() + ": "));
    EXPECT_THAT(message, HasSubstr(c.message));
    // One mistake gives one line, so text passed on from the JSON parser must not bring line
    // breaks with it.
    EXPECT_THAT(message, Not(HasSubstr("\n")));
  }
}

}  // namespace
}  // namespace qm
