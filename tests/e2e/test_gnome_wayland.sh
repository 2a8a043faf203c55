#!/usr/bin/env bash
# The real program through Xwayland on a real GNOME desktop (headless GNOME Shell, the desktop
# portal and its GNOME backend): "Capture" asked for as a desktop shortcut does, confirmed
# with Return, lands in the editor with exactly the pixels of a full-screen window of random
# pixels, and the portal's file does not stay behind. With screenshots denied in the portal's
# permission store, the capture ends in the program's message and opens no selection. With
# nothing stored, the desktop asks its user and the program says what it waits for; given
# up, the capture ends without a message.
# Skipped where GNOME Shell is not installed.
set -euo pipefail
BUILD=${1:?build directory}
QUILMA="$BUILD/src/app/quilma"
SUPPORT="$(cd "$(dirname "$0")/../support" && pwd)"
for tool in convert compare import; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed (see scripts/setup)"; exit 77; }
done
. "$(dirname "$0")/gnome-session.sh"
. "$(dirname "$0")/picture-match.sh"
. "$(dirname "$0")/xwayland-driver.sh"
fail() { gn_fail "$@"; }
export QT_QPA_PLATFORM=xcb

# The program's boxes are titled with its name alone; those that were not there before.
box_window() { xdotool search --onlyvisible --name '^Quilma$' 2>/dev/null | grep -vxF -f "$GN_DIR/boxes" | head -n1; }
# What the portal gives any program now (its answer printed when there is no picture).
portal_screen() { /usr/bin/python3 "$SUPPORT/portal_shot.py" "$GN_DIR/screen.png" 10; }
portal_files() { find "$HOME" -name 'Screenshot*.png' | wc -l; }

"$QUILMA" >"$GN_DIR/quilma.log" 2>&1 &
GN_PIDS+=($!)
QUILMA_PID=$!
gn_wait '[ -n "$(main_window)" ]' 30 || fail "without a tray the main window did not show itself"

# Known pixels over the whole screen, the shell's top bar too, once the window is in front.
convert -size 1280x720 xc: +noise Random -depth 8 "PNG24:$GN_DIR/noise.png"
GDK_BACKEND=x11 /usr/bin/python3 "$SUPPORT/picture_window.py" "$GN_DIR/noise.png" >"$GN_DIR/window.log" 2>&1 &
GN_PIDS+=($!)
gn_wait 'grep -q mapped "$GN_DIR/window.log"' 30 || fail "the picture window did not show"
screen_is_noise() { portal_screen >/dev/null && [ "$(compare -metric AE "$GN_DIR/screen.png" "$GN_DIR/noise.png" null: 2>&1)" = 0 ]; }
gn_wait screen_is_noise 30 || fail "the portal's screen never showed the picture window whole: $(portal_screen)"

timeout 20 "$QUILMA" --capture >>"$GN_DIR/quilma.log" 2>&1 || fail "quilma --capture did not end cleanly"
xw_confirm_selection gn_wait
# The frame starts at (20, 20).
convert "$GN_DIR/noise.png" -crop 128x128+20+20 +repage "$GN_DIR/expected.png"
xw_editor_shows gn_wait "$GN_DIR/expected.png" "$GN_DIR"
[ "$(portal_files)" = 0 ] || fail "the portal's file was left behind: $(find "$HOME" -name 'Screenshot*.png')"

# Denied: the portal answers at once without a picture, and the program says so.
gn_permission no || fail "the permission store did not take the denial"
[ "$(portal_screen)" = "response 2" ] || fail "the portal did not refuse: $(portal_screen)"
{ xdotool search --name '^Quilma$' 2>/dev/null || true; echo none; } >"$GN_DIR/boxes"
timeout 20 "$QUILMA" --capture >>"$GN_DIR/quilma.log" 2>&1 || fail "the denied quilma --capture did not end cleanly"
gn_wait '[ -n "$(box_window)" ]' 20 || fail "no message after the denied capture"
BOX=$(box_window)
# The box's text cannot be read here; its title is the program's, and stderr tells why.
grep -q "Das Desktop-Portal hat kein Bildschirmfoto geliefert (abgelehnt)" "$GN_DIR/quilma.log" ||
    fail "stderr does not say that the portal refused"
[ -z "$(selection_window)" ] || fail "the selection opened without the screen's pixels"
# The box has the keyboard once the desktop gives it (while the shell asks, it gives none
# and the program's window keeps the keys): the key is pressed until the box closes.
close_box() {
    local _
    for _ in 1 2 3 4 5; do
        xdotool windowactivate "$BOX" 2>/dev/null || true
        xdotool key "$1"
        gn_wait '[ -z "$(box_window)" ]' 2 && return
    done
    fail "$1 did not close the box"
}
close_box Return

# Nothing stored: the shell asks in a dialog of its own, and the portal waits for the answer.
# (Last: nobody answers it here, and it stays on the screen.)
gn_permission none || fail "the permission store did not forget the permission"
timeout 20 "$QUILMA" --capture >>"$GN_DIR/quilma.log" 2>&1 || fail "the unanswered quilma --capture did not end cleanly"
gn_wait '[ -n "$(box_window)" ]' 20 || fail "no hint while the desktop asks"
BOX=$(box_window)
[ "$(grep -c "Desktop-Portal hat kein" "$GN_DIR/quilma.log")" = 1 ] || fail "the portal answered without its user"
close_box Escape # "Abbrechen"
gn_wait 'grep -q "Bildschirmfoto über das Desktop-Portal abgebrochen" "$GN_DIR/quilma.log"' 10 ||
    fail "the capture did not end when given up"
[ -z "$(box_window)" ] || fail "a message followed the given-up capture"
[ -z "$(selection_window)" ] || fail "the selection opened without the screen's pixels"
kill -0 "$QUILMA_PID" || fail "the program ended"
echo PASS
