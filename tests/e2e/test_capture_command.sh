#!/usr/bin/env bash
# "quilma --capture", as a desktop shortcut runs it: with the program running it opens the
# selection window there and ends; without, it starts the program and then opens it.
# "quilma --help" names the option.
set -euo pipefail
BUILD=${1:?build directory}
. "$(dirname "$0")/x-session.sh"
. "$(dirname "$0")/tray-driver.sh"

"$QUILMA" --help | grep -q -- '--capture' || fail "--help does not name --capture"
if "$QUILMA" --bogus >/dev/null 2>&1; then fail "an unknown option was accepted"; fi

# Not running: the program starts and opens the selection window.
"$QUILMA" --capture >>"$XS_DIR/quilma.out" 2>&1 &
FIRST=$!
XS_PIDS+=("$FIRST")
xs_wait '[ -n "$(selection_window)" ]' 15 || fail "--capture without a running program opened no selection window"
xs_wait '[ -n "$(tray_icon)" ]' 10 || fail "the started program has no tray icon"
ICON=$(tray_icon)
xdotool key Escape
xs_wait '[ -z "$(selection_window)" ]' 5 || fail "Esc did not close the selection window"

# Running: the request goes to it, the asking program ends at once.
timeout 10 "$QUILMA" --capture >>"$XS_DIR/second.out" 2>&1 || fail "the second --capture did not end cleanly"
xs_wait '[ -n "$(selection_window)" ]' 5 || fail "--capture with the program running opened no selection window"
kill -0 "$FIRST" || fail "the running program ended"
# Other tests may run the same program on their own displays at the same time.
on_this_display=0
for pid in $(pgrep -f "^$QUILMA" || true); do
    tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qx "DISPLAY=$DISPLAY" &&
        on_this_display=$((on_this_display + 1))
done
[ "$on_this_display" -eq 1 ] || fail "a second program is running"
xdotool key Return
xs_wait '[ -n "$(main_window)" ] && [ -n "$(editor_window)" ]' 10 ||
    fail "the confirmed capture did not show both windows"
echo "PASS"
