/*
 * Checks screen capture through a replaceable ScreenGrabber and message box handler, both set per
 * test and reset after it. A grabber built from an image stands in for the desktop. CaptureScreen
 * must return that image, and CaptureWindow the rectangle taken from the window's frame corner,
 * with the parts beyond the desktop black. Unknown windows and empty rectangles give a null image.
 * FailingGrabber raises each kind of error, which must appear as one OK-only message of source,
 * number and description and give a null image.
 */
#include "CaptureDesktop.h"
#include "MessageBox.h"
#include "ScreenGrabber.h"

#include <gtest/gtest.h>

#include <new>

namespace {

// A desktop whose pixel (x, y) has red x and green y.
QImage gradientDesktop(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(x & 0xFF, y & 0xFF, 0x40));
    return image;
}

// Stands for a screen that raises an error while it is read.
class FailingGrabber final : public platform::ScreenGrabber {
public:
    // Refused throws a GrabError, OutOfMemory a bad_alloc, and NoPicture returns a null image.
    enum class Mode { Refused, OutOfMemory, NoPicture };
    explicit FailingGrabber(Mode mode) : m_mode(mode) {}
    QString name() const override { return QStringLiteral("failing"); }
    // A fixed 64 × 48 desktop; only grab fails.
    QRect desktopRect() override { return QRect(0, 0, 64, 48); }
    QImage grab(const QRect &) override {
        if (m_mode == Mode::OutOfMemory)
            throw std::bad_alloc();
        if (m_mode == Mode::NoPicture)
            return {};
        throw platform::GrabError(1004, QStringLiteral("Bildschirmfoto verweigert"));
    }
    // Every window reports its frame at 0, 0.
    std::optional<QPoint> windowFrameOrigin(quintptr) override { return QPoint(0, 0); }

private:
    Mode m_mode;
};

class CaptureDesktopTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Every message is recorded and answered with vbOK, so no dialog waits and the tests can
        // read what would have been shown.
        platform::setMessageBoxHandler([this](const platform::MessageBoxRequest &r) {
            messages.push_back(r);
            return int(platform::vbOK);
        });
    }
    void TearDown() override {
        // Both hooks are reset so the next test starts from the defaults.
        platform::setMessageBoxHandler({});
        platform::setScreenGrabber(nullptr);
    }
    std::vector<platform::MessageBoxRequest> messages;
};

TEST_F(CaptureDesktopTest, CaptureScreenIsTheWholeDesktopWithoutPalette) {
    const QImage desktop = gradientDesktop(1024, 768);
    platform::setScreenGrabber(platform::createImageScreenGrabber(desktop));
    const QImage shot = CaptureDesktop::CaptureScreen();
    EXPECT_EQ(shot.size(), QSize(1024, 768));
    EXPECT_EQ(shot.format(), QImage::Format_RGB32);
    EXPECT_TRUE(shot.colorTable().isEmpty());
    EXPECT_EQ(shot, desktop);
    EXPECT_TRUE(messages.empty());
}

TEST_F(CaptureDesktopTest, CaptureWindowTakesTheRectangleFromTheFrameCorner) {
    const QImage desktop = gradientDesktop(300, 200);
    platform::setScreenGrabber(platform::createImageScreenGrabber(desktop));
    // Window 0 has its frame at the desktop's corner here, so the result is the desktop's own 50 ×
    // 60 rectangle at 30, 40.
    EXPECT_EQ(CaptureDesktop::CaptureWindow(0, 30, 40, 50, 60), desktop.copy(30, 40, 50, 60));
}

TEST_F(CaptureDesktopTest, PartsBeyondTheDesktopAreBlack) {
    const QImage desktop = gradientDesktop(300, 200);
    platform::setScreenGrabber(platform::createImageScreenGrabber(desktop));
    // The rectangle spans x 280 to 320 and y -10 to 20 on a 300 × 200 desktop: shot columns 0 to
    // 19 and rows 10 to 29 come from the desktop, and the rest is black.
    const QImage shot = CaptureDesktop::CaptureWindow(0, 280, -10, 40, 30);
    ASSERT_EQ(shot.size(), QSize(40, 30));
    EXPECT_EQ(shot.pixel(0, 10), desktop.pixel(280, 0));
    EXPECT_EQ(shot.pixel(19, 29), desktop.pixel(299, 19));
    EXPECT_EQ(shot.pixel(20, 10), qRgb(0, 0, 0));
    EXPECT_EQ(shot.pixel(0, 9), qRgb(0, 0, 0));
}

TEST_F(CaptureDesktopTest, UnknownWindowOrEmptyRectangleGivesNoPicture) {
    platform::setScreenGrabber(platform::createImageScreenGrabber(gradientDesktop(30, 20)));
    // No window with this handle is known, so there is nothing to capture and no message.
    EXPECT_TRUE(CaptureDesktop::CaptureWindow(0x1234567, 0, 0, 10, 10).isNull());
    // A zero width gives no picture either.
    EXPECT_TRUE(CaptureDesktop::CaptureWindow(0, 0, 0, 0, 10).isNull());
    EXPECT_TRUE(messages.empty());
}

TEST_F(CaptureDesktopTest, ErrorsAreShownWithSourceNumberAndDescriptionAndGiveNoPicture) {
    using Mode = FailingGrabber::Mode;
    struct Case {
        Mode mode;
        QString text;
    } cases[] = {
        {Mode::Refused,
         QStringLiteral("Project1.Module1.CaptureWindow1004Bildschirmfoto verweigert")},
        {Mode::OutOfMemory,
         QStringLiteral("Project1.Module1.CaptureWindow7Nicht genügend Speicher")},
        {Mode::NoPicture, QStringLiteral("Project1.Module1.CaptureWindow481Der Bildschirm konnte "
                                         "nicht gelesen werden.")},
    };
    for (const Case &c : cases)
        [&] {
            messages.clear();
            platform::setScreenGrabber(std::make_unique<FailingGrabber>(c.mode));
            const QImage shot = CaptureDesktop::CaptureScreen();
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0].text, c.text);
            EXPECT_EQ(messages[0].style, platform::vbOKOnly);
            EXPECT_TRUE(messages[0].title.isEmpty());
            // Not a black picture that would pass for the screen.
            EXPECT_TRUE(shot.isNull());
        }();
}

} // namespace
