#pragma once

#include "CaptureFrame.h"
#include "PictureArea.h"

#include <QMainWindow>
#include <QPointer>

#include <array>
#include <cstdint>
#include <memory>

namespace platform {
class TrayHost;
class Webcam;
} // namespace platform

class Countdown;
class FormCap;
class cDIBSection;
class PictureBox;
class chameleonButton;
class QAction;
class QDialog;
class QFrame;
class QImage;
class QLabel;
class QMenu;
class QMimeData;
class QMouseEvent;
class QScrollBar;
class QSlider;
class QSystemTrayIcon;
class QTimer;

// The main window: capture frame over the zoomable view, its commands, and the tray icon.
// It is hidden after start-up; the program lives in the tray.
class Form1 : public QMainWindow {
    Q_OBJECT
public:
    explicit Form1(QWidget *parent = nullptr);
    ~Form1() override;

    // Initialises the program; the window ends hidden with the icon in the tray.
    void Form_Load();
    // When no tray has appeared this long after start-up, the main window is shown instead.
    static constexpr int NoTrayGraceMs = 2000;

    // Docks the editor to this window's right edge.
    void FMove();

    FormCap *formCap() const { return m_formCap.get(); }
    QSystemTrayIcon *trayIcon() const { return m_tray; }
    // The camera of the webcam preview; null until it is first started.
    const platform::Webcam *webcam() const { return m_webcam.get(); }

    // Commands
    void m_ende_Click();
    void mnuExit_Click();
    void mnuShow_Click();
    void mnuHide_Click();
    // Frame capture: the user places the frame on the frozen screen; a confirmed region
    // goes unscaled into the editor.
    void m_cap_Click();
    // The same from the tray; a confirmed capture also shows the program.
    void mnuCapture_Click();
    // The about box, from the tray and from the "&?" menu.
    void mnuInfo_Click();
    void m_info_Click();
    // The help in the browser, at the program's topic.
    void m_hilfe_Click();
    // A capture asked for from outside (a desktop shortcut): the tray's "Capture", or with
    // `last` "Letzten Bereich capturen", after `delaySeconds`; unless a capture is already
    // running or waiting.
    void captureRequested(bool last = false, int delaySeconds = 0);
    // The last confirmed frame again, without the selection, straight into the editor; the
    // tray's "Capture" while there is none yet.
    void mnuCaptureLast_Click();
    // The tray's "Capture" after a countdown, so that menus and tooltips can be captured.
    void mnuCaptureDelayed_Click();
    static constexpr int TrayDelaySeconds = 3;
    // Counts down `seconds`, then captures as the tray's "Capture" (or, with `last`, as
    // "Letzten Bereich capturen").
    void startDelayedCapture(int seconds, bool last);
    // The count of a delayed capture; null until the first one.
    const Countdown *countdown() const { return m_countdown; }
    // The frame capture with the main window minimised first; the frame keeps its place.
    void m_vcap_Click();
    // The whole screen becomes the workspace picture, through the clipboard and paste.
    void m_gesCap_Click();
    // The size dialog; OK there resizes the capture frame.
    void m_groesse_Click();
    // Webcam: the preview shows a frame every 200 ms; Stop takes the last one as the picture.
    void cmdStart_Click();
    void tmrMain_Timer();
    void cmdStop_Click();
    // A picture file chosen in the open dialog, the clipboard's picture, or dropped files
    // (the last readable one stays) becomes the workspace's picture.
    void m_laden_Click();
    void m_einfuegen_Click();
    void picImage_OLEDragDrop(const QMimeData *data);

    // Controls of the capture frame and zoom view.
    QSlider *Slider1 = nullptr;
    QLabel *Label1 = nullptr;
    QWidget *Picture1 = nullptr;
    PictureArea *picImage = nullptr;
    PictureBox *picsav = nullptr;
    QScrollBar *VScroll1 = nullptr;
    QScrollBar *HScroll1 = nullptr;
    CaptureFrame *Imgh = nullptr;
    std::array<PictureBox *, 4> Node{};

    // "&Stop/Foto": ends the webcam preview; shown only while it runs.
    chameleonButton *cmdStop = nullptr;
    QTimer *tmrMain = nullptr;

    // Menus
    QMenu *mh_datei = nullptr;
    QAction *m_laden = nullptr;
    QAction *m_ende = nullptr;
    QMenu *mh_bearb = nullptr;
    QAction *m_vcap = nullptr;
    QAction *m_cap = nullptr;
    QAction *m_gesCap = nullptr;
    QAction *cmdStart = nullptr;
    QAction *m_einfuegen = nullptr;
    QMenu *mh_opt = nullptr;
    QAction *m_groesse = nullptr;
    QAction *m_zhilfe = nullptr;
    QMenu *mh_hilfe = nullptr;
    QAction *m_hilfe = nullptr;
    QAction *m_info = nullptr;
    QMenu *mnuMain = nullptr;
    QAction *mnuInfo = nullptr;
    QAction *mnuShow = nullptr;
    QAction *mnuHide = nullptr;
    QAction *mnuCapture = nullptr;
    QAction *mnuExit = nullptr;
    QAction *mnuCaptureLast = nullptr;
    QAction *mnuCaptureDelayed = nullptr;
    QAction *m_einstellungen = nullptr;
    QAction *mnuSettings = nullptr;

    // The settings dialog; what changes there applies at once. From the tray, and from
    // `quilma --settings`, it stands on its own while the window is hidden.
    void m_einstellungen_Click();
    void mnuSettings_Click();

    // Capture help on or off, as "Capture/&Zoomhilfe" toggles it; stores the new state.
    void m_zhilfe_Click();

    // Makes the buffer lW × lH pixels by resampling it, and shows it.
    void Resample(std::int32_t lW, std::int32_t lH);
    // Takes a new picture into the workspace as every loader does after getting it: the
    // picture area and picsav show it, size, scroll ranges, buffer and read-out follow, and
    // the slider is enabled. The zoom value stays as it is.
    void loadWorkspacePicture(const QImage &picture);
    // The picture at the current zoom.
    const cDIBSection &PicBuffer() const;

    // Size in pixels of the picture as shown.
    std::int32_t PicWidth = 0;
    std::int32_t PicHeight = 0;
    // Where the mouse grabbed the frame, from its top-left corner.
    std::int32_t GrabX = 0;
    std::int32_t GrabY = 0;
    bool Dragging = false;
    // Set while a loader puts a new picture in place: the zoom then does nothing.
    bool Loading = false;
    // Scroll maxima as computed; below the bars' minimum 0 for a picture smaller than the
    // viewport, where the bars themselves then offer no scrolling.
    std::int16_t VScrollMax = 32767;
    std::int16_t HScrollMax = 32767;

    // Window position (pixels) when the editor was last docked.
    int LastLeft = 0;
    int LastTop = 0;

signals:
    // The program is to end: the tray icon is gone and nothing more is to be done.
    void unloaded();

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void buildControls();
    void buildMenus();
    void buildTray();
    void showWhileNoTray();
    void buildHelpMenu();
    void connectEditorHelp();
    void TimerF_Timer();
    void Form_Unload();
    void placeHandles();
    void sizeCaptureFrame();
    bool captureRegion();
    // Freezes the screen and takes `frame` (screen pixels) from it into the editor.
    bool captureFrame(const QRect &frame);
    // The screen's frozen picture, or a message and false when it could not be read.
    bool freezeScreen();
    void buildWebcam();
    void showCaptureFrame(bool visible);
    void centreHorizontally();
    QPoint captureFrameOnScreen() const;
    void takeSelectionIntoEditor();
    void dockEditorWhenFramed(int triesLeft);
    void keepGrabMemoryAWhile();

    void connectZoomView();
    void connectLoading();
    void resetZoom();
    void Render();
    void Slider1_Change();
    void VScroll1_Change();
    void HScroll1_Change();
    void Imgh_MouseDown(QMouseEvent *event);
    void Imgh_MouseMove(QMouseEvent *event);
    void Imgh_MouseUp(QMouseEvent *event);
    void setCaptureHelp(bool on);
    void takeSourceIntoBuffer(const QImage &picture);
    void showPictureSize();

    std::unique_ptr<FormCap> m_formCap;
    QSystemTrayIcon *m_tray = nullptr;
    platform::TrayHost *m_trayHost = nullptr;
    QTimer *TimerF = nullptr;
    QTimer *m_releaseGrabMemory = nullptr;
    Countdown *m_countdown = nullptr;
    bool m_countdownLast = false;
    std::unique_ptr<platform::Webcam> m_webcam;
    bool m_unloaded = false;
    QPointer<QDialog> m_settings;
    void openSettings(QWidget *owner);

    // The unzoomed picture of picsav as a buffer, kept while picsav's picture is the same,
    // and the last zoomed copy, kept for a later zoom to the same size. PicBuffer is one of them.
    std::unique_ptr<cDIBSection> m_unzoomed;
    qint64 m_unzoomedKey = 0;
    std::unique_ptr<cDIBSection> m_zoomed;
    bool m_showingZoomed = false;
};
