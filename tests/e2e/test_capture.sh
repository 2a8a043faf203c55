#!/usr/bin/env bash
# The main road on a real X server: "Capture" from the tray menu freezes the screen, the
# frame is dragged and confirmed with Return, and exactly those screen pixels open in the
# editor, whose caption names the capture size. With CAPTURE_FROM_PORTAL=1 the session
# counts as Wayland: the pixels come from a stand-in desktop portal on a private bus.
set -euo pipefail
BUILD=${1:?build directory}
. "$(dirname "$0")/x-session.sh"
. "$(dirname "$0")/picture-match.sh"
QUILMA="$BUILD/src/app/quilma"
fail() { echo "FAIL: $*" >&2; exit 1; }

# Known pixels to capture: a gradient picture in a window of its own.
convert -size 240x240 gradient:'#ff2000-#0030ff' -swirl 90 "$XS_DIR/pattern.png"
xs_show_picture "$XS_DIR/pattern.png" pattern 200 100 || fail "the pattern window did not show the pattern"
import -window root "$XS_DIR/before.png"
REFERENCE="$XS_DIR/before.png"

if [ -n "${CAPTURE_FROM_PORTAL:-}" ]; then
    . "$(dirname "$0")/fake-portal.sh"
    # A screen-sized picture unlike the real screen.
    xs_noise_picture "$XS_DIR/portal.png"
    REFERENCE="$XS_DIR/portal.png"
    start_fake_portal "$REFERENCE"
fi

"$QUILMA" >"$XS_DIR/quilma.out" 2>&1 &
XS_PIDS+=($!)
xs_wait '[ -n "$(xdotool search --onlyvisible --classname "^quilma$" 2>/dev/null)" ]' 15 ||
    fail "no tray icon"
ICON=$(xs_find --onlyvisible --classname '^quilma$')
if [ -n "${CAPTURE_FROM_PORTAL:-}" ]; then
    [ "$(portal_requests)" = 0 ] || fail "the start-up asked the portal for a screenshot"
fi
eval "$(xdotool getwindowgeometry --shell "$ICON")"
xdotool mousemove --window "$ICON" $((WIDTH / 2)) $((HEIGHT / 2)) click 3
xs_wait '[ "$(xs_visible_windows quilma)" -ge 2 ]' 5 ||
    fail "the tray menu did not open"
xdotool key Up Up Up Up Up Return # "Capture", above "Beenden"

# The selection window covers the screen; the frame starts near the top-left corner.
xs_wait '[ -n "$(xs_selection_window)" ]' 5 || fail "the selection window did not appear"
xs_wait '[ "$(xdotool getwindowfocus -f 2>/dev/null)" = "$(xs_selection_window)" ]' 10 ||
    fail "the selection window has no focus"
xdotool mousemove 60 60 mousedown 1 mousemove 160 120 mousemove 300 220 mouseup 1
xs_press_in_selection Return || fail "Return did not close the selection window"

xs_wait '[ -n "$(xdotool search --onlyvisible --name "^Capturebild 128 \* 128 px$" 2>/dev/null)" ]' 10 ||
    fail "the editor did not open with the caption of the capture size"
EDITOR=$(xs_find --onlyvisible --name '^Capturebild 128 \* 128 px$')

# The frame started at (20, 20) and was dragged by (240, 160), well inside the pattern
# (window borders change colour with the focus). Docked windows touch: the editor is raised
# so that no neighbour's border covers it, until it has drawn the picture.
convert "$REFERENCE" -crop 128x128+260+180 +repage "$XS_DIR/expected.png"
for _ in $(seq 50); do
    xdotool windowraise "$EDITOR"
    import -window "$EDITOR" "$XS_DIR/editor.png"
    at=$(locate_picture "$XS_DIR/editor.png" "$XS_DIR/expected.png" "$XS_DIR") && break
    sleep 0.2
done
[ -n "${KEEP_FAILED:-}" ] && cp "$XS_DIR"/*.png "$KEEP_FAILED"/
at=$(locate_picture "$XS_DIR/editor.png" "$XS_DIR/expected.png" "$XS_DIR") ||
    fail "the editor does not show the selected screen pixels: $at"
if [ -n "${CAPTURE_FROM_PORTAL:-}" ]; then
    [ "$(portal_requests)" = 1 ] || fail "$(portal_requests) portal requests for one capture"
    [ -z "$(ls -A "$XS_DIR/shots")" ] || fail "the portal's file was left behind"
    # Asked from the tray, with no window of the program active.
    [ -z "$(portal_parent 1)" ] || fail "the request named a parent window: $(portal_parent 1)"
fi
echo "PASS (found at $at)"
