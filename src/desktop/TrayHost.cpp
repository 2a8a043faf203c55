/*
 * Tracks whether any system tray can take the icon by combining two sources. One is the owner of
 * the X tray selection, watched on a separate XcbEvents connection through XFixes selection
 * events. The other is the StatusNotifierWatcher's IsStatusNotifierHostRegistered property, read
 * asynchronously over D-Bus. Each source keeps its own flag, and update ORs them and emits
 * presenceChanged only when the result differs from the last one. After the constructor, changes
 * arrive through the X handler, the watcher's host signals and owner changes of its bus name.
 */
#include "TrayHost.h"

#include "XcbEvents.h"

#include <QByteArray>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>

#include <xcb/xfixes.h>

namespace platform {

namespace {
const QString kWatcher = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString kWatcherPath = QStringLiteral("/StatusNotifierWatcher");

// An empty name selects the session bus, which is the constructor's default; otherwise the
// connection already opened under that name is used.
QDBusConnection busOf(const QString &name) {
    return name.isEmpty() ? QDBusConnection::sessionBus() : QDBusConnection(name);
}
} // namespace

TrayHost::TrayHost(QObject *parent, const QString &busName) : QObject(parent), m_busName(busName) {
    watchX();
    watchNotifierHosts(busName);
    // Only the X answer is known here; the D-Bus reply comes later and reaches m_present through
    // update, which emits the change.
    m_present = m_xTray;
}

void TrayHost::watchX() {
    int screen = 0;
    // The screen number reported by the connection picks the selection name, e.g.
    // _NET_SYSTEM_TRAY_S0 for screen 0. Without an X server m_x stays null and only D-Bus counts.
    auto x = std::make_unique<XcbEvents>(nullptr, &screen);
    if (!x->isConnected())
        return;
    xcb_connection_t *c = x->connection();
    const QByteArray name = "_NET_SYSTEM_TRAY_S" + QByteArray::number(screen);
    XcbReply<xcb_intern_atom_reply_t> atom(xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(name.size()), name.constData()),
        nullptr));
    const xcb_query_extension_reply_t *xfixes = xcb_get_extension_data(c, &xcb_xfixes_id);
    if (!atom || !xfixes || !xfixes->present)
        return;
    m_selection = atom->atom;
    // Extension events are numbered from the extension's first event, so the handler compares
    // against this offset.
    const std::uint8_t selectionNotify = xfixes->first_event + XCB_XFIXES_SELECTION_NOTIFY;
    // XFixes requires a version query before its other requests; the reply only has to arrive, and
    // its contents are not read.
    XcbReply<xcb_xfixes_query_version_reply_t> version(xcb_xfixes_query_version_reply(
        c, xcb_xfixes_query_version(c, XCB_XFIXES_MAJOR_VERSION, XCB_XFIXES_MINOR_VERSION),
        nullptr));
    xcb_xfixes_select_selection_input(c, x->rootOf(screen), m_selection,
                                      XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
    // Kept only once every check above has passed, so trayOwned and the handler always have a
    // connection.
    m_x = std::move(x);
    m_xTray = trayOwned(); // asked after selecting: no change falls between
    m_x->setHandler([this, selectionNotify](const xcb_generic_event_t &event) {
        // The top bit marks events sent by other clients; masking it lets those count as well.
        if ((event.response_type & 0x7f) != selectionNotify)
            return;
        m_xTray = trayOwned();
        update();
    });
    // Drains what is already queued; the socket notifier only reports new data on the socket.
    m_x->readEvents();
}

// The watcher's signals and its coming and going say when to ask it again.
void TrayHost::watchNotifierHosts(const QString &busName) {
    QDBusConnection bus = busOf(busName);
    if (!bus.isConnected())
        return;
    // Owner changes cover a watcher that starts late, restarts or quits, and each one triggers a
    // fresh question.
    auto *service =
        new QDBusServiceWatcher(kWatcher, bus, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(service, &QDBusServiceWatcher::serviceOwnerChanged, this, &TrayHost::askNotifierHost);
    for (const char *change : {"StatusNotifierHostRegistered", "StatusNotifierHostUnregistered"})
        bus.connect(kWatcher, kWatcherPath, kWatcher, QString::fromLatin1(change), this,
                    SLOT(askNotifierHost()));
    askNotifierHost();
}

void TrayHost::askNotifierHost() {
    QDBusMessage get = QDBusMessage::createMethodCall(
        kWatcher, kWatcherPath, QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("Get"));
    get << kWatcher << QStringLiteral("IsStatusNotifierHostRegistered");
    // Each call makes its own watcher, which is freed after its reply; the flag keeps the reply
    // that finished last.
    auto *watcher = new QDBusPendingCallWatcher(busOf(m_busName).asyncCall(get), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *w;
        // An error, such as no watcher on the bus, counts as no host.
        m_notifierHost = !reply.isError() && reply.value().variant().toBool();
        update();
    });
}

void TrayHost::update() {
    const bool present = m_xTray || m_notifierHost;
    if (present == m_present)
        return;
    m_present = present;
    emit presenceChanged(present);
}

TrayHost::~TrayHost() = default;

// A selection owner other than XCB_NONE means some tray holds the selection.
bool TrayHost::trayOwned() const {
    xcb_connection_t *c = m_x->connection();
    XcbReply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, m_selection), nullptr));
    return owner && owner->owner != XCB_NONE;
}

} // namespace platform
