#pragma once
// Local notifications: the channel, the notifications and NotificationManager, which keeps them as
// records since this platform has no notification service.

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

struct NotificationChannel {
  std::string Id;
  std::string Name;
  std::string Description;
  int32_t Importance = 3;  // default importance
};

struct LocalNotification {
  std::string Identifier;
  std::string Title;
  std::string Text;
  std::string Channel;
  int32_t Year = 0, Month = 0, Day = 0, Hour = 0, Minute = 0;
  bool AutoCancel = true;  // cancelled when tapped
};

// Local notifications. This platform has no phone notification service: the channel and the
// scheduled notifications are kept here as records and nothing reaches the system.
class NotificationManager {
 public:
  static constexpr std::string_view ANDROID_CHANNEL_ID = "quillmark";

  explicit NotificationManager(std::uint32_t seed = std::random_device{}()) : _random(seed) {}

  // Once only: registers the channel and starts listening to received notifications.
  void Init();
  bool IsInitialized() const { return _isInitialized; }
  // When the object first becomes active: cancels every displayed notification.
  void OnFirstActive();
  void OnNotificationReceived(const LocalNotification& notification);
  // A notification on that local date, at a random time from 16:00 to 20:58.
  void ScheduleNotification(int32_t year, int32_t month, int32_t day, const std::string& title,
                            const std::string& description);
  void ScheduleNotification() {}
  void CancelAll();

  const std::vector<NotificationChannel>& Channels() const { return _channels; }
  const std::vector<LocalNotification>& Scheduled() const { return _scheduled; }
  bool IsListeningToReceived() const { return _isListening; }

 private:
  bool _isInitialized = false;
  bool _isListening = false;
  std::vector<NotificationChannel> _channels;
  std::vector<LocalNotification> _scheduled;
  std::mt19937 _random;
};

}  // namespace qm
