# Sourced by the GNOME end-to-end scripts: a headless GNOME Shell (Wayland, with the Xwayland
# it starts itself) on a private D-Bus session bus and a private, empty system bus, with the
# real desktop portal and its GNOME backend, all stopped by PID when the script exits. The
# screen is a plain GN_BACKGROUND (default #204060) below the shell's top bar.
# gn_permission yes|no stores whether programs outside a sandbox may take screenshots, none
# forgets it. The session starts with "yes": without an answer stored, the shell asks in a
# dialog that nobody answers here and that stays on the screen for the rest of the session.
# Exits with 77 (skipped) where a needed program is missing.
for tool in gnome-shell dbus-daemon busctl gdbus dbus-update-activation-environment xdotool \
    /usr/libexec/xdg-desktop-portal /usr/libexec/xdg-desktop-portal-gnome \
    /usr/libexec/xdg-permission-store; do
    command -v "$tool" >/dev/null ||
        { echo "SKIP: $tool is not installed (see scripts/setup)"; exit 77; }
done
/usr/bin/python3 -c 'import gi; gi.require_version("Gtk", "3.0"); from gi.repository import Gtk' 2>/dev/null ||
    { echo "SKIP: Python's GTK 3 is not installed (see scripts/setup)"; exit 77; }

GN_DIR=$(mktemp -d /tmp/quilma-gnome.XXXXXX)
GN_PIDS=()     # the test's own processes
GN_BUS_PIDS=()
GN_SHELL_PID=""
gn_cleanup() {
    local p children=""
    for p in "${GN_PIDS[@]}"; do kill "$p" 2>/dev/null || true; done
    for p in "${GN_PIDS[@]}"; do wait "$p" 2>/dev/null || true; done
    if [ -S "$GN_DIR/rt/bus" ]; then
        # Whatever the bus started: portal, backend, permission store.
        for p in $(busctl --address="unix:path=$GN_DIR/rt/bus" list --no-legend 2>/dev/null |
            awk '$1 ~ /^:/ && $2 ~ /^[0-9]+$/ && $3 != "busctl" { print $2 }' | sort -u); do
            [ "$p" = "$GN_SHELL_PID" ] || kill "$p" 2>/dev/null || true
        done
    fi
    if [ -n "$GN_SHELL_PID" ]; then
        # Xwayland goes down with the shell; noted first for a shell that does not end.
        children=$(pgrep -P "$GN_SHELL_PID" || true)
        kill "$GN_SHELL_PID" 2>/dev/null || true
        gn_wait '! kill -0 "$GN_SHELL_PID" 2>/dev/null' 10 || kill -KILL "$GN_SHELL_PID" 2>/dev/null || true
        wait "$GN_SHELL_PID" 2>/dev/null || true
        for p in $children; do kill -KILL "$p" 2>/dev/null || true; done
        # Mutter locks each X display it takes with a file holding its PID; a shell that did
        # not end by itself leaves them and the sockets behind. Only those: another number
        # may belong to another server.
        for p in /tmp/.X*-lock; do
            [ -f "$p" ] && [ "$(tr -d ' \n' <"$p")" = "$GN_SHELL_PID" ] || continue
            p=${p#/tmp/.X}
            rm -f "/tmp/.X11-unix/X${p%-lock}" "/tmp/.X$p"
        done
    fi
    for p in "${GN_BUS_PIDS[@]}"; do kill "$p" 2>/dev/null || true; done
    for p in "${GN_BUS_PIDS[@]}"; do wait "$p" 2>/dev/null || true; done
    rm -rf "$GN_DIR"
}
trap gn_cleanup EXIT
# Waits until the command $1 succeeds, for $2 seconds (default 10) however long one try takes.
gn_wait() {
    local end=$((SECONDS + ${2:-10}))
    until eval "$1"; do
        [ "$SECONDS" -lt "$end" ] || return 1
        sleep 0.05
    done
}
gn_fail() {
    echo "FAIL: $*" >&2
    for f in "$GN_DIR"/*.log; do echo "== $f" >&2; tail -n 20 "$f" >&2; done
    exit 1
}
gn_has_name() {
    busctl --address="$DBUS_SESSION_BUS_ADDRESS" list --no-legend 2>/dev/null | awk '{ print $1 }' |
        grep -qxF "$1"
}
# A bus of TYPE listening on the socket PATH that starts only the services in DIR.
gn_bus() {
    cat >"$GN_DIR/$1-bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig><type>$1</type><listen>unix:path=$2</listen><auth>EXTERNAL</auth>
 <servicedir>$3</servicedir>
 <policy context="default"><allow send_destination="*" eavesdrop="true"/>
  <allow eavesdrop="true"/><allow own="*"/></policy></busconfig>
CONF
    dbus-daemon --config-file="$GN_DIR/$1-bus.conf" --nofork --nopidfile >"$GN_DIR/$1-bus.log" 2>&1 &
    GN_BUS_PIDS+=($!)
}
gn_permission() {
    local store=org.freedesktop.impl.portal.PermissionStore
    if [ "$1" = none ]; then
        gdbus call --session -d $store -o /org/freedesktop/impl/portal/PermissionStore \
            -m $store.DeletePermission screenshot screenshot '' >/dev/null
    else
        gdbus call --session -d $store -o /org/freedesktop/impl/portal/PermissionStore \
            -m $store.SetPermission screenshot true screenshot '' "['$1']" >/dev/null
    fi
}

export HOME="$GN_DIR/home" XDG_RUNTIME_DIR="$GN_DIR/rt" XDG_CONFIG_HOME="$GN_DIR/home/.config"
export XDG_DATA_HOME="$GN_DIR/home/.local/share" XDG_CACHE_HOME="$GN_DIR/home/.cache"
export DBUS_SESSION_BUS_ADDRESS="unix:path=$XDG_RUNTIME_DIR/bus"
export XDG_CURRENT_DESKTOP=GNOME XDG_SESSION_TYPE=wayland NO_AT_BRIDGE=1 GTK_A11Y=none
unset DISPLAY WAYLAND_DISPLAY XAUTHORITY
mkdir -p "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME/glib-2.0/settings" "$GN_DIR/services" \
    "$GN_DIR/system-services" "$GN_DIR/data/gnome-shell/modes"
chmod 0700 "$XDG_RUNTIME_DIR"

# The session bus starts only the portal's services: a default one would start anything
# installed. The portal chooses its GNOME backend by XDG_CURRENT_DESKTOP.
for s in org.freedesktop.portal.Desktop org.freedesktop.impl.portal.desktop.gnome \
    org.freedesktop.impl.portal.PermissionStore; do
    cp "/usr/share/dbus-1/services/$s.service" "$GN_DIR/services/"
done
gn_bus session "$XDG_RUNTIME_DIR/bus" "$GN_DIR/services"
# The shell dies at start-up without a system bus to ask logind on; an empty one will do.
gn_bus system "$XDG_RUNTIME_DIR/system_bus" "$GN_DIR/system-services"
gn_wait '[ -S "$XDG_RUNTIME_DIR/bus" ] && [ -S "$XDG_RUNTIME_DIR/system_bus" ]' ||
    gn_fail "the private buses did not start"

# A session mode without the overview the shell starts in (it would show windows as small
# pictures) and without notifications (root is told for ever that it is privileged). The
# shell reads modes only from XDG_DATA_DIRS.
echo '{ "parentMode": "user", "hasOverview": false, "hasNotifications": false, "showWelcomeDialog": false }' \
    >"$GN_DIR/data/gnome-shell/modes/quilma-test.json"
# Settings from a key file rather than dconf: a known background (the default wallpaper is a
# WebP picture that this system may not read), and no animations to wait for.
cat >"$XDG_CONFIG_HOME/glib-2.0/settings/keyfile" <<KEYS
[org/gnome/desktop/background]
picture-uri=''
picture-uri-dark=''
primary-color='${GN_BACKGROUND:-#204060}'
color-shading-type='solid'
picture-options='none'

[org/gnome/desktop/interface]
enable-animations=false
KEYS
env DBUS_SYSTEM_BUS_ADDRESS="unix:path=$XDG_RUNTIME_DIR/system_bus" GSETTINGS_BACKEND=keyfile \
    XDG_DATA_DIRS="$GN_DIR/data:${XDG_DATA_DIRS:-/usr/local/share:/usr/share}" \
    gnome-shell --headless --wayland --virtual-monitor 1280x720 --mode=quilma-test \
    >"$GN_DIR/shell.log" 2>&1 &
GN_SHELL_PID=$!
# The shell offers its screenshots on the bus late in its start; a busy machine takes long.
gn_wait 'gn_has_name org.gnome.Shell.Screenshot || ! kill -0 "$GN_SHELL_PID" 2>/dev/null' 90
kill -0 "$GN_SHELL_PID" 2>/dev/null || gn_fail "GNOME Shell ended at its start"
gn_has_name org.gnome.Shell.Screenshot || gn_fail "GNOME Shell did not offer its screenshots"
gn_wait 'grep -q "GNOME Shell started" "$GN_DIR/shell.log"' 30 || gn_fail "GNOME Shell did not finish its start"
# Xwayland takes the first free display number, and admits only clients with its key.
WAYLAND_DISPLAY=$(sed -n "s/.*Using Wayland display name '\(wayland-[0-9]*\)'.*/\1/p" "$GN_DIR/shell.log" | head -n1)
DISPLAY=$(sed -n 's/.*Using public X11 display \(:[0-9]*\),.*/\1/p' "$GN_DIR/shell.log" | head -n1)
XAUTHORITY=$(ls "$XDG_RUNTIME_DIR"/.mutter-Xwaylandauth.* 2>/dev/null | head -n1)
[ -n "$WAYLAND_DISPLAY" ] && [ -n "$DISPLAY" ] && [ -n "$XAUTHORITY" ] ||
    gn_fail "GNOME Shell named no Wayland display, X display or X key"
export WAYLAND_DISPLAY DISPLAY XAUTHORITY
gn_wait 'xdpyinfo >/dev/null 2>&1' 30 || gn_fail "Xwayland does not answer on $DISPLAY"
dbus-update-activation-environment WAYLAND_DISPLAY="$WAYLAND_DISPLAY" DISPLAY="$DISPLAY" \
    XAUTHORITY="$XAUTHORITY" XDG_CURRENT_DESKTOP=GNOME XDG_SESSION_TYPE=wayland NO_AT_BRIDGE=1 \
    GTK_A11Y=none HOME="$HOME" XDG_CONFIG_HOME="$XDG_CONFIG_HOME" XDG_DATA_HOME="$XDG_DATA_HOME" \
    XDG_CACHE_HOME="$XDG_CACHE_HOME"
gn_permission yes || gn_fail "the permission store did not take the screenshot permission"
