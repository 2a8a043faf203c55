#!/usr/bin/env bash
# Starts that come together: whichever start runs, the others' requests to show the
# program are answered once it stands, so the main window appears. SIGTERM then ends the
# program like "Beenden": tray icon gone, lock and socket gone, status 0.
set -euo pipefail
BUILD=${1:?build directory}
. "$(dirname "$0")/x-session.sh"
QUILMA="$BUILD/src/app/quilma"

fail() { echo "FAIL: $*" >&2; exit 1; }
PANEL=$(xdotool search --classname panel | head -n1)
tray_icons() { xwininfo -id "$PANEL" -tree | grep -c '"quilma"' || true; }
main_window() { xdotool search --onlyvisible --name '^Quilma .*Handybilder pixelgenau$' 2>/dev/null | head -n1; }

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
