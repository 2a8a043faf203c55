#!/usr/bin/env bash
# Start-up time to the tray icon and idle cost of Quilma, side by side with flameshot and ksnip.
#
#   bench/tray_startup.sh BUILD_DIR          e.g. bench/tray_startup.sh build
#
# Environment: RUNS (default 7), IDLE seconds before reading memory (3), CPU_WINDOW seconds of
# idle CPU accounting (10), PROGRAMS (default "quilma flameshot ksnip"), STORE_KEYS (default 0:
# no settings store; N: quilma starts with a store of its settings plus N keys of one value
# each, 95000 giving 3.99 MB, just under the store's 4 MB limit). QUILMA_BEFORE: another build
# of quilma, measured as "quilma_before" when PROGRAMS names it.
#
# The peers are Debian packages; this script installs nothing. Install them once with
#   apt-get install -y --no-install-recommends flameshot ksnip
# A peer that is not installed is reported as such and skipped.
#
# Method, the same for every program:
# - One private X session (tests/e2e/x-session.sh: Xvfb 1280x800, openbox, trayer).
# - Runs go in rounds (quilma, flameshot, ksnip, quilma, ...) so that load from other processes on
#   the machine falls on all programs alike. One unmeasured warm-up round fills the page cache.
# - Every run gets a fresh, empty HOME, XDG_CONFIG_HOME, XDG_CACHE_HOME, XDG_DATA_HOME,
#   XDG_STATE_HOME and XDG_RUNTIME_DIR, and its own private D-Bus session bus (dbus-daemon, up
#   before the clock starts; no notification server and no StatusNotifierWatcher on it, so Qt
#   uses the XEmbed tray).
#   Without a bus flameshot prints "Unable to connect via DBus"; with a bus it runs as a single
#   process and the PID started here is the one that owns the icon (checked through _NET_WM_PID).
# - Settings a user would make for a tray-only start, written to the fresh config before start:
#     flameshot: [General] showStartupLaunchMessage=false  (else a "Hello, I'm here!" balloon
#                window opens next to the tray on every start)
#     ksnip:     [Application] UseTrayIcon=true, StartMinimizedToTray=true  (else its main window
#                opens next to the icon)
#     quilma:    nothing (or the STORE_KEYS store); it starts with a tray icon and no window.
# - Start-to-icon: bench/paint_stopwatch --tray starts the program and watches the X server's
#   events; the clock runs from just before exec until a window of the program's WM_CLASS
#   instance is embedded in the tray and mapped (no polling; bench/paint_latency.sh also times
#   the icon's first paint).
# - After IDLE seconds: VmRSS (/proc/PID/status), Pss and Private_Dirty (/proc/PID/smaps_rollup),
#   summed over the process and any children. Pss falls when other processes map the same Qt
#   library (Qt 6 for quilma, Qt 5 for the peers), so the number of such processes is printed too;
#   Private_Dirty (heap, stacks, written library data) does not depend on them. Then CPU time (sum of /proc/PID/task/*/schedstat run time) and
#   context switches (voluntary + involuntary, all threads; each is a wake-up or a preemption)
#   over CPU_WINDOW seconds of idling.
# - The program is ended with SIGTERM and waited for; the next run starts once its icon is gone.
set -euo pipefail

BUILD=${1:?usage: $0 BUILD_DIR}
QUILMA=${QUILMA:-$(realpath -m "$BUILD")/src/app/quilma}
WAITER=$(realpath -m "$BUILD")/bench/paint_stopwatch
RUNS=${RUNS:-7}
IDLE=${IDLE:-3}
CPU_WINDOW=${CPU_WINDOW:-10}
STORE_KEYS=${STORE_KEYS:-0}
read -ra PROGRAMS <<<"${PROGRAMS:-quilma flameshot ksnip}"

. "$(dirname "$0")/../tests/e2e/x-session.sh"
RUNNING=()
trap 'kill "${RUNNING[@]}" 2>/dev/null || true; xs_cleanup' EXIT
PANEL=$(xdotool search --classname '^panel$' | head -n1)
exec {PAUSE_FD}<> <(:)
pause() { read -rt "$1" -u "$PAUSE_FD" || true; }

command_of() {
    case $1 in
    quilma) echo "$QUILMA" ;;
    qt_tray_floor) echo "$(realpath -m "$BUILD")/bench/qt_tray_floor" ;;
    quilma_before) echo "${QUILMA_BEFORE:-}" ;;
    *) command -v "$1" || true ;;
    esac
}

# The settings of a user who has run quilma, plus $1 keys: "[HKEY_CURRENT_USER\Quilma\kN]" "v"="1".
settings_store() {
    awk -v n="$1" 'BEGIN {
        printf "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Quilma]\n"
        printf "\"Breite\"=\"176\"\n\"H\303\266he\"=\"208\"\n\"CHilfe\"=\"-1\"\n"
        for (i = 0; i < n; i++) printf "[HKEY_CURRENT_USER\\Quilma\\k%d]\n\"v\"=\"1\"\n", i
    }'
}

write_config() { # program config-home
    case $1 in
    quilma)
        if [ "$STORE_KEYS" -gt 0 ]; then
            mkdir -p "$2/quilma"
            cp "$XS_DIR/registry.reg" "$2/quilma/registry.reg"
        fi
        ;;
    flameshot)
        mkdir -p "$2/flameshot"
        printf '[General]\nshowStartupLaunchMessage=false\n' >"$2/flameshot/flameshot.ini"
        ;;
    ksnip)
        mkdir -p "$2/ksnip"
        printf '[Application]\nUseTrayIcon=true\nStartMinimizedToTray=true\n' >"$2/ksnip/ksnip.conf"
        ;;
    esac
}

# One fork per poll: the tree is matched in the shell.
icon_in_tray() {
    local tree
    tree=$(xwininfo -id "$PANEL" -tree 2>/dev/null) || return 1
    [[ $tree == *"(\"$1\" "* ]]
}
icon_window() { xwininfo -id "$PANEL" -tree | awk -v inst="(\"$1\"" 'index($0, inst) { print $1; exit }'; }

descendants() {
    local p
    echo "$1"
    for p in $(pgrep -P "$1" || true); do descendants "$p"; done
}

sum_kb() { # field file-name pids...
    local field=$1 file=$2 p total=0 v
    shift 2
    for p in "$@"; do
        v=$(awk -v f="$field:" '$1 == f { print $2 }' "/proc/$p/$file" 2>/dev/null || true)
        total=$((total + ${v:-0}))
    done
    echo "$total"
}

# Other processes on the machine that map the same QtCore library as $1.
qt_co_users() {
    local lib
    lib=$(awk '/libQt[0-9]Core\.so/ { print $NF; exit }' "/proc/$1/maps")
    [ -n "$lib" ] || { echo 0; return; }
    grep -lF "$lib" /proc/[0-9]*/maps 2>/dev/null | grep -vcx "/proc/$1/maps" || true
}

cpu_ns_and_switches() { # pids... -> "ns switches"
    local p t ns=0 sw=0 run v
    for p in "$@"; do
        for t in /proc/"$p"/task/*; do
            read -r run _ _ <"$t/schedstat" 2>/dev/null || continue
            ns=$((ns + run))
            v=$(awk '/^(non)?voluntary_ctxt_switches:/ { s += $2 } END { print s + 0 }' "$t/status" 2>/dev/null || echo 0)
            sw=$((sw + v))
        done
    done
    echo "$ns $sw"
}

# One run of one program ($2: warmup or measure). A measured run appends
# "icon_ms rss_kb pss_kb dirty_kb cpu_us switches processes other_windows qt_co_users uss_kb
# painted_ms" to $XS_DIR/<program>.runs.
run_once() {
    local prog=$1 mode=$2 inst=${1%_before} cmd home bus dbus pid waiter elapsed extra owner
    cmd=$(command_of "$prog")
    home=$(mktemp -d "$XS_DIR/home.XXXXXX")
    mkdir -p "$home/.config" "$home/.cache" "$home/.local/share" "$home/.local/state"
    mkdir -m 700 "$home/runtime"
    write_config "$inst" "$home/.config"

    XDG_RUNTIME_DIR="$home/runtime" dbus-daemon --session --nofork --print-address=3 \
        3>"$home/bus" >"$home/dbus.log" 2>&1 &
    dbus=$!
    RUNNING=("$dbus")
    for _ in $(seq 200); do [ -s "$home/bus" ] && break; pause 0.01; done
    bus=$(head -n1 "$home/bus")
    [ -n "$bus" ] || { echo "dbus-daemon did not start" >&2; exit 1; }

    if icon_in_tray "$inst"; then
        echo "$prog: an icon of an earlier run is still in the tray" >&2
        exit 1
    fi

    env HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_CACHE_HOME="$home/.cache" \
        XDG_DATA_HOME="$home/.local/share" XDG_STATE_HOME="$home/.local/state" \
        XDG_RUNTIME_DIR="$home/runtime" DBUS_SESSION_BUS_ADDRESS="$bus" \
        "$WAITER" --tray "$inst" 30000 -- "$cmd" >"$home/embedded" 2>"$home/out.log" &
    waiter=$!
    RUNNING+=("$waiter")
    until [ -s "$home/embedded" ]; do
        if ! kill -0 "$waiter" 2>/dev/null; then
            echo "$prog showed no tray icon; its output:" >&2
            cat "$home/out.log" >&2
            exit 1
        fi
        pause 0.01
    done
    read -r elapsed painted pid <"$home/embedded"

    owner=$(xdotool getwindowpid "$(icon_window "$inst")" 2>/dev/null || echo "?")
    [ "$owner" = "$pid" ] || echo "  note: $prog icon belongs to PID $owner, started PID $pid" >&2

    if [ "$mode" = measure ]; then
        local pids rss pss dirty uss qt before after ns0 sw0 ns1 sw1
        sleep "$IDLE"
        kill -0 "$pid" 2>/dev/null || { echo "$prog ended while idle" >&2; exit 1; }
        extra=$(($(xdotool search --onlyvisible --classname "^$inst\$" 2>/dev/null | wc -l) - 1))
        mapfile -t pids < <(descendants "$pid")
        rss=$(sum_kb VmRSS status "${pids[@]}")
        pss=$(sum_kb Pss smaps_rollup "${pids[@]}")
        dirty=$(sum_kb Private_Dirty smaps_rollup "${pids[@]}")
        uss=$((dirty + $(sum_kb Private_Clean smaps_rollup "${pids[@]}")))
        qt=$(qt_co_users "$pid")
        before=$(cpu_ns_and_switches "${pids[@]}")
        sleep "$CPU_WINDOW"
        after=$(cpu_ns_and_switches "${pids[@]}")
        read -r ns0 sw0 <<<"$before"
        read -r ns1 sw1 <<<"$after"
        echo "$elapsed $rss $pss $dirty $(((ns1 - ns0) / 1000)) $((sw1 - sw0)) ${#pids[@]} $extra $qt $uss $painted" \
            >>"$XS_DIR/$prog.runs"
        awk -v p="$prog" -v ms="$elapsed" -v rss="$rss" -v pss="$pss" -v dirty="$dirty" \
            -v ns=$((ns1 - ns0)) -v sw=$((sw1 - sw0)) -v np="${#pids[@]}" -v ex="$extra" -v qt="$qt" 'BEGIN {
            printf "  %-9s %7.1f ms  RSS %5.1f  PSS %5.1f  dirty %5.1f MiB  idle CPU %5.2f ms  %3d switches  %d process(es)  %d other window(s)  %d other Qt user(s)\n",
                p, ms, rss / 1024, pss / 1024, dirty / 1024, ns / 1e6, sw, np, ex, qt }'
    else
        printf '  %-9s %7s ms  (warm-up)\n' "$prog" "$elapsed"
    fi

    kill "$waiter" 2>/dev/null || true
    wait "$waiter" 2>/dev/null || true
    kill "$dbus" 2>/dev/null || true
    wait "$dbus" 2>/dev/null || true
    for _ in $(seq 500); do icon_in_tray "$inst" || break; pause 0.01; done
    RUNNING=()
    rm -rf "$home"
}

# median/min/max of column $2 (1-based) of file $1, optionally divided by $3
stats() {
    awk -v c="$2" -v d="${3:-1}" '{ print $c / d }' "$1" | sort -g | awk '
        { v[NR] = $1 }
        END {
            m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
            printf "%s %s %s\n", m, v[1], v[NR]
        }'
}

version_of() {
    case $1 in
    quilma) date -r "$QUILMA" +'built %m-%d %H:%M' ;;
    *) dpkg-query -W -f '${Version}' "$1" 2>/dev/null || echo '?' ;;
    esac
}

present=()
for prog in "${PROGRAMS[@]}"; do
    cmd=$(command_of "$prog")
    if [ -n "$cmd" ] && [ -x "$cmd" ]; then
        present+=("$prog")
    else
        echo "skipped: $prog is not installed / built" >&2
    fi
done
[ ${#present[@]} -gt 0 ] || exit 1

if [ "$STORE_KEYS" -gt 0 ]; then
    settings_store "$STORE_KEYS" >"$XS_DIR/registry.reg"
    echo "quilma settings store: $STORE_KEYS keys, $(stat -c %s "$XS_DIR/registry.reg") bytes"
fi
echo "display $DISPLAY, $(nproc) CPUs, load before: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "warm-up round"
for prog in "${present[@]}"; do run_once "$prog" warmup; done
for round in $(seq "$RUNS"); do
    echo "round $round/$RUNS"
    for prog in "${present[@]}"; do run_once "$prog" measure; done
done

echo
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-13s %-16s %4s %8s %15s %9s %8s %8s %8s %10s %11s %10s %9s\n' program version runs 'icon ms' \
    'min-max ms' 'paint ms' 'RSS MiB' 'PSS MiB' 'USS MiB' 'dirty MiB' "CPU ms/${CPU_WINDOW}s" 'switches/s' 'Qt others'
for prog in "${present[@]}"; do
    f="$XS_DIR/$prog.runs"
    read -r ms ms_min ms_max <<<"$(stats "$f" 1)"
    read -r paint _ _ <<<"$(stats "$f" 11)"
    read -r rss _ _ <<<"$(stats "$f" 2 1024)"
    read -r pss _ _ <<<"$(stats "$f" 3 1024)"
    read -r dirty _ _ <<<"$(stats "$f" 4 1024)"
    read -r uss _ _ <<<"$(stats "$f" 10 1024)"
    read -r cpu _ _ <<<"$(stats "$f" 5 1000)"
    read -r sw _ _ <<<"$(stats "$f" 6 "$CPU_WINDOW")"
    read -r _ qt_min qt_max <<<"$(stats "$f" 9)"
    printf '%-13s %-16s %4d %8.1f %15s %9.1f %8.1f %8.1f %8.1f %10.1f %11.2f %10.1f %9s\n' "$prog" "$(version_of "$prog")" \
        "$(wc -l <"$f")" "$ms" "$ms_min-$ms_max" "$paint" "$rss" "$pss" "$uss" "$dirty" "$cpu" "$sw" "$qt_min-$qt_max"
done
