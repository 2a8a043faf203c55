#!/usr/bin/env bash
# The real program in a real tray: starts hidden with one icon, a second start shows the
# running program instead of adding an icon, and "Beenden" from the tray menu ends it.
# Starts that come together: whichever runs, the others' requests to show it are answered
# once it stands. SIGTERM ends the program like "Beenden": icon, lock and socket gone.
# Upload, camera, printing and image-format libraries stay unloaded until first used.
set -euo pipefail
BUILD=${1:?build directory}
. "$(dirname "$0")/x-session.sh"
QUILMA="$BUILD/src/app/quilma"

fail() { echo "FAIL: $*" >&2; exit 1; }
PANEL=$(xs_find --classname panel)
# Icons are the program's windows embedded in the tray's panel.
tray_icons() { xwininfo -id "$PANEL" -tree | grep -c '"quilma"' || true; }
main_window() { xdotool search --onlyvisible --name '^Quilma .*Handybilder pixelgenau$' 2>/dev/null | head -n1; }

"$QUILMA" >"$XS_DIR/quilma.out" 2>&1 &
PID=$!
XS_PIDS+=("$PID")

xs_wait '[ "$(tray_icons)" -ge 1 ]' 15 || fail "no tray icon appeared"
sleep 2.5 # longer than the wait for a tray, after which a program without one shows itself
[ "$(tray_icons)" -eq 1 ] || fail "expected one tray icon, found $(tray_icons)"
[ -z "$(main_window)" ] || fail "the main window is shown after start-up"
late=$(grep -oE '[^/]*(libcurl|libgstreamer|libQt6PrintSupport|libqrencode|libquilma-|imageformats/)[^ ]*' \
    "/proc/$PID/maps" | sort -u || true)
[ -z "$late" ] || fail "start-up loaded: $late"

# A second start: shows the running program, ends itself, adds no icon.
timeout 10 "$QUILMA" >"$XS_DIR/second.out" 2>&1 || fail "second instance did not end cleanly"
xs_wait '[ -n "$(main_window)" ]' 5 || fail "second start did not show the main window"
kill -0 "$PID" 2>/dev/null || fail "the first instance ended"
[ "$(tray_icons)" -eq 1 ] || fail "expected one tray icon after a second start, found $(tray_icons)"

# Right-click the icon and choose "Beenden", the last entry of the menu.
ICON=$(xdotool search --onlyvisible --classname '^quilma$' | while read -r w; do
    xwininfo -id "$PANEL" -tree | grep -q "$(printf '0x%x' "$w")" && echo "$w" && break
done)
[ -n "$ICON" ] || fail "cannot find the icon window"
eval "$(xdotool getwindowgeometry --shell "$ICON")"
xdotool mousemove --window "$ICON" $((WIDTH / 2)) $((HEIGHT / 2)) click 3
xs_wait '[ "$(xs_visible_windows quilma)" -ge 3 ]' 5 ||
    fail "the tray menu did not open"
xdotool key Up Up Up Up Return

for _ in $(seq 50); do kill -0 "$PID" 2>/dev/null || break; sleep 0.1; done
kill -0 "$PID" 2>/dev/null && fail "Beenden did not end the program"
wait "$PID" || fail "the program ended with an error: $(cat "$XS_DIR/quilma.out")"
xs_wait '[ "$(tray_icons)" -eq 0 ]' 5 || fail "the tray icon is still there"

for together in 2 5; do
    pids=()
    for i in $(seq "$together"); do
        "$QUILMA" >"$XS_DIR/start-$together-$i.out" 2>&1 &
        pids+=($!)
        XS_PIDS+=($!)
    done
    # All but one end at once, each having handed its request on.
    ended=0
    for _ in $(seq 100); do
        ended=0
        for p in "${pids[@]}"; do kill -0 "$p" 2>/dev/null || ended=$((ended + 1)); done
        [ "$ended" -ge $((together - 1)) ] && break
        sleep 0.1
    done
    [ "$ended" -eq $((together - 1)) ] || fail "$together at once: $ended of them ended"
    for p in "${pids[@]}"; do
        if kill -0 "$p" 2>/dev/null; then PID=$p; else
            wait "$p" || fail "$together at once: a later start failed: $(cat "$XS_DIR"/start-"$together"-*.out)"
        fi
    done
    xs_wait '[ -n "$(main_window)" ]' 10 || fail "$together at once: the main window never appeared"
    xs_wait '[ "$(tray_icons)" -eq 1 ]' 10 || fail "$together at once: expected one tray icon, found $(tray_icons)"

    kill -TERM "$PID"
    for _ in $(seq 50); do kill -0 "$PID" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$PID" 2>/dev/null && fail "SIGTERM did not end the program"
    wait "$PID" || fail "SIGTERM: the program ended with status $?"
    xs_wait '[ "$(tray_icons)" -eq 0 ]' 5 || fail "SIGTERM: the tray icon is still there"
    [ ! -e "$XDG_RUNTIME_DIR/quilma.lock" ] && [ ! -e "$XDG_RUNTIME_DIR/quilma.sock" ] ||
        fail "SIGTERM: lock or socket left: $(ls "$XDG_RUNTIME_DIR")"
    xs_wait '[ -z "$(main_window)" ]' 5 || fail "SIGTERM: the main window is still there"
done
echo "PASS"
