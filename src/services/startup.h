#pragma once
// The start-up of the game: what it needs from the platform (ApplicationInfo), Main, which
// publishes the configuration assets and brings up storage and the user data, and the LoadingScreen
// that chooses the first scene.

#include <functional>
#include <string>

#include "engine/draw/render.h"
#include "engine/input/input_map.h"
#include "engine/runtime/scene.h"
#include "engine/runtime/sequence.h"
#include "persistence/user_data.h"

namespace qm {

class SettingsSO;
class MapEntryConfigLibrarySO;
class TemplateLibrary;
class SpriteLibrary;
struct AudioLibrary;
class CutsceneLibrary;
class SentenceLibrary;
class AchievementsSO;

// What the start-up log line and the frame rate need from the platform.
struct ApplicationInfo {
  std::string productName = "Quillmark";
  std::string version;
  std::string platform;
  std::function<Viewport()> screenSize;
  std::function<std::string()> languageCode;
  std::function<void(int32_t)> setTargetFrameRate;
};

// The start-up work of the loading scene: publishes the configuration assets, sets the frame
// rate, and brings up storage and the user data.
class Main : public Component {
 public:
  // Set in the scene.
  const SettingsSO* _settingsSO = nullptr;
  const MapEntryConfigLibrarySO* _mapEntryConfigLibrarySO = nullptr;
  const TemplateLibrary* _templateLibrarySO = nullptr;
  const SpriteLibrary* _spriteLibrarySO = nullptr;
  AudioLibrary* _audioSO = nullptr;
  CutsceneLibrary* _cutsceneLibrarySO = nullptr;
  SentenceLibrary* _sentenceLibrarySO = nullptr;
  const AchievementsSO* _achievementsSO = nullptr;
  UserDataManager* userData = nullptr;
  ApplicationInfo application;

  bool IsLoaded() const { return _isLoaded; }

  // Ends without setting the loaded flag when the user data cannot be initialised.
  Sequence DoWaitLoad();
  void SetConfigAssets();
  void SetFrameRate();

  // The application's pause, resume and quit. They outlive the loading scene, so they take
  // the user data they act on.
  // The pause returns the in-memory session it shut down, for the resume to take its
  // selection over.
  static GameSession OnApplicationPause(UserDataManager& userData);
  static void OnApplicationResume(UserDataManager& userData, const GameSession& beforePause);
  static void OnApplicationQuit(UserDataManager& userData);

 private:
  bool _isLoaded = false;
};

// The loading screen: loads the global scene, publishes its services, waits for Main, starts
// the store services and moves to the first scene after at least kMinimumDuration seconds.
class LoadingScreen : public Component {
 public:
  static constexpr double kMinimumDuration = 4.5;
  static constexpr std::string_view kGlobalSceneName = "GlobalScene";
  static constexpr std::string_view kGlobalControllersName = "Global Controllers";
  static constexpr std::string_view kInvalidSessionError =
      "INVALID GameSession has been reset: HasQuitWhilePlaying is true, while LastPlayedMap is null or its MapID "
      "doesn't exists in the current MapEntryConfigLibrary";

  // Set in the scene.
  std::string _sceneNameToLoad = "MenuScene";
  SceneObject* _engagementInvite = nullptr;
  TextRenderer* _loadingText = nullptr;
  // When start-up cannot complete, the loading text says `_errorTitle`, the error text names the
  // file (its full path) and the problem text, on the line below, says what is wrong with it.
  // Labels draw one line each.
  TextRenderer* _errorText = nullptr;
  TextRenderer* _errorProblemText = nullptr;
  std::string _errorTitle;
  Main* main = nullptr;
  UserDataManager* userData = nullptr;
  InputMap* inputPlayer = nullptr;
  // Called with the stored file's full path and the problem when start-up cannot complete.
  std::function<void(const std::string& file, const std::string& problem)> onStartupFailed;

  void OnEnable() override;

  // The scene the start-up moves to, once chosen.
  const std::string& ChosenScene() const { return _chosenScene; }
  bool HasFailed() const { return _failed; }

 private:
  Sequence DoLoad();
  std::string ChooseFirstScene();
  void ShowStartupError();

  bool _started = false;
  bool _failed = false;
  std::string _chosenScene;
};

}  // namespace qm
