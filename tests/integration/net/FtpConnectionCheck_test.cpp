/*
 * Integration tests of FtpConnectionCheck against local FtpServer instances: a working login, a
 * server that keeps the probe file, each kind of failure with its own message, TLS with a trusted
 * certificate or only if offered, a silent server and a cancelled check. check starts one check,
 * runs an event loop until the finished signal or a deadline, and returns how many answers came
 * with the last one. After most checks the server's folder is listed to show that no probe file
 * was left behind.
 */
#include "FtpConnectionCheck.h"
#include "FtpServer.h"
#include "PrintQString.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

using platform::FtpConnectionCheck;
using platform::FtpMode;
using platform::FtpRequest;

namespace {

// The check answers through a queued signal, so an event loop must run.
void ensureApplication() {
    // argc and argv are static because QCoreApplication keeps referring to them for as long as it
    // exists.
    static int argc = 1;
    static char name[] = "integration_tests";
    static char *argv[] = {name, nullptr};
    // The application is created once and kept for every later test in the process.
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
}

// answers lets a test tell one answer from none, when the deadline ended the wait, or more than
// one.
struct Outcome {
    int answers = 0;
    bool ok = false;
    QString message;
};

// Counts the checker's answers and keeps the last; the first ends the loop.
void collect(FtpConnectionCheck &checker, QEventLoop &loop, Outcome &outcome) {
    // The loop is the connection's context object, so the connection is dropped when the loop is
    // destroyed at the end of check.
    QObject::connect(&checker, &FtpConnectionCheck::finished, &loop,
                     [&](bool ok, const QString &message) {
                         ++outcome.answers;
                         outcome.ok = ok;
                         outcome.message = message;
                         // Quitting on the first answer means a later one is only counted if
                         // events are processed again, as the cancel test does.
                         loop.quit();
                     });
}

// Runs one check and waits for its answer, at most `deadlineMs`.
Outcome check(const FtpRequest &request, const QString &directory = {}, int deadlineMs = 30000) {
    ensureApplication();
    FtpConnectionCheck checker;
    Outcome outcome;
    QEventLoop loop;
    collect(checker, loop, outcome);
    // If no answer comes before the deadline the loop ends anyway and outcome keeps zero answers.
    QTimer::singleShot(deadlineMs, &loop, &QEventLoop::quit);
    checker.start(request, directory);
    // running() must be true from start until the answer and false once it has come.
    EXPECT_TRUE(checker.running());
    loop.exec();
    EXPECT_FALSE(checker.running());
    return outcome;
}

FtpRequest requestFor(const FtpServer &server, const char *account = "user",
                      const char *password = "pass", FtpMode mode = FtpMode::Passive) {
    FtpRequest request;
    // The server listens on the loopback address at the port it reports.
    request.address = {QStringLiteral("127.0.0.1"), server.port()};
    request.account = QString::fromUtf8(account);
    request.password = QString::fromUtf8(password);
    request.mode = mode;
    request.connectTimeout = 10;
    request.stallTimeout = 10;
    return request;
}

QStringList leftOn(const FtpServer &server, const QString &directory = {}) {
    // Hidden entries are listed as well, so any probe left behind shows up.
    return QDir(server.root() + u'/' + directory)
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

TEST(FtpConnectionCheck, AWorkingServerTakesTheProbeAndKeepsNothingOfIt) {
    FtpServer server;
    ASSERT_TRUE(server.isRunning());
    ASSERT_TRUE(QDir(server.root()).mkdir(QStringLiteral("eingang")));
    // The empty directory checks the login folder itself, where only eingang may remain; then
    // eingang, which must end up empty.
    for (const QString &directory : {QString(), QStringLiteral("eingang")}) {
        const Outcome outcome = check(requestFor(server), directory);
        EXPECT_EQ(outcome.answers, 1) << directory.toStdString();
        EXPECT_TRUE(outcome.ok) << outcome.message.toStdString();
        EXPECT_TRUE(outcome.message.startsWith(QStringLiteral("Verbindung in Ordnung: Anmeldung "
                                                              "bei 127.0.0.1:%1 als „user“")
                                                   .arg(server.port())))
            << outcome.message.toStdString();
        // In the login folder the created eingang is the only entry allowed; inside eingang
        // nothing may remain.
        EXPECT_EQ(leftOn(server, directory),
                  directory.isEmpty() ? QStringList{QStringLiteral("eingang")} : QStringList())
            << directory.toStdString();
    }
}

// A server that stores but never deletes shows that the probe reached the folder.
TEST(FtpConnectionCheck, AProbeTheServerWillNotDeleteIsNamedForTheUser) {
    FtpServer server;
    ASSERT_TRUE(server.isRunning());
    const Outcome outcome = check(requestFor(server, "ablage", "pass"));
    EXPECT_TRUE(outcome.ok) << outcome.message.toStdString();
    const QStringList left = leftOn(server);
    // Exactly one entry left shows the probe was stored and not removed; the message must then
    // name that very file.
    ASSERT_EQ(left.size(), 1) << outcome.message.toStdString();
    EXPECT_TRUE(left[0].startsWith(QStringLiteral("quilma-probe-"))) << left[0].toStdString();
    EXPECT_TRUE(outcome.message.contains(QStringLiteral("Die Probedatei „%1“ ließ sich aber nicht "
                                                        "löschen")
                                             .arg(left[0])))
        << outcome.message.toStdString();
}

TEST(FtpConnectionCheck, EachFaultHasItsOwnMessageWithoutThePassword) {
    FtpServer plain;
    FtpServer tls(FtpServer::Tls);
    FtpServer gone;
    ASSERT_TRUE(plain.isRunning() && tls.isRunning() && gone.isRunning());
    // The request is built while the server still runs, so it names a port that is closed by the
    // time the check starts.
    const FtpRequest refused = requestFor(gone, "user", "Geheim-Refused");
    gone.kill(); // nothing listens on its port any more
    // An empty start or contains passes its check, since every string starts with and contains the
    // empty string, so a case can test only one part of the message.
    const struct {
        const char *what;
        FtpRequest request;
        QString directory;
        QString start;
        QString contains;
    } cases[] = {
        {"nothing listening", refused, {}, QStringLiteral("Server nicht erreichbar"), {}},
        {"wrong password",
         requestFor(plain, "user", "Geheim-Falsch"),
         {},
         QStringLiteral("Anmeldung abgelehnt"),
         QStringLiteral("Passwort falsch")},
        {"read-only account",
         requestFor(plain, "lesen", "pass"),
         {},
         QStringLiteral("Der Anmeldeordner ist nicht beschreibbar"),
         {}},
        {"missing folder",
         requestFor(plain),
         QStringLiteral("fehlt"),
         QStringLiteral("Der Ordner „fehlt“ ist auf dem FTP-Server nicht vorhanden"),
         {}},
        {"TLS required by the server",
         requestFor(tls, "user", "Geheim-Tls"),
         {},
         {},
         QStringLiteral("nur über eine verschlüsselte Verbindung")},
        {"TLS asked for, not offered",
         requestFor(plain, "user", "Geheim-Plain", FtpMode::Tls),
         {},
         {},
         QStringLiteral("bietet keine verschlüsselte Verbindung (TLS) an")},
    };
    // Each case runs its own check and event loop, one after another.
    for (const auto &c : cases) {
        const Outcome outcome = check(c.request, c.directory);
        EXPECT_EQ(outcome.answers, 1) << c.what;
        EXPECT_FALSE(outcome.ok) << c.what;
        EXPECT_TRUE(outcome.message.startsWith(c.start))
            << c.what << ": " << outcome.message.toStdString();
        EXPECT_TRUE(outcome.message.contains(c.contains))
            << c.what << ": " << outcome.message.toStdString();
        // No message may echo the password; the cases with a distinctive password make this check
        // telling.
        EXPECT_FALSE(outcome.message.contains(c.request.password)) << c.what;
    }
    // None of the failed checks may leave a probe in the plain server's folder.
    EXPECT_EQ(leftOn(plain), QStringList());
}

TEST(FtpConnectionCheck, TlsWithATrustedCertificatePasses) {
    FtpServer tls(FtpServer::Tls);
    ASSERT_TRUE(tls.isRunning());
    FtpRequest request = requestFor(tls, "user", "pass", FtpMode::Tls);
    // The server's own certificate is given as the CA file so that its certificate can be
    // verified.
    request.caFile = tls.certificateFile();
    const Outcome outcome = check(request);
    EXPECT_TRUE(outcome.ok) << outcome.message.toStdString();
    EXPECT_EQ(leftOn(tls), QStringList());
}

// The TLS server refuses plain logins, so passing there means the check went over TLS.
TEST(FtpConnectionCheck, TlsIfOfferedSaysWhetherTheServerTookIt) {
    FtpServer plain;
    FtpServer tls(FtpServer::Tls);
    ASSERT_TRUE(plain.isRunning() && tls.isRunning());
    const struct {
        const FtpServer &server;
        QString says;
        QString never;
    } cases[] = {
        {plain, QStringLiteral("bietet kein TLS an"), QStringLiteral("verschlüsselt (TLS)")},
        {tls, QStringLiteral("Die Verbindung ist verschlüsselt (TLS)."),
         QStringLiteral("unverschlüsselt")},
    };
    for (const auto &c : cases) {
        FtpRequest request = requestFor(c.server, "user", "pass", FtpMode::TlsIfOffered);
        // The TLS server's certificate is passed for both servers, so the TLS case can verify it.
        request.caFile = tls.certificateFile();
        const Outcome outcome = check(request);
        EXPECT_TRUE(outcome.ok) << outcome.message.toStdString();
        EXPECT_TRUE(outcome.message.contains(c.says)) << outcome.message.toStdString();
        EXPECT_FALSE(outcome.message.contains(c.never)) << outcome.message.toStdString();
        EXPECT_EQ(leftOn(c.server), QStringList());
    }
}

TEST(FtpConnectionCheck, AServerThatNeverAnswersEndsWithinTheTimeOut) {
    FtpServer silent(FtpServer::Silent);
    ASSERT_TRUE(silent.isRunning());
    FtpRequest request = requestFor(silent);
    // Timeouts of 2 under a deadline of 20000 ms mean the check's own timeout, not the deadline,
    // should end the loop; answers of 1 confirms it.
    request.connectTimeout = 2;
    request.stallTimeout = 2;
    const Outcome outcome = check(request, {}, 20000);
    EXPECT_EQ(outcome.answers, 1);
    EXPECT_FALSE(outcome.ok);
    EXPECT_TRUE(outcome.message.startsWith(QStringLiteral("Zeitüberschreitung")))
        << outcome.message.toStdString();
}

// A cancelled check never answers; the next one answers for itself alone.
TEST(FtpConnectionCheck, ACancelledCheckStaysSilent) {
    ensureApplication();
    FtpServer silent(FtpServer::Silent);
    FtpServer server;
    ASSERT_TRUE(silent.isRunning() && server.isRunning());
    FtpConnectionCheck checker;
    Outcome outcome;
    QEventLoop loop;
    collect(checker, loop, outcome);
    // cancel comes right after start, before the silent server could answer anything.
    checker.start(requestFor(silent), {});
    checker.cancel();
    // cancel makes running() false at once.
    EXPECT_FALSE(checker.running());
    // The same checker is reused, and its answer must be the only one counted.
    checker.start(requestFor(server), {});
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    loop.exec();
    // The answer of the cancelled one would have been queued before the second's.
    QCoreApplication::processEvents();
    // Exactly one answer: the cancelled check produced none, even after the queued events were
    // delivered.
    EXPECT_EQ(outcome.answers, 1);
    EXPECT_TRUE(outcome.ok) << outcome.message.toStdString();
}

TEST(FtpConnectionCheck, ProbeNamesAreRandom) {
    // Two calls in a row must give different names.
    const QString a = FtpConnectionCheck::probeName();
    const QString b = FtpConnectionCheck::probeName();
    EXPECT_NE(a, b);
    EXPECT_TRUE(a.startsWith(QStringLiteral("quilma-probe-")) && a.endsWith(u".tmp"))
        << a.toStdString();
    // 13 characters of prefix, 12 between it and the suffix, and 4 of ".tmp" give 29.
    EXPECT_EQ(a.size(), 13 + 12 + 4);
}
