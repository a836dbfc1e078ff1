// The manual panel: its card with a row of page buttons, the pages, the solution page's area, the
// continue and close buttons; the discovery of pages in order, kept in the game data; and the
// discoverable button. Presses are taken only while the panel listens, and listening comes back 0.2 s
// of real time after each press, so that one press never counts twice.

#include "ui/ingame/manual_panel.h"

#include <algorithm>
#include <utility>

#include "engine/runtime/engine.h"
#include "input/input_controls_helper.h"
#include "persistence/user_data.h"
#include "presentation/sound_manager.h"
#include "presentation/sprites.h"
#include "ui/ingame/ingame_panels.h"
#include "ui/ingame/navigation.h"

namespace qm {

using namespace panel_build;

namespace {

// Create builds the whole panel once, hidden, and puts each page and its button at the same
// position of their vectors, so one index picks both. SetSelectedPageIndex moves that index:
// Deselect undoes the old page, Select sets up the new one, and an index past the pages means the
// solution. Clicks and the keys read in Update act only while _listenToUserInput is set, and
// HidePanel has to cancel the pending timer that would set it again. Once the panel is built, the
// continue button is what discovers pages and writes the furthest one to the game data.
constexpr Vec2 kCentre{0.5f, 0.5f};
constexpr Color kDim{0.0f, 0.0f, 0.0f, 0.55f};
constexpr Color kBlack{0.0f, 0.0f, 0.0f, 1.0f};
constexpr Vec2 kCardSize{1100.0f, 700.0f};
constexpr float kPageButtonSize = 76.0f;
constexpr int kLinesPerPage = 4;

}  // namespace

// ---- Discoverable button -------------------------------------------------------------------------------

void DiscoverableButtonUIController::SetDiscovered(bool discovered) {
  _isDiscovered = discovered;
  if (_button != nullptr) _button->SetInteractable(discovered);
  if (_discoveredImage != nullptr) _discoveredImage->object().SetActive(discovered);
  if (_lockedImage != nullptr) _lockedImage->object().SetActive(!discovered);
}

void DiscoverableButtonUIController::SetSelected(bool isSelected) {
  _isSelected = isSelected;
  if (_discoveredImage != nullptr) _discoveredImage->color = isSelected ? _highlightColor : kBlack;
  if (_markText != nullptr) _markText->style.color = isSelected ? palette::kInk : palette::kPaper;
}

// ---- Building -------------------------------------------------------------------------------------

namespace {

// A round page button. Discovered, it shows its picture (black, or the highlight colour while its
// page is shown) with its number or mark; before that, a dim circle with a lock's dot.
DiscoverableButtonUIController& BuildPageButton(SceneObject& row, std::string name, float x, const std::string& mark,
                                                Color highlight) {
  UIImage& background = Image(row, std::move(name), {0.5f, 0.0f}, kCentre, {x, kPageButtonSize * 0.5f},
                              {kPageButtonSize, kPageButtonSize}, palette::kNight, kPageButtonSize * 0.5f);
  SceneObject& o = background.object();
  UIImage& lock = Image(o, "Locked", kCentre, kCentre, {}, {18.0f, 18.0f}, palette::kMist, 9.0f);
  UIImage& picture = Image(o, "Picture", kCentre, kCentre, {}, {kPageButtonSize - 8.0f, kPageButtonSize - 8.0f}, kBlack,
                           (kPageButtonSize - 8.0f) * 0.5f);
  UILabel& label = Label(picture.object(), "Mark", kCentre, kCentre, {0.0f, 1.0f}, {kPageButtonSize, kPageButtonSize},
                         36.0f, palette::kPaper, TextAlign::Center, true);
  label.style.valign = TextVAlign::Middle;
  label.text = mark;
  o.Add<UISelectionVisualizer>()._visualizerTemplate = BuildFocusHighlight;
  auto& button = o.Add<ExtendedButton>();
  button.targetGraphic = &background;
  auto& d = o.Add<DiscoverableButtonUIController>();
  d._button = &button;
  d._discoveredImage = &picture;
  d._lockedImage = &lock;
  d._markText = &label;
  d._highlightColor = highlight;
  return d;
}

// Index 0 becomes the object Page1 and reads its title from manual/page_1_title and its lines from
// manual/page_1_1 to manual/page_1_4. The page is left inactive until Select shows it.
ManualPageUIController& BuildPage(SceneObject& card, const PanelContext& context, int index) {
  SceneObject& o =
      Place(card, "Page" + std::to_string(index + 1), {0.5f, 0.0f}, {0.5f, 0.0f}, {0.0f, 150.0f}, {1000.0f, 400.0f});
  const std::string prefix = "manual/page_" + std::to_string(index + 1);
  Label(o, "Title", {0.5f, 0.0f}, {0.5f, 0.0f}, {0.0f, 0.0f}, {1000.0f, 64.0f}, 48.0f, palette::kPaper,
        TextAlign::Center, true)
      .text = context.Translate(prefix + "_title");
  // The lines start at 96, 168, 240 and 312. A fifth would start at 384 and, being 60 high, end at
  // 444, past the page's height of 400.
  for (int line = 0; line < kLinesPerPage; ++line) {
    Label(o, "Line" + std::to_string(line + 1), {0.5f, 0.0f}, {0.5f, 0.0f},
          {0.0f, 96.0f + 72.0f * static_cast<float>(line)}, {1000.0f, 60.0f}, 30.0f, palette::kMist, TextAlign::Center)
        .text = context.Translate(prefix + "_" + std::to_string(line + 1));
  }
  auto& page = o.Add<ManualPageUIController>();
  o.SetActive(false);
  return page;
}

}  // namespace

ManualPanelUIController& ManualPanelUIController::Create(SceneObject& parent, const ManualContext& context) {
  SceneObject& root = Stretch(parent, "ManualPanel");
  auto& panel = root.Add<ManualPanelUIController>();
  panel._context = context;
  panel._panel = &root;
  UIImage& dim = root.Add<UIImage>();
  dim.color = kDim;
  dim.raycastTarget = true;
  UIImage& card = Image(root, "Card", kCentre, kCentre, {}, kCardSize, palette::kInk, 36.0f);
  card.raycastTarget = true;
  SceneObject& c = card.object();
  const Color highlight = context.panels.Settings().HighlightColor;

  // The page buttons, and the solution's after them.
  SceneObject& row = Place(c, "PageButtons", {0.5f, 0.0f}, {0.5f, 0.0f}, {0.0f, 40.0f}, {kCardSize.x, kPageButtonSize});
  const float pitch = kPageButtonSize + 28.0f;
  // With 5 pages and the solution there are 6 buttons and 5 gaps of 76 + 28 = 104, so the first
  // centre lies at -104 * 5 / 2 = -260. The other pages follow at -156, -52, 52 and 156 and the
  // solution at 260, which keeps the row centred.
  const float first = -pitch * static_cast<float>(kPageCount) * 0.5f;
  for (int i = 0; i < kPageCount; ++i) {
    DiscoverableButtonUIController& b =
        BuildPageButton(row, "PageButton" + std::to_string(i + 1), first + pitch * static_cast<float>(i),
                        std::to_string(i + 1), highlight);
    panel._pageButtons.push_back(&b);
    panel._pages.push_back(&BuildPage(c, context.panels, i));
    panel._clicks.push_back(b._button->onClick.Subscribe([p = &panel, i] { p->OnPageButtonClick(i); }));
  }
  panel._soluceButton =
      &BuildPageButton(row, "SoluceButton", first + pitch * static_cast<float>(kPageCount), "!", highlight);
  panel._clicks.push_back(panel._soluceButton->_button->onClick.Subscribe([p = &panel] { p->OnSoluceButtonClick(); }));

  SceneObject& soluceArea = Place(c, "SolucePage", {0.5f, 0.0f}, {0.5f, 0.0f}, {0.0f, 140.0f}, {1000.0f, 420.0f});
  // The callback may be empty or return null, so the panel has to work without a solution page and
  // each later call through _solucePage checks it first.
  if (context.addSolucePage) panel._solucePage = context.addSolucePage(soluceArea);
  if (panel._solucePage != nullptr) panel._solucePage->Hide();

  panel._continueButton = &TextButton(c, "Continue", {0.5f, 0.0f}, {0.0f, 620.0f}, {420.0f, 80.0f},
                                      context.panels.Translate("manual/continue"), palette::kTeal);
  panel._continueText = panel._continueButton->object().GetInChildren<UILabel>();
  panel._clicks.push_back(panel._continueButton->onClick.Subscribe([p = &panel] { p->OnContinueButtonClick(); }));
  // Closing, for the pointer; Escape and the controller's B close it too.
  panel._closeButton =
      &TextButton(c, "Close", {1.0f, 0.0f}, {-60.0f, 60.0f}, {76.0f, 76.0f}, "\xC3\x97", palette::kNight);
  panel._clicks.push_back(panel._closeButton->onClick.Subscribe([p = &panel] { p->OnCloseButtonClick.Raise(); }));
  root.Add<NavigationScope>().firstSelected = panel._continueButton;

  // The pages reached so far: every page up to the stored index; the solution once all are.
  const int32_t discovered = context.gameData != nullptr ? context.gameData->GameData_ManualDiscoveredIndex() : 0;
  // Locked buttons need this call too, since it is what hides their picture and turns off their
  // interaction. A stored 2 opens buttons 0, 1 and 2; without game data the index is 0 and just
  // the first opens.
  for (int32_t i = 0; i < kPageCount; ++i) panel._pageButtons[static_cast<size_t>(i)]->SetDiscovered(i <= discovered);
  const bool all = discovered >= kPageCount - 1;
  panel._soluceButton->SetDiscovered(all);
  // This has to follow the building of the solution page and the continue button, which Select
  // uses. It starts on the solution when the last page has been reached, else on the first page.
  panel.SetSelectedPageIndex(all ? SOLUCE_INDEX : 0);
  root.SetActive(false);
  return panel;
}

// ---- Pages ----------------------------------------------------------------------------------------

void ManualPanelUIController::ShowContinue(bool shown) { _continueButton->object().SetActive(shown); }

void ManualPanelUIController::Deselect() {
  if (_selectedPageIndex < 0) return;
  if (_selectedPageIndex < PageCount()) {
    _pageButtons[static_cast<size_t>(_selectedPageIndex)]->SetSelected(false);
    _pages[static_cast<size_t>(_selectedPageIndex)]->Hide();
    return;
  }
  _soluceButton->SetSelected(false);
  ShowContinue(_solucePage == nullptr || !_solucePage->HasASoluce() || _solucePage->IsDisplayingSolution());
  if (_solucePage != nullptr) _solucePage->Hide();
}

void ManualPanelUIController::Select(int32_t index) {
  if (index < PageCount()) {
    _selectedPageIndex = index;
    _pageButtons[static_cast<size_t>(index)]->SetSelected(true);
    _pages[static_cast<size_t>(index)]->Show();
    ShowContinue(true);
    _continueText->text = _context.panels.Translate("manual/continue");
    return;
  }
  // An index past the pages is stored as 10, so 5 and 10 end up the same. SOLUCE_INDEX has to stay
  // at or above the page count, or it would select an ordinary page.
  _selectedPageIndex = SOLUCE_INDEX;
  _soluceButton->SetSelected(true);
  if (_solucePage != nullptr) _solucePage->Display();
  const bool hasSoluce = _solucePage != nullptr && _solucePage->HasASoluce();
  ShowContinue(hasSoluce);
  _continueText->text = _context.panels.Translate("manual/show_solution");
}

void ManualPanelUIController::SetSelectedPageIndex(int32_t index) {
  Deselect();
  // Choosing the current index again is allowed and sets the page up afresh, which DisplayPanel
  // and RefreshMapConfig rely on. Negative values become 0.
  Select(std::max(index, 0));
}

// ---- Showing --------------------------------------------------------------------------------------

void ManualPanelUIController::SelectInInterface(UIButton* button) {
  if (EventSystem* events = EventSystem::current())
    events->SetSelectedGameObject(button != nullptr ? &button->object() : nullptr);
}

void ManualPanelUIController::DisplayPanel() {
  _panel->SetActive(true);
  // HidePanel hides the solution page, and showing the solution hides the continue button.
  // Selecting the current page again displays the page anew and brings the button back if there is
  // a solution.
  SetSelectedPageIndex(_selectedPageIndex);
  InputControlsHelper::SetMapsEnabled(true, InputCategory::IG_UIDefault);
  InputControlsHelper::SetMapsEnabled(true, InputCategory::IG_UIManual);
  InputControlsHelper::SetMapsEnabled(true, InputCategory::UI);
  // This comes after the selection, which decides whether the continue button is shown. When it is
  // hidden, the current page is the solution's, so the focus goes to that page's button.
  SelectInInterface(_continueButton->object().activeSelf() ? _continueButton : _soluceButton->_button);
  ListenAgainSoon();
}

void ManualPanelUIController::HidePanel() {
  StopListeningToUserInput();
  // A wait still running would turn listening back on after the panel has closed.
  engine().tweens.Kill(_listenAgain);
  SelectInInterface(nullptr);
  // This turns off all input maps, not just the three that DisplayPanel enabled, so the maps
  // needed next have to be enabled after this call.
  InputControlsHelper::SetAllMapsEnabled(false);
  if (_solucePage != nullptr && IsOnSolucePage()) _solucePage->Hide();
  _panel->SetActive(false);
}

void ManualPanelUIController::RefreshMapConfig() {
  if (_solucePage != nullptr) _solucePage->RefreshMapConfig();
  // The new map may have a solution where the old one had none, or the reverse, so the page is
  // selected again to update the continue button.
  if (IsOnSolucePage()) SetSelectedPageIndex(SOLUCE_INDEX);
}

bool ManualPanelUIController::IsDisplayed() const { return _panel != nullptr && _panel->activeSelf(); }

void ManualPanelUIController::ListenAgainSoon() {
  Tweens& tweens = engine().tweens;
  // One wait at a time: a new press restarts the 0.2 s. The tween's step does nothing, as it
  // serves only as a timer.
  tweens.Kill(_listenAgain);
  _listenAgain =
      tweens.Start(this, 0.2f, [](float) {}).SetRealTime().OnComplete([this] { StartListeningToUserInput(); });
}

void ManualPanelUIController::PlayButtonSound() {
  if (SoundManager* sound = _context.panels.Sound()) sound->PlayButtonSound();
}

void ManualPanelUIController::PlayNegativeSound() {
  if (SoundManager* sound = _context.panels.Sound()) sound->PlayNegativeSound();
}

// ---- Presses --------------------------------------------------------------------------------------

void ManualPanelUIController::Update() {
  if (!_listenToUserInput || !IsDisplayed()) return;
  if (InputControlsHelper::GetButtonDown(InputAction::ManualSectionRight)) {
    // Right only moves the focus to the continue button; the page does not turn until that button
    // is pressed.
    if (_continueButton->object().activeSelf()) SelectInInterface(_continueButton);
  } else if (InputControlsHelper::GetButtonDown(InputAction::ManualSectionLeft)) {
    // The solution needs its own case: 10 - 1 = 9 is still past the pages and would select the
    // solution again, so the last page, 4, is named directly.
    if (IsOnSolucePage()) {
      SetSelectedPageIndex(PageCount() - 1);
    } else if (_selectedPageIndex > 0) {
      SetSelectedPageIndex(_selectedPageIndex - 1);
    }
  }
}

void ManualPanelUIController::OnPageButtonClick(int32_t pageIndex) {
  if (!_listenToUserInput || pageIndex == _selectedPageIndex) return;
  if (!_pageButtons.at(static_cast<size_t>(pageIndex))->IsDiscovered()) {
    PlayNegativeSound();
    return;
  }
  PlayButtonSound();
  StopListeningToUserInput();
  SetSelectedPageIndex(pageIndex);
  ListenAgainSoon();
}

void ManualPanelUIController::OnSoluceButtonClick() {
  if (!_listenToUserInput || IsOnSolucePage()) return;
  if (!_soluceButton->IsDiscovered()) {
    PlayNegativeSound();
    return;
  }
  PlayButtonSound();
  StopListeningToUserInput();
  SetSelectedPageIndex(SOLUCE_INDEX);
  ListenAgainSoon();
}

void ManualPanelUIController::OnContinueButtonClick() {
  if (!_listenToUserInput) return;
  StopListeningToUserInput();
  PlayButtonSound();
  const int32_t last = PageCount() - 1;
  if (_selectedPageIndex < last) {
    const int32_t next = _selectedPageIndex + 1;
    DiscoverableButtonUIController& button = *_pageButtons[static_cast<size_t>(next)];
    // Only a page not yet discovered is written, so going back never lowers the stored index: with
    // 3 stored, returning to page 0 and continuing to 1 writes nothing.
    if (!button.IsDiscovered()) {
      button.SetDiscovered(true);
      if (_context.gameData != nullptr) _context.gameData->UpdateGameData_ManualDiscoveredIndex(next);
    }
    SetSelectedPageIndex(next);
  } else if (_selectedPageIndex == last) {
    // This unlocking is not written, because the index 4 stored on reaching the last page is
    // enough for Create to open the solution next time.
    if (!_soluceButton->IsDiscovered()) _soluceButton->SetDiscovered(true);
    SelectInInterface(nullptr);
    SetSelectedPageIndex(SOLUCE_INDEX);
    SelectInInterface(_continueButton->object().activeSelf() ? _continueButton : _soluceButton->_button);
  } else {
    // The focus moves to the solution's button first, because the continue button that held it is
    // about to be hidden.
    SelectInInterface(_soluceButton->_button);
    if (_solucePage != nullptr) _solucePage->DisplaySolution();
    ShowContinue(false);
  }
  ListenAgainSoon();
}

// The timer's callback captures this, so it has to be removed before the panel is gone.
void ManualPanelUIController::OnDestroy() { engine().tweens.KillTarget(this); }

}  // namespace qm
