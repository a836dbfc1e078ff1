// NotificationManager: registering the channel, the received notifications' log lines, and
// cancelling them all.

#include "services/notification_manager.h"

#include "engine/runtime/log.h"

namespace qm {

// Keeps notifications as in-memory records and writes each event to the log. Init adds the one
// channel and marks the manager as listening; its flag is set first, so a repeated call adds no
// second channel. ScheduleNotification appends to the list that CancelAll empties, and neither
// requires Init to have run.
void NotificationManager::Init() {
  if (_isInitialized) return;
  _isInitialized = true;
  _channels.push_back({std::string(ANDROID_CHANNEL_ID), "Quillmark", "Generic notifications", 3});
  _isListening = true;
  DebugHelper::Log("(NotificationManager) Android Notification Registered");
}

void NotificationManager::OnFirstActive() { DebugHelper::Log("(NotificationManager) CancelAllDisplayedNotifications"); }

void NotificationManager::OnNotificationReceived(const LocalNotification& n) {
  DebugHelper::Log("(NotificationManager) Android: Notification received : " + n.Identifier + "\n" +
                   "\n Notification received: " + "\n .Title: " + n.Title + "\n .Body: " + n.Text +
                   "\n .Channel: " + n.Channel);
}

void NotificationManager::ScheduleNotification(int32_t year, int32_t month, int32_t day, const std::string& title,
                                               const std::string& description) {
  // Both bounds are inclusive. The hour is drawn before the minute from the same generator, so a
  // fixed seed gives the same times for the same order of calls.
  const int32_t hour = std::uniform_int_distribution<int32_t>(16, 20)(_random);
  const int32_t minute = std::uniform_int_distribution<int32_t>(0, 58)(_random);
  LocalNotification n;
  // Numbered from the list's size: the third record gets "3", and after CancelAll numbering starts
  // again at "1".
  n.Identifier = std::to_string(_scheduled.size() + 1);
  n.Title = title;
  n.Text = description;
  n.Channel = std::string(ANDROID_CHANNEL_ID);
  n.Year = year;
  n.Month = month;
  n.Day = day;
  n.Hour = hour;
  n.Minute = minute;
  _scheduled.push_back(n);
  DebugHelper::Log("(NotificationManager) Notification scheduled on " + std::to_string(day) + "/" +
                   std::to_string(month) + "/" + std::to_string(year) + " " + std::to_string(hour) + ":" +
                   std::to_string(minute) + " -> " + title + " / " + description);
}

void NotificationManager::CancelAll() {
  // Only the schedule is emptied; the channel and the listening state remain.
  _scheduled.clear();
  DebugHelper::Log("(NotificationsManager) Notifications cancelled");
}

}  // namespace qm
