#pragma once
// CrashReporter, the optional log file of the data directory.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "engine/runtime/log.h"

namespace qm {

// The optional log file: while it exists and logging to file is on, every log message is
// appended to a file of the persistent data directory. Once the published settings exist and
// the file has grown to StripThresholdBytes, its first half of lines is removed.
class CrashReporter {
 public:
  static constexpr std::string_view DefaultLogFilename = "log.log";
  static constexpr std::uintmax_t StripThresholdBytes = 50001;
  // The current local date and time as written under each entry.
  using Clock = std::function<std::string()>;

  explicit CrashReporter(bool isLoggingToFile, std::string logFilename = std::string(DefaultLogFilename),
                         Clock clock = nullptr);
  ~CrashReporter();
  CrashReporter(const CrashReporter&) = delete;
  CrashReporter& operator=(const CrashReporter&) = delete;

  bool IsLoggingToFile() const { return _isLoggingToFile; }
  const std::filesystem::path& LogFilePath() const { return _logFilePath; }

  // The name of a message type as written in the file ("Log", "Warning", "Error", "Exception").
  static std::string_view LevelName(LogLevel level);
  // Local date and time as "MM/dd/yyyy HH:mm:ss".
  static std::string LocalDateTimeText();
  // How many leading lines a file of `lineCount` lines loses: half, halves to the even neighbour.
  static std::size_t StrippedLineCount(std::size_t lineCount);

 private:
  void OnLogMessage(LogLevel level, std::string_view message);
  void StripIfNeeded();

  bool _isLoggingToFile;
  std::string _logFilename;
  std::filesystem::path _logFilePath;
  Clock _clock;
  int _listenerToken = 0;
};

}  // namespace qm
