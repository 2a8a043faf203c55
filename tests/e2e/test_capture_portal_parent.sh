#!/usr/bin/env bash
# A capture from the main window in a Wayland session: the request to the desktop portal
# names the main window ("x11:" and its id in hex), so that the portal can place its
# question over it.
set -euo pipefail
BUILD=${1:?build directory}
. "$(dirname "$0")/x-session.sh"
. "$(dirname "$0")/tray-driver.sh"
. "$(dirname "$0")/fake-portal.sh"
fail() { echo "FAIL: $*" >&2; cat "$XS_DIR/quilma.out" "$XS_DIR/portal.out" >&2; exit 1; }

xs_noise_picture "$XS_DIR/portal.png"
start_fake_portal "$XS_DIR/portal.png"
start_quilma
tray_menu Up Up Up Up Up Up Return # "Programm öffnen"
xs_wait '[ -n "$(main_window)" ]' 5 || fail "the main window did not open"
MAIN=$(main_window)
xdotool windowactivate --sync "$MAIN" 2>/dev/null || true
xs_wait '[ "$(xdotool getwindowfocus -f 2>/dev/null)" = "$MAIN" ]' 5 || fail "the main window has no focus"
xdotool key alt+b c # "&Capture"
xs_wait '[ "$(portal_requests)" -ge 1 ]' 10 || fail "the portal was not asked"
[ "$(portal_parent 1)" = "x11:$(printf '%x' "$MAIN")" ] ||
    fail "the request named '$(portal_parent 1)', not the main window $(printf '%x' "$MAIN")"
xs_wait '[ -n "$(selection_window)" ]' 10 || fail "the selection did not open"
xdotool key Escape
xs_wait '[ -z "$(selection_window)" ]' 10 || fail "Escape did not close the selection"
echo PASS
