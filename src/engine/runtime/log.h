#pragma once
// The log: LogSink, the stream every log line goes through and listeners subscribe to, and
// DebugHelper, the only way the game writes to it.

#include <functional>
#include <string>
#include <string_view>

namespace qm {

enum class LogLevel { Message, Warning, Error, Exception };

// The process-wide log stream. Sinks subscribe to every line written through DebugHelper.
class LogSink {
 public:
  using Listener = std::function<void(LogLevel, std::string_view)>;
  // Replaces the listener that writes to the console (stderr by default); nullptr silences it.
  static void SetConsole(Listener listener);
  // Extra listeners, such as the log file; returns a token for RemoveListener.
  static int AddListener(Listener listener);
  static void RemoveListener(int token);
  static void Write(LogLevel level, std::string_view message);
};

// The only way the game writes to the log. Plain messages are written in development builds
// only unless forced; warnings and errors are always written.
class DebugHelper {
 public:
  static void SetDevelopmentBuild(bool isDevelopment);
  static bool IsDevelopmentBuild();
  static void Log(std::string_view message, bool forceLog = false);
  static void LogWarning(std::string_view message);
  static void LogError(std::string_view message);
  static void LogException(std::string_view message);
  static void ClearConsole() {}
};

}  // namespace qm
