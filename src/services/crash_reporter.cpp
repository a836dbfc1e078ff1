// CrashReporter: appending every log message to the log file with its type and time, and cutting
// the file in half once it is large.

#include "services/crash_reporter.h"

#include <ctime>
#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

#include "persistence/save_game_helper.h"
#include "services/registries.h"

namespace qm {

// Mirrors the log into a file for as long as the object lives. The constructor registers a
// listener with LogSink, each message then goes through OnLogMessage, which appends an entry and
// calls StripIfNeeded, and the destructor removes the listener. With file logging off nothing is
// registered and the path stays empty. The listener captures `this`, so the object must stay at
// one address, and the path is set before registering so that the first message finds it.
CrashReporter::CrashReporter(bool isLoggingToFile, std::string logFilename, Clock clock)
    : _isLoggingToFile(isLoggingToFile), _logFilename(std::move(logFilename)), _clock(std::move(clock)) {
  if (!_clock) _clock = &CrashReporter::LocalDateTimeText;
  if (!_isLoggingToFile) return;
  _logFilePath = SaveGameHelper::DataDirectory() / _logFilename;
  _listenerToken =
      LogSink::AddListener([this](LogLevel level, std::string_view message) { OnLogMessage(level, message); });
}

CrashReporter::~CrashReporter() {
  // Token 0 means no listener was registered.
  if (_listenerToken != 0) LogSink::RemoveListener(_listenerToken);
}

std::string_view CrashReporter::LevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Message: return "Log";
    case LogLevel::Warning: return "Warning";
    case LogLevel::Error: return "Error";
    case LogLevel::Exception: return "Exception";
  }
  return "Log";
}

std::string CrashReporter::LocalDateTimeText() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  const std::size_t n = std::strftime(text, sizeof text, "%m/%d/%Y %H:%M:%S", &local);
  return std::string(text, n);
}

std::size_t CrashReporter::StrippedLineCount(std::size_t lineCount) {
  const std::size_t half = lineCount / 2;
  if (lineCount % 2 == 0) return half;
  // For 5 lines half is 2, already even, so 2 go; for 7 lines half is 3, so 4 go.
  return half % 2 == 0 ? half : half + 1;  // x.5 goes to the even neighbour
}

void CrashReporter::OnLogMessage(LogLevel level, std::string_view message) {
  {
    // The inner block closes the stream before StripIfNeeded runs, so the size measured there
    // includes this entry.
    std::ofstream out(_logFilePath, std::ios::binary | std::ios::app);
    if (!out) return;  // nowhere to write; the log itself cannot report it without looping
    // The entry has no stack trace: the third part is empty.
    out << LevelName(level) << ": " << message << '\n' << _clock() << '\n' << '\n';
  }
  StripIfNeeded();
}

void CrashReporter::StripIfNeeded() {
  std::error_code error;
  if (!std::filesystem::exists(_logFilePath, error) || ConfigAssetsManager::Settings == nullptr) return;
  const std::uintmax_t size = std::filesystem::file_size(_logFilePath, error);
  // A file of 50000 bytes is left alone; one of 50001 is cut.
  if (error || size < StripThresholdBytes) return;

  std::vector<std::string> lines;
  {
    std::ifstream in(_logFilePath, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
      // Lines are written back with a bare newline, so a carriage return left by getline is
      // dropped.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(std::move(line));
    }
  }
  const std::size_t removed = StrippedLineCount(lines.size());
  {
    // Truncating is possible only because the kept lines are already in memory and the reading
    // stream is closed.
    std::ofstream out(_logFilePath, std::ios::binary | std::ios::trunc);
    if (!out) return;
    for (std::size_t i = removed; i < lines.size(); ++i) out << lines[i] << '\n';
  }
  DebugHelper::Log("Stripped log file (removed " + std::to_string(removed) + " lines)", true);
}

}  // namespace qm
