// Tests of the local notifications: the channel, their schedule, cancelling them and their log
// lines.

#include "services/notification_manager.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/runtime/log.h"
#include "services/log_capture.h"

namespace qm {
namespace {

using test::LogLine;

// Checks NotificationManager by what it records, its channels and scheduled notifications, and by
// the log lines it writes. The fixture captures the log from before each manager is built, and
// tests clear it where earlier lines would get in the way. TearDown restores the static
// development flag, which one test turns off.
class NotificationManagerTest : public ::testing::Test {
 protected:
  void TearDown() override { DebugHelper::SetDevelopmentBuild(true); }
  test::LogCapture capture;
};

// Three calls must leave one channel and one log line, so Init can be repeated without harm.
TEST_F(NotificationManagerTest, InitRegistersTheChannelOnce) {
  NotificationManager notifications(1);
  EXPECT_FALSE(notifications.IsInitialized());
  notifications.Init();
  notifications.Init();
  notifications.Init();
  EXPECT_TRUE(notifications.IsInitialized());
  EXPECT_TRUE(notifications.IsListeningToReceived());
  ASSERT_EQ(notifications.Channels().size(), 1u);
  const NotificationChannel& channel = notifications.Channels()[0];
  EXPECT_EQ(channel.Id, "quillmark");
  EXPECT_EQ(channel.Name, "Quillmark");
  EXPECT_EQ(channel.Description, "Generic notifications");
  EXPECT_EQ(channel.Importance, 3);
  EXPECT_EQ(capture.lines(),
            (std::vector<LogLine>{{LogLevel::Message, "(NotificationManager) Android Notification Registered"}}));
}

TEST_F(NotificationManagerTest, InitInReleaseBuildIsSilent) {
  DebugHelper::SetDevelopmentBuild(false);
  NotificationManager notifications(1);
  notifications.Init();
  // Called as well because it logs a line in a development build; here that line must be missing
  // too.
  notifications.OnFirstActive();
  EXPECT_TRUE(notifications.IsInitialized());
  EXPECT_TRUE(capture.lines().empty());
}

// Hour and minute depend on the seed, so 200 seeds are tried against the bounds, both ends
// included: 16:00 at the earliest and 20:58 at the latest.
TEST_F(NotificationManagerTest, ScheduledNotificationsFallBetweenFourAndNineInTheEvening) {
  for (std::uint32_t seed = 0; seed < 200; ++seed) {
    NotificationManager notifications(seed);
    // The capture is shared by all seeds; without this the count of one line would fail on the
    // second.
    capture.clear();
    notifications.ScheduleNotification(2027, 3, 9, "Map of the Moment", "A new map is waiting");
    ASSERT_EQ(notifications.Scheduled().size(), 1u);
    const LocalNotification& n = notifications.Scheduled()[0];
    EXPECT_GE(n.Hour, 16);
    EXPECT_LE(n.Hour, 20);
    EXPECT_GE(n.Minute, 0);
    EXPECT_LE(n.Minute, 58);
    EXPECT_EQ(n.Channel, "quillmark");
    EXPECT_TRUE(n.AutoCancel);
    ASSERT_EQ(capture.lines().size(), 1u);
    // The date is written day first, so 2027, 3, 9 becomes 9/3/2027. Numbers are not padded: five
    // past four reads 16:5.
    EXPECT_EQ(capture.lines()[0].message, "(NotificationManager) Notification scheduled on 9/3/2027 " +
                                              std::to_string(n.Hour) + ":" + std::to_string(n.Minute) +
                                              " -> Map of the Moment / A new map is waiting");
  }
}

TEST_F(NotificationManagerTest, CancelAllAndReceivedLines) {
  NotificationManager notifications(7);
  notifications.ScheduleNotification(2027, 1, 2, "t", "d");
  // Drops the line logged by scheduling, leaving just the three under test.
  capture.clear();
  notifications.CancelAll();
  EXPECT_TRUE(notifications.Scheduled().empty());
  notifications.OnFirstActive();
  LocalNotification received;
  // The four fields set here are the ones the received line prints.
  received.Identifier = "42";
  received.Title = "T";
  received.Text = "B";
  received.Channel = "quillmark";
  notifications.OnNotificationReceived(received);
  EXPECT_EQ(capture.lines(),
            (std::vector<LogLine>{
                {LogLevel::Message, "(NotificationsManager) Notifications cancelled"},
                {LogLevel::Message, "(NotificationManager) CancelAllDisplayedNotifications"},
                {LogLevel::Message,
                 "(NotificationManager) Android: Notification received : 42\n\n Notification received: \n .Title: T"
                 "\n .Body: B\n .Channel: quillmark"},
            }));
}

}  // namespace
}  // namespace qm
