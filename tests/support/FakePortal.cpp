#include "FakePortal.h"

#include <QDBusMessage>
#include <QTimer>
#include <QUrl>

FakePortal::FakePortal(const QDBusConnection &bus, QString folder)
    : m_bus(bus), m_folder(std::move(folder)) {}

bool FakePortal::publish() {
    return m_bus.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), this,
                                QDBusConnection::ExportAllSlots) &&
           m_bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop"));
}

QString FakePortal::lastFile() {
    std::lock_guard lock(m_mutex);
    return m_lastFile;
}

QVariantMap FakePortal::lastOptions() {
    std::lock_guard lock(m_mutex);
    return m_lastOptions;
}

QDBusObjectPath FakePortal::Screenshot(const QString &, const QVariantMap &options,
                                       const QDBusMessage &message) {
    const int count = ++requests;
    QString sender = message.service().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    const QString token = answer == Answer::PictureOnItsOwnPath
                              ? QStringLiteral("chosen_by_the_portal")
                              : options.value(QStringLiteral("handle_token")).toString();
    const QString path =
        QStringLiteral("/org/freedesktop/portal/desktop/request/") + sender + '/' + token;
    const QString file = m_folder + QStringLiteral("/Bildschirmfoto-%1.png").arg(count);
    {
        std::lock_guard lock(m_mutex);
        m_lastOptions = options;
        m_lastFile = file;
    }
    emit requested(count);
    if (answer != Answer::Nothing) {
        const uint code = answer == Answer::Refused ? 1 : 0;
        if (code == 0)
            picture.save(file, "PNG");
        // After the reply, as a portal answers once the user has seen the screen.
        QTimer::singleShot(20, this, [this, path, file, code] {
            QDBusMessage response = QDBusMessage::createSignal(
                path, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
            response << code
                     << QVariantMap{{QStringLiteral("uri"), QUrl::fromLocalFile(file).toString()}};
            m_bus.send(response);
        });
    }
    return QDBusObjectPath(path);
}
