#include "FormCap.h"

#include "AdBanner.h"
#include "Canvas.h"
#include "EditorLayout.h"
#include "MessageBox.h"
#include "MousePointer.h"
#include "PictureBox.h"
#include "Screen.h"
#include "Settings.h"
#include "WindowStyle.h"
#include "WorkArea.h"
#include "snap.h"

#include <QColorDialog>
#include <QDesktopServices>
#include <QGroupBox>
#include <QLayout>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScrollArea>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QWindow>

namespace {

QToolButton *toolButton(QWidget *parent, const QRect &twips, const QString &icon,
                        const QString &tip) {
    auto *button = new QToolButton(parent);
    button->setGeometry(
        platform::twipsToPixels(twips.x(), twips.y(), twips.width(), twips.height()));
    button->setIcon(QIcon(icon));
    button->setIconSize(button->size() - QSize(6, 6));
    button->setToolTip(tip);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

FormCap::FormCap(QWidget *parent) : QMainWindow(parent, FixedToolWindow) {
    setWindowTitle(QStringLiteral("Capturebild"));
    setObjectName(QStringLiteral("FormCap"));

    auto *client = new QWidget(this);
    client->setFixedSize(platform::twipsToPixels(0, 0, 3795, 6240).size());
    setCentralWidget(client);
    buildTools(client);

    // The picture lies in a view that scrolls only a picture larger than the screen allows.
    m_pictureView = new QScrollArea(client);
    m_pictureView->setFrameShape(QFrame::NoFrame);
    m_pictureView->viewport()->setAutoFillBackground(false);
    kadO = new PictureBox(client);
    kadO->resize(platform::twipsToPixels(0, 1920, 2325, 1725).size());
    m_pictureView->setWidget(kadO);
    kadO->hide();
    kadI = new PictureBox(kadO);
    kadI->move(0, 0);
    m_canvas = new Canvas(kadI);
    picS = m_canvas;
    picS->move(0, 0);
    picS->setAutoSize(true);
    picS->setMouseTracking(true);
    picS->installEventFilter(this);
    // A new picture is a new start: what was painted on the last one cannot be undone.
    connect(picS, &PictureBox::pictureChanged, this, [this] {
        if (!m_keepHistory) {
            m_history.clear();
            m_stepChanged = {};
            m_writing = false;
            m_dragging = false;
            m_canvas->setMarquee({});
            m_markers->restart();
            updateUndoItems();
        }
        fitToPicture();
    });

    imgW = new PictureBox(client);
    imgW->setGeometry(platform::twipsToPixels(0, 5745, 3795, 495));
    const int pictureTop = platform::twipsToPixelsY(1920);
    m_pictureView->setGeometry(0, pictureTop, client->width(), imgW->y() - pictureTop);
    imgW->setMouseTracking(true);
    imgW->installEventFilter(this);

    Timer1 = new QTimer(this);
    Timer1->setInterval(2000);
    connect(Timer1, &QTimer::timeout, this, &FormCap::Timer1_Timer);
    TimerF = new QTimer(this);
    TimerF->setInterval(50);
    connect(TimerF, &QTimer::timeout, this, &FormCap::TimerF_Timer);

    buildDrawingTools(client);
    buildMenus();
    buildDrawingMenu();
    // Fixed to what the contents ask for, the menu bar included, whenever that is known:
    // before the first show the menu bar has no height yet.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    fitToPicture();
    Form_Load();
}

FormCap::~FormCap() = default;

void FormCap::buildTools(QWidget *client) {
    Frame1 = new QGroupBox(QStringLiteral("Tools"), client);
    Frame1->setGeometry(platform::twipsToPixels(0, 0, 3735, 1815));
    Frame2 = new QGroupBox(QStringLiteral("Farbe"), Frame1);
    Frame2->setGeometry(platform::twipsToPixels(120, 240, 735, 1455));
    Frame2->setFont(font());
    picColorL = new PictureBox(Frame2);
    picColorL->setGeometry(platform::twipsToPixels(120, 240, 400, 615));
    picColorL->setToolTip(QStringLiteral("Farbe auswählen"));
    picColorL->installEventFilter(this);

    cmdTool[10] = toolButton(Frame2, {120, 960, 400, 400}, QStringLiteral(":/tools/pipette.svg"),
                             QStringLiteral("Farbe auswählen"));
    cmdTool[0] = toolButton(Frame1, {960, 360, 400, 400}, QStringLiteral(":/tools/pen.svg"),
                            QStringLiteral("Stift"));
    cmdTool[15] = toolButton(Frame1, {1440, 360, 400, 400}, QStringLiteral(":/tools/eraser.svg"),
                             QStringLiteral("Radierer"));
    cmdTool[12] = toolButton(Frame1, {1920, 360, 400, 400}, QStringLiteral(":/tools/fill.svg"),
                             QStringLiteral("Farbfüller"));
    for (const auto &[index, button] : cmdTool)
        connect(button, &QToolButton::clicked, this, [this, i = index] { cmdTool_Click(i); });

    Frame3 = new QGroupBox(QStringLiteral("Stiftgröße"), Frame1);
    Frame3->setGeometry(platform::twipsToPixels(960, 960, 1815, 735));
    Frame3->setFont(font());
    Slider2 = new QSlider(Qt::Horizontal, Frame3);
    Slider2->setGeometry(platform::twipsToPixels(120, 360, 1575, 255));
    Slider2->setRange(1, 20);
    Slider2->setValue(1);
    Slider2->setSingleStep(1);
    Slider2->setPageStep(5);
    // Moving the handle changes the value on the way, so this covers scrolling as well.
    connect(Slider2, &QSlider::valueChanged, this, &FormCap::Slider2_Change);
}

void FormCap::buildMenus() {
    auto item = [this](QMenu *menu, const QString &caption, QKeySequence keys,
                       void (FormCap::*handler)()) {
        return menu->addAction(caption, keys, this, handler);
    };
    mh_datei = menuBar()->addMenu(QStringLiteral("&Datei"));
    m_speichern = item(mh_datei, QStringLiteral("&Speichern"), QKeySequence(Qt::CTRL | Qt::Key_S),
                       &FormCap::m_speichern_Click);
    mh_datei->addSeparator();
    m_wap = item(mh_datei, QStringLiteral("&In's WAP stellen"), QKeySequence(Qt::CTRL | Qt::Key_W),
                 &FormCap::m_wap_Click);
    mh_datei->addSeparator();
    m_png = item(mh_datei, QStringLiteral("Als &PNG speichern…"),
                 QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), &FormCap::m_png_Click);
    connect(m_speichern, &QAction::enabledChanged, m_png, &QAction::setEnabled);
    mh_bearb = menuBar()->addMenu(QStringLiteral("&Bearbeiten"));
    m_copy = item(mh_bearb, QStringLiteral("&Kopieren"), QKeySequence(Qt::CTRL | Qt::Key_C),
                  &FormCap::m_copy_Click);
    mh_bearb->addSeparator();
    m_rueckgaengig = item(mh_bearb, QStringLiteral("&Rückgängig"),
                          QKeySequence(Qt::CTRL | Qt::Key_Z), &FormCap::m_rueckgaengig_Click);
    m_wiederholen = item(mh_bearb, QStringLiteral("&Wiederholen"),
                         QKeySequence(Qt::CTRL | Qt::Key_Y), &FormCap::m_wiederholen_Click);
    mh_hilfe = menuBar()->addMenu(QStringLiteral("&?"));
    m_hilfe =
        item(mh_hilfe, QStringLiteral("&Hilfe"), QKeySequence(Qt::Key_F1), &FormCap::m_hilfe_Click);
    mh_hilfe->addSeparator();
    m_info = item(mh_hilfe, QStringLiteral("&Info"), {}, &FormCap::m_info_Click);

    // Enabled by the main window when the first picture arrives.
    for (QAction *item : {m_speichern, m_wap, m_copy, m_png})
        item->setEnabled(false);
    updateUndoItems();
}

void FormCap::Form_Load() {
    imgW->setBackColor(QBColor(14));
    AdIndex = 0;
    AdText = adTexts(settings::readShopName(), settings::readShopAddress());
    m_shopPage = settings::readShopPage();
    imgW->setToolTip(settings::readShopAddress() + QStringLiteral(", Klick!"));
    tools = {};
    tools.ToolPen = true;
    if (isVisible())
        Timer1->start(); // else when shown: the editor is made hidden, at start-up
}

void FormCap::Form_Unload() {
    if (m_unloaded)
        return;
    m_unloaded = true;
    Timer1->stop();
    TimerF->stop();
}

void FormCap::closeEvent(QCloseEvent *event) {
    Form_Unload();
    QMainWindow::closeEvent(event);
}

// A picture larger than the design's area widens and lengthens the window, up to what the
// work area holds; the banner stays below the picture.
void FormCap::fitToPicture() {
    if (!imgW || !m_strip)
        return; // still being built
    const QSize design = platform::twipsToPixels(0, 0, 3795, 6240).size();
    const int top = platform::twipsToPixelsY(1920);
    const int bannerHeight = platform::twipsToPixelsY(495);
    // Frame and menu bar as far as known: before the first showing, the frame is not.
    const QSize around =
        frameGeometry().size() - geometry().size() + QSize(0, menuBar()->sizeHint().height());
    // The drawing tools' strip stands beside all of it.
    const EditorLayout layout =
        layoutEditor(design, top, bannerHeight, kadO->size(),
                     workAreaOf(this).size() - around - QSize(stripWidth(), 0));
    centralWidget()->setFixedSize(layout.client + QSize(stripWidth(), 0));
    m_strip->setGeometry(layout.client.width(), 0, stripWidth(), layout.client.height());
    m_pictureView->setGeometry(layout.pictureView);
    // The banner's next turn draws it on its new width.
    imgW->setGeometry(layout.banner);
}

void FormCap::showCapture(const QImage &picture) {
    // The frames first: the new picture fits the window to kadO.
    const QSize size = PictureBox::sizeShowingWhole(picture);
    kadO->resize(size);
    kadI->resize(size);
    picS->setPicture(picture);
    setZoom(1);
}

void FormCap::Timer1_Timer() {
    QImage box(imgW->image().size(), QImage::Format_RGB32);
    box.setDevicePixelRatio(imgW->image().devicePixelRatio());
    // Points become pixels as on the screen.
    box.setDotsPerMeterX(qRound(imgW->logicalDpiX() / 0.0254));
    box.setDotsPerMeterY(qRound(imgW->logicalDpiY() / 0.0254));
    drawAd(box, AdText[std::size_t(AdIndex)], AdStyles[std::size_t(AdIndex)]);
    imgW->setPicture(box);
    AdIndex = AdIndex >= 5 ? 0 : AdIndex + 1;
}

void FormCap::imgW_Click() {
    const QString page = webPageAddress(m_shopPage);
    if (!isWebAddress(page))
        return;
    const bool opened = openPage ? openPage(page) : QDesktopServices::openUrl(QUrl(page));
    if (!opened)
        platform::MsgBox(QStringLiteral("Der Browser konnte nicht gestartet werden.\nBitte öffnen "
                                        "Sie die Seite „%1“ von Hand.")
                             .arg(page),
                         platform::vbExclamation, {}, this);
}

void FormCap::FMove() {
    if (!m_partner || m_partner->windowState() != Qt::WindowNoState)
        return;
    // A shown pair never leaves the work area, as when the main window leads.
    const QRect frame = frameGeometry();
    const QSize partner = m_partner->frameGeometry().size();
    const QPoint wanted(frame.x() - partner.width(), frame.y());
    const QPoint at = isVisible() && m_partner->isVisible()
                          ? dockedPairInside(wanted, partner, frame.size(), workAreaOf(this))
                          : wanted;
    const QPoint own(at.x() + partner.width(), at.y());
    if (own != frame.topLeft())
        move(own);
    m_partner->move(at);
    LastLeft = own.x();
    LastTop = own.y();
}

void FormCap::TimerF_Timer() {
    if (frameGeometry().x() != LastLeft || frameGeometry().y() != LastTop)
        FMove();
}

void FormCap::resizeEvent(QResizeEvent *event) {
    QMainWindow::resizeEvent(event);
    // Only a shown editor leads: before that it has no place of its own yet.
    if (isVisible())
        FMove();
}

// Like the main window's watch: a hidden editor does not move, so nothing wakes up while
// the program waits in the tray. The banner rests as well; nobody can see it.
void FormCap::showEvent(QShowEvent *event) {
    // Bold from the first showing on: a bold face is a font file of its own, which a program
    // waiting in the tray need not load.
    if (!Frame1->font().bold()) {
        QFont bold = Frame1->font();
        bold.setBold(true);
        Frame1->setFont(bold);
    }
    QMainWindow::showEvent(event);
    platform::keepSizeAcrossScreens(this);
    if (QWindow *handle = windowHandle(); handle && !m_followsScreens) {
        m_followsScreens = true;
        // After Qt has taken the new screen's scale.
        connect(handle, &QWindow::screenChanged, this,
                [this] { QTimer::singleShot(0, this, &FormCap::followScreenScale); });
    }
    LastLeft = frameGeometry().x();
    LastTop = frameGeometry().y();
    if (!m_unloaded) {
        TimerF->start();
        Timer1->start();
    }
}

void FormCap::hideEvent(QHideEvent *event) {
    QMainWindow::hideEvent(event);
    TimerF->stop();
    Timer1->stop();
}

void FormCap::cmdTool_Click(int index) {
    finishText(true);
    m_drawing.reset();
    modDraw::ClearTools(tools);
    setPenWidthOnSurface();
    switch (index) {
    case 0:
        tools.ToolPen = true;
        break;
    case 10:
        tools.ToolPipette = true;
        break;
    case 12:
        tools.ToolFill = true;
        picS->fillStyle = snap::FillStyleSetting;
        break;
    case 15:
        setPenWidthOnSurface();
        tools.ToolEraser = true;
        break;
    default:
        break;
    }
    showActiveTool();
}

void FormCap::setPenWidthOnSurface() {
    picS->drawWidth = int(platform::roundHalfEven(snap::PenWidth));
}

void FormCap::Slider2_Change() {
    snap::PenWidth = Slider2->value();
    setPenWidthOnSurface();
}

void FormCap::picColorL_Click() {
    std::optional<QColor> chosen;
    if (m_chooseColour) {
        chosen = m_chooseColour(m_chosenColour);
    } else {
        QColorDialog dialog(m_chosenColour, this);
        if (dialog.exec() == QDialog::Accepted)
            chosen = dialog.selectedColor();
    }
    // A cancelled dialog still answers with its colour: the one last chosen in it.
    if (chosen && chosen->isValid())
        m_chosenColour = *chosen;
    snap::ColorL = modDraw::fromSurfaceColour(m_chosenColour.rgb());
    picColorL->setBackColor(m_chosenColour);
}

void FormCap::m_wap_Click() {
    UploadToWap();
}

void FormCap::UploadToWap() {
    m_wapUpload.UploadToWap(this, picS->image());
}

void FormCap::m_hilfe_Click() {
    emit helpRequested();
}

void FormCap::m_info_Click() {
    emit infoRequested();
}

namespace {
int buttonNumber(Qt::MouseButtons buttons) {
    return (buttons & Qt::LeftButton ? 1 : 0) | (buttons & Qt::RightButton ? 2 : 0) |
           (buttons & Qt::MiddleButton ? 4 : 0);
}
} // namespace

bool FormCap::eventFilter(QObject *watched, QEvent *event) {
    const auto type = event->type();
    if (watched == picS && (type == QEvent::ShortcutOverride || type == QEvent::KeyPress))
        return textKey(static_cast<QKeyEvent *>(event)) || QMainWindow::eventFilter(watched, event);
    if (watched == picS && type == QEvent::Wheel)
        return wheelZoom(static_cast<QWheelEvent *>(event)) ||
               QMainWindow::eventFilter(watched, event);
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease &&
        type != QEvent::MouseMove)
        return QMainWindow::eventFilter(watched, event);
    auto *mouse = static_cast<QMouseEvent *>(event);
    if (watched == picS) {
        // Positions in the surface's own pixels, also on a scaled screen, where the surface
        // starts at its offset in the window rounded to whole device pixels: the mouse is
        // measured from the same place, not from a scaled logical position.
        const qreal ratio = picS->image().devicePixelRatio();
        const QPointF origin = QPointF(picS->mapTo(this, QPoint(0, 0))) * ratio;
        const QPointF at = mouse->position() * ratio + origin - QPointF(origin.toPoint());
        const QPoint pixel = m_canvas->pixelAt(at);
        const int x = pixel.x(), y = pixel.y();
        if (type == QEvent::MouseButtonPress)
            picS_MouseDown(buttonNumber(mouse->button()), x, y);
        else if (type == QEvent::MouseMove)
            picS_MouseMove(buttonNumber(mouse->buttons()), x, y);
        else
            picS_MouseUp(buttonNumber(mouse->button()), x, y);
        return true;
    }
    if (watched == imgW) {
        if (type == QEvent::MouseMove)
            platform::setMousePointer(imgW, platform::vbArrowQuestion);
        else if (type == QEvent::MouseButtonRelease && imgW->rect().contains(mouse->pos()))
            imgW_Click();
        return true;
    }
    if (watched == picColorL && type == QEvent::MouseButtonRelease &&
        picColorL->rect().contains(mouse->pos())) {
        picColorL_Click();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}
