// AnalyticsManager's tutorial events and tracking switch, which only write debug lines since no
// analytics service is bound.

#include "services/analytics_manager.h"

#include "engine/runtime/log.h"

namespace qm {

void AnalyticsManager::Init() { DebugHelper::Log("(AnalyticsManager) Initialized", true); }

void AnalyticsManager::LogTutorialStartEvent(const std::string& tutorialName) {
  DebugHelper::Log("(AnalyticsManager) Tuto Start " + tutorialName);
}

void AnalyticsManager::LogTutorialStepCompleteEvent(int32_t stepIndex, const std::string& /*tutorialName*/) {
  DebugHelper::Log("(AnalyticsManager) Tuto Step " + std::to_string(stepIndex));
}

void AnalyticsManager::LogTutorialCompleteEvent(const std::string& tutorialName) {
  DebugHelper::Log("(AnalyticsManager) Tuto Complete " + tutorialName);
}

void AnalyticsManager::SetTrackingEnablement(bool isEnabled) {
  if (!isEnabled) DebugHelper::Log("(AnalyticsManager) Tracking set to off");
}

}  // namespace qm
