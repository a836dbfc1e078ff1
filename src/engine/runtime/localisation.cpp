// Localisation: loading the term tables of assets/lang, the current language kept in the
// preferences, and translating with the fall-back to English and then to the key.

#include "engine/runtime/localisation.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "util/json_read.h"

namespace qm {

// Turns a directory of JSON files into term tables and answers text lookups from them.
// LoadDirectory runs LoadTable on each file, and the constructor takes the resulting vector and
// picks the starting language. After that the tables stay as they are and only current_ changes,
// through SetCurrentLanguage. Reads pick a table with Find and a text with Lookup. The constructor
// refuses a set without English, which is why HasTerm and Translate can dereference Find(kEnglish)
// without a null test.
TermTable Localisation::LoadTable(const std::filesystem::path& file) {
  const json::Document doc = json::Document::Load(file);
  const json::Value& root = doc.root();
  if (!root.isObject()) doc.Fail(root, "expected an object of term keys and texts");
  TermTable table;
  table.code = file.stem().string();
  for (const auto& [key, value] : root.members()) {
    // Skipped before its value is read, so this entry need not be a string.
    if (key == "editor") continue;
    if (key.empty()) doc.Fail(value, "empty term key");
    table.terms.emplace(key, json::ReadString(doc, value));
  }
  return table;
}

std::vector<TermTable> Localisation::LoadDirectory(const std::filesystem::path& directory) {
  std::vector<std::filesystem::path> files;
  std::error_code error;
  // The error_code overloads keep a missing or unreadable directory from throwing here; the loop
  // ends and the error is rethrown below as a DataError.
  for (std::filesystem::directory_iterator it(directory, error), end; !error && it != end; it.increment(error)) {
    if (it->path().extension() == ".json") files.push_back(it->path());
  }
  if (error) throw json::DataError(directory.string() + ": cannot read: " + error.message());
  // Directory iteration order is unspecified; sorting makes the load order repeatable.
  std::sort(files.begin(), files.end());
  std::vector<TermTable> tables;
  for (const auto& file : files) tables.push_back(LoadTable(file));
  const bool hasEnglish =
      std::any_of(tables.begin(), tables.end(), [](const TermTable& t) { return t.code == kEnglish; });
  if (!hasEnglish) throw json::DataError((directory / "en.json").string() + ": missing English term table");
  return tables;
}

Localisation::Localisation(std::vector<TermTable> tables, Preferences& preferences)
    : tables_(std::move(tables)), preferences_(&preferences) {
  std::sort(tables_.begin(), tables_.end(), [](const TermTable& a, const TermTable& b) { return a.code < b.code; });
  if (Find(kEnglish) == nullptr) throw std::invalid_argument("no English term table");
  const std::string kept = preferences_->GetString(kPreferenceKey, kEnglish);
  // A kept code without a table, say "fr", gives English for this run but leaves the stored
  // preference untouched.
  current_ = HasLanguage(kept) ? kept : std::string(kEnglish);
}

const TermTable* Localisation::Find(std::string_view code) const {
  for (const auto& t : tables_) {
    if (t.code == code) return &t;
  }
  return nullptr;
}

// The result points into `table` and is null for an absent or empty text, so callers handle both
// the same way.
const std::string* Localisation::Lookup(const TermTable& table, std::string_view key) {
  const auto it = table.terms.find(key);
  if (it == table.terms.end() || it->second.empty()) return nullptr;
  return &it->second;
}

std::vector<std::string> Localisation::Languages() const {
  std::vector<std::string> codes;
  for (const auto& t : tables_) codes.push_back(t.code);
  return codes;
}

bool Localisation::HasLanguage(std::string_view code) const { return Find(code) != nullptr; }

std::string Localisation::LanguageName(std::string_view code) const {
  if (const TermTable* t = Find(code)) {
    // No English fallback here: it would label a nameless "fr" table "English".
    if (const std::string* name = Lookup(*t, kLanguageNameTerm)) return *name;
  }
  return std::string(code);
}

bool Localisation::SetCurrentLanguage(std::string_view code) {
  if (!HasLanguage(code)) return false;
  if (code == current_) return true;
  current_ = std::string(code);
  preferences_->SetString(kPreferenceKey, current_);
  preferences_->Flush();
  // Raised last, so handlers that call Translate already get the new language.
  languageChanged_.Raise();
  return true;
}

std::optional<std::string> Localisation::TranslateInCurrent(std::string_view key) const {
  if (const TermTable* t = Find(current_)) {
    if (const std::string* text = Lookup(*t, key)) return *text;
  }
  return std::nullopt;
}

bool Localisation::HasTerm(std::string_view key) const {
  return HasTranslation(key) || Lookup(*Find(kEnglish), key) != nullptr;
}

std::string Localisation::Translate(std::string_view key) const {
  // With "fr" current and an empty "general/free" there, this yields nothing and the English
  // "free" is returned.
  if (auto text = TranslateInCurrent(key)) return *std::move(text);
  if (const std::string* text = Lookup(*Find(kEnglish), key)) return *text;
  return std::string(key);
}

}  // namespace qm
