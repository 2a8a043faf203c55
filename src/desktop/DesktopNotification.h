#pragma once

// Desktop notifications through org.freedesktop.Notifications on the session bus.

#include <QString>

#include <functional>
#include <vector>

namespace platform {

struct NotificationAction {
    QString label;
    std::function<void()> run; // when the user chooses the action in the notification
};

// Shows a notification and returns at once. Without a session bus or a notification
// service nothing is shown and nothing is said: the command it reports on has already told
// the user what happened.
void notifyDesktop(const QString &summary, const QString &body,
                   std::vector<NotificationAction> actions = {});

// Tests send the notifications to a bus of their own; an empty address restores the
// session bus.
void setNotificationBus(const QString &address);

} // namespace platform
