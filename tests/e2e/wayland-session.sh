# Sourced by the Wayland end-to-end scripts: a headless sway with Xwayland, a private D-Bus
# session bus, PipeWire and the desktop portal (xdg-desktop-portal-wlr), all stopped by PID
# when the script exits. sway refuses to run as root, so it runs as WL_USER (nobody) in a
# runtime folder of its own; the bus, the portals and the program run as the caller.
# WL_BACKGROUND: a picture for the desktop's background (default a plain colour).
# Exits with 77 (skipped) where a needed program is missing.
for tool in sway swaybg Xwayland grim pipewire dbus-daemon setpriv xhost \
    /usr/libexec/xdg-desktop-portal /usr/libexec/xdg-desktop-portal-wlr; do
    command -v "$tool" >/dev/null ||
        { echo "SKIP: $tool is not installed (see scripts/setup)"; exit 77; }
done
[ "$(id -u)" -eq 0 ] || { echo "SKIP: the session needs root to run sway as another user"; exit 77; }

WL_USER=${WL_USER:-nobody}
WL_DIR=$(mktemp -d /tmp/quilma-wayland.XXXXXX)
chmod 0711 "$WL_DIR"
WL_PIDS=()
wl_cleanup() {
    local p
    if [ -S "$WL_DIR/rt/bus" ]; then
        # The portals the bus started, then the bus itself below.
        for p in $(busctl --address="unix:path=$WL_DIR/rt/bus" list --no-legend 2>/dev/null |
            awk '$1 ~ /^:/ && $2 ~ /^[0-9]+$/ && $3 != "busctl" { print $2 }' | sort -u); do
            [ "$p" = "$WL_BUS_PID" ] || kill "$p" 2>/dev/null || true
        done
    fi
    for p in "${WL_PIDS[@]}"; do kill "$p" 2>/dev/null || true; done
    for p in "${WL_PIDS[@]}"; do wait "$p" 2>/dev/null || true; done
    # sway starts Xwayland through a child of its own, which outlives a sway stopped while
    # Xwayland was still coming up; both name this session's folder or descend from it.
    # Stuck waiting for the gone compositor, they answer only to KILL.
    for p in $(pgrep -f -- "$WL_DIR/"); do
        kill -KILL $(pgrep -P "$p") "$p" 2>/dev/null || true
    done
    rm -rf "$WL_DIR"
}
trap wl_cleanup EXIT
wl_wait() {
    local i
    for i in $(seq $((${2:-10} * 20))); do eval "$1" && return 0; sleep 0.05; done
    return 1
}
wl_fail() { echo "FAIL: $*" >&2; for f in "$WL_DIR"/*.log; do echo "== $f" >&2; tail -n 20 "$f" >&2; done; exit 1; }

export XDG_RUNTIME_DIR="$WL_DIR/rt" XDG_CONFIG_HOME="$WL_DIR/config" XDG_CACHE_HOME="$WL_DIR/cache"
export DBUS_SESSION_BUS_ADDRESS="unix:path=$WL_DIR/rt/bus"
export XDG_CURRENT_DESKTOP=sway XDG_SESSION_TYPE=wayland NO_AT_BRIDGE=1
unset DISPLAY WAYLAND_DISPLAY
WRUN="$WL_DIR/rt-sway"
mkdir -p "$XDG_RUNTIME_DIR" "$WRUN" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$WL_DIR/services"
chmod 0700 "$XDG_RUNTIME_DIR" "$WRUN"
chown "$WL_USER" "$WRUN"

# A bus that starts only the portal's services: a default one would start anything installed.
for s in org.freedesktop.portal.Desktop org.freedesktop.impl.portal.desktop.wlr \
    org.freedesktop.impl.portal.desktop.gtk org.freedesktop.impl.portal.PermissionStore; do
    cp "/usr/share/dbus-1/services/$s.service" "$WL_DIR/services/"
done
cat >"$WL_DIR/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig><type>session</type><listen>$DBUS_SESSION_BUS_ADDRESS</listen><auth>EXTERNAL</auth>
 <servicedir>$WL_DIR/services</servicedir>
 <policy context="default"><allow send_destination="*" eavesdrop="true"/>
  <allow eavesdrop="true"/><allow own="*"/></policy></busconfig>
CONF
dbus-daemon --config-file="$WL_DIR/bus.conf" --nofork --nopidfile >"$WL_DIR/dbus.log" 2>&1 &
WL_BUS_PID=$!
WL_PIDS+=("$WL_BUS_PID")
wl_wait '[ -S "$XDG_RUNTIME_DIR/bus" ]' || wl_fail "no session bus"

# The wlr portal ends at start-up without PipeWire.
pipewire >"$WL_DIR/pipewire.log" 2>&1 &
WL_PIDS+=($!)
wl_wait '[ -S "$XDG_RUNTIME_DIR/pipewire-0" ]' || wl_fail "PipeWire did not start"

if [ -n "${WL_BACKGROUND:-}" ]; then
    cp "$WL_BACKGROUND" "$WL_DIR/background.png"
    chmod 0644 "$WL_DIR/background.png"
    background="$WL_DIR/background.png stretch"
else
    background="#204060 solid_color"
fi
printf '%s\n' "output HEADLESS-1 resolution 1280x720 position 0,0 bg $background" \
    'default_border none' 'default_floating_border none' 'xwayland enable' \
    'focus_on_window_activation focus' >"$WL_DIR/sway.conf"
chmod 0644 "$WL_DIR/sway.conf"
env XDG_RUNTIME_DIR="$WRUN" HOME="$WRUN" WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 \
    WLR_RENDERER=pixman setpriv --reuid="$WL_USER" --regid="$(id -g "$WL_USER")" --clear-groups \
    sway -c "$WL_DIR/sway.conf" >"$WL_DIR/sway.log" 2>&1 &
WL_PIDS+=($!)
wl_wait 'ls "$WRUN"/sway-ipc.*.sock >/dev/null 2>&1' || wl_fail "sway did not start"
export WAYLAND_DISPLAY="$WRUN/$(ls "$WRUN" | grep -E '^wayland-[0-9]+$' | head -n1)"
export SWAYSOCK=$(ls "$WRUN"/sway-ipc.*.sock)
wl_wait 'swaymsg -t get_version >/dev/null 2>&1' || wl_fail "sway does not answer"
# Xwayland starts with the first X client and admits only sway's user unless told otherwise.
# (sway splits its commands at ';', so one exec each.)
swaymsg exec "xhost +si:localuser:$(id -un)" >/dev/null
swaymsg exec "echo \$DISPLAY > $WRUN/x-display" >/dev/null
wl_wait '[ -s "$WRUN/x-display" ]' || wl_fail "Xwayland did not start"
export DISPLAY=$(cat "$WRUN/x-display")
wl_wait 'xdpyinfo >/dev/null 2>&1' || wl_fail "Xwayland does not admit $(id -un)"
dbus-update-activation-environment WAYLAND_DISPLAY="$WAYLAND_DISPLAY" DISPLAY="$DISPLAY" \
    XDG_CURRENT_DESKTOP=sway XDG_SESSION_TYPE=wayland NO_AT_BRIDGE=1

# xdg-desktop-portal-wlr 0.7 may leave a call that arrives while it starts unanswered until
# something else wakes it; the frontend then waits 25 s for it at its own start. Started
# and answering first, the backend answers the frontend at once.
wl_ping() {
    timeout 2 busctl --address="$DBUS_SESSION_BUS_ADDRESS" call "$1" /org/freedesktop/portal/desktop \
        org.freedesktop.DBus.Peer Ping >/dev/null 2>&1
}
wl_wait 'wl_ping org.freedesktop.impl.portal.desktop.wlr' 20 || wl_fail "the wlr portal does not answer"
