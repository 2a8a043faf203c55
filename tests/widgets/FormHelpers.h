#pragma once

#include "frmFullScr.h"

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>

// Runs `act` once on the first widget that `find` returns, as soon as it is on the screen:
// the way to answer a window that a command shows modally.
inline void whenShown(std::function<QWidget *()> find, std::function<void(QWidget *)> act) {
    auto *poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, find, act] {
        QWidget *widget = find();
        if (!widget || !widget->isVisible())
            return;
        poll->stop();
        act(widget);
        poll->deleteLater();
    });
    poll->start(10);
}

// The same for the modal dialog on top.
inline void whenDialogShown(std::function<void(QWidget *)> act) {
    whenShown([] { return QApplication::activeModalWidget(); }, std::move(act));
}

// Presses a key in the selection window once it is on the screen.
inline void pressInSelectionWhenShown(Qt::Key key) {
    whenShown([] { return &frmFullScr::instance(); },
              [key](QWidget *selection) { QTest::keyClick(selection, key); });
}

// Notes whether the selection window comes on the screen while it lives, and leaves it
// with Esc, so that a command that should not show it still ends.
class SelectionShownGuard {
public:
    SelectionShownGuard() {
        QObject::connect(&m_poll, &QTimer::timeout, [this] {
            if (frmFullScr::instance().isVisible()) {
                m_shown = true;
                QTest::keyClick(&frmFullScr::instance(), Qt::Key_Escape);
            }
        });
        m_poll.start(10);
    }
    bool shown() const { return m_shown; }

private:
    QTimer m_poll;
    bool m_shown = false;
};

// A desktop the size of the screen in which every pixel tells where it is.
inline QImage stripedDesktop() {
    const QSize size = QGuiApplication::primaryScreen()->virtualGeometry().size();
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb((3 * x) & 0xFF, (5 * y) & 0xFF, (x ^ y) & 0xFF));
    return image;
}
