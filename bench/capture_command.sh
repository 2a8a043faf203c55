#!/usr/bin/env bash
# Time from a capture key to the frozen screen on display: "quilma --capture" until Quilma's
# selection window is shown, side by side with "flameshot gui" until flameshot's overlay is
# shown. Both programs already run in the tray, as they do when a desktop shortcut is pressed.
#
#   bench/capture_command.sh BUILD_DIR          e.g. bench/capture_command.sh build
#
# Environment: RUNS (default 15).
#
# Method, the same for both programs:
# - One private X session (tests/e2e/x-session.sh: Xvfb 1280x800, openbox, trayer), one
#   private D-Bus session bus (flameshot's "gui" reaches its tray process over it), fresh
#   HOME and XDG folders; flameshot without its start-up balloon.
# - Both programs are started once and left in the tray; one unmeasured warm-up capture each.
# - Runs alternate (quilma, flameshot, quilma, ...), so that load from elsewhere on the machine
#   falls on both alike.
# - The clock starts with $EPOCHREALTIME just before the command is forked and stops when a
#   window of the program's class as large as the screen is viewable (tools/wait-overlay: one
#   X connection that looks every millisecond, started right after the command).
#   Then Escape closes the window, and the next run waits until it is gone and 0.3 s more.
# Prints each program's median, minimum and maximum in ms, and the ratio of the medians.
set -euo pipefail
BUILD=${1:?usage: $0 BUILD_DIR}
QUILMA=$(realpath -m "$BUILD")/src/app/quilma
RUNS=${RUNS:-15}
command -v flameshot >/dev/null || { echo "flameshot is not installed (apt-get install flameshot)" >&2; exit 1; }

. "$(dirname "$0")/../tests/e2e/x-session.sh"
export HOME="$XS_DIR/home" XDG_DATA_HOME="$XS_DIR/data" XDG_STATE_HOME="$XS_DIR/state"
mkdir -p "$HOME" "$XDG_DATA_HOME" "$XDG_STATE_HOME" "$XDG_CONFIG_HOME/flameshot"
printf '[General]\nshowStartupLaunchMessage=false\n' >"$XDG_CONFIG_HOME/flameshot/flameshot.ini"
dbus-daemon --session --nofork --print-address=1 >"$XS_DIR/bus" 2>"$XS_DIR/bus.log" &
XS_PIDS+=($!)
xs_wait '[ -s "$XS_DIR/bus" ]' 5 || { echo "no session bus" >&2; exit 1; }
export DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$XS_DIR/bus")
SCREEN_SIZE=$(xdpyinfo | awk '/dimensions:/ { print $2 }')

WAIT="$BUILD/tools/wait-overlay"
[ -x "$WAIT" ] || { echo "build the tool first: cmake --build $BUILD --target wait-overlay" >&2; exit 1; }

"$QUILMA" >"$XS_DIR/quilma.out" 2>&1 &
XS_PIDS+=($!)
flameshot >"$XS_DIR/flameshot.out" 2>&1 &
XS_PIDS+=($!)
xs_wait '[ -n "$(xdotool search --classname "^quilma$" 2>/dev/null)" ] && [ -n "$(xdotool search --classname "^flameshot$" 2>/dev/null)" ]' 20 ||
    { echo "the programs did not start" >&2; exit 1; }
sleep 2

declare -A times
measure() { # program, class, command...
    local program=$1 class=$2 start end
    shift 2
    start=$EPOCHREALTIME
    "$@" >>"$XS_DIR/$program.cmd.out" 2>&1 &
    "$WAIT" "$class" 10000 || { echo "$program: no overlay" >&2; exit 1; }
    end=$EPOCHREALTIME
    times[$program]+="$(echo "($end - $start) * 1000" | bc -l) "
    xdotool key Escape
    "$WAIT" "$class" --gone 5000 || { echo "$program: the overlay did not close" >&2; exit 1; }
    wait $! 2>/dev/null || true
    sleep 0.3
}

run_quilma() { measure quilma quilma "$QUILMA" --capture; }
run_flameshot() { measure flameshot flameshot flameshot gui; }

run_quilma; run_flameshot # warm-up
times=()
for _ in $(seq "$RUNS"); do
    run_quilma
    run_flameshot
done

stats() { tr ' ' '\n' | grep . | sort -g | awk '{ v[NR] = $1 } END {
    m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "%.1f %.1f %.1f", m, v[1], v[NR] }'; }
printf '%-10s %8s %8s %8s  (ms; runs %s, %s)\n' program median min max "$RUNS" "$SCREEN_SIZE"
for p in quilma flameshot; do
    read -r med min max <<<"$(stats <<<"${times[$p]}")"
    printf '%-10s %8s %8s %8s\n' "$p" "$med" "$min" "$max"
    eval "median_$p=$med"
done
echo "ratio flameshot/quilma of the medians: $(echo "scale=2; $median_flameshot / $median_quilma" | bc -l)"
