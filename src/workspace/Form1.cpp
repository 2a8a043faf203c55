#include "Form1.h"

#include "CD_File.h"
#include "FormCap.h"
#include "PictureArea.h"
#include "PictureBox.h"
#include "PixelMemory.h"
#include "Readout.h"
#include "Screen.h"
#include "ScreenGrabber.h"
#include "Settings.h"
#include "TrayHost.h"
#include "Webcam.h"
#include "WindowStyle.h"
#include "WorkArea.h"
#include "ZoomView.h"
#include "cDIBSection.h"
#include "frmFullScr.h"
#include "snap.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QScrollBar>
#include <QSlider>
#include <QSystemTrayIcon>
#include <QTimer>

#include <algorithm>

namespace {

const QString TrayTip = QStringLiteral("Quilma 3.0");

} // namespace

Form1::Form1(QWidget *parent) : QMainWindow(parent, FixedToolWindow) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Quilma – Handybilder pixelgenau"));
    setWindowIcon(QIcon(QStringLiteral(":/quilma.svg")));
    buildControls();
    buildMenus();
    buildWebcam();
    connectZoomView();
    connectLoading();
    setFixedSize(sizeHint());

    TimerF = new QTimer(this);
    TimerF->setInterval(50);
    connect(TimerF, &QTimer::timeout, this, &Form1::TimerF_Timer);
}

Form1::~Form1() = default;

void Form1::buildControls() {
    auto *client = new QWidget(this);
    client->setFixedSize(platform::twipsToPixels(0, 0, 7860, 8325).size());
    setCentralWidget(client);

    Slider1 = new QSlider(Qt::Horizontal, client);
    Slider1->setGeometry(platform::twipsToPixels(0, 0, 5415, 375));
    Slider1->setRange(1, 200);
    Slider1->setValue(100);
    Slider1->setSingleStep(1);
    Slider1->setPageStep(5);
    Slider1->setTickPosition(QSlider::NoTicks);
    // A dragged thumb changes the value once, when it is let go: each change is a full zoom.
    Slider1->setTracking(false);
    Slider1->setEnabled(false);

    Label1 = new QLabel(QStringLiteral("100 %"), client);
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPointSizeF(9.75);
    Label1->setFont(tahoma);
    // The read-out keeps its design place unless its longest value would run past the
    // window's edge; then it moves left and the slider gives up the room.
    const int labelWidth = fitReadout(*Label1, zoom::longestLabelText());
    const int labelX = std::min(platform::twipsToPixelsX(5520), client->width() - labelWidth);
    Label1->move(labelX, platform::twipsToPixelsY(120));
    const int gap = platform::twipsToPixelsX(5520 - 5415);
    Slider1->resize(std::min(Slider1->width(), labelX - gap), Slider1->height());

    Picture1 = new QWidget(client);
    Picture1->setGeometry(platform::twipsToPixels(0, 480, 7500, 7500));
    Picture1->setAutoFillBackground(true);
    picImage = new PictureArea(Picture1);
    picImage->setGeometry(Picture1->rect());
    picsav = new PictureBox(client);
    picsav->setGeometry(platform::twipsToPixels(0, 5880, 2055, 1455));
    picsav->hide();

    VScroll1 = new QScrollBar(Qt::Vertical, client);
    VScroll1->setGeometry(platform::twipsToPixels(7560, 480, 255, 7455));
    HScroll1 = new QScrollBar(Qt::Horizontal, client);
    HScroll1->setGeometry(platform::twipsToPixels(0, 8040, 7575, 255));
    for (QScrollBar *bar : {VScroll1, HScroll1}) {
        bar->setRange(0, 32767);
        bar->setSingleStep(10);
        bar->setPageStep(100);
        bar->setValue(0);
    }

    Imgh = new CaptureFrame(picImage);
    Imgh->move(platform::twipsToPixelsX(480), platform::twipsToPixelsY(1440));
    for (PictureBox *&node : Node) {
        node = new PictureBox(picImage);
        node->setBackColor(QColor(255, 255, 0));
        // Presses on a handle stop there (a plain widget passes them to the picture area,
        // not to the frame below): the handles only show the corners.
        node->resize(platform::twipsToPixelsX(150), platform::twipsToPixelsY(150));
    }
}

void Form1::buildMenus() {
    mh_datei = menuBar()->addMenu(QStringLiteral("&Datei"));
    m_laden = mh_datei->addAction(QStringLiteral("&Laden"), this, &Form1::m_laden_Click);
    m_laden->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    mh_datei->addSeparator();
    m_ende = mh_datei->addAction(QStringLiteral("&Beenden"), this, &Form1::m_ende_Click);

    mh_bearb = menuBar()->addMenu(QStringLiteral("&Bearbeiten"));
    m_vcap =
        mh_bearb->addAction(QStringLiteral("&Verkleinern + Capture"), this, &Form1::m_vcap_Click);
    m_cap = mh_bearb->addAction(QStringLiteral("&Capture"), this, &Form1::m_cap_Click);
    mh_bearb->addSeparator();
    m_gesCap = mh_bearb->addAction(QStringLiteral("&Gesamten Bildschirm Capturen"), this,
                                   &Form1::m_gesCap_Click);
    cmdStart =
        mh_bearb->addAction(QStringLiteral("Von &Webcam Capturen"), this, &Form1::cmdStart_Click);
    cmdStart->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    mh_bearb->addSeparator();
    m_einfuegen = mh_bearb->addAction(QStringLiteral("&Einfügen"), this, &Form1::m_einfuegen_Click);
    m_einfuegen->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_V));

    mh_opt = menuBar()->addMenu(QStringLiteral("&Optionen"));
    m_groesse = mh_opt->addAction(QStringLiteral("&Capturegröße"), this, &Form1::m_groesse_Click);
    m_zhilfe = mh_opt->addAction(QStringLiteral("Capture/&Zoomhilfe"));
    m_zhilfe->setCheckable(true);
    mh_opt->addSeparator();
    m_einstellungen =
        mh_opt->addAction(QStringLiteral("&Einstellungen…"), this, &Form1::m_einstellungen_Click);

    buildHelpMenu();

    // The tray menu; it belongs to the menu bar only while the window is hidden.
    mnuMain = menuBar()->addMenu(QStringLiteral("Main"));
    mnuInfo = mnuMain->addAction(QStringLiteral("&Info"), this, &Form1::mnuInfo_Click);
    mnuMain->addSeparator();
    mnuShow = mnuMain->addAction(QStringLiteral("Programm öffnen"), this, &Form1::mnuShow_Click);
    mnuHide =
        mnuMain->addAction(QStringLiteral("Programm verkleinern"), this, &Form1::mnuHide_Click);
    mnuMain->addSeparator();
    mnuCapture = mnuMain->addAction(QStringLiteral("Capture"), this, &Form1::mnuCapture_Click);
    mnuMain->addSeparator();
    mnuExit = mnuMain->addAction(QStringLiteral("Beenden"), this, &Form1::mnuExit_Click);
    // The program's own captures come after the menu's usual items.
    mnuMain->addSeparator();
    mnuCaptureLast = mnuMain->addAction(QStringLiteral("Letzten Bereich capturen"), this,
                                        &Form1::mnuCaptureLast_Click);
    mnuCaptureDelayed = mnuMain->addAction(QStringLiteral("Capture in 3 Sekunden"), this,
                                           &Form1::mnuCaptureDelayed_Click);
    mnuMain->addSeparator();
    mnuSettings =
        mnuMain->addAction(QStringLiteral("Einstellungen…"), this, &Form1::mnuSettings_Click);
}

void Form1::buildTray() {
    m_tray = new QSystemTrayIcon(windowIcon(), this);
    m_tray->setToolTip(TrayTip);
    m_tray->setContextMenu(mnuMain);
    connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
        if (r == QSystemTrayIcon::DoubleClick) {
            mnuMain->menuAction()->setVisible(false);
            show();
        }
    });
    m_tray->show();
    // Without a tray (some desktops have none) the hidden program could not be reached at
    // all; a tray started along with the session gets a moment to come up first.
    QTimer::singleShot(NoTrayGraceMs, this, [this] {
        if (!QSystemTrayIcon::isSystemTrayAvailable())
            showWhileNoTray();
    });
    // A tray that goes later (its panel restarted) must not take the program with it; an X11
    // tray that comes back gets the icon without being asked.
    m_trayHost = new platform::TrayHost(this);
    connect(m_trayHost, &platform::TrayHost::presenceChanged, this, [this](bool present) {
        if (!present)
            showWhileNoTray();
    });
}

void Form1::showWhileNoTray() {
    if (!isVisible() && !m_unloaded)
        mnuShow_Click();
}

void Form1::Form_Load() {
    // The icon first, and its docking request on its way: the tray shows it while the rest
    // of the start-up runs.
    buildTray();
    QCoreApplication::processEvents();

    // The editor's paint settings (this also creates the hidden editor).
    m_formCap = std::make_unique<FormCap>();
    connectEditorHelp();
    m_formCap->setDockPartner(this);
    snap::FillStyleSetting = 0;
    snap::PenWidth = 1.0;
    m_formCap->picS->drawWidth = 1;
    m_formCap->picColorL->setBackColor(Qt::black);
    snap::ColorL = 0x000000;
    snap::ColorR = 0xFFFFFF;
    m_formCap->picS->fillColor = Qt::black;
    m_formCap->picS->fillStyle = 0;

    snap::CaptureWidth = settings::readCaptureWidth();
    snap::CaptureHeight = settings::readCaptureHeight();
    m_zhilfe->setChecked(settings::readCaptureHelp());
    showCaptureFrame(m_zhilfe->isChecked());
    sizeCaptureFrame();
    CD_File::CancelError = true;

    m_formCap->kadI->setBackColor(QColor(245, 245, 245));

    snap::HideOnActivate = true;
    connect(&frmFullScr::instance(), &frmFullScr::restoreMainWindow, this,
            [this] { setWindowState(Qt::WindowNoState); });
    // The selection starts where the last confirmed one ended, also in a new run.
    if (const std::optional<QRect> last = settings::readLastFrame())
        frmFullScr::instance().setFramePosition(last->x(), last->y());

    // A first capture: the selection window hides itself at once, before anything shows.
    m_cap_Click();
    platform::screenGrabber().releaseIdleMemory(); // nobody is capturing yet

    setWindowState(Qt::WindowNoState);
    mnuHide->setVisible(false);
    centreHorizontally();
    hide();
    mnuMain->menuAction()->setVisible(true);
    // Once the program waits in the tray: start-up need not wait for it.
    QTimer::singleShot(0, this, [] {
        frmFullScr::instance().prepareWindow();
        platform::returnFreeHeap(); // what start-up needed only for a moment
    });
}

void Form1::showCaptureFrame(bool visible) {
    Imgh->setVisible(visible);
    Imgh->setEnabled(visible);
    for (PictureBox *node : Node)
        node->setVisible(visible);
}

void Form1::sizeCaptureFrame() {
    Imgh->setPixelSize(QSize(snap::CaptureWidth, snap::CaptureHeight));
    placeHandles();
}

// The handles are centred on the frame's corners as they lie in physical pixels.
void Form1::placeHandles() {
    const qreal ratio = picImage->devicePixelRatioF();
    const QPointF origin = QPointF(Imgh->pos()) * ratio;
    const QSizeF size = Imgh->pixelSize();
    const QPointF corners[] = {origin, origin + QPointF(size.width(), 0),
                               origin + QPointF(size.width(), size.height()),
                               origin + QPointF(0, size.height())};
    for (int i = 0; i < 4; ++i)
        Node[i]->move((corners[i] / ratio).toPoint() - QPoint(5, 5));
}

void Form1::centreHorizontally() {
    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    move(area.x() + area.width() / 2 - frameGeometry().width() / 2, y());
}

void Form1::FMove() {
    if (!m_formCap || m_formCap->windowState() != Qt::WindowNoState)
        return;
    // A shown pair never leaves the work area: a title bar above the screen cannot be
    // grabbed. A hidden editor only follows.
    const QRect frame = frameGeometry();
    const QPoint at = isVisible() && m_formCap->isVisible()
                          ? dockedPairInside(frame.topLeft(), frame.size(),
                                             m_formCap->frameGeometry().size(), workAreaOf(this))
                          : frame.topLeft();
    if (at != frame.topLeft())
        move(at);
    m_formCap->move(at.x() + frame.width(), at.y());
    LastLeft = at.x();
    LastTop = at.y();
}

void Form1::TimerF_Timer() {
    if (frameGeometry().x() != LastLeft || frameGeometry().y() != LastTop)
        FMove();
}

void Form1::resizeEvent(QResizeEvent *event) {
    QMainWindow::resizeEvent(event);
    FMove();
}

// A hidden window does not move on its own: the watch only runs while it is shown, and
// its first tick after showing catches up with any move made meanwhile.
void Form1::showEvent(QShowEvent *event) {
    QMainWindow::showEvent(event);
    platform::keepSizeAcrossScreens(this);
    TimerF->start();
}

void Form1::hideEvent(QHideEvent *event) {
    QMainWindow::hideEvent(event);
    TimerF->stop();
}

void Form1::mnuShow_Click() {
    show();
    raise();
    activateWindow();
    mnuMain->menuAction()->setVisible(false);
    mnuHide->setVisible(true);
    mnuShow->setVisible(false);
    centreHorizontally();
    if (snap::EditorShown && m_formCap)
        m_formCap->show();
}

void Form1::mnuHide_Click() {
    hide();
    mnuMain->menuAction()->setVisible(true);
    mnuShow->setVisible(true);
    mnuHide->setVisible(false);
    if (m_formCap && m_formCap->windowState() == Qt::WindowNoState)
        m_formCap->hide();
}

void Form1::m_ende_Click() {
    close();
}
void Form1::mnuExit_Click() {
    close();
}

void Form1::closeEvent(QCloseEvent *event) {
    Form_Unload();
    event->accept();
}

void Form1::Form_Unload() {
    if (m_unloaded)
        return;
    m_unloaded = true;
    TimerF->stop();
    // A running preview is stopped with the program, so the camera is free at once.
    tmrMain->stop();
    m_webcam.reset();
    if (m_tray)
        m_tray->hide();
    if (m_formCap)
        m_formCap->close();
    emit unloaded();
}
