/*
 * Tests the main window's zoom: a picture loaded into the workspace, a slider that sets a
 * percentage, a read-out label with the zoom and the zoomed size, two scroll bars, and a movable
 * frame with four corner handles. Each test gets a new Form1 whose settings go to a temporary
 * folder held by the fixture. Zoomed buffers are checked byte by byte against resampling the
 * unzoomed picture directly. Scroll maxima are checked against the picture size minus a 500 pixel
 * view. Other tests check the drag of the frame, the capture help toggle and its stored setting,
 * and that the read-out fits beside the slider.
 */
#include "Form1.h"
#include "PictureBox.h"
#include "TemporaryConfigHome.h"
#include "ZoomView.h"
#include "cDIBSection.h"
#include "snap.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QScrollBar>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Each channel follows x and y in a different way, so a shifted, mirrored or wrongly scaled
// picture cannot match; at (1, 2), for example, the colour is qRgb(7, 10, 2).
QImage patternImage(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb((7 * x) % 256, (5 * y) % 256, (x * y) % 251));
    return image;
}

// The pixel bytes of two buffers agree (the padding at the line ends is not compared).
::testing::AssertionResult samePixels(const cDIBSection &a, const cDIBSection &b) {
    if (a.width() != b.width() || a.Height() != b.Height())
        return ::testing::AssertionFailure()
               << a.width() << "x" << a.Height() << " vs " << b.width() << "x" << b.Height();
    // Each line holds 3 bytes per pixel, so only 3 * width bytes from each row's start are
    // compared.
    const platform::PixelView va = a.view(), vb = b.view();
    for (int y = 0; y < a.Height(); ++y)
        if (std::memcmp(va.row(y), vb.row(y), size_t(3 * a.width())) != 0)
            return ::testing::AssertionFailure() << "line " << y << " differs";
    return ::testing::AssertionSuccess();
}

QRgb bufferPixel(const cDIBSection &dib, int x, int y) {
    // The buffer keeps each pixel's bytes in blue, green, red order, so p[2] is the red channel.
    const std::uint8_t *p = dib.view().row(y) + 3 * x;
    return qRgb(p[2], p[1], p[0]);
}

// A main window with its settings store in an empty folder.
class Form1Zoom : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder must exist before Form1 is built; a failed ASSERT here skips the test body.
        ASSERT_TRUE(m_config.isValid());
        form = std::make_unique<Form1>();
    }

    void zoomTo(int percent) {
        // The slider's change is handled during setValue; the ASSERT catches a value that the
        // slider's range clamped.
        form->Slider1->setValue(percent);
        ASSERT_EQ(form->Slider1->value(), percent);
    }

    // The read-out's text fits in the label, the label in the window, and the slider
    // stays clear of it and long enough to use.
    void expectReadOutWhole() {
        const QLabel &label = *form->Label1;
        SCOPED_TRACE(label.text().toStdString());
        EXPECT_GE(label.width(), label.sizeHint().width());
        EXPECT_LE(label.geometry().right(), label.parentWidget()->width() - 1);
        EXPECT_LE(label.parentWidget()->width(), form->width());
        // Strictly less: the slider's last pixel must lie left of the label's first.
        EXPECT_LT(form->Slider1->geometry().right(), label.x());
        EXPECT_GE(form->Slider1->width(), label.parentWidget()->width() / 2);
    }

    // Declared before form, so the folder is made first and outlives the window when the fixture
    // is torn down.
    TemporaryConfigHome m_config;
    std::unique_ptr<Form1> form;
};

} // namespace

TEST_F(Form1Zoom, ZoomingTo150PercentScalesThePictureAndWritesTheReadOut) {
    const QImage source = patternImage(640, 480);
    form->loadWorkspacePicture(source);
    EXPECT_TRUE(form->Slider1->isEnabled());
    // The read-out is the percent, two spaces, then the width and height in px joined by " * ",
    // with a trailing space.
    EXPECT_EQ(form->Label1->text(), QStringLiteral("100 %  640 px * 480 px "));

    zoomTo(150);
    // 640 * 1.5 = 960 and 480 * 1.5 = 720.
    EXPECT_EQ(form->PicWidth, 960);
    EXPECT_EQ(form->PicHeight, 720);
    EXPECT_EQ(form->picImage->size(), QSize(960, 720));
    EXPECT_EQ(form->Label1->text(), QStringLiteral("150 %  960 px * 720 px "));
    EXPECT_GE(form->Label1->width(), form->Label1->sizeHint().width());
    // Each maximum is the zoomed side minus the 500 pixel view: 960 - 500 = 460 and 720 - 500 =
    // 220.
    EXPECT_EQ(form->HScrollMax, 460);
    EXPECT_EQ(form->VScrollMax, 220);
    EXPECT_EQ(form->HScroll1->maximum(), 460);
    EXPECT_EQ(form->VScroll1->maximum(), 220);
}

TEST_F(Form1Zoom, WhileLoadingTheSliderChangesNothing) {
    form->loadWorkspacePicture(patternImage(640, 480));
    // With Loading set, the slider still moves (zoomTo checks that), but the picture, sizes and
    // read-out stay as they were.
    form->Loading = true;
    zoomTo(150);
    form->Loading = false;
    EXPECT_EQ(form->PicWidth, 640);
    EXPECT_EQ(form->picImage->size(), QSize(640, 480));
    EXPECT_EQ(form->Label1->text(), QStringLiteral("100 %  640 px * 480 px "));
}

TEST_F(Form1Zoom, AZoomThatRoundsToNoPixelsLeavesAnEmptyPicture) {
    form->loadWorkspacePicture(patternImage(49, 30));
    // 49 * 1 % = 0.49 and 30 * 1 % = 0.3, and both round to 0; going back to 100 % must give the
    // full 49 x 30 again.
    zoomTo(1);
    EXPECT_EQ(form->PicBuffer().width(), 0);
    EXPECT_EQ(form->PicBuffer().Height(), 0);
    EXPECT_EQ(form->picImage->size(), QSize(0, 0));
    EXPECT_EQ(form->Label1->text(), QStringLiteral("1 %  0 px * 0 px "));
    zoomTo(100);
    EXPECT_EQ(form->picImage->size(), QSize(49, 30));
}

TEST_F(Form1Zoom, EveryZoomStartsAgainFromTheUnzoomedPicture) {
    const QImage source = patternImage(640, 480);
    cDIBSection unzoomed;
    unzoomed.CreateFromPicture(source);
    form->loadWorkspacePicture(source);

    // The order goes down, up and repeats 151, so a zoom built from the previous zoomed buffer
    // instead of the unzoomed one would drift and fail.
    for (int percent : {200, 50, 151, 100, 151}) {
        zoomTo(percent);
        const auto direct = unzoomed.Resample(form->PicHeight, form->PicWidth); // height first
        ASSERT_TRUE(direct);
        EXPECT_TRUE(samePixels(form->PicBuffer(), *direct)) << percent << " %";
    }
    zoomTo(100);
    EXPECT_TRUE(samePixels(form->PicBuffer(), unzoomed));
    EXPECT_EQ(form->picImage->buffer(), nullptr) << "at 100 % the picture itself is shown";
}

TEST_F(Form1Zoom, APictureSmallerThanTheViewportGivesNegativeMaximaAndNoScrolling) {
    form->loadWorkspacePicture(patternImage(320, 240));
    // A 320 x 240 picture in the 500 pixel view: 320 - 500 = -180 and 240 - 500 = -260.
    EXPECT_EQ(form->HScrollMax, -180);
    EXPECT_EQ(form->VScrollMax, -260);
    zoomTo(50);
    zoomTo(100);
    EXPECT_EQ(form->HScrollMax, -180);
    EXPECT_EQ(form->VScrollMax, -260);
    EXPECT_EQ(form->Label1->text(), QStringLiteral("100 %  320 px * 240 px "));
    for (QScrollBar *bar : {form->HScroll1, form->VScroll1}) {
        // With no room to scroll, the bar clamps any value to 0 and the picture stays at its
        // corner.
        bar->setValue(50);
        EXPECT_EQ(bar->value(), 0);
    }
    EXPECT_EQ(form->picImage->pos(), QPoint(0, 0));
}

TEST_F(Form1Zoom, ScrollingMovesThePictureAndEveryZoomPutsItBackToTheCorner) {
    form->loadWorkspacePicture(patternImage(900, 700));
    // The frame is placed at (40, 60) within the picture; zooming must not move it.
    form->Imgh->move(40, 60);
    for (int percent : {150, 200, 120, 100}) {
        // Scrolling moves the picture by minus the bar values, so a later zoom has a nonzero
        // offset to reset.
        form->HScroll1->setValue(30);
        form->VScroll1->setValue(20);
        EXPECT_EQ(form->picImage->pos(), QPoint(-30, -20)) << "before " << percent << " %";
        zoomTo(percent);
        EXPECT_EQ(form->HScroll1->value(), 0) << percent << " %";
        EXPECT_EQ(form->VScroll1->value(), 0) << percent << " %";
        EXPECT_EQ(form->picImage->pos(), QPoint(0, 0)) << percent << " %";
        EXPECT_EQ(form->Imgh->pos(), QPoint(40, 60)) << "the frame keeps its place in the picture";
    }
}

TEST_F(Form1Zoom, TheViewShowsTheZoomedPictureAtTheScrollPosition) {
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    form->loadWorkspacePicture(patternImage(640, 480));
    zoomTo(200);
    // Both values are within range: at 200 % the maxima are 1280 - 500 = 780 and 960 - 500 = 460.
    form->HScroll1->setValue(700);
    form->VScroll1->setValue(400);
    const QImage shown = form->Picture1->grab().toImage();
    ASSERT_EQ(shown.size(), QSize(500, 500));
    // The shown pixel at p is the buffer pixel at the scroll offset plus p; (499, 499) reads
    // buffer (1199, 899), inside the 1280 x 960 buffer.
    for (QPoint p : {QPoint(0, 0), QPoint(123, 45), QPoint(499, 499), QPoint(250, 480)})
        EXPECT_EQ(shown.pixel(p), bufferPixel(form->PicBuffer(), 700 + p.x(), 400 + p.y()))
            << p.x() << "," << p.y();
}

TEST_F(Form1Zoom, DraggingTheFrameMovesItByTheMouseAndTheHandlesFollow) {
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    form->Imgh->setGeometry(32, 96, 128, 128);

    // The press point inside the frame becomes the grab offset that later moves are measured
    // against.
    QTest::mousePress(form->Imgh, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_TRUE(form->Dragging);
    EXPECT_EQ(form->GrabX, 10);
    EXPECT_EQ(form->GrabY, 10);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::SizeAllCursor);

    QTest::mouseMove(form->Imgh, QPoint(30, 25));
    // The mouse moved (20, 15) from the grab point, so the frame goes from (32, 96) to (52, 111).
    EXPECT_EQ(form->Imgh->geometry(), QRect(52, 111, 128, 128));
    QTest::mouseMove(form->Imgh, QPoint(-90, -200)); // off the picture: no limit
    // (-90, -200) is (-100, -210) from the grab point, so (52, 111) becomes (-48, -99), even
    // though this is outside the picture.
    EXPECT_EQ(form->Imgh->pos(), QPoint(-48, -99));
    QTest::mouseRelease(form->Imgh, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_FALSE(form->Dragging);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    const QRect f = form->Imgh->geometry();
    // Corners use x + width and y + height, one past right() and bottom(), in the order top-left,
    // top-right, bottom-right, bottom-left.
    const QPoint corners[] = {f.topLeft(),
                              {f.x() + f.width(), f.y()},
                              {f.x() + f.width(), f.y() + f.height()},
                              {f.x(), f.y() + f.height()}};
    for (int i = 0; i < 4; ++i) {
        // Each handle is 10 x 10 and centred on its corner, hence the offset of 5.
        EXPECT_EQ(form->Node[i]->pos(), corners[i] - QPoint(5, 5)) << "Node(" << i << ")";
        EXPECT_EQ(form->Node[i]->size(), QSize(10, 10));
    }
}

TEST_F(Form1Zoom, CaptureHelpShowsOrHidesTheFrameAndStoresTheStateAtOnce) {
    auto stored = [] {
        // The toggle is read back from the settings store as the string "-1" when on and "0" when
        // off.
        return snap::ReadRegString(snap::HKEY_CURRENT_USER, snap::SettingsKey,
                                   QStringLiteral("CHilfe"));
    };
    auto frameShown = [this](bool on) {
        // isVisibleTo compares against picImage, so the check works without showing the window.
        EXPECT_EQ(form->Imgh->isVisibleTo(form->picImage), on);
        EXPECT_EQ(form->Imgh->isEnabled(), on);
        for (PictureBox *node : form->Node)
            EXPECT_EQ(node->isVisibleTo(form->picImage), on);
    };
    ASSERT_FALSE(form->m_zhilfe->isChecked());

    // The menu action and the direct handler call are both checked, and each must write the
    // setting right away.
    form->m_zhilfe->trigger(); // the menu item
    EXPECT_TRUE(form->m_zhilfe->isChecked());
    frameShown(true);
    EXPECT_EQ(stored(), QStringLiteral("-1"));

    form->m_zhilfe_Click();
    EXPECT_FALSE(form->m_zhilfe->isChecked());
    frameShown(false);
    EXPECT_EQ(stored(), QStringLiteral("0"));
}

// Also run with QT_SCALE_FACTOR 1.5 and 2, where the font's metrics come out differently.
TEST_F(Form1Zoom, TheReadOutShowsLongValuesWholeBesideTheSlider) {
    // 1280 x 800 at 200 % gives 2560 x 1600, a read-out longer than the first test's.
    form->loadWorkspacePicture(patternImage(1280, 800));
    zoomTo(200);
    EXPECT_EQ(form->Label1->text(), QStringLiteral("200 %  2560 px * 1600 px "));
    expectReadOutWhole();

    // As the zoom writes it (the widest picture cannot be made here).
    form->Label1->setText(zoom::longestLabelText());
    // adjustSize gives the label its size hint, so expectReadOutWhole checks that the layout
    // leaves room for the longest text.
    form->Label1->adjustSize();
    expectReadOutWhole();
}
