#include "Keyring.h"

#include <qt6keychain/keychain.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QEventLoop>
#include <QTimer>

#include <memory>

namespace platform {
namespace {

struct Answer {
    bool arrived = false;
    QKeychain::Error error = QKeychain::OtherError;
    QString text;
};

// Runs the job and waits for it. A job that outlasts the wait finishes on its own later and
// deletes itself; its answer then lands in the shared Answer that nobody reads any more.
template <typename Job, typename Prepare> Answer run(const QString &key, Prepare prepare) {
    auto answer = std::make_shared<Answer>();
    if (!QCoreApplication::instance())
        return *answer;
    auto *job = new Job(QString::fromLatin1(KeyringService));
    job->setAutoDelete(true);
    // Never QtKeychain's plain-text file instead of a keyring: the settings file is the
    // program's own fallback, and the user is told about it.
    job->setInsecureFallback(false);
    job->setKey(key);
    prepare(*job);
    QEventLoop loop;
    QObject::connect(job, &QKeychain::Job::finished, &loop, [answer, &loop](QKeychain::Job *done) {
        answer->arrived = true;
        answer->error = done->error();
        if (auto *read = qobject_cast<QKeychain::ReadPasswordJob *>(done))
            answer->text = read->textData();
        loop.quit();
    });
    QTimer::singleShot(keyringTimeoutMs, &loop, &QEventLoop::quit);
    job->start();
    if (!answer->arrived)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    return *answer;
}

// QtKeychain answers a bus without any keyring and a keyring that refuses with the same
// error, so the bus tells them apart: the Secret Service or KWallet, running or startable.
bool keyringOnBus() {
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return false;
    const QStringList activatable = bus.interface()->activatableServiceNames().value();
    for (const char *name : {"org.freedesktop.secrets", "org.kde.kwalletd6", "org.kde.kwalletd5",
                             "org.kde.kwalletd"}) {
        const QString service = QString::fromLatin1(name);
        if (bus.interface()->isServiceRegistered(service).value() || activatable.contains(service))
            return true;
    }
    return false;
}

KeyringStatus statusOf(const Answer &answer) {
    if (answer.arrived && answer.error == QKeychain::NoError)
        return KeyringStatus::Done;
    if (answer.arrived && answer.error == QKeychain::EntryNotFound)
        return KeyringStatus::NotFound;
    if (!QCoreApplication::instance() || !keyringOnBus())
        return KeyringStatus::NoStore;
    return KeyringStatus::Failed;
}

} // namespace

KeyringSecret readKeyringSecret(const QString &key) {
    const Answer answer = run<QKeychain::ReadPasswordJob>(key, [](auto &) {});
    const KeyringStatus status = statusOf(answer);
    return {status, status == KeyringStatus::Done ? answer.text : QString()};
}

KeyringStatus writeKeyringSecret(const QString &key, const QString &secret) {
    const KeyringStatus status = statusOf(run<QKeychain::WritePasswordJob>(
        key, [&secret](QKeychain::WritePasswordJob &job) { job.setTextData(secret); }));
    return status == KeyringStatus::NotFound ? KeyringStatus::Failed : status;
}

KeyringStatus deleteKeyringSecret(const QString &key) {
    return statusOf(run<QKeychain::DeletePasswordJob>(key, [](auto &) {}));
}

bool keyringAvailable(const QString &key) {
    const KeyringStatus status = readKeyringSecret(key).status;
    return status == KeyringStatus::Done || status == KeyringStatus::NotFound;
}

} // namespace platform
