/*
 * Shows a small label window that counts down whole seconds on a one-second timer. At the end it
 * hides, waits until it is off the screen and emits elapsed; cancel stops it without emitting.
 */
#include "Countdown.h"

#include "WaitOffScreen.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

namespace {
constexpr int Margin = 16;
}

Countdown::Countdown(QWidget *parent)
    : QLabel(parent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                         Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput |
                         Qt::X11BypassWindowManagerHint) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAlignment(Qt::AlignCenter);
    setMargin(8);
    setAutoFillBackground(true);
    setStyleSheet(QStringLiteral("QLabel { background: #ffffe1; color: black; "
                                 "border: 1px solid black; }"));
    QFont big = font();
    big.setPointSizeF(big.pointSizeF() * 2);
    big.setBold(true);
    setFont(big);
    setWindowTitle(QStringLiteral("Quilma Countdown"));
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &Countdown::tick);
}

void Countdown::start(int seconds) {
    // Negative seconds count as 0, which emits elapsed at once from within start, without showing
    // anything.
    m_left = std::max(seconds, 0);
    if (m_left == 0) {
        m_timer.stop();
        emit elapsed();
        return;
    }
    showCount();
    // Top right, where menus and tooltips seldom are.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.right() + 1 - Margin - width(), area.top() + Margin);
    }
    show();
    m_timer.start();
}

void Countdown::cancel() {
    m_timer.stop();
    m_left = 0;
    hide();
}

void Countdown::showCount() {
    setText(QString::number(m_left));
    adjustSize();
    // Widening to at least the height keeps a single digit from showing as a thin upright strip.
    resize(std::max(width(), height()), height());
}

void Countdown::tick() {
    // From start(3) the label shows 3, then 2, then 1; the third tick reaches 0 and ends the count
    // three seconds after start.
    if (--m_left > 0) {
        showCount();
        return;
    }
    m_timer.stop();
    hide();
    // The capture must not find the count on the screen.
    waitOffScreen(this);
    emit elapsed();
}
