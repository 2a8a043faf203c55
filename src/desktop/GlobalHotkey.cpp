#include "GlobalHotkey.h"

#include <QSocketNotifier>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <cstdlib>
#include <vector>

namespace platform {
namespace {

constexpr std::uint8_t BadAccess = 10;
constexpr xcb_keysym_t NumLockKeysym = 0xff7f;

struct FreeDeleter {
    void operator()(void *p) const { std::free(p); }
};
template <typename T> using XReply = std::unique_ptr<T, FreeDeleter>;

// The modifier bit that NumLock sets on this keyboard; usually Mod2.
std::uint16_t numLockMask(xcb_connection_t *c, xcb_key_symbols_t *symbols) {
    XReply<xcb_keycode_t> codes(xcb_key_symbols_get_keycode(symbols, NumLockKeysym));
    XReply<xcb_get_modifier_mapping_reply_t> map(
        xcb_get_modifier_mapping_reply(c, xcb_get_modifier_mapping(c), nullptr));
    if (!codes || !map)
        return XCB_MOD_MASK_2;
    const xcb_keycode_t *mapped = xcb_get_modifier_mapping_keycodes(map.get());
    const int perModifier = map->keycodes_per_modifier;
    for (int modifier = 0; modifier < 8; ++modifier)
        for (int i = 0; i < perModifier; ++i)
            for (const xcb_keycode_t *code = codes.get(); *code != XCB_NO_SYMBOL; ++code)
                if (mapped[modifier * perModifier + i] == *code)
                    return static_cast<std::uint16_t>(1u << modifier);
    return XCB_MOD_MASK_2;
}

} // namespace

struct GlobalHotkey::Connection {
    xcb_connection_t *c = nullptr;
    xcb_window_t root = 0;
    std::vector<std::pair<std::uint16_t, xcb_keycode_t>> grabs;
    std::unique_ptr<QSocketNotifier> notifier;

    ~Connection() {
        notifier.reset();
        xcb_disconnect(c);
    }
};

GlobalHotkey::GlobalHotkey(QObject *parent) : QObject(parent) {}

GlobalHotkey::~GlobalHotkey() = default;

void GlobalHotkey::release() {
    if (!m_x)
        return;
    for (const auto &[modifiers, code] : m_x->grabs)
        xcb_ungrab_key(m_x->c, code, m_x->root, modifiers);
    m_x->grabs.clear();
    xcb_flush(m_x->c);
}

GlobalHotkey::Outcome GlobalHotkey::grab(const Hotkey &key) {
    release();
    if (key.isOff())
        return Outcome::NoKey;
    if (!m_x) {
        xcb_connection_t *c = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(c)) {
            xcb_disconnect(c);
            return Outcome::NoDisplay;
        }
        m_x = std::make_unique<Connection>();
        m_x->c = c;
        m_x->root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        m_x->notifier =
            std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(c), QSocketNotifier::Read);
        connect(m_x->notifier.get(), &QSocketNotifier::activated, this, &GlobalHotkey::readEvents);
    }
    xcb_key_symbols_t *symbols = xcb_key_symbols_alloc(m_x->c);
    const std::uint16_t numLock = numLockMask(m_x->c, symbols);
    XReply<xcb_keycode_t> codes(xcb_key_symbols_get_keycode(symbols, key.keysym));
    xcb_key_symbols_free(symbols);
    if (!codes || *codes == XCB_NO_SYMBOL)
        return Outcome::NoKey;

    // The combination must work whether NumLock or CapsLock is on or not.
    std::vector<xcb_void_cookie_t> cookies;
    for (const xcb_keycode_t *code = codes.get(); *code != XCB_NO_SYMBOL; ++code)
        for (const std::uint16_t locks : {std::uint16_t(0), std::uint16_t(XCB_MOD_MASK_LOCK),
                                          numLock, std::uint16_t(numLock | XCB_MOD_MASK_LOCK)}) {
            const auto modifiers = static_cast<std::uint16_t>(key.modifiers | locks);
            cookies.push_back(xcb_grab_key_checked(m_x->c, 1, m_x->root, modifiers, *code,
                                                   XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
            m_x->grabs.emplace_back(modifiers, *code);
        }
    bool taken = false;
    for (const xcb_void_cookie_t cookie : cookies)
        if (XReply<xcb_generic_error_t> error{xcb_request_check(m_x->c, cookie)})
            taken = taken || error->error_code == BadAccess;
    if (taken) {
        release(); // half a combination would only confuse
        return Outcome::Taken;
    }
    readEvents(); // what came while the replies were awaited
    return Outcome::Grabbed;
}

void GlobalHotkey::readEvents() {
    if (xcb_connection_has_error(m_x->c)) {
        m_x->notifier->setEnabled(false); // the server is gone; nothing more will come
        return;
    }
    bool press = false;
    while (XReply<xcb_generic_event_t> event{xcb_poll_for_event(m_x->c)})
        if ((event->response_type & 0x7f) == XCB_KEY_PRESS)
            press = true;
    if (!press)
        return;
    // The press started a keyboard grab of this connection until the key is let go; the
    // selection window needs the keyboard before that.
    xcb_ungrab_keyboard(m_x->c, XCB_CURRENT_TIME);
    xcb_flush(m_x->c);
    emit pressed();
}

} // namespace platform
