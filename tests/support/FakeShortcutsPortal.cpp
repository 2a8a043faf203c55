/*
 * Fakes org.freedesktop.portal.Desktop as a virtual object, so one handler answers every interface
 * on the portal path. It covers introspection, the optional registry, reads of the shortcuts
 * interface's version property, Screenshot calls passed on to an attached FakePortal, and the
 * GlobalShortcuts methods CreateSession and BindShortcuts. Methods that open a request reply with
 * a request path and, 20 ms later, send Response on it through answerRequest. CreateSession's
 * handle is kept in session and reused by press, so press names a real session only after
 * CreateSession has run.
 */
#include "FakeShortcutsPortal.h"

#include "FakePortal.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QTimer>

namespace {
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");

// Drops the caller's leading colon and turns dots into underscores, the form that request and
// session paths use.
QString senderPart(const QDBusMessage &call) {
    QString sender = call.service().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    return sender;
}
} // namespace

FakeShortcutsPortal::FakeShortcutsPortal(const QDBusConnection &bus, bool offered)
    : m_bus(bus), m_offered(offered) {}

bool FakeShortcutsPortal::publish() {
    return m_bus.registerVirtualObject(kPath, this) &&
           m_bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop"));
}

QString FakeShortcutsPortal::introspect(const QString &) const {
    // Introspection lists only the registry interface, and only while registry is set; otherwise
    // it is empty.
    return registry ? QStringLiteral("<interface name=\"org.freedesktop.host.portal.Registry\">"
                                     "<method name=\"Register\"><arg type=\"s\" direction=\"in\"/>"
                                     "<arg type=\"a{sv}\" direction=\"in\"/></method></interface>")
                    : QString();
}

void FakeShortcutsPortal::press(const QString &id) {
    QDBusMessage activated =
        QDBusMessage::createSignal(kPath, kInterface, QStringLiteral("Activated"));
    // Activated carries the session path, the shortcut id, a fixed timestamp and empty options.
    activated << QVariant::fromValue(QDBusObjectPath(session)) << id << qulonglong(1234)
              << QVariantMap();
    m_bus.send(activated);
}

// Replies with the request's path, then answers on it, as a portal does once the user
// has decided.
QString FakeShortcutsPortal::answerRequest(const QDBusMessage &call, const QString &token,
                                           uint code, const QVariantMap &results) {
    const QString path = kPath + QStringLiteral("/request/") + senderPart(call) + '/' + token;
    // The reply goes out at once and the signal only on a timer, so the caller holds the path
    // before the Response arrives.
    m_bus.send(call.createReply(QVariant::fromValue(QDBusObjectPath(path))));
    QTimer::singleShot(20, this, [this, path, code, results] {
        QDBusMessage response = QDBusMessage::createSignal(
            path, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
        response << code << results;
        m_bus.send(response);
    });
    return path;
}

bool FakeShortcutsPortal::handleMessage(const QDBusMessage &message, const QDBusConnection &) {
    const QList<QVariant> args = message.arguments();
    if (message.interface() == QLatin1String("org.freedesktop.DBus.Introspectable")) {
        // Introspection is answered before calls is appended, so calls never lists it.
        m_bus.send(message.createReply(QStringLiteral("<node>%1</node>").arg(introspect(kPath))));
        return true;
    }
    calls << message.member();
    // Register is handled only while registry is set; otherwise it falls through to the
    // unknown-interface error below.
    if (registry && message.interface() == QLatin1String("org.freedesktop.host.portal.Registry") &&
        message.member() == QLatin1String("Register")) {
        registered << args.value(0).toString();
        m_bus.send(message.createReply());
        return true;
    }
    if (message.interface() == QLatin1String("org.freedesktop.DBus.Properties") &&
        message.member() == QLatin1String("Get")) {
        // Only the shortcuts interface's version, and only when offered, returns 1. Any other
        // property, or any property when not offered, gets an UnknownProperty error.
        if (m_offered && args.value(0).toString() == kInterface &&
            args.value(1).toString() == QLatin1String("version"))
            m_bus.send(message.createReply(QVariant::fromValue(QDBusVariant(uint(1)))));
        else
            m_bus.send(message.createErrorReply(QDBusError::UnknownProperty, "no such property"));
        return true;
    }
    // The reply carrying the request path is sent from here, while FakePortal::Screenshot returns
    // the path and schedules the Response.
    if (screenshots && message.interface() == QLatin1String("org.freedesktop.portal.Screenshot") &&
        message.member() == QLatin1String("Screenshot")) {
        const QDBusObjectPath request = screenshots->Screenshot(
            args.value(0).toString(), qdbus_cast<QVariantMap>(args.value(1)), message);
        m_bus.send(message.createReply(QVariant::fromValue(request)));
        return true;
    }
    // Anything not handled above that is not a GlobalShortcuts call, and any call at all when not
    // offered, gets UnknownInterface.
    if (!m_offered || message.interface() != kInterface) {
        m_bus.send(message.createErrorReply(QDBusError::UnknownInterface, "no such interface"));
        return true;
    }
    if (message.member() == QLatin1String("CreateSession")) {
        const QVariantMap options = qdbus_cast<QVariantMap>(args.value(0));
        // The session path joins the caller part and the caller's session_handle_token. Each
        // CreateSession replaces the previous session.
        session = kPath + QStringLiteral("/session/") + senderPart(message) + '/' +
                  options.value(QStringLiteral("session_handle_token")).toString();
        answerRequest(message, options.value(QStringLiteral("handle_token")).toString(), 0,
                      {{QStringLiteral("session_handle"), session}});
        return true;
    }
    if (message.member() == QLatin1String("BindShortcuts")) {
        // Argument 0 is the session path, argument 1 the array of id and properties structures,
        // and argument 3 the options that hold handle_token.
        boundSession = qvariant_cast<QDBusObjectPath>(args.value(0)).path();
        const QDBusArgument list = args.value(1).value<QDBusArgument>();
        list.beginArray();
        while (!list.atEnd()) {
            QString id;
            QVariantMap properties;
            list.beginStructure();
            list >> id >> properties;
            list.endStructure();
            // Binding an id again replaces its earlier properties; ids from earlier calls stay in
            // bound.
            bound.insert(id, properties);
            emit shortcutBound(id,
                               properties.value(QStringLiteral("preferred_trigger")).toString());
        }
        list.endArray();
        const QVariantMap options = qdbus_cast<QVariantMap>(args.value(3));
        // With refuseBinding the answer is code 1, yet the shortcuts have already been recorded
        // and announced.
        answerRequest(message, options.value(QStringLiteral("handle_token")).toString(),
                      refuseBinding ? 1 : 0, {});
        return true;
    }
    // Any other GlobalShortcuts method gets UnknownMethod. Every message returns true, as handled.
    m_bus.send(message.createErrorReply(QDBusError::UnknownMethod, "no such method"));
    return true;
}
