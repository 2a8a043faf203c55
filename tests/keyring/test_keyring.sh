#!/usr/bin/env bash
# The upload password against a real keyring: test_keyring.sh BUILD MODE
#   secrets  a gnome-keyring-daemon (Secret Service only) on a private session bus: the
#            password moves from WapPasswort into the keyring and leaves the settings file
#   nobus    no session bus at all: the settings file holds it
#   noservice a private bus without a keyring on it: the settings file holds it
#   locked   a keyring that cannot take the password (no keyring of its own, nobody to ask for
#            one): nothing is stored, least of all in the settings file
# Everything it starts runs in a folder of its own and is stopped at the end.
set -euo pipefail
build=$1 mode=$2
tool=$build/tests/keyring_tool
here=$(cd "$(dirname "$0")" && pwd)
dir=$(mktemp -d)
# Every background job of this script is one of its daemons.
trap 'kill $(jobs -p) 2>/dev/null || true; wait; rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
# Polls the command $1 every tenth of a second for at most $2 seconds.
wait_for() {
    local i
    for ((i = 0; i < $2 * 10; i++)); do eval "$1" && return 0; sleep 0.1; done
    return 1
}

# Nothing of the user's session may be reached: no display to autolaunch a bus from, no
# runtime folder holding the user's bus, no keyrings of theirs.
unset DISPLAY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS XDG_CURRENT_DESKTOP
export HOME=$dir/home XDG_CONFIG_HOME=$dir/config XDG_DATA_HOME=$dir/data
export XDG_CACHE_HOME=$dir/cache XDG_RUNTIME_DIR=$dir/run
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
settings=$XDG_CONFIG_HOME/quilma/registry.reg

start_bus() {
    dbus-daemon --nofork --print-address=1 --config-file="$here/../support/private-bus.conf" \
        >"$dir/bus" 2>"$dir/bus.log" &
    wait_for '[ -s "$dir/bus" ]' 10 || fail "no private bus"
    DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$dir/bus")
    export DBUS_SESSION_BUS_ADDRESS
}
secret_service_up() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null |
        grep -q 'boolean true'
}

# An old version's password in the settings file, read while no keyring holds one.
old='alt Passwort'
printf '%s\n' "$old" | "$tool" store-setting
grep -q 'WapPasswort' "$settings" || fail "the old password was not stored"
printf '%s\n' "$old" | "$tool" read-is || fail "the old password in the settings file was not read"

new='neu geheim 7'
case "$mode" in
secrets)
    start_bus
    printf 'schluessel' | gnome-keyring-daemon --foreground --unlock --components=secrets \
        >"$dir/keyring.out" 2>"$dir/keyring.log" &
    wait_for secret_service_up 10 || { cat "$dir/keyring.log" >&2; fail "no Secret Service"; }
    [ "$("$tool" available)" = ja ] || fail "the keyring was not found"
    # Still nothing in the keyring: the settings file's password counts.
    printf '%s\n' "$old" | "$tool" read-is || fail "the settings file's password was not read"
    [ "$(printf '%s\n' "$new" | "$tool" write)" = Schlüsselbund ] ||
        fail "the password did not go into the keyring"
    [ "$(secret-tool lookup server quilma user wap)" = "$new" ] ||
        fail "the keyring does not hold the new password"
    ! grep -q 'WapPasswort' "$settings" || fail "WapPasswort stayed in the settings file"
    ! grep -qF "$new" "$settings" || fail "the settings file holds the password"
    ! grep -qF "$old" "$settings" || fail "the settings file still holds the old password"
    printf '%s\n' "$new" | "$tool" read-is || fail "a new process did not read the keyring's password"
    # An empty password clears the entry: the default applies again.
    [ "$(printf '\n' | "$tool" write)" = Schlüsselbund ] || fail "clearing missed the keyring"
    ! secret-tool lookup server quilma user wap >/dev/null || fail "the entry stayed in the keyring"
    printf 'vorbatil\n' | "$tool" read-is || fail "the default did not apply after clearing"
    ;;
nobus | noservice)
    [ "$mode" = nobus ] || start_bus
    [ "$("$tool" available)" = nein ] || fail "a secret store was reported"
    [ "$(printf '%s\n' "$new" | "$tool" write)" = Datei ] ||
        fail "the password did not go into the settings file"
    grep -q 'WapPasswort' "$settings" || fail "WapPasswort is missing from the settings file"
    printf '%s\n' "$new" | "$tool" read-is || fail "the settings file's password was not read back"
    ;;
locked)
    start_bus
    gnome-keyring-daemon --foreground --components=secrets \
        >"$dir/keyring.out" 2>"$dir/keyring.log" &
    wait_for secret_service_up 10 || { cat "$dir/keyring.log" >&2; fail "no Secret Service"; }
    [ "$(printf '%s\n' "$new" | "$tool" write)" = "nicht gespeichert" ] ||
        fail "a password the keyring did not take was reported as stored"
    ! grep -qF "$new" "$settings" || fail "the password went into the settings file in the clear"
    printf '%s\n' "$old" | "$tool" read-is || fail "the password before the failed write was lost"
    ;;
*) fail "unknown mode $mode" ;;
esac
echo "PASS $mode"
