// Tests of the localisation: translating with its fall-backs, the language kept in the preferences,
// the game's term tables, and malformed table files.

#include "engine/runtime/localisation.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "support/test_files.h"
#include "util/json_read.h"

namespace qm {
namespace {

using test::ErrorOf;
using test::TempDir;

// Exercises the look-up of texts by key on two sets of tables: small ones built in memory, which
// pin down the fall-back rules, and the shipped ones in the lang directory, which are checked for
// completeness. Each Localisation gets its tables together with a Preferences object on a file in
// a temporary directory, so the chosen language lasts as long as that file and one test cannot
// influence another. Table files go through LoadTable or LoadDirectory, which yield TermTable
// values or raise json::DataError.
const std::filesystem::path kLangDir = std::filesystem::path(QM_DEFAULT_ASSETS_DIR) / "lang";

TermTable Table(std::string code, std::map<std::string, std::string, std::less<>> terms) {
  return TermTable{std::move(code), std::move(terms)};
}

// The two tables differ so that each fall-back has a key: b is missing from French, e is there but
// empty, and only_fr has no English text.
std::vector<TermTable> SmallTables() {
  return {Table("en", {{"language/name", "English"}, {"a", "A-en"}, {"b", "B-en"}, {"e", "E-en"}}),
          Table("fr", {{"language/name", "Français"}, {"a", "A-fr"}, {"e", ""}, {"only_fr", "F"}})};
}

TEST(Localisation, TranslatesWithFallbackToEnglishThenKey) {
  TempDir dir;
  Preferences prefs(dir.path() / "prefs");
  Localisation loc(SmallTables(), prefs);
  ASSERT_TRUE(loc.SetCurrentLanguage("fr"));
  struct Case {
    const char* key;
    const char* text;
    // False for an empty text as well as a missing one: e stands in the French table and still
    // expects false.
    bool inCurrent;
    bool hasTerm;  // a text here or in English
  } cases[] = {
      {"a", "A-fr", true, true},                       // in the current language
      {"b", "B-en", false, true},                      // missing: English
      {"e", "E-en", false, true},                      // empty text counts as missing
      {"only_fr", "F", true, true},                    //
      {"nowhere/term", "nowhere/term", false, false},  // missing everywhere: the key
  };
  for (const auto& c : cases) {
    EXPECT_EQ(loc.Translate(c.key), c.text) << c.key;
    EXPECT_EQ(loc.HasTranslation(c.key), c.inCurrent) << c.key;
    EXPECT_EQ(loc.HasTerm(c.key), c.hasTerm) << c.key;
  }
  // With English current there is no language left to fall back to, so a term that only French
  // holds gives back its key.
  ASSERT_TRUE(loc.SetCurrentLanguage("en"));
  EXPECT_EQ(loc.Translate("only_fr"), "only_fr");
  EXPECT_FALSE(loc.TranslateInCurrent("only_fr").has_value());
  EXPECT_FALSE(loc.HasTerm("only_fr"));
}

TEST(Localisation, LanguageIsKeptInPreferencesAcrossRuns) {
  TempDir dir;
  const auto file = dir.path() / "prefs";
  {
    // The inner block destroys both objects before the file is opened again, so the second pair
    // can learn of "fr" only from the file.
    Preferences prefs(file);
    Localisation loc(SmallTables(), prefs);
    EXPECT_EQ(loc.CurrentLanguage(), "en");  // nothing kept yet
    ASSERT_TRUE(loc.SetCurrentLanguage("fr"));
  }
  Preferences prefs(file);
  EXPECT_EQ(prefs.GetString(Localisation::kPreferenceKey), "fr");
  Localisation loc(SmallTables(), prefs);
  EXPECT_EQ(loc.CurrentLanguage(), "fr");
  EXPECT_EQ(loc.Translate("a"), "A-fr");
}

TEST(Localisation, UnknownKeptLanguageStartsInEnglish) {
  TempDir dir;
  Preferences prefs(dir.path() / "prefs");
  // No table has this code, so the constructor must fall back instead of taking over the kept
  // value.
  prefs.SetString(Localisation::kPreferenceKey, "xx");
  Localisation loc(SmallTables(), prefs);
  EXPECT_EQ(loc.CurrentLanguage(), "en");
}

TEST(Localisation, RaisesChangeOnlyWhenTheLanguageChanges) {
  TempDir dir;
  Preferences prefs(dir.path() / "prefs");
  Localisation loc(SmallTables(), prefs);
  int raised = 0;
  std::string seen;
  auto sub = loc.LanguageChanged().Subscribe([&] {
    ++raised;
    // Translating inside the handler shows whether the new language is already in force when the
    // event is raised; raised too early, it would give "A-en".
    seen = loc.Translate("a");
  });
  // The result tells that the language is available, not that it changed: true here, with no
  // event.
  EXPECT_TRUE(loc.SetCurrentLanguage("en"));  // already current
  EXPECT_EQ(raised, 0);
  EXPECT_FALSE(loc.SetCurrentLanguage("de"));
  EXPECT_EQ(raised, 0);
  EXPECT_EQ(loc.CurrentLanguage(), "en");
  // Covers both calls above: neither choosing the current language again nor asking for an unknown
  // one stores a preference.
  EXPECT_FALSE(prefs.HasKey(Localisation::kPreferenceKey));
  EXPECT_TRUE(loc.SetCurrentLanguage("fr"));
  EXPECT_EQ(raised, 1);
  EXPECT_EQ(seen, "A-fr");  // handlers see the new language
}

TEST(Localisation, LanguagesAndNames) {
  TempDir dir;
  Preferences prefs(dir.path() / "prefs");
  Localisation loc(SmallTables(), prefs);
  EXPECT_EQ(loc.Languages(), (std::vector<std::string>{"en", "fr"}));
  EXPECT_TRUE(loc.HasLanguage("fr"));
  // Languages are identified by their code alone, not by a name.
  EXPECT_FALSE(loc.HasLanguage("French"));
  EXPECT_EQ(loc.LanguageName("fr"), "Français");
  // Tables without English are refused at construction, since English is the fall-back for the
  // other languages.
  EXPECT_THROW(Localisation({Table("fr", {})}, prefs), std::invalid_argument);
}

TEST(LocalisationAssets, EnglishAndFrenchHoldTheSameTerms) {
  const auto tables = Localisation::LoadDirectory(kLangDir);
  // Has to stop the test on failure, because the lines below index both tables.
  ASSERT_EQ(tables.size(), 2u);
  std::set<std::string> en, fr;
  for (const auto& [k, v] : tables[0].terms) en.insert(k);
  for (const auto& [k, v] : tables[1].terms) fr.insert(k);
  EXPECT_EQ(tables[0].code, "en");
  EXPECT_EQ(en, fr);
  for (const auto& t : tables) {
    // An empty text would count as missing, and the player would see the English text or the bare
    // key.
    for (const auto& [k, v] : t.terms) EXPECT_FALSE(v.empty()) << t.code << ": " << k;
  }
}

TEST(LocalisationAssets, HoldTheTermsTheGameUses) {
  TempDir dir;
  Preferences prefs(dir.path() / "prefs");
  Localisation loc(Localisation::LoadDirectory(kLangDir), prefs);
  for (const char* key :
       {"general/free", "general/max", "general/win_continue", "general/win_replay", "general/win_skip",
        "influencers/loan", "influencers/sales", "influencers/brainwash", "tuto/grant_free_shop"}) {
    // HasTranslation looks at the current language only, which is English with fresh preferences;
    // French is covered by the test that compares the key sets.
    EXPECT_TRUE(loc.HasTranslation(key)) << key;
  }
  EXPECT_EQ(loc.Translate("general/free"), "free");
  ASSERT_TRUE(loc.SetCurrentLanguage("fr"));
  EXPECT_EQ(loc.Translate("general/free"), "gratuit");
  EXPECT_EQ(loc.LanguageName("en"), "English");
}

TEST(LocalisationFiles, MalformedTablesNameFilePointerAndProblem) {
  struct Case {
    const char* text;
    const char* message;  // after "<file>: "
  } cases[] = {
      {R"(["a"])", "expected an object of term keys and texts"},
      {R"({"a": "x", "b": 3})", "/b: expected a string"},
      {R"({"": "x"})", "/: empty term key"},
      {R"({"a": "x", "a": "y"})", "duplicate"},
      {R"({"a": "x",})", "line 1"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const auto file = dir.Write("en.json", c.text);
    const std::string error = ErrorOf<json::DataError>([&] { Localisation::LoadTable(file); });
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(error.rfind(file.string() + ": ", 0), 0u) << error;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.text << " -> " << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  }
}

TEST(LocalisationFiles, DirectoryNeedsEnglishAndSkipsOtherFiles) {
  TempDir dir;
  dir.Write("fr.json", R"({"a": "x"})");
  dir.Write("notes.txt", "not a table");
  // The text file must be passed over: read as a table, it would fail as malformed JSON before the
  // lack of English is noticed.
  EXPECT_NE(ErrorOf<json::DataError>([&] { Localisation::LoadDirectory(dir.path()); }).find("missing English"),
            std::string::npos);
  dir.Write("en.json", R"({"a": "y", "editor": {"note": "free"}})");
  const auto tables = Localisation::LoadDirectory(dir.path());
  ASSERT_EQ(tables.size(), 2u);
  EXPECT_EQ(tables[0].code, "en");
  // Only "a" is left: a nested object such as "editor" is skipped, while a number in place of a
  // text is an error.
  EXPECT_EQ(tables[0].terms.size(), 1u);
}

}  // namespace
}  // namespace qm
