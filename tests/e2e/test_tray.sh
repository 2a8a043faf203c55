#!/usr/bin/env bash
# The real program in a real tray: starts hidden with one icon, a second start shows the
# running program instead of adding an icon, and "Beenden" from the tray menu ends it.
set -euo pipefail
BUILD=${1:?build directory}
. "$(dirname "$0")/x-session.sh"
QUILMA="$BUILD/src/app/quilma"

fail() { echo "FAIL: $*" >&2; exit 1; }
icons() { xdotool search --onlyvisible --classname '^quilma$' 2>/dev/null | wc -l; }
main_window() { xdotool search --onlyvisible --name '^Quilma – ' 2>/dev/null | head -n1; }

"$QUILMA" >"$XS_DIR/quilma.out" 2>&1 &
PID=$!
XS_PIDS+=("$PID")

xs_wait '[ "$(icons)" -ge 1 ]' 15 || fail "no tray icon appeared"
sleep 0.5
[ "$(icons)" -eq 1 ] || fail "expected one visible window (the icon), found $(icons)"
[ -z "$(main_window)" ] || fail "the main window is shown after start-up"
ICON=$(xdotool search --onlyvisible --classname '^quilma$' | head -n1)
xwininfo -id "$ICON" -children | grep -q 'Parent window id' || fail "icon window vanished"
# The icon sits inside the tray (trayer's panel), not as a window of its own.
PANEL=$(xdotool search --classname panel | head -n1)
xwininfo -root -tree | awk -v icon="$(printf '0x%x' "$ICON")" '$1 == icon' | grep -q . ||
    fail "icon not found in the window tree"
xwininfo -id "$PANEL" -tree | grep -qi "$(printf '0x%x' "$ICON")" || fail "icon is not embedded in the tray"

# A second start: shows the running program, ends itself, adds no icon.
timeout 10 "$QUILMA" >"$XS_DIR/second.out" 2>&1 || fail "second instance did not end cleanly"
xs_wait '[ -n "$(main_window)" ]' 5 || fail "second start did not show the main window"
kill -0 "$PID" 2>/dev/null || fail "the first instance ended"
[ "$(xdotool search --classname '^quilma$' | xargs -r -n1 xwininfo -id 2>/dev/null |
    grep -c 'Map State: IsViewable')" -ge 1 ] || fail "no window viewable"
MAPPED_ICONS=$(xwininfo -id "$PANEL" -tree | grep -c '"quilma"' || true)
[ "$MAPPED_ICONS" -eq 1 ] || fail "expected one icon in the tray, found $MAPPED_ICONS"

# Right-click the icon and choose "Beenden", the last entry of the menu.
eval "$(xdotool getwindowgeometry --shell "$ICON")"
xdotool mousemove --window "$ICON" $((WIDTH / 2)) $((HEIGHT / 2)) click 3
xs_wait '[ "$(xdotool search --onlyvisible --classname "^quilma$" | wc -l)" -ge 3 ]' 5 ||
    fail "the tray menu did not open"
import -window root "$XS_DIR/menu.png" 2>/dev/null || true
xdotool key Up Return

for _ in $(seq 50); do kill -0 "$PID" 2>/dev/null || break; sleep 0.1; done
kill -0 "$PID" 2>/dev/null && fail "Beenden did not end the program"
wait "$PID" || fail "the program ended with an error: $(cat "$XS_DIR/quilma.out")"
sleep 0.3
[ "$(xwininfo -id "$PANEL" -tree | grep -c '"quilma"' || true)" -eq 0 ] ||
    fail "the tray icon is still there"
echo "PASS"
