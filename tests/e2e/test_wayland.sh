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
rm -f "$NOISE"
fail() { wl_fail "$@"; }
export QT_QPA_PLATFORM=xcb

main_window() { xdotool search --onlyvisible --name '^Quilma .*Handybilder pixelgenau$' 2>/dev/null | head -n1; }
editor_window() { xdotool search --onlyvisible --name '^Capturebild 128 \* 128 px$' 2>/dev/null | head -n1; }
selection_window() {
    local w
    for w in $(xdotool search --onlyvisible --classname '^quilma$' 2>/dev/null); do
        eval "$(xdotool getwindowgeometry --shell "$w")"
        [ "${WIDTH}x${HEIGHT}" = 1280x720 ] && echo "$w" && return
    done
}

"$QUILMA" >"$WL_DIR/quilma.log" 2>&1 &
WL_PIDS+=($!)
wl_wait '[ -n "$(main_window)" ]' 15 || fail "without a tray the main window did not show itself"
sleep 0.5
# The screen as the portal's backend sees it, just before the capture.
grim "$WL_DIR/before.png"

timeout 10 "$QUILMA" --capture >>"$WL_DIR/quilma.log" 2>&1 || fail "quilma --capture did not end cleanly"
wl_wait '[ -n "$(selection_window)" ]' 15 || fail "the selection window did not appear"
# Keys go to the selection once it has the keyboard, which the focus read-out does not always
# show under Xwayland: Return is pressed until the selection closes.
for _ in 1 2 3 4 5; do
    xdotool key Return
    wl_wait '[ -z "$(selection_window)" ]' 2 && break
done
[ -z "$(selection_window)" ] || fail "Return did not close the selection window"
wl_wait '[ -n "$(editor_window)" ]' 10 || fail "the editor did not open with the capture"
EDITOR=$(editor_window)
xdotool windowraise "$EDITOR" || true

# The frame starts at (20, 20). Xwayland gives each X window's own pixels, whatever lies over
# it; the editor is read until it has painted them.
convert "$WL_DIR/before.png" -crop 128x128+20+20 +repage "$WL_DIR/expected.png"
at=""
editor_shows_capture() {
    xwd -silent -id "$EDITOR" | convert xwd:- "$WL_DIR/editor.png" &&
        at=$(locate_picture "$WL_DIR/editor.png" "$WL_DIR/expected.png" "$WL_DIR")
}
wl_wait editor_shows_capture || fail "the editor does not show the portal's pixels: $at"
echo "PASS (found at $at)"
