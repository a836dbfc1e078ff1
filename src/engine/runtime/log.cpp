// The process-wide log: the console listener, the extra listeners and DebugHelper's writing through
// them. Threads that play maps side by side (the solver's workers) write to it at the same time, so
// every use of the listeners holds one lock; a listener may itself log (the lock is recursive).

#include "engine/runtime/log.h"

#include <atomic>
#include <cstdio>
#include <mutex>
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
  std::atomic<bool> development = true;
  std::recursive_mutex mutex;
};

LogState& State() {
  static LogState state;
  return state;
}

}  // namespace

void LogSink::SetConsole(Listener listener) {
  auto& s = State();
  const std::lock_guard<std::recursive_mutex> lock(s.mutex);
  s.console = std::move(listener);
}

int LogSink::AddListener(Listener listener) {
  auto& s = State();
  const std::lock_guard<std::recursive_mutex> lock(s.mutex);
  s.listeners.emplace_back(s.nextToken, std::move(listener));
  return s.nextToken++;
}

void LogSink::RemoveListener(int token) {
  auto& s = State();
  const std::lock_guard<std::recursive_mutex> lock(s.mutex);
  auto& l = s.listeners;
  std::erase_if(l, [token](const auto& p) { return p.first == token; });
}

void LogSink::Write(LogLevel level, std::string_view message) {
  auto& s = State();
  const std::lock_guard<std::recursive_mutex> lock(s.mutex);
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
