#pragma once

#include "HyperlinkColours.h"

#include <QFrame>
#include <QImage>

#include <cstdint>

class PropertyBag;
class QLabel;

// A label that looks and acts like a web link: link colour, hover colour under the mouse,
// a click opens its Url, after which it shows the active and visited colours.
class Hyperlink : public QFrame {
    Q_OBJECT
public:
    // Runs Initialize: the setters' start colours and the label centred vertically.
    explicit Hyperlink(QWidget *parent = nullptr);

    // A freshly placed control.
    void InitProperties();
    // A saved control; missing keys take their defaults.
    void ReadProperties(const PropertyBag &bag);
    void WriteProperties(PropertyBag &bag) const;

    QFont Font() const;
    void setFontObject(const QFont &font);
    QString Caption() const;
    void setCaption(const QString &caption);
    bool FontUnderline() const;
    void setFontUnderline(bool on);
    double FontSize() const;
    void setFontSize(double points);
    std::int16_t Style() const { return m_style; }
    void setStyleProperty(std::int16_t style);
    QString Url() const { return m_url; }
    void setUrl(const QString &url);
    bool Clicked() const { return m_colours.Clicked; }
    // In design mode (UserMode false) this raises run-time error 387.
    void setClicked(bool clicked);
    std::uint32_t LinkColor() const { return m_colours.LinkColor; }
    void setLinkColor(std::uint32_t colour);
    std::uint32_t HoverColor() const { return m_colours.HoverColor; }
    void setHoverColor(std::uint32_t colour);
    std::uint32_t ActiveColor() const { return m_colours.ActiveColor; }
    void setActiveColor(std::uint32_t colour);
    std::uint32_t VisitedColor() const { return m_colours.VisitedColor; }
    void setVisitedColor(std::uint32_t colour);
    std::int16_t BorderStyle() const { return m_borderStyle; }
    void setBorderStyle(std::int16_t style);
    // 0 left, 1 right, 2 centred.
    std::int16_t Alignment() const { return m_alignment; }
    void setAlignment(std::int16_t alignment);
    bool AutoSize() const { return m_autoSize; }
    void setAutoSize(bool on);
    QImage Picture() const { return m_picture; }
    void setPicture(const QImage &picture);

    // The label's text colour now (0x00BBGGRR).
    std::uint32_t ForeColor() const { return m_colours.ForeColor; }
    // Back to the link colour and the not-clicked state.
    void Refresh();

    // The container's mode: false while the form is being designed.
    void setUserMode(bool userMode) { m_userMode = userMode; }

    QLabel *Label1 = nullptr;

signals:
    void Hover(std::int16_t &Button, std::int16_t &Shift, float &X, float &Y);
    // Raised before the link is opened.
    void Click();
    void PropertyChanged(const QString &name);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void Label1_MouseMove(QMouseEvent *event);
    void Label1_Click();
    void centreLabel();
    void fitToLabel();
    void showColour();
    HyperlinkColours::Bounds labelBounds() const;

    HyperlinkColours m_colours;
    QString m_url;
    std::int16_t m_style = 1;
    std::int16_t m_borderStyle = 0;
    std::int16_t m_alignment = 0;
    bool m_autoSize = true;
    bool m_userMode = true;
    QImage m_picture;
};
