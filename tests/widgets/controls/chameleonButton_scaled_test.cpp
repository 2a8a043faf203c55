// Run on a scaled screen by the ctest entries that set QT_SCALE_FACTOR; skipped at 1.
#include "CommandButton.h"
#include "chameleonButton.h"

#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>

TEST(ScaledScreen, ButtonCaptionsAreDrawnAtTheScreensResolution) {
    QWidget form;
    chameleonButton *button = makeCommandButton(
        QStringLiteral("btnAbbruch"), commandButtonProperties(QStringLiteral("&Abbruch")), &form);
    button->setGeometry(10, 10, 81, 25);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    const qreal ratio = button->devicePixelRatioF();
    if (ratio <= 1)
        GTEST_SKIP() << "needs a scaled screen";
    const QImage shown = button->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), (QSizeF(81, 25) * ratio).toSize());

    // Pixel-doubled from a picture of the button's own size, every block of device pixels
    // that covers one button pixel has one colour; a caption drawn at the screen's resolution
    // has edges inside such blocks.
    int splitBlocks = 0;
    for (int y = 0; y < 25; ++y)
        for (int x = 0; x < 81; ++x) {
            const int left = int(std::lround(x * ratio)), right = int(std::lround((x + 1) * ratio));
            const int top = int(std::lround(y * ratio)), bottom = int(std::lround((y + 1) * ratio));
            bool split = false;
            for (int dy = top; dy < bottom; ++dy)
                for (int dx = left; dx < right; ++dx)
                    split = split || shown.pixel(dx, dy) != shown.pixel(left, top);
            splitBlocks += split;
        }
    EXPECT_GT(splitBlocks, 10);
}
