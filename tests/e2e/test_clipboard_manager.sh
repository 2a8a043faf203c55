#!/usr/bin/env bash
# The copied picture outlives the program: a capture copied with Ctrl+C, then "Beenden" from
# the tray, and the desktop's clipboard manager (xfce4-clipman, which takes over the
# clipboard by the X11 clipboard-manager protocol) still gives the identical picture as PNG.
set -euo pipefail
BUILD=${1:?build directory}
command -v xfce4-clipman >/dev/null || { echo "SKIP: xfce4-clipman is not installed"; exit 77; }
. "$(dirname "$0")/x-session.sh"
. "$(dirname "$0")/tray-driver.sh"

# The window that owns a selection, 0 for none.
selection_owner() {
    python3 - "$1" <<'PY'
import ctypes, sys
x = ctypes.CDLL("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x.XInternAtom.restype = ctypes.c_ulong
x.XGetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x.XGetSelectionOwner.restype = ctypes.c_ulong
x.XCloseDisplay.argtypes = [ctypes.c_void_p]
display = x.XOpenDisplay(None)
print(x.XGetSelectionOwner(display, x.XInternAtom(display, sys.argv[1].encode(), 0)))
x.XCloseDisplay(display)
PY
}

# The clipboard manager with a session bus of its own for its settings.
dbus-daemon --session --nofork --print-address=3 3>"$XS_DIR/bus" >/dev/null 2>&1 &
XS_PIDS+=($!)
xs_wait '[ -s "$XS_DIR/bus" ]' 5 || fail "no session bus"
DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$XS_DIR/bus")
export DBUS_SESSION_BUS_ADDRESS
xfce4-clipman >"$XS_DIR/clipman.log" 2>&1 &
XS_PIDS+=($!)
xs_wait '[ "$(selection_owner CLIPBOARD_MANAGER)" != 0 ]' 15 ||
    fail "xfce4-clipman took no CLIPBOARD_MANAGER: $(cat "$XS_DIR/clipman.log")"

xs_start_and_capture "$QUILMA"
QUILMA_PID=${XS_PIDS[-1]}
ICON=$(tray_icon)
[ -n "$ICON" ] || fail "no tray icon"

xdotool key --window "$EDITOR" ctrl+c
xs_wait_clipboard image/png 15 ||
    fail "no picture on the clipboard"
xclip -selection clipboard -t image/png -o >"$XS_DIR/copied.png"
[ "$(identify -format '%wx%h' "$XS_DIR/copied.png")" = "128x128" ] || fail "the copy is no 128 x 128 PNG"
owner=$(selection_owner CLIPBOARD)

tray_menu Up Up Up Up Return # "Beenden"
xs_wait '! kill -0 "$QUILMA_PID" 2>/dev/null' 15 || fail "the program did not end"
now=$(selection_owner CLIPBOARD)
[ "$now" != 0 ] && [ "$now" != "$owner" ] || fail "nobody took the clipboard over"

xs_wait_clipboard image/png 15 ||
    fail "the clipboard manager offers no PNG: $(xclip -selection clipboard -t TARGETS -o 2>&1)"
xclip -selection clipboard -t image/png -o >"$XS_DIR/kept.png"
differing=$(compare -metric AE "$XS_DIR/kept.png" "$XS_DIR/copied.png" null: 2>&1 || true)
[ "$differing" = 0 ] || fail "$differing pixels of the kept picture differ from the copy"
echo "PASS"
