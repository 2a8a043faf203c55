#pragma once

#include "ButtonColors.h"
#include "ButtonLayout.h"
#include "PropertyBag.h"

#include <QCursor>
#include <QImage>
#include <QString>
#include <QWidget>

#include <optional>

struct ButtonFace;

// The program's own push button. It draws itself completely in one of fourteen looks
// (ButtonType) from one of four colour sources (ColorScheme), shapes its window to the look,
// shows a hover look, and raises mouse, key and click events plus MouseOver and MouseOut.
// Positions in its events are pixels of the button.
class chameleonButton : public QWidget {
    Q_OBJECT
public:
    using OleColor = chameleon::OleColor;

    explicit chameleonButton(QWidget *parent = nullptr);
    ~chameleonButton() override;

    // Placed anew: the caption is the container's name for the control.
    void InitProperties(const QString &containerName);
    // Loads a stored instance; a missing key takes its default.
    void ReadProperties(const PropertyBag &bag);
    void WriteProperties(PropertyBag &bag) const;

    QString Version() const { return QStringLiteral("2.0.6"); }
    QWidget *hwnd() { return this; }

    // Recomputes colours and caption layout, enables drawing again and redraws.
    void Refresh();
    // Stops drawing until the next Refresh, to set many properties at once.
    void DisableRefresh();

    int ButtonType() const { return m_buttonType; }
    void setButtonType(int look);
    QString Caption() const { return m_caption; }
    void setCaption(const QString &caption);
    // The button's own Enabled; set through QWidget::setEnabled.
    bool Enabled() const { return !testAttribute(Qt::WA_ForceDisabled); }
    int ColorScheme() const { return m_colorScheme; }
    void setColorScheme(int scheme);
    bool ShowFocusRect() const { return m_showFocusRect; }
    void setShowFocusRect(bool on);
    OleColor BackColor() const { return m_backColor; }
    void setBackColor(OleColor color);
    OleColor BackOver() const { return m_backOver; }
    void setBackOver(OleColor color);
    OleColor ForeColor() const { return m_foreColor; }
    void setForeColor(OleColor color);
    OleColor ForeOver() const { return m_foreOver; }
    void setForeOver(OleColor color);
    OleColor MaskColor() const { return m_maskColor; }
    void setMaskColor(OleColor color);
    int MousePointer() const { return m_mousePointer; }
    void setMousePointer(int pointer);
    std::optional<QCursor> MouseIcon() const { return m_mouseIcon; }
    void setMouseIcon(const std::optional<QCursor> &icon);
    QImage PictureNormal() const { return m_pictureNormal; }
    void setPictureNormal(const QImage &picture);
    QImage PictureOver() const { return m_pictureOver; }
    void setPictureOver(const QImage &picture);
    bool UseMaskColor() const { return m_useMaskColor; }
    void setUseMaskColor(bool on);
    bool SoftBevel() const { return m_softBevel; }
    void setSoftBevel(bool on);
    int PicturePosition() const { return m_picturePosition; }
    void setPicturePosition(int position);
    bool UseGreyscale() const { return m_useGreyscale; }
    void setUseGreyscale(bool on);
    int SpecialEffect() const { return m_specialEffect; }
    void setSpecialEffect(int effect);
    bool HandPointer() const { return m_handPointer; }
    void setHandPointer(bool on);
    bool CheckBoxBehaviour() const { return m_checkBoxBehaviour; }
    void setCheckBoxBehaviour(bool on);
    bool Value() const { return m_value; }
    void setValue(bool on);

    bool FontBold() const { return font().bold(); }
    void setFontBold(bool on);
    bool FontItalic() const { return font().italic(); }
    void setFontItalic(bool on);
    bool FontUnderline() const { return font().underline(); }
    void setFontUnderline(bool on);
    short FontSize() const { return short(font().pointSizeF()); }
    void setFontSize(short size);
    QString FontName() const { return font().family(); }
    void setFontName(const QString &name);

    // Room for the caption, and at least the 81 x 25 pixels of the forms' buttons.
    QSize sizeHint() const override;

    // The container shows this button as its default button.
    bool shownAsDefault() const { return m_shownAsDefault; }
    void setShownAsDefault(bool on);

    // The access key the caption gives, or a null character.
    QChar accessKey() const { return m_accessKey; }
    // The colours the button draws with now.
    const chameleon::ColorSet &colorSet() const { return m_colors; }

signals:
    void Click();
    void MouseDown(short &Button, short &Shift, float &X, float &Y);
    void MouseMove(short &Button, short &Shift, float &X, float &Y);
    void MouseUp(short &Button, short &Shift, float &X, float &Y);
    void KeyPress(short &KeyAscii);
    void KeyDown(short &KeyCode, short &Shift);
    void KeyUp(short &KeyCode, short &Shift);
    void MouseOver();
    void MouseOut();

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    // Drawing (chameleonButton_draw.cpp)
    void SetColors();
    void CalcTextRects();
    void MakeRegion();
    void resizeSteps();
    void Redraw(int state, bool force);
    void redrawLast() { Redraw(m_lastState, true); }
    ButtonFace face(int state) const;
    void copyParentBackground();
    chameleon::SystemColors systemColors() const;

    // Input (chameleonButton_input.cpp)
    bool IsMouseOver(const QPointF &position) const;
    void mouseDown(short button, short shift, QPointF position);
    void clickHandling();
    void checkMouseLeft();
    void SetAccessKeys();
    void applyMousePointer();

    int m_buttonType = 2;
    QString m_caption;
    int m_colorScheme = 1;
    bool m_showFocusRect = true;
    OleColor m_backColor = chameleon::systemColor(chameleon::COLOR_BTNFACE);
    OleColor m_backOver = m_backColor;
    OleColor m_foreColor = chameleon::systemColor(chameleon::COLOR_BTNTEXT);
    OleColor m_foreOver = m_foreColor;
    OleColor m_maskColor = 0xC0C0C0;
    int m_mousePointer = 0;
    std::optional<QCursor> m_mouseIcon;
    QImage m_pictureNormal, m_pictureOver;
    bool m_useMaskColor = true;
    bool m_softBevel = false;
    int m_picturePosition = 0;
    bool m_useGreyscale = false;
    int m_specialEffect = 0;
    bool m_handPointer = false;
    bool m_checkBoxBehaviour = false;
    bool m_value = false;
    bool m_shownAsDefault = false;

    int Wi = 0, He = 0;
    chameleon::PixelRect m_captionArea;
    chameleon::CaptionPlacement m_placement;
    chameleon::ColorSet m_colors;
    bool m_useBackOver = false;
    int m_lastState = 0;
    std::optional<QString> m_lastCaption;
    bool m_hovering = false;
    // MouseOver was raised and MouseOut is still due.
    bool m_overTracking = false;
    bool m_hasFocus = false;
    bool m_drawingEnabled = true;
    short m_lastButton = 0;
    short m_lastKey = 0;
    // A press on the button that its release may turn into a click.
    bool m_pressed = false;
    QChar m_accessKey;
    int m_shortcutId = 0;
    QImage m_background; // look 11
    QImage m_surface;    // what is drawn, at the screen's device pixel ratio
};
