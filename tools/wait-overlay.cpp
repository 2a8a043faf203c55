// Waits until a viewable window of the given WM_CLASS instance covers the whole screen (or,
// with --gone, until none does). For measurements from the shell: one X connection polled
// every millisecond instead of a helper program started per poll.
//
//   wait-overlay CLASS [--gone] [TIMEOUT_MS]     exit 0 when seen, 1 on time-out, 2 on errors

#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string instanceOf(xcb_connection_t *c, xcb_window_t w) {
    auto cookie = xcb_get_property(c, 0, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 64);
    xcb_get_property_reply_t *reply = xcb_get_property_reply(c, cookie, nullptr);
    std::string instance;
    if (reply) {
        const int length = xcb_get_property_value_length(reply);
        const char *value = static_cast<const char *>(xcb_get_property_value(reply));
        instance.assign(value, strnlen(value, std::size_t(length)));
        free(reply);
    }
    return instance;
}

bool covers(xcb_connection_t *c, xcb_window_t w, const xcb_screen_t *screen) {
    auto attributes = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr);
    const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    free(attributes);
    if (!viewable)
        return false;
    auto geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr);
    const bool full = geometry && geometry->width == screen->width_in_pixels &&
                      geometry->height == screen->height_in_pixels;
    free(geometry);
    return full;
}

// Top-level windows and the clients inside window-manager frames.
bool found(xcb_connection_t *c, xcb_window_t parent, int depth, const std::string &wanted,
           const xcb_screen_t *screen) {
    auto tree = xcb_query_tree_reply(c, xcb_query_tree(c, parent), nullptr);
    if (!tree)
        return false;
    const xcb_window_t *children = xcb_query_tree_children(tree);
    std::vector<xcb_window_t> windows(children, children + xcb_query_tree_children_length(tree));
    free(tree);
    for (xcb_window_t w : windows) {
        if (instanceOf(c, w) == wanted && covers(c, w, screen))
            return true;
        if (depth < 2 && found(c, w, depth + 1, wanted, screen))
            return true;
    }
    return false;
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 2)
        return 2;
    const std::string wanted = argv[1];
    bool gone = false;
    long timeoutMs = 10000;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--gone") == 0)
            gone = true;
        else
            timeoutMs = std::atol(argv[i]);
    }
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c))
        return 2;
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        if (found(c, screen->root, 0, wanted, screen) != gone) {
            xcb_disconnect(c);
            return 0;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    xcb_disconnect(c);
    return 1;
}
