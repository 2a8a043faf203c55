/*
 * Fakes the portal's Screenshot call. Each request gets a running count, a request path and a file
 * name, and its options are stored under the mutex. Unless the answer is Nothing, a Response
 * signal follows later on that path. The optional registry adaptor adds Register calls to the
 * portal's list under the same mutex, so a portal running on another thread can be read safely
 * from the test.
 */
#include "FakePortal.h"

#include <QDBusMessage>
#include <QTimer>
#include <QUrl>

FakePortal::FakePortal(const QDBusConnection &bus, QString folder, bool registry)
    : m_bus(bus), m_folder(std::move(folder)) {
    if (registry)
        new FakePortalRegistry(this);
}

FakePortalRegistry::FakePortalRegistry(FakePortal *portal)
    : QDBusAbstractAdaptor(portal), m_portal(portal) {}

void FakePortalRegistry::Register(const QString &appId, const QVariantMap &) {
    std::lock_guard lock(m_portal->m_mutex);
    m_portal->m_registered << appId;
}

bool FakePortal::publish() {
    // Adaptors only where there is one: exporting them makes one more object, which a
    // portal living on a thread of its own cannot get from here.
    const bool registry = findChild<FakePortalRegistry *>() != nullptr;
    return m_bus.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), this,
                                registry ? QDBusConnection::ExportAllSlots |
                                               QDBusConnection::ExportAdaptors
                                         : QDBusConnection::ExportAllSlots) &&
           m_bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop"));
}

QDBusObjectPath FakePortal::Screenshot(const QString &parentWindow, const QVariantMap &options,
                                       const QDBusMessage &message) {
    const int count = ++requests;
    // The caller's unique name loses its leading colon and has dots turned to underscores, as a
    // portal request path needs; for example, :1.42 becomes 1_42.
    QString sender = message.service().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    // With PictureOnItsOwnPath the caller's handle_token is ignored, so the path differs from the
    // one the caller could predict.
    const QString token = answer == Answer::PictureOnItsOwnPath
                              ? QStringLiteral("chosen_by_the_portal")
                              : options.value(QStringLiteral("handle_token")).toString();
    const QString path =
        QStringLiteral("/org/freedesktop/portal/desktop/request/") + sender + '/' + token;
    const QString file = m_folder + QStringLiteral("/Bildschirmfoto-%1.png").arg(count);
    {
        std::lock_guard lock(m_mutex);
        m_lastOptions = options;
        m_lastParentWindow = parentWindow;
        m_lastFile = file;
    }
    // requested is emitted before any answer is scheduled, so a listener sees the count while the
    // request is still open.
    emit requested(count);
    if (answer != Answer::Nothing) {
        // Picture and PictureOnItsOwnPath both get code 0 and have the image saved first, so the
        // file exists before its URI is signalled.
        const uint code = answer == Answer::Refused ? 1 : answer == Answer::Failed ? 2 : 0;
        if (code == 0)
            picture.save(file, "PNG");
        // After the reply, as a portal answers once the user has seen the screen.
        QTimer::singleShot(answerAfterMs.load(), this, [this, path, file, code] {
            QDBusMessage response = QDBusMessage::createSignal(
                path, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
            response << code
                     << QVariantMap{{QStringLiteral("uri"), QUrl::fromLocalFile(file).toString()}};
            m_bus.send(response);
        });
    }
    // With Nothing the path is still returned, but no Response ever follows.
    return QDBusObjectPath(path);
}
