// The process-wide log: the console listener, the extra listeners and DebugHelper's writing through
// them.

#include "engine/runtime/log.h"

#include <cstdio>
#include <utility>
#include <vector>

namespace qm {
namespace {

struct LogState {
  LogSink::Listener console = [](LogLevel level, std::string_view message) {
    const char* prefix = level == LogLevel::Message ? "" : (level == LogLevel::Warning ? "warning: " : "error: ");
    std::fprintf(stderr, "%s%.*s\n", prefix, static_cast<int>(message.size()), message.data());
  };
  std::vector<std::pair<int, LogSink::Listener>> listeners;
  int nextToken = 1;
  bool development = true;
};

LogState& State() {
  static LogState state;
  return state;
}

}  // namespace

void LogSink::SetConsole(Listener listener) { State().console = std::move(listener); }

int LogSink::AddListener(Listener listener) {
  auto& s = State();
  s.listeners.emplace_back(s.nextToken, std::move(listener));
  return s.nextToken++;
}

void LogSink::RemoveListener(int token) {
  auto& l = State().listeners;
  std::erase_if(l, [token](const auto& p) { return p.first == token; });
}

void LogSink::Write(LogLevel level, std::string_view message) {
  auto& s = State();
  if (s.console) {
    s.console(level, message);
  }
  for (auto& [token, listener] : s.listeners) {
    listener(level, message);
  }
}

void DebugHelper::SetDevelopmentBuild(bool isDevelopment) { State().development = isDevelopment; }
bool DebugHelper::IsDevelopmentBuild() { return State().development; }

void DebugHelper::Log(std::string_view message, bool forceLog) {
  if (forceLog || State().development) {
    LogSink::Write(LogLevel::Message, message);
  }
}
void DebugHelper::LogWarning(std::string_view message) { LogSink::Write(LogLevel::Warning, message); }
void DebugHelper::LogError(std::string_view message) { LogSink::Write(LogLevel::Error, message); }
void DebugHelper::LogException(std::string_view message) { LogSink::Write(LogLevel::Exception, message); }

}  // namespace qm
