#pragma once

// The game's input vocabulary: every action and category of the input map with its fixed id and
// the name assets/input.json binds it by, which actions are read as axes, and the bindings file's
// loader for them.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

#include "engine/input/input_map.h"

namespace qm {

enum class InputAction : int32_t {
  UIHorizontal = 4,
  UIVertical = 5,
  UISubmit = 6,
  UICancel = 7,
  UIMenu = 9,
  UISectionLeft = 10,
  UISectionRight = 11,
  UIToggleSection = 12,
  TogglePlay = 13,
  Objective = 14,
  SelectPause = 15,
  SummaryMoveLeft = 16,
  SummaryMoveRight = 17,
  SummaryRevenue = 18,
  SummaryRefused = 19,
  SummaryOccupancy = 20,
  SelectLocation = 21,
  CancelPause = 22,
  CancelBackResume = 23,
  CancelManual = 24,
  CancelBackQuit = 25,
  SectionExit = 26,
  SectionResume = 27,
  CancelLocation = 28,
  PanHorizontal = 29,
  PanVertical = 30,
  ZoomIn = 31,
  ZoomOut = 32,
  ResetCamera = 33,
  ManualSectionLeft = 34,
  ManualSectionRight = 35,
};

enum class InputCategory : int32_t {
  Default = 0,
  UI = 1,
  IG_Default = 2,
  IG_PauseMenu = 3,
  IG_UIDefault = 4,
  IG_UIManual = 5,
  IG_UIBackResumable = 7,
  IG_UIBackNotResumable = 8,
  IG_LocationNavigation = 9,
};

// The ids the input map knows them by.
constexpr InputActionId ActionId(InputAction action) { return static_cast<InputActionId>(action); }
constexpr InputCategoryId CategoryId(InputCategory category) { return static_cast<InputCategoryId>(category); }

// Every action and category with its name, in identifier order.
std::span<const std::pair<std::string_view, InputAction>> InputActionNames();
std::span<const std::pair<std::string_view, InputCategory>> InputCategoryNames();
std::string_view NameOf(InputAction action);
std::string_view NameOf(InputCategory category);
std::optional<InputAction> InputActionFromName(std::string_view name);
std::optional<InputCategory> InputCategoryFromName(std::string_view name);

// UIHorizontal, UIVertical, PanHorizontal, PanVertical, ZoomIn and ZoomOut are read as axes
// (+1 right and up for the first two), the others as buttons.
bool IsAxisAction(InputAction action);

// The names above for the input map and its bindings file.
const InputNames& GameInputNames();

// Reads assets/input.json: LoadInputBindings with the game's names.
InputBindings LoadGameInputBindings(const std::filesystem::path& file);

}  // namespace qm
