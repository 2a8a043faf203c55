/*
 * Drives the GlobalShortcuts portal as a chain of asynchronous D-Bus calls, each started from the
 * finished handler of the one before: introspection and, where offered, registration; a version
 * read that decides whether the portal exists; CreateSession; then BindShortcuts. What start
 * stores is read later, when the bind request is built and when activations are filtered;
 * m_session is set by the session's response. Call watchers are children of this object and are
 * deleted after their answer.
 */
#include "PortalShortcut.h"
#include "PortalRegistry.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace platform {
namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
const QString kRequest = QStringLiteral("org.freedesktop.portal.Request");

// One entry of BindShortcuts' a(sa{sv}).
struct ShortcutEntry {
    QString id;
    QVariantMap properties;
};

// With the matching operator>>, this lets qDBusRegisterMetaType marshal QList<ShortcutEntry> as
// a(sa{sv}): each entry a structure of a string and a dictionary.
QDBusArgument &operator<<(QDBusArgument &argument, const ShortcutEntry &entry) {
    argument.beginStructure();
    argument << entry.id << entry.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, ShortcutEntry &entry) {
    argument.beginStructure();
    argument >> entry.id >> entry.properties;
    argument.endStructure();
    return argument;
}

} // namespace

PortalShortcut::PortalShortcut(QObject *parent, const QString &busName)
    : QObject(parent),
      m_bus(std::make_unique<QDBusConnection>(busName.isEmpty() ? QDBusConnection::sessionBus()
                                                                : QDBusConnection(busName))) {}

PortalShortcut::~PortalShortcut() = default;

QString PortalShortcut::requestPath(const QString &token) const {
    // The portal names requests after the caller's unique bus name, ":1.42" → "1_42".
    QString sender = m_bus->baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    return kPath + QStringLiteral("/request/") + sender + QLatin1Char('/') + token;
}

void PortalShortcut::start(const QString &id, const QString &description,
                           const QString &preferredTrigger) {
    m_id = id;
    m_description = description;
    m_trigger = preferredTrigger;
    // The registry, where the portal keeps one, comes before anything else is asked.
    auto *introspection =
        new QDBusPendingCallWatcher(m_bus->asyncCall(portalIntrospection()), this);
    connect(introspection, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher *w) {
                w->deleteLater();
                // A failed introspection also lands here, so the chain goes on without
                // registering.
                if (!portalOffersRegistry(w->reply())) {
                    queryVersion();
                    return;
                }
                // A refusal changes nothing: the shortcut is asked for all the same.
                auto *registration =
                    new QDBusPendingCallWatcher(m_bus->asyncCall(portalRegistration()), this);
                connect(registration, &QDBusPendingCallWatcher::finished, this,
                        [this](QDBusPendingCallWatcher *r) {
                            r->deleteLater();
                            queryVersion();
                        });
            });
}

void PortalShortcut::queryVersion() {
    // Only a portal that offers the interface has its version.
    QDBusMessage version = QDBusMessage::createMethodCall(
        kService, kPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    version << kInterface << QStringLiteral("version");
    auto *watcher = new QDBusPendingCallWatcher(m_bus->asyncCall(version), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        // Only whether the read fails matters; the version itself is not looked at.
        if (w->isError())
            emit unavailable();
        else
            createSession();
    });
}

// Listening on the request's path before asking: the answer may come before the call returns.
void PortalShortcut::ask(const QString &method, const QList<QVariant> &arguments,
                         const QString &token, const char *responseSlot) {
    // The slot is named by its string signature, so it must take Response's arguments, a code and
    // a results map.
    m_bus->connect(kService, requestPath(token), kRequest, QStringLiteral("Response"), this,
                   responseSlot);
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
    call.setArguments(arguments);
    auto *watcher = new QDBusPendingCallWatcher(m_bus->asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        // An error here means the call itself failed; a request that is made but turned down
        // answers through Response with a nonzero code.
        if (w->isError())
            emit refused();
    });
}

void PortalShortcut::createSession() {
    // Activated is subscribed before the session exists so no activation is missed; onActivated
    // drops those of other sessions or ids.
    m_bus->connect(kService, kPath, kInterface, QStringLiteral("Activated"), this,
                   SLOT(onActivated(QDBusMessage)));
    // handle_token fixes the request path ask listens on; session_handle_token names the session
    // object.
    ask(QStringLiteral("CreateSession"),
        {QVariantMap{{QStringLiteral("handle_token"), QStringLiteral("quilma_session")},
                     {QStringLiteral("session_handle_token"), QStringLiteral("quilma")}}},
        QStringLiteral("quilma_session"), SLOT(onSessionResponse(uint, QVariantMap)));
}

void PortalShortcut::onSessionResponse(uint code, const QVariantMap &results) {
    const QVariant handle = results.value(QStringLiteral("session_handle"));
    // The handle may arrive as an object path or as a plain string; both give the path text.
    m_session = handle.canConvert<QDBusObjectPath>() ? handle.value<QDBusObjectPath>().path()
                                                     : handle.toString();
    // Code 0 is success; any other code, or a success without a handle, counts as refused.
    if (code != 0 || m_session.isEmpty()) {
        emit refused();
        return;
    }
    // The types must be registered before a QVariant holding them is marshalled into the
    // BindShortcuts call.
    qDBusRegisterMetaType<ShortcutEntry>();
    qDBusRegisterMetaType<QList<ShortcutEntry>>();
    const QList<ShortcutEntry> shortcuts{{m_id,
                                          {{QStringLiteral("description"), m_description},
                                           {QStringLiteral("preferred_trigger"), m_trigger}}}};
    // Arguments: the session as an object path, the one entry, an empty parent-window string, and
    // options whose handle_token gives the request path.
    ask(QStringLiteral("BindShortcuts"),
        {QVariant::fromValue(QDBusObjectPath(m_session)), QVariant::fromValue(shortcuts), QString(),
         QVariantMap{{QStringLiteral("handle_token"), QStringLiteral("quilma_bind")}}},
        QStringLiteral("quilma_bind"), SLOT(onBindResponse(uint, QVariantMap)));
}

// The results, such as the trigger the desktop chose, are not read.
void PortalShortcut::onBindResponse(uint code, const QVariantMap &) {
    if (code == 0)
        emit bound();
    else
        emit refused();
}

// Read by hand: the session's handle comes as an object path.
void PortalShortcut::onActivated(const QDBusMessage &message) {
    const QList<QVariant> args = message.arguments();
    // Fewer than two arguments drop the signal; beyond the session handle and the shortcut id, the
    // rest are ignored.
    if (args.size() >= 2 && qvariant_cast<QDBusObjectPath>(args.at(0)).path() == m_session &&
        args.at(1).toString() == m_id)
        emit activated();
}

} // namespace platform
