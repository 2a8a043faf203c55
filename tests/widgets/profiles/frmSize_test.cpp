/*
 * Tests the capture-size dialog frmSize against a profile file written under a temporary
 * configuration home. The list shows "Benutzerdefiniert" followed by the file's non-blank lines.
 * Picking a line the dialog can parse sets the sliders and locks them. OK stores the width, the
 * height and the entry name, updates snap::CaptureWidth and snap::CaptureHeight and emits
 * captureSizeChosen once. Abbruch, Esc or no action leaves all of these unchanged. SetUp sets the
 * globals the sliders start from.
 */
#include "PhoneProfiles.h"
#include "Settings.h"
#include "TemporaryConfigHome.h"
#include "chameleonButton.h"
#include "frmSize.h"
#include "snap.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The lines end in CRLF, and the empty and whitespace-only lines must not appear in the list. The
// four models vary the spacing and the placement of "px".
const QByteArray Fixture = "Modell A 128*160 px\r\n"
                           "\r\n"
                           "   \r\n"
                           "Modell B 176 * 208 px\r\n"
                           "Modell C 320*240\r\n"
                           "Modell D 96 px*64 px\r\n";

class SizeDialog : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_config.isValid());
        // The dialog starts its sliders from these globals, so a dialog with no profile chosen
        // shows 100 × 90.
        snap::CaptureWidth = 100;
        snap::CaptureHeight = 90;
    }
    void writeProfiles(const QByteArray &bytes) {
        // The quilma directory may not exist yet in a fresh configuration home. The file is closed
        // when it goes out of scope, so its bytes are on disk before a dialog is built.
        QDir(m_config.path()).mkpath(QStringLiteral("quilma"));
        QFile file(m_config.path() + QStringLiteral("/quilma/Handy.def"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    static QString stored(QStringView name) {
        // Gives an empty string for a value never written; AbbruchChangesNothing relies on this.
        return snap::ReadRegString(snap::HKEY_CURRENT_USER, snap::SettingsKey, name.toString());
    }
    static void expectSliders(const frmSize &dialog, int width, int height, bool locked) {
        EXPECT_EQ(dialog.Slider1->value(), width);
        EXPECT_EQ(dialog.Slider2->value(), height);
        // The labels show the slider values followed by " px".
        EXPECT_EQ(dialog.l_b->text(), QString::number(width) + QStringLiteral(" px"));
        EXPECT_EQ(dialog.l_h->text(), QString::number(height) + QStringLiteral(" px"));
        EXPECT_EQ(dialog.Slider1->isEnabled(), !locked);
        EXPECT_EQ(dialog.Slider2->isEnabled(), !locked);
    }

    // Made afresh for each test, so settings stored by one test are not seen by another.
    TemporaryConfigHome m_config;
};

} // namespace

TEST_F(SizeDialog, ListsTheCustomEntryAndTheProfileLinesAsRead) {
    writeProfiles(Fixture);
    frmSize dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Capturegröße"));
    EXPECT_EQ(dialog.Label2[0]->text(), QStringLiteral("Breite"));
    EXPECT_EQ(dialog.Label2[1]->text(), QStringLiteral("Höhe"));
    EXPECT_EQ(dialog.Label2[2]->text(), QStringLiteral("Handy"));
    EXPECT_EQ(dialog.btnOK->Caption(), QStringLiteral("&OK"));
    EXPECT_EQ(dialog.btnAbbruch->Caption(), QStringLiteral("&Abbruch"));
    QStringList entries;
    for (int i = 0; i < dialog.cboHandy->count(); ++i)
        entries << dialog.cboHandy->itemText(i);
    EXPECT_EQ(
        entries,
        (QStringList{QStringLiteral("Benutzerdefiniert"), QStringLiteral("Modell A 128*160 px"),
                     QStringLiteral("Modell B 176 * 208 px"), QStringLiteral("Modell C 320*240"),
                     QStringLiteral("Modell D 96 px*64 px")}));
    // With no stored entry, the custom entry is selected.
    EXPECT_EQ(dialog.cboHandy->currentIndex(), 0);
    expectSliders(dialog, 100, 90, false);
}

TEST_F(SizeDialog, AParsedProfileLocksTheSlidersAndAnyOtherEntryUnlocksThem) {
    writeProfiles(Fixture);
    frmSize dialog;
    struct Step {
        int index;
        int width, height;
        bool locked;
    };
    // The steps run in order on one dialog, and each step starts from the previous step's slider
    // values. That is why entry 3 leaves 128 × 160 from entry 1 in place, only unlocking them.
    const Step steps[] = {
        {1, 128, 160, true},
        {3, 128, 160, false}, // 320*240 is beyond the sliders: they keep their values
        {4, 96, 64, true},
        {2, 208, 64, false}, // a width alone is applied, then the sliders are free
        {4, 96, 64, true},
        {0, 96, 64, false},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.index);
        dialog.cboHandy->setCurrentIndex(s.index);
        expectSliders(dialog, s.width, s.height, s.locked);
    }
}

TEST_F(SizeDialog, TheStoredProfileIsFoundIgnoringCase) {
    writeProfiles(Fixture);
    // The stored name differs in letter case and surrounding spaces, yet it must select entry 4
    // and apply its size.
    settings::writePhoneProfile(QStringLiteral("  modell d 96 PX*64 PX "));
    frmSize found;
    EXPECT_EQ(found.cboHandy->currentIndex(), 4);
    expectSliders(found, 96, 64, true);

    settings::writePhoneProfile(QStringLiteral("Modell Z 50*50"));
    frmSize missing;
    // A stored name not in the list selects nothing, and the sliders stay adjustable at the global
    // size.
    EXPECT_EQ(missing.cboHandy->currentIndex(), -1);
    expectSliders(missing, 100, 90, false);

    // The stored name is still "Modell Z 50*50", and an empty file lists only the custom entry, so
    // nothing is selected.
    writeProfiles(""); // readable and empty: the stored entry is looked for in vain
    frmSize empty;
    EXPECT_EQ(empty.cboHandy->currentIndex(), -1);
}

TEST_F(SizeDialog, WithoutAProfileFileOnlyTheCustomEntryIsListed) {
    settings::writePhoneProfile(QStringLiteral("Modell A 128*160 px"));
    frmSize dialog;
    // Without the file, only the custom entry is listed and it is selected even though another
    // name is stored, unlike the empty file above.
    ASSERT_EQ(dialog.cboHandy->count(), 1);
    EXPECT_EQ(dialog.cboHandy->itemText(0), QStringLiteral("Benutzerdefiniert"));
    EXPECT_EQ(dialog.cboHandy->currentIndex(), 0);
    expectSliders(dialog, 100, 90, false);
}

TEST_F(SizeDialog, OkStoresTheSizeAndTheEntryAndTellsTheFrame) {
    writeProfiles(Fixture);
    frmSize dialog;
    QSignalSpy chosen(&dialog, &frmSize::captureSizeChosen);
    dialog.cboHandy->setCurrentIndex(1);
    QTest::mouseClick(dialog.btnOK, Qt::LeftButton);

    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(snap::CaptureWidth, 128);
    EXPECT_EQ(snap::CaptureHeight, 160);
    ASSERT_EQ(chosen.count(), 1);
    // The signal carries the width, then the height.
    EXPECT_EQ(chosen[0], (QList<QVariant>{128, 160}));
    EXPECT_EQ(stored(u"Breite"), QStringLiteral("128"));
    EXPECT_EQ(stored(u"Höhe"), QStringLiteral("160"));
    EXPECT_EQ(stored(u"Handy"), QStringLiteral("Modell A 128*160 px"));
}

TEST_F(SizeDialog, ACustomSizeIsStoredAndOpensAdjustableNextTime) {
    {
        // The scope destroys this dialog before the next one reads the stored values.
        frmSize dialog;
        dialog.Slider1->setValue(77);
        dialog.Slider2->setValue(33);
        dialog.btnOK_Click();
    }
    EXPECT_EQ(stored(u"Handy"), QStringLiteral("Benutzerdefiniert"));
    frmSize again;
    EXPECT_EQ(again.cboHandy->currentIndex(), 0);
    expectSliders(again, 77, 33, false);
}

TEST_F(SizeDialog, AbbruchChangesNothing) {
    writeProfiles(Fixture);
    frmSize dialog;
    QSignalSpy chosen(&dialog, &frmSize::captureSizeChosen);
    dialog.cboHandy->setCurrentIndex(1);
    QTest::mouseClick(dialog.btnAbbruch, Qt::LeftButton);

    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(chosen.count(), 0);
    EXPECT_EQ(snap::CaptureWidth, 100);
    EXPECT_EQ(snap::CaptureHeight, 90);
    // None of the three keys may have been written.
    for (QStringView name : {u"Breite", u"Höhe", u"Handy"})
        EXPECT_TRUE(stored(name).isEmpty()) << name.toString().toStdString();
}

// Enter from the list or a slider confirms as OK does; Esc cancels as Abbruch does.
TEST_F(SizeDialog, EnterConfirmsAndEscCancelsFromAnyControl) {
    writeProfiles(Fixture);
    struct Case {
        const char *name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool fromSlider;
        QDialog::DialogCode result;
    };
    const Case cases[] = {
        {"Return in the list", Qt::Key_Return, Qt::NoModifier, false, QDialog::Accepted},
        {"keypad Enter in the list", Qt::Key_Enter, Qt::KeypadModifier, false, QDialog::Accepted},
        {"Return on a slider", Qt::Key_Return, Qt::NoModifier, true, QDialog::Accepted},
        {"Esc in the list", Qt::Key_Escape, Qt::NoModifier, false, QDialog::Rejected},
        {"Esc on a slider", Qt::Key_Escape, Qt::NoModifier, true, QDialog::Rejected},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case resets the global and the stored width to 100, so an accepted earlier case
        // cannot make a later rejection look accepted.
        snap::CaptureWidth = 100;
        settings::writeCaptureWidth(100);
        frmSize dialog;
        EXPECT_TRUE(dialog.btnOK->shownAsDefault());
        EXPECT_FALSE(dialog.btnAbbruch->shownAsDefault());
        dialog.Slider1->setValue(128);
        // open() shows the dialog without blocking, so the key click below reaches it and either
        // closes it or leaves it open.
        dialog.open();
        QWidget *focus = c.fromSlider ? static_cast<QWidget *>(dialog.Slider2) : dialog.cboHandy;
        focus->setFocus();
        QTest::keyClick(focus, c.key, c.modifiers);

        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.result(), c.result);
        const bool accepted = c.result == QDialog::Accepted;
        EXPECT_EQ(snap::CaptureWidth, accepted ? 128 : 100);
        EXPECT_EQ(stored(u"Breite"), accepted ? QStringLiteral("128") : QStringLiteral("100"));
    }
}
