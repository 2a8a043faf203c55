#pragma once

#include <QDialog>

#include <array>

class chameleonButton;
class QComboBox;
class QKeyEvent;
class QLabel;
class QSlider;

// The size dialog "Capturegröße": a phone profile from Handy.def or a size set by hand.
// OK stores the size in snap::CaptureWidth/CaptureHeight and the settings; the caller
// moves its capture frame when told by captureSizeChosen.
class frmSize final : public QDialog {
    Q_OBJECT
public:
    // Loads the list from the program's profile file.
    explicit frmSize(QWidget *parent = nullptr);
    // Loads the list from the given file (tests).
    frmSize(const QString &profileFile, QWidget *parent);

    QComboBox *cboHandy = nullptr;
    QSlider *Slider1 = nullptr; // width
    QSlider *Slider2 = nullptr; // height
    QLabel *l_b = nullptr;
    QLabel *l_h = nullptr;
    std::array<QLabel *, 3> Label2{}; // "Breite", "Höhe", "Handy"
    chameleonButton *btnOK = nullptr;
    chameleonButton *btnAbbruch = nullptr;

    void cboHandy_Click();
    void btnOK_Click();
    void btnAbbruch_Click();

protected:
    // Enter confirms as OK does, Esc cancels as Abbruch does.
    void keyPressEvent(QKeyEvent *event) override;

signals:
    // OK has set the new capture size: the capture frame is to follow it.
    void captureSizeChosen(int width, int height);

private:
    void buildControls();
    void Form_Load(const QString &profileFile);
    void setSlidersLocked(bool locked);
};
