#pragma once

#include <QMainWindow>

#include <array>
#include <memory>

class FormCap;
class PictureBox;
class QAction;
class QFrame;
class QLabel;
class QMenu;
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

    // Docks the editor to this window's right edge.
    void FMove();

    FormCap *formCap() const { return m_formCap.get(); }
    QSystemTrayIcon *trayIcon() const { return m_tray; }

    // Commands
    void m_ende_Click();
    void mnuExit_Click();
    void mnuShow_Click();
    void mnuHide_Click();

    // Controls of the capture frame and zoom view.
    QSlider *Slider1 = nullptr;
    QLabel *Label1 = nullptr;
    QWidget *Picture1 = nullptr;
    PictureBox *picImage = nullptr;
    PictureBox *picsav = nullptr;
    QScrollBar *VScroll1 = nullptr;
    QScrollBar *HScroll1 = nullptr;
    QFrame *Imgh = nullptr;
    std::array<PictureBox *, 4> Node{};

    // Menus
    QMenu *mh_datei = nullptr;
    QAction *m_ende = nullptr;
    QMenu *mh_opt = nullptr;
    QAction *m_zhilfe = nullptr;
    QMenu *mnuMain = nullptr;
    QAction *mnuInfo = nullptr;
    QAction *mnuShow = nullptr;
    QAction *mnuHide = nullptr;
    QAction *mnuCapture = nullptr;
    QAction *mnuExit = nullptr;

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
    void TimerF_Timer();
    void Form_Unload();
    void placeHandles();
    void showCaptureFrame(bool visible);
    void centreHorizontally();

    std::unique_ptr<FormCap> m_formCap;
    QSystemTrayIcon *m_tray = nullptr;
    QTimer *TimerF = nullptr;
    bool m_unloaded = false;
};
