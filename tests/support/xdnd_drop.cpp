// Drops files on the window under a point of the screen, as a file manager does it through
// the XDND protocol: xdotool can move and click, but it cannot drag data between programs.
//
//   xdnd_drop X Y FILE...   (X, Y on the root window; FILE made absolute)
//
// Exit status: 0 when the target accepted the drop and said it was done, 1 otherwise,
// 2 on wrong arguments. Every wait is bounded, so a target that does not answer fails.

#include <xcb/xcb.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// Announced in the source's XdndAware property and in the top byte of XdndEnter's second word.
constexpr std::uint32_t XdndVersion = 5;
// Bounds each wait: for the timestamp, for XdndStatus, and again for XdndFinished after the drop.
constexpr auto AnswerTime = std::chrono::seconds(10);

struct Free {
    void operator()(void *p) const { std::free(p); }
};
// xcb hands out replies and events that the caller releases with free, which Free does when the
// pointer goes.
template <typename T> using Reply = std::unique_ptr<T, Free>;

// Shared by every helper below; main connects it before any of them is called.
xcb_connection_t *x = nullptr;

xcb_atom_t atom(const char *name) {
    Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        x, xcb_intern_atom(x, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr));
    // A failed request gives XCB_ATOM_NONE instead of reading through a null reply.
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

bool hasProperty(xcb_window_t window, xcb_atom_t property) {
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        x, xcb_get_property(x, 0, window, property, XCB_ATOM_ANY, 0, 1), nullptr));
    // Asks for at most one word of any type. A missing property comes back with type NONE, so this
    // checks only that it exists.
    return reply && reply->type != XCB_ATOM_NONE;
}

// The innermost window at the root point that says it takes XDND drops.
xcb_window_t dropTarget(xcb_window_t root, int px, int py, xcb_atom_t aware) {
    xcb_window_t found = XCB_WINDOW_NONE;
    xcb_window_t window = root;
    // Descends from the root through the child under the point at each level, keeping the deepest
    // aware window. It stops when there is no child or the request fails.
    while (window != XCB_WINDOW_NONE) {
        // The root itself is never chosen, even if it is marked aware.
        if (window != root && hasProperty(window, aware))
            found = window;
        Reply<xcb_translate_coordinates_reply_t> at(xcb_translate_coordinates_reply(
            x,
            xcb_translate_coordinates(x, root, window, static_cast<std::int16_t>(px),
                                      static_cast<std::int16_t>(py)),
            nullptr));
        if (!at)
            break;
        window = at->child;
    }
    return found;
}

// Builds a 32-bit client message. Words not given stay zero from the value initialisation; every
// call here passes five.
void send(xcb_window_t target, xcb_atom_t type, std::initializer_list<std::uint32_t> data) {
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = target;
    event.type = type;
    std::size_t i = 0;
    for (std::uint32_t value : data)
        event.data.data32[i++] = value;
    // With an empty event mask, the event goes to the client that created the target window. The
    // flush sends it at once, since the caller polls for the answer next.
    xcb_send_event(x, 0, target, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&event));
    xcb_flush(x);
}

// The next event, or nothing once the deadline has passed.
std::optional<Reply<xcb_generic_event_t>> nextEvent(std::chrono::steady_clock::time_point until) {
    // Polls every 5 ms instead of blocking, so the deadline is checked between polls. A broken
    // connection ends the wait at once.
    while (std::chrono::steady_clock::now() < until) {
        if (xcb_connection_has_error(x))
            return std::nullopt;
        if (xcb_generic_event_t *event = xcb_poll_for_event(x))
            return Reply<xcb_generic_event_t>(event);
        struct timespec pause {
            0, 5'000'000
        };
        nanosleep(&pause, nullptr);
    }
    return std::nullopt;
}

std::string fileUri(const std::string &path) {
    static const char *hex = "0123456789ABCDEF";
    std::string uri = "file://";
    for (unsigned char c : std::filesystem::absolute(path).lexically_normal().string()) {
        if (std::isalnum(c) || std::strchr("/-._~", c))
            uri += static_cast<char>(c);
        else
            uri += {'%', hex[c >> 4], hex[c & 15]};
    }
    return uri;
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s X Y FILE...\n", argv[0]);
        return 2;
    }
    // atoi gives 0 for text that is not a number, so a bad coordinate becomes 0 rather than an
    // error.
    const int px = std::atoi(argv[1]);
    const int py = std::atoi(argv[2]);
    std::string uriList;
    for (int i = 3; i < argc; ++i)
        uriList += fileUri(argv[i]) + "\r\n";

    int screenNumber = 0;
    x = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(x)) {
        std::fprintf(stderr, "xdnd_drop: no X display\n");
        return 1;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(x));
    // Steps to the screen that the display name chose, so that root is that screen's root window.
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&screens);
    const xcb_window_t root = screens.data->root;

    const xcb_atom_t aware = atom("XdndAware"), enter = atom("XdndEnter"),
                     position = atom("XdndPosition"), status = atom("XdndStatus"),
                     drop = atom("XdndDrop"), leave = atom("XdndLeave"),
                     finished = atom("XdndFinished"), selection = atom("XdndSelection"),
                     copy = atom("XdndActionCopy"), uriType = atom("text/uri-list");

    // The source: an unmapped window that owns the drag's selection.
    const xcb_window_t source = xcb_generate_id(x);
    // Property-change events let the source learn a server timestamp from its own XdndAware
    // change.
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(x, XCB_COPY_FROM_PARENT, source, root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
    // Marks the source aware. The change also produces the PropertyNotify awaited below.
    xcb_change_property(x, XCB_PROP_MODE_REPLACE, source, aware, XCB_ATOM_ATOM, 32, 1,
                        &XdndVersion);
    xcb_flush(x);

    // A server time for the selection, from the property change just made.
    auto deadline = std::chrono::steady_clock::now() + AnswerTime;
    xcb_timestamp_t now = XCB_CURRENT_TIME;
    // If no PropertyNotify comes before the deadline, now stays CURRENT_TIME and the selection is
    // claimed with it.
    while (now == XCB_CURRENT_TIME) {
        auto event = nextEvent(deadline);
        if (!event)
            break;
        // The top bit of response_type marks events sent by another client; masking it treats both
        // kinds alike.
        if (((*event)->response_type & 0x7f) == XCB_PROPERTY_NOTIFY)
            now = reinterpret_cast<xcb_property_notify_event_t *>(event->get())->time;
    }
    // The target fetches the files by converting XdndSelection, so the source must own it before
    // the drag starts.
    xcb_set_selection_owner(x, source, selection, now);

    const xcb_window_t target = dropTarget(root, px, py, aware);
    if (target == XCB_WINDOW_NONE) {
        std::fprintf(stderr, "xdnd_drop: no window at %d,%d takes drops\n", px, py);
        return 1;
    }
    // The second word holds the version in its top byte. Bit 0 stays clear because the single
    // type, text/uri-list, fits in the three type words.
    send(target, enter, {source, XdndVersion << 24, uriType, XCB_ATOM_NONE, XCB_ATOM_NONE});
    send(target, position,
         {source, 0, static_cast<std::uint32_t>(px) << 16 | static_cast<std::uint32_t>(py), now,
          copy});

    // First XdndStatus is awaited, then, after the drop, XdndFinished; client messages of the
    // wrong kind for the stage are ignored.
    enum { WaitStatus, WaitFinish } stage = WaitStatus;
    deadline = std::chrono::steady_clock::now() + AnswerTime;
    while (auto event = nextEvent(deadline)) {
        const auto kind = (*event)->response_type & 0x7f;
        // Selection requests are answered in either stage, whenever the target asks for the data.
        if (kind == XCB_SELECTION_REQUEST) {
            auto *request = reinterpret_cast<xcb_selection_request_event_t *>(event->get());
            xcb_selection_notify_event_t answer{};
            answer.response_type = XCB_SELECTION_NOTIFY;
            answer.time = request->time;
            answer.requestor = request->requestor;
            answer.selection = request->selection;
            answer.target = request->target;
            answer.property = XCB_ATOM_NONE;
            // Only the drag's selection asked for as text/uri-list gets data; any other request is
            // answered with property NONE, a refusal.
            if (request->selection == selection && request->target == uriType) {
                const xcb_atom_t property =
                    request->property != XCB_ATOM_NONE ? request->property : request->target;
                xcb_change_property(x, XCB_PROP_MODE_REPLACE, request->requestor, property, uriType,
                                    8, static_cast<std::uint32_t>(uriList.size()), uriList.data());
                answer.property = property;
            }
            xcb_send_event(x, 0, request->requestor, XCB_EVENT_MASK_NO_EVENT,
                           reinterpret_cast<const char *>(&answer));
            xcb_flush(x);
            continue;
        }
        if (kind != XCB_CLIENT_MESSAGE)
            continue;
        auto *message = reinterpret_cast<xcb_client_message_event_t *>(event->get());
        if (stage == WaitStatus && message->type == status) {
            // Bit 0 of the status's second word says the target would accept. On refusal,
            // XdndLeave ends the drag before exiting.
            if (!(message->data.data32[1] & 1)) {
                send(target, leave, {source, 0, 0, 0, 0});
                std::fprintf(stderr, "xdnd_drop: the window refused the files\n");
                return 1;
            }
            // The drop carries the same timestamp the selection was claimed with.
            send(target, drop, {source, 0, now, 0, 0});
            stage = WaitFinish;
            // A fresh deadline gives the target the full answer time for fetching the data.
            deadline = std::chrono::steady_clock::now() + AnswerTime;
        } else if (stage == WaitFinish && message->type == finished) {
            // Version 5: bit 0 of the second word says whether the drop was taken.
            const bool taken = message->data.data32[1] & 1;
            if (!taken)
                std::fprintf(stderr, "xdnd_drop: the window did not take the drop\n");
            xcb_disconnect(x);
            return taken ? 0 : 1;
        }
    }
    // Reached when a wait runs out or the connection fails; the stage names the answer that never
    // came.
    std::fprintf(stderr, "xdnd_drop: no answer from the window (%s)\n",
                 stage == WaitStatus ? "status" : "finished");
    return 1;
}
