#!/usr/bin/env bash
# The real program against files that block a reader and a signal while it waits: a FIFO
# in place of the settings file must not hang the start and is told in a box; with the
# file dialog open on /proc, SIGTERM still ends the program within 2 s.
set -euo pipefail
BUILD=${1:?build directory}
. "$(dirname "$0")/x-session.sh"
QUILMA="$BUILD/src/app/quilma"

fail() { echo "FAIL: $*" >&2; cat "$XS_DIR/quilma.out" >&2 || true; exit 1; }
PANEL=$(xs_find --classname panel)
tray_icons() { xwininfo -id "$PANEL" -tree | grep -c '"quilma"' || true; }
main_window() { xdotool search --onlyvisible --name '^Quilma .*Handybilder pixelgenau$' 2>/dev/null | head -n1; }
box_text() { xdotool search --onlyvisible --name '^Quilma$' 2>/dev/null | head -n1; }
ended_within() { # pid, tenths of a second
    local _
    for _ in $(seq "$2"); do kill -0 "$1" 2>/dev/null || return 0; sleep 0.1; done
    return 1
}

# A FIFO as the settings file: opening it for reading would wait for a writer for ever.
mkdir -p "$XDG_CONFIG_HOME/quilma"
mkfifo "$XDG_CONFIG_HOME/quilma/registry.reg"
"$QUILMA" >"$XS_DIR/quilma.out" 2>&1 &
PID=$!
XS_PIDS+=("$PID")
xs_wait '[ "$(tray_icons)" -ge 1 ]' 15 || fail "a FIFO as settings file hung the start"
xs_wait '[ -n "$(box_text)" ]' 10 || fail "nobody was told that the settings cannot be read"
grep -q "registry.reg“ lässt sich nicht lesen (keine gewöhnliche Datei)" "$XS_DIR/quilma.out" ||
    fail "stderr does not name the reason"
[ -p "$XDG_CONFIG_HOME/quilma/registry.reg" ] || fail "the FIFO was replaced"
kill -TERM "$PID"
ended_within "$PID" 20 || fail "SIGTERM did not end the program"
wait "$PID" || true
rm "$XDG_CONFIG_HOME/quilma/registry.reg"

# The load dialog open on /proc (a failed save there is not remembered, so it is opened
# here by hand), then SIGTERM: the modal dialog does not keep the program alive.
"$QUILMA" >"$XS_DIR/quilma.out" 2>&1 &
PID=$!
XS_PIDS+=("$PID")
xs_wait '[ "$(tray_icons)" -ge 1 ]' 15 || fail "no tray icon appeared"
timeout 10 "$QUILMA" >/dev/null 2>&1 || fail "second start did not end"
xs_wait '[ -n "$(main_window)" ]' 10 || fail "the main window did not appear"
xdotool windowactivate --sync "$(main_window)" key ctrl+o
DIALOG=""
xs_wait 'DIALOG=$(xdotool search --onlyvisible --name "^(Öffnen|Open|Datei öffnen)" 2>/dev/null | head -n1); [ -n "$DIALOG" ]' 10 ||
    fail "the load dialog did not open"
xdotool windowactivate --sync "$DIALOG" type --delay 20 "/proc/"
xdotool key --window "$DIALOG" Return
kill -0 "$PID" 2>/dev/null || fail "the program ended on its own"
kill -TERM "$PID"
ended_within "$PID" 20 || fail "SIGTERM with the dialog open did not end the program within 2 s"
echo "PASS"
