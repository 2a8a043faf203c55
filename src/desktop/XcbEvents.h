#pragma once

// A connection of its own to the X server whose events are read as they come, for watchers
// that need nothing from the toolkit's connection.

#include <QObject>

#include <xcb/xcb.h>

#include <cstdlib>
#include <functional>
#include <memory>

class QSocketNotifier;

namespace platform {

// What xcb returns to be freed with free().
struct XcbFree {
    void operator()(void *p) const { std::free(p); }
};
template <typename T> using XcbReply = std::unique_ptr<T, XcbFree>;

class XcbEvents : public QObject {
public:
    using Handler = std::function<void(const xcb_generic_event_t &)>;

    // Connects to $DISPLAY; `screen` receives the default screen's number.
    explicit XcbEvents(QObject *parent = nullptr, int *screen = nullptr);
    ~XcbEvents() override;

    bool isConnected() const { return m_c != nullptr; }
    xcb_connection_t *connection() const { return m_c; }
    xcb_window_t rootOf(int screen) const;

    // Called with each event, from the event loop once set.
    void setHandler(Handler handler) { m_handler = std::move(handler); }
    // Hands on what is already queued, e.g. what came while replies were awaited.
    void readEvents();

private:
    xcb_connection_t *m_c = nullptr;
    std::unique_ptr<QSocketNotifier> m_notifier;
    Handler m_handler;
};

} // namespace platform
