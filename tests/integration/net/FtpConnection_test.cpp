/*
 * Runs uploads through FtpConnection against local FtpServer instances and checks three things:
 * the bytes that land in a server's root folder, what the progress and stage handlers report, and
 * the description and details a thrown FtpError carries. The helper upload makes its calls in a
 * fixed order: certificate file, CONNECT, connection mode, transfer type, PutFile under the remote
 * name abcdefgh.jpg, then DISCONNECT. It turns any FtpError into its description string.
 * endsCancelled makes the same calls without a certificate or a disconnect and reports whether the
 * error was a cancellation. Each test first writes its source file into the fixture's temporary
 * folder.
 */
#include "FtpConnection.h"
#include "FtpServer.h"
#include "PrintQString.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>

using platform::FtpConnection;
using platform::FtpError;

namespace {

// A file of random bytes, so a text-mode or truncated transfer cannot pass for the original.
QByteArray writeRandomFile(const QString &path, qsizetype size) {
    // The buffer starts zero-filled at the requested size and is then overwritten byte by byte.
    // bounded(256) yields 0 to 255, so every byte value can occur, including line-end bytes that
    // an altering transfer would change.
    QByteArray bytes(size, '\0');
    // A fixed seed makes the same size give the same bytes on every run, so a failing comparison
    // can be reproduced.
    QRandomGenerator generator(42);
    for (char &byte : bytes)
        byte = char(generator.bounded(256));
    QFile file(path);
    // If the open fails nothing is written, yet the bytes are still returned for the caller to
    // compare against.
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return bytes;
}

// Reads the uploaded file straight from the server's root folder. A missing or unreadable file
// gives an empty array, which never equals a non-empty original.
QByteArray serverFile(const FtpServer &server, const QString &name) {
    QFile file(server.root() + u'/' + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The defaults are the login that the plain server accepts in the success cases, and passive mode.
// Each case below changes only the fields it tests, and the certificate stays empty unless a case
// sets it.
struct Attempt {
    QString account = QStringLiteral("user");
    QString password = QStringLiteral("pass");
    QString mode = QStringLiteral("passive");
    QString certificate;
};

// The calls the upload makes, in its order; the error's description, or empty on success.
QString upload(FtpConnection &connection, const QString &host, const QString &local,
               const Attempt &attempt = {}, QString *details = nullptr) {
    try {
        // The certificate file is set before CONNECT, so the connection already holds it when it
        // connects.
        connection.setCertificateFile(attempt.certificate);
        connection.CONNECT(host, 21, attempt.account, attempt.password);
        connection.setConnectionMode(attempt.mode);
        // Every upload here uses the same transfer type, so the random-byte comparison in the
        // first test covers it.
        connection.TransferType(0);
        connection.PutFile(QStringLiteral("abcdefgh.jpg"), local);
        connection.DISCONNECT();
        return {};
    } catch (const FtpError &e) {
        // The tests that call this helper expect real failures, never cancellations. A cancelled
        // error still returns its description, but it is recorded as a test failure.
        EXPECT_FALSE(e.cancelled());
        // Details are optional; only the failure-description test passes a place for them.
        if (details)
            *details = e.details();
        // An empty return stands for success, so the callers' comparisons against QString() rely
        // on every error having a non-empty description.
        return e.description();
    }
}

// An upload whose handlers call Cancel: true when it ends as a cancelled one.
bool endsCancelled(FtpConnection &connection, const QString &host, const QString &local) {
    try {
        // There is no certificate and no DISCONNECT: the attempt only has to reach the point where
        // a handler calls Cancel.
        connection.CONNECT(host, 21, QStringLiteral("user"), QStringLiteral("pass"));
        connection.setConnectionMode(QStringLiteral("passive"));
        connection.TransferType(0);
        connection.PutFile(QStringLiteral("abcdefgh.jpg"), local);
    } catch (const FtpError &e) {
        // A failure that is not a cancellation also ends here and yields false.
        return e.cancelled();
    }
    // Finishing without an exception also counts as not cancelled, so a Cancel that has no effect
    // fails the test.
    return false;
}

// Each test gets its own temporary folder for the local source file, and the folder goes away with
// the fixture.
class FtpUpload : public ::testing::Test {
protected:
    QTemporaryDir local;
    // The local name tmp.jpg differs from the remote name passed to PutFile, so a server file can
    // only come from the upload.
    QString file() const { return local.path() + QStringLiteral("/tmp.jpg"); }
};

} // namespace

// "tls-wenn-möglich" against the TLS server proves TLS: that server refuses plain logins.
TEST_F(FtpUpload, StoresTheExactBytesInPassiveActiveAndTlsMode) {
    const QByteArray bytes = writeRandomFile(file(), 70001);
    FtpServer plain;
    FtpServer tls(FtpServer::Tls);
    // Both servers are needed in every case, because even the plain-server cases are given the TLS
    // server's certificate file.
    ASSERT_TRUE(plain.isRunning() && tls.isRunning());
    // The mode strings cover upper case, surrounding spaces and an empty string, all expected to
    // succeed. The two TLS-if-available spellings must work against both servers: in the clear
    // where TLS is not offered, encrypted against the server that demands it.
    const struct {
        const FtpServer &server;
        const char *mode;
    } cases[] = {{plain, "passive"},
                 {plain, " Active "},
                 {plain, ""},
                 {tls, "tls"},
                 {tls, "TLS"},
                 {plain, "tls-wenn-möglich"},
                 {tls, "tls-wenn-möglich"},
                 {plain, "tls-optional"},
                 {tls, "tls-optional"}};
    for (const auto &c : cases) {
        // The remote file is removed before each case, so a file left by an earlier case cannot
        // pass the byte check.
        QFile::remove(c.server.root() + QStringLiteral("/abcdefgh.jpg"));
        FtpConnection connection;
        // Starting at -1 lets a first report of 0 sent bytes pass the not-decreasing check.
        std::int64_t lastSent = -1;
        connection.setProgressHandler([&](std::int64_t sent, std::int64_t total) {
            EXPECT_EQ(total, bytes.size());
            EXPECT_GE(sent, lastSent);
            lastSent = sent;
        });
        Attempt attempt;
        attempt.mode = QString::fromUtf8(c.mode);
        attempt.certificate = tls.certificateFile();
        // The mode string is streamed with each failure so the failing case can be identified.
        EXPECT_EQ(upload(connection, c.server.host(), file(), attempt), QString()) << c.mode;
        EXPECT_EQ(serverFile(c.server, QStringLiteral("abcdefgh.jpg")), bytes) << c.mode;
        // The last progress report must cover the whole file, so a transfer that stops reporting
        // before the end fails.
        EXPECT_EQ(lastSent, bytes.size()) << c.mode;
    }
}

TEST_F(FtpUpload, EveryFailureIsDescribedInGermanWithCurlsTextInTheDetails) {
    writeRandomFile(file(), 1000);
    FtpServer plain;
    FtpServer tls(FtpServer::Tls);
    FtpServer full(FtpServer::Full);
    ASSERT_TRUE(plain.isRunning() && tls.isRunning() && full.isRunning());
    // A server that is started and then killed leaves a host where nobody listens, which serves
    // the unreachable case.
    FtpServer gone;
    const QString goneHost = gone.host();
    gone.kill();

    // Each Attempt changes one thing from the defaults. plainToTls also uses a wrong password, so
    // the TLS-only server's refusal must be reported as a TLS matter and not as a bad login.
    Attempt wrongPassword;
    wrongPassword.password = QStringLiteral("geheim99");
    Attempt readOnly;
    readOnly.account = QStringLiteral("lesen");
    Attempt tlsToPlain;
    tlsToPlain.mode = QStringLiteral("tls");
    Attempt untrusted;
    untrusted.mode = QStringLiteral("tls");
    Attempt untrustedIfOffered;
    untrustedIfOffered.mode = QStringLiteral("tls-wenn-möglich");
    Attempt badMode;
    badMode.mode = QStringLiteral("schnell");
    Attempt plainToTls;
    plainToTls.password = QStringLiteral("geheim99");
    // Each case names a fragment the description must contain and one the details must contain. An
    // empty fragment is contained in any QString, so the cases with "" check the description only.
    const struct {
        const char *what;
        QString host;
        Attempt attempt;
        const char *german;
        const char *curl;
    } cases[] = {
        {"login denied", plain.host(), wrongPassword, "Anmeldung abgelehnt", "530"},
        {"server wants tls", tls.host(), plainToTls,
         "Verbindungsart (Zeile 4 der Datei wap.def) auf „tls“", "TLS"},
        {"no write right", plain.host(), readOnly, "hat das Speichern der Datei abgelehnt", "550"},
        {"nobody listening", goneHost, {}, "Server nicht erreichbar", "Couldn't connect to server"},
        {"tls refused", plain.host(), tlsToPlain, "bietet keine verschlüsselte Verbindung", "SSL"},
        {"untrusted certificate", tls.host(), untrusted, "nicht vertrauenswürdig", "certificate"},
        // An offered TLS with a bad certificate must not fall back to the clear.
        {"untrusted certificate, tls if offered", tls.host(), untrustedIfOffered,
         "nicht vertrauenswürdig", "certificate"},
        {"unknown mode", plain.host(), badMode, "Unbekannte Verbindungsart „schnell“", ""},
        {"no host", QString(), {}, "Kein FTP-Server angegeben", ""},
        {"port out of range", QStringLiteral("127.0.0.1:70000"), {}, "keine gültige", ""},
    };
    for (const auto &c : cases) {
        FtpConnection connection;
        // Short time-outs bound the wait of any case whose server never completes the exchange.
        connection.setTimeouts(5, 5);
        QString details;
        const QString description = upload(connection, c.host, file(), c.attempt, &details);
        EXPECT_TRUE(description.contains(QString::fromUtf8(c.german)))
            << c.what << ": " << description.toStdString();
        EXPECT_TRUE(details.contains(QString::fromUtf8(c.curl), Qt::CaseInsensitive))
            << c.what << ": " << details.toStdString();
        // This fails only for the TLS-only case, and only if its description mentions the
        // password.
        EXPECT_FALSE(description.contains(QStringLiteral("Passwort")) &&
                     QByteArray(c.what) == "server wants tls")
            << "a TLS-only server taken for a wrong password";
        // Two attempts carry the password geheim99, and it may appear in neither text for any
        // case.
        EXPECT_FALSE(description.contains(QStringLiteral("geheim99")) ||
                     details.contains(QStringLiteral("geheim99")))
            << "password shown";
    }
    // No case may leave an upload on the plain server, including the account whose write is
    // refused.
    EXPECT_TRUE(serverFile(plain, QStringLiteral("abcdefgh.jpg")).isEmpty());
}

TEST_F(FtpUpload, AServerThatNeverAnswersFailsAfterTheTimeOut) {
    writeRandomFile(file(), 1000);
    // The test relies on the Silent server keeping the upload waiting, so only the time-out can
    // end it.
    FtpServer silent(FtpServer::Silent);
    ASSERT_TRUE(silent.isRunning());
    FtpConnection connection;
    connection.setTimeouts(2, 2);
    const QString description = upload(connection, silent.host(), file());
    // The check is on the start of the description, so the time-out wording must lead the text and
    // not merely appear inside it.
    EXPECT_TRUE(description.startsWith(QStringLiteral("Zeitüberschreitung")))
        << description.toStdString();
}

TEST_F(FtpUpload, AServerKilledInMidTransferGivesABrokenTransferError) {
    // Half a mebibyte against the Slow server keeps the transfer running long enough for the
    // server to be killed partway.
    writeRandomFile(file(), 512 * 1024);
    FtpServer slow(FtpServer::Slow);
    ASSERT_TRUE(slow.isRunning());
    FtpConnection connection;
    connection.setTimeouts(20, 20); // a broken connection must not pass for a slow one
    // These flags are atomics because the progress handler and the worker thread set them while
    // this thread polls them.
    std::atomic<bool> started{false};
    connection.setProgressHandler([&](std::int64_t sent, std::int64_t) {
        if (sent > 0)
            started = true;
    });
    QString description;
    QString details;
    std::atomic<bool> finished{false};
    // The upload runs on its own thread so that this thread can kill the server while sending is
    // under way.
    std::thread worker([&] {
        description = upload(connection, slow.host(), file(), {}, &details);
        finished = true;
    });
    // An upload that fails before its first byte must end the wait, not hang it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Polls every 20 ms until a byte has been sent, the upload has ended, or 20 s have passed,
    // whichever comes first.
    while (!started && !finished && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(started) << "no byte was sent: "
                         << (finished ? "the upload ended early" : "none in 20 s");
    // The server is killed even when sending never began, so join cannot wait forever on a live
    // server.
    slow.kill();
    worker.join();
    EXPECT_TRUE(description.contains(QStringLiteral("unterbrochen"))) << description.toStdString();
    // Besides the description, the error must carry non-empty details.
    EXPECT_FALSE(details.isEmpty());
    // The broken upload must not leave a file under the final name.
    EXPECT_FALSE(QFile::exists(slow.root() + QStringLiteral("/abcdefgh.jpg")));
}

TEST_F(FtpUpload, CancelInMidTransferLeavesNoHalfFileUnderTheName) {
    writeRandomFile(file(), 512 * 1024);
    FtpServer slow(FtpServer::Slow);
    ASSERT_TRUE(slow.isRunning());
    FtpConnection connection;
    // Cancel is called from inside the progress handler once more than 64 KiB have been reported,
    // that is, from within the running transfer.
    connection.setProgressHandler([&](std::int64_t sent, std::int64_t) {
        if (sent > 64 * 1024)
            connection.Cancel();
    });
    EXPECT_TRUE(endsCancelled(connection, slow.host(), file()));
    // The check covers every name, not only the final one: no file of any kind may remain in the
    // server's root.
    EXPECT_EQ(QDir(slow.root()).entryList(QDir::Files), QStringList());
}

// The stages come in order, and the file gets its name only with the server's confirmation.
TEST_F(FtpUpload, StagesRunInOrderAndTheNameAppearsOnlyWhenTheServerConfirmed) {
    const QByteArray bytes = writeRandomFile(file(), 48 * 1024);
    FtpServer slow(FtpServer::Slow);
    ASSERT_TRUE(slow.isRunning());
    FtpConnection connection;
    // Stages are recorded in the order the stage handler reports them.
    std::vector<platform::FtpStage> stages;
    bool namedEarly = false;
    std::int64_t lastAccepted = 0;
    connection.setStageHandler([&](platform::FtpStage stage) {
        stages.push_back(stage);
        // Before every stage except Done, the final name must not exist yet. The or-assignment
        // keeps a single early sighting true to the end.
        if (stage != platform::FtpStage::Done)
            namedEarly |= QFile::exists(slow.root() + QStringLiteral("/abcdefgh.jpg"));
    });
    connection.setProgressHandler([&](std::int64_t accepted, std::int64_t total) {
        EXPECT_GE(accepted, lastAccepted);
        // Progress counts what has been accepted, so it must never exceed the file size reported
        // as total.
        EXPECT_LE(accepted, total);
        lastAccepted = accepted;
    });
    EXPECT_EQ(upload(connection, slow.host(), file()), QString());
    using platform::FtpStage;
    // Exactly these five stages, each once and in this order; a repeated or skipped stage fails
    // the comparison.
    EXPECT_EQ(stages, (std::vector{FtpStage::Connecting, FtpStage::LoggingIn, FtpStage::Sending,
                                   FtpStage::Confirming, FtpStage::Done}));
    EXPECT_FALSE(namedEarly);
    EXPECT_EQ(serverFile(slow, QStringLiteral("abcdefgh.jpg")), bytes);
    // The root holds only the final file, so no other name was left behind after the rename or
    // confirmation.
    EXPECT_EQ(QDir(slow.root()).entryList(QDir::Files),
              QStringList(QStringLiteral("abcdefgh.jpg")));
}

// Cancel works whatever the transfer waits for, and leaves no file behind under any name.
TEST_F(FtpUpload, CancelInEveryStageEndsQuietlyAndLeavesNothingOnTheServer) {
    using platform::FtpStage;
    FtpServer slow(FtpServer::Slow);
    FtpServer silent(FtpServer::Silent);
    ASSERT_TRUE(slow.isRunning() && silent.isRunning());
    // Each stage is paired with a server and a file size that keep the upload in that stage long
    // enough: the Silent server for Connecting, 512 KiB for Sending, 48 KiB for Confirming.
    const struct {
        FtpStage stage;
        const FtpServer &server;
        qsizetype size;
    } cases[] = {
        {FtpStage::Connecting, silent, 1000},
        {FtpStage::LoggingIn, slow, 1000},
        {FtpStage::Sending, slow, 512 * 1024},
        {FtpStage::Confirming, slow, 48 * 1024},
    };
    for (const auto &c : cases) {
        // The stage's integer value is attached to any failure in this iteration.
        SCOPED_TRACE(int(c.stage));
        // The source file is rewritten at each case's size before its upload.
        writeRandomFile(file(), c.size);
        FtpConnection connection;
        // Long time-outs leave it to Cancel, and not to a time-out, to end each attempt.
        connection.setTimeouts(20, 20);
        // Cancel is called from inside the stage handler the moment the chosen stage is reported.
        connection.setStageHandler([&](FtpStage stage) {
            if (stage == c.stage)
                connection.Cancel();
        });
        EXPECT_TRUE(endsCancelled(connection, c.server.host(), file()));
        EXPECT_EQ(QDir(c.server.root()).entryList(QDir::Files), QStringList());
    }
}
