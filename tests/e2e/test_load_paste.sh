#!/usr/bin/env bash
# Pictures into the real main window: a PNG put on the clipboard by xclip and pasted with
# Ctrl+V, then bitmaps chosen in the real file dialog (Ctrl+O) by typing their names. The
# view must show each picture's exact pixels and the read-out must follow the picture size;
# the second dialog opens in the folder of the first file, so a bare name is enough. Last,
# three files dropped on the view through XDND (tests/support/xdnd_drop) leave the third.
set -euo pipefail
BUILD=${1:?build directory}
. "$(dirname "$0")/x-session.sh"
. "$(dirname "$0")/tray-driver.sh"
fail() { echo "FAIL: $*" >&2; cat "$XS_DIR/quilma.out" >&2; [ -n "${KEEP_FAILED:-}" ] && cp "$XS_DIR"/*.png "$KEEP_FAILED"/; exit 1; }

mkdir "$XS_DIR/Meine Bilder"
convert -size 320x240 gradient:'#ff2000-#0030ff' -swirl 90 "PNG24:$XS_DIR/pasted.png"
convert -size 320x240 gradient:'#20ff00-#ff30ff' -swirl 120 -depth 8 "PNG24:$XS_DIR/loaded.png"
convert "$XS_DIR/loaded.png" -type TrueColor "BMP3:$XS_DIR/Meine Bilder/Urlaub.BMP"
convert -size 200x100 plasma:fractal -seed 7 -depth 8 "PNG24:$XS_DIR/second.png"
convert "$XS_DIR/second.png" -type TrueColor "BMP3:$XS_DIR/Meine Bilder/zwei.bmp"
convert -size 240x180 gradient:'#ffff00-#0000a0' -swirl 200 -depth 8 "PNG24:$XS_DIR/third.png"
convert "$XS_DIR/third.png" -type TrueColor "BMP3:$XS_DIR/Meine Bilder/drei (neu).bmp"
cd "$XS_DIR" # the folder a first dialog would open in: not the pictures' folder

"$QUILMA" >"$XS_DIR/quilma.out" 2>&1 &
XS_PIDS+=($!)
xs_wait '[ -n "$(xdotool search --classname "^quilma$" 2>/dev/null)" ]' 15 || fail "quilma did not start"
# The second start keeps asking while the first one is still setting up.
timeout 10 "$QUILMA" >/dev/null 2>&1 || fail "a second start did not end"
xs_wait '[ -n "$(main_window)" ]' 5 || fail "the main window did not show"
WINDOW=$(main_window)

shot() { import -window "$WINDOW" "$XS_DIR/shot-$1.png"; }
# The window drawn and settled: two shots in a row alike, with more than one colour.
settled() {
    shot settle-a && shot settle-b &&
        [ "$(compare -metric AE "$XS_DIR/shot-settle-a.png" "$XS_DIR/shot-settle-b.png" null: 2>&1)" = 0 ] &&
        [ "$(identify -format %k "$XS_DIR/shot-settle-b.png")" -gt 1 ]
}
xs_wait settled 10 || fail "the main window did not finish drawing"
# Where picture $1 (a file) lies whole and exact in the screenshot named $2, as X,Y, or nothing.
find_picture() {
    local found at size
    convert "$1" -crop 16x16+0+0 +repage "$XS_DIR/corner.png"
    found=$(compare -metric AE -subimage-search "$XS_DIR/shot-$2.png" "$XS_DIR/corner.png" null: 2>&1 || true)
    case "$found" in "0 "*) at=${found#*@ } ;; *) return 0 ;; esac
    size=$(identify -format '%wx%h' "$1")
    convert "$XS_DIR/shot-$2.png" -crop "$size+${at%,*}+${at#*,}" +repage "$XS_DIR/found.png"
    [ "$(compare -metric AE "$XS_DIR/found.png" "$1" null: 2>&1 || true)" = 0 ] && echo "$at"
}
# The read-out beside the slider: right of the slider, above the view at X,Y ($2).
readout() {
    local at=$2
    convert "$XS_DIR/shot-$1.png" -crop "150x20+$((${at%,*} + 362))+$((${at#*,} - 28))" +repage \
        "$XS_DIR/readout-$1.png"
}
same() { [ "$(compare -metric AE "$XS_DIR/$1" "$XS_DIR/$2" null: 2>&1 || true)" = 0 ]; }
# Takes screenshot $2 until it shows picture $1 (up to ten seconds); its place on FOUND.
shot_showing() {
    local _
    FOUND=""
    for _ in $(seq 50); do
        shot "$2"
        FOUND=$(find_picture "$1" "$2")
        [ -n "$FOUND" ] && return 0
        sleep 0.2
    done
}

shot before
xclip -quiet -selection clipboard -t image/png -i "$XS_DIR/pasted.png" >/dev/null 2>&1 &
XS_PIDS+=($!)
xs_wait_clipboard image/png || fail "xclip did not offer the picture"
xdotool windowactivate --sync "$WINDOW" key "$(menu_shortcut Form1 "&Bearbeiten" "&Einfügen")"
shot_showing "$XS_DIR/pasted.png" pasted
AT=$FOUND
[ -n "$AT" ] || fail "the view does not show the pasted picture"
readout before "$AT"
readout pasted "$AT"
same readout-before.png readout-pasted.png && fail "the read-out did not change on paste"

open_dialog() {
    xdotool windowactivate --sync "$WINDOW" key "$(menu_shortcut Form1 "&Datei" "&Laden")"
    xs_wait '[ -n "$(xdotool search --onlyvisible --name "^(Öffnen|Open)$" 2>/dev/null)" ]' 10 ||
        fail "ctrl+o opened no file dialog"
    xs_wait_active "$(xs_find --onlyvisible --name "^(Öffnen|Open)$")" ||
        fail "the file dialog has no focus"
}
open_dialog
xdotool type --delay 15 "$XS_DIR/Meine Bilder/Urlaub.BMP"
xdotool key Return
xs_wait '[ -z "$(xdotool search --onlyvisible --name "^(Öffnen|Open)$" 2>/dev/null)" ]' 10 ||
    fail "the dialog did not close"
shot_showing "$XS_DIR/loaded.png" loaded
[ "$FOUND" = "$AT" ] || fail "the view does not show the loaded bitmap"
readout loaded "$AT"
same readout-pasted.png readout-loaded.png ||
    fail "the read-out differs between two 320 x 240 pictures at 100 %"

open_dialog
xdotool type --delay 15 "zwei.bmp"
xdotool key Return
shot_showing "$XS_DIR/second.png" second
[ "$FOUND" = "$AT" ] ||
    fail "a bare name did not load from the folder last used"
readout second "$AT"
same readout-loaded.png readout-second.png && fail "the read-out did not follow the new size"

# Three files dropped inside the shown 200 x 100 picture: the last one stays.
eval "$(xwininfo -id "$WINDOW" | awk '/Absolute upper-left X/ { print "WX=" $NF } /Absolute upper-left Y/ { print "WY=" $NF }')"
"$BUILD/tests/xdnd_drop" $((WX + ${AT%,*} + 190)) $((WY + ${AT#*,} + 90)) \
    "$XS_DIR/Meine Bilder/zwei.bmp" "$XS_DIR/Meine Bilder/Urlaub.BMP" \
    "$XS_DIR/Meine Bilder/drei (neu).bmp" || fail "the view did not take the dropped files"
shot_showing "$XS_DIR/third.png" dropped
[ "$FOUND" = "$AT" ] || fail "the view does not show the last dropped file"
readout dropped "$AT"
same readout-second.png readout-dropped.png && fail "the read-out did not follow the dropped picture"
echo "PASS (view at $AT)"
