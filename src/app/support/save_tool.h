#pragma once

// quillmark-save: inspects and writes the game's stored records. The tool is described in
// docs/tools.md, the records it handles in docs/stored-records.md.
//
//   quillmark-save dump FILE               the record as its JSON text form
//   quillmark-save write KIND IN.json OUT  the binary form of a record given as JSON text
//   quillmark-save check FILE              type, version and a one-line summary
//
// KIND is SavedGameDataV0, SavedGameSessionV0 or MCV0.

#include <iosfwd>
#include <string>
#include <vector>

#include "persistence/records.h"

namespace qm::save_tool {

// One line about a record: "KIND version V: ..." with its main contents.
std::string Summary(const StoredRecord& record);

// The whole tool; returns the exit status (0 done, 2 bad input or usage, 1 internal error).
int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace qm::save_tool
