/*
 * Builds the portal's registry step as two D-Bus calls and runs them blocking: an introspection of
 * the portal object, then a Register call only when the XML names the registry interface.
 */
#include "PortalRegistry.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDebug>
#include <QVariantMap>

namespace platform {
namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kRegistry = QStringLiteral("org.freedesktop.host.portal.Registry");

} // namespace

QDBusMessage portalIntrospection() {
    return QDBusMessage::createMethodCall(kService, kPath,
                                          QStringLiteral("org.freedesktop.DBus.Introspectable"),
                                          QStringLiteral("Introspect"));
}

bool portalOffersRegistry(const QDBusMessage &introspection) {
    // An error reply or a reply without arguments counts as no registry; otherwise the first
    // argument, the introspection XML, is searched for the interface's opening tag.
    return introspection.type() == QDBusMessage::ReplyMessage &&
           !introspection.arguments().isEmpty() &&
           introspection.arguments().at(0).toString().contains(
               QStringLiteral("<interface name=\"%1\"").arg(kRegistry));
}

QDBusMessage portalRegistration() {
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kRegistry, QStringLiteral("Register"));
    // Register takes the application's id and an empty options map.
    call << QStringLiteral("quilma") << QVariantMap();
    return call;
}

void registerWithPortal(const QDBusConnection &bus, int timeoutMs) {
    QDBusConnection connection = bus;
    // Each blocking call may wait timeoutMs on its own, so this step can block for up to twice
    // that.
    if (!portalOffersRegistry(connection.call(portalIntrospection(), QDBus::Block, timeoutMs)))
        return;
    const QDBusMessage reply = connection.call(portalRegistration(), QDBus::Block, timeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage)
        qDebug().noquote() << "Das Desktop-Portal nimmt Quilmas Namen nicht an:"
                           << reply.errorMessage();
}

} // namespace platform
