// Tests of SequenceLibrary: a folder of sequence files found by their path, the first bad file
// refused with its name, and the game's own folder read whole.

#include "engine/sequence/sequence_library.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "support/test_files.h"
#include "util/json_read.h"

namespace qm {
namespace {

// A signal halfway through and no tracks, so the text loads without a scene object to point at.
constexpr const char* kSequence = R"({"duration": 1, "signals": [{"time": 0.5, "name": "Half"}]})";

// An ofstream does not create folders, so they are made first. The stream is a temporary: it is
// closed at the end of the statement, before the library reads the file.
void Write(const std::filesystem::path& file, const std::string& text) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file) << text;
}

TEST(SequenceLibrary, FindsEachFileByItsPathWithoutTheExtension) {
  const test::TempDir dir;
  Write(dir.path() / "panels" / "won.json", kSequence);
  Write(dir.path() / "intro.json", kSequence);
  // Not JSON at all: reading it would throw, so the count of 2 below also shows that it was passed
  // over.
  Write(dir.path() / "notes.txt", "not a sequence");
  const SequenceLibrary library = SequenceLibrary::LoadDirectory(dir.path());
  EXPECT_EQ(library.size(), 2u);
  // An ASSERT, because the next line dereferences the result.
  ASSERT_NE(library.Find("panels/won"), nullptr);
  EXPECT_EQ(library.Find("panels/won")->signals.front().name, "Half");
  EXPECT_NE(library.Find("intro"), nullptr);
  // The folder is part of the key, so the bare file name finds nothing.
  EXPECT_EQ(library.Find("won"), nullptr);
  EXPECT_EQ(SequenceLibrary::LoadDirectory(dir.path() / "missing").size(), 0u);
}

TEST(SequenceLibrary, ABadFileIsRefusedWithItsName) {
  const test::TempDir dir;
  Write(dir.path() / "a.json", kSequence);
  Write(dir.path() / "panels" / "lost.json", R"({"duration": 1, "tracks": [{"type": "wobble"}]})");
  try {
    (void)SequenceLibrary::LoadDirectory(dir.path());
    // FAIL returns from the test without throwing, so the handler below does not take it for the
    // expected error.
    FAIL() << "a bad file was accepted";
  } catch (const json::DataError& e) {
    EXPECT_NE(std::string(e.what()).find("lost.json"), std::string::npos) << e.what();
  }
}

TEST(SequenceLibrary, TheGamesSequencesAllRead) {
  const SequenceLibrary library =
      SequenceLibrary::LoadDirectory(std::filesystem::path(QM_DEFAULT_ASSETS_DIR) / "sequences");
  for (const char* name : {"panels/won", "panels/lost", "cutscenes/Cutscene_Win_Fireworks"}) {
    EXPECT_NE(library.Find(name), nullptr) << name;
  }
}

}  // namespace
}  // namespace qm
