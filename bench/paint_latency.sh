#!/usr/bin/env bash
# How fast a capture shows the frozen screen, warm and cold, and how fast the program starts
# to its tray icon: Quilma next to flameshot, ksnip and a bare Qt tray program, timed from the
# X server's own map and DAMAGE events (bench/paint_stopwatch, no polling).
#
#   bench/paint_latency.sh BUILD_DIR          e.g. bench/paint_latency.sh build
#
# Needs the targets paint_stopwatch and qt_tray_floor built, and flameshot and ksnip
# installed (scripts/setup --test). Environment: SIZES (default "1920x1080 3840x2160"),
# RUNS warm runs and start-up rounds (9), COLD runs (9), GAP seconds between warm runs (2),
# IDLE seconds before a cold round (35), ROUNDS of the memory part (100), CPU_IDLE seconds
# of idle CPU accounting after them (30), PARTS (default
# "warm cold memory start"), QUILMA_BEFORE:
# another build of quilma (e.g. of the previous commit), measured alongside as "quilma_before"
# (its own runtime folder, so that the two do not meet as one instance).
#
# Capture, per screen size, on one private Xvfb with openbox and trayer, a private session
# bus and fresh settings; all three programs run in the tray, as they do when a desktop
# shortcut is pressed:
#   quilma --capture   (hands the request to the running Quilma)
#   flameshot gui      (flameshot's daemon running)
#   ksnip -r           (ksnip's tray instance running)
# The clock starts in the child just before exec; "map" is the MapNotify of the program's
# full-screen window, "paint" the first DAMAGE on it (the frozen screen drawn). Escape closes
# the window; the next run waits until it is gone. One unmeasured capture each first.
# Warm: runs GAP s apart, the programs alternating run by run. Cold: IDLE s without any
# capture, then before each program's run the page cache is dropped (where permitted:
# root), so each program has been idle at least IDLE s.
# Memory and idle CPU of the running Quilma (VmRSS, utime + stime from /proc): after start-up;
# at the end of each cold round's idle period (the most, against the start-up) and the CPU
# time spent during those periods; after capture round 1 and round ROUNDS of quick captures
# (quilma --capture, Escape) right after one another, IDLE s after those, and its CPU time
# during the CPU_IDLE s that follow.
# Start: bench/tray_startup.sh with the same stopwatch, rounds of quilma, flameshot, ksnip
# and qt_tray_floor (QApplication + QSystemTrayIcon, -O2), each from a fresh home.
# Prints medians and min-max in ms, the ratios to Quilma, and the load average.
set -euo pipefail
BUILD=$(realpath "${1:?usage: $0 BUILD_DIR}")
HERE=$(cd "$(dirname "$0")" && pwd)
QUILMA=${QUILMA:-$BUILD/src/app/quilma} # another build of it, e.g. for a before/after
WATCH="$BUILD/bench/paint_stopwatch"
read -ra SIZES <<<"${SIZES:-1920x1080 3840x2160}"
read -ra PARTS <<<"${PARTS:-warm cold memory start}"
RUNS=${RUNS:-9} COLD=${COLD:-9} GAP=${GAP:-2} IDLE=${IDLE:-35} ROUNDS=${ROUNDS:-100}
CPU_IDLE=${CPU_IDLE:-30}
PROGRAMS=(quilma flameshot ksnip)
QUILMA_BEFORE=${QUILMA_BEFORE:-}
[ -z "$QUILMA_BEFORE" ] || PROGRAMS+=(quilma_before)
export QUILMA_BEFORE
for tool in "$WATCH" "$BUILD/bench/qt_tray_floor" "$QUILMA"; do
    [ -x "$tool" ] || { echo "build it first: $tool" >&2; exit 1; }
done
for peer in flameshot ksnip; do
    command -v "$peer" >/dev/null || { echo "$peer is not installed" >&2; exit 1; }
done
part() { [[ " ${PARTS[*]} " == *" $1 "* ]]; }

echo "$(nproc) CPUs, load average at the start: $(cut -d' ' -f1-3 /proc/loadavg)"
can_drop=0
if [ -w /proc/sys/vm/drop_caches ]; then can_drop=1; else echo "page cache not dropped: not root"; fi

for size in "${SIZES[@]}"; do
    part warm || part cold || part memory || break
    (
        export XS_SCREEN="${size}x24"
        . "$HERE/../tests/e2e/x-session.sh"
        trap xs_cleanup EXIT
        export HOME="$XS_DIR/home" XDG_DATA_HOME="$XS_DIR/data" XDG_STATE_HOME="$XS_DIR/state"
        mkdir -p "$HOME" "$XDG_DATA_HOME" "$XDG_STATE_HOME" "$XDG_CONFIG_HOME/flameshot" \
            "$XDG_CONFIG_HOME/ksnip"
        printf '[General]\nshowStartupLaunchMessage=false\nshowHelp=false\n' \
            >"$XDG_CONFIG_HOME/flameshot/flameshot.ini"
        printf '[Application]\nUseTrayIcon=true\nStartMinimizedToTray=true\n' \
            >"$XDG_CONFIG_HOME/ksnip/ksnip.conf"
        dbus-daemon --session --nofork --print-address=1 >"$XS_DIR/bus" 2>"$XS_DIR/bus.log" &
        XS_PIDS+=($!)
        xs_wait '[ -s "$XS_DIR/bus" ]' 5 || { echo "no session bus" >&2; exit 1; }
        DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$XS_DIR/bus")
        export DBUS_SESSION_BUS_ADDRESS
        width=${size%x*} height=${size#*x}

        mkdir -m 700 "$XS_DIR/before"
        for prog in "${PROGRAMS[@]}"; do
            case $prog in
            quilma) "$QUILMA" ;;
            quilma_before) XDG_RUNTIME_DIR=$XS_DIR/before "$QUILMA_BEFORE" ;;
            *) "$prog" ;;
            esac >"$XS_DIR/$prog.out" 2>&1 &
            XS_PIDS+=($!)
            [ "$prog" != quilma ] || shell_pid=$!
            if [ "$prog" = quilma_before ]; then
                started="[ -S '$XS_DIR/before/quilma.sock' ]"
            else
                started="[ -n \"\$(xdotool search --classname '^$prog\$' 2>/dev/null)\" ]"
            fi
            xs_wait "$started" 20 ||
                { echo "$prog did not start" >&2; exit 1; }
        done
        sleep 2 # the programs settle in the tray (not timed)
        # Quilma's resident memory in KiB, and its CPU time in clock ticks (user + system).
        rss_kb() { awk '/^VmRSS:/ { print $2 }' "/proc/$quilma_pid/status"; }
        cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$quilma_pid/stat"; }
        # The program runs below the subshell started for it above.
        quilma_pid=$(pgrep -x -P "$shell_pid" quilma || echo "$shell_pid")
        fresh_kb=$(rss_kb)

        # Visible windows of class $1 as large as the screen.
        overlays() {
            local w
            for w in $(xdotool search --onlyvisible --classname "^$1\$" 2>/dev/null); do
                xwininfo -id "$w" 2>/dev/null | awk -v W="$width" -v H="$height" \
                    '/Width:/ { w = $2 } /Height:/ { h = $2 } END { if (w == W && h == H) print "x" }'
            done
        }
        capture() { # program label
            local prog=$1 cmd watcher
            case $prog in
            quilma) cmd=("$QUILMA" --capture) ;;
            quilma_before) cmd=(env XDG_RUNTIME_DIR="$XS_DIR/before" "$QUILMA_BEFORE" --capture) ;;
            flameshot) cmd=(flameshot gui) ;;
            ksnip) cmd=(ksnip -r) ;;
            esac
            : >"$XS_DIR/watch"
            "$WATCH" --fullscreen "${prog%_before}" 20000 -- "${cmd[@]}" >"$XS_DIR/watch" \
                2>>"$XS_DIR/watch.err" &
            watcher=$!
            xs_wait "[ -s '$XS_DIR/watch' ] || ! kill -0 $watcher 2>/dev/null" 25
            [ -s "$XS_DIR/watch" ] || { echo "$prog: $(cat "$XS_DIR/watch.err")" >&2; exit 1; }
            [ "$2" = warmup ] || echo "$2 $(cut -d' ' -f1-2 "$XS_DIR/watch")" >>"$XS_DIR/$prog.times"
            xs_wait "[ -n \"\$(overlays ${prog%_before})\" ]" 10 || true
            xdotool key Escape
            xs_wait "[ -z \"\$(overlays ${prog%_before})\" ]" 10 ||
                { echo "$prog: the window did not close" >&2; exit 1; }
            wait "$watcher" 2>/dev/null || true
        }
        for prog in "${PROGRAMS[@]}"; do capture "$prog" warmup; done
        rotate() { local i=$(($1 % ${#PROGRAMS[@]})); echo "${PROGRAMS[@]:i}" "${PROGRAMS[@]:0:i}"; }
        if part warm; then
            for run in $(seq "$RUNS"); do
                for prog in $(rotate "$run"); do
                    sleep "$GAP"
                    capture "$prog" warm
                done
            done
        fi
        if part cold; then
            for run in $(seq "$COLD"); do
                ticks=$(cpu_ticks)
                sleep "$IDLE"
                echo "$(rss_kb) $(($(cpu_ticks) - ticks))" >>"$XS_DIR/idle"
                for prog in $(rotate "$run"); do
                    sync
                    [ "$can_drop" = 0 ] || echo 3 >/proc/sys/vm/drop_caches
                    capture "$prog" cold
                done
            done
        fi

        if part memory; then
            for round in $(seq "$ROUNDS"); do
                "$QUILMA" --capture
                xs_wait '[ -n "$(overlays quilma)" ]' 10 ||
                    { echo "quilma: no selection window in round $round" >&2; exit 1; }
                xdotool key Escape
                xs_wait '[ -z "$(overlays quilma)" ]' 10 ||
                    { echo "quilma: the window did not close in round $round" >&2; exit 1; }
                [ "$round" != 1 ] || round1_kb=$(rss_kb)
            done
            roundN_kb=$(rss_kb)
            # Idle after the captures, once what they kept for a quick next one is given back.
            sleep "$IDLE"
            rested_kb=$(rss_kb) ticks=$(cpu_ticks)
            sleep "$CPU_IDLE"
            rested_ticks=$(($(cpu_ticks) - ticks))
        fi

        echo
        echo "capture at $size, load average now: $(cut -d' ' -f1-3 /proc/loadavg)"
        if part warm || part cold; then
            printf '%-6s %-10s %4s %20s %22s %14s\n' kind program runs 'map ms (min-max)' \
                'paint ms (min-max)' 'paint/quilma'
        fi
        for kind in warm cold; do
            part "$kind" || continue
            base=$(awk -v k="$kind" '$1 == k { print $3 }' "$XS_DIR/quilma.times" | sort -g |
                awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }')
            for prog in "${PROGRAMS[@]}"; do
                awk -v k="$kind" '$1 == k' "$XS_DIR/$prog.times" | awk -v k="$kind" -v p="$prog" -v b="$base" '
                    { m[NR] = $2; d[NR] = $3 }
                    function med(a, n,    i, j, t) {
                        for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
                        return (n % 2) ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
                    }
                    END {
                        mm = med(m, NR); dm = med(d, NR)
                        printf "%-6s %-10s %4d %7.1f (%5.1f-%6.1f) %7.1f (%6.1f-%6.1f) %13.2fx\n",
                            k, p, NR, mm, m[1], m[NR], dm, d[1], d[NR], dm / b }'
            done
        done
        kib() { awk -v k="$1" 'BEGIN { printf "%.1f MiB", k / 1024 }'; }
        echo "quilma's memory: $(kib "$fresh_kb") after start-up"
        if part memory; then
            echo "  after capture round 1: $(kib "$round1_kb"), after round $ROUNDS:" \
                "$(kib "$roundN_kb") ($(kib $((roundN_kb - round1_kb))) more)"
            echo "  $IDLE s later: $(kib "$rested_kb") ($(kib $((rested_kb - fresh_kb))) on the" \
                "start-up), then CPU $((rested_ticks * 1000 / $(getconf CLK_TCK))) ms in $CPU_IDLE s"
        fi
        if part cold; then
            awk -v f="$fresh_kb" -v idle="$IDLE" -v hz="$(getconf CLK_TCK)" '
                { r[NR] = $1; t += $2; if ($1 > m) m = $1 }
                END { printf "  after %d s idle, before each cold round: %.1f MiB at most (%+.1f MiB on the start-up), CPU while idle: %d ms in %d s\n", idle, m / 1024, (m - f) / 1024, t * 1000 / hz, NR * idle }' \
                "$XS_DIR/idle"
        fi
    )
done

if part start; then
    echo
    echo "start to tray icon, load average now: $(cut -d' ' -f1-3 /proc/loadavg)"
    RUNS=$RUNS IDLE=0 CPU_WINDOW=1 PROGRAMS="quilma flameshot ksnip qt_tray_floor${QUILMA_BEFORE:+ quilma_before}" \
        "$HERE/tray_startup.sh" "$BUILD" | awk '/^program|^load|^(quilma|quilma_before|flameshot|ksnip|qt_tray_floor) /'
fi
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
