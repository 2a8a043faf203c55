/*
 * Opens a private xcb connection and reads its events whenever Qt's socket notifier sees the
 * connection's descriptor become readable, handing each event to the handler. A failed connect
 * leaves the object unconnected and without a notifier, and readEvents then does nothing.
 */
#include "XcbEvents.h"

#include <QSocketNotifier>

namespace platform {

XcbEvents::XcbEvents(QObject *parent, int *screen) : QObject(parent) {
    // xcb_connect returns a connection object even on failure, and that object still has to be
    // disconnected.
    xcb_connection_t *c = xcb_connect(nullptr, screen);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return;
    }
    m_c = c;
    m_notifier =
        std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(c), QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &XcbEvents::readEvents);
}

XcbEvents::~XcbEvents() {
    // The notifier goes first so it stops watching the descriptor before xcb closes it.
    m_notifier.reset();
    if (m_c)
        xcb_disconnect(m_c);
}

xcb_window_t XcbEvents::rootOf(int screen) const {
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(m_c));
    // Stops at the last screen, so a number past the end gives the last root.
    for (int i = 0; i < screen && screens.rem > 1; ++i)
        xcb_screen_next(&screens);
    return screens.data->root;
}

void XcbEvents::readEvents() {
    if (!m_c)
        return;
    if (xcb_connection_has_error(m_c)) {
        m_notifier->setEnabled(false); // the server is gone; nothing more will come
        return;
    }
    while (XcbReply<xcb_generic_event_t> event{xcb_poll_for_event(m_c)})
        if (m_handler)
            m_handler(*event);
}

} // namespace platform
