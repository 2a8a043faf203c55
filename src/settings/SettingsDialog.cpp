/*
 * A four-tab dialog for the upload target, capture, webcam and general settings. addField
 * registers each field by name in m_fields and m_messages, and load fills the fields from wap.def,
 * the password store, the settings and the autostart entry, keeping the line texts in m_loaded. On
 * OK, problems and validate check every field, and save writes back only what differs from
 * m_loaded. The webcam preview runs only while the webcam tab is current. The connection test runs
 * asynchronously on the unsaved field values.
 */
#include "SettingsDialog.h"

#include "Autostart.h"
#include "FtpConnection.h"
#include "FtpConnectionCheck.h"
#include "Hotkey.h"
#include "MessageBox.h"
#include "PhoneProfiles.h"
#include "ProgramFiles.h"
#include "RuntimeError.h"
#include "Settings.h"
#include "UploadTarget.h"
#include "Webcam.h"
#include "snap.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The preview label has this fixed size, and frames are scaled into it with their aspect ratio
// kept.
constexpr int PreviewWidth = 160;
constexpr int PreviewHeight = 120;
// A field's text may not break wap.def's lines, nor outgrow what its reader takes.
QString lineProblem(const QString &text) {
    if (text.contains(u'\n') || text.contains(u'\r'))
        return QStringLiteral("Zeilenumbrüche sind hier nicht erlaubt.");
    // The limit counts UTF-8 bytes, not characters, so an umlaut uses two of them.
    if (text.toUtf8().size() > wap::MaxWapLineBytes)
        return QStringLiteral("Höchstens %1 Bytes.").arg(wap::MaxWapLineBytes);
    return {};
}

// A whole number from `minimum` to `maximum`; an unchanged value that the program accepts
// (one set by hand) may stay.
QString numberProblem(const QString &text, int minimum, int maximum, const QString &loaded) {
    // Accepted when the text parses within the range, or when its trimmed form equals the loaded
    // text. Example: with range 1 to 100, a loaded "150" left as is passes, but typing 150 over a
    // loaded 80 is refused.
    const auto number = settings::numberFromText(text);
    if (number && *number >= minimum && *number <= maximum)
        return {};
    if (text.trimmed() == loaded.trimmed())
        return {};
    return QStringLiteral("Bitte eine ganze Zahl von %1 bis %2 angeben.").arg(minimum).arg(maximum);
}

} // namespace

SettingsDialog::SettingsDialog(QWidget *parent)
    : QDialog(parent), m_program(QCoreApplication::applicationFilePath()) {
    setObjectName(QStringLiteral("SettingsDialog"));
    setWindowTitle(QStringLiteral("Einstellungen"));
    auto *layout = new QVBoxLayout(this);
    m_pages = new QTabWidget(this);
    layout->addWidget(m_pages);
    buildUploadPage();
    buildCapturePage();
    buildWebcamPage();
    buildGeneralPage();
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &SettingsDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &SettingsDialog::reject);
    layout->addWidget(buttons);
    connect(m_pages, &QTabWidget::currentChanged, this, &SettingsDialog::pageChanged);
    // load has to run before the height is measured, because the texts and any messages it shows
    // take room in the layout.
    load();
    // A window's size hint leaves out what wrapped hints need at its width: they would be cut.
    // On a screen too low for that, the pages scroll.
    const int width = fontMetrics().averageCharWidth() * 72;
    // This is measured before scrollPages, since once the pages sit in scroll areas their full
    // height no longer counts toward the layout's height. Example: an average character width of 7
    // px gives a width of 504 px.
    const int wanted = layout->totalHeightForWidth(width);
    scrollPages();
    // The pages scroll, so the dialog need not be as tall as the wrapped hints would make it.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    const QScreen *shown = parent ? parent->screen() : QGuiApplication::primaryScreen();
    // The dialog is at most nine tenths of the screen's free height, for example 900 of 1000 px.
    // Without any screen, room equals wanted and nothing is capped.
    const int room = shown ? shown->availableGeometry().height() * 9 / 10 : wanted;
    resize(width, std::min(wanted, room));
}

void SettingsDialog::scrollPages() {
    // The blocker keeps removeTab, insertTab and setCurrentIndex from emitting currentChanged,
    // which would otherwise start or stop the preview halfway through the rewrap.
    const QSignalBlocker quiet(m_pages);
    for (int i = 0; i < m_pages->count(); ++i) {
        QWidget *page = m_pages->widget(i);
        const QString title = m_pages->tabText(i);
        // Removing tab i and inserting its scroll area at the same index keeps the order and
        // titles that pageTitles and the hard-coded index 2 depend on.
        m_pages->removeTab(i);
        auto *scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        // Together with a resizable widget, this makes each page follow the viewport width, so
        // wrapped hints reflow instead of scrolling sideways.
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setWidget(page);
        m_pages->insertTab(i, scroll, title);
    }
    m_pages->setCurrentIndex(0);
}

SettingsDialog::~SettingsDialog() {
    // Stops the camera and the preview timers before the members are torn down.
    stopPreview();
}

QStringList SettingsDialog::pageTitles() {
    // The order gives the tab indices: 0 upload, 1 capture, 2 webcam and 3 general. pageChanged
    // and the webcam text handler test for index 2.
    return {QStringLiteral("Upload"), QStringLiteral("Aufnahme"), QStringLiteral("Webcam"),
            QStringLiteral("Allgemein")};
}

// Returns null for a name that was never registered.
QWidget *SettingsDialog::field(const QString &name) const {
    return m_fields.value(name);
}

QString SettingsDialog::message(const QString &name) const {
    const QLabel *label = m_messages.value(name);
    // Empty when the name has no label or when the label is hidden.
    return label && !label->isHidden() ? label->text() : QString();
}

QImage SettingsDialog::previewPicture() const {
    return m_previewPicture;
}

bool SettingsDialog::previewRunning() const {
    return m_camera && m_camera->isRunning();
}

// Title, field, a short hint under it, and a message line that shows only when the value
// is refused.
void SettingsDialog::addField(QWidget *page, const QString &name, const QString &title,
                              QWidget *field, const QString &hint, QWidget *extra) {
    // Every page gets its QVBoxLayout before any addField call, which this cast relies on. The
    // widgets go in this order: title, then the field (with an optional extra widget beside it),
    // then the hidden problem label, then the hint and some spacing.
    auto *layout = static_cast<QVBoxLayout *>(page->layout());
    auto *label = new QLabel(title, page);
    // The buddy lets the ampersand shortcut in the title focus the field.
    label->setBuddy(field);
    layout->addWidget(label);
    field->setObjectName(name);
    if (extra) {
        auto *row = new QHBoxLayout;
        row->addWidget(field, 1);
        row->addWidget(extra);
        layout->addLayout(row);
    } else {
        layout->addWidget(field);
    }
    auto *problem = new QLabel(page);
    problem->setObjectName(name + QStringLiteral("Meldung"));
    problem->setStyleSheet(QStringLiteral("color: #b00000;"));
    problem->setWordWrap(true);
    problem->hide();
    layout->addWidget(problem);
    if (!hint.isEmpty()) {
        auto *note = new QLabel(hint, page);
        note->setWordWrap(true);
        note->setEnabled(false);
        layout->addWidget(note);
    }
    layout->addSpacing(4);
    // QMap::insert replaces an existing entry, so each name has to be unique across all pages.
    m_fields.insert(name, field);
    m_messages.insert(name, problem);
}

QLineEdit *SettingsDialog::addLine(QWidget *page, const QString &name, const QString &title,
                                   const QString &hint) {
    auto *line = new QLineEdit(page);
    addField(page, name, title, line, hint);
    return line;
}

void SettingsDialog::setMessage(const QString &name, const QString &text) {
    // The name must be one passed to addField. Empty text hides the label, and any other text
    // shows it.
    QLabel *label = m_messages.value(name);
    label->setText(text);
    label->setVisible(!text.isEmpty());
}

void SettingsDialog::buildUploadPage() {
    auto *page = new QWidget;
    new QVBoxLayout(page);
    // This label is not in m_messages, so validate never hides it. It is shown only by load when
    // wap.def cannot be read.
    m_uploadProblem = new QLabel(page);
    m_uploadProblem->setObjectName(QStringLiteral("wapMeldung"));
    m_uploadProblem->setWordWrap(true);
    m_uploadProblem->setStyleSheet(QStringLiteral("color: #b00000;"));
    m_uploadProblem->hide();
    page->layout()->addWidget(m_uploadProblem);
    m_host = addLine(page, QStringLiteral("server"), QStringLiteral("&FTP-Server"),
                     QStringLiteral("Rechnername, optional mit Port: ftp.example.de oder "
                                    "ftp.example.de:2121"));
    m_account = addLine(page, QStringLiteral("konto"), QStringLiteral("&Benutzername"),
                        QStringLiteral("Das Konto auf dem FTP-Server."));
    m_password = new QLineEdit(page);
    m_password->setEchoMode(QLineEdit::Password);
    m_passwordPlace = new QLabel(page);
    addField(page, QStringLiteral("passwort"), QStringLiteral("&Passwort"), m_password, {});
    // Placed after the password's hint, and filled by load with passwordPlaceText.
    page->layout()->addWidget(m_passwordPlace);
    m_passwordPlace->setWordWrap(true);
    m_passwordPlace->setEnabled(false);
    m_mode = new QComboBox(page);
    // Index 0 is passive and 1 is active; modeText, problems and load all use these indices.
    m_mode->addItems({QStringLiteral("Passiv"), QStringLiteral("Aktiv")});
    addField(page, QStringLiteral("modus"), QStringLiteral("&Verbindungsart"), m_mode,
             QStringLiteral("Passiv geht durch die meisten Firewalls und Router; aktiv nur, "
                            "wenn der Server es verlangt."));
    m_tls = new QComboBox(page);
    // The item order has to match the TlsRequired, TlsIfOffered and TlsOff values that load and
    // modeText use as indices.
    m_tls->addItems(
        {QStringLiteral("Verlangt"), QStringLiteral("Wenn angeboten"), QStringLiteral("Aus")});
    addField(page, QStringLiteral("tls"), QStringLiteral("Verschlüsselung (TL&S)"), m_tls,
             QStringLiteral("Verlangt: Passwort und Bild gehen nur verschlüsselt über das Netz, "
                            "das Zertifikat des Servers wird geprüft. Wenn angeboten: ebenso, "
                            "wenn der Server TLS anbietet; sonst gehen Passwort und Bild "
                            "unverschlüsselt über das Netz. Beides nur mit passiver Verbindung. "
                            "Aus: alles geht unverschlüsselt."));
    m_address = addLine(page, QStringLiteral("adresse"), QStringLiteral("&Web-Adresse"),
                        QStringLiteral("Wo das Handy die Bilder abholt, mit / am Ende: "
                                       "http://wap.example.de/bilder/"));
    m_uploadFolder =
        addLine(page, QStringLiteral("uploadordner"), QStringLiteral("&Ordner auf dem Server"),
                QStringLiteral("Unterhalb des Anmeldeordners, z. B. bilder/handy; der Ordner muss "
                               "bestehen. Leer: der Anmeldeordner des Kontos."));
    m_test = new QPushButton(QStringLiteral("Verbindung &testen"), page);
    m_test->setObjectName(QStringLiteral("verbindungTesten"));
    m_testResult = new QLabel(page);
    m_testResult->setObjectName(QStringLiteral("testErgebnis"));
    m_testResult->setWordWrap(true);
    auto *row = new QHBoxLayout;
    row->addWidget(m_test);
    row->addWidget(m_testResult, 1);
    static_cast<QVBoxLayout *>(page->layout())->addLayout(row);
    static_cast<QVBoxLayout *>(page->layout())->addStretch();
    connect(m_test, &QPushButton::clicked, this, &SettingsDialog::testConnection);
    m_pages->addTab(page, pageTitles()[0]);
}

void SettingsDialog::buildCapturePage() {
    auto *page = new QWidget;
    new QVBoxLayout(page);
    const QString side = QStringLiteral("Pixel, %1 bis %2; wie im Dialog „Capturegröße“.")
                             .arg(profiles::MinSide)
                             .arg(profiles::MaxSide);
    m_width = addLine(page, QStringLiteral("breite"), QStringLiteral("&Breite der Aufnahme"), side);
    m_height = addLine(page, QStringLiteral("hoehe"), QStringLiteral("&Höhe der Aufnahme"), side);
    m_quality = addLine(page, QStringLiteral("qualitaet"), QStringLiteral("&JPEG-Qualität"),
                        QStringLiteral("1 bis 100; 100 gibt die schärfsten und größten Dateien."));
    m_saveFolder = new QLineEdit(page);
    auto *choose = new QPushButton(QStringLiteral("&Auswählen…"), page);
    connect(choose, &QPushButton::clicked, this, &SettingsDialog::chooseSaveFolder);
    addField(page, QStringLiteral("speicherordner"), QStringLiteral("&Ordner zum Speichern"),
             m_saveFolder,
             QStringLiteral("Hier öffnet sich „Speichern“ im Editor. Leer: der Ordner der "
                            "zuletzt gewählten Datei."),
             choose);
    m_hotkey = addLine(
        page, QStringLiteral("tastenkuerzel"), QStringLiteral("&Tastenkürzel für „Capture“"),
        QStringLiteral("Zum Beispiel Strg+Alt+Umschalt+Q, Super+F9 oder Druck; „aus“ für "
                       "keins. Unter Wayland ohne Tastenkürzel-Portal legen Sie stattdessen "
                       "den Befehl „quilma --capture“ in den Tastatureinstellungen der "
                       "Arbeitsumgebung auf eine Taste."));
    static_cast<QVBoxLayout *>(page->layout())->addStretch();
    m_pages->addTab(page, pageTitles()[1]);
}

void SettingsDialog::buildWebcamPage() {
    auto *page = new QWidget;
    new QVBoxLayout(page);
    m_webcam = new QComboBox(page);
    m_webcam->setEditable(true);
    addField(page, QStringLiteral("webcam"), QStringLiteral("&Kamera"), m_webcam,
             QStringLiteral("Eine der gefundenen Kameras oder eine GStreamer-Quelle wie auf "
                            "einer gst-launch-1.0-Zeile, z. B. v4l2src device=/dev/video1."));
    m_preview = new QLabel(page);
    m_preview->setObjectName(QStringLiteral("vorschau"));
    m_preview->setFixedSize(PreviewWidth, PreviewHeight);
    m_preview->setFrameShape(QFrame::Box);
    m_preview->setAlignment(Qt::AlignCenter);
    page->layout()->addWidget(m_preview);
    m_previewProblem = new QLabel(page);
    m_previewProblem->setObjectName(QStringLiteral("vorschauMeldung"));
    m_previewProblem->setWordWrap(true);
    page->layout()->addWidget(m_previewProblem);
    static_cast<QVBoxLayout *>(page->layout())->addStretch();
    m_previewTimer = new QTimer(this);
    // The timer polls the camera five times a second; showPreviewFrame skips a poll that yields no
    // frame.
    m_previewTimer->setInterval(200);
    connect(m_previewTimer, &QTimer::timeout, this, &SettingsDialog::showPreviewFrame);
    // A source being typed starts once the typing pauses.
    m_previewRestart = new QTimer(this);
    m_previewRestart->setSingleShot(true);
    // Each change restarts the single-shot timer, so the preview starts 600 ms after the last
    // keystroke.
    m_previewRestart->setInterval(600);
    connect(m_previewRestart, &QTimer::timeout, this, &SettingsDialog::startPreview);
    connect(m_webcam, &QComboBox::currentTextChanged, this, [this] {
        // Only on the webcam tab. During load the current tab is 0, so filling the combo box
        // starts no camera.
        if (m_pages->currentIndex() == 2)
            m_previewRestart->start();
    });
    m_pages->addTab(page, pageTitles()[2]);
}

void SettingsDialog::buildGeneralPage() {
    auto *page = new QWidget;
    new QVBoxLayout(page);
    m_autostart = new QCheckBox(QStringLiteral("Mit der Arbeitsumgebung &starten"), page);
    addField(page, QStringLiteral("autostart"), QStringLiteral("Start"), m_autostart,
             QStringLiteral("Quilma startet nach der Anmeldung in den Infobereich "
                            "(~/.config/autostart/quilma.desktop)."));
    m_showAtStart = new QCheckBox(QStringLiteral("&Hauptfenster beim Start zeigen"), page);
    addField(page, QStringLiteral("hauptfenster"), QStringLiteral("Fenster"), m_showAtStart,
             QStringLiteral("Sonst zeigt sich Quilma nach dem Start nur als Symbol im "
                            "Infobereich."));
    static_cast<QVBoxLayout *>(page->layout())->addStretch();
    m_pages->addTab(page, pageTitles()[3]);
}

// Every field as the program reads it now.
void SettingsDialog::load() {
    try {
        // readTarget may throw RuntimeError. The fields are then filled from default-constructed
        // lines, and m_wapReadable records the failure for saveUploadTarget.
        m_wapLines = upload::readTarget();
        m_wapReadable = true;
    } catch (const platform::RuntimeError &e) {
        // A damaged file stays as it is unless the user fills the fields anew.
        m_wapLines = {};
        m_wapReadable = false;
        m_uploadProblem->setText(QStringLiteral("wap.def lässt sich nicht lesen (%1); mit OK "
                                                "wird sie neu geschrieben, sobald Sie hier "
                                                "etwas ändern.")
                                     .arg(e.Description));
        m_uploadProblem->show();
    }
    m_host->setText(m_wapLines[wap::Host]);
    m_account->setText(m_wapLines[wap::Account]);
    m_address->setText(m_wapLines[wap::BaseAddress]);
    m_loadedMode = m_wapLines[wap::Mode];
    // An unknown mode yields an empty optional, which shows as passive with TLS off, plus the note
    // below. A TLS mode always shows as passive, which is the only pairing problems allows with
    // TLS.
    const auto mode = platform::ftpModeFromText(m_loadedMode);
    m_mode->setCurrentIndex(mode == platform::FtpMode::Active ? 1 : 0);
    m_tls->setCurrentIndex(mode == platform::FtpMode::Tls            ? TlsRequired
                           : mode == platform::FtpMode::TlsIfOffered ? TlsIfOffered
                                                                     : TlsOff);
    if (!mode)
        setMessage(QStringLiteral("modus"),
                   QStringLiteral("„%1“ in wap.def ist keine Verbindungsart; OK schreibt die "
                                  "gewählte.")
                       .arg(m_loadedMode));
    m_uploadFolder->setText(settings::readUploadFolder());
    m_password->setText(upload::readPassword());
    m_passwordPlace->setText(upload::passwordPlaceText());

    m_width->setText(QString::number(settings::readCaptureWidth()));
    m_height->setText(QString::number(settings::readCaptureHeight()));
    m_quality->setText(QString::number(settings::readJpegQuality()));
    m_saveFolder->setText(settings::readSaveFolder());
    m_hotkey->setText(settings::readCaptureHotkey());

    const QString source = settings::readWebcamSource();
    QString reason;
    for (const platform::WebcamDevice &device : platform::listWebcams(&reason))
        m_webcam->addItem(QStringLiteral("%1 (%2)").arg(device.name, device.source), device.source);
    const int known = m_webcam->findData(source);
    if (known >= 0)
        m_webcam->setCurrentIndex(known);
    else
        m_webcam->setCurrentText(source);
    // With no listed camera, the reason from listWebcams is added when it has one.
    if (m_webcam->count() == 0)
        m_previewProblem->setText(reason.isEmpty()
                                      ? QStringLiteral("Keine Kamera gefunden.")
                                      : QStringLiteral("Keine Kamera gefunden: ") + reason);

    m_autostart->setChecked(autostart::isOn());
    m_showAtStart->setChecked(settings::readShowAtStart());

    // This snapshot has to come after every field is filled. It covers each registered QLineEdit
    // by name, and the webcam entry holds the stored source rather than the combo box text.
    for (auto it = m_fields.cbegin(); it != m_fields.cend(); ++it)
        if (auto *line = qobject_cast<QLineEdit *>(it.value()))
            m_loaded.insert(it.key(), line->text());
    m_loaded.insert(QStringLiteral("webcam"), source);
}

QString SettingsDialog::modeText() const {
    // A TLS choice overrides the mode combo box. Only with TLS off does m_mode choose between
    // "active" and "passive".
    if (m_tls->currentIndex() == TlsRequired)
        return QStringLiteral("tls");
    if (m_tls->currentIndex() == TlsIfOffered)
        return QStringLiteral("tls-wenn-möglich");
    return m_mode->currentIndex() == 1 ? QStringLiteral("active") : QStringLiteral("passive");
}

// What is wrong with each field, by its name; fields that are fine are absent or empty.
QMap<QString, QString> SettingsDialog::problems() const {
    QMap<QString, QString> problems;
    // These four fields are checked for line breaks and byte length first, so each keeps that
    // message ahead of the finer checks below.
    for (QLineEdit *line : {m_host, m_account, m_address, m_password})
        problems[line->objectName()] = lineProblem(line->text());
    const QString host = m_host->text().trimmed();
    // Filling any of server, account or address requires both server and account. Example: an
    // address alone marks both as missing.
    const bool uploadSet = !host.isEmpty() || !m_account->text().trimmed().isEmpty() ||
                           !m_address->text().trimmed().isEmpty();
    if (problems[QStringLiteral("server")].isEmpty()) {
        if (host.isEmpty() && uploadSet)
            problems[QStringLiteral("server")] = QStringLiteral("Bitte den FTP-Server angeben.");
        else if (!host.isEmpty() && !platform::ftpAddressFromText(host, 21))
            problems[QStringLiteral("server")] =
                QStringLiteral("Kein Rechnername oder ein Port außerhalb von 1 bis 65535.");
    }
    if (problems[QStringLiteral("konto")].isEmpty() && uploadSet &&
        m_account->text().trimmed().isEmpty())
        problems[QStringLiteral("konto")] = QStringLiteral("Bitte den Benutzernamen angeben.");
    const QString address = m_address->text().trimmed();
    if (problems[QStringLiteral("adresse")].isEmpty() && !address.isEmpty()) {
        const QUrl url(address, QUrl::StrictMode);
        if (!url.isValid() || (url.scheme() != u"http" && url.scheme() != u"https") ||
            url.host().isEmpty())
            problems[QStringLiteral("adresse")] =
                QStringLiteral("Bitte eine Adresse mit http:// oder https:// angeben.");
        else if (!address.endsWith(u'/'))
            problems[QStringLiteral("adresse")] =
                QStringLiteral("Die Adresse muss mit / enden: an sie wird der Dateiname gehängt.");
    }
    if (!settings::isUploadFolder(m_uploadFolder->text().trimmed()))
        problems[QStringLiteral("uploadordner")] = QStringLiteral(
            "Bitte Ordnernamen mit / dazwischen angeben, ohne / am Anfang oder Ende, ohne . "
            "und ..: z. B. bilder/handy.");
    // wap.def names TLS with the passive mode only.
    if (m_tls->currentIndex() != TlsOff && m_mode->currentIndex() == 1)
        problems[QStringLiteral("tls")] =
            QStringLiteral("Verschlüsselt geht nur eine passive Verbindung.");

    // The loaded texts let an out-of-range size set by hand survive as long as it is left
    // untouched.
    problems[QStringLiteral("breite")] =
        numberProblem(m_width->text(), profiles::MinSide, profiles::MaxSide,
                      m_loaded.value(QStringLiteral("breite")));
    problems[QStringLiteral("hoehe")] =
        numberProblem(m_height->text(), profiles::MinSide, profiles::MaxSide,
                      m_loaded.value(QStringLiteral("hoehe")));
    problems[QStringLiteral("qualitaet")] =
        numberProblem(m_quality->text(), settings::jpegQuality.minimum,
                      settings::jpegQuality.maximum, QStringLiteral("-"));
    const QString folder = m_saveFolder->text();
    // An empty text is allowed. The text is not trimmed, just as save compares it untrimmed.
    if (!folder.isEmpty() && !QFileInfo(folder).isDir())
        problems[QStringLiteral("speicherordner")] = QStringLiteral("Diesen Ordner gibt es nicht.");
    if (!platform::parseHotkey(m_hotkey->text().trimmed()))
        problems[QStringLiteral("tastenkuerzel")] = QStringLiteral(
            "Keine gültige Tastenkombination. Buchstaben, Ziffern und die Leertaste brauchen "
            "Strg, Alt oder Super; Beispiele: Strg+Alt+Umschalt+Q, Super+F9, Druck, aus.");
    if (m_webcam->currentText().trimmed().isEmpty())
        problems[QStringLiteral("webcam")] =
            QStringLiteral("Bitte eine Kamera oder Quelle angeben.");
    else if (m_webcam->currentText().contains(u'\n'))
        problems[QStringLiteral("webcam")] =
            QStringLiteral("Zeilenumbrüche sind hier nicht erlaubt.");
    return problems;
}

bool SettingsDialog::validate() {
    const QMap<QString, QString> problems = this->problems();
    bool fine = true;
    // Every registered message label is set or hidden here, including those of fields with no
    // problem, so old messages disappear.
    for (auto it = m_messages.cbegin(); it != m_messages.cend(); ++it) {
        const QString problem = problems.value(it.key());
        // The note about an unknown mode stays until a mode is chosen and written.
        if (problem.isEmpty() && it.key() == u"modus" && !it.value()->isHidden())
            continue;
        setMessage(it.key(), problem);
        fine = fine && problem.isEmpty();
    }
    // Goes to the first tab in order that has a problem and focuses its first field by QMap key
    // order. Example: problems in "breite" and "server" select tab 0 and focus "server".
    if (!fine)
        for (int page = 0; page < m_pages->count(); ++page)
            for (auto it = m_messages.cbegin(); it != m_messages.cend(); ++it)
                if (!problems.value(it.key()).isEmpty() &&
                    m_pages->widget(page)->isAncestorOf(it.value())) {
                    m_pages->setCurrentIndex(page);
                    m_fields.value(it.key())->setFocus();
                    return false;
                }
    return fine;
}

void SettingsDialog::accept() {
    if (!validate())
        return;
    QString error;
    if (!save(&error)) {
        // The dialog stays open with the entered values. Any writes that save finished before the
        // failing step remain.
        platform::MsgBox(error, platform::vbExclamation, windowTitle(), this);
        return;
    }
    QDialog::accept();
}

void SettingsDialog::done(int result) {
    // done covers OK, Cancel and closing the window, so the preview and any running connection
    // check end on every path.
    stopPreview();
    if (m_check)
        m_check->cancel();
    QDialog::done(result);
}

QString SettingsDialog::uploadPath() const {
    return upload::targetPath();
}

// wap.def only when one of its lines changed: its other slots stay as they were.
bool SettingsDialog::saveUploadTarget(QString *error) {
    // The copy keeps every slot of the loaded lines. Only host, account, address and possibly mode
    // are replaced.
    wap::WapLines lines = m_wapLines;
    lines[wap::Host] = m_host->text().trimmed();
    lines[wap::Account] = m_account->text().trimmed();
    lines[wap::BaseAddress] = m_address->text().trimmed();
    const auto loadedMode = platform::ftpModeFromText(m_loadedMode);
    const QString chosen = modeText();
    // The mode is rewritten only when the loaded text is unknown or means a different mode than
    // the one chosen; otherwise the file keeps its own spelling.
    if (!loadedMode || platform::ftpModeFromText(chosen) != loadedMode)
        lines[wap::Mode] = chosen;
    const bool blank = std::all_of(lines.begin(), lines.end(),
                                   [](const QString &line) { return line.trimmed().isEmpty(); });
    // Nothing is written when the lines are unchanged, or when they are all blank while wap.def
    // was readable and uploadPath is empty.
    if (lines == m_wapLines || (blank && m_wapReadable && uploadPath().isEmpty()))
        return true;
    return upload::writeTarget(lines, error);
}

bool SettingsDialog::save(QString *error) {
    // The password first: a keyring that refuses it leaves everything as it was.
    if (m_password->text() != m_loaded.value(QStringLiteral("passwort")) &&
        !upload::writePassword(m_password->text(), error))
        return false;
    if (!saveUploadTarget(error))
        return false;

    // Compares trimmed texts, with the loaded value looked up by the field's object name.
    const auto changed = [this](QLineEdit *line) {
        return line->text().trimmed() != m_loaded.value(line->objectName()).trimmed();
    };
    // Width and height are written together when either changes. The values in snap are updated
    // along with the stored ones, and the phone profile returns to its default.
    if (changed(m_width) || changed(m_height)) {
        snap::CaptureWidth = *settings::numberFromText(m_width->text());
        snap::CaptureHeight = *settings::numberFromText(m_height->text());
        settings::writeCaptureWidth(snap::CaptureWidth);
        settings::writeCaptureHeight(snap::CaptureHeight);
        // A size set by hand belongs to no phone.
        settings::writePhoneProfile(settings::phoneProfile.defaultValue.toString());
        emit captureSizeChanged(snap::CaptureWidth, snap::CaptureHeight);
    }
    if (changed(m_uploadFolder))
        settings::writeUploadFolder(m_uploadFolder->text().trimmed());
    if (changed(m_quality))
        settings::writeJpegQuality(*settings::numberFromText(m_quality->text()));
    if (m_saveFolder->text() != m_loaded.value(QStringLiteral("speicherordner")))
        settings::writeSaveFolder(m_saveFolder->text());
    if (changed(m_hotkey)) {
        settings::writeCaptureHotkey(m_hotkey->text().trimmed());
        emit captureKeyChanged();
    }
    const QString source = chosenSource();
    if (source != m_loaded.value(QStringLiteral("webcam")))
        settings::writeWebcamSource(source);
    // These two compare with the current stored state rather than m_loaded, so an unchanged box
    // causes no write, and an autostart failure returns its message.
    if (m_showAtStart->isChecked() != settings::readShowAtStart())
        settings::writeShowAtStart(m_showAtStart->isChecked());
    if (m_autostart->isChecked() != autostart::isOn() &&
        !autostart::setOn(m_autostart->isChecked(), m_program, error))
        return false;
    return true;
}

// A listed camera's source, or the text as typed.
QString SettingsDialog::chosenSource() const {
    const int index = m_webcam->currentIndex();
    // The combo box text must equal the item's own text, since an edit can leave the index on an
    // earlier item. Example: picking "Cam (src)" gives "src", while any edited text is returned
    // trimmed.
    return index >= 0 && m_webcam->itemText(index) == m_webcam->currentText()
               ? m_webcam->itemData(index).toString()
               : m_webcam->currentText().trimmed();
}

void SettingsDialog::chooseSaveFolder() {
    const QString folder = QFileDialog::getExistingDirectory(
        this, QStringLiteral("Ordner zum Speichern"), m_saveFolder->text());
    // A cancelled dialog returns an empty string, which leaves the field as it was.
    if (!folder.isEmpty())
        m_saveFolder->setText(folder);
}

void SettingsDialog::pageChanged() {
    if (m_pages->currentIndex() == 2)
        startPreview();
    else
        stopPreview();
}

void SettingsDialog::startPreview() {
    // Stopping first lets a new source replace a running preview. The camera object is created on
    // the first start and reused after that.
    stopPreview();
    const QString source = chosenSource();
    // An empty source starts nothing and leaves the previous message standing.
    if (source.isEmpty())
        return;
    if (!m_camera)
        m_camera = std::make_unique<platform::Webcam>();
    QString reason;
    if (!m_camera->start(source, &reason)) {
        // On failure the timer stays stopped and the reason is shown under the preview.
        m_previewProblem->setText(QStringLiteral("Keine Vorschau: ") + reason);
        return;
    }
    m_previewProblem->clear();
    m_previewTimer->start();
}

void SettingsDialog::stopPreview() {
    // The timers exist from construction on, but m_camera exists only after the first preview
    // start.
    if (m_previewTimer)
        m_previewTimer->stop();
    if (m_previewRestart)
        m_previewRestart->stop();
    if (m_camera)
        m_camera->stop();
}

void SettingsDialog::showPreviewFrame() {
    const QImage frame = m_camera ? m_camera->takeFrame() : QImage();
    if (frame.isNull())
        return;
    // The full-size frame is kept for previewPicture. The label gets a copy scaled into 160 by
    // 120, so 640 by 480 fills it and 1280 by 720 becomes 160 by 90.
    m_previewPicture = frame;
    m_preview->setPixmap(QPixmap::fromImage(
        frame.scaled(m_preview->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

// The fields as they stand, not as stored: the check runs before OK. The dialog stays usable
// meanwhile; a second press waits for the first answer.
void SettingsDialog::testConnection() {
    const QString names[] = {QStringLiteral("server"), QStringLiteral("konto"),
                             QStringLiteral("passwort"), QStringLiteral("tls"),
                             QStringLiteral("uploadordner")};
    const QMap<QString, QString> found = problems();
    bool fine = true;
    // Only these five fields get their messages updated; messages on other fields stay as they
    // were.
    for (const QString &name : names) {
        setMessage(name, found.value(name));
        fine = fine && found.value(name).isEmpty();
    }
    if (!fine) {
        m_testResult->setText(QStringLiteral("Erst die markierten Felder berichtigen."));
        return;
    }
    const auto address = platform::ftpAddressFromText(m_host->text().trimmed(), 21);
    // This branch is reached when every field is empty, because problems demands a server only
    // once another upload field is filled.
    if (!address) {
        m_testResult->setText(QStringLiteral("Bitte den FTP-Server angeben."));
        return;
    }
    platform::FtpRequest request;
    request.address = *address;
    request.account = m_account->text().trimmed();
    request.password = m_password->text();
    request.mode = *platform::ftpModeFromText(modeText());
    // The check object is created and connected once, so later tests reuse it without stacking
    // connections. Its finished signal enables the button again and colours the result.
    if (!m_check) {
        m_check = new platform::FtpConnectionCheck(this);
        connect(m_check, &platform::FtpConnectionCheck::finished, this,
                [this](bool ok, const QString &text) {
                    m_test->setEnabled(true);
                    m_testResult->setStyleSheet(ok ? QStringLiteral("color: #006000;")
                                                   : QStringLiteral("color: #b00000;"));
                    m_testResult->setText(text);
                });
    }
    m_test->setEnabled(false);
    m_testResult->setStyleSheet({});
    m_testResult->setText(QStringLiteral("Verbindung wird geprüft …"));
    m_check->start(request, m_uploadFolder->text().trimmed());
}
