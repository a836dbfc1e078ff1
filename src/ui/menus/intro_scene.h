#pragma once
// The intro scene ("Intro"): the short animated story a new player sees before the tutorial
// map. BuildIntroScene builds it; IntroSceneController plays it: the intro's own music and
// sounds (each only when the player has it switched on), the maker-presents line that types
// itself in and out, the corner clock spinning when the sequence says so, and the way on to
// "MAP_TUTO" at the sequence's end, or earlier by the skip button or cancel for a player who
// has seen the intro before. The animation is authored in assets/sequences/intro.json.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/runtime/event.h"
#include "engine/runtime/scene.h"
#include "engine/runtime/tween.h"
#include "engine/sequence/sequence_asset.h"
#include "engine/ui/ui.h"
#include "ui/menus/menus_context.h"

namespace qm {

class AudioSource;
class EventSystem;
class SequencePlayer;

class IntroSceneController : public Component {
 public:
  static constexpr std::string_view kSequenceName = "intro";
  static constexpr std::string_view kEndedSignal = "IntroSceneEnded";
  static constexpr std::string_view kSecondClockSignal = "StartSecondClock";
  static constexpr std::string_view kNextScene = "MAP_TUTO";
  static constexpr float kSecondClockTurn = -1800.0f;  // five full turns backwards
  static constexpr float kSecondClockDuration = 5.0f;

  explicit IntroSceneController(MenusContext context) : context_(std::move(context)) {}

  UIButton* _skipButton = nullptr;
  UILabel* _vantorelPresentsText = nullptr;  // the maker-presents line
  float _vantPresentsDurationPerChar = 0.1f;
  float _vantPresentsMaxDuration = 3.0f;
  float _vantPresentsDelay = 3.0f;
  float _vantPresentsDurationBeforeHide = 1.5f;
  SceneObject* _bottomRightClockNeedleTransform = nullptr;
  AudioSource* _musicSource = nullptr;
  AudioSource* _soundsSource = nullptr;
  std::string _musicClip = "music_a";
  // The intro's animation, played by _director (the SequencePlayer on this object).
  std::shared_ptr<const SequenceAsset> _sequence;
  // The scene's event system, which selects the skip button.
  EventSystem* _events = nullptr;

  // Leaves for the tutorial map with the button sound; once only, and only the first of a skip
  // and the intro's end moves on.
  void Skip();
  // The sequence reached its end: the intro counts as seen and the tutorial map comes next.
  void OnIntroSceneEndedSignalReceived();
  // Spins the clock's needle five turns backwards in 5 s.
  void OnStartSecondClockSignalReceived();

  bool HasSkipped() const { return _hasSkipped; }
  SequencePlayer* Director() const { return _director; }

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void StartPresentsText();
  void HidePresentsText();

  MenusContext context_;
  SequencePlayer* _director = nullptr;
  bool _hasSkipped = false;
  bool _hasSeenIntro = false;
  int32_t presentsLength_ = 0;
  float presentsDuration_ = 0.0f;
  Subscription signals_;
  Subscription skipClick_;
};

// Builds the intro into `scene`: its event system, the canvas "IntroCanvas" with the picture,
// the maker-presents line and the skip button, and the controller. Plays the sequence "intro"
// of context.panels.sequences; without it the intro ends as soon as it starts (logged).
void BuildIntroScene(Scene& scene, const MenusContext& context);

}  // namespace qm
