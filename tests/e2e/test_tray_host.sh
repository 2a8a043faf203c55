#!/usr/bin/env bash
# The program never hides where nobody can reach it: started without a tray it shows its main
# window, and a tray started later gets the icon; when the tray goes away (its panel
# restarted) the hidden program shows its main window, and the icon returns with the tray.
set -euo pipefail
BUILD=${1:?build directory}
XS_NO_TRAY=1
. "$(dirname "$0")/x-session.sh"
. "$(dirname "$0")/tray-driver.sh"

"$QUILMA" >"$XS_DIR/quilma.out" 2>&1 &
QUILMA_PID=$!
XS_PIDS+=("$QUILMA_PID")
xs_wait '[ -n "$(main_window)" ]' 15 || fail "without a tray the main window did not show"

xs_start_tray
xs_wait '[ -n "$(tray_icon)" ]' 10 || fail "a tray started later got no icon"
[ -n "$(main_window)" ] || fail "the main window went away when the tray came"

# Into the tray: "Programm verkleinern" (above "Capture", "Beenden" and the two own captures).
ICON=$(tray_icon)
tray_menu Up Up Up Up Up Up Return
xs_wait '[ -z "$(main_window)" ]' 5 || fail "Programm verkleinern did not hide the main window"

for round in 1 2; do
    kill "$XS_TRAY_PID"
    wait "$XS_TRAY_PID" 2>/dev/null || true
    xs_wait '[ -n "$(main_window)" ]' 10 || fail "round $round: the tray went and the program stayed hidden"
    xs_start_tray
    xs_wait '[ -n "$(tray_icon)" ]' 10 || fail "round $round: the icon did not come back with the tray"
    ICON=$(tray_icon)
    tray_menu Up Up Up Up Up Up Return
    xs_wait '[ -z "$(main_window)" ]' 5 || fail "round $round: the main window did not go into the tray"
done
kill -0 "$QUILMA_PID" || fail "the program ended"
echo "PASS"
