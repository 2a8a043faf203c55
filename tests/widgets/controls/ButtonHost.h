#pragma once

#include "chameleonButton.h"

#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

// A window with a look-3 button of 81 x 25 pixels in the classic grey scheme, and a second
// control below it that can take the focus.
class ButtonHost : public ::testing::Test {
protected:
    static constexpr int W = 81, H = 25;

    void SetUp() override {
        window.resize(200, 100);
        button = new chameleonButton(&window);
        button->ReadProperties(PropertyBag{
            {"btype", 3}, {"coltype", 3}, {"tx", QStringLiteral("&OK")}, {"focusr", true}});
        button->setGeometry(10, 10, W, H);
        other = new QPushButton(QStringLiteral("Weiter"), &window);
        other->setGeometry(10, 60, 80, 25);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        other->setFocus();
        QCoreApplication::processEvents();
    }

    QImage picture() const {
        return button->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    QPoint centre() const { return QPoint(W / 2, H / 2); }
    // A point of the window outside the button.
    void moveAway() { QTest::mouseMove(&window, QPoint(150, 80)); }

    QWidget window;
    chameleonButton *button = nullptr;
    QPushButton *other = nullptr;
};
