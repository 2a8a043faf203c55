#pragma once

#include "UndoHistory.h"
#include "WapUpload.h"
#include "modDraw.h"
#include "tools/Tool.h"

#include <QColor>
#include <QImage>
#include <QMainWindow>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class Canvas;
class PictureBox;
class QAction;
class QGroupBox;
class QKeyEvent;
class QWheelEvent;
class QMenu;
class QScrollArea;
class QLabel;
class QSlider;
class QTimer;
class QToolButton;

// The editor window: the captured picture on its drawing surface and the paint tools.
class FormCap : public QMainWindow {
    Q_OBJECT
public:
    explicit FormCap(QWidget *parent = nullptr);
    ~FormCap() override;

    QGroupBox *Frame1 = nullptr;
    QGroupBox *Frame2 = nullptr;
    QGroupBox *Frame3 = nullptr;
    PictureBox *picColorL = nullptr;
    std::map<int, QToolButton *> cmdTool; // 0 pen, 10 pipette, 12 fill, 15 eraser
    QSlider *Slider2 = nullptr;
    PictureBox *kadO = nullptr; // outer frame around the canvas
    PictureBox *kadI = nullptr; // inner frame
    PictureBox *picS = nullptr; // the drawing surface
    PictureBox *imgW = nullptr; // the banner
    QTimer *Timer1 = nullptr;   // banner
    QTimer *TimerF = nullptr;   // docking watch

    QMenu *mh_datei = nullptr;
    QAction *m_speichern = nullptr;
    QAction *m_wap = nullptr;
    QAction *m_png = nullptr; // "Als PNG speichern…", enabled with m_speichern
    QMenu *mh_bearb = nullptr;
    QAction *m_copy = nullptr;
    QAction *m_rueckgaengig = nullptr;
    QAction *m_wiederholen = nullptr;
    QMenu *mh_hilfe = nullptr;
    QAction *m_hilfe = nullptr;
    QAction *m_info = nullptr;

    // The drawing tools beyond the four of the tool box, in a strip at the window's right edge
    // and in the menu "&Werkzeuge", each with its key.
    std::map<tools::Kind, QToolButton *> cmdDraw;
    QLabel *activeTool = nullptr; // the tool in use, whichever button chose it
    std::map<tools::Kind, QAction *> m_draw;
    QMenu *mh_werkzeuge = nullptr;
    QAction *m_gefuellt = nullptr;        // rectangles and ellipses filled
    QAction *m_kantenglaettung = nullptr; // shapes and text antialiased
    QAction *m_schrift = nullptr;         // the text tool's font
    QAction *m_groesser = nullptr;        // zoom in
    QAction *m_kleiner = nullptr;         // zoom out

    modDraw::ToolFlags tools; // ToolPen, ToolPipette, ToolFill, ToolEraser
    std::array<QString, 6> AdText;
    int AdIndex = 0;
    int LastLeft = 0, LastTop = 0; // editor position (pixels) at the last docking move

    // The main window, which the editor keeps docked on its left.
    void setDockPartner(QWidget *mainWindow) { m_partner = mainWindow; }
    void FMove();
    // Sizes the window to the picture in kadO: grown for a larger one, scrolled beyond
    // the screen. Runs whenever picS gets a new picture.
    void fitToPicture();
    // Takes a captured picture into the surface, each of its pixels on one screen pixel, and
    // shows it whole.
    void showCapture(const QImage &picture);

    void Form_Load();
    void Form_Unload();
    void Timer1_Timer();
    void TimerF_Timer();
    void cmdTool_Click(int index);
    void picColorL_Click();
    void Slider2_Change();
    void imgW_Click();
    // Button: 1 left, 2 right, 4 middle (held buttons added up on moves); X, Y in pixels.
    void picS_MouseDown(int button, int x, int y);
    void picS_MouseMove(int button, int x, int y);
    void picS_MouseUp(int button, int x, int y);
    void SaveAsJpeg();
    void m_speichern_Click() { SaveAsJpeg(); }
    void SaveAsPng();
    void m_png_Click() { SaveAsPng(); }
    void m_copy_Click();
    void m_wap_Click();
    void m_rueckgaengig_Click();
    void m_wiederholen_Click();
    void m_hilfe_Click();
    void m_info_Click();

    // The drawing tool in use; none while one of the tool box's four is.
    std::optional<tools::Kind> drawingTool() const { return m_drawing; }
    void chooseDrawingTool(tools::Kind kind);
    // The number the next marker gets.
    int nextMarker() const;
    tools::Style drawingStyle() const;
    // The text being written, until Enter or a click elsewhere keeps it; Esc drops it.
    bool writingText() const { return m_writing; }
    QString textWritten() const { return m_text; }
    // The surface's zoom: each picture pixel on zoom × zoom screen pixels.
    Canvas *canvas() const { return m_canvas; }
    void setZoom(int zoom);
    int zoom() const;

    // The font dialog; tests answer it with a function (empty: cancelled).
    using FontChooser = std::function<std::optional<QFont>(const QFont &current)>;
    void setFontChooser(FontChooser chooser) { m_chooseFont = std::move(chooser); }

    // The colour dialog; tests answer it with a function (empty: cancelled).
    using ColourChooser = std::function<std::optional<QColor>(const QColor &current)>;
    void setColourChooser(ColourChooser chooser) { m_chooseColour = std::move(chooser); }
    // The banner's page is opened through this; tests see what would be opened.
    std::function<bool(const QString &)> openPage;

    // The surface to the picture server; its encoder and FTP connection can be replaced.
    void UploadToWap();
    wap::WapUpload &wapUpload() { return m_wapUpload; }

signals:
    void helpRequested();
    void infoRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildTools(QWidget *client);
    void buildDrawingTools(QWidget *client);
    void buildDrawingMenu();
    void showActiveTool();
    void drawPress(int button, int x, int y);
    void drawMove(int button, int x, int y);
    void drawRelease(int button, int x, int y);
    // Keeps the text being written and the step being drawn, and ends a drag.
    void finishDrawing();
    // The drag reached `to`: a shape's preview redrawn, or a stroke drawn on.
    void drawTo(QPoint to);
    void crop(const QRect &area);
    void replacePicture(const QImage &picture);
    void followScreenScale();
    void resizeForUndo(const std::optional<UndoHistory::PictureSize> &size);
    void startText(QPoint at);
    void redrawText();
    void finishText(bool keep);
    bool textKey(QKeyEvent *key);
    bool wheelZoom(QWheelEvent *wheel);
    void chooseFont();
    int stripWidth() const;
    void buildMenus();
    modDraw::Surface surface();
    void surfaceChanged(const modDraw::PixelRect &changed);
    // Keeps the step begun; `tag` marks it in the history (a marker's number).
    void endStep(int tag = 0);
    void updateUndoItems();
    void setPenWidthOnSurface();
    void PickColor(int x, int y, int button);
    using PictureWriter = std::function<bool(const QString &path, QString *error)>;
    void savePicture(const QString &pattern, const QString &title, const QString &filter,
                     QString (*fileName)(const QString &), const PictureWriter &write);
    void pictureSaved(const QString &path);

    QWidget *m_partner = nullptr;
    QScrollArea *m_pictureView = nullptr;
    UndoHistory m_history;
    modDraw::PixelRect m_stepChanged;
    QColor m_chosenColour = Qt::black; // the colour dialog's value
    ColourChooser m_chooseColour;
    QString m_shopPage;
    QImage m_savedPicture; // as last saved, to m_savedFile
    QString m_savedFile;
    bool m_unloaded = false;
    wap::WapUpload m_wapUpload;

    Canvas *m_canvas = nullptr;
    QWidget *m_strip = nullptr;
    std::optional<tools::Kind> m_drawing;
    std::map<tools::Kind, std::unique_ptr<tools::Tool>> m_tools;
    tools::MarkerTool *m_markers = nullptr;
    bool m_dragging = false;
    QPoint m_dragFrom;          // the press; for a freehand tool, where the stroke last reached
    bool m_keepHistory = false; // while a step of its own replaces the picture
    bool m_followsScreens = false;
    bool m_writing = false;
    QPoint m_textAt;
    QString m_text;
    int m_caret = 0; // where typing goes in m_text
    QRect m_textBox;
    QFont m_font;
    FontChooser m_chooseFont;
};
