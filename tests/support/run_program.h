#pragma once
// Runs one of the project's programs (from QM_BIN_DIR) with its standard output and error
// captured in files of a scratch directory.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "support/test_files.h"

namespace qm::test {

struct ProgramRun {
  int status = -1;  // the exit status; -1 when the program did not exit normally
  std::string out;
  std::string err;
};

// `arguments` is passed to the shell as it stands (quote paths yourself).
inline ProgramRun RunProgram(const TempDir& scratch, std::string_view program, const std::string& arguments) {
  const std::filesystem::path out = scratch.path() / "stdout.txt";
  const std::filesystem::path err = scratch.path() / "stderr.txt";
  const std::string command = "'" + std::string(QM_BIN_DIR) + "/" + std::string(program) + "' " + arguments + " >'" +
                              out.string() + "' 2>'" + err.string() + "'";
  const int raw = std::system(command.c_str());
  ProgramRun run;
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  run.out = ReadFile(out);
  run.err = ReadFile(err);
  return run;
}

// Each argument is quoted for the shell.
inline ProgramRun RunProgram(const TempDir& scratch, std::string_view program,
                             const std::vector<std::string>& arguments) {
  std::string line;
  for (const std::string& a : arguments) {
    std::string quoted = "'";
    for (char c : a) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    line += quoted + "' ";
  }
  return RunProgram(scratch, program, line);
}

}  // namespace qm::test
