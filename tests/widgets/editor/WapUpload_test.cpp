/*
 * Drives the WAP picture upload end to end against local FTP servers and checks every message box,
 * file, pointer shape, clipboard entry, notification and printed page it produces. The fixture
 * swaps in handlers for message boxes, printers, http links and FTP connections. These handlers
 * read fixture fields each time they are called, so a test sets the answers, the printer, the
 * timeout or the certificate before it calls UploadToWap. Results come back through the recorded
 * box requests, the server's folder and external tools: zbarimg decodes QR codes, and pdftotext
 * and pdftoppm read the printed PDF.
 */
#include "../NotificationBus.h"
#include "../TemporaryConfigHome.h"
#include "FtpConnection.h"
#include "FtpServer.h"
#include "JpegFile.h"
#include "MessageBox.h"
#include "MousePointer.h"
#include "PrintQString.h"
#include "Printer.h"
#include "WapUpload.h"
#include "snap.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QProgressDialog>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Takes the pages the upload opens instead of a browser.
class PageRecorder : public QObject {
    Q_OBJECT
public:
    // Each URL passed to open, in call order, as text.
    QStringList pages;
public slots:
    // Invoked by name through QDesktopServices::setUrlHandler, so it must stay a slot called
    // "open".
    void open(const QUrl &url) { pages << url.toString(); }
};

// The editor's surface: smooth colours, so the JPEG round trip stays close.
QImage surfacePicture() {
    // Red follows x (0 to 239) and green follows y, scaled so that y = 319 gives 319 * 255 / 320 =
    // 254. Blue stays at 128, so neighbouring pixels differ by at most one step per channel.
    QImage picture(240, 320, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x, y * 255 / 320, 128));
    return picture;
}

// Returns the largest per-channel difference between two pictures of equal size.
int largestDifference(const QImage &a, const QImage &b) {
    // 256 is above any real channel difference (at most 255), so a size mismatch fails every
    // tolerance check.
    if (a.size() != b.size())
        return 256;
    int largest = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)),
                                std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
        }
    return largest;
}

// Runs an external tool and returns only its standard output. If the tool is missing or runs
// longer than 30 seconds, the test sees empty or partial text.
QString run(const QString &program, const QStringList &arguments) {
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

class WapUploadFlow : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_config.isValid() && m_cache.isValid() && m_out.isValid());
        // Points the cache under a temporary folder, so tempFile() names the files the upload
        // writes and each test starts without them.
        qputenv("XDG_CACHE_HOME", m_cache.path().toUtf8());
        QDir().mkpath(m_config.path() + QStringLiteral("/quilma"));
        snap::WriteRegString(snap::HKEY_CURRENT_USER, snap::SettingsKey,
                             QStringLiteral("WapPasswort"), QStringLiteral("pass"));
        // Records each box together with the pointer shape shown at that moment. Only the two
        // known titles take the configurable answers; every other box, such as "Fehler", gets OK.
        platform::setMessageBoxHandler([this](const platform::MessageBoxRequest &request) {
            boxes.push_back(request);
            pointerAtBoxes.push_back(platform::screenMousePointer());
            if (request.title == QStringLiteral("Bild übertragen"))
                return askAnswer;
            if (request.title == QStringLiteral("Übertragung beendet"))
                return doneAnswer;
            return int(platform::vbOK);
        });
        // Returning null simulates a machine without a printer; otherwise the page goes to a PDF
        // file that the print test can read back.
        platform::setPrinterFactory([this]() -> std::unique_ptr<QPrinter> {
            if (!printerPresent)
                return nullptr;
            auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(pdfPath());
            return printer;
        });
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &m_pages, "open");
        // Stores the pointer shape seen at connection time, so -1 afterwards means no connection
        // was ever made. Timeouts and certificate are read here, at upload time, not at SetUp.
        upload.setConnectionFactory([this] {
            pointerWhileConnecting = platform::screenMousePointer();
            auto connection = std::make_unique<platform::FtpConnection>();
            connection->setTimeouts(timeoutSeconds, timeoutSeconds);
            connection->setCertificateFile(certificate);
            return connection;
        });
    }

    // The handlers capture this, so they are removed before the fixture goes away.
    void TearDown() override {
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        platform::setPrinterFactory({});
        platform::setMessageBoxHandler({});
        qunsetenv("XDG_CACHE_HOME");
    }

    // The file is closed, and so flushed, when QFile leaves scope at the end of this function.
    void writeWapDef(const QByteArray &content) {
        QFile file(m_config.path() + QStringLiteral("/quilma/wap.def"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    // Writes the four CRLF-separated lines: base address, host, account and transfer mode.
    void writeWapDef(const QString &host, const char *account = "user",
                     const char *mode = "passive") {
        writeWapDef("http://wap.example/bilder/\r\n" + host.toUtf8() + "\r\n" + account + "\r\n" +
                    mode + "\r\n");
    }

    QString tempFile(const char *name) const {
        return m_cache.path() + QStringLiteral("/quilma/") + QString::fromLatin1(name);
    }
    QString pdfPath() const { return m_out.path() + QStringLiteral("/seite.pdf"); }
    QStringList serverFiles(const FtpServer &server) const {
        return QDir(server.root()).entryList(QDir::Files);
    }
    QStringList titles() const {
        QStringList list;
        for (const auto &box : boxes)
            list << box.title;
        return list;
    }
    // Returns the first box with that title, or null. The pointer points into boxes and becomes
    // invalid once boxes is cleared or grows.
    const platform::MessageBoxRequest *box(const QString &title) const {
        for (const auto &b : boxes)
            if (b.title == title)
                return &b;
        return nullptr;
    }

    TemporaryConfigHome m_config;
    QTemporaryDir m_cache;
    QTemporaryDir m_out;
    PageRecorder m_pages;
    wap::WapUpload upload;
    std::vector<platform::MessageBoxRequest> boxes;
    std::vector<int> pointerAtBoxes;
    // Answer to the first box ("Bild übertragen"); OK lets the upload continue.
    int askAnswer = platform::vbOK;
    // Answer to the closing box; No means nothing is printed.
    int doneAnswer = platform::vbNo;
    bool printerPresent = true;
    int pointerWhileConnecting = -1;
    int timeoutSeconds = 2;
    QString certificate;
};

} // namespace

// Full success path: one upload must produce exactly an OK/Cancel question followed by a Yes/No
// closing box.
TEST_F(WapUploadFlow, OkSendsTheSurfaceAndReportsTheAddressWithItsQrCode) {
    FtpServer server;
    ASSERT_TRUE(server.isRunning());
    writeWapDef(server.host());
    // Removed first, so its existence at the end shows this run wrote it.
    QFile::remove(tempFile("tmp.jpg"));
    upload.UploadToWap(nullptr, surfacePicture());

    ASSERT_EQ(titles(), QStringList({QStringLiteral("Bild übertragen"),
                                     QStringLiteral("Übertragung beendet")}));
    // The low three style bits select the button set, compared here with the platform constants.
    EXPECT_EQ(boxes[0].style & 7, platform::vbOKCancel);
    EXPECT_EQ(boxes[1].style & 7, platform::vbYesNo);
    const QStringList files = serverFiles(server);
    ASSERT_EQ(files.size(), 1);
    // Eight lowercase letters, for example "qwhzkeab.jpg"; no other file may appear.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[a-z]{8}\\.jpg$")).match(files[0]).hasMatch());
    const QImage sent(server.root() + u'/' + files[0]);
    // A tolerance of 8 per channel absorbs JPEG loss on the smooth surface picture.
    EXPECT_LE(largestDifference(sent.convertToFormat(QImage::Format_RGB32), surfacePicture()), 8);

    const QString address = QStringLiteral("http://wap.example/bilder/") + files[0];
    // The address must sit on a line of its own within the box text.
    EXPECT_TRUE(boxes[1].text.contains(QStringLiteral("\r\n") + address + QStringLiteral("\r\n")));
    const QString qrFile = m_out.path() + QStringLiteral("/qr.png");
    ASSERT_TRUE(boxes[1].picture.save(qrFile));
    EXPECT_EQ(
        run(QStringLiteral("zbarimg"), {QStringLiteral("-q"), QStringLiteral("--raw"), qrFile})
            .trimmed(),
        address);

    // The upload opens the w.htm page under the base address instead of a real browser.
    EXPECT_EQ(m_pages.pages, QStringList(QStringLiteral("http://wap.example/bilder/w.htm")));
    EXPECT_EQ(pointerWhileConnecting, platform::vbArrowHourglass);
    EXPECT_EQ(pointerAtBoxes[1], platform::vbDefault);
    EXPECT_EQ(platform::screenMousePointer(), platform::vbDefault);
    EXPECT_TRUE(QFile::exists(tempFile("tmp.jpg")));
    EXPECT_FALSE(QFile::exists(tempFile("tmp.bmp")));
    // 0x0077 masks every group and other permission bit, so zero means only the owner can reach
    // the cache folder.
    EXPECT_EQ(QFileInfo(m_cache.path() + QStringLiteral("/quilma")).permissions() & 0x0077, 0);
    EXPECT_FALSE(QFile::exists(pdfPath())) << "printed although the answer was No";
}

// The folder on the server changes where the picture lies, not the address the phone gets.
TEST_F(WapUploadFlow, TheUploadFolderTakesThePictureAndAMissingOneIsNamed) {
    FtpServer server;
    ASSERT_TRUE(server.isRunning());
    // serverFiles lists only the root's own files, not subfolders, so a file stored in
    // bilder/handy leaves that list empty.
    ASSERT_TRUE(QDir(server.root()).mkpath(QStringLiteral("bilder/handy")));
    writeWapDef(server.host());
    const auto setFolder = [](const QString &folder) {
        snap::WriteRegString(snap::HKEY_CURRENT_USER, snap::SettingsKey,
                             QStringLiteral("UploadOrdner"), folder);
    };
    setFolder(QStringLiteral("bilder/handy"));
    upload.UploadToWap(nullptr, surfacePicture());
    ASSERT_EQ(titles().last(), QStringLiteral("Übertragung beendet"));
    const QStringList files =
        QDir(server.root() + QStringLiteral("/bilder/handy")).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(files[0].endsWith(QStringLiteral(".jpg"))) << files[0].toStdString();
    EXPECT_TRUE(serverFiles(server).isEmpty()) << "also stored in the login folder";
    // The address keeps the wap.def base "bilder/" even though the file sits in bilder/handy.
    EXPECT_TRUE(boxes.back().text.contains(QStringLiteral("\r\nhttp://wap.example/bilder/") +
                                           files[0] + QStringLiteral("\r\n")))
        << boxes.back().text.toStdString();

    const struct {
        const char *folder;
        const char *description;
    } refused[] = {
        {"bilder/fehlt", "Der Ordner „bilder/fehlt“ ist auf dem FTP-Server nicht vorhanden"},
        {"../bilder", "„../bilder“ ist kein gültiger Ordner auf dem Server"},
    };
    // Both a missing folder and a path leaving the login folder must be refused before any file is
    // written or any folder created.
    for (const auto &c : refused) {
        SCOPED_TRACE(c.folder);
        boxes.clear();
        setFolder(QString::fromUtf8(c.folder));
        upload.UploadToWap(nullptr, surfacePicture());
        const auto *error = box(QStringLiteral("Fehler"));
        ASSERT_NE(error, nullptr) << titles().join(u'|').toStdString();
        EXPECT_TRUE(error->text.contains(QString::fromUtf8(c.description)))
            << error->text.toStdString();
        EXPECT_EQ(box(QStringLiteral("Übertragung beendet")), nullptr);
        EXPECT_TRUE(serverFiles(server).isEmpty());
        EXPECT_FALSE(QDir(server.root() + QStringLiteral("/bilder/fehlt")).exists());
    }
}

TEST_F(WapUploadFlow, TheAddressIsCopiedAndAnnouncedWithAnActionToCopyItAgain) {
    NotificationBus bus;
    // Desktop notifications need a session bus; the test fails rather than passes without one.
    ASSERT_TRUE(bus.ok()) << "dbus-daemon is needed";
    FtpServer server;
    ASSERT_TRUE(server.isRunning());
    writeWapDef(server.host());
    // Set beforehand, so an equal clipboard afterwards proves the upload replaced it.
    QGuiApplication::clipboard()->setText(QStringLiteral("vorher"));
    upload.UploadToWap(nullptr, surfacePicture());
    const QStringList files = serverFiles(server);
    ASSERT_EQ(files.size(), 1);
    const QString address = QStringLiteral("http://wap.example/bilder/") + files[0];
    EXPECT_EQ(QGuiApplication::clipboard()->text(), address);

    ASSERT_TRUE(bus.waitForShown(1));
    const FakeNotifications::Shown &shown = bus.server->shown.first();
    EXPECT_EQ(shown.summary, QStringLiteral("Bild übertragen"));
    EXPECT_EQ(shown.body, address);
    // The clipboard is overwritten before the action is chosen, so only the action can bring the
    // address back.
    QGuiApplication::clipboard()->setText(QStringLiteral("etwas anderes"));
    bus.server->choose(shown.id, QStringLiteral("Adresse kopieren"));
    // qWaitFor keeps the event loop running while it waits, which lets the action's handler run.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return QGuiApplication::clipboard()->text() == address; }, 5000));
}

TEST_F(WapUploadFlow, YesPrintsFiveLinesAndTheQrCode) {
    FtpServer server;
    ASSERT_TRUE(server.isRunning());
    writeWapDef(server.host());
    // Yes in the closing box sends the page to the PDF printer set up in SetUp.
    doneAnswer = platform::vbYes;
    upload.UploadToWap(nullptr, surfacePicture());
    ASSERT_EQ(titles().size(), 2) << titles().join(u'|').toStdString();
    ASSERT_EQ(serverFiles(server).size(), 1);
    const QString address = QStringLiteral("http://wap.example/bilder/") + serverFiles(server)[0];

    QStringList lines = run(QStringLiteral("pdftotext"),
                            {QStringLiteral("-layout"), pdfPath(), QStringLiteral("-")})
                            .split(u'\n');
    // pdftotext ends a page with a form feed and blank lines, which are stripped before comparing.
    while (!lines.isEmpty() && (lines.last().trimmed().isEmpty() || lines.last() == u"\f"))
        lines.removeLast();
    // The font may set "fi" or "fl" of the random name as one glyph, read back as a ligature.
    for (QString &line : lines)
        line = line.trimmed().normalized(QString::NormalizationForm_KC);
    // Joined with '|' so a mismatch prints as one readable line; the empty entry is the blank line
    // between the text blocks.
    EXPECT_EQ(lines.join(u'|').toStdString(),
              QStringList({QStringLiteral("Sie können das Bild innerhalb von 24 Stunden mit "
                                          "Ihrem Handy im WAP* unter"),
                           address, QStringLiteral("downloaden!"), QString(),
                           QStringLiteral("*Es entstehen WAP-Gebühren Ihres "
                                          "Dienstanbieters!")})
                  .join(u'|')
                  .toStdString());
    // 12 pt type: a word's box is the font's height, about 1.15 times its size.
    const QString boxes =
        run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdfPath(), QStringLiteral("-")});
    // pdftotext -bbox writes yMin and yMax for each word; the captures are the box of "Sie", the
    // first word of the text.
    const auto word =
        QRegularExpression(
            QStringLiteral("yMin=\"([0-9.]+)\" xMax=\"[0-9.]+\" yMax=\"([0-9.]+)\">Sie<"))
            .match(boxes);
    ASSERT_TRUE(word.hasMatch()) << boxes.toStdString();
    const double height = word.captured(2).toDouble() - word.captured(1).toDouble();
    // At 12 pt, 12 * 1.15 gives about 13.8, inside the 12 to 15 window.
    EXPECT_GT(height, 12.0);
    EXPECT_LT(height, 15.0);
    // Renders the page at 100 dpi to seite.png, so zbarimg can find the QR code on the printed
    // page.
    run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-r"), QStringLiteral("100"), QStringLiteral("-png"),
         QStringLiteral("-singlefile"), pdfPath(), m_out.path() + QStringLiteral("/seite")});
    EXPECT_EQ(run(QStringLiteral("zbarimg"), {QStringLiteral("-q"), QStringLiteral("--raw"),
                                              m_out.path() + QStringLiteral("/seite.png")})
                  .trimmed(),
              address);
}

TEST_F(WapUploadFlow, CancelInTheFirstBoxReadsNothingAndSendsNothing) {
    askAnswer = platform::vbCancel;
    // Cancel must stop the upload before any connection is made or the cache folder is created.
    upload.UploadToWap(nullptr, surfacePicture()); // no wap.def: it would be an error if read
    EXPECT_EQ(titles(), QStringList(QStringLiteral("Bild übertragen")));
    EXPECT_EQ(pointerWhileConnecting, -1);
    EXPECT_FALSE(QFile::exists(m_cache.path() + QStringLiteral("/quilma")));
}

// Each failure ends in the critical "Fehler" box with its description, the pointer back to
// normal, and a program that uploads again afterwards.
TEST_F(WapUploadFlow, FailuresShowTheFehlerBoxAndLeaveTheProgramUsable) {
    FtpServer server;
    // Silent, Tls and killed servers each produce a different connection failure from the same
    // login data.
    FtpServer silent(FtpServer::Silent);
    FtpServer tls(FtpServer::Tls);
    FtpServer gone;
    ASSERT_TRUE(server.isRunning() && silent.isRunning() && gone.isRunning() && tls.isRunning());
    const QString goneHost = gone.host();
    // Its host is taken while it still runs, so after kill() connections to that address are
    // refused.
    gone.kill();
    QFile stale(tempFile("tmp.jpg"));
    const struct {
        const char *what;
        QByteArray wapDef; // empty: no file
        bool encoderWorks;
        bool printer;
        const char *description;
        const char *details; // in the box's details, the technical reason (a pattern)
    } cases[] = {
        {"no wap.def", {}, true, true, "Datei nicht gefunden", "/quilma/wap.def"},
        {"twelfth line", "a\r\nb\r\nc\r\nd\r\ne\r\nf\r\ng\r\nh\r\ni\r\nj\r\nk\r\nl\r\n", true, true,
         "Index außerhalb des gültigen Bereichs", "Zeile 12"},
        {"binary", QByteArray("\xff\xd8\xff\xe0\0\x10JFIF\0\n", 12).repeated(12), true, true,
         "Index außerhalb des gültigen Bereichs", "keine Textdatei"},
        {"megabyte line", "http://wap.example/" + QByteArray(1 << 20, 'x') + "\r\n", true, true,
         "Zeile 1 ist zu lang", "quilma/wap.def"},
        {"empty host line", "http://wap.example/\r\n\r\nuser\r\npassive\r\n", true, true,
         "Kein FTP-Server angegeben", ""},
        {"login denied", "http://wap.example/\r\n" + server.host().toUtf8() + "\r\nniemand\r\n",
         true, true, "Anmeldung abgelehnt", "530"},
        {"nobody listening", "http://wap.example/\r\n" + goneHost.toUtf8() + "\r\nuser\r\n", true,
         true, "Server nicht erreichbar", "onnect"},
        {"never answers", "http://wap.example/\r\n" + silent.host().toUtf8() + "\r\nuser\r\n", true,
         true, "Zeitüberschreitung", "time[d ]*out"},
        {"server wants tls", "http://wap.example/\r\n" + tls.host().toUtf8() + "\r\nuser\r\n", true,
         true, "auf „tls“", "TLS"},
        {"conversion fails", "http://wap.example/\r\n" + server.host().toUtf8() + "\r\nuser\r\n",
         false, true, "nicht ins JPEG-Format umgewandelt", ""},
        {"no printer", "http://wap.example/\r\n" + server.host().toUtf8() + "\r\nuser\r\n", true,
         false, "Kein Drucker verfügbar.", ""},
    };
    // Each case in a function of its own: a failed ASSERT ends the case, not the table.
    const auto realEncoder = [](const QString &bmp, const QString &jpeg, int q, QString *e) {
        return platform::BmpToJpeg(bmp, jpeg, q, e);
    };
    // The lambda is called at once; an ASSERT inside it returns only from this case.
    for (const auto &c : cases)
        [&] {
            SCOPED_TRACE(c.what);
            upload.setEncoder(realEncoder);
            boxes.clear();
            pointerAtBoxes.clear();
            // Each case starts without a wap.def; an empty wapDef in the table leaves it missing.
            QFile::remove(m_config.path() + QStringLiteral("/quilma/wap.def"));
            if (!c.wapDef.isEmpty())
                writeWapDef(c.wapDef);
            printerPresent = c.printer;
            doneAnswer = c.printer ? platform::vbNo : platform::vbYes;
            if (!c.encoderWorks) {
                // A picture of an earlier run must not go out instead.
                QDir().mkpath(QFileInfo(stale).path());
                ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
                stale.write("old picture");
                stale.close();
                upload.setEncoder(
                    [](const QString &, const QString &, int, QString *) { return false; });
            }
            int ticks = 0;
            // Counts ticks during the blocking call, which only happen if the upload keeps
            // processing events.
            QTimer repaint;
            QObject::connect(&repaint, &QTimer::timeout, [&] { ++ticks; });
            repaint.start(20);
            const QStringList before = serverFiles(server);
            upload.UploadToWap(nullptr, surfacePicture());
            repaint.stop();

            const auto *error = box(QStringLiteral("Fehler"));
            ASSERT_NE(error, nullptr) << titles().join(u'|').toStdString();
            EXPECT_TRUE(error->text.contains(QString::fromUtf8(c.description)))
                << error->text.toStdString();
            // curl words a time-out by the stage it hit: "timeout" or "timed out".
            EXPECT_TRUE(error->details.contains(QRegularExpression(
                QString::fromUtf8(c.details), QRegularExpression::CaseInsensitiveOption)))
                << error->details.toStdString();
            // Guards against the megabyte line ending up in full in the box.
            EXPECT_LT(error->text.size() + error->details.size(), 4000) << "a line copied whole";
            if (QByteArray(c.what) == "no wap.def") {
                EXPECT_EQ(error->text, QStringLiteral("Datei nicht gefunden"));
            }
            // Bits 4 to 6 of the style carry the icon, which must be the critical one.
            EXPECT_EQ(error->style & 0x70, platform::vbCritical);
            EXPECT_EQ(pointerAtBoxes.back(), platform::vbDefault);
            EXPECT_EQ(platform::screenMousePointer(), platform::vbDefault);
            // After a failure the upload must no longer report itself as running, or the next call
            // could be blocked.
            EXPECT_FALSE(upload.running());
            if (QByteArray(c.what) == "never answers") {
                EXPECT_GT(ticks, 0) << "the event loop stood still during the transfer";
            }
            if (!c.encoderWorks) {
                // The stale file must be deleted and no file added to the server.
                EXPECT_FALSE(stale.exists());
                EXPECT_EQ(serverFiles(server), before);
            }
        }();
    // Restores the real encoder, because the last failing case may have left the stub in place.
    upload.setEncoder(realEncoder);
    // Still usable: the next upload goes through.
    boxes.clear();
    writeWapDef(server.host());
    printerPresent = true;
    doneAnswer = platform::vbNo;
    const qsizetype before = serverFiles(server).size();
    upload.UploadToWap(nullptr, surfacePicture());
    EXPECT_EQ(titles().last(), QStringLiteral("Übertragung beendet"));
    EXPECT_EQ(serverFiles(server).size(), before + 1);
}

TEST_F(WapUploadFlow, TlsModeUploadsWithTheServersCertificateChecked) {
    FtpServer tls(FtpServer::Tls);
    ASSERT_TRUE(tls.isRunning());
    writeWapDef(tls.host(), "user", "tls");
    // The TLS server's certificate is not trusted yet, so the upload must end in an error that
    // mentions trust.
    upload.UploadToWap(nullptr, surfacePicture()); // certificate not trusted
    ASSERT_NE(box(QStringLiteral("Fehler")), nullptr);
    EXPECT_TRUE(box(QStringLiteral("Fehler"))->text.contains(QStringLiteral("vertrauenswürdig")));
    boxes.clear();
    // The connection factory reads this at upload time, so the next call checks the server against
    // this file.
    certificate = tls.certificateFile();
    upload.UploadToWap(nullptr, surfacePicture());
    EXPECT_EQ(titles().last(), QStringLiteral("Übertragung beendet"));
    EXPECT_EQ(serverFiles(tls).size(), 1);
}

// The TLS server refuses plain logins: a stored file there went over TLS.
TEST_F(WapUploadFlow, TlsWhenOfferedUploadsToServersWithAndWithoutTls) {
    FtpServer plain;
    FtpServer tls(FtpServer::Tls);
    ASSERT_TRUE(plain.isRunning() && tls.isRunning());
    certificate = tls.certificateFile();
    for (const FtpServer *server : {&plain, &tls}) {
        SCOPED_TRACE(server == &tls ? "tls" : "plain");
        boxes.clear();
        // In this mode both the plain and the TLS server must accept the picture.
        writeWapDef(server->host(), "user", "tls-wenn-möglich");
        upload.UploadToWap(nullptr, surfacePicture());
        ASSERT_FALSE(titles().isEmpty());
        EXPECT_EQ(titles().last(), QStringLiteral("Übertragung beendet"));
        EXPECT_EQ(serverFiles(*server).size(), 1);
    }
}

TEST_F(WapUploadFlow, AbbrechenInTheProgressDialogEndsTheTransferWithoutAnError) {
    FtpServer slow(FtpServer::Slow);
    ASSERT_TRUE(slow.isRunning());
    writeWapDef(slow.host());
    // A noisy picture compresses badly, so the slow server needs seconds for it.
    QImage noisy(480, 640, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < noisy.height(); ++y)
        for (int x = 0; x < noisy.width(); ++x)
            noisy.setPixel(x, y, random.generate());
    // A 100 ms delay makes the dialog appear quickly; the 20 s timeout keeps the slow server from
    // failing the upload.
    upload.setProgressDelay(100);
    timeoutSeconds = 20;
    bool clicked = false;
    QString label;
    QTimer watch;
    // Polls every 50 ms and clicks "Abbrechen" only once the label counts bytes, which means the
    // transfer itself has started. clicked prevents a second click.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *dialog = qobject_cast<QProgressDialog *>(widget);
            if (!dialog || !dialog->isVisible() || clicked)
                continue;
            label = dialog->labelText();
            if (!label.contains(QStringLiteral("Bytes")))
                continue;
            for (auto *button : dialog->findChildren<QAbstractButton *>())
                if (button->text() == QStringLiteral("Abbrechen")) {
                    button->click();
                    clicked = true;
                }
        }
    });
    watch.start(50);
    upload.UploadToWap(nullptr, noisy);
    watch.stop();
    EXPECT_TRUE(clicked);
    EXPECT_TRUE(label.contains(QStringLiteral("Bytes beim Server angekommen")))
        << label.toStdString();
    // Only the opening box may appear: no "Fehler" box and no closing box after a cancel.
    EXPECT_EQ(titles(), QStringList(QStringLiteral("Bild übertragen")));
    EXPECT_TRUE(serverFiles(slow).isEmpty()) << serverFiles(slow).join(u',').toStdString();
    EXPECT_EQ(platform::screenMousePointer(), platform::vbDefault);
}

namespace {

// What the progress dialog showed, sampled while it was visible.
struct Sample {
    QString label;
    int value;
    int maximum;
};

// Samples every visible progress dialog every 20 ms while UploadToWap runs. The timer only fires
// because the upload keeps the event loop running.
std::vector<Sample> sampleProgress(wap::WapUpload &upload, const QImage &picture,
                                   const std::function<bool(const Sample &)> &cancelWhen = {}) {
    std::vector<Sample> samples;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *dialog = qobject_cast<QProgressDialog *>(widget);
            // Canceled dialogs are skipped, so the last sample is the one whose predicate led to
            // the cancel.
            if (!dialog || !dialog->isVisible() || dialog->wasCanceled())
                continue;
            samples.push_back({dialog->labelText(), dialog->value(), dialog->maximum()});
            if (cancelWhen && cancelWhen(samples.back()))
                dialog->cancel();
        }
    });
    watch.start(20);
    upload.UploadToWap(nullptr, picture);
    return samples;
}

// The fixed seed 7 gives the same pixels on every call.
QImage noisyPicture(int width, int height) {
    QImage noisy(width, height, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < noisy.height(); ++y)
        for (int x = 0; x < noisy.width(); ++x)
            noisy.setPixel(x, y, random.generate());
    return noisy;
}

} // namespace

// A server that never answers still gets the dialog, naming what is awaited.
TEST_F(WapUploadFlow, TheProgressDialogAppearsWhileTheServerHasNotYetAnswered) {
    FtpServer silent(FtpServer::Silent);
    ASSERT_TRUE(silent.isRunning());
    writeWapDef(silent.host());
    // Three seconds is long enough for the dialog to be sampled, yet still ends the test with a
    // time-out error.
    timeoutSeconds = 3;
    const auto samples = sampleProgress(upload, surfacePicture());
    ASSERT_FALSE(samples.empty()) << "no progress dialog while connecting";
    EXPECT_TRUE(samples.front().label.startsWith(QStringLiteral("Verbindung zum FTP-Server")))
        << samples.front().label.toStdString();
    // While the server stays silent, the dialog must not show a finished bar.
    EXPECT_LT(samples.front().value, samples.front().maximum);
    ASSERT_NE(box(QStringLiteral("Fehler")), nullptr);
}

// The server reads a few KB a second; the dialog shows up early enough to be watched.
class WapUploadToASlowServer : public WapUploadFlow {
protected:
    // The base SetUp runs first to install the handlers. The slow server already runs, because
    // members are built before SetUp.
    void SetUp() override {
        WapUploadFlow::SetUp();
        ASSERT_TRUE(slow.isRunning());
        writeWapDef(slow.host());
        timeoutSeconds = 20;
        upload.setProgressDelay(100);
    }
    FtpServer slow{FtpServer::Slow};
};

// The slowed server takes a few KB a second: the bytes are out long before it has them all,
// and the dialog waits for its word before it says 100 %.
TEST_F(WapUploadToASlowServer, ProgressReachesItsEndOnlyWithTheServersConfirmation) {
    const auto samples = sampleProgress(upload, noisyPicture(120, 120));
    ASSERT_EQ(titles().last(), QStringLiteral("Übertragung beendet"));
    ASSERT_FALSE(samples.empty());
    bool confirming = false;
    for (const Sample &s : samples) {
        // No visible sample may show value equal to maximum; 100 % waits for the server's
        // confirmation.
        EXPECT_LT(s.value, s.maximum) << s.label.toStdString();
        confirming |= s.label.startsWith(QStringLiteral("Warten auf die Bestätigung des Servers"));
    }
    EXPECT_TRUE(confirming);
    EXPECT_EQ(serverFiles(slow).size(), 1);
}

// Abbrechen while the server is still taking the last bytes: nothing stays on the server.
TEST_F(WapUploadToASlowServer, AbbrechenWhileAwaitingTheConfirmationLeavesNoFile) {
    // Cancels as soon as the dialog shows it is awaiting the server's confirmation.
    const auto samples = sampleProgress(upload, noisyPicture(120, 120), [](const Sample &s) {
        return s.label.startsWith(QStringLiteral("Warten auf die Bestätigung"));
    });
    ASSERT_FALSE(samples.empty());
    // The last sample still carries that label, because sampling stops once the dialog is
    // canceled.
    EXPECT_TRUE(samples.back().label.startsWith(QStringLiteral("Warten auf die Bestätigung")));
    EXPECT_EQ(titles(), QStringList(QStringLiteral("Bild übertragen")));
    EXPECT_TRUE(serverFiles(slow).isEmpty()) << serverFiles(slow).join(u',').toStdString();
}

#include "WapUpload_test.moc"
