/*
 * Collects log lines through a LogSink listener, from construction to destruction, as LogLine
 * values that tests can compare and gtest can print.
 */
#pragma once
// Records every log line written while it exists, with the console silenced.
#include <string>
#include <string_view>
#include <vector>

#include "engine/runtime/log.h"

namespace qm::test {

struct LogLine {
  LogLevel level;
  std::string message;
  friend bool operator==(const LogLine&, const LogLine&) = default;
};

inline std::ostream& operator<<(std::ostream& out, const LogLine& line) {
  // Indexed by the value of LogLevel, so the order must match the enum's.
  static constexpr const char* names[] = {"Message", "Warning", "Error", "Exception"};
  return out << names[static_cast<int>(line.level)] << " \"" << line.message << '"';
}

class LogCapture {
 public:
  LogCapture() {
    LogSink::SetConsole(nullptr);
    // The listener keeps this, so the object cannot be copied and has to unregister before it
    // goes.
    token_ = LogSink::AddListener([this](LogLevel level, std::string_view message) {
      lines_.push_back({level, std::string(message)});
    });
  }
  ~LogCapture() { LogSink::RemoveListener(token_); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<LogLine>& lines() const { return lines_; }
  void clear() { lines_.clear(); }

 private:
  int token_ = 0;
  std::vector<LogLine> lines_;
};

}  // namespace qm::test
