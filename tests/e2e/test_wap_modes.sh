#!/usr/bin/env bash
# The upload in the other connection kinds of wap.def's fourth line, end to end from the
# editor's Ctrl+W: "active" against a loopback server that refuses passive transfers, and
# "tls" and "tls-wenn-möglich" against one that requires TLS with a certificate for 127.0.0.1
# (so a stored file there went over TLS). The program trusts
# the system's certificate store only, so it runs in a mount namespace of its own in which the
# system's bundle also holds the test certificate; without the right to make one, the test
# is skipped.
set -euo pipefail
BUILD=${1:?build directory}
. "$(dirname "$0")/x-session.sh"
SUPPORT="$(cd "$(dirname "$0")/../support" && pwd)"
QUILMA="$BUILD/src/app/quilma"
fail() { echo "FAIL: $*" >&2; cat "$XS_DIR/quilma.out" "$XS_DIR"/ftp-*.log >&2 2>/dev/null; exit 1; }
SYSTEM_BUNDLE=/etc/ssl/certs/ca-certificates.crt

# A private mount namespace: as root directly, otherwise as root of a user namespace.
if [ ! -f "$SYSTEM_BUNDLE" ]; then
    echo "SKIP: no system certificate bundle at $SYSTEM_BUNDLE"
    exit 77
elif unshare -m true 2>/dev/null; then
    UNSHARE="unshare -m"
elif unshare -rm true 2>/dev/null; then
    UNSHARE="unshare -rm"
else
    echo "SKIP: no mount namespace may be made here (needs root or user namespaces)"
    exit 77
fi

openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 \
    -addext subjectAltName=IP:127.0.0.1 -keyout "$XS_DIR/key.pem" -out "$XS_DIR/cert.pem" \
    >"$XS_DIR/openssl.log" 2>&1 || fail "openssl made no certificate: $(cat "$XS_DIR/openssl.log")"
cat "$SYSTEM_BUNDLE" "$XS_DIR/cert.pem" >"$XS_DIR/bundle.crt"
cat >"$XS_DIR/quilma-trusting" <<SH
#!/bin/sh
exec $UNSHARE sh -c 'mount --bind "$XS_DIR/bundle.crt" "$SYSTEM_BUNDLE" && exec "$QUILMA"'
SH
chmod 755 "$XS_DIR/quilma-trusting"

# One server per kind, each with the account "wap" and the program's default password; the
# server of a kind is named by its first word.
KINDS=(active tls tls-wenn-möglich)
declare -A PORT
for kind in "${KINDS[@]}"; do
    mkdir "$XS_DIR/root-$kind"
    /usr/bin/python3 "$SUPPORT/ftp_server.py" "${kind%%-*}" "$XS_DIR/root-$kind" "$XS_DIR/cert.pem" \
        "$XS_DIR/key.pem" >"$XS_DIR/ftp-$kind.port" 2>"$XS_DIR/ftp-$kind.log" &
    XS_PIDS+=($!)
    xs_wait "[ -s '$XS_DIR/ftp-$kind.port' ]" 10 || fail "the $kind FTP server did not start"
    PORT[$kind]=$(head -n1 "$XS_DIR/ftp-$kind.port")
done

# The service page after an upload goes to a recorder, not to a browser.
xs_record_opened
mkdir -p "$XDG_CONFIG_HOME/quilma"

xs_start_and_capture "$XS_DIR/quilma-trusting"
for kind in "${KINDS[@]}"; do
    printf 'http://wap.example/\r\n127.0.0.1:%s\r\nwap\r\n%s\r\n' "${PORT[$kind]}" "$kind" \
        >"$XDG_CONFIG_HOME/quilma/wap.def"
    xdotool windowactivate --sync "$EDITOR" key ctrl+w
    xs_wait '[ -n "$(xdotool search --onlyvisible --name "^Bild übertragen$" 2>/dev/null)" ]' 10 ||
        fail "$kind: no question before the upload"
    xdotool key Return # OK
    xs_wait '[ -n "$(xdotool search --onlyvisible --name "^Übertragung beendet$" 2>/dev/null)" ]' 20 ||
        fail "$kind: no report after the upload: $(xdotool search --onlyvisible --name . getwindowname %@ 2>/dev/null | tr '\n' '|')"
    xdotool key Escape # Nein: nothing printed
    xs_wait '[ -z "$(xdotool search --onlyvisible --name "^Übertragung beendet$" 2>/dev/null)" ]' 10 ||
        fail "$kind: the report did not close"
    NAME=$(ls "$XS_DIR/root-$kind")
    [[ "$NAME" =~ ^[a-z]{8}\.jpg$ ]] || fail "$kind: the server holds '$NAME'"
    [ "$(identify -format '%wx%h' "$XS_DIR/root-$kind/$NAME")" = 128x128 ] ||
        fail "$kind: the sent picture is not the 128 x 128 capture"
done
echo PASS
