// Starts a program and reports how long after the fork its tray icon was embedded in the tray
// host: the moment the X server reparents a window of the given WM_CLASS instance below the
// host's panel window. Event-driven, so the resolution is that of the X event round trip
// (well under a millisecond), not of a polling interval.
//
//   tray_embed_wait PANEL_WINDOW INSTANCE TIMEOUT_MS -- COMMAND [ARGS...]
//
// Prints "MILLISECONDS PID" once the icon is embedded, then stays as the program's parent:
// SIGTERM or SIGINT is passed on to the program and waited for. Exit status 2 when the program
// ends or the time-out passes without an icon.

#include <xcb/xcb.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

template <typename T> using XcbReply = std::unique_ptr<T, decltype(&std::free)>;

double nowMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

bool hasInstance(xcb_connection_t *c, xcb_window_t w, const std::string &instance) {
    XcbReply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(
            c, xcb_get_property(c, 0, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256), nullptr),
        &std::free);
    if (!reply)
        return false;
    const int length = xcb_get_property_value_length(reply.get());
    const auto *value = static_cast<const char *>(xcb_get_property_value(reply.get()));
    // WM_CLASS is "instance\0class\0".
    return length > 0 && strnlen(value, size_t(length)) == instance.size() &&
           std::memcmp(value, instance.data(), instance.size()) == 0;
}

// Watches w and everything below it for new children; true when one of them is the icon.
bool watchTree(xcb_connection_t *c, xcb_window_t w, const std::string &instance) {
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, w, XCB_CW_EVENT_MASK, &mask);
    // Children that arrived before the mask took effect are found here.
    XcbReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr),
                                          &std::free);
    if (!tree)
        return false;
    const xcb_window_t *children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        if (hasInstance(c, children[i], instance) || watchTree(c, children[i], instance))
            return true;
    }
    return false;
}

volatile sig_atomic_t g_stop = 0;
void onStop(int) {
    g_stop = 1;
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 6 || std::strcmp(argv[4], "--") != 0) {
        std::fprintf(stderr, "usage: %s PANEL_WINDOW INSTANCE TIMEOUT_MS -- COMMAND [ARGS...]\n",
                     argv[0]);
        return 64;
    }
    const auto panel = xcb_window_t(std::strtoul(argv[1], nullptr, 0));
    const std::string instance = argv[2];
    const double timeoutMs = std::atof(argv[3]);

    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "no X display\n");
        return 1;
    }
    if (watchTree(c, panel, instance)) {
        std::fprintf(stderr, "an icon of %s is already in the tray\n", instance.c_str());
        return 1;
    }
    xcb_flush(c);

    const double start = nowMs();
    const pid_t child = fork();
    if (child == 0) {
        execvp(argv[5], argv + 5);
        std::perror(argv[5]);
        _exit(127);
    }

    bool embedded = false;
    int status = 0;
    bool ended = false;
    pollfd pfd{xcb_get_file_descriptor(c), POLLIN, 0};
    while (!embedded) {
        const double left = timeoutMs - (nowMs() - start);
        ended = waitpid(child, &status, WNOHANG) == child;
        if (left <= 0 || ended)
            break;
        if (poll(&pfd, 1, int(left < 50 ? left + 1 : 50)) < 0) {
            std::perror("poll");
            break;
        }
        while (xcb_generic_event_t *event = xcb_poll_for_event(c)) {
            const uint8_t type = event->response_type & 0x7f;
            xcb_window_t w = XCB_NONE;
            if (type == XCB_REPARENT_NOTIFY)
                w = reinterpret_cast<xcb_reparent_notify_event_t *>(event)->window;
            else if (type == XCB_CREATE_NOTIFY)
                w = reinterpret_cast<xcb_create_notify_event_t *>(event)->window;
            std::free(event);
            if (w != XCB_NONE && !embedded)
                embedded = hasInstance(c, w, instance) || watchTree(c, w, instance);
        }
        xcb_flush(c);
    }
    const double elapsed = nowMs() - start;
    xcb_disconnect(c);
    if (!embedded) {
        if (ended && WIFSIGNALED(status))
            std::fprintf(stderr, "%s: no tray icon; it ended by signal %d after %.0f ms\n",
                         instance.c_str(), WTERMSIG(status), elapsed);
        else if (ended)
            std::fprintf(stderr, "%s: no tray icon; it ended with status %d after %.0f ms\n",
                         instance.c_str(), WEXITSTATUS(status), elapsed);
        else
            std::fprintf(stderr, "%s: no tray icon after %.0f ms\n", instance.c_str(), elapsed);
        if (!ended) {
            kill(child, SIGTERM);
            waitpid(child, nullptr, 0);
        }
        return 2;
    }
    std::printf("%.3f %d\n", elapsed, int(child));
    std::fflush(stdout);

    struct sigaction action {};
    action.sa_handler = onStop;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    while (!g_stop && waitpid(child, nullptr, 0) != child) {
    }
    if (g_stop) {
        kill(child, SIGTERM);
        waitpid(child, nullptr, 0);
    }
    return 0;
}
