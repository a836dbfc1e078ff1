// The name tables of the game's input actions and categories.

#include "input/input_actions.h"

#include <algorithm>
#include <array>

namespace qm {
namespace {

// Ties each action and category name to its enum value in one pair of constexpr tables, which the
// lookups here work from. NameOf scans a table from value to name and the FromName functions scan
// it from name to value, so both directions agree without a second list to maintain. ById turns
// the same tables into id arrays at compile time, and GameInputNames hands those, with the axis
// ids, to LoadInputBindings. A new enum value therefore needs its row here, or NameOf gives "?"
// for it and the bindings loader is not given its name.
constexpr std::pair<std::string_view, InputAction> kActionNames[] = {
    {"UIHorizontal", InputAction::UIHorizontal},
    {"UIVertical", InputAction::UIVertical},
    {"UISubmit", InputAction::UISubmit},
    {"UICancel", InputAction::UICancel},
    {"UIMenu", InputAction::UIMenu},
    {"UISectionLeft", InputAction::UISectionLeft},
    {"UISectionRight", InputAction::UISectionRight},
    {"UIToggleSection", InputAction::UIToggleSection},
    {"TogglePlay", InputAction::TogglePlay},
    {"Objective", InputAction::Objective},
    {"SelectPause", InputAction::SelectPause},
    {"SummaryMoveLeft", InputAction::SummaryMoveLeft},
    {"SummaryMoveRight", InputAction::SummaryMoveRight},
    {"SummaryRevenue", InputAction::SummaryRevenue},
    {"SummaryRefused", InputAction::SummaryRefused},
    {"SummaryOccupancy", InputAction::SummaryOccupancy},
    {"SelectLocation", InputAction::SelectLocation},
    {"CancelPause", InputAction::CancelPause},
    {"CancelBackResume", InputAction::CancelBackResume},
    {"CancelManual", InputAction::CancelManual},
    {"CancelBackQuit", InputAction::CancelBackQuit},
    {"SectionExit", InputAction::SectionExit},
    {"SectionResume", InputAction::SectionResume},
    {"CancelLocation", InputAction::CancelLocation},
    {"PanHorizontal", InputAction::PanHorizontal},
    {"PanVertical", InputAction::PanVertical},
    {"ZoomIn", InputAction::ZoomIn},
    {"ZoomOut", InputAction::ZoomOut},
    {"ResetCamera", InputAction::ResetCamera},
    {"ManualSectionLeft", InputAction::ManualSectionLeft},
    {"ManualSectionRight", InputAction::ManualSectionRight},
};

constexpr std::pair<std::string_view, InputCategory> kCategoryNames[] = {
    {"Default", InputCategory::Default},
    {"UI", InputCategory::UI},
    {"IG_Default", InputCategory::IG_Default},
    {"IG_PauseMenu", InputCategory::IG_PauseMenu},
    {"IG_UIDefault", InputCategory::IG_UIDefault},
    {"IG_UIManual", InputCategory::IG_UIManual},
    {"IG_UIBackResumable", InputCategory::IG_UIBackResumable},
    {"IG_UIBackNotResumable", InputCategory::IG_UIBackNotResumable},
    {"IG_LocationNavigation", InputCategory::IG_LocationNavigation},
};

// The interface's two directions are axes too, so that the event system can tell left from
// right; read as buttons they are pressed either way.
constexpr InputAction kAxisActions[] = {InputAction::UIHorizontal, InputAction::UIVertical, InputAction::PanHorizontal,
                                        InputAction::PanVertical,  InputAction::ZoomIn,     InputAction::ZoomOut};

// The same tables by id, for the input map.
template <class E, size_t N>
constexpr auto ById(const std::pair<std::string_view, E> (&table)[N]) {
  // The id comes from the enum value and not from the row's position, because the numbering has
  // gaps: row 4 of the action table becomes {"UIMenu", 9}. N is deduced from the table, so the
  // array grows with it.
  std::array<std::pair<std::string_view, int32_t>, N> out{};
  for (size_t i = 0; i < N; ++i) out[i] = {table[i].first, static_cast<int32_t>(table[i].second)};
  return out;
}
constexpr auto kActionIds = ById(kActionNames);
constexpr auto kCategoryIds = ById(kCategoryNames);
// Gives the ids 4, 5, 29, 30, 31 and 32, in the order of kAxisActions. IsAxisAction searches that
// same list, so one edit there changes both what the game and what the input map take for an axis.
constexpr auto kAxisIds = [] {
  std::array<InputActionId, std::size(kAxisActions)> out{};
  for (size_t i = 0; i < out.size(); ++i) out[i] = ActionId(kAxisActions[i]);
  return out;
}();

}  // namespace

// The spans view constexpr tables with static storage, so callers may keep them, and the names in
// them, for the whole run.
std::span<const std::pair<std::string_view, InputAction>> InputActionNames() { return kActionNames; }
std::span<const std::pair<std::string_view, InputCategory>> InputCategoryNames() { return kCategoryNames; }

std::string_view NameOf(InputAction action) {
  for (const auto& [name, value] : kActionNames) {
    if (value == action) return name;
  }
  // Reached for a number without a row, such as 8 cast to InputAction. "?" is no row's name, so
  // feeding it back to InputActionFromName gives nullopt.
  return "?";
}

std::string_view NameOf(InputCategory category) {
  for (const auto& [name, value] : kCategoryNames) {
    if (value == category) return name;
  }
  return "?";
}

// The comparison is exact, case included: "UISubmit" gives the action and "uisubmit" gives
// nullopt.
std::optional<InputAction> InputActionFromName(std::string_view name) {
  for (const auto& [n, value] : kActionNames) {
    if (n == name) return value;
  }
  return std::nullopt;
}

std::optional<InputCategory> InputCategoryFromName(std::string_view name) {
  for (const auto& [n, value] : kCategoryNames) {
    if (n == name) return value;
  }
  // An unknown name stays distinct from Default, which is itself a category with the value 0.
  return std::nullopt;
}

bool IsAxisAction(InputAction action) {
  return std::find(std::begin(kAxisActions), std::end(kAxisActions), action) != std::end(kAxisActions);
}

const InputNames& GameInputNames() {
  // Built on the first call and kept until the program ends, so the returned reference can be
  // held. The id arrays it is made from are static as well.
  static const InputNames names{kActionIds, kCategoryIds, kAxisIds};
  return names;
}

InputBindings LoadGameInputBindings(const std::filesystem::path& file) {
  return LoadInputBindings(file, GameInputNames());
}

}  // namespace qm
