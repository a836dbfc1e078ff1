// Reads a folder of authored sequences into a library found by name.

#include "engine/sequence/sequence_library.h"

#include <algorithm>
#include <vector>

namespace qm {

SequenceLibrary SequenceLibrary::LoadDirectory(const std::filesystem::path& directory) {
  SequenceLibrary library;
  std::error_code error;
  if (!std::filesystem::is_directory(directory, error)) return library;
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(directory)) {
    if (entry.is_regular_file() && entry.path().extension() == ".json") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());  // the first bad file is the same on every machine
  for (const auto& file : files) {
    std::filesystem::path name = std::filesystem::relative(file, directory);
    name.replace_extension();
    library.Add(name.generic_string(), LoadSequenceAsset(file));
  }
  return library;
}

void SequenceLibrary::Add(std::string name, SequenceAsset asset) {
  sequences_[std::move(name)] = std::make_shared<const SequenceAsset>(std::move(asset));
}

std::shared_ptr<const SequenceAsset> SequenceLibrary::Find(std::string_view name) const {
  const auto it = sequences_.find(name);
  return it != sequences_.end() ? it->second : nullptr;
}

}  // namespace qm
