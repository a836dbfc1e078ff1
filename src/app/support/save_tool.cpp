// quillmark-save: dumps, checks and writes the player's stored records (game data, session,
// completions) in their binary and JSON forms, with a one-line summary of each.

#include "app/support/save_tool.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "engine/runtime/preferences.h"

namespace qm::save_tool {
namespace {

namespace fs = std::filesystem;

// Run picks a command from the arguments and hands it to Dump, Check or Write, which return 0 or
// throw. The first two go through ReadRecord, which turns a file's bytes into a StoredRecord;
// Write starts from JSON text and ends with the binary form on disk. On both paths
// RequireKnownVersion stands between decoding and output, so a record of another version is
// neither printed nor written. Failures travel up to Run as exceptions, and their type decides the
// exit status.
constexpr const char* kUsage =
    "usage: quillmark-save dump FILE\n"
    "       quillmark-save write KIND IN.json OUT\n"
    "       quillmark-save check FILE\n"
    "KIND is SavedGameDataV0, SavedGameSessionV0 or MCV0.\n";

// Bad input, reported with the file it is about.
struct InputError : std::runtime_error {
  // The file name goes in front here, so whoever throws passes the bare reason and Run can print
  // what() as it is.
  InputError(const fs::path& file, const std::string& reason) : std::runtime_error(file.string() + ": " + reason) {}
};

std::string ReadFile(const fs::path& file) {
  std::error_code ec;
  // With the error_code overload a missing path gives false instead of throwing, which leaves it
  // to the open below to report.
  if (fs::is_directory(file, ec)) throw InputError(file, "is a directory");
  std::ifstream in(file, std::ios::binary);
  if (!in) throw InputError(file, "cannot open it: " + std::generic_category().message(errno));
  std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw InputError(file, "cannot read it");
  return data;
}

// The version is read from the decoded record itself, so this can run only after FromBinary or
// FromJson has succeeded.
void RequireKnownVersion(const fs::path& file, const StoredRecord& record) {
  const int32_t v = VersionOf(record);
  if (v != 0) {
    throw InputError(
        file, std::string(KindName(record)) + " of unknown version " + std::to_string(v) + " (only version 0 exists)");
  }
}

StoredRecord ReadRecord(const fs::path& file) {
  const std::string data = ReadFile(file);
  if (data.empty()) throw InputError(file, "the file is empty, it holds no record");
  StoredRecord record;
  try {
    // The span views the string's bytes in place, so data has to stay alive for the whole call.
    record = FromBinary(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(data.data()), data.size()));
  } catch (const std::exception& e) {  // a damaged stream is bad input, whatever the reader throws
    // Wrapping the error as InputError makes Run return 2 instead of 1.
    throw InputError(file, e.what());
  }
  RequireKnownVersion(file, record);
  return record;
}

std::string Text(const std::optional<std::string>& s) { return s ? *s : std::string("(none)"); }
// Values 0 to 3 print as M0 to M3; any other, such as 7, prints as "milestone 7", so an odd stored
// value stays visible.
std::string Milestone(int32_t m) {
  return m >= 0 && m <= 3 ? "M" + std::to_string(m) : "milestone " + std::to_string(m);
}
std::string Count(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}
const char* YesNo(bool b) { return b ? "yes" : "no"; }

std::string SummaryOf(const SavedGameDataV0& r) {
  std::ostringstream s;
  s << "reset " << r.rzt << ", intro seen " << YesNo(r.intro) << ", manual index " << r.manualIndex
    << ", ask for review " << YesNo(r.askR) << " (asked " << r.nbAskR << " times), previous map of the moment ";
  // A missing id and an empty one both read as none, and the milestone is shown only beside an id.
  if (r.idMotM && !r.idMotM->empty()) {
    s << *r.idMotM << " " << Milestone(r.mMotM);
  } else {
    s << "none";
  }
  s << ", notify new map of the moment " << YesNo(r.notifMotM);
  return s.str();
}

std::string SummaryOf(const SavedGameSessionV0& r) {
  std::ostringstream s;
  s << "quit while playing " << YesNo(r.p) << ", ";
  if (!r.lastMap) {
    s << "no last played map";
    return s.str();
  }
  const SavedMap& map = *r.lastMap;
  s << "last played map " << Text(map.id) << " " << Milestone(map.m) << " with "
    << Count(map.days.size(), "day", "days");
  if (!map.days.empty()) {
    // back() needs the check above: a map with no days stored gets only its day count.
    const SavedMapDay& d = map.days.back();
    s << " (last day index " << d.index << ": money " << d.money << ", total " << d.total << ", debt " << d.debt << ", "
      << Count(d.shops.size(), "shop", "shops") << ", "
      << Count(d.infs ? d.infs->size() : 0u, "influencer", "influencers") << ")";
  }
  return s.str();
}

std::string SummaryOf(const MCV0& r) {
  std::ostringstream s;
  // A best position is held when it has at least one day. Positions with 0, 3 and 5 days give "3
  // best positions of which 2 held, longest best 5 days".
  const auto held = static_cast<std::size_t>(
      std::count_if(r.bsts.begin(), r.bsts.end(), [](const MCBst& b) { return !b.days.empty(); }));
  std::size_t longest = 0;
  for (const MCBst& b : r.bsts) longest = std::max(longest, b.days.size());
  s << "reset " << r.rzt << ", map " << Text(r.id) << " " << Milestone(r.m) << ", "
    << Count(r.bsts.size(), "best position", "best positions") << " of which " << held << " held";
  if (held > 0) s << ", longest best " << Count(longest, "day", "days");
  return s.str();
}

int Dump(const fs::path& file, std::ostream& out) {
  // The record is read and converted before anything of it reaches out, so a bad file prints
  // nothing here.
  out << ToJson(ReadRecord(file)) << "\n";
  return 0;
}

int Check(const fs::path& file, std::ostream& out) {
  out << Summary(ReadRecord(file)) << "\n";
  return 0;
}

int Write(const std::string& kind, const fs::path& in, const fs::path& outFile, std::ostream& out) {
  const std::string text = ReadFile(in);
  StoredRecord record;
  try {
    // Run has already checked kind with IsKind, so what fails here is put down to the input file.
    record = FromJson(kind, text);
  } catch (const std::exception& e) {
    throw InputError(in, e.what());
  }
  RequireKnownVersion(in, record);
  const std::vector<uint8_t> bytes = ToBinary(record);
  std::string error;
  if (!ReplaceFileDurably(outFile, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                          error)) {
    // A failed write is not an InputError, so Run reports it with status 1.
    throw std::runtime_error(outFile.string() + ": " + error);
  }
  out << "wrote " << outFile.string() << " (" << bytes.size() << " bytes): " << Summary(record) << "\n";
  return 0;
}

// Checked before any file is opened, so a mistyped kind gets the usage text and leaves OUT
// untouched.
bool IsKind(const std::string& kind) {
  return kind == "SavedGameDataV0" || kind == "SavedGameSessionV0" || kind == "MCV0";
}

}  // namespace

std::string Summary(const StoredRecord& record) {
  std::string text = std::string(KindName(record)) + " version " + std::to_string(VersionOf(record)) + ": ";
  // The visit picks the SummaryOf overload for the type held. A type added to StoredRecord needs
  // an overload too, or this does not compile.
  text += std::visit([](const auto& r) { return SummaryOf(r); }, record);
  return text;
}

int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  // Returns 2 so that callers can report the problem and leave in one statement.
  const auto usage = [&](const std::string& problem) {
    err << "quillmark-save: " << problem << "\n" << kUsage;
    return 2;
  };
  if (args.empty()) return usage("no command given");
  const std::string& command = args[0];
  try {
    if (command == "dump" || command == "check") {
      // The count includes the command itself: two for dump and check, four for write.
      if (args.size() != 2) return usage(command + " takes one file");
      return command == "dump" ? Dump(args[1], out) : Check(args[1], out);
    }
    if (command == "write") {
      if (args.size() != 4) return usage("write takes a kind, an input file and an output file");
      if (!IsKind(args[1])) return usage("unknown record kind \"" + args[1] + "\"");
      return Write(args[1], args[2], args[3], out);
    }
    if (command == "-h" || command == "--help" || command == "help") {
      out << kUsage;
      return 0;
    }
    return usage("unknown command \"" + command + "\"");
  } catch (const InputError& e) {
    // InputError derives from std::runtime_error, so its handler has to come before the general
    // one, or bad input would end with status 1.
    err << "quillmark-save: " << e.what() << "\n";
    return 2;
  } catch (const std::exception& e) {
    err << "quillmark-save: " << e.what() << "\n";
    return 1;
  }
}

}  // namespace qm::save_tool
