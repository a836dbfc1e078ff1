#pragma once

// The manual of the map: a few pages on how the game works, each behind a numbered button, and
// last the page with the milestone's stored solution. Pages are discovered in order: a page's
// button opens only once the player has reached the page with the continue button, and the
// furthest page reached is kept in the player's game data, so the manual opens where they left
// it. The solution page unlocks once every page has been read. The discoverable button (locked
// until discovered) is shared with other screens; the checkable one lives in the kit.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/runtime/event.h"
#include "engine/runtime/scene.h"
#include "engine/ui/ui.h"
#include "ui/ingame/summary_panels.h"
#include "ui/kit/checkable_button.h"

namespace qm {

class UserDataManager;

// What the manual asks of its last page, the one with the stored solution: the page shows a
// spoiler warning and, on request, replays the solution.
class IManualSolucePage {
 public:
  virtual ~IManualSolucePage() = default;
  virtual void Display() = 0;
  virtual void Hide() = 0;
  virtual void DisplaySolution() = 0;
  virtual void RefreshMapConfig() = 0;
  virtual bool HasASoluce() const = 0;
  virtual bool IsDisplayingSolution() const = 0;
};

// A button that stays locked, and shows no picture, until it is discovered; selected, its picture
// takes the highlight colour.
class DiscoverableButtonUIController : public Component {
 public:
  void SetDiscovered(bool discovered);
  void SetSelected(bool isSelected);
  bool IsDiscovered() const { return _isDiscovered; }
  bool IsSelected() const { return _isSelected; }

  UIButton* _button = nullptr;
  UIGraphic* _discoveredImage = nullptr;  // the picture shown once discovered
  UIGraphic* _lockedImage = nullptr;      // shown instead until then (may be none)
  UILabel* _markText = nullptr;           // the text on the picture, kept readable on either colour
  Color _highlightColor{1.0f, 1.0f, 1.0f, 1.0f};

 private:
  bool _isDiscovered = false;
  bool _isSelected = false;
};

// One page of the manual, shown or hidden as a whole.
class ManualPageUIController : public Component {
 public:
  void Show() { object().SetActive(true); }
  void Hide() { object().SetActive(false); }
  bool IsShown() const { return object().activeSelf(); }
};

// What the manual is built with.
struct ManualContext {
  PanelContext panels;
  UserDataManager* gameData = nullptr;  // the furthest page reached; none: only the first page
  // Builds the solution page inside the manual's card (in the area given); none: a page without
  // a solution.
  std::function<IManualSolucePage*(SceneObject& area)> addSolucePage;
};

class ManualPanelUIController : public Component {
 public:
  // The selected index that stands for the solution page; any index at or past the page count
  // selects it.
  static constexpr int32_t SOLUCE_INDEX = 10;
  static constexpr int32_t kPageCount = 5;

  // Builds the panel (hidden) as a child of `parent`. The close button raises OnCloseButtonClick.
  static ManualPanelUIController& Create(SceneObject& parent, const ManualContext& context);

  Event<> OnCloseButtonClick;

  void DisplayPanel();
  void HidePanel();
  void RefreshMapConfig();
  bool IsDisplayed() const;
  void StartListeningToUserInput() { _listenToUserInput = true; }
  void StopListeningToUserInput() { _listenToUserInput = false; }
  bool IsListening() const { return _listenToUserInput; }

  void SetSelectedPageIndex(int32_t index);
  void OnPageButtonClick(int32_t pageIndex);
  void OnSoluceButtonClick();
  void OnContinueButtonClick();

  void Awake() override { WantUpdate(); }
  void Update() override;
  void OnDestroy() override;

  int32_t SelectedPageIndex() const { return _selectedPageIndex; }
  bool IsOnSolucePage() const { return _selectedPageIndex >= PageCount(); }
  int32_t PageCount() const { return static_cast<int32_t>(_pages.size()); }
  DiscoverableButtonUIController& PageButton(int32_t i) const { return *_pageButtons.at(static_cast<size_t>(i)); }
  ManualPageUIController& Page(int32_t i) const { return *_pages.at(static_cast<size_t>(i)); }
  DiscoverableButtonUIController& SoluceButton() const { return *_soluceButton; }
  UIButton& ContinueButton() const { return *_continueButton; }
  UILabel& ContinueText() const { return *_continueText; }
  UIButton& CloseButton() const { return *_closeButton; }
  IManualSolucePage* SolucePage() const { return _solucePage; }

 private:
  void Deselect();
  void Select(int32_t index);
  void ShowContinue(bool shown);
  void SelectInInterface(UIButton* button);
  // Listening comes back 0.2 s of real time after a press.
  void ListenAgainSoon();
  void PlayButtonSound();
  void PlayNegativeSound();

  ManualContext _context;
  SceneObject* _panel = nullptr;
  std::vector<DiscoverableButtonUIController*> _pageButtons;
  std::vector<ManualPageUIController*> _pages;
  DiscoverableButtonUIController* _soluceButton = nullptr;
  IManualSolucePage* _solucePage = nullptr;
  UIButton* _continueButton = nullptr;
  UILabel* _continueText = nullptr;
  UIButton* _closeButton = nullptr;
  std::vector<Subscription> _clicks;
  int32_t _selectedPageIndex = -1;
  bool _listenToUserInput = false;
  TweenId _listenAgain;
};

}  // namespace qm
