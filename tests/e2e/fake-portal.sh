# Sourced after x-session.sh: a private session bus with the stand-in desktop portal on it,
# serving the picture $1 and answering after the delays $2 (see fake_portal_main.cpp); it
# writes what it is asked into $XS_DIR/portal.out. The program started after it takes the
# session for a Wayland one and grabs through the portal.
start_fake_portal() {
    mkdir -p "$XS_DIR/shots"
    dbus-daemon --nofork --print-address=1 \
        --config-file="$(dirname "${BASH_SOURCE[0]}")/../support/private-bus.conf" >"$XS_DIR/bus" 2>"$XS_DIR/bus.log" &
    XS_PIDS+=($!)
    xs_wait '[ -s "$XS_DIR/bus" ]' 5 || fail "no private bus"
    export DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$XS_DIR/bus") WAYLAND_DISPLAY=quilma-test-wayland
    "$BUILD/tests/fake_portal" "$1" "$XS_DIR/shots" ${2:+"$2"} >"$XS_DIR/portal.out" &
    XS_PIDS+=($!)
    xs_wait 'grep -q "^ready" "$XS_DIR/portal.out"' 10 || fail "the stand-in portal did not start"
}
portal_requests() { grep -c '^request' "$XS_DIR/portal.out" || true; }
# The window the request numbered $1 named as its parent ("" for none).
portal_parent() { sed -n "s/^request $1 parent //p" "$XS_DIR/portal.out"; }
