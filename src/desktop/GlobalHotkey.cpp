/*
 * Grabs a global key combination on the X root window through its own XCB connection, which is
 * opened on the first grab and kept afterwards. grab releases any earlier combination, then finds
 * every keycode that yields the keysym. It places one passive grab per keycode and lock state and
 * records each in m_grabs so release can undo them. The requests go out as one batch and their
 * errors are checked afterwards. A single BadAccess means another client holds part of the
 * combination, and every grab is released. Presses arrive through the event handler, which emits
 * pressed.
 */
#include "GlobalHotkey.h"

#include "XcbEvents.h"

#include <xcb/xcb_keysyms.h>

namespace platform {
namespace {

constexpr std::uint8_t BadAccess = 10;
constexpr xcb_keysym_t NumLockKeysym = 0xff7f;

// The modifier bit that NumLock sets on this keyboard; usually Mod2.
std::uint16_t numLockMask(xcb_connection_t *c, xcb_key_symbols_t *symbols) {
    // Every keycode that yields NumLock, in a list that ends at XCB_NO_SYMBOL.
    XcbReply<xcb_keycode_t> codes(xcb_key_symbols_get_keycode(symbols, NumLockKeysym));
    XcbReply<xcb_get_modifier_mapping_reply_t> map(
        xcb_get_modifier_mapping_reply(c, xcb_get_modifier_mapping(c), nullptr));
    // Falls back to Mod2 when either lookup fails, and also below when no NumLock keycode appears
    // in the map.
    if (!codes || !map)
        return XCB_MOD_MASK_2;
    const xcb_keycode_t *mapped = xcb_get_modifier_mapping_keycodes(map.get());
    const int perModifier = map->keycodes_per_modifier;
    // The map holds keycodes_per_modifier slots for each of the eight modifiers in bit order, so
    // slot m * perModifier + i belongs to modifier m. For example, a NumLock key in row 4 gives
    // the mask 1 << 4.
    for (int modifier = 0; modifier < 8; ++modifier)
        for (int i = 0; i < perModifier; ++i)
            for (const xcb_keycode_t *code = codes.get(); *code != XCB_NO_SYMBOL; ++code)
                if (mapped[modifier * perModifier + i] == *code)
                    return static_cast<std::uint16_t>(1u << modifier);
    return XCB_MOD_MASK_2;
}

} // namespace

GlobalHotkey::GlobalHotkey(QObject *parent) : QObject(parent) {}

GlobalHotkey::~GlobalHotkey() = default;

void GlobalHotkey::release() {
    // Nothing can have been grabbed before the connection exists.
    if (!m_x)
        return;
    for (const auto &[modifiers, code] : m_grabs)
        xcb_ungrab_key(m_x->connection(), code, m_root, modifiers);
    m_grabs.clear();
    xcb_flush(m_x->connection());
}

GlobalHotkey::Outcome GlobalHotkey::grab(const Hotkey &key) {
    release();
    if (key.isOff())
        return Outcome::NoKey;
    if (!m_x) {
        int screen = 0;
        auto x = std::make_unique<XcbEvents>(nullptr, &screen);
        if (!x->isConnected())
            return Outcome::NoDisplay;
        m_root = x->rootOf(screen);
        m_x = std::move(x);
        m_x->setHandler([this](const xcb_generic_event_t &event) {
            // The high bit marks events sent by other clients; it is masked off so those count as
            // presses too.
            if ((event.response_type & 0x7f) != XCB_KEY_PRESS)
                return;
            // The press started a keyboard grab of this connection until the key is let go;
            // the selection window needs the keyboard before that.
            xcb_ungrab_keyboard(m_x->connection(), XCB_CURRENT_TIME);
            xcb_flush(m_x->connection());
            emit pressed();
        });
    }
    xcb_connection_t *c = m_x->connection();
    xcb_key_symbols_t *symbols = xcb_key_symbols_alloc(c);
    const std::uint16_t numLock = numLockMask(c, symbols);
    XcbReply<xcb_keycode_t> codes(xcb_key_symbols_get_keycode(symbols, key.keysym));
    // The symbol table is freed at once, but codes is a separate allocation owned by XcbReply and
    // stays valid.
    xcb_key_symbols_free(symbols);
    if (!codes || *codes == XCB_NO_SYMBOL)
        return Outcome::NoKey;

    // The combination must work whether NumLock or CapsLock is on or not.
    std::vector<xcb_void_cookie_t> cookies;
    // Each keycode gets four grabs. For example, Ctrl+F12 gives Ctrl, Ctrl+Lock, Ctrl+NumLock and
    // Ctrl+Lock+NumLock.
    for (const xcb_keycode_t *code = codes.get(); *code != XCB_NO_SYMBOL; ++code)
        for (const std::uint16_t locks : {std::uint16_t(0), std::uint16_t(XCB_MOD_MASK_LOCK),
                                          numLock, std::uint16_t(numLock | XCB_MOD_MASK_LOCK)}) {
            const auto modifiers = static_cast<std::uint16_t>(key.modifiers | locks);
            cookies.push_back(xcb_grab_key_checked(c, 1, m_root, modifiers, *code,
                                                   XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
            // Each grab is recorded before its result is known, so release also undoes the grabs
            // that did succeed.
            m_grabs.emplace_back(modifiers, *code);
        }
    bool taken = false;
    for (const xcb_void_cookie_t cookie : cookies)
        if (XcbReply<xcb_generic_error_t> error{xcb_request_check(c, cookie)})
            taken = taken || error->error_code == BadAccess;
    if (taken) {
        release(); // half a combination would only confuse
        return Outcome::Taken;
    }
    // Events that arrived while the replies were awaited are processed now.
    m_x->readEvents(); // what came while the replies were awaited
    return Outcome::Grabbed;
}

} // namespace platform
