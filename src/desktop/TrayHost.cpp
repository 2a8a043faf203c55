#include "TrayHost.h"

#include <QByteArray>
#include <QSocketNotifier>

#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <cstdlib>

namespace platform {
namespace {

struct FreeDeleter {
    void operator()(void *p) const { std::free(p); }
};
template <typename T> using XReply = std::unique_ptr<T, FreeDeleter>;

} // namespace

struct TrayHost::Connection {
    xcb_connection_t *c = nullptr;
    xcb_atom_t selection = XCB_NONE;
    std::uint8_t xfixesEvent = 0;
    std::unique_ptr<QSocketNotifier> notifier;

    ~Connection() {
        notifier.reset();
        xcb_disconnect(c);
    }

    bool trayOwned() const {
        XReply<xcb_get_selection_owner_reply_t> owner(
            xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr));
        return owner && owner->owner != XCB_NONE;
    }
};

TrayHost::TrayHost(QObject *parent) : QObject(parent) {
    int screen = 0;
    xcb_connection_t *c = xcb_connect(nullptr, &screen);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return;
    }
    m_x = std::make_unique<Connection>();
    m_x->c = c;
    const QByteArray name = "_NET_SYSTEM_TRAY_S" + QByteArray::number(screen);
    XReply<xcb_intern_atom_reply_t> atom(xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(name.size()), name.constData()),
        nullptr));
    const xcb_query_extension_reply_t *xfixes = xcb_get_extension_data(c, &xcb_xfixes_id);
    if (!atom || !xfixes || !xfixes->present) {
        m_x.reset();
        return;
    }
    m_x->selection = atom->atom;
    m_x->xfixesEvent = xfixes->first_event;
    XReply<xcb_xfixes_query_version_reply_t> version(xcb_xfixes_query_version_reply(
        c, xcb_xfixes_query_version(c, XCB_XFIXES_MAJOR_VERSION, XCB_XFIXES_MINOR_VERSION),
        nullptr));
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screen && screens.rem > 1; ++i)
        xcb_screen_next(&screens);
    xcb_xfixes_select_selection_input(c, screens.data->root, m_x->selection,
                                      XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
    m_present = m_x->trayOwned(); // asked after selecting: no change falls between
    m_x->notifier =
        std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(c), QSocketNotifier::Read);
    connect(m_x->notifier.get(), &QSocketNotifier::activated, this, &TrayHost::readEvents);
    readEvents();
}

TrayHost::~TrayHost() = default;

void TrayHost::readEvents() {
    if (xcb_connection_has_error(m_x->c)) {
        m_x->notifier->setEnabled(false); // the server is gone; nothing more will come
        return;
    }
    bool changed = false;
    while (XReply<xcb_generic_event_t> event{xcb_poll_for_event(m_x->c)})
        if ((event->response_type & 0x7f) == m_x->xfixesEvent + XCB_XFIXES_SELECTION_NOTIFY)
            changed = true;
    if (!changed)
        return;
    const bool present = m_x->trayOwned();
    if (present == m_present)
        return;
    m_present = present;
    emit presenceChanged(present);
}

} // namespace platform
