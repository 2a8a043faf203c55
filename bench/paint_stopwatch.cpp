// Starts a program and times, from the X server's own events, when its window is mapped and
// when it is first drawn into. No polling: every window on the display is watched for
// structure changes (SubstructureNotify from the root down, new windows included as they
// come) and carries a DAMAGE object that reports the first drawing into it.
//
//   paint_stopwatch --fullscreen INSTANCE TIMEOUT_MS -- COMMAND [ARGS...]
//   paint_stopwatch --tray INSTANCE TIMEOUT_MS -- COMMAND [ARGS...]
//
// --fullscreen: the target is a window of WM_CLASS instance INSTANCE as large as the screen
//               (a capture overlay); "shown" is its MapNotify.
// --tray:       the target is a window of WM_CLASS instance INSTANCE reparented below another
//               window than the root (the icon embedded in the tray); "shown" is the later of
//               the embedding and its MapNotify.
// The clock starts in the child just before exec. Prints "SHOWN_MS PAINTED_MS PID" once the
// target is drawn into, then stays as the program's parent: SIGTERM or SIGINT is passed on to
// it and waited for. Exit status 2 when the program ends or the time-out passes first.

#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>

namespace {

template <typename T> using XcbReply = std::unique_ptr<T, decltype(&std::free)>;

double nowMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

volatile sig_atomic_t g_stop = 0;
void onStop(int) {
    g_stop = 1;
}

struct Watched {
    xcb_damage_damage_t damage = 0;
    bool shown = false;
};

class Stopwatch {
public:
    Stopwatch(xcb_connection_t *c, bool tray, std::string instance)
        : m_c(c), m_tray(tray), m_instance(std::move(instance)) {
        xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        m_root = screen->root;
        m_width = screen->width_in_pixels;
        m_height = screen->height_in_pixels;
        const xcb_query_extension_reply_t *damage = xcb_get_extension_data(c, &xcb_damage_id);
        if (!damage || !damage->present) {
            std::fprintf(stderr, "the X server has no DAMAGE extension\n");
            std::exit(1);
        }
        m_damageEvent = damage->first_event + XCB_DAMAGE_NOTIFY;
        XcbReply<xcb_damage_query_version_reply_t> version(
            xcb_damage_query_version_reply(c, xcb_damage_query_version(c, 1, 1), nullptr),
            &std::free);
        watchTree(m_root);
        xcb_flush(c);
    }

    // One event; true once the target is painted.
    bool handle(const xcb_generic_event_t *event, double now) {
        const uint8_t type = event->response_type & 0x7f;
        if (type == XCB_CREATE_NOTIFY) {
            watchTree(reinterpret_cast<const xcb_create_notify_event_t *>(event)->window);
        } else if (type == XCB_REPARENT_NOTIFY) {
            const auto *e = reinterpret_cast<const xcb_reparent_notify_event_t *>(event);
            watchTree(e->window);
            if (m_tray && e->parent != m_root && isTarget(e->window)) {
                m_target = e->window;
                m_embedded = now;
                if (isViewable(e->window))
                    m_shown = now;
            }
        } else if (type == XCB_MAP_NOTIFY) {
            const auto *e = reinterpret_cast<const xcb_map_notify_event_t *>(event);
            if (m_tray ? e->window == m_target && m_embedded > 0
                       : m_target == XCB_NONE && isTarget(e->window))
                m_target = e->window, m_shown = now;
        } else if (type == XCB_DESTROY_NOTIFY) {
            m_watched.erase(reinterpret_cast<const xcb_destroy_notify_event_t *>(event)->window);
        } else if (type == m_damageEvent) {
            const auto *e = reinterpret_cast<const xcb_damage_notify_event_t *>(event);
            if (m_shown > 0 && e->drawable == m_target) {
                m_painted = now;
                return true;
            }
            // Drawing elsewhere (or before the target showed) is taken as seen.
            xcb_damage_subtract(m_c, e->damage, XCB_NONE, XCB_NONE);
        }
        return false;
    }

    double shown() const { return m_shown; }
    double painted() const { return m_painted; }

private:
    // Watches w and everything below it; windows that exist before are taken as they stand.
    void watchTree(xcb_window_t w) {
        if (m_watched.count(w))
            return;
        Watched &entry = m_watched[w];
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_c, w, XCB_CW_EVENT_MASK, &mask);
        if (w != m_root) {
            entry.damage = xcb_generate_id(m_c);
            xcb_damage_create(m_c, entry.damage, w, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
        }
        // Children made before the mask took effect are found here.
        XcbReply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(m_c, xcb_query_tree(m_c, w), nullptr), &std::free);
        if (!tree)
            return;
        const xcb_window_t *children = xcb_query_tree_children(tree.get());
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i)
            watchTree(children[i]);
    }

    bool isViewable(xcb_window_t w) {
        XcbReply<xcb_get_window_attributes_reply_t> a(
            xcb_get_window_attributes_reply(m_c, xcb_get_window_attributes(m_c, w), nullptr),
            &std::free);
        return a && a->map_state == XCB_MAP_STATE_VIEWABLE;
    }

    bool isTarget(xcb_window_t w) {
        XcbReply<xcb_get_property_reply_t> reply(
            xcb_get_property_reply(
                m_c, xcb_get_property(m_c, 0, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256),
                nullptr),
            &std::free);
        if (!reply)
            return false;
        const int length = xcb_get_property_value_length(reply.get());
        const auto *value = static_cast<const char *>(xcb_get_property_value(reply.get()));
        // WM_CLASS is "instance\0class\0".
        if (length <= 0 || strnlen(value, size_t(length)) != m_instance.size() ||
            std::memcmp(value, m_instance.data(), m_instance.size()) != 0)
            return false;
        if (m_tray)
            return true;
        XcbReply<xcb_get_geometry_reply_t> geometry(
            xcb_get_geometry_reply(m_c, xcb_get_geometry(m_c, w), nullptr), &std::free);
        return geometry && geometry->width == m_width && geometry->height == m_height;
    }

    xcb_connection_t *m_c;
    bool m_tray;
    std::string m_instance;
    xcb_window_t m_root = XCB_NONE;
    uint16_t m_width = 0, m_height = 0;
    uint8_t m_damageEvent = 0;
    std::map<xcb_window_t, Watched> m_watched;
    xcb_window_t m_target = XCB_NONE;
    double m_embedded = 0, m_shown = 0, m_painted = 0;
};

} // namespace

int main(int argc, char **argv) {
    const bool usage =
        argc < 6 || std::strcmp(argv[4], "--") != 0 ||
        (std::strcmp(argv[1], "--fullscreen") != 0 && std::strcmp(argv[1], "--tray") != 0);
    if (usage) {
        std::fprintf(stderr,
                     "usage: %s --fullscreen|--tray INSTANCE TIMEOUT_MS -- COMMAND [ARGS...]\n",
                     argv[0]);
        return 64;
    }
    const bool tray = std::strcmp(argv[1], "--tray") == 0;
    const double timeoutMs = std::atof(argv[3]);

    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "no X display\n");
        return 1;
    }
    Stopwatch watch(c, tray, argv[2]);

    // The child sends the time it took just before exec.
    int clock[2];
    if (pipe2(clock, O_CLOEXEC) != 0) {
        std::perror("pipe2");
        return 1;
    }
    const pid_t child = fork();
    if (child == 0) {
        const double start = nowMs();
        if (write(clock[1], &start, sizeof start) != sizeof start)
            _exit(126);
        execvp(argv[5], argv + 5);
        std::perror(argv[5]);
        _exit(127);
    }
    close(clock[1]);
    double start = 0;
    if (read(clock[0], &start, sizeof start) != sizeof start) {
        std::fprintf(stderr, "%s did not start\n", argv[5]);
        return 1;
    }
    close(clock[0]);

    bool painted = false;
    int status = 0;
    bool ended = false;
    pollfd pfd{xcb_get_file_descriptor(c), POLLIN, 0};
    while (!painted) {
        // A client command ends after handing on its request: that is no failure.
        if (!ended && waitpid(child, &status, WNOHANG) == child)
            ended = true;
        if (ended && (!WIFEXITED(status) || WEXITSTATUS(status) != 0))
            break;
        const double left = timeoutMs - (nowMs() - start);
        if (left <= 0)
            break;
        // The wait wakes for X events; the bounded time-out only looks after the child.
        if (poll(&pfd, 1, int(left < 100 ? left + 1 : 100)) < 0) {
            std::perror("poll");
            break;
        }
        while (xcb_generic_event_t *event = xcb_poll_for_event(c)) {
            if (!painted)
                painted = watch.handle(event, nowMs());
            std::free(event);
        }
        xcb_flush(c);
        if (xcb_connection_has_error(c))
            break;
    }
    xcb_disconnect(c);
    if (!painted) {
        if (ended && WIFSIGNALED(status))
            std::fprintf(stderr, "%s: not painted; the command ended by signal %d\n", argv[2],
                         WTERMSIG(status));
        else if (ended)
            std::fprintf(stderr, "%s: not painted; the command ended with status %d\n", argv[2],
                         WEXITSTATUS(status));
        else
            std::fprintf(stderr, "%s: not painted after %.0f ms (shown: %s)\n", argv[2],
                         nowMs() - start, watch.shown() > 0 ? "yes" : "no");
        if (!ended) {
            kill(child, SIGTERM);
            waitpid(child, nullptr, 0);
        }
        return 2;
    }
    std::printf("%.3f %.3f %d\n", watch.shown() - start, watch.painted() - start, int(child));
    std::fflush(stdout);

    struct sigaction action {};
    action.sa_handler = onStop;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    while (!ended && !g_stop && waitpid(child, nullptr, 0) != child) {
    }
    if (g_stop && !ended) {
        kill(child, SIGTERM);
        waitpid(child, nullptr, 0);
    }
    return 0;
}
