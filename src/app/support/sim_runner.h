#pragma once

// quillmark-sim's run of one plan: the options that drive its frame loop (which tests vary to show a
// day does not depend on them), the runner and the program's entry point. The run and the JSON lines
// it prints are described in docs/plans.md.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "config/enums.h"
#include "config/loaders.h"
#include "config/plan.h"
#include "simulation/interfaces.h"

namespace qm {

// How the frame loop is driven. The tool draws one frame per fixed step at normal speed;
// tests vary both to show that a day does not depend on them.
struct SimRunOptions {
  float frameDelta = 0.0f;  // real seconds per frame; 0 means one fixed step
  DaySpeedEnum daySpeed = DaySpeedEnum::Normal;
  int64_t maxStepsPerDay = 5'000'000;  // a day that runs longer is reported as bad input
};

// Plays one milestone from a plan with the real day loop and writes what happens as JSON
// lines. The user data must already have the plan's entry and map selected, as the menus
// leave them when a map starts. Bad input throws json::DataError; the result is the run's end ("won", "lost",
// "left").
class SimRunner {
 public:
  SimRunner(const GameConfig& config, const Plan& plan, IUserData& userData,
            std::function<void(const std::string&)> writeLine, SimRunOptions options = {});
  ~SimRunner();
  std::string Run();
  // After the run: the run as a milestone's stored solution. Its hint shops are the scene's shop
  // locations at their map positions; its steps are the shops' changes in the order they were
  // made (bought, upgraded, exchanged, awaiting actions carried out), without the ones a restart
  // undid.
  const SoluceTemplate& Solution() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// A stored solution as the catalogue's "soluce" value, a hint shop or a step per line.
std::string SoluceText(const SoluceTemplate& soluce);

// The whole tool: arguments in, exit status out (0 complete run, 2 bad input, 1 internal error).
// With --soluce it prints the run as the milestone's stored solution instead of its events; a plan
// that does not win is then bad input.
int QuillmarkSimMain(int argc, char** argv);

}  // namespace qm
