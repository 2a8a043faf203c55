/*
 * Drives the FormCap picture editor through synthetic mouse, key and wheel events sent straight to
 * its picS widget, and checks the resulting picture pixel by pixel. The Drawing fixture resets the
 * shared snap colour and pen globals, answers message boxes with vbOK and shows a fresh 60 × 40
 * white capture; its helpers turn picture pixels into widget positions at the current zoom, chain
 * press, moves and release into drags, and count differing pixels. Reference results come from
 * whitePicture, numberedPicture, highlighted and stroked, the last drawing a highlighter stroke
 * with the core's shapes::HighlightStroke so the editor's output can be compared exactly.
 */
#include "../TemporaryConfigHome.h"
#include "Canvas.h"
#include "FormCap.h"
#include "MessageBox.h"
#include "snap.h"
#include "tools/Shapes.h"

#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QSlider>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

// Opaque values, as QImage::pixel returns them for Format_RGB32 images.
constexpr QRgb White = 0xFFFFFFFF, Black = 0xFF000000, Red = 0xFFFF0000;

// 60 × 40 by default, the size the canvas and crop checks below assume.
QImage whitePicture(int width = 60, int height = 40) {
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(White);
    return picture;
}

// Every pixel in a colour of its own (up to 64 × 42 pixels, repeating beyond).
QImage numberedPicture(int width = 60, int height = 40) {
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(90, x * 4 % 256, y * 6 % 252));
    return picture;
}

// The highlighter's colour over a pixel at its alpha of 100, each channel rounded.
QRgb highlighted(QRgb pixel, QRgb colour) {
    // Worked: a white channel under a channel of 0 gives (255·155 + 0 + 127) / 255 = 155; under
    // 255 it gives (39525 + 25500 + 127) / 255 = 255.
    auto channel = [](int p, int c) { return (p * 155 + c * 100 + 127) / 255; };
    return qRgb(channel(qRed(pixel), qRed(colour)), channel(qGreen(pixel), qGreen(colour)),
                channel(qBlue(pixel), qBlue(colour)));
}

// A highlighter stroke through `path` as the core draws it, on a copy of `picture`.
QImage stroked(QImage picture, const std::vector<QPoint> &path, int width, QRgb colour) {
    // Alpha 100 matches highlighted(); each pair of neighbouring path points becomes one segment,
    // all added to the same stroke object, and the copy taken by value is returned with the stroke
    // on it.
    shapes::HighlightStroke stroke(width, colour, 100);
    for (std::size_t i = 1; i < path.size(); ++i)
        stroke.add(tools::surfaceOf(picture), path[i - 1].x(), path[i - 1].y(), path[i].x(),
                   path[i].y());
    return picture;
}

// The regions that paint events of a widget asked for.
class PaintWatch : public QObject {
public:
    QRegion painted;
    // Returns false so the widget still receives and handles each paint event being watched.
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent *>(event)->region();
        return false;
    }
};

class Drawing : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_config.isValid());
        // These are shared globals that tests change, so each test starts from black and a pen of
        // 1.
        snap::ColorL = 0x000000;
        snap::DrawColor = 0x000000;
        snap::PenWidth = 1.0;
        platform::setMessageBoxHandler(
            [](const platform::MessageBoxRequest &) { return int(platform::vbOK); });
        editor = std::make_unique<FormCap>();
        editor->kadO->show();
        editor->showCapture(whitePicture());
        editor->show();
        // drawWidth is set on picS directly; tests that need another width set it and Slider2
        // themselves.
        editor->picS->drawWidth = 1;
    }
    void TearDown() override { platform::setMessageBoxHandler({}); }

    // Mouse events at picture pixels, in the middle of the screen pixels that show them.
    QPoint at(QPoint pixel) const {
        // Worked: at zoom 4, pixel 7,3 maps to 28 + 2, 12 + 2 = 30,14, the middle of its 4 × 4
        // square.
        const int zoom = editor->zoom();
        return pixel * zoom + QPoint(zoom / 2, zoom / 2);
    }
    void mouse(QEvent::Type type, Qt::MouseButtons held, QPoint pixel) {
        // The event's button is always the left one; held says which buttons are down after it,
        // NoButton for a release.
        QMouseEvent event(type, at(pixel), editor->picS->mapToGlobal(at(pixel)), Qt::LeftButton,
                          held, Qt::NoModifier);
        QCoreApplication::sendEvent(editor->picS, &event);
    }
    void drag(const std::vector<QPoint> &path) {
        // The path's first point is the press, the rest are moves.
        drag(path.front(), {path.begin() + 1, path.end()});
    }
    void drag(QPoint from, const std::vector<QPoint> &through) {
        mouse(QEvent::MouseButtonPress, Qt::LeftButton, from);
        QPoint last = from;
        for (QPoint p : through) {
            mouse(QEvent::MouseMove, Qt::LeftButton, p);
            last = p;
        }
        // Release at the last point reached, so click() presses and releases at one place.
        mouse(QEvent::MouseButtonRelease, Qt::NoButton, last);
    }
    void click(QPoint pixel) { drag(pixel, {}); }
    void type(const QString &keys) {
        for (QChar c : keys)
            QTest::keyClick(editor->picS, c.toLatin1());
    }
    void key(Qt::Key k) { QTest::keyClick(editor->picS, k); }
    // Triggers the action for a drawing tool, as its shortcut or button would.
    void choose(tools::Kind kind) { editor->m_draw.at(kind)->trigger(); }
    QImage picture() const { return editor->picS->image(); }
    QRgb pixel(int x, int y) const { return picture().pixel(x, y); }
    int differing(const QImage &a, const QImage &b) const {
        // -1 for different sizes, so a check for 0 also fails when a crop left the picture another
        // size.
        if (a.size() != b.size())
            return -1;
        int n = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                n += a.pixel(x, y) != b.pixel(x, y);
        return n;
    }

    TemporaryConfigHome m_config;
    std::unique_ptr<FormCap> editor;
};

} // namespace

TEST_F(Drawing, DraggedShapesLeaveTheirPixelsAndOnlyTheLastPreview) {
    struct Case {
        tools::Kind kind;
        bool filled;
        std::vector<QPoint> black, white;
    };
    // Points lie on or off a box from 5,5 to 20,15: corners and edge midpoints for the outline,
    // 12,10 in its middle, 4,4 and 21,16 just outside; the ellipse's top and left edges at 12,5
    // and 5,10 and its corners outside it; the unused diagonal for line and arrow.
    const Case cases[] = {
        // A box from 5,5 to 20,15; its middle is painted only when filled.
        {tools::Kind::Rectangle, false, {{5, 5}, {20, 15}, {12, 5}, {5, 10}}, {{12, 10}, {4, 4}}},
        {tools::Kind::Rectangle, true, {{5, 5}, {12, 10}, {20, 15}}, {{21, 16}, {4, 4}}},
        {tools::Kind::Ellipse, false, {{12, 5}, {5, 10}}, {{12, 10}, {5, 5}}},
        {tools::Kind::Ellipse, true, {{12, 5}, {12, 10}}, {{5, 5}, {20, 15}}},
        {tools::Kind::Line, false, {{5, 5}, {20, 15}}, {{5, 15}, {20, 5}}},
        {tools::Kind::Arrow, false, {{5, 5}, {20, 15}}, {{5, 15}, {20, 5}}},
    };
    std::map<tools::Kind, int> inked;
    for (const Case &c : cases) {
        // A fresh white picture per case, so earlier shapes do not count in inked.
        editor->showCapture(whitePicture());
        choose(c.kind);
        editor->m_gefuellt->setChecked(c.filled);
        // On the way the shape reached 40,30; only what is there at the release stays.
        drag({5, 5}, {{40, 30}, {30, 25}, {20, 15}});
        const auto where = testing::Message()
                           << tools::describe(c.kind).name.toStdString() << " filled " << c.filled;
        for (QPoint p : c.black)
            EXPECT_EQ(pixel(p.x(), p.y()), Black) << where << " at " << p.x() << "," << p.y();
        for (QPoint p : c.white)
            EXPECT_EQ(pixel(p.x(), p.y()), White) << where << " at " << p.x() << "," << p.y();
        // Points the preview passed through on the way back from 40,30.
        for (QPoint p : {QPoint(40, 30), QPoint(35, 28), QPoint(30, 25)})
            EXPECT_EQ(pixel(p.x(), p.y()), White) << where << " preview left at " << p.x();
        EXPECT_TRUE(editor->m_rueckgaengig->isEnabled()) << where;
        // Pixels changed by the final shape, kept per kind for the comparison after the loop.
        inked[c.kind] = differing(picture(), whitePicture());
    }
    // The arrow is the line with a head of more than a few pixels.
    EXPECT_GT(inked[tools::Kind::Arrow], inked[tools::Kind::Line] + 8);
}

TEST_F(Drawing, ShapesTakeTheColourAndWidthAndSmoothingBlendsTheirEdges) {
    snap::ColorL = 0x0000FF; // red as the program keeps it
    // Both the pen width on picS and the slider are set to 3; the line at y 20 then covers rows 19
    // to 21, so row 23 stays white.
    editor->picS->drawWidth = 3;
    editor->Slider2->setValue(3);
    choose(tools::Kind::Line);
    drag({5, 20}, {{50, 20}});
    EXPECT_EQ(pixel(20, 19), Red);
    EXPECT_EQ(pixel(20, 21), Red);
    EXPECT_EQ(pixel(20, 23), White);

    // Without smoothing a slanted line has only its colour and the picture's.
    auto colours = [this] {
        QSet<QRgb> seen;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 60; ++x)
                seen.insert(pixel(x, y));
        return seen.size();
    };
    editor->showCapture(whitePicture());
    // The line tool is still chosen; this line runs at a slant from 5,5 to 50,30.
    drag({5, 5}, {{50, 30}});
    EXPECT_EQ(colours(), 2);
    editor->showCapture(whitePicture());
    editor->m_kantenglaettung->setChecked(true);
    drag({5, 5}, {{50, 30}});
    EXPECT_GT(colours(), 2);
}

TEST_F(Drawing, TheHighlighterIsATranslucentStrokeThatFollowsTheMouseAndBlendsOnce) {
    constexpr QRgb Yellow = 0xFFFFFF00;
    // The results are compared with references drawn in Yellow, so this stored value has to come
    // out as that colour.
    snap::ColorL = 0x00FFFF;
    // It crosses itself near 57,32 and turns sharply at 110,80 and 50,80.
    const std::vector<QPoint> path{{20, 30}, {70, 34}, {110, 80}, {50, 80}, {60, 10}};
    // Besides the path's ends and the crossing, 90,57 is the middle of the segment from 70,34 to
    // 110,80.
    const QPoint crossing(57, 32), inside[] = {{20, 30}, {90, 57}, {60, 10}, crossing};
    struct Case {
        int zoom, pen, width; // the stroke's width in pixels at the pen width
        bool smoothing;       // leaves the stroke's pixels as they are
    };
    // At pen 1 the stroke is 16 pixels wide at zoom 1 and at zoom 3, so zoom does not change it;
    // pen 6 gives 24. Smoothing is on in the middle case, yet the result must still match the
    // reference exactly.
    for (const Case c : {Case{1, 1, 16, false}, Case{3, 1, 16, true}, Case{2, 6, 24, false}}) {
        const auto where = testing::Message() << "zoom " << c.zoom << " pen " << c.pen;
        const QImage original = numberedPicture(160, 100);
        editor->showCapture(original);
        editor->setZoom(c.zoom);
        editor->Slider2->setValue(c.pen);
        editor->m_kantenglaettung->setChecked(c.smoothing);
        choose(tools::Kind::Highlighter);
        drag(path);
        // The reference blends the whole path a single time, so the crossing is not darkened twice
        // within one stroke.
        const QImage once = stroked(original, path, c.width, Yellow);
        EXPECT_EQ(differing(picture(), once), 0) << where;
        // The path is about 240 pixels long (50 + 61 + 60 + 71 along its four segments), so 150
        // times the width is a lower bound on what changed.
        EXPECT_GT(differing(picture(), original), 150 * c.width) << where;
        for (QPoint p : inside)
            EXPECT_EQ(pixel(p.x(), p.y()), highlighted(original.pixel(p), Yellow))
                << where << " at " << p.x() << "," << p.y();
        // 150,5 lies well away from the path and keeps its original colour.
        EXPECT_EQ(pixel(150, 5), original.pixel(150, 5)) << where;

        // The whole stroke is one step.
        editor->m_rueckgaengig->trigger();
        EXPECT_EQ(differing(picture(), original), 0) << where;
        EXPECT_FALSE(editor->m_rueckgaengig->isEnabled()) << where;
        editor->m_wiederholen->trigger();
        EXPECT_EQ(differing(picture(), once), 0) << where;

        // A second stroke over the first darkens it.
        const std::vector<QPoint> again{{10, 31}, {40, 33}, {80, 32}};
        drag(again);
        // The second stroke is blended on top of the first as a separate step, so at the crossing
        // the colour is applied twice.
        EXPECT_EQ(differing(picture(), stroked(once, again, c.width, Yellow)), 0) << where;
        EXPECT_EQ(pixel(crossing.x(), crossing.y()),
                  highlighted(highlighted(original.pixel(crossing), Yellow), Yellow))
            << where;
        // Taking back the second stroke leaves the first intact.
        editor->m_rueckgaengig->trigger();
        EXPECT_EQ(differing(picture(), once), 0) << where;
    }
}

TEST_F(Drawing, UndoOrAnotherToolWhileAStrokeIsDraggedEndsTheStrokeThere) {
    const QImage original = numberedPicture(160, 100);
    const std::vector<QPoint> begun{{20, 30}, {70, 34}};
    for (bool undo : {true, false}) {
        editor->showCapture(original);
        choose(tools::Kind::Highlighter);
        // A finished stroke first, so there is an earlier step for undo to return to.
        drag({100, 80}, {{150, 80}});
        const QImage before = picture();
        mouse(QEvent::MouseButtonPress, Qt::LeftButton, begun[0]);
        mouse(QEvent::MouseMove, Qt::LeftButton, begun[1]);
        // Undo takes back the stroke so far; another tool keeps it.
        if (undo)
            editor->m_rueckgaengig->trigger();
        else
            choose(tools::Kind::Line);
        const QImage kept = picture();
        // With another tool chosen, the partial stroke from 20,30 to 70,34 stays, black and 16
        // wide since SetUp reset the colour and pen; with undo it is gone.
        EXPECT_EQ(differing(kept, undo ? before : stroked(before, begun, 16, Black)), 0) << undo;
        // The rest of the drag draws nothing.
        mouse(QEvent::MouseMove, Qt::LeftButton, {110, 50});
        mouse(QEvent::MouseButtonRelease, Qt::NoButton, {110, 50});
        EXPECT_EQ(differing(picture(), kept), 0) << undo;
        // The kept partial stroke is a step of its own; undoing it returns to the picture after
        // the first stroke.
        if (!undo) {
            editor->m_rueckgaengig->trigger();
            EXPECT_EQ(differing(picture(), before), 0);
        }
        // The last undo removes the first stroke, after which nothing is left to undo.
        editor->m_rueckgaengig->trigger();
        EXPECT_EQ(differing(picture(), original), 0) << undo;
        EXPECT_FALSE(editor->m_rueckgaengig->isEnabled()) << undo;
    }
}

TEST_F(Drawing, AHighlighterStrokeRepaintsOnlyWhatEachMoveAdds) {
    // A picture large enough that one segment's repaint is clearly smaller than the whole widget
    // at zoom 2.
    editor->showCapture(whitePicture(300, 200));
    editor->setZoom(2);
    choose(tools::Kind::Highlighter);
    PaintWatch watch;
    editor->picS->installEventFilter(&watch);
    auto painted = [&] {
        // Paint events arrive later, so this waits (default timeout) until some are collected,
        // then returns and clears them.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !watch.painted.isEmpty(); }));
        const QRegion region = watch.painted;
        watch.painted = {};
        return region;
    };
    mouse(QEvent::MouseButtonPress, Qt::LeftButton, {10, 10});
    mouse(QEvent::MouseMove, Qt::LeftButton, {20, 10});
    // Discards the repaint from the press and first move.
    painted(); // whatever was waiting
    mouse(QEvent::MouseMove, Qt::LeftButton, {40, 12});
    const QRegion region = painted();
    // The new segment, a stroke of 16 pixels: within 8 (and a pixel's rounding) of its ends.
    const QRect segment = QRect(QPoint(20 - 9, 10 - 9), QPoint(40 + 9, 12 + 9));
    EXPECT_TRUE(region.contains(at({40, 12})));
    // The segment rectangle is in picture pixels; at zoom 2 it is scaled to widget coordinates,
    // e.g. its top-left 11,1 becomes 22,2, and nothing outside it may have been repainted.
    EXPECT_TRUE((region - QRect(segment.topLeft() * 2, segment.size() * 2)).isEmpty())
        << region.boundingRect().x() << "," << region.boundingRect().y() << " "
        << region.boundingRect().width() << "x" << region.boundingRect().height();
    mouse(QEvent::MouseButtonRelease, Qt::NoButton, {40, 12});
    editor->picS->removeEventFilter(&watch);
}

TEST_F(Drawing, PixelateAveragesBlocks) {
    editor->showCapture(numberedPicture());
    choose(tools::Kind::Pixelate);
    // The dragged area covers 0,0 to 39,29; 45,35 lies outside and must be unchanged.
    drag({0, 0}, {{39, 29}});
    // Blocks of 8 at pen size 1: the same colour within one, another in the next.
    EXPECT_EQ(pixel(0, 0), pixel(7, 7));
    // 0,0 and 7,7 share the first block; 8,8 lies in the diagonal neighbour.
    EXPECT_NE(pixel(7, 7), pixel(8, 8));
    EXPECT_NE(pixel(0, 0), numberedPicture().pixel(0, 0));
    EXPECT_EQ(pixel(45, 35), numberedPicture().pixel(45, 35));
}

TEST_F(Drawing, MarkersAreNumberedOnFromOneAndANewPictureStartsAgain) {
    snap::ColorL = 0x0000FF;
    choose(tools::Kind::Marker);
    // Numbering starts at 1 before any marker is placed.
    EXPECT_EQ(editor->nextMarker(), 1);
    const QPoint places[] = {{12, 12}, {30, 12}, {48, 12}};
    for (QPoint p : places)
        click(p);
    EXPECT_EQ(editor->nextMarker(), 4);
    // Each disc in the colour, with a number in it that is not the same as the others'.
    std::vector<QImage> discs;
    for (QPoint p : places) {
        // 8 pixels left of the centre still lies on the disc.
        EXPECT_EQ(pixel(p.x() - 8, p.y()), Red);
        // A 20 × 20 square around each centre; the third, at 48,12, starts at 38,2, the square
        // re-read below.
        discs.push_back(picture().copy(p.x() - 10, p.y() - 10, 20, 20));
        // Counts pure white pixels inside the square.
        int light = 0;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x)
                light += discs.back().pixel(x, y) == White;
        EXPECT_GT(light, 0);
    }
    EXPECT_GT(differing(discs[0], discs[1]), 0);
    EXPECT_GT(differing(discs[1], discs[2]), 0);
    // An undone marker gives its number back, a redone one takes it again.
    editor->m_rueckgaengig->trigger();
    // Worked: three markers made the next number 4; undoing the third gives 3 back, redoing takes
    // it again.
    EXPECT_EQ(editor->nextMarker(), 3);
    editor->m_wiederholen->trigger();
    EXPECT_EQ(editor->nextMarker(), 4);
    editor->m_rueckgaengig->trigger();
    EXPECT_GT(differing(picture().copy(38, 2, 20, 20), discs[2]), 0) << "not undone";
    // Clicking at the same place after an undo uses number 3 again, so the disc matches the saved
    // one pixel for pixel.
    click(places[2]);
    EXPECT_EQ(editor->nextMarker(), 4);
    EXPECT_EQ(differing(picture().copy(38, 2, 20, 20), discs[2]), 0);
    editor->showCapture(whitePicture());
    // A new capture restarts the count.
    EXPECT_EQ(editor->nextMarker(), 1);
}

TEST_F(Drawing, TextIsTypedEditedAndKeptByEnterOrAClickElsewhereAndEscDropsIt) {
    // A chooser that returns a 20-pixel font, so the amount of ink does not depend on the system
    // font; triggering m_schrift runs it.
    editor->setFontChooser([](const QFont &) {
        QFont font;
        font.setPixelSize(20);
        return std::optional<QFont>(font);
    });
    editor->m_schrift->trigger();
    choose(tools::Kind::Text);
    const QImage blank = picture();
    // Counts dark pixels (grey below 128) in a box, edges included.
    auto inked = [this](const QRect &box) {
        int n = 0;
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x)
                n += qGray(pixel(x, y)) < 128;
        return n;
    };

    click({4, 4});
    ASSERT_TRUE(editor->writingText());
    // Letters that are tool keys elsewhere are text here.
    type(QStringLiteral("ATx"));
    EXPECT_EQ(editor->textWritten(), QStringLiteral("ATx"));
    EXPECT_EQ(editor->drawingTool(), tools::Kind::Text);
    key(Qt::Key_Backspace);
    EXPECT_EQ(editor->textWritten(), QStringLiteral("AT"));
    // The caret moves; typing and deleting happen where it stands.
    key(Qt::Key_Left);
    type(QStringLiteral("x"));
    EXPECT_EQ(editor->textWritten(), QStringLiteral("AxT"));
    const QRect caret = editor->canvas()->caret();
    key(Qt::Key_Home);
    // Home moves the caret's rectangle to the left.
    EXPECT_LT(editor->canvas()->caret().left(), caret.left());
    // From "AxT": Delete at the start gives "xT"; End, Left and Backspace remove the x to give
    // "T"; typing A at the start gives "AT" again.
    key(Qt::Key_Delete);
    key(Qt::Key_End);
    key(Qt::Key_Left);
    key(Qt::Key_Backspace);
    type(QStringLiteral("A"));
    EXPECT_EQ(editor->textWritten(), QStringLiteral("AT"));
    // Ink is measured while the text is still being written and again after Return, so committing
    // must neither move nor change it.
    const int ink = inked(QRect(4, 4, 40, 24));
    EXPECT_GT(ink, 20);
    key(Qt::Key_Return);
    EXPECT_FALSE(editor->writingText());
    EXPECT_FALSE(editor->canvas()->caret().isValid());
    EXPECT_EQ(inked(QRect(4, 4, 40, 24)), ink);
    // Rows from 30 down stay free of ink, so nothing was drawn below the text.
    EXPECT_EQ(inked(QRect(0, 30, 60, 10)), 0);
    ASSERT_TRUE(editor->m_rueckgaengig->isEnabled());

    // Esc drops what was typed; nothing new to undo.
    const QImage kept = picture();
    // Undo removes the committed text; redo brings it back unchanged.
    editor->m_rueckgaengig->trigger();
    EXPECT_EQ(differing(picture(), blank), 0);
    editor->m_wiederholen->trigger();
    EXPECT_EQ(differing(picture(), kept), 0);
    click({4, 30});
    type(QStringLiteral("zz"));
    // Typed text shows on the picture before it is committed.
    EXPECT_GT(differing(picture(), kept), 0);
    key(Qt::Key_Escape);
    EXPECT_FALSE(editor->writingText());
    // Esc restores the picture as it was and adds no step to undo or redo.
    EXPECT_EQ(differing(picture(), kept), 0);
    EXPECT_FALSE(editor->m_wiederholen->isEnabled());

    // A click elsewhere keeps the text and starts the next one there.
    click({4, 30});
    type(QStringLiteral("B"));
    // Clicking elsewhere while writing commits "B" and starts a new, empty text at 40,30.
    click({40, 30});
    EXPECT_TRUE(editor->writingText());
    EXPECT_TRUE(editor->textWritten().isEmpty());
    EXPECT_GT(inked(QRect(4, 30, 20, 10)), 0);
}

TEST_F(Drawing, UndoAndRedoWalkBackThroughShapesACropAndText) {
    editor->showCapture(numberedPicture());
    const QImage original = picture();
    choose(tools::Kind::Rectangle);
    // Rectangle from 2,2 to 20,20 on the numbered picture.
    drag({2, 2}, {{20, 20}});
    choose(tools::Kind::Crop);
    // Crop from 10,5 to 49,34 with both corners included: 40 × 30 pixels.
    drag({10, 5}, {{30, 20}, {49, 34}});
    EXPECT_EQ(picture().size(), QSize(40, 30));
    EXPECT_EQ(picture().pixel(0, 0), original.pixel(10, 5));
    // Worked: cropped pixel 10,0 was 20,5, which lies on the rectangle's right edge at x 20.
    EXPECT_EQ(picture().pixel(10, 0), Black); // the rectangle's right edge
    choose(tools::Kind::Text);
    click({20, 10});
    type(QStringLiteral("Hi"));
    key(Qt::Key_Return);
    const QImage final = picture();

    // Three steps, text, crop and rectangle, taken back newest first.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(editor->m_rueckgaengig->isEnabled()) << i;
        editor->m_rueckgaengig->trigger();
    }
    EXPECT_FALSE(editor->m_rueckgaengig->isEnabled());
    EXPECT_EQ(differing(picture(), original), 0);
    // The canvas is back to the whole picture, 60 × 40 at zoom 1.
    EXPECT_EQ(editor->canvas()->size(), QSize(60, 40));
    for (int i = 0; i < 3; ++i)
        editor->m_wiederholen->trigger();
    EXPECT_EQ(differing(picture(), final), 0);
    EXPECT_EQ(editor->canvas()->size(), QSize(40, 30));
    // What is drawn after a crop stays on the cropped picture.
    editor->m_rueckgaengig->trigger();
    choose(tools::Kind::Line);
    // A line along row 29, the bottom row of the 40 × 30 picture; 39,29 lies inside it only
    // because of the crop.
    drag({0, 29}, {{39, 29}});
    EXPECT_EQ(pixel(39, 29), Black);
    EXPECT_FALSE(editor->m_wiederholen->isEnabled());
}

TEST_F(Drawing, AClickAtAnyZoomSetsThePictureItPointsAtAndTheGridShowsFromFour) {
    for (int zoom : {1, 4, 8}) {
        editor->showCapture(whitePicture());
        editor->setZoom(zoom);
        EXPECT_EQ(editor->canvas()->size(), QSize(60, 40) * zoom);
        // Tool button 0 is expected to set single pixels to black on a click.
        editor->cmdTool_Click(0);
        for (QPoint p : {QPoint(0, 0), QPoint(7, 3), QPoint(59, 39)}) {
            // Both edges of the pixel's screen square.
            for (QPoint within : {QPoint(0, 0), QPoint(zoom - 1, zoom - 1)}) {
                // A fresh picture for each sample, so exactly one pixel may differ.
                editor->showCapture(whitePicture());
                editor->setZoom(zoom);
                // Worked: at zoom 8, pixel 7,3 covers screen 56..63 × 24..31; within 7,7 gives
                // 63,31, still that pixel.
                const QPoint screen = p * zoom + within;
                for (auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
                    QMouseEvent event(
                        type, screen, editor->picS->mapToGlobal(screen), Qt::LeftButton,
                        type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                        Qt::NoModifier);
                    QCoreApplication::sendEvent(editor->picS, &event);
                }
                EXPECT_EQ(pixel(p.x(), p.y()), Black) << zoom << " at " << p.x();
                EXPECT_EQ(differing(picture(), whitePicture()), 1) << zoom << " at " << p.x();
            }
        }
    }
    // The grid lies between the enlarged pixels of a white picture.
    for (int zoom : {2, 3, 4, 8}) {
        editor->showCapture(whitePicture());
        editor->setZoom(zoom);
        // grab() renders the canvas as shown, grid included, unlike picture().
        const QImage shown = editor->canvas()->grab().toImage();
        int grey = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                grey += shown.pixel(x, y) != White;
        // The zooms span both sides of Canvas::GridZoom; with the grid, more than ten rows' worth
        // of pixels are not white.
        if (zoom >= Canvas::GridZoom)
            EXPECT_GT(grey, shown.width() * 10) << zoom;
        else
            EXPECT_EQ(grey, 0) << zoom;
    }
}

TEST_F(Drawing, KeysChooseToolsAndZoomAndTheToolInUseIsShown) {
    // The activeTool label's tooltip names the tool in use.
    const auto shown = [this] { return editor->activeTool->toolTip(); };
    EXPECT_EQ(shown(), QStringLiteral("Werkzeug in Gebrauch: Stift"));
    EXPECT_FALSE(editor->activeTool->pixmap().isNull());
    // The tool box's buttons stay plain push buttons.
    for (const auto &[index, button] : editor->cmdTool)
        EXPECT_FALSE(button->isCheckable()) << index;
    for (const tools::Description &tool : tools::descriptions()) {
        QAction *action = editor->m_draw.at(tool.kind);
        // Each drawing tool's action carries the key from its description, and its button's
        // tooltip begins with its name.
        EXPECT_EQ(action->shortcut(), QKeySequence(tool.key));
        EXPECT_TRUE(editor->cmdDraw.at(tool.kind)->toolTip().startsWith(tool.name));
        action->trigger();
        EXPECT_EQ(editor->drawingTool(), tool.kind);
        EXPECT_TRUE(editor->cmdDraw.at(tool.kind)->isChecked());
        EXPECT_EQ(shown(), QStringLiteral("Werkzeug in Gebrauch: ") + tool.name);
        // Drawing tools set a bitmap cursor on picS.
        EXPECT_EQ(editor->picS->cursor().shape(), Qt::BitmapCursor);
        const modDraw::ToolFlags &t = editor->tools;
        // Choosing a drawing tool clears all four flags of the other tools.
        EXPECT_FALSE(t.ToolPen || t.ToolEraser || t.ToolPipette || t.ToolFill);
    }
    // Button 15 of the tool box selects a tool that is not a drawing tool: drawingTool() becomes
    // false and no drawing button stays checked.
    QTest::mouseClick(editor->cmdTool.at(15), Qt::LeftButton);
    EXPECT_EQ(shown(), QStringLiteral("Werkzeug in Gebrauch: Radierer"));
    EXPECT_FALSE(editor->drawingTool());
    for (const auto &[kind, button] : editor->cmdDraw)
        EXPECT_FALSE(button->isChecked());

    // Every key of the editor is its own.
    QSet<QKeySequence> keys;
    int count = 0;
    // Collected over each QAction child of the editor; a set smaller than the count would mean a
    // key used twice.
    for (QAction *action : editor->findChildren<QAction *>())
        for (const QKeySequence &key : action->shortcuts()) {
            keys.insert(key);
            ++count;
        }
    EXPECT_EQ(keys.size(), count);

    EXPECT_EQ(editor->zoom(), 1);
    EXPECT_FALSE(editor->m_kleiner->isEnabled());
    // From zoom 1, nine steps of m_groesser are expected to reach Canvas::MaxZoom, where the
    // action is then disabled.
    for (int i = 0; i < 9; ++i)
        editor->m_groesser->trigger();
    EXPECT_EQ(editor->zoom(), Canvas::MaxZoom);
    EXPECT_FALSE(editor->m_groesser->isEnabled());
    editor->m_kleiner->trigger();
    EXPECT_EQ(editor->zoom(), Canvas::MaxZoom - 1);

    // Ctrl with the wheel zooms as well; the wheel alone leaves the zoom.
    auto wheel = [this](int delta, Qt::KeyboardModifiers modifiers) {
        // A vertical wheel step of 120 at 5,5 on picS.
        QWheelEvent event(QPointF(5, 5), editor->picS->mapToGlobal(QPointF(5, 5)), QPoint(),
                          QPoint(0, delta), Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(editor->picS, &event);
    };
    wheel(-120, Qt::ControlModifier);
    // Downward with Ctrl lowers the zoom by one step; upward raises it by one.
    EXPECT_EQ(editor->zoom(), Canvas::MaxZoom - 2);
    wheel(120, Qt::ControlModifier);
    EXPECT_EQ(editor->zoom(), Canvas::MaxZoom - 1);
    // Without Ctrl the wheel leaves the zoom as it is.
    wheel(120, Qt::NoModifier);
    EXPECT_EQ(editor->zoom(), Canvas::MaxZoom - 1);
}
