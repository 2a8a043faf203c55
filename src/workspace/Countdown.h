#pragma once

#include <QLabel>
#include <QTimer>

// The seconds left before a delayed capture, small in a corner of the screen. It takes
// neither the focus nor the mouse, so that a menu or tooltip opened meanwhile stays open,
// and it is off the screen before the capture begins.
class Countdown final : public QLabel {
    Q_OBJECT
public:
    explicit Countdown(QWidget *parent = nullptr);

    // Counts down from `seconds`; at 0 the capture is due at once.
    void start(int seconds);
    void cancel();
    bool running() const { return m_timer.isActive() || m_left > 0; }
    int secondsLeft() const { return m_left; }

signals:
    // The time is up and the count is no longer on the screen.
    void elapsed();

private:
    void tick();
    void showCount();

    QTimer m_timer;
    int m_left = 0;
};
