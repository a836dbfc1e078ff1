#pragma once

// The leaderboard panels: one place of a ranking (LBScoreEntryPanelUIController), the player's own
// place (LBScoreEntryYouPanelUIController), the compact preview of the won panel's card (the first
// three places and the player's, LBPreviewPanelUIController) and the full leaderboard panel the map
// entry scene opens over a milestone (the first ten places and the player's, LBPanelUIController).
//
// Each is a component on the root of its own tree, built by Create(parent, context) under a canvas
// object; the full panel raises an event for its back button and never calls the scene directly.
// Its fades run on real time. Avatars are not decoded in this build: a place whose entry carries
// an avatar image keeps the image's bytes and shows a drawn placeholder disc.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/runtime/event.h"
#include "engine/runtime/scene.h"
#include "engine/runtime/sequence.h"
#include "engine/ui/ui.h"
#include "services/leaderboard_manager.h"
#include "ui/kit/panel_kit.h"

namespace qm {

// The avatar of a place: the entry's encoded image, drawn as a placeholder disc.
class LBAvatarImage : public UIImage {
 public:
  std::vector<uint8_t> texture;
};

// One place of a ranking: rank, player name, score and avatar.
class LBScoreEntryPanelUIController : public Component {
 public:
  // A row as wide as its parent (less a margin), kRowHeight high, at the parent's top; move it
  // down with SetTop.
  static LBScoreEntryPanelUIController& Create(SceneObject& parent, const PanelContext& context,
                                               std::string name = "LBScoreEntry");
  static constexpr float kRowHeight = 56.0f;

  // Shows an entry, or clears the place ("-") when there is none. An entry without an image leaves
  // the avatar as it was; no entry hides it.
  void UpdateValues(const LeaderboardScoreEntry* entry);
  void SetTop(float top);

  UILabel& RankText() const { return *_rankText; }
  UILabel& PlayerNameText() const { return *_playerNameText; }
  UILabel& ScoreText() const { return *_scoreText; }
  LBAvatarImage* AvatarImage() const { return _avatarImage; }

 private:
  friend class LBScoreEntryYouPanelUIController;
  UILabel* _rankText = nullptr;
  UILabel* _playerNameText = nullptr;
  UILabel* _scoreText = nullptr;
  LBAvatarImage* _avatarImage = nullptr;  // optional
};

// The player's own place: a "you" caption, rank, score and avatar.
class LBScoreEntryYouPanelUIController : public Component {
 public:
  static LBScoreEntryYouPanelUIController& Create(SceneObject& parent, const PanelContext& context);
  static constexpr float kRowHeight = 64.0f;

  // As LBScoreEntryPanelUIController::UpdateValues, without the name.
  void UpdateCurrentPlayerValues(const LeaderboardScoreEntry* entry);
  void SetTop(float top);

  UILabel& RankText() const { return *_rankText; }
  UILabel& ScoreText() const { return *_scoreText; }
  UILabel& YouText() const { return *_youText; }
  LBAvatarImage* AvatarImage() const { return _avatarImage; }

 private:
  UILabel* _rankText = nullptr;
  UILabel* _scoreText = nullptr;
  UILabel* _youText = nullptr;
  LBAvatarImage* _avatarImage = nullptr;  // optional
};

// The first three places and the player's, in a block of kSize canvas units; filled by its owner.
class LBPreviewPanelUIController : public Component {
 public:
  static LBPreviewPanelUIController& Create(SceneObject& parent, const PanelContext& context);
  static constexpr Vec2 kSize{600.0f, 260.0f};

  LBScoreEntryPanelUIController* ScoreEntry_01 = nullptr;
  LBScoreEntryPanelUIController* ScoreEntry_02 = nullptr;
  LBScoreEntryPanelUIController* ScoreEntry_03 = nullptr;
  LBScoreEntryYouPanelUIController* PlayerEntry = nullptr;
};

// The full leaderboard of a milestone over the map entry scene: the first ten places and the
// player's, loaded when it opens, with a loading text until they are in and an error picture when
// the leaderboard cannot be reached. Inactive until Display.
class LBPanelUIController : public Component {
 public:
  static LBPanelUIController& Create(SceneObject& parent, const PanelContext& context);

  static constexpr size_t kPlaces = 10;
  static constexpr float SHOW_DURATION = 0.6f;
  static constexpr float HIDE_DURATION = 0.3f;
  static constexpr std::string_view NO_LB_LOG = ": no lb found or no connection?";
  static constexpr std::string_view NOT_ACCESSIBLE_LOG = " not accessible";

  // Opens the panel for `lb` and fills it as the answers come in. Start it on this panel (so that
  // it ends with it): panel.StartSequence(panel.Display(lb)). A later Display or Hide supersedes
  // it: its late answers are dropped.
  Sequence Display(const LeaderboardSO* lb);
  // Fades the panel out, then deactivates it.
  void Hide();
  bool IsOpen() const;

  // The service the panel asks; unset, the process-wide one (PersistenceManager::Leaderboards).
  void SetLeaderboardManager(LeaderboardManager* manager) { _leaderboardManager = manager; }

  // The back button (the map entry scene closes the panel on it).
  Event<> OnBackButtonClick;

  UIButton& BackButton() const { return *_backButton; }
  SceneObject& SelectedOnOpen() const { return *_selectedOnOpen; }
  const std::vector<LBScoreEntryPanelUIController*>& ScoreEntries() const { return _scoreEntries; }
  LBScoreEntryYouPanelUIController& PlayerEntry() const { return *_playerEntry; }
  UILabel& LoadingText() const { return *_loadingText; }
  UILabel& TitleText() const { return *_titleText; }
  SceneObject& LeaderboardPanel() const { return *_leaderboardPanel; }
  SceneObject& ErrorImage() const { return *_errorImage; }
  CanvasGroup& Group() const { return *_canvasGroup; }

 private:
  LeaderboardManager* Manager() const;
  void Open();
  void ShowError();
  Tweens& tweens() const;

  SceneObject* _selectedOnOpen = nullptr;
  std::vector<LBScoreEntryPanelUIController*> _scoreEntries;
  LBScoreEntryYouPanelUIController* _playerEntry = nullptr;
  UILabel* _loadingText = nullptr;
  UILabel* _titleText = nullptr;
  SceneObject* _leaderboardPanel = nullptr;
  SceneObject* _errorImage = nullptr;
  CanvasGroup* _canvasGroup = nullptr;
  UIButton* _backButton = nullptr;
  Subscription _backClick;
  LeaderboardManager* _leaderboardManager = nullptr;
  uint64_t _displayRun = 0;  // bumped by every Display and Hide
  bool _hiding = false;
};

}  // namespace qm
