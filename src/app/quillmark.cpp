// quillmark: the game. In a window, or headless (no window, no sound device, no real-time
// waits) with a script of timed input and screenshots.
//
//   quillmark [--assets DIR] [--data-dir DIR] [--size WxH] [--software]
//   quillmark --headless [--script FILE] [--screenshot FILE.png] [--assets DIR] [--data-dir DIR] [--size WxH]

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "app/game/game_app.h"
#include "app/game/script.h"
#include "engine/runtime/log.h"
#include "engine/runtime/preferences.h"
#include "engine/sdl/input.h"
#include "engine/sdl/sdl_context.h"
#include "engine/sdl/sound_device.h"
#include "engine/sdl/video.h"
#include "persistence/save_game_helper.h"
#include "presentation/audio_library.h"
#include "util/json.h"

#ifndef QM_VERSION
// Fallback for builds that do not define QM_VERSION themselves. Run passes the value to the game
// as options.version.
#define QM_VERSION "0.0.0"
#endif

namespace qm {
namespace {

namespace fs = std::filesystem;

// The command line after parsing. An empty optional means the option was not given, which Run
// treats differently from a value: without dataDir it asks SaveGameHelper for the directory, and
// without script no runner is made.
struct Arguments {
  bool headless = false;
  bool software = false;
  std::optional<fs::path> script;
  std::optional<fs::path> screenshot;
  fs::path assets = QM_DEFAULT_ASSETS_DIR;
  std::optional<fs::path> dataDir;
  int32_t width = 1280;
  int32_t height = 720;
  std::optional<std::pair<int, int>> date;  // (day, month) standing in for today's date
};

// Counted in game time, not wall time. At the fixed headless step of 1/60 s this is about 600
// frames.
constexpr double kUnscriptedHeadlessSeconds = 10.0;

constexpr const char* kUsage =
    "usage: quillmark [--assets DIR] [--data-dir DIR] [--size WxH] [--software] [--date DAY-MONTH]\n"
    "       quillmark --headless [--script FILE] [--screenshot FILE.png] [--assets DIR] [--data-dir DIR] "
    "[--size WxH] [--date DAY-MONTH]\n";

// Throws std::invalid_argument with the problem.
Arguments ParseArguments(int argc, char** argv) {
  Arguments a;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // Advances i past the value, so the loop's own ++i moves on to the next option. The value is
    // taken as it stands, even when it begins with a dash.
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) throw std::invalid_argument(std::string(arg) + " needs a value");
      return argv[++i];
    };
    if (arg == "--headless") {
      a.headless = true;
    } else if (arg == "--software") {
      a.software = true;
    } else if (arg == "--script") {
      a.script = value();
    } else if (arg == "--screenshot") {
      a.screenshot = value();
    } else if (arg == "--assets") {
      a.assets = value();
    } else if (arg == "--data-dir") {
      a.dataDir = value();
    } else if (arg == "--date") {
      const std::string date = value();
      int day = 0, month = 0;
      char extra = 0;
      // The trailing %c catches leftover text: "31-10" converts two fields and passes, "31-10x"
      // converts three and "31" only one, so both are refused.
      if (std::sscanf(date.c_str(), "%d-%d%c", &day, &month, &extra) != 2 || month < 1 || month > 12 || day < 1 ||
          day > 31) {
        throw std::invalid_argument("--date takes DAY-MONTH (31-10 for October 31st), not \"" + date + "\"");
      }
      a.date = std::pair{day, month};
    } else if (arg == "--size") {
      const std::string size = value();
      int w = 0, h = 0;
      char extra = 0;
      // Same test as for the date: "1280x720" converts two fields, "1280x720p" three. Both bounds
      // are inclusive, so 64x64 and 16384x16384 are accepted.
      if (std::sscanf(size.c_str(), "%dx%d%c", &w, &h, &extra) != 2 || w < 64 || h < 64 || w > 16384 || h > 16384) {
        throw std::invalid_argument("--size takes WIDTHxHEIGHT between 64 and 16384, not \"" + size + "\"");
      }
      a.width = w;
      a.height = h;
    } else {
      throw std::invalid_argument("unknown argument \"" + std::string(arg) + "\"");
    }
  }
  // Checked after the loop so that the order of options does not matter: --script may come before
  // --headless.
  if (!a.headless && (a.script || a.screenshot)) {
    throw std::invalid_argument("--script and --screenshot are for --headless runs");
  }
  return a;
}

// The script's input goes through SDL's own event queue, as a player's would.
class ScriptDevices : public IScriptDevices {
 public:
  // The callbacks are owned by this object, but the input devices are only referenced and must
  // outlive it.
  ScriptDevices(InputDevices& input, std::function<bool(const fs::path&, std::string&)> screenshot,
                std::function<std::optional<Vec2>(std::string_view)> locate, std::function<std::string()> describe)
      : input_(input), screenshot_(std::move(screenshot)), locate_(std::move(locate)), describe_(std::move(describe)) {}
  bool Key(std::string_view keyName, bool down) override { return input_.InjectKey(keyName, down); }
  void MouseMove(Vec2 pixel) override { input_.InjectMouseMove(pixel); }
  void MouseButton(qm::MouseButton button, bool down, Vec2 pixel, int32_t clicks) override {
    input_.InjectMouseButton(button, down, pixel, clicks);
  }
  void Wheel(float amount) override { input_.InjectWheel(amount); }
  void TouchEvent(int64_t finger, TouchPhase phase, Vec2 pixel) override { input_.InjectTouch(finger, phase, pixel); }
  bool AttachController() override { return input_.AttachVirtualController(); }
  void DetachController() override { input_.DetachVirtualController(); }
  bool ControllerButton(std::string_view name, bool down) override { return input_.SetVirtualButton(name, down); }
  bool ControllerAxis(std::string_view name, float value) override { return input_.SetVirtualAxis(name, value); }
  bool Screenshot(const fs::path& file, std::string& error) override { return screenshot_(file, error); }
  std::optional<Vec2> Locate(std::string_view objectPath) override { return locate_(objectPath); }
  std::string DescribeShownObjects() override { return describe_(); }

 private:
  InputDevices& input_;
  std::function<bool(const fs::path&, std::string&)> screenshot_;
  std::function<std::optional<Vec2>(std::string_view)> locate_;
  std::function<std::string()> describe_;
};

// Sets up the devices, connects them to the game through PlatformHooks and the engine's two
// callbacks, then steps frames until the game quits, the script ends or the unscripted time is up.
// Returns the exit status: 0, 1 for a failed script or final screenshot, 3 for a start-up error in
// an unscripted headless run. Many of the locals are captured by reference, so their order of
// declaration matters: the later ones are destroyed first.
int Run(const Arguments& args) {
#ifdef NDEBUG
  DebugHelper::SetDevelopmentBuild(false);
#endif
  const fs::path dataDir = args.dataDir ? *args.dataDir : SaveGameHelper::DataDirectory();
  // An existing directory is no error. Failure throws, which main reports with status 1.
  fs::create_directories(dataDir);
  std::optional<Script> script;
  // Parsed before SDL starts, so an exception from a bad script ends the run before any window
  // opens.
  if (args.script) script = ParseScript(*args.script);

  const AudioAssets audioAssets = LoadAudioAssets(args.assets / "audio.json");
  // Declared ahead of video, audio, input and the app, so SDL outlives everything that uses it.
  SdlContext sdl(SdlOptions{args.headless});
  Preferences preferences(dataDir / std::string(GameApp::kPreferencesFile));
  VideoOptions videoOptions;
  videoOptions.width = args.width;
  videoOptions.height = args.height;
  videoOptions.offscreen = args.headless;
  videoOptions.software = args.software;
  // Video keeps company with the preferences by pointer, which is why they are declared before it.
  videoOptions.preferences = &preferences;
  Video video(videoOptions);
  SdlAudio audio;
  SynthesiseClips(audioAssets, audio.mixer());
  InputDevices input;
  input.SetViewport(video.viewport().width, video.viewport().height);

  // The game changes running and targetFps through the quit and setTargetFrameRate hooks below.
  // The loop reads them on each pass, so a new rate applies from the next frame.
  bool running = true;
  int32_t targetFps = 60;
  GameOptions options;
  options.assetsDir = args.assets;
  options.dataDir = dataDir;
  options.version = QM_VERSION;
  if (args.date) options.today = CalendarDate{args.date->first, args.date->second};
  options.platform = args.headless ? "Linux (headless)" : "Linux";
  PlatformHooks platform;
  platform.audio = &audio.mixer();
  platform.preferences = &preferences;
  platform.textMeasure = &video.fonts();
  platform.viewport = [&video] { return video.viewport(); };
  platform.setTargetFrameRate = [&targetFps](int32_t fps) { targetFps = fps; };
  platform.quit = [&running] { running = false; };
  platform.keyPressed = [&input](std::string_view key) { return input.KeyPressed(key); };
  platform.keyReleased = [&input](std::string_view key) { return input.KeyReleased(key); };
  // Left unset in headless runs, where the picture is offscreen.
  if (!args.headless) platform.setFullscreen = [&video](bool fullscreen) { video.SetFullscreen(fullscreen); };
  GameApp app(options, platform);

  Engine& engine = app.engine();
  DrawList list;
  // Reads the viewport anew on each call, so a frame built after a resize has the new size. Shared
  // by the render callback, the script's screenshots and the final one.
  auto buildFrame = [&] {
    app.renderer().settings.viewport = video.viewport();
    app.renderer().Build(engine, list);
  };
  engine.pollInput = [&] {
    AppEvents events;
    input.Pump(app.input(), app.pointer(), events);
    // The new size is applied before the app handles the events, so an app that asks
    // platform.viewport then gets the current one.
    if (events.resized) {
      video.OnResized();
      input.SetViewport(video.viewport().width, video.viewport().height);
    }
    if (events.toggleFullscreen && !args.headless) video.SetFullscreen(!video.IsFullscreen());
    app.HandleAppEvents(events);
    input.ApplyVibrations(app.input());
  };
  engine.render = [&] {
    // Headless, frames are only drawn for screenshots (which build their own): nobody looks.
    if (!args.headless) {
      buildFrame();
      video.Present(list, app.renderer().settings.camera.background);
    }
    // Also called headless, because the same fonts still measure text for the game through
    // platform.textMeasure.
    video.fonts().EndFrame();
  };

  ScriptDevices devices(
      input,
      [&](const fs::path& file, std::string& error) {
        // The render callback does not fill the list in headless runs, so it must be built here or
        // the picture would show an old or empty frame.
        buildFrame();
        video.Draw(list, app.renderer().settings.camera.background);
        return video.Screenshot(file, error);
      },
      [&app](std::string_view path) { return app.LocateOnScreen(path); },
      [&app] { return app.DescribeShownObjects(); });
  std::optional<ScriptRunner> runner;
  // The script is moved into the runner. From here on, runner alone tells whether the run is
  // scripted.
  if (script) runner.emplace(std::move(*script), devices);

  app.Start();
  std::string shownScene;
  const double headlessFrame = 1.0 / 60.0;
  double runTime = 0.0;
  // Taken after Start, so the time spent starting up does not count towards the first frame.
  auto last = std::chrono::steady_clock::now();
  int status = 0;
  while (running) {
    // Runs before the frame, so the input it injects is already in SDL's queue when the engine
    // polls. False means the script is finished or has failed, and only failed() tells which.
    if (runner && !runner->Step(runTime, app.ActiveSceneName())) {
      if (runner->failed()) {
        std::fprintf(stderr, "%s\n", runner->error().c_str());
        status = 1;
      }
      break;
    }
    // Headless time advances by a fixed step however long a frame really takes, so a script meets
    // the same frame times on a slow machine as on a fast one.
    double delta = headlessFrame;
    if (!args.headless) {
      const auto now = std::chrono::steady_clock::now();
      delta = std::chrono::duration<double>(now - last).count();
      // The max keeps a target of 0 or less from dividing by zero. At 60 fps a frame lasts about
      // 16.7 ms, so one that took 5 ms sleeps for 11.7. The time is then measured again, since a
      // sleep may last longer than asked.
      const double frame = 1.0 / std::max(targetFps, 1);
      if (delta < frame) {
        std::this_thread::sleep_for(std::chrono::duration<double>(frame - delta));
        const auto after = std::chrono::steady_clock::now();
        delta = std::chrono::duration<double>(after - last).count();
      }
      last = std::chrono::steady_clock::now();
      // Limits what one frame can advance the game: after a stall of 3 s it moves on by 0.25 s
      // instead of jumping.
      delta = std::min(delta, 0.25);
    }
    engine.Frame(static_cast<float>(delta));
    // Without a sound device the mixer still keeps time, so fades and locks end as they would.
    if (!audio.IsOpen()) audio.RunSilently(delta);
    // Adds the limited delta, so script times follow the game's clock rather than the wall clock.
    runTime += delta;
    if (const std::string scene = app.ActiveSceneName(); scene != shownScene) {
      shownScene = scene;
      if (args.headless) std::printf("scene %s at %.2f s\n", scene.c_str(), runTime);
    }
    // Without a script a headless run shows the start-up and the first scene, then ends.
    if (args.headless && !runner && runTime >= kUnscriptedHeadlessSeconds) break;
  }
  // Skipped after a failed script, so its status and message stay the result of the run.
  if (args.screenshot && status == 0) {
    std::string error;
    buildFrame();
    video.Draw(list, app.renderer().settings.camera.background);
    if (!video.Screenshot(*args.screenshot, error)) {
      std::fprintf(stderr, "screenshot %s: %s\n", args.screenshot->string().c_str(), error.c_str());
      status = 1;
    }
  }
  if (app.StartupError()) {
    std::fprintf(stderr, "start-up stopped: %s\n", app.StartupError()->c_str());
    // The error is printed in each case, but it sets the status only for an unscripted headless
    // run that has not already failed.
    if (status == 0 && args.headless && !runner) status = 3;
  }
  // Called while the devices behind the platform hooks still exist, before the locals are
  // destroyed.
  app.Shutdown();
  std::fflush(stdout);
  return status;
}

}  // namespace
}  // namespace qm

int main(int argc, char** argv) {
  // Declared outside the first try block because the second one needs it. Parsing has its own
  // block so that only bad arguments are answered with the usage text.
  qm::Arguments args;
  try {
    args = qm::ParseArguments(argc, argv);
  } catch (const std::invalid_argument& e) {
    std::fprintf(stderr, "quillmark: %s\n%s", e.what(), qm::kUsage);
    return 2;
  }
  try {
    return qm::Run(args);
  } catch (const qm::json::DataError& e) {
    // Bad data files give status 2, like bad arguments, and the message is printed without the
    // program's name. This handler stands before the general one, which would report status 1.
    std::fprintf(stderr, "%s\n", e.what());
    return 2;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "quillmark: %s\n", e.what());
    return 1;
  }
}
