#pragma once

#include <QObject>

class QSocketNotifier;

namespace platform {

inline constexpr int WatchdogDelayMs = 1500;

// SIGTERM, SIGINT and SIGHUP as an ordinary event: the handler only writes the signal's
// number into a pipe, and the event loop turns it into terminationRequested, so that the
// program ends by its usual road (tray icon removed, lock and socket removed). One
// instance per process. Should the program not have ended WatchdogDelayMs after a
// signal (its thread stuck in a read that never returns), it is ended at once.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject *parent = nullptr);
    // Gives the signals back their default action.
    ~TerminationSignals() override;

signals:
    void terminationRequested(int signal);

private:
    QSocketNotifier *m_notifier = nullptr;
};

} // namespace platform
