// The start-up: Main's publishing of the configuration, frame rate and pause, resume and quit
// handling, and the loading screen's loading, choice of the first scene and start-up errors.

#include "services/startup.h"

#include "config/catalogue.h"
#include "config/configs.h"
#include "engine/runtime/engine.h"
#include "engine/runtime/log.h"
#include "input/input_controls_helper.h"
#include "persistence/save_game_helper.h"
#include "persistence/user_data.h"
#include "services/achievement_manager.h"
#include "services/application_helper.h"
#include "services/leaderboard_manager.h"
#include "services/notification_manager.h"
#include "services/registries.h"
#include "services/scene_transition.h"
#include "services/service_holder.h"
#include "services/store_manager.h"

namespace qm {

// ---- Main --------------------------------------------------------------------------------------

Sequence Main::DoWaitLoad() {
  // Only a successful run sets the flag, so a call after a failed run goes through all the steps
  // again.
  if (_isLoaded) co_return;
  // Calling an empty std::function throws, so each platform hook is tested first. With none set,
  // the log line shows a default Viewport and an empty language.
  const Viewport screen = application.screenSize ? application.screenSize() : Viewport{};
  DebugHelper::Log(application.productName + " - Version: " + application.version + " - " + application.platform +
                       " - Resolution: " + std::to_string(screen.width) + "x" + std::to_string(screen.height) +
                       " - Language: " + (application.languageCode ? application.languageCode() : std::string()),
                   true);
  if (PersistenceManager::Store != nullptr) PersistenceManager::Store->Init();
  // ChooseFirstScene reads the catalogue from ConfigAssetsManager, so it has to be published
  // before this sequence ends.
  SetConfigAssets();
  SetFrameRate();
  // Storage comes up before the user data; pause and quit take the two down in the opposite order.
  SaveGameHelper::Init();
  if (userData != nullptr) {
    userData->Init();
    // DoLoad notices the failure through IsLoaded() staying false. A null userData skips this
    // check and still counts as loaded.
    if (!userData->IsInitialized()) {
      DebugHelper::LogError(userData->InitError());
      co_return;
    }
  }
  // The tweens' defaults (linear easing) are built in.
  co_await NextFrame();
  _isLoaded = true;
}

// Fields left unset in the scene are published as null, which is why ChooseFirstScene tests the
// catalogue before using it.
void Main::SetConfigAssets() {
  ConfigAssetsManager::Settings = _settingsSO;
  ConfigAssetsManager::MapEntryConfigLibrary = _mapEntryConfigLibrarySO;
  ConfigAssetsManager::Templates = _templateLibrarySO;
  ConfigAssetsManager::Sprites = _spriteLibrarySO;
  ConfigAssetsManager::Audio = _audioSO;
  ConfigAssetsManager::Cutscenes = _cutsceneLibrarySO;
  ConfigAssetsManager::Sentences = _sentenceLibrarySO;
  ConfigAssetsManager::Achievements = _achievementsSO;
}

void Main::SetFrameRate() {
  if (_settingsSO != nullptr && application.setTargetFrameRate) application.setTargetFrameRate(_settingsSO->TargetFPS);
}

// The session is copied before Exit shuts it down. The caller keeps the copy and hands it to
// OnApplicationResume.
GameSession Main::OnApplicationPause(UserDataManager& userData) {
  GameSession before = userData.Session();
  userData.Exit();
  SaveGameHelper::Exit();
  return before;
}

void Main::OnApplicationResume(UserDataManager& userData, const GameSession& beforePause) {
  SaveGameHelper::Init();
  // Every record was saved when it changed, so reading them back gives the same user data as
  // before the pause; the in-memory selection is carried over.
  if (userData.IsInitialized()) return;
  userData.Init();
  if (!userData.IsInitialized()) {
    DebugHelper::LogError(userData.InitError());
    return;
  }
  // The selection goes on top of the records just read back, so this must follow a successful
  // Init; a failed one returns above with nothing restored.
  userData.RestoreSelection(beforePause);
}

void Main::OnApplicationQuit(UserDataManager& userData) {
  DebugHelper::Log("Application Quit", true);
  userData.Exit();
  SaveGameHelper::Exit();
}

// ---- Loading screen ----------------------------------------------------------------------------

void LoadingScreen::OnEnable() {
  // exchange returns the old flag while setting it, so the first enable starts the load and later
  // ones return here.
  if (std::exchange(_started, true)) return;
  StartSequence(DoLoad());
}

Sequence LoadingScreen::DoLoad() {
  Engine& eng = engine();
  // Taken before the global scene is requested, so loading time counts towards kMinimumDuration:
  // after 3 s of loading the wait below lasts about 1.5 s more, after 6 s it is skipped.
  const double start = eng.time.unscaledTime;
  ApplicationHelper::LoadScene(eng, kGlobalSceneName, true);
  SceneObject* controllers = nullptr;
  for (;;) {
    // Both the scene and the controllers object inside it must exist. The search is repeated once
    // per frame until they do.
    if (Scene* global = eng.FindScene(kGlobalSceneName)) controllers = global->Find(kGlobalControllersName);
    if (controllers != nullptr) break;
    co_await NextFrame();
  }
  // Published before Main runs, because DoWaitLoad already uses PersistenceManager::Store.
  // HeldService gives null for a service without a holder, hence the null tests further down.
  PersistenceManager::SceneTransition = controllers->Get<SceneTransitionUIController>();
  PersistenceManager::Sound = HeldService<SoundManager>(*controllers);
  PersistenceManager::Store = HeldService<StoreManager>(*controllers);
  PersistenceManager::Leaderboards = HeldService<LeaderboardManager>(*controllers);
  PersistenceManager::Achievements = HeldService<AchievementManager>(*controllers);
  PersistenceManager::Notifications = HeldService<NotificationManager>(*controllers);

  if (main != nullptr) co_await main->DoWaitLoad();
  if (main != nullptr && !main->IsLoaded()) {
    // Ending here leaves ChosenScene() empty and requests no transition, so the loading screen
    // stays up with the error.
    ShowStartupError();
    co_return;
  }
  co_await NextFrame();

  // After Main has run, the store is normally signed in and this call only logs; without a Main it
  // is the first sign-in.
  if (PersistenceManager::Store != nullptr) PersistenceManager::Store->Init();
  if (PersistenceManager::Achievements != nullptr) PersistenceManager::Achievements->Init();
  if (PersistenceManager::Leaderboards != nullptr) PersistenceManager::Leaderboards->Init();

  // Needs the catalogue and user data that Main brought up, so it cannot move above the wait for
  // Main.
  _chosenScene = ChooseFirstScene();

  while (eng.time.unscaledTime - start < kMinimumDuration) co_await NextFrame();

  if (PersistenceManager::SceneTransition != nullptr) {
    PersistenceManager::SceneTransition->TransitionToSceneAsync(_chosenScene);
  }
  // The transition request returns without waiting for the fade, so input is set up while the
  // transition may still be running.
  InputControlsHelper::Init(inputPlayer);
}

std::string LoadingScreen::ChooseFirstScene() {
  const MapEntryConfigLibrarySO* catalogue = ConfigAssetsManager::MapEntryConfigLibrary;
  if (userData == nullptr || catalogue == nullptr) return _sceneNameToLoad;
  // Until the first milestoned map of entry 0 is completed, every start leads to the intro. The
  // session is reset before the entry and map are selected, so the selection lands on the fresh
  // session.
  if (!userData->IsEntryFirstMilestonedMapCompleted(0)) {
    userData->ResetGameSession();
    if (const MapEntryConfigSO* entry = catalogue->GetMapEntryConfigAtIndex(0)) {
      userData->UpdateSelectedMapEntryID(entry->ID);
      if (const MapConfigSO* first = entry->GetFirstMilestonedMap()) userData->UpdateSelectedMapID(first->MapID);
    }
    return "Intro";
  }
  if (userData->GameSession_HasQuitWhilePlaying()) {
    const MapModel* last = userData->GameSession_LastPlayedMap();
    const MapEntryConfigSO* entry = nullptr;
    // The lookup also hands back the owning entry through its second argument. With no last map it
    // is skipped and both pointers stay null.
    const MapConfigSO* map =
        last != nullptr ? catalogue->TryToGetMapConfigFromLastPlayedMapID(last->MapID(), &entry) : nullptr;
    if (map != nullptr && entry != nullptr) {
      userData->UpdateSelectedMapEntryID(entry->ID);
      userData->UpdateSelectedMapID(map->MapID);
      return map->SceneName;
    }
    // An unusable session does not stop the start-up: it is logged and reset, and control falls
    // through to the default scene.
    DebugHelper::LogError(kInvalidSessionError);
    userData->ResetGameSession();
  }
  return _sceneNameToLoad;
}

void LoadingScreen::ShowStartupError() {
  _failed = true;
  // Main and this screen hold separate userData pointers. If this one is null, the file and the
  // problem are both reported as empty strings.
  const std::string file =
      userData != nullptr ? SaveGameHelper::GetSavePath(userData->InitErrorFileName()).string() : std::string();
  const std::string problem = userData != nullptr ? userData->InitError() : std::string();
  if (_loadingText != nullptr) _loadingText->text = _errorTitle;
  if (_engagementInvite != nullptr) _engagementInvite->SetActive(false);
  if (_errorText != nullptr) {
    _errorText->text = file;
    _errorText->object().SetActive(true);
  }
  if (_errorProblemText != nullptr) {
    _errorProblemText->text = problem;
    _errorProblemText->object().SetActive(true);
  }
  // Called last, once the labels are filled in, with the same two strings they show.
  if (onStartupFailed) onStartupFailed(file, problem);
}

}  // namespace qm
