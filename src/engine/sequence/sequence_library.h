#pragma once
// SequenceLibrary: the authored sequences of a folder, read once at start-up and found by name
// (their path below the folder, without ".json": "panels/won").

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/sequence/sequence_asset.h"

namespace qm {

class SequenceLibrary {
 public:
  // Every *.json below `directory`, named by its relative path with '/' separators and without
  // the extension. Throws json::DataError for the first malformed file (naming it); a missing
  // folder gives an empty library.
  static SequenceLibrary LoadDirectory(const std::filesystem::path& directory);

  void Add(std::string name, SequenceAsset asset);
  // nullptr when no sequence has that name.
  std::shared_ptr<const SequenceAsset> Find(std::string_view name) const;
  size_t size() const { return sequences_.size(); }

 private:
  std::map<std::string, std::shared_ptr<const SequenceAsset>, std::less<>> sequences_;
};

}  // namespace qm
