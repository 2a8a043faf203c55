#!/usr/bin/env bash
# A desktop portal slow to answer, as GNOME is while it asks the user: after a moment a hint
# says what Quilma waits for. Given up, the capture ends with no selection and no error
# message; answered, the hint goes away by itself and the selection opens.
set -euo pipefail
BUILD=${1:?build directory}
. "$(dirname "$0")/x-session.sh"
. "$(dirname "$0")/tray-driver.sh"
. "$(dirname "$0")/fake-portal.sh"
fail() { echo "FAIL: $*" >&2; cat "$XS_DIR/quilma.out" "$XS_DIR/portal.out" >&2; exit 1; }
# A window named like the program's boxes that was not there before the captures.
hint_window() {
    xdotool search --onlyvisible --name '^Quilma$' 2>/dev/null | grep -vxF -f "$XS_DIR/before" | head -n1
}

xs_noise_picture "$XS_DIR/portal.png"
# The first request is not answered within the test; the second after 3 s.
start_fake_portal "$XS_DIR/portal.png" 600000,3000
start_quilma
{ xdotool search --name '^Quilma$' 2>/dev/null || true; echo none; } >"$XS_DIR/before"

tray_menu Up Up Up Up Up Return # "Capture"
xs_wait '[ "$(portal_requests)" = 1 ]' 10 || fail "the portal was not asked"
xs_wait '[ -n "$(hint_window)" ]' 10 || fail "no hint while the portal keeps silent"
HINT=$(hint_window)
xdotool windowactivate --sync "$HINT" 2>/dev/null || true
xdotool key Escape # "Abbrechen"
xs_wait '[ -z "$(hint_window)" ]' 5 || fail "the hint stayed after giving up"
# Nothing else follows: no selection, no message, and the program goes on.
xs_wait 'grep -q "abgebrochen" "$XS_DIR/quilma.out"' 5 ||
    fail "the capture did not end"
[ -z "$(selection_window)" ] || fail "the selection opened without the screen's pixels"
[ -z "$(hint_window)" ] || fail "a message box followed the given-up capture"
kill -0 "$QUILMA_PID" || fail "the program ended"

tray_menu Up Up Up Up Up Return # "Capture" again
xs_wait '[ "$(portal_requests)" = 2 ]' 10 || fail "the portal was not asked again"
xs_wait '[ -n "$(hint_window)" ]' 10 || fail "no hint while the portal takes its time"
xs_wait '[ -z "$(hint_window)" ]' 15 || fail "the hint stayed after the portal answered"
xs_wait '[ -n "$(selection_window)" ]' 10 || fail "the answered capture opened no selection"
press_in_selection Escape || fail "Escape did not close the selection"
echo PASS
