#!/usr/bin/env bash
# The capture key in a Wayland session, through a stand-in GlobalShortcuts portal on a private
# bus: the program binds its shortcut with the settings' combination as the suggestion, and
# the portal's activation opens the selection window while the program sits in the tray. A
# portal without GlobalShortcuts gets a line on stderr that says what to do instead.
set -euo pipefail
BUILD=${1:?build directory}
. "$(dirname "$0")/x-session.sh"
. "$(dirname "$0")/tray-driver.sh"

dbus-daemon --nofork --print-address=1 \
    --config-file="$(dirname "$0")/../support/private-bus.conf" >"$XS_DIR/bus" 2>"$XS_DIR/bus.log" &
XS_PIDS+=($!)
xs_wait '[ -s "$XS_DIR/bus" ]' 5 || fail "no private bus"
export DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$XS_DIR/bus") WAYLAND_DISPLAY=quilma-test-wayland

mkdir "$XS_DIR/shots"
xs_noise_picture "$XS_DIR/screen.png"

start_portal() { # arguments for the stand-in portal
    mkfifo "$XS_DIR/presses"
    "$BUILD/tests/fake_shortcuts_portal" "$XS_DIR/screen.png" "$XS_DIR/shots" "$@" <"$XS_DIR/presses" >"$XS_DIR/portal.out" 2>&1 &
    PORTAL_PID=$!
    XS_PIDS+=("$PORTAL_PID")
    exec 4>"$XS_DIR/presses"
    xs_wait 'grep -q "^ready" "$XS_DIR/portal.out"' 10 || fail "the stand-in portal did not start"
}

start_portal
start_quilma
xs_wait 'grep -q "^bound capture CTRL+ALT+SHIFT+q$" "$XS_DIR/portal.out"' 10 ||
    fail "no shortcut was bound: $(cat "$XS_DIR/portal.out")"
[ -z "$(main_window)" ] || fail "the main window is shown after start-up"
for round in 1 2; do
    echo "press capture" >&4
    xs_wait '[ -n "$(selection_window)" ]' 10 || fail "round $round: the activation opened no selection window"
    xdotool key Escape
    xs_wait '[ -z "$(selection_window)" ]' 5 || fail "round $round: Esc did not close the selection window"
done
! grep -q "Tastenkürzel" "$XS_DIR/quilma.out" || fail "a hint although the portal bound the key"

# A portal that lacks GlobalShortcuts.
kill -TERM "$QUILMA_PID"
wait "$QUILMA_PID" || fail "the program ended with an error"
exec 4>&-
kill "$PORTAL_PID"
wait "$PORTAL_PID" 2>/dev/null || true
rm "$XS_DIR/presses"
start_portal --without
start_quilma
xs_wait 'grep -q "Die Arbeitsumgebung vergibt kein Tastenkürzel" "$XS_DIR/quilma.out"' 10 ||
    fail "no hint without the portal's shortcuts: $(cat "$XS_DIR/quilma.out")"
grep -q "^bound" "$XS_DIR/portal.out" && fail "a shortcut was bound on a portal without them"
echo "PASS"
