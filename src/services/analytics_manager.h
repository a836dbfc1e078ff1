#pragma once
// AnalyticsManager, the place an analytics service would be attached to.

#include <cstdint>
#include <map>
#include <string>
#include <variant>

namespace qm {

// A value an analytics event can carry.
using AnalyticsValue = std::variant<std::string, int64_t, double, bool>;

// The seam where an analytics service would be attached. None is bound: events do nothing
// beyond a few debug lines, and the game does not call it yet.
class AnalyticsManager {
 public:
  void Init();
  void Exit() {}
  void LogLevelStartEvent() {}
  void LogLevelCompleteEvent() {}
  void LogLevelFailEvent() {}
  void LogScreenVisitEvent(const std::string& /*screenName*/) {}
  void LogTutorialStartEvent(const std::string& tutorialName);
  void LogTutorialStepCompleteEvent(int32_t stepIndex, const std::string& tutorialName);
  void LogTutorialCompleteEvent(const std::string& tutorialName);
  void LogUnlockAchievementEvent(const std::string& /*achievementId*/) {}
  void LogEvent(const std::string& /*description*/) {}
  void LogEvent(const std::string& /*description*/, const std::string& /*key*/, const AnalyticsValue& /*value*/) {}
  void LogEvent(const std::string& /*description*/, const std::map<std::string, AnalyticsValue>& /*values*/) {}
  void LogComparableEvent(const std::string& /*key*/, const AnalyticsValue& /*value*/) {}
  void SetUserProperty(const std::string& /*key*/, const AnalyticsValue& /*value*/) {}
  void SetTrackingEnablement(bool isEnabled);
};

}  // namespace qm
