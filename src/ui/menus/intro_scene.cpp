// The intro scene: building its canvas (picture, maker-presents line, skip button) and the
// controller that plays it and moves on to the tutorial map.

#include "ui/menus/intro_scene.h"

#include <algorithm>
#include <cmath>

#include "engine/runtime/engine.h"
#include "engine/runtime/log.h"
#include "engine/runtime/text_tween.h"
#include "engine/sequence/sequence_library.h"
#include "engine/sequence/sequence_player.h"
#include "input/input_controls_helper.h"
#include "persistence/user_data.h"
#include "presentation/audio_source.h"
#include "presentation/sound_manager.h"
#include "ui/kit/buttons.h"
#include "ui/kit/panel_kit.h"
#include "ui/menus/intro_art.h"
#include "ui/menus/side_screens.h"

namespace qm {

// ---- Controller --------------------------------------------------------------------------------

void IntroSceneController::Awake() {
  WantUpdate();
  _director = object().Get<SequencePlayer>();
}

void IntroSceneController::Start() {
  engine().SetActiveScene(&scene());
  if (_director != nullptr) {
    // Subscribed before the director plays below, so that a signal at the very start of the
    // sequence is not missed.
    signals_ = _director->OnSignalEvent.Subscribe([this](std::string_view name) {
      if (name == kEndedSignal) {
        OnIntroSceneEndedSignalReceived();
      } else if (name == kSecondClockSignal) {
        OnStartSecondClockSignalReceived();
      }
    });
  }
  if (_skipButton != nullptr) skipClick_ = _skipButton->onClick.Subscribe([this] { Skip(); });
  SoundManager* sound = context_.panels.Sound();
  // Silences what was playing before, and has to come before the intro's own music starts further
  // down.
  if (sound != nullptr) sound->StopAll();
  // Without a sound manager both music and sounds count as on.
  const bool musicOn = sound == nullptr || sound->IsMusicOn();
  const bool soundOn = sound == nullptr || sound->IsSoundOn();
  if (_musicSource != nullptr) _musicSource->SetEnabled(musicOn);
  if (_soundsSource != nullptr) _soundsSource->SetEnabled(soundOn);

  // Read once, before the ending stores the flag. During a first viewing this copy stays false, so
  // neither the button nor the cancel input can cut the intro short.
  _hasSeenIntro = context_.userData != nullptr && context_.userData->GameData_HasSeenIntro();
  if (_skipButton != nullptr) _skipButton->object().SetActive(_hasSeenIntro);
  InputControlsHelper::SetMapsEnabled(true, InputCategory::UI);
  if (_hasSeenIntro && _skipButton != nullptr && _events != nullptr) {
    _events->SetSelectedGameObject(&_skipButton->object());
  }

  StartPresentsText();

  if (_musicSource != nullptr && !_musicClip.empty()) _musicSource->Play(_musicClip);
  if (_director != nullptr && _sequence != nullptr) {
    AudioSource* sounds = _soundsSource;
    _director->playSound = [sounds](std::string_view clip) {
      if (sounds != nullptr) sounds->Play(clip);
    };
    _director->Play(_sequence);
  } else {
    // With no sequence the ended signal would never come and the player would be stuck here, so
    // the ending is run directly: it marks the intro as seen and moves on.
    DebugHelper::LogError("Intro: no sequence \"" + std::string(kSequenceName) + "\" to play");
    OnIntroSceneEndedSignalReceived();
  }
}

void IntroSceneController::Update() {
  if (!_hasSkipped && _hasSeenIntro && InputControlsHelper::GetButtonDown(InputAction::UICancel)) Skip();
}

void IntroSceneController::OnDestroy() {
  // The subscriptions and tweens call back into this controller. Every tween here is started with
  // `this` as its target, so one KillTarget also stops those that write to the label and the
  // needle.
  signals_.Cancel();
  skipClick_.Cancel();
  engine().tweens.KillTarget(this);
}

void IntroSceneController::Skip() {
  // Shares _hasSkipped with the ended signal's handler, so that whichever comes first requests the
  // scene change and the other doesn't request it again.
  if (_hasSkipped) return;
  _hasSkipped = true;
  if (SoundManager* sound = context_.panels.Sound()) sound->PlayButtonSound();
  GoToScene(context_, std::string(kNextScene));
}

void IntroSceneController::OnIntroSceneEndedSignalReceived() {
  if (_director != nullptr) _director->Stop();
  // Stored before the guard below, so an ending that arrives after a skip is still recorded,
  // though it changes no scene.
  if (context_.userData != nullptr) context_.userData->UpdateGameData_HasSeenIntro();
  if (_hasSkipped) return;
  _hasSkipped = true;
  GoToScene(context_, std::string(kNextScene));
}

void IntroSceneController::OnStartSecondClockSignalReceived() {
  SceneObject* needle = _bottomRightClockNeedleTransform;
  if (needle == nullptr) return;
  // The turn is measured from the rotation at the signal, so the needle moves on from where it
  // stands and ends kSecondClockTurn further when p reaches 1.
  const float from = needle->transform.localRotation;
  engine().tweens.Start(this, kSecondClockDuration,
                        [needle, from](float p) { needle->transform.localRotation = from + kSecondClockTurn * p; });
}

// The line types itself in after a delay, stays a moment, types itself out and goes.
void IntroSceneController::StartPresentsText() {
  UILabel* label = _vantorelPresentsText;
  if (label == nullptr) return;
  // The translation must be in place before the characters are counted, since the length sets both
  // the typing range and its duration.
  if (auto* localised = label->object().Get<LocalisedLabel>()) localised->RefreshTranslation();
  presentsLength_ = CharacterCount(label->text);
  // Emptied before the object is activated, so the whole line doesn't flash up during the delay.
  label->style.visibleCharacters = 0;
  label->object().SetActive(true);
  // Time grows with the length up to a cap: at, say, 0.1 seconds a character and a cap of 2, ten
  // characters take 1 second and thirty take 2 instead of 3.
  presentsDuration_ =
      std::min(_vantPresentsDurationPerChar * static_cast<float>(presentsLength_), _vantPresentsMaxDuration);
  Tweens& tweens = engine().tweens;
  Tweens::Builder(
      tweens, TweenVisibleCharacters(tweens, this, &label->style.visibleCharacters, presentsLength_, presentsDuration_))
      .SetDelay(_vantPresentsDelay)
      .OnComplete([this] { HidePresentsText(); });
}

// Runs when the typing in completes and reuses its length and duration, so the line leaves at the
// pace it came.
void IntroSceneController::HidePresentsText() {
  UILabel* label = _vantorelPresentsText;
  const int32_t n = presentsLength_;
  engine()
      .tweens
      .Start(this, presentsDuration_,
             [label, n](float p) {
               // Counts down from n to 0 as p goes from 0 to 1: with 20 characters, p = 0.25
               // leaves 15 visible. The clamp keeps the count in range even if p strays outside 0
               // to 1.
               label->style.visibleCharacters =
                   std::clamp(static_cast<int32_t>(std::lround(static_cast<float>(n) * (1.0f - p))), 0, n);
             })
      .SetDelay(_vantPresentsDurationBeforeHide)
      .OnComplete([label] { label->object().SetActive(false); });
}

// ---- Building ----------------------------------------------------------------------------------

void BuildIntroScene(Scene& scene, const MenusContext& context) {
  auto& events = scene.CreateObject("EventSystem").Add<EventSystem>(context.pointer, context.render);
  UseGameNavigationInput(events);

  SceneObject& canvas = scene.CreateObject("IntroCanvas");
  canvas.Add<UICanvas>(context.render);
  SceneObject& stage = panel_build::Stretch(canvas, "Intro");
  auto& director = stage.Add<SequencePlayer>();
  panel_build::BindInterfaceTracks(director);
  const IntroArt art = BuildIntroArt(stage);
  auto& music = stage.CreateChild("Music").Add<AudioSource>();
  music.group = AudioGroup::Music;
  music.volume = 0.8f;
  auto& sounds = stage.CreateChild("Sounds").Add<AudioSource>();
  if (SoundManager* service = context.panels.Sound()) {
    music.audio = &service->audio();
    sounds.audio = &service->audio();
  }

  // The line and the button hang from the safe area beside the stage, not under it, so the picture
  // can fill the canvas while they keep clear of its edges.
  SceneObject& safe = SafeArea(canvas);
  UILabel& presents =
      LocalisedText(safe, "PresentsText", context, "intro/presents", {0.5f, 0.0f}, {0.5f, 0.5f},
                    {0.0f, IntroArtLayout::kTitleY}, {1600.0f, 120.0f}, 64.0f, palette::kPaper, TextAlign::Center);
  // Stays inactive until StartPresentsText has emptied and activated it.
  presents.object().SetActive(false);
  UIButton& skip = panel_build::TextButton(safe, "SkipButton", {0.0f, 1.0f}, {190.0f, -90.0f}, {280.0f, 96.0f},
                                           context.panels.Translate("intro/skip"));
  if (SceneObject* text = skip.object().FindChild("Text")) {
    if (UILabel* label = text->Get<UILabel>()) Localise(*label, context, "intro/skip");
  }
  // Start shows the button again if the intro has been seen before.
  skip.object().SetActive(false);

  // Must sit on the same object as the director and be added after it, because Awake looks for the
  // SequencePlayer there. The fields assigned below are first read in Start.
  auto& controller = stage.Add<IntroSceneController>(context);
  controller._skipButton = &skip;
  controller._vantorelPresentsText = &presents;
  controller._bottomRightClockNeedleTransform = art.clockNeedle;
  controller._musicSource = &music;
  controller._soundsSource = &sounds;
  controller._events = &events;
  // If the library or the sequence is absent, _sequence stays null and Start goes straight to the
  // ending.
  if (context.panels.sequences != nullptr)
    controller._sequence = context.panels.sequences->Find(IntroSceneController::kSequenceName);
}

}  // namespace qm
