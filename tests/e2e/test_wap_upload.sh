#!/usr/bin/env bash
# The upload end to end: a capture from the tray, Ctrl+W in the editor, OK, and the picture
# lands on a loopback FTP server under a random name; Yes in the report prints the address
# on the default printer (a private CUPS queue that keeps the job's PDF), with its QR code.
set -euo pipefail
BUILD=${1:?build directory}
. "$(dirname "$0")/x-session.sh"
QUILMA="$BUILD/src/app/quilma"
fail() { echo "FAIL: $*" >&2; exit 1; }

# FTP server with the account "wap" and the program's default password.
xs_start_ftp_server plain "$XS_DIR/ftproot"

# A private CUPS server whose default queue writes each job to a file.
CUPS="$XS_DIR/cups"
mkdir -p "$CUPS/etc/ppd" "$CUPS/state" "$CUPS/cache" "$CUPS/spool" "$CUPS/tmp" "$CUPS/bin/backend" \
    "$CUPS/out"
chmod 755 "$XS_DIR"
chmod 1777 "$CUPS/out" "$CUPS/tmp"
ln -s /usr/lib/cups/filter "$CUPS/bin/filter"
ln -s /usr/lib/cups/daemon "$CUPS/bin/daemon"
cat >"$CUPS/bin/backend/keep" <<'SH'
#!/bin/sh
[ $# -eq 0 ] && { echo 'direct keep "Unknown" "Keeps the job in a file"'; exit 0; }
cat "${6:--}" >"${DEVICE_URI#keep:}"
SH
chmod 755 "$CUPS/bin/backend/keep"
cat >"$CUPS/etc/cupsd.conf" <<CONF
Listen $CUPS/cups.sock
Browsing Off
WebInterface No
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order allow,deny
    Allow all
  </Limit>
</Policy>
CONF
cat >"$CUPS/etc/cups-files.conf" <<CONF
ServerRoot $CUPS/etc
StateDir $CUPS/state
CacheDir $CUPS/cache
RequestRoot $CUPS/spool
TempDir $CUPS/tmp
ErrorLog $CUPS/error_log
AccessLog $CUPS/access_log
PageLog $CUPS/page_log
ServerBin $CUPS/bin
DataDir /usr/share/cups
CONF
/usr/sbin/cupsd -f -c "$CUPS/etc/cupsd.conf" -s "$CUPS/etc/cups-files.conf" >"$CUPS/cupsd.out" 2>&1 &
XS_PIDS+=($!)
export CUPS_SERVER="$CUPS/cups.sock"
xs_wait '[ -S "$CUPS_SERVER" ] && lpstat -r >/dev/null 2>&1' 10 || fail "cupsd did not start"
lpadmin -p Seite -v "keep:$CUPS/out/page.pdf" -E
lpadmin -d Seite

# The browser: records the page the program opens.
cat >"$XS_DIR/browser" <<SH
#!/bin/sh
echo "\$1" >>"$XS_DIR/opened"
SH
chmod 755 "$XS_DIR/browser"
export BROWSER="$XS_DIR/browser"

mkdir -p "$XDG_CONFIG_HOME/quilma"
printf 'http://wap.example/bilder/\r\n127.0.0.1:%s\r\nwap\r\npassive\r\n' "$FTP_PORT" \
    >"$XDG_CONFIG_HOME/quilma/wap.def"

# Known pixels to capture.
convert -size 240x240 gradient:'#ff2000-#0030ff' -swirl 90 "$XS_DIR/pattern.png"
xs_show_picture "$XS_DIR/pattern.png" pattern 200 100 || fail "the pattern window did not show the pattern"
import -window root "$XS_DIR/before.png"

xs_start_and_capture "$QUILMA"
xdotool key ctrl+w

xs_wait '[ -n "$(xdotool search --onlyvisible --name "^Bild übertragen$" 2>/dev/null)" ]' 10 ||
    fail "no question before the upload"
xdotool key Return # OK
xs_wait '[ -n "$(xdotool search --onlyvisible --name "^Übertragung beendet$" 2>/dev/null)" ]' 20 ||
    fail "no report after the upload: $(xdotool search --onlyvisible --name . getwindowname %@ 2>/dev/null | tr '\n' '|')"
xdotool key Return # Ja: print

NAME=$(ls "$XS_DIR/ftproot")
[[ "$NAME" =~ ^[a-z]{8}\.jpg$ ]] || fail "the server holds '$NAME'"
ADDRESS="http://wap.example/bilder/$NAME"
# The sent picture is the selected screen region, within the JPEG's tolerance.
convert "$XS_DIR/before.png" -crop 128x128+260+180 +repage "$XS_DIR/expected.png"
[ "$(identify -format '%wx%h' "$XS_DIR/ftproot/$NAME")" = 128x128 ] || fail "the picture's size"
worst=$(compare -metric PAE "$XS_DIR/ftproot/$NAME" "$XS_DIR/expected.png" null: 2>&1 | sed 's/ .*//' || true)
[ "${worst%.*}" -le 1028 ] || fail "the sent picture differs from the screen by $worst of 65535"
[ "$(cat "$XS_DIR/opened" 2>/dev/null)" = "http://wap.example/bilder/w.htm" ] ||
    fail "the service page was not opened: $(cat "$XS_DIR/opened" 2>/dev/null)"

xs_wait '[ -s "$CUPS/out/page.pdf" ] && pdfinfo "$CUPS/out/page.pdf" >/dev/null 2>&1' 20 ||
    fail "nothing printed: $(tail -n3 "$CUPS/error_log" 2>/dev/null)"
# The font may set "fi" or "fl" of the random name as one glyph, read back as a ligature.
pdftotext -layout "$CUPS/out/page.pdf" - |
    python3 -c 'import sys, unicodedata; sys.stdout.write(unicodedata.normalize("NFKC", sys.stdin.read()))' |
    sed 's/^ *//; s/ *$//' | sed -e :a -e '/^\n*$/{$d;N;ba' -e '}' >"$XS_DIR/page.txt"
printf '%s\n' "Sie können das Bild innerhalb von 24 Stunden mit Ihrem Handy im WAP* unter" \
    "$ADDRESS" "downloaden!" "" "*Es entstehen WAP-Gebühren Ihres Dienstanbieters!" >"$XS_DIR/lines.txt"
diff "$XS_DIR/lines.txt" <(sed '/^\f*$/{$d}' "$XS_DIR/page.txt" | head -n5) >&2 ||
    fail "the printout's lines"
pdftoppm -r 100 -png -singlefile "$CUPS/out/page.pdf" "$XS_DIR/page"
[ "$(zbarimg -q --raw "$XS_DIR/page.png")" = "$ADDRESS" ] || fail "the printed QR code"
echo "PASS ($ADDRESS)"
