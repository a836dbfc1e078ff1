#pragma once
// assets/audio.json: the recipe of every clip and the audio library that plays them, read and
// checked here and synthesised into the mixer at start-up. The file is described in
// docs/assets.md (audio.json).

#include <filesystem>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "engine/audio/mixer.h"
#include "engine/audio/synth.h"
#include "presentation/sound_settings.h"

namespace qm {

struct AudioAssets {
  std::map<std::string, SynthRecipe, std::less<>> clips;  // by clip name
  AudioLibrary library;
};

// The Sound entries of the audio library under their names in the file.
std::span<const std::pair<std::string_view, Sound AudioLibrary::*>> AudioLibrarySounds();

// Reads and checks the file; throws json::DataError naming the file, the JSON pointer and the
// problem.
AudioAssets LoadAudioAssets(const std::filesystem::path& file);

// Renders every clip of the assets and hands it to the mixer under its name.
void SynthesiseClips(const AudioAssets& assets, SoftwareMixer& mixer);

}  // namespace qm
