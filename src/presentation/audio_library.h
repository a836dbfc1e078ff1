#pragma once
#include <filesystem>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "engine/core/mixer.h"
#include "engine/core/synth.h"
#include "presentation/audio.h"

// assets/audio.json: the recipe of every clip and the audio library that plays them.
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
