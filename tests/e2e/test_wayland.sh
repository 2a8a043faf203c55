#!/usr/bin/env bash
# The real program on a real Wayland desktop (headless sway, Xwayland, the wlroots desktop
# portal): "Capture" asked for as a desktop shortcut does, confirmed with Return, lands in
# the editor with exactly the pixels of the portal's screenshot. There is no tray on this
# desktop, so the main window shows itself. Skipped where sway is not installed.
set -euo pipefail
BUILD=${1:?build directory}
QUILMA="$BUILD/src/app/quilma"
command -v convert >/dev/null || { echo "SKIP: imagemagick is not installed"; exit 77; }
NOISE=$(mktemp /tmp/quilma-noise.XXXXXX.png)
convert -size 1280x720 xc: +noise Random -depth 8 "PNG24:$NOISE"
WL_BACKGROUND=$NOISE
. "$(dirname "$0")/wayland-session.sh"
. "$(dirname "$0")/picture-match.sh"
. "$(dirname "$0")/xwayland-driver.sh"
rm -f "$NOISE"
fail() { wl_fail "$@"; }
export QT_QPA_PLATFORM=xcb

"$QUILMA" >"$WL_DIR/quilma.log" 2>&1 &
WL_PIDS+=($!)
wl_wait '[ -n "$(main_window)" ]' 15 || fail "without a tray the main window did not show itself"
sleep 0.5
# The screen as the portal's backend sees it, just before the capture.
grim "$WL_DIR/before.png"

timeout 10 "$QUILMA" --capture >>"$WL_DIR/quilma.log" 2>&1 || fail "quilma --capture did not end cleanly"
xw_confirm_selection wl_wait
xdotool windowraise "$EDITOR" || true
# The frame starts at (20, 20).
convert "$WL_DIR/before.png" -crop 128x128+20+20 +repage "$WL_DIR/expected.png"
xw_editor_shows wl_wait "$WL_DIR/expected.png" "$WL_DIR"
echo "PASS (found at $XW_AT)"
