#!/usr/bin/env bash
# How long a capture takes to show, side by side with flameshot, on a private Xvfb.
#
#   bench/capture_latency.sh BUILD_DIR          e.g. bench/capture_latency.sh build
#
# Environment: SIZES (default "1920x1080 3840x2160"), WARM runs (default 7), COLD runs
# (default 3), IDLE seconds before a cold run (default 32: Quilma gives back its grab memory
# and the selection window's surface 30 s after a capture), POLL_MS (default 2).
# flameshot must be installed (apt-get install -y --no-install-recommends flameshot).
#
# Figures, medians over the runs, per screen size:
# - quilma show:   "c" of the "&Bearbeiten" menu ("&Capture", frame help off) until the
#                  full-screen selection window is mapped.
# - quilma editor: Enter in the selection until the editor window "Capturebild ..." is mapped.
# - flameshot gui: the command `flameshot gui` until its full-screen overlay is mapped.
# Cold: after IDLE seconds without a capture (Quilma) or with no flameshot running at all (the
# command starts the program); warm: right after the previous capture (flameshot's tray
# daemon running). Quilma and flameshot runs alternate. Times come from $EPOCHREALTIME around
# a poll of the window list every POLL_MS (plus the cost of one xdotool call); the mean poll
# period is printed as the resolution. "Mapped" is when X reports the window viewable, which
# for both programs follows their first paint of the frozen screen by one event-loop turn.
set -euo pipefail
BUILD=$(realpath "${1:?build directory}")
HERE=$(cd "$(dirname "$0")" && pwd)
QUILMA="$BUILD/src/app/quilma"
read -ra SIZES <<<"${SIZES:-1920x1080 3840x2160}"
WARM=${WARM:-7} COLD=${COLD:-3} IDLE=${IDLE:-32} POLL=$(awk "BEGIN { print ${POLL_MS:-2} / 1000 }")
command -v flameshot >/dev/null || { echo "flameshot is not installed" >&2; exit 1; }

now_ms() { local t=$EPOCHREALTIME; echo "${t%.*}${t#*.}" | awk '{ printf "%.1f", $1 / 1000 }'; }
# Waits until the command in $1 succeeds; prints the milliseconds since $2.
until_ok() {
    local start=$2 t1
    for _ in $(seq 5000); do
        if eval "$1"; then
            t1=$(now_ms)
            awk "BEGIN { printf \"%.1f\", $t1 - $start }"
            return 0
        fi
        sleep "$POLL"
    done
    echo "timed out: $1" >&2
    return 1
}
median() { sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
quilma_windows() { xdotool search --onlyvisible --classname '^quilma$' 2>/dev/null | wc -l; }
selection_shown() { [ -n "$(xdotool search --onlyvisible --name '^Quilma$' 2>/dev/null)" ]; }
overlay_shown() { [ -n "$(xdotool search --onlyvisible --classname '^flameshot$' 2>/dev/null)" ]; }
# flameshot processes started here (the first `flameshot gui` stays on as the tray daemon).
FLAMESHOT_PIDS=()

for size in "${SIZES[@]}"; do
    (
        export XS_SCREEN="${size}x24"
        . "$HERE/../tests/e2e/x-session.sh"
        export HOME="$XS_DIR/home"
        mkdir -p "$HOME" "$XDG_CONFIG_HOME/flameshot"
        printf '[General]\nshowStartupLaunchMessage=false\nshowHelp=false\nshowSidePanelButton=false\n' \
            >"$XDG_CONFIG_HOME/flameshot/flameshot.ini"
        dbus-daemon --session --nofork --print-address=1 >"$XS_DIR/bus" 2>/dev/null &
        XS_PIDS+=($!)
        xs_wait '[ -s "$XS_DIR/bus" ]' 5
        export DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$XS_DIR/bus")
        xs_noise_picture "$XS_DIR/noise.png"
        display -geometry +0+0 -title noise "$XS_DIR/noise.png" &
        XS_PIDS+=($!)
        timeout 10 xdotool search --sync --onlyvisible --name '^noise$' >/dev/null

        "$QUILMA" >"$XS_DIR/quilma.out" 2>&1 &
        XS_PIDS+=($!)
        xs_wait '[ "$(quilma_windows)" -ge 1 ]' 15
        sleep 1
        timeout 10 "$QUILMA" >/dev/null 2>&1 # a second start shows the main window
        xs_wait '[ "$(quilma_windows)" -ge 2 ]' 5
        WINDOW=$(xdotool search --onlyvisible --name '^Quilma .*Handybilder pixelgenau$' | head -n1)

        quilma_run() { # prints "show editor"
            local t0 show editor
            xdotool windowactivate --sync "$WINDOW" key alt+b
            sleep 0.3
            t0=$(now_ms)
            xdotool key c
            show=$(until_ok selection_shown "$t0")
            sleep 0.3
            t0=$(now_ms)
            xdotool key Return
            editor=$(until_ok 'xdotool search --onlyvisible --name "^Capturebild" >/dev/null 2>&1' "$t0")
            echo "$show $editor"
            sleep 0.3
            # The editor is closed again, so that the next capture opens it anew.
            xdotool windowactivate --sync "$(xdotool search --onlyvisible --name "^Capturebild" | head -n1)" \
                key alt+F4
            xs_wait '! xdotool search --onlyvisible --name "^Capturebild" >/dev/null 2>&1' 5
        }
        flameshot_run() { # $1: cold (no flameshot running) or warm
            local t0 ms
            local p
            if [ "$1" = cold ]; then
                for p in "${FLAMESHOT_PIDS[@]}"; do kill "$p" 2>/dev/null || true; done
                for p in "${FLAMESHOT_PIDS[@]}"; do wait "$p" 2>/dev/null || true; done
                FLAMESHOT_PIDS=()
            fi
            t0=$(now_ms)
            flameshot gui >/dev/null 2>&1 &
            FLAMESHOT_PIDS+=($!) XS_PIDS+=($!)
            ms=$(until_ok overlay_shown "$t0")
            echo "$ms"
            sleep 0.3
            xdotool key Escape
            xs_wait '! overlay_shown' 5
        }

        # One unmeasured round fills the caches.
        quilma_run >/dev/null
        flameshot_run cold >/dev/null
        : >"$XS_DIR/q-warm" >"$XS_DIR/q-cold" >"$XS_DIR/f-warm" >"$XS_DIR/f-cold"
        for _ in $(seq "$WARM"); do
            quilma_run >>"$XS_DIR/q-warm"
            flameshot_run warm >>"$XS_DIR/f-warm"
        done
        for _ in $(seq "$COLD"); do
            flameshot_run cold >>"$XS_DIR/f-cold"
            sleep "$IDLE"
            quilma_run >>"$XS_DIR/q-cold"
        done
        xdotool windowactivate --sync "$WINDOW" key alt+d b 2>/dev/null || true

        for kind in warm cold; do
            qs=$(cut -d' ' -f1 "$XS_DIR/q-$kind" | median)
            qe=$(cut -d' ' -f2 "$XS_DIR/q-$kind" | median)
            fs=$(median <"$XS_DIR/f-$kind")
            printf '%s %s: quilma show %6.1f ms, editor %6.1f ms | flameshot gui %6.1f ms | flameshot/quilma show %.2f (n=%s)\n' \
                "$size" "$kind" "$qs" "$qe" "$fs" "$(awk "BEGIN { print $fs / $qs }")" \
                "$(wc -l <"$XS_DIR/q-$kind")"
        done
        t0=$(now_ms)
        for _ in $(seq 20); do selection_shown || true; sleep "$POLL"; done
        echo "$size: poll period (resolution) $(awk "BEGIN { printf \"%.1f\", ($(now_ms) - $t0) / 20 }") ms"
    )
done
