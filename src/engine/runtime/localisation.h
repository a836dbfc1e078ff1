#pragma once

// The game's texts in the player's language.
//
// Each language is one term table, assets/lang/LANG.json, a flat object from term key to text:
//
//   { "language/name": "English", "general/free": "free", ... }
//
// LANG (the file's stem) is the language code. Every table gives its own language's name
// under the term "language/name". English ("en") is required: a term missing from the current
// language falls back to English, then to the key itself. An empty text counts as missing.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/runtime/event.h"
#include "engine/runtime/preferences.h"

namespace qm {

struct TermTable {
  std::string code;  // "en", "fr"
  std::map<std::string, std::string, std::less<>> terms;
};

class Localisation {
 public:
  static constexpr std::string_view kEnglish = "en";
  static constexpr std::string_view kPreferenceKey = "Language";
  static constexpr std::string_view kLanguageNameTerm = "language/name";

  // One table, strictly: a JSON object whose values are all strings and whose keys are not
  // empty. Throws json::DataError naming the file and the JSON pointer at fault.
  static TermTable LoadTable(const std::filesystem::path& file);
  // Every *.json of `directory`, in code order. Throws json::DataError when a table is
  // malformed or when there is no English table.
  static std::vector<TermTable> LoadDirectory(const std::filesystem::path& directory);

  // The current language is the one kept in `preferences` when it is known, else English.
  // `preferences` must outlive this object. Throws std::invalid_argument without English.
  Localisation(std::vector<TermTable> tables, Preferences& preferences);

  // Codes of the known languages, in code order.
  std::vector<std::string> Languages() const;
  bool HasLanguage(std::string_view code) const;
  // The language's own name ("Français"), or the code when its table gives none.
  std::string LanguageName(std::string_view code) const;

  const std::string& CurrentLanguage() const { return current_; }
  // Makes `code` the current language, keeps it in the preferences (flushed) and raises
  // LanguageChanged when it differs from the current one. False, changing nothing, for an
  // unknown language.
  bool SetCurrentLanguage(std::string_view code);

  // The text of `key` in the current language, else in English, else the key itself.
  std::string Translate(std::string_view key) const;
  // The text of `key` in the current language only.
  std::optional<std::string> TranslateInCurrent(std::string_view key) const;
  bool HasTranslation(std::string_view key) const { return TranslateInCurrent(key).has_value(); }
  // Whether `key` has a text in the current language or in English: Translate gives more than
  // the key itself.
  bool HasTerm(std::string_view key) const;

  // Raised after the current language changed, so that labels refresh their texts.
  Event<>& LanguageChanged() { return languageChanged_; }

 private:
  const TermTable* Find(std::string_view code) const;
  static const std::string* Lookup(const TermTable& table, std::string_view key);

  std::vector<TermTable> tables_;  // by code
  Preferences* preferences_;
  std::string current_;
  Event<> languageChanged_;
};

}  // namespace qm
