/*
 * The capture-size dialog, linking a phone profile list to two sliders. Form_Load starts the
 * sliders at the stored capture size, fills the list from the profile file and selects the stored
 * profile. cboHandy_Click sets the sliders from the chosen entry and locks them when the entry
 * gives both sides. OK writes the slider values to snap's capture size and to the settings, emits
 * captureSizeChosen and accepts; Enter and Esc are routed by hand.
 */
#include "frmSize.h"

#include "CommandButton.h"
#include "MessageBox.h"
#include "PhoneProfiles.h"
#include "Readout.h"
#include "Settings.h"
#include "WindowStyle.h"
#include "chameleonButton.h"
#include "snap.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <QTimer>

namespace {

QString pixelText(int value) {
    return QString::number(value) + QStringLiteral(" px");
}

} // namespace

frmSize::frmSize(QWidget *parent) : frmSize(profiles::profileFilePath(), parent) {}

frmSize::frmSize(const QString &profileFile, QWidget *parent) : QDialog(parent, FixedToolWindow) {
    setObjectName(QStringLiteral("frmSize"));
    setWindowTitle(QStringLiteral("Capturegröße"));
    buildControls();
    Form_Load(profileFile);
    // The dialog cannot be resized; its size is the layout's hint once the controls and their
    // values are in place.
    setFixedSize(sizeHint());
}

void frmSize::buildControls() {
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPointSizeF(9.75);
    auto label = [&](const QString &text, const char *name) {
        auto *l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        l->setFont(tahoma);
        return l;
    };
    Label2 = {label(QStringLiteral("Breite"), "Label2_0"),
              label(QStringLiteral("Höhe"), "Label2_1"),
              label(QStringLiteral("Handy"), "Label2_2")};
    l_b = label({}, "l_b");
    l_h = label({}, "l_h");
    // Room for "250 px" so the rows do not jump while a slider moves.
    for (QLabel *l : {l_b, l_h})
        fitReadout(*l, pixelText(profiles::MaxSide));

    cboHandy = new QComboBox(this);
    cboHandy->setObjectName(QStringLiteral("cboHandy"));
    cboHandy->setMinimumContentsLength(24);
    auto slider = [&](const char *name) {
        auto *s = new QSlider(Qt::Horizontal, this);
        s->setObjectName(QString::fromLatin1(name));
        // The slider range is the same as the profile bounds, so every size that parseProfileSize
        // accepts fits the sliders.
        s->setRange(profiles::MinSide, profiles::MaxSide);
        s->setSingleStep(1);
        s->setPageStep(10);
        return s;
    };
    Slider1 = slider("Slider1");
    Slider2 = slider("Slider2");
    btnOK = makeCommandButton(QStringLiteral("btnOK"),
                              commandButtonProperties(QStringLiteral("&OK")), this);
    btnAbbruch = makeCommandButton(QStringLiteral("btnAbbruch"),
                                   commandButtonProperties(QStringLiteral("&Abbruch")), this);
    btnOK->setShownAsDefault(true);

    auto *grid = new QGridLayout(this);
    grid->addWidget(Label2[2], 0, 0);
    grid->addWidget(cboHandy, 0, 1, 1, 2);
    grid->addWidget(Label2[0], 1, 0);
    grid->addWidget(Slider1, 1, 1);
    grid->addWidget(l_b, 1, 2);
    grid->addWidget(Label2[1], 2, 0);
    grid->addWidget(Slider2, 2, 1);
    grid->addWidget(l_h, 2, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnAbbruch);
    grid->addLayout(buttons, 3, 0, 1, 3);

    // The readouts follow every slider change, whether it comes from the user or from a profile.
    connect(Slider1, &QSlider::valueChanged, this, [this](int v) { l_b->setText(pixelText(v)); });
    connect(Slider2, &QSlider::valueChanged, this, [this](int v) { l_h->setText(pixelText(v)); });
    connect(btnOK, &chameleonButton::Click, this, &frmSize::btnOK_Click);
    connect(btnAbbruch, &chameleonButton::Click, this, &frmSize::btnAbbruch_Click);
}

// A stored size outside the sliders' range (a hand-edited setting) opens clamped to it.
void frmSize::Form_Load(const QString &profileFile) {
    Slider1->setValue(snap::CaptureWidth);
    Slider2->setValue(snap::CaptureHeight);
    // The readouts are also set by hand here: when a stored value equals the slider's current
    // value, no valueChanged fires and the label would stay blank.
    l_b->setText(pixelText(Slider1->value()));
    l_h->setText(pixelText(Slider2->value()));

    cboHandy->addItem(profiles::CustomEntry);
    QString problem;
    const std::optional<QStringList> lines = profiles::readProfileFile(profileFile, &problem);
    if (lines)
        cboHandy->addItems(*lines);
    // Told once the dialog stands, over it.
    if (!problem.isEmpty())
        QTimer::singleShot(0, this, [this, problem] {
            platform::MsgBox(problem, platform::vbExclamation, {}, this);
        });

    // Without a readable file the custom entry stands, whatever was stored.
    const QString stored = settings::readPhoneProfile();
    int index = 0;
    // The stored name is only looked up when the file gave lines. findText gives -1 when nothing
    // matches, which leaves no entry selected and the sliders free.
    if (lines && !stored.isEmpty() && stored != profiles::CustomEntry)
        index = cboHandy->findText(stored, Qt::MatchFixedString); // ignores case
    {
        const QSignalBlocker quiet(cboHandy);
        cboHandy->setCurrentIndex(index);
    }
    // The entry is applied once here by a direct call, and the signal is only connected
    // afterwards, so from then on only changes of the selection call it.
    cboHandy_Click();
    connect(cboHandy, &QComboBox::currentIndexChanged, this, &frmSize::cboHandy_Click);
}

void frmSize::setSlidersLocked(bool locked) {
    Slider1->setEnabled(!locked);
    Slider2->setEnabled(!locked);
}

void frmSize::cboHandy_Click() {
    const QString entry = cboHandy->currentText().trimmed();
    // Unlocked first, so switching to the custom entry or to an entry that cannot be parsed frees
    // the sliders again.
    setSlidersLocked(false);
    if (entry.isEmpty() || entry == profiles::CustomEntry)
        return;
    const profiles::ProfileSize size = profiles::parseProfileSize(entry);
    if (size.width)
        Slider1->setValue(*size.width);
    if (size.height)
        Slider2->setValue(*size.height);
    // Locked only when both sides were given: "Modell A 176 * 208 px" sets the width to 208 and
    // leaves both sliders movable.
    setSlidersLocked(size.complete());
}

void frmSize::btnOK_Click() {
    // The globals are set before the signal, so a receiver that reads
    // snap::CaptureWidth/CaptureHeight sees the new size; the settings are written afterwards.
    snap::CaptureWidth = Slider1->value();
    snap::CaptureHeight = Slider2->value();
    emit captureSizeChosen(snap::CaptureWidth, snap::CaptureHeight);
    settings::writeCaptureWidth(snap::CaptureWidth);
    settings::writeCaptureHeight(snap::CaptureHeight);
    // The shown text is stored, so the custom entry is saved by name and selected again at index 0
    // next time.
    settings::writePhoneProfile(cboHandy->currentText());
    accept();
}

void frmSize::btnAbbruch_Click() {
    reject();
}

// The skinned buttons are no push buttons, so the dialog's own default-button handling
// does not see them.
void frmSize::keyPressEvent(QKeyEvent *event) {
    // A key with any modifier besides the keypad flag goes to the dialog's own handling, so
    // Ctrl+Enter is not taken as OK, while keypad Enter still is.
    if (event->modifiers() & ~Qt::KeypadModifier) {
        QDialog::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        btnOK_Click();
        break;
    case Qt::Key_Escape:
        btnAbbruch_Click();
        break;
    default:
        QDialog::keyPressEvent(event);
    }
}
