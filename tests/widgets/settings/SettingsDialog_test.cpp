/*
 * Checks the settings dialog against the files it reads and writes in a temporary config home:
 * wap.def, the value store and the autostart entry. SetUp writes wap.def and the store by hand
 * before each test, and each dialog built afterwards loads them. Fields are reached by object name
 * through dialog.field and cast to their widget type. files() snapshots all three as bytes, so
 * equal snapshots before and after a refused OK, a cancel or an unchanged OK prove nothing was
 * written. Accepted changes are read back through the program's own readers rather than through
 * the dialog.
 */
#include "../TemporaryConfigHome.h"

#include "FtpServer.h"

#include "Autostart.h"
#include "FtpConnection.h"
#include "Hotkey.h"
#include "ProgramFiles.h"
#include "Settings.h"
#include "SettingsDialog.h"
#include "WapDef.h"
#include "snap.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A missing file reads as the marker "(none)", so a snapshot tells a missing file from an empty
// one, and a newly created file shows up as a change.
QByteArray contents(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
}

void putFile(const QString &path, const QByteArray &bytes) {
    // Creates the quilma folder first, since a fresh config home need not have it; Truncate leaves
    // exactly these bytes in the file.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

class Settings : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_config.isValid());
        // The wap.def below uses CRLF endings and has seven lines, the sixth empty; the OK test
        // checks that lines five to seven survive a rewrite.
        m_wap = m_config.path() + QStringLiteral("/quilma/wap.def");
        m_store = m_config.path() + QStringLiteral("/quilma/registry.reg");
        // Written by hand, as a user would: the dialog must show both.
        putFile(m_wap, "http://wap.example.de/bilder/\r\nftp.example.de\r\nbenutzer\r\npassiv\r\n"
                       "fuenf\r\n\r\nsieben\r\n");
        // The store holds width, height, quality, password, webcam source and upload folder, but
        // no hotkey, autostart or start-window entry.
        putFile(m_store, "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Quilma]\n"
                         "\"Breite\"=\"132\"\n\"H\xc3\xb6he\"=\"176\"\n"
                         "\"JpegQualit\xc3\xa4t\"=\"85\"\n\"WapPasswort\"=\"geheim\"\n"
                         "\"Webcam\"=\"videotestsrc pattern=blue\"\n"
                         "\"UploadOrdner\"=\"bilder/handy\"\n");
    }
    // OK sets the program's capture size; later tests start from the default one.
    void TearDown() override {
        snap::CaptureWidth = settings::captureWidth.defaultValue;
        snap::CaptureHeight = settings::captureHeight.defaultValue;
    }

    // Each helper returns null, as qobject_cast does, when the named field is missing or is
    // another widget type.
    QLineEdit *line(SettingsDialog &dialog, const char *name) {
        return qobject_cast<QLineEdit *>(dialog.field(QString::fromUtf8(name)));
    }
    QComboBox *combo(SettingsDialog &dialog, const char *name) {
        return qobject_cast<QComboBox *>(dialog.field(QString::fromUtf8(name)));
    }
    QCheckBox *check(SettingsDialog &dialog, const char *name) {
        return qobject_cast<QCheckBox *>(dialog.field(QString::fromUtf8(name)));
    }
    // What the program's files hold now.
    QList<QByteArray> files() const {
        // Fixed order: wap.def, store, autostart entry, so list equality compares file with file.
        return {contents(m_wap), contents(m_store), contents(autostart::entryPath())};
    }

    TemporaryConfigHome m_config;
    QString m_wap;
    QString m_store;
};

} // namespace

TEST_F(Settings, TheDialogShowsWhatTheFilesHold) {
    SettingsDialog dialog;
    EXPECT_EQ(line(dialog, "server")->text(), QStringLiteral("ftp.example.de"));
    EXPECT_EQ(line(dialog, "konto")->text(), QStringLiteral("benutzer"));
    EXPECT_EQ(line(dialog, "adresse")->text(), QStringLiteral("http://wap.example.de/bilder/"));
    // The single mode line "passiv" sets two combos: connection mode Passiv and TLS Aus.
    EXPECT_EQ(combo(dialog, "modus")->currentText(), QStringLiteral("Passiv"));
    EXPECT_EQ(combo(dialog, "tls")->currentText(), QStringLiteral("Aus"));
    EXPECT_EQ(line(dialog, "uploadordner")->text(), QStringLiteral("bilder/handy"));
    // The password comes from the store, not wap.def, and the field masks it.
    EXPECT_EQ(line(dialog, "passwort")->text(), QStringLiteral("geheim"));
    EXPECT_EQ(line(dialog, "passwort")->echoMode(), QLineEdit::Password);
    EXPECT_EQ(line(dialog, "breite")->text(), QStringLiteral("132"));
    EXPECT_EQ(line(dialog, "hoehe")->text(), QStringLiteral("176"));
    EXPECT_EQ(line(dialog, "qualitaet")->text(), QStringLiteral("85"));
    // The store holds no hotkey entry, yet the field shows this combination.
    EXPECT_EQ(line(dialog, "tastenkuerzel")->text(), QStringLiteral("Strg+Alt+Umschalt+Q"));
    EXPECT_EQ(combo(dialog, "webcam")->currentText(), QStringLiteral("videotestsrc pattern=blue"));
    EXPECT_FALSE(check(dialog, "autostart")->isChecked());
    EXPECT_FALSE(check(dialog, "hauptfenster")->isChecked());
    EXPECT_EQ(dialog.findChild<QTabWidget *>()->count(), 4);
}

TEST_F(Settings, AWrongValueIsToldNextToItsFieldAndOkIsRefused) {
    struct Case {
        const char *field;
        QString text;
        const char *message;
    };
    // Each case breaks exactly one field, and the message must contain the given fragment; for
    // example port 70000 is above the largest TCP port, and 2100 characters exceed the 2048-byte
    // limit.
    const Case cases[] = {
        {"server", QString(), "FTP-Server angeben"},
        {"server", QStringLiteral("ftp.example.de:70000"), "Port"},
        {"server", QStringLiteral("ftp.example.de\nzwei"), "Zeilenumbrüche"},
        {"konto", QString(), "Benutzernamen"},
        {"adresse", QStringLiteral("wap.example.de/bilder/"), "http://"},
        {"adresse", QStringLiteral("http://wap.example.de/bilder"), "mit / enden"},
        {"adresse", QString(2100, u'a'), "2048 Bytes"},
        {"passwort", QString(2100, u'x'), "2048 Bytes"},
        {"uploadordner", QStringLiteral("/bilder"), "ohne / am Anfang"},
        {"uploadordner", QStringLiteral("bilder/../geheim"), "ohne . und .."},
        {"uploadordner", QStringLiteral("a//b"), "Ordnernamen"},
        {"uploadordner", QStringLiteral("a\nb"), "Ordnernamen"},
        {"breite", QStringLiteral("0"), "1 bis 250"},
        {"breite", QStringLiteral("251"), "1 bis 250"},
        {"hoehe", QStringLiteral("12.5"), "1 bis 250"},
        {"hoehe", QStringLiteral("abc"), "1 bis 250"},
        {"qualitaet", QStringLiteral("0"), "1 bis 100"},
        {"qualitaet", QStringLiteral("101"), "1 bis 100"},
        {"qualitaet", QString(), "1 bis 100"},
        {"speicherordner", QStringLiteral("/gibt/es/nicht"), "gibt es nicht"},
        {"tastenkuerzel", QStringLiteral("Q"), "Strg, Alt oder Super"},
        {"tastenkuerzel", QStringLiteral("Strg+Banane"), "Keine gültige"},
        {"webcam", QString(), "Kamera"},
    };
    const QList<QByteArray> before = files();
    for (const Case &c : cases) {
        // Only the first 40 characters are traced, because two cases carry 2100-character texts.
        SCOPED_TRACE(c.field + (" = " + c.text.left(40).toStdString()));
        SettingsDialog dialog;
        dialog.show();
        QWidget *field = dialog.field(QString::fromUtf8(c.field));
        ASSERT_NE(field, nullptr);
        // Line edits take the text directly; the only other field here, the webcam combo, is set
        // by its current text.
        if (auto *edit = qobject_cast<QLineEdit *>(field))
            edit->setText(c.text);
        else
            qobject_cast<QComboBox *>(field)->setCurrentText(c.text);
        // Return presses the default OK button; a refused OK leaves the dialog open without an
        // Accepted result.
        QTest::keyClick(&dialog, Qt::Key_Return);
        EXPECT_TRUE(dialog.isVisible()) << "OK was taken";
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        EXPECT_TRUE(
            dialog.message(QString::fromUtf8(c.field)).contains(QString::fromUtf8(c.message)))
            << dialog.message(QString::fromUtf8(c.field)).toStdString();
        // The page with the refused field comes forward, the field has the focus.
        EXPECT_TRUE(dialog.findChild<QTabWidget *>()->currentWidget()->isAncestorOf(field));
        // Only the wrong field is named.
        int named = 0;
        // Counts visible labels whose names end in "Meldung". The preview's status label shares
        // the suffix and is left out, so exactly one message means only the broken field is named.
        for (QLabel *label : dialog.findChildren<QLabel *>())
            named += label->objectName().endsWith(QStringLiteral("Meldung")) &&
                     label->objectName() != u"vorschauMeldung" && label->isVisibleTo(&dialog);
        EXPECT_EQ(named, 1);
        EXPECT_EQ(files(), before) << "a refused OK wrote something";
    }
    // TLS over an active connection is no mode wap.def can name.
    SettingsDialog dialog;
    // Mode index 1 is an active connection, and TLS index 0 is Verlangt, as the item list checked
    // in the next test shows.
    combo(dialog, "modus")->setCurrentIndex(1);
    combo(dialog, "tls")->setCurrentIndex(0);
    EXPECT_FALSE(dialog.validate());
    EXPECT_TRUE(dialog.message(QStringLiteral("tls")).contains(QStringLiteral("passive")));
}

TEST_F(Settings, TlsWhenOfferedRoundTripsThroughWapDef) {
    // Each text wap.def may hold for it shows the choice; OK without a change keeps the text.
    const std::pair<const char *, const char *> shown[] = {{"tls-optional", "Wenn angeboten"},
                                                           {" TLS-wenn-möglich", "Wenn angeboten"},
                                                           {"tls-wenn-moeglich", "Wenn angeboten"},
                                                           {"tls", "Verlangt"},
                                                           {"aktiv", "Aus"}};
    // accept() is called without showing. The file must come back byte for byte, so an unchanged
    // choice keeps its original spelling, leading space included.
    for (auto [text, choice] : shown) {
        const QByteArray file = "http://wap.example.de/bilder/\r\nftp.example.de\r\nbenutzer\r\n" +
                                QByteArray(text) + "\r\n";
        putFile(m_wap, file);
        SettingsDialog dialog;
        EXPECT_EQ(combo(dialog, "tls")->currentText(), QString::fromUtf8(choice)) << text;
        dialog.accept();
        EXPECT_EQ(contents(m_wap), file) << text;
    }

    putFile(m_wap, "http://wap.example.de/bilder/\r\nftp.example.de\r\nbenutzer\r\npassiv\r\n");
    {
        SettingsDialog dialog;
        QComboBox *tls = combo(dialog, "tls");
        // Three choices in this order; index 1, Wenn angeboten, is the one the file texts above
        // map to.
        ASSERT_EQ(tls->count(), 3);
        EXPECT_EQ(QStringList({tls->itemText(0), tls->itemText(1), tls->itemText(2)}),
                  QStringList({QStringLiteral("Verlangt"), QStringLiteral("Wenn angeboten"),
                               QStringLiteral("Aus")}));
        tls->setCurrentIndex(1);
        // No text names it with an active connection.
        combo(dialog, "modus")->setCurrentIndex(1);
        // With an active connection this choice has no wap.def text, so validation fails and names
        // passive mode. Switching the mode back to index 0 lets Return accept.
        EXPECT_FALSE(dialog.validate());
        EXPECT_TRUE(dialog.message(QStringLiteral("tls")).contains(QStringLiteral("passive")));
        combo(dialog, "modus")->setCurrentIndex(0);
        dialog.show();
        QTest::keyClick(&dialog, Qt::Key_Return);
        ASSERT_EQ(dialog.result(), QDialog::Accepted)
            << dialog.message(QStringLiteral("tls")).toStdString();
    }
    // Read back through findProgramFile, the mode line holds the spelling the dialog writes for
    // this choice and parses to TlsIfOffered.
    const wap::WapLines lines =
        wap::readWapDefFile(platform::findProgramFile(QStringLiteral("wap.def")));
    EXPECT_EQ(lines[wap::Mode], QStringLiteral("tls-wenn-möglich"));
    EXPECT_EQ(platform::ftpModeFromText(lines[wap::Mode]), platform::FtpMode::TlsIfOffered);
    SettingsDialog dialog;
    EXPECT_EQ(combo(dialog, "tls")->currentText(), QStringLiteral("Wenn angeboten"));
}

TEST_F(Settings, OkWritesWhatTheProgramReadsAndKeepsTheOtherLines) {
    QTemporaryDir folder;
    int shownWidth = 0;
    bool keyChanged = false;
    {
        SettingsDialog dialog;
        // The space in the path checks that the autostart Exec line quotes it.
        dialog.setProgramPath(QStringLiteral("/opt/mein quilma/quilma"));
        // captureSizeChanged reports the new width and captureKeyChanged a new hotkey; the second
        // dialog checks that an unchanged OK does not fire the latter.
        QObject::connect(&dialog, &SettingsDialog::captureSizeChanged,
                         [&](int width, int) { shownWidth = width; });
        QObject::connect(&dialog, &SettingsDialog::captureKeyChanged, [&] { keyChanged = true; });
        line(dialog, "server")->setText(QStringLiteral("127.0.0.1:2121"));
        line(dialog, "konto")->setText(QStringLiteral("anna"));
        line(dialog, "adresse")->setText(QStringLiteral("https://bilder.example.org/"));
        // TLS index 0, Verlangt, is written as the mode text "tls".
        combo(dialog, "tls")->setCurrentIndex(0);
        // The trailing space of the password is kept, while the upload folder and height are
        // trimmed, as the values read back show.
        line(dialog, "passwort")->setText(QStringLiteral("neues Passwort "));
        line(dialog, "uploadordner")->setText(QStringLiteral(" fotos/neu "));
        line(dialog, "breite")->setText(QStringLiteral("240"));
        line(dialog, "hoehe")->setText(QStringLiteral(" 200 "));
        line(dialog, "qualitaet")->setText(QStringLiteral("70"));
        line(dialog, "speicherordner")->setText(folder.path());
        line(dialog, "tastenkuerzel")->setText(QStringLiteral("Super+F9"));
        combo(dialog, "webcam")->setCurrentText(QStringLiteral("videotestsrc pattern=red"));
        check(dialog, "autostart")->setChecked(true);
        check(dialog, "hauptfenster")->setChecked(true);
        dialog.show();
        QTest::keyClick(&dialog, Qt::Key_Return);
        ASSERT_EQ(dialog.result(), QDialog::Accepted)
            << dialog.message(QStringLiteral("server")).toStdString();
    }
    // The program's own readers see the new values.
    const wap::WapLines lines =
        wap::readWapDefFile(platform::findProgramFile(QStringLiteral("wap.def")));
    EXPECT_EQ(lines[wap::BaseAddress], QStringLiteral("https://bilder.example.org/"));
    EXPECT_EQ(lines[wap::Host], QStringLiteral("127.0.0.1:2121"));
    EXPECT_EQ(lines[wap::Account], QStringLiteral("anna"));
    EXPECT_EQ(lines[wap::Mode], QStringLiteral("tls"));
    // Lines five to seven have no fields in the dialog and keep their text, the empty one
    // included.
    EXPECT_EQ(lines[4], QStringLiteral("fuenf"));
    EXPECT_EQ(lines[5], QString());
    EXPECT_EQ(lines[6], QStringLiteral("sieben"));
    EXPECT_EQ(settings::readWapPassword(), QStringLiteral("neues Passwort "));
    EXPECT_EQ(settings::readUploadFolder(), QStringLiteral("fotos/neu"));
    EXPECT_EQ(settings::readCaptureWidth(), 240);
    EXPECT_EQ(settings::readCaptureHeight(), 200);
    // OK also sets the running program's capture size, which TearDown puts back.
    EXPECT_EQ(snap::CaptureWidth, 240);
    EXPECT_EQ(snap::CaptureHeight, 200);
    EXPECT_EQ(shownWidth, 240);
    EXPECT_TRUE(keyChanged);
    EXPECT_EQ(settings::readJpegQuality(), 70);
    EXPECT_EQ(settings::readSaveFolder(), folder.path());
    EXPECT_EQ(settings::readCaptureHotkey(), QStringLiteral("Super+F9"));
    EXPECT_EQ(settings::readWebcamSource(), QStringLiteral("videotestsrc pattern=red"));
    EXPECT_TRUE(settings::readShowAtStart());
    EXPECT_TRUE(autostart::isOn());
    // Because of the space, the Exec line carries the program path in quotes.
    EXPECT_TRUE(contents(autostart::entryPath()).contains("\nExec=\"/opt/mein quilma/quilma\"\n"))
        << contents(autostart::entryPath()).toStdString();

    // And a new dialog shows them again; OK without a change writes nothing.
    const QList<QByteArray> written = files();
    {
        // A new dialog shows the trimmed values. accept() without a change must leave all three
        // files byte for byte and report no new hotkey.
        SettingsDialog dialog;
        EXPECT_EQ(line(dialog, "server")->text(), QStringLiteral("127.0.0.1:2121"));
        EXPECT_EQ(combo(dialog, "tls")->currentText(), QStringLiteral("Verlangt"));
        EXPECT_EQ(line(dialog, "hoehe")->text(), QStringLiteral("200"));
        EXPECT_EQ(line(dialog, "uploadordner")->text(), QStringLiteral("fotos/neu"));
        EXPECT_EQ(line(dialog, "speicherordner")->text(), folder.path());
        EXPECT_TRUE(check(dialog, "autostart")->isChecked());
        EXPECT_TRUE(check(dialog, "hauptfenster")->isChecked());
        keyChanged = false;
        QObject::connect(&dialog, &SettingsDialog::captureKeyChanged, [&] { keyChanged = true; });
        dialog.accept();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_FALSE(keyChanged);
    }
    EXPECT_EQ(files(), written);

    // Switched off, the autostart entry is gone.
    {
        SettingsDialog dialog;
        // Unchecking autostart and accepting removes the entry file, and isOn then reports off.
        check(dialog, "autostart")->setChecked(false);
        dialog.accept();
    }
    EXPECT_FALSE(QFile::exists(autostart::entryPath()));
    EXPECT_FALSE(autostart::isOn());
}

TEST_F(Settings, AbbrechenLeavesEveryFileAsItWas) {
    // The edits touch wap.def, the store and autostart, so a cancel that wrote anything would
    // change the snapshot or the capture width.
    const QList<QByteArray> before = files();
    const int width = snap::CaptureWidth;
    SettingsDialog dialog;
    line(dialog, "server")->setText(QStringLiteral("anders.example.de"));
    line(dialog, "passwort")->setText(QStringLiteral("anders"));
    line(dialog, "breite")->setText(QStringLiteral("100"));
    line(dialog, "tastenkuerzel")->setText(QStringLiteral("aus"));
    check(dialog, "autostart")->setChecked(true);
    check(dialog, "hauptfenster")->setChecked(true);
    dialog.show();
    QPushButton *cancel = nullptr;
    // The cancel button is located by its caption; the test stops if none carries it.
    for (QPushButton *button : dialog.findChildren<QPushButton *>())
        if (button->text() == u"Abbrechen")
            cancel = button;
    ASSERT_NE(cancel, nullptr);
    QTest::mouseClick(cancel, Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(files(), before);
    EXPECT_EQ(snap::CaptureWidth, width);
}

TEST_F(Settings, WithoutWapDefNothingIsNeededAndNothingWritten) {
    // Without wap.def the FTP fields start empty and need no value, and OK must not create the
    // file.
    QFile::remove(m_wap);
    SettingsDialog dialog;
    EXPECT_TRUE(line(dialog, "server")->text().isEmpty());
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(QFile::exists(m_wap));
}

TEST_F(Settings, ADamagedWapDefIsToldAndReplacedOnlyWhenTheFieldsChange) {
    // Twelve identical lines are reported as unreadable. Accepting without touching the fields
    // keeps the damaged bytes; only a typed server and account make OK replace the file with one
    // the reader parses.
    putFile(m_wap, QByteArray("zeile\n").repeated(12));
    const QByteArray damaged = contents(m_wap);
    {
        SettingsDialog dialog;
        auto *told = dialog.findChild<QLabel *>(QStringLiteral("wapMeldung"));
        ASSERT_NE(told, nullptr);
        EXPECT_TRUE(told->isVisibleTo(&dialog));
        EXPECT_TRUE(told->text().startsWith(QStringLiteral("wap.def lässt sich nicht lesen")));
        dialog.accept();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    EXPECT_EQ(contents(m_wap), damaged);
    SettingsDialog dialog;
    line(dialog, "server")->setText(QStringLiteral("ftp.example.de"));
    line(dialog, "konto")->setText(QStringLiteral("anna"));
    dialog.accept();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    const wap::WapLines lines = wap::readWapDefFile(m_wap);
    EXPECT_EQ(lines[wap::Host], QStringLiteral("ftp.example.de"));
    EXPECT_EQ(lines[wap::Account], QStringLiteral("anna"));
}

TEST_F(Settings, TheWebcamPageShowsTheChosenSourceAndStopsWhenLeft) {
    SettingsDialog dialog;
    // The source names a red test pattern at 64 × 48.
    combo(dialog, "webcam")
        ->setCurrentText(
            QStringLiteral("videotestsrc pattern=red ! video/x-raw,width=64,height=48"));
    dialog.show();
    auto *pages = dialog.findChild<QTabWidget *>();
    // Page index 2 holds the preview; making it current starts the camera.
    pages->setCurrentIndex(2);
    // Frames arrive asynchronously, so the test polls every 20 ms for up to 10 s and prints the
    // preview's status label on timeout.
    const QDeadlineTimer deadline(10000);
    while (dialog.previewPicture().isNull() && !deadline.hasExpired())
        QTest::qWait(20);
    const QImage picture = dialog.previewPicture();
    ASSERT_FALSE(picture.isNull())
        << dialog.findChild<QLabel *>(QStringLiteral("vorschauMeldung"))->text().toStdString();
    // Thresholds instead of an exact colour: the centre only has to be clearly red.
    const QColor centre = picture.pixelColor(picture.width() / 2, picture.height() / 2);
    EXPECT_GT(centre.red(), 200);
    EXPECT_LT(centre.green(), 60);
    EXPECT_LT(centre.blue(), 60);

    // Another page stops the camera, and so does closing the dialog.
    EXPECT_TRUE(dialog.previewRunning());
    // The preview runs only while page 2 is current, and reject stops it as well.
    pages->setCurrentIndex(0);
    EXPECT_FALSE(dialog.previewRunning());
    pages->setCurrentIndex(2);
    EXPECT_TRUE(dialog.previewRunning());
    dialog.reject();
    EXPECT_FALSE(dialog.previewRunning());

    // A source that cannot start is told below the preview.
    pages->setCurrentIndex(0);
    combo(dialog, "webcam")->setCurrentText(QStringLiteral("keinequelle"));
    pages->setCurrentIndex(2);
    const QString told = dialog.findChild<QLabel *>(QStringLiteral("vorschauMeldung"))->text();
    EXPECT_TRUE(told.startsWith(QStringLiteral("Keine Vorschau"))) << told.toStdString();
    EXPECT_FALSE(dialog.previewRunning());
}

TEST_F(Settings, VerbindungTestenAnswersBesideTheButtonWhileTheDialogStaysUsable) {
    // bilder/handy is created so one case finds its folder, while bilder/fehlt stays missing.
    FtpServer server;
    ASSERT_TRUE(server.isRunning());
    ASSERT_TRUE(QDir(server.root()).mkpath(QStringLiteral("bilder/handy")));
    struct Case {
        const char *account;
        const char *password;
        const char *folder;
        const char *told;
    };
    const Case cases[] = {
        {"user", "pass", "", "Verbindung in Ordnung"},
        {"user", "pass", "bilder/handy", "Verbindung in Ordnung"},
        {"user", "pass", "bilder/fehlt", "„bilder/fehlt“ ist auf dem FTP-Server nicht vorhanden"},
        {"user", "Geheim-4711", "", "Anmeldung abgelehnt"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.password);
        SettingsDialog dialog;
        dialog.show();
        line(dialog, "server")->setText(server.host());
        line(dialog, "konto")->setText(QString::fromUtf8(c.account));
        line(dialog, "passwort")->setText(QString::fromUtf8(c.password));
        line(dialog, "uploadordner")->setText(QString::fromUtf8(c.folder));
        auto *button = dialog.findChild<QPushButton *>(QStringLiteral("verbindungTesten"));
        auto *result = dialog.findChild<QLabel *>(QStringLiteral("testErgebnis"));
        // The click disables the button until the check finishes. Typing into another field
        // meanwhile must arrive, so the dialog keeps handling events.
        QTest::mouseClick(button, Qt::LeftButton);
        // The check runs on its own; the dialog takes typing meanwhile.
        EXPECT_FALSE(button->isEnabled());
        line(dialog, "adresse")->clear();
        QTest::keyClicks(line(dialog, "adresse"), QStringLiteral("http://x.example/"));
        EXPECT_EQ(line(dialog, "adresse")->text(), QStringLiteral("http://x.example/"));
        // Polls up to 20 s for the button to come back, which marks the end of the check.
        const QDeadlineTimer deadline(20000);
        while (!button->isEnabled() && !deadline.hasExpired())
            QTest::qWait(20);
        EXPECT_TRUE(result->text().contains(QString::fromUtf8(c.told)))
            << result->text().toStdString();
        // The answer must never repeat the typed password, the rejected one included.
        EXPECT_FALSE(result->text().contains(QString::fromUtf8(c.password)));
        EXPECT_TRUE(button->isEnabled());
    }
    // Nothing was written by the checks, nor a missing folder made.
    EXPECT_EQ(QDir(server.root()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("bilder")});
    // After all four checks the server holds only the folders made above: nothing was uploaded,
    // and bilder/fehlt was not created.
    EXPECT_EQ(QDir(server.root() + QStringLiteral("/bilder"))
                  .entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("handy")});
    EXPECT_TRUE(QDir(server.root() + QStringLiteral("/bilder/handy")).isEmpty());

    // A wrong field is named instead of trying.
    SettingsDialog dialog;
    // Port 99999 fails validation, so the click names the server field and the result label starts
    // with "Erst" instead of connecting; the dialog need not even be shown.
    line(dialog, "server")->setText(QStringLiteral("127.0.0.1:99999"));
    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("verbindungTesten")),
                      Qt::LeftButton);
    EXPECT_FALSE(dialog.message(QStringLiteral("server")).isEmpty());
    EXPECT_TRUE(dialog.findChild<QLabel *>(QStringLiteral("testErgebnis"))
                    ->text()
                    .startsWith(QStringLiteral("Erst")));
}
