// Save storage: records written to files of the data directory or to the preferences store,
// in the binary and JSON forms, and how missing, damaged and refused records are handled.
//
// Contents:
//   Fixture
//   Round trips
//   Absent, refused and failing records
//   Names
//   Damaged records
//   Base64
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/runtime/preferences.h"
#include "persistence/save_game_helper.h"
#include "storage_test_support.h"

namespace qm {
namespace {

using storage_test::AsText;
using storage_test::Entries;
using storage_test::LogCapture;
using storage_test::ReadFile;
using storage_test::SampleCompletion;
using storage_test::SampleData;
using storage_test::SampleSession;
using storage_test::TempDir;
using storage_test::WriteFile;
using ::testing::UnorderedElementsAre;
namespace fs = std::filesystem;

// Drives SaveGameHelper through saving, loading, checking and deleting records, mostly over the
// product of these two tables, so that both formats and both containers obey the same rules. The
// helper is called through static functions and works on the data directory and preferences store
// set on it, while the fixture lets tests look at the files, stored values and log behind it.
// Order matters for damaged records: a failed Load leaves the bytes in place, and the Save that
// follows moves them aside before writing. The last part checks the Base64 functions by
// themselves.
constexpr SaveGameFormat kFormats[] = {SaveGameFormat::Binary, SaveGameFormat::JSON};
constexpr SaveGameContainer kContainers[] = {SaveGameContainer::File, SaveGameContainer::PreferencesStore};

// Any value other than Binary would read as "JSON", so this is meant for the entries of kFormats;
// the same holds for the container overload and kContainers.
const char* Name(SaveGameFormat f) { return f == SaveGameFormat::Binary ? "Binary" : "JSON"; }
const char* Name(SaveGameContainer c) { return c == SaveGameContainer::File ? "File" : "PreferencesStore"; }

// ---- Fixture ----

// Standard alphabet, whole groups of four, at most two '=' and only at the end.
bool IsBase64Text(std::string_view text) {
  // If the text is empty or all '=', find_last_not_of gives npos, and npos + 1 wraps to 0, so the
  // body is empty. For "Zg==" the body is "Zg".
  const auto body = text.substr(0, text.find_last_not_of('=') + 1);
  const bool alphabet = std::all_of(body.begin(), body.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
  });
  // The body is a prefix of the text, so the subtraction cannot wrap. "Zg==" passes with 4 - 2 =
  // 2, "Z===" fails with 4 - 1 = 3, and a '=' in the middle stays in the body and fails the
  // alphabet check.
  return alphabet && !text.empty() && text.size() % 4 == 0 && text.size() - body.size() <= 2;
}

// Adds a load that picks its type from a sample to the shared storage fixture, which supplies the
// directories, the preferences store and the log capture used below.
class StorageHelper : public storage_test::StorageTest {
 protected:
  // The stored record of the same kind as `like`, through Load<T>.
  template <class T>
  std::optional<T> LoadLike(const T&, SaveGameFormat f, SaveGameContainer c, std::string_view name) {
    // The unnamed first argument serves only to deduce T, so a generic visitor can load the right
    // type without naming it.
    return SaveGameHelper::Load<T>(f, c, name);
  }
};

// Built on the first call and kept for the whole run, so the returned reference stays valid.
const std::vector<StoredRecord>& Samples() {
  static const std::vector<StoredRecord> samples = {SampleData(), SampleSession(), SampleCompletion()};
  return samples;
}

// ---- Round trips ----

TEST_F(StorageHelper, EveryKindRoundTripsInBothFormatsAndContainers) {
  for (const StoredRecord& record : Samples()) {
    for (SaveGameFormat f : kFormats) {
      for (SaveGameContainer c : kContainers) {
        SCOPED_TRACE(std::string(KindName(record)) + " " + Name(f) + " " + Name(c));
        // Kind and format are both in the name, so no record is saved over one of another form.
        // The container is not, since a file and a preferences key of the same name are separate.
        const std::string name = std::string(KindName(record)) + "_" + Name(f) + ".bin";
        ASSERT_TRUE(SaveGameHelper::Save(&record, f, c, name));
        EXPECT_TRUE(SaveGameHelper::DoesSaveGameExist(c, name));
        // Visiting gives the concrete type to load. The ASSERT inside leaves only the lambda: it
        // guards the dereference after it, and the loops go on.
        std::visit(
            [&](const auto& r) {
              const auto loaded = LoadLike(r, f, c, name);
              ASSERT_TRUE(loaded.has_value());
              EXPECT_EQ(*loaded, r);
            },
            record);
        // LoadAny picks the type at run time from the kind name, and must agree with the typed
        // Load. An empty result equals no record, so a failed load fails here too.
        std::visit([&](const auto& r) { EXPECT_EQ(StoredRecord(r), SaveGameHelper::LoadAny(f, c, name, KindName(r))); },
                   record);
      }
    }
  }
  // Successful saves and loads are silent, so anything logged points to a problem.
  EXPECT_EQ(log_.Text(), "");
}

TEST_F(StorageHelper, FilesHoldExactlyTheRecordsForm) {
  const StoredRecord session = SampleSession();
  ASSERT_TRUE(SaveGameHelper::Save(&session, SaveGameFormat::Binary, SaveGameContainer::File, "SavedGameSession.bin"));
  // The file is the binary form itself, with no Base64 and nothing added around it; only the
  // preferences store needs text.
  EXPECT_EQ(ReadFile(data_ / "SavedGameSession.bin"), AsText(ToBinary(session)));
  ASSERT_TRUE(SaveGameHelper::Save(&session, SaveGameFormat::JSON, SaveGameContainer::File, "session.json"));
  EXPECT_EQ(ReadFile(data_ / "session.json"), ToJson(session));
  // No record of this name was saved: the path is worked out from the name alone.
  EXPECT_EQ(SaveGameHelper::GetSavePath("SavedMapCompletion_ID_M2.bin"), data_ / "SavedMapCompletion_ID_M2.bin");
}

TEST_F(StorageHelper, PreferencesStoreHoldsBase64TextOfTheBinaryFormAndIsFlushed) {
  const StoredRecord data = SampleData();
  ASSERT_TRUE(SaveGameHelper::Save(&data, SaveGameFormat::Binary, SaveGameContainer::PreferencesStore, "GameData"));
  const std::string stored = preferences_.GetString("GameData");
  EXPECT_TRUE(IsBase64Text(stored)) << stored;
  // Comparing the decoded bytes shows that the text carries the same binary form a file would
  // hold.
  EXPECT_EQ(DecodeBase64(stored), ToBinary(data));
  // The store was written to disk: a fresh one read from the file has the same value.
  EXPECT_EQ(Preferences(preferences_.file()).GetString("GameData"), stored);
  // Deserialize takes the text as it is stored, so for the binary format it undoes the Base64
  // itself.
  EXPECT_EQ(SaveGameHelper::Deserialize<SavedGameDataV0>(SaveGameFormat::Binary, stored), SampleData());
}

// ---- Absent, refused and failing records ----

TEST_F(StorageHelper, NeverSavedNameGivesNothingAndLogsNothing) {
  for (SaveGameFormat f : kFormats) {
    for (SaveGameContainer c : kContainers) {
      SCOPED_TRACE(std::string(Name(f)) + " " + Name(c));
      // Absence is an ordinary answer for a game that was never saved, so none of the three calls
      // may log an error.
      EXPECT_FALSE(SaveGameHelper::DoesSaveGameExist(c, "Never.bin"));
      EXPECT_FALSE(SaveGameHelper::Load<SavedGameDataV0>(f, c, "Never.bin").has_value());
      EXPECT_FALSE(SaveGameHelper::LoadAny(f, c, "Never.bin", "MCV0").has_value());
    }
  }
  EXPECT_EQ(log_.Text(), "");
}

TEST_F(StorageHelper, RecordOfAnotherKindGivesNothingAndLogsTheError) {
  const StoredRecord completion = SampleCompletion();
  for (SaveGameFormat f : kFormats) {
    for (SaveGameContainer c : kContainers) {
      SCOPED_TRACE(std::string(Name(f)) + " " + Name(c));
      log_.Clear();
      // The stored record is intact, and only the type asked for is wrong. That must count as a
      // failed load, not as a record filled with defaults.
      ASSERT_TRUE(SaveGameHelper::Save(&completion, f, c, "Other.bin"));
      EXPECT_FALSE(SaveGameHelper::Load<SavedGameDataV0>(f, c, "Other.bin").has_value());
      EXPECT_TRUE(log_.Has(LogLevel::Error, {"cannot load", "Other.bin"})) << log_.Text();
      // Only the binary form is required to name the kind it found; for JSON the general error is
      // enough.
      if (f == SaveGameFormat::Binary) {
        EXPECT_TRUE(log_.HasAny("MCV0")) << log_.Text();  // what was found instead
      }
      // The run-time path refuses a mismatch as well, here with a third kind that is neither the
      // stored one nor the one asked for above.
      EXPECT_FALSE(SaveGameHelper::LoadAny(f, c, "Other.bin", "SavedGameSessionV0").has_value());
    }
  }
}

TEST_F(StorageHelper, SavingOverALongerRecordReplacesAllOfIt) {
  for (SaveGameFormat f : kFormats) {
    SCOPED_TRACE(Name(f));
    const StoredRecord longer = SampleSession(40);
    const StoredRecord shorter = SampleSession(1, 7);
    ASSERT_TRUE(SaveGameHelper::Save(&longer, f, SaveGameContainer::File, "Session.bin"));
    ASSERT_TRUE(SaveGameHelper::Save(&shorter, f, SaveGameContainer::File, "Session.bin"));
    EXPECT_EQ(SaveGameHelper::Load<SavedGameSessionV0>(f, SaveGameContainer::File, "Session.bin"), SampleSession(1, 7));
    // A write that did not shorten the file would leave the tail of the longer record behind, and
    // the size shows that even if the loader would ignore it.
    const auto expectedSize = f == SaveGameFormat::Binary ? ToBinary(shorter).size() : ToJson(shorter).size();
    EXPECT_EQ(fs::file_size(data_ / "Session.bin"), expectedSize);
  }
  // Both rounds use one name, so the JSON round also replaced the binary file of the first. No
  // load had failed before these saves, so no .corrupt copy appears either.
  EXPECT_THAT(Entries(data_), UnorderedElementsAre("Session.bin"));  // no temporary files left
}

TEST_F(StorageHelper, EmptyBinaryFileReadsAsAbsentWithoutComplaint) {
  WriteFile(data_ / "Empty.bin", "");
  // A file of zero bytes counts as never saved, not as damaged: the load is empty and no error is
  // logged.
  EXPECT_FALSE(SaveGameHelper::Load<MCV0>(SaveGameFormat::Binary, SaveGameContainer::File, "Empty.bin").has_value());
  EXPECT_EQ(log_.Text(), "");
  const StoredRecord completion = SampleCompletion();
  // The Load above came back empty, but not because of damage, so this save must not set a
  // .corrupt copy aside.
  ASSERT_TRUE(SaveGameHelper::Save(&completion, SaveGameFormat::Binary, SaveGameContainer::File, "Empty.bin"));
  EXPECT_THAT(Entries(data_), UnorderedElementsAre("Empty.bin"));  // nothing worth keeping
}

TEST_F(StorageHelper, NullRecordIsRaisedToTheCaller) {
  // A null record throws instead of returning false like a failed write. It is logged as well, and
  // no file is created.
  EXPECT_THROW(SaveGameHelper::Save(nullptr, SaveGameFormat::Binary, SaveGameContainer::File, "x.bin"),
               std::invalid_argument);
  EXPECT_TRUE(log_.HasAny("Save : objectToSave is null"));
  EXPECT_FALSE(fs::exists(data_ / "x.bin"));
}

TEST_F(StorageHelper, UnknownFormatOrContainerIsLoggedAndFails) {
  const StoredRecord data = SampleData();
  // Neither value has a named enumerator. The cast is still well defined, because a scoped enum
  // has a fixed underlying type that can hold 7.
  const auto badFormat = static_cast<SaveGameFormat>(7);
  const auto badContainer = static_cast<SaveGameContainer>(7);
  struct Case {
    SaveGameFormat format;
    SaveGameContainer container;
    const char* message;
  };
  // Each case spoils one argument and keeps the other valid, so the expected message can only come
  // from the bad one.
  for (const Case& c : {Case{badFormat, SaveGameContainer::File, "format unknown"},
                        Case{SaveGameFormat::Binary, badContainer, "container unknown"}}) {
    SCOPED_TRACE(c.message);
    log_.Clear();
    EXPECT_FALSE(SaveGameHelper::Save(&data, c.format, c.container, "x.bin"));
    // Save reports these at the Exception level, while the loads below report the same messages at
    // the Error level; both still return normally.
    EXPECT_TRUE(log_.Has(LogLevel::Exception, {c.message})) << log_.Text();
  }
  // Loading: the container is asked first; an unknown format matters once something is there.
  ASSERT_TRUE(SaveGameHelper::Save(&data, SaveGameFormat::Binary, SaveGameContainer::File, "x.bin"));
  for (const Case& c : {Case{badFormat, SaveGameContainer::File, "format unknown"},
                        Case{SaveGameFormat::Binary, badContainer, "container unknown"}}) {
    SCOPED_TRACE(c.message);
    log_.Clear();
    EXPECT_FALSE(SaveGameHelper::Load<SavedGameDataV0>(c.format, c.container, "x.bin").has_value());
    EXPECT_TRUE(log_.Has(LogLevel::Error, {c.message})) << log_.Text();
  }
  // The same bad container is answered in different ways: the existence check throws, Delete
  // returns false. Deserialize has no empty result to give, so a bad format throws RecordError.
  EXPECT_THROW(SaveGameHelper::DoesSaveGameExist(badContainer, "x.bin"), std::invalid_argument);
  EXPECT_FALSE(SaveGameHelper::Delete(badContainer, "x.bin"));
  EXPECT_THROW(SaveGameHelper::Deserialize<SavedGameDataV0>(badFormat, "{}"), RecordError);
  // A record of an unknown format did not make the good file count as damaged.
  ASSERT_TRUE(SaveGameHelper::Save(&data, SaveGameFormat::Binary, SaveGameContainer::File, "x.bin"));
  // The load with the bad format failed on a file that was intact. Had that marked the file as
  // damaged, the save just above would have moved a good record aside.
  EXPECT_FALSE(fs::exists(data_ / "x.bin.corrupt"));
}

TEST_F(StorageHelper, DeleteRemovesFromEitherContainer) {
  const StoredRecord data = SampleData();
  // The name is the same in both rounds, which is fine because each container is emptied of it
  // before the next one is used.
  for (SaveGameContainer c : kContainers) {
    SCOPED_TRACE(Name(c));
    ASSERT_TRUE(SaveGameHelper::Save(&data, SaveGameFormat::Binary, c, "Gone.bin"));
    EXPECT_TRUE(SaveGameHelper::Delete(c, "Gone.bin"));
    EXPECT_FALSE(SaveGameHelper::DoesSaveGameExist(c, "Gone.bin"));
    EXPECT_FALSE(SaveGameHelper::Load<SavedGameDataV0>(SaveGameFormat::Binary, c, "Gone.bin").has_value());
  }
  EXPECT_FALSE(fs::exists(data_ / "Gone.bin"));
  // Read from disk by a fresh store, so this shows that Delete flushed the removal and did not
  // only change memory.
  EXPECT_FALSE(Preferences(preferences_.file()).HasKey("Gone.bin"));
  EXPECT_EQ(log_.Text(), "");
}

TEST_F(StorageHelper, DeserializeReadsStoredTexts) {
  const StoredRecord session = SampleSession();
  EXPECT_EQ(SaveGameHelper::Deserialize<SavedGameSessionV0>(SaveGameFormat::JSON, ToJson(session)), SampleSession());
  // The bytes are encoded first, because the binary form is expected as Base64 text here, just as
  // the preferences store holds it.
  EXPECT_EQ(SaveGameHelper::Deserialize<SavedGameSessionV0>(SaveGameFormat::Binary, EncodeBase64(ToBinary(session))),
            SampleSession());
  // Fails while decoding the text, since a space and '!' are outside the alphabet. The next line
  // decodes well and fails on the kind of record. Both surface as RecordError.
  EXPECT_THROW(SaveGameHelper::Deserialize<SavedGameSessionV0>(SaveGameFormat::Binary, "not base64!"), RecordError);
  EXPECT_THROW(SaveGameHelper::Deserialize<MCV0>(SaveGameFormat::Binary, EncodeBase64(ToBinary(session))), RecordError);
}

TEST_F(StorageHelper, NoPreferencesStoreIsAFailureNotACrash) {
  // Takes the store away from the helper, while the fixture's own preferences_ object still
  // exists.
  SaveGameHelper::SetPreferences(nullptr);
  const StoredRecord data = SampleData();
  EXPECT_FALSE(SaveGameHelper::Save(&data, SaveGameFormat::Binary, SaveGameContainer::PreferencesStore, "k"));
  EXPECT_TRUE(log_.Has(LogLevel::Exception, {"no preferences store"})) << log_.Text();
  // With no store nothing can be saved there, so the answer is a plain false, unlike the throw for
  // an unknown container.
  EXPECT_FALSE(SaveGameHelper::DoesSaveGameExist(SaveGameContainer::PreferencesStore, "k"));
}

TEST_F(StorageHelper, SaveCreatesAMissingDataDirectory) {
  // Two missing levels, so creating only the last directory would not be enough. data_ itself
  // keeps its value, which is why the check below spells the path out again.
  SaveGameHelper::SetDataDirectory(data_ / "not" / "yet");
  const StoredRecord data = SampleData();
  ASSERT_TRUE(SaveGameHelper::Save(&data, SaveGameFormat::Binary, SaveGameContainer::File, "SavedGameData.bin"));
  EXPECT_TRUE(fs::exists(data_ / "not" / "yet" / "SavedGameData.bin"));
}

// ---- Names ----

// Names come from map ids; anything that is not one plain file name could reach outside the
// data directory and is refused by every operation.
TEST_F(StorageHelper, NamesThatAreNotPlainFileNamesAreRefused) {
  // An absolute path needs its own case: std::filesystem's operator/ drops the left side when the
  // right side is absolute, so joining it to the data directory would give this path unchanged.
  const std::string outside = (dir_.path() / "outside.bin").string();
  // The NUL name has an explicit length of 12, or it would end after "nul" and become an
  // acceptable name.
  const std::vector<std::string> refused = {"",
                                            ".",
                                            "..",
                                            "../outside.bin",
                                            "sub/name.bin",
                                            outside,
                                            "back\\slash.bin",
                                            "tab\tname.bin",
                                            "line\nbreak.bin",
                                            std::string("nul\0byte.bin", 12),
                                            "del\x7f.bin"};
  const StoredRecord data = SampleData();
  for (const std::string& name : refused) {
    // The preferences store has no paths, yet the same names are refused there, so a name is valid
    // or invalid whatever the container.
    for (SaveGameContainer c : kContainers) {
      SCOPED_TRACE(::testing::PrintToString(name) + " " + Name(c));
      EXPECT_FALSE(SaveGameHelper::IsValidName(name));
      // Cleared before each operation, so that the message found belongs to that operation and not
      // to the one before.
      log_.Clear();
      EXPECT_FALSE(SaveGameHelper::Save(&data, SaveGameFormat::Binary, c, name));
      EXPECT_TRUE(log_.Has(LogLevel::Error, {"refused the name"})) << log_.Text();
      log_.Clear();
      EXPECT_FALSE(SaveGameHelper::Load<SavedGameDataV0>(SaveGameFormat::Binary, c, name).has_value());
      EXPECT_TRUE(log_.Has(LogLevel::Error, {"refused the name"})) << log_.Text();
      EXPECT_FALSE(SaveGameHelper::Delete(c, name));
      EXPECT_FALSE(SaveGameHelper::DoesSaveGameExist(c, name));
    }
  }
  // Returning false is not enough: these listings show that no refused name left a file in the
  // data directory or beside it.
  EXPECT_THAT(Entries(dir_.path()), UnorderedElementsAre("data"));
  EXPECT_THAT(Entries(data_), UnorderedElementsAre());
  EXPECT_THAT(Entries(data_.parent_path()), UnorderedElementsAre("data"));
  EXPECT_FALSE(preferences_.HasKey(""));
}

TEST_F(StorageHelper, UnusualButPlainNamesAreAccepted) {
  const StoredRecord data = SampleData();
  // Dots are refused only as the whole names "." and "..", so "a..b" and "..." pass. The non-ASCII
  // literal is split because a hex escape takes every hex digit that follows, and "de" would
  // become part of \xb8.
  for (const std::string name : {"SavedMapCompletion_MAP_001_M2.bin", ".hidden", "with space.bin",
                                 "\xc3\xbcnic\xc3\xb8"
                                 "de.bin",
                                 "a..b", "..."}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(SaveGameHelper::IsValidName(name));
    ASSERT_TRUE(SaveGameHelper::Save(&data, SaveGameFormat::Binary, SaveGameContainer::File, name));
    // The file must exist under exactly this name, so an accepted name is not altered or cleaned
    // up on the way.
    EXPECT_TRUE(fs::is_regular_file(data_ / name));
  }
}

// ---- Damaged records ----

// A record that exists but cannot be read is treated as absent, but it is not lost: the save
// that replaces it first keeps it beside as NAME.corrupt (NAME.corrupt.1, .2, ... when earlier
// damaged copies are kept already).
struct Damage {
  const char* what;
  // Used for the failing load and also for the save that replaces the file, so the load after it
  // reads the right form.
  SaveGameFormat format;
  std::string bytes;
};

// Covers different ways to fail: bytes that are no record, a record cut to half its size, an
// intact record of the wrong type, and JSON that stops inside a value.
std::vector<Damage> Damages() {
  const auto full = ToBinary(SampleData());
  return {
      {"garbage", SaveGameFormat::Binary, "this is not a record at all"},
      {"truncated", SaveGameFormat::Binary, AsText(full).substr(0, full.size() / 2)},
      {"another kind", SaveGameFormat::Binary, AsText(ToBinary(SampleCompletion()))},
      {"broken JSON", SaveGameFormat::JSON, "{\"rzt\": 2, \"intro\": tr"},
  };
}

TEST_F(StorageHelper, EveryUnreadableFileIsKeptBesideTheEarlierOnesBeforeItIsReplaced) {
  const StoredRecord fresh = SampleData(9);
  const std::vector<Damage> damages = Damages();
  // Entry i is the name expected for damage i: the first copy has no number, the second gets .1,
  // and so on.
  const char* kept[] = {"SavedGameData.bin.corrupt", "SavedGameData.bin.corrupt.1", "SavedGameData.bin.corrupt.2",
                        "SavedGameData.bin.corrupt.3"};
  // Guards the indexing of kept below; a damage added without a matching name stops the test here.
  ASSERT_EQ(damages.size(), std::size(kept));
  for (size_t i = 0; i < damages.size(); ++i) {
    const Damage& d = damages[i];
    SCOPED_TRACE(d.what);
    // Overwrites the good record left by the previous round, so each round starts with a damaged
    // file under the same name.
    WriteFile(data_ / "SavedGameData.bin", d.bytes);
    log_.Clear();
    EXPECT_FALSE(SaveGameHelper::Load<SavedGameDataV0>(d.format, SaveGameContainer::File, "SavedGameData.bin"));
    EXPECT_TRUE(log_.Has(LogLevel::Error, {"cannot load", "SavedGameData.bin"})) << log_.Text();
    EXPECT_EQ(ReadFile(data_ / "SavedGameData.bin"), d.bytes);  // loading changed nothing

    // This save does two things in order: it sets the damaged bytes aside, then writes the new
    // record under the freed name.
    ASSERT_TRUE(SaveGameHelper::Save(&fresh, d.format, SaveGameContainer::File, "SavedGameData.bin"));
    EXPECT_TRUE(log_.HasAny("(SaveGameHelper) kept unreadable SavedGameData.bin as " + std::string(kept[i])))
        << log_.Text();
    EXPECT_EQ(SaveGameHelper::Load<SavedGameDataV0>(d.format, SaveGameContainer::File, "SavedGameData.bin"),
              SampleData(9));

    // Once replaced, later saves leave the kept copy alone.
    log_.Clear();
    // The damage was dealt with by the save before, so this one finds nothing to keep. Otherwise
    // every later save would add another copy of a good record.
    ASSERT_TRUE(SaveGameHelper::Save(&fresh, d.format, SaveGameContainer::File, "SavedGameData.bin"));
    EXPECT_FALSE(log_.HasAny("kept unreadable"));
    // Every damaged copy so far is still there as it was.
    for (size_t k = 0; k <= i; ++k) EXPECT_EQ(ReadFile(data_ / kept[k]), damages[k].bytes) << kept[k];
  }
  EXPECT_THAT(Entries(data_), UnorderedElementsAre("SavedGameData.bin", kept[0], kept[1], kept[2], kept[3]));
}

TEST_F(StorageHelper, AKeptCopyLeftByAnEarlierRunIsNotOverwritten) {
  // A copy kept before the game was last started, and a gap the player made.
  WriteFile(data_ / "SavedGameData.bin.corrupt", "kept last week");
  // With the plain name and .2 taken, the new copy must go to .1: the first free name is used, not
  // one past the highest number.
  WriteFile(data_ / "SavedGameData.bin.corrupt.2", "kept and renamed");
  WriteFile(data_ / "SavedGameData.bin", "damaged today");
  // The helper learns of the damage from this failed load; without it the test would not show that
  // the save keeps the old bytes.
  EXPECT_FALSE(
      SaveGameHelper::Load<SavedGameDataV0>(SaveGameFormat::Binary, SaveGameContainer::File, "SavedGameData.bin"));
  const StoredRecord fresh = SampleData();
  ASSERT_TRUE(SaveGameHelper::Save(&fresh, SaveGameFormat::Binary, SaveGameContainer::File, "SavedGameData.bin"));
  EXPECT_TRUE(log_.HasAny("(SaveGameHelper) kept unreadable SavedGameData.bin as SavedGameData.bin.corrupt.1"))
      << log_.Text();
  // The two older files must keep their own contents, with the new damage between them under .1.
  EXPECT_EQ(ReadFile(data_ / "SavedGameData.bin.corrupt"), "kept last week");
  EXPECT_EQ(ReadFile(data_ / "SavedGameData.bin.corrupt.1"), "damaged today");
  EXPECT_EQ(ReadFile(data_ / "SavedGameData.bin.corrupt.2"), "kept and renamed");
}

TEST_F(StorageHelper, UnreadableValueOfThePreferencesStoreIsKeptToo) {
  // Set directly on the store, past the helper. '#' is outside the Base64 alphabet, so the value
  // fails in decoding before any record is read.
  preferences_.SetString("GameData", "#not base64#");
  EXPECT_FALSE(
      SaveGameHelper::Load<SavedGameDataV0>(SaveGameFormat::Binary, SaveGameContainer::PreferencesStore, "GameData"));
  EXPECT_TRUE(log_.Has(LogLevel::Error, {"cannot load", "GameData"})) << log_.Text();
  const StoredRecord fresh = SampleData();
  ASSERT_TRUE(SaveGameHelper::Save(&fresh, SaveGameFormat::Binary, SaveGameContainer::PreferencesStore, "GameData"));
  EXPECT_TRUE(log_.HasAny("(SaveGameHelper) kept unreadable GameData as GameData.corrupt")) << log_.Text();
  // Read through a fresh store, so the kept value is known to be on disk under a key of its own
  // and not only in memory.
  EXPECT_EQ(Preferences(preferences_.file()).GetString("GameData.corrupt"), "#not base64#");
  EXPECT_EQ(
      SaveGameHelper::Load<SavedGameDataV0>(SaveGameFormat::Binary, SaveGameContainer::PreferencesStore, "GameData"),
      SampleData());

  // A second damaged value goes beside the first one.
  preferences_.SetString("GameData", "#damaged again#");
  EXPECT_FALSE(
      SaveGameHelper::Load<SavedGameDataV0>(SaveGameFormat::Binary, SaveGameContainer::PreferencesStore, "GameData"));
  ASSERT_TRUE(SaveGameHelper::Save(&fresh, SaveGameFormat::Binary, SaveGameContainer::PreferencesStore, "GameData"));
  EXPECT_TRUE(log_.HasAny("(SaveGameHelper) kept unreadable GameData as GameData.corrupt.1")) << log_.Text();
  // Reloads from disk after the second round; both damaged values must be there, each under its
  // own key.
  const Preferences stored(preferences_.file());
  EXPECT_EQ(stored.GetString("GameData.corrupt"), "#not base64#");
  EXPECT_EQ(stored.GetString("GameData.corrupt.1"), "#damaged again#");
}

TEST_F(StorageHelper, WhenTheDamagedFileCannotBeKeptNothingIsReplaced) {
  WriteFile(data_ / "SavedGameData.bin", "damaged");
  EXPECT_FALSE(
      SaveGameHelper::Load<SavedGameDataV0>(SaveGameFormat::Binary, SaveGameContainer::File, "SavedGameData.bin"));
  const StoredRecord fresh = SampleData();
  // Fails only the step that sets the damaged file aside; the later stages of writing are left
  // working.
  SaveGameHelper::SetWriteFaultForTests([](std::string_view stage) { return stage == "keep"; });
  // The save gives up altogether instead of writing over bytes it could not keep, so the player
  // loses neither silently.
  EXPECT_FALSE(SaveGameHelper::Save(&fresh, SaveGameFormat::Binary, SaveGameContainer::File, "SavedGameData.bin"));
  EXPECT_EQ(ReadFile(data_ / "SavedGameData.bin"), "damaged");
  EXPECT_THAT(Entries(data_), UnorderedElementsAre("SavedGameData.bin"));
  // The next attempt that can keep it does.
  SaveGameHelper::SetWriteFaultForTests(nullptr);
  // There is no new Load in between: the helper still remembers the damage after the failed save,
  // so a plain retry keeps the file.
  ASSERT_TRUE(SaveGameHelper::Save(&fresh, SaveGameFormat::Binary, SaveGameContainer::File, "SavedGameData.bin"));
  EXPECT_EQ(ReadFile(data_ / "SavedGameData.bin.corrupt"), "damaged");
}

// ---- Base64 ----

TEST(StorageBase64, EncodesAndDecodesTheStandardAlphabetWithPadding) {
  struct Case {
    std::string bytes;
    std::string text;
  };
  // One to six bytes cover every padding length: "f" is 0x66, split as 011001 and 100000, that is
  // 25 and 32, giving "Zg==". The last case reaches the two symbols of the alphabet: fb ff bf
  // splits into 62, 63, 62, 63, giving "+/+/".
  const std::vector<Case> cases = {{"", ""},
                                   {"f", "Zg=="},
                                   {"fo", "Zm8="},
                                   {"foo", "Zm9v"},
                                   {"foob", "Zm9vYg=="},
                                   {"fooba", "Zm9vYmE="},
                                   {"foobar", "Zm9vYmFy"},
                                   {std::string("\xfb\xff\xbf", 3), "+/+/"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Copying into uint8_t turns a char that may be negative into its byte value, so \xfb becomes
    // 251 on every platform.
    const std::vector<uint8_t> bytes(c.bytes.begin(), c.bytes.end());
    EXPECT_EQ(EncodeBase64(bytes), c.text);
    EXPECT_EQ(DecodeBase64(c.text), bytes);
  }
  // In order: padding missing, padding too short, three '=', a foreign character, padding before
  // the end, padding at the start, a space, and the URL-safe symbols in place of '+' and '/'.
  for (const char* bad : {"Zg", "Zg=", "Z===", "Zm9v!A==", "Zg==Zg==", "=Zg=", "Zm 9v", "-_-_"}) {
    SCOPED_TRACE(bad);
    // Bad text gives no value at all, which differs from the empty byte list that the empty text
    // decodes to.
    EXPECT_FALSE(DecodeBase64(bad).has_value());
  }
}

}  // namespace
}  // namespace qm
