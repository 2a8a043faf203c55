#!/usr/bin/env bash
# The settings dialog end to end: `quilma --settings`, handed to the running program, sets
# the upload target (a loopback FTP server) and its account; OK writes wap.def and the
# password, and the next upload of a capture lands on that server.
set -euo pipefail
BUILD=${1:?build directory}
. "$(dirname "$0")/x-session.sh"
QUILMA="$BUILD/src/app/quilma"
fail() { echo "FAIL: $*" >&2; exit 1; }

# No browser is opened for real.
printf '#!/bin/sh\necho "$1" >>"%s/opened"\n' "$XS_DIR" >"$XS_DIR/browser"
chmod 755 "$XS_DIR/browser"
export BROWSER="$XS_DIR/browser"
WAP="$XDG_CONFIG_HOME/quilma/wap.def"
[ ! -e "$WAP" ] || fail "a wap.def is there before the dialog"

# The account "user" with the password "pass", neither of them the program's defaults.
xs_start_ftp_server plain "$XS_DIR/ftproot"

xs_start_and_capture "$QUILMA"

"$QUILMA" --settings || fail "quilma --settings was not handed to the running program"
xs_wait '[ -n "$(xdotool search --onlyvisible --name "^Einstellungen$" 2>/dev/null)" ]' 10 ||
    fail "the settings dialog did not open"
DIALOG=$(xs_find --onlyvisible --name '^Einstellungen$')
xdotool windowactivate --sync "$DIALOG"
# Each field through its label's mnemonic, as a keyboard user fills it.
type_into() {
    xdotool key --delay 100 "$1" ctrl+a BackSpace
    xdotool type --delay 20 "$2"
}
type_into alt+f "127.0.0.1:$FTP_PORT"
type_into alt+b user
type_into alt+p pass
type_into alt+w http://bilder.example/wap/
xdotool key Return
xs_wait '[ -z "$(xdotool search --onlyvisible --name "^Einstellungen$" 2>/dev/null)" ]' 10 ||
    fail "OK did not close the dialog"
# Line 4 stays empty: the default connection, passive, was kept.
mapfile -t LINES < <(tr -d '\r' <"$WAP" 2>/dev/null)
[ "${LINES[0]:-}" = http://bilder.example/wap/ ] && [ "${LINES[1]:-}" = "127.0.0.1:$FTP_PORT" ] &&
    [ "${LINES[2]:-}" = user ] && [ -z "${LINES[3]:-}" ] ||
    fail "wap.def holds: $(cat "$WAP" 2>/dev/null)"

xdotool windowactivate --sync "$EDITOR" key ctrl+w
xs_wait '[ -n "$(xdotool search --onlyvisible --name "^Bild übertragen$" 2>/dev/null)" ]' 10 ||
    fail "no question before the upload"
xdotool key Return # OK
xs_wait '[ -n "$(xdotool search --onlyvisible --name "^Übertragung beendet$" 2>/dev/null)" ]' 20 ||
    fail "no report after the upload: $(xdotool search --onlyvisible --name . getwindowname %@ 2>/dev/null | tr '\n' '|')"
xdotool key Escape # no printout

# Only "user" with "pass" may write there: the picture proves both came from the dialog.
NAME=$(ls "$XS_DIR/ftproot")
[[ "$NAME" =~ ^[a-z]{8}\.jpg$ ]] || fail "the server holds '$NAME'"
[ "$(identify -format '%wx%h' "$XS_DIR/ftproot/$NAME")" = 128x128 ] || fail "the picture's size"
echo "PASS ($NAME)"
