#!/usr/bin/env bash
# The editor on a real X server: a capture from the tray, two pen dots and a fill set with
# the mouse, saved with Ctrl+S through the real save dialog and copied with Ctrl+C. The
# JPEG holds the painted picture within the rounding of an 8-bit JPEG; the clipboard's PNG
# holds it exactly.
set -euo pipefail
BUILD=${1:?build directory}
. "$(dirname "$0")/x-session.sh"
QUILMA="$BUILD/src/app/quilma"
fail() {
    echo "FAIL: $*" >&2
    if [ -n "${KEEP_FAILED:-}" ]; then
        cp "$XS_DIR"/*.png "$XS_DIR"/quilma.out "$KEEP_FAILED"/ 2>/dev/null || true
        import -window root "$KEEP_FAILED/screen-at-failure.png" 2>/dev/null || true
    fi
    exit 1
}

# A gradient with a black-framed white square: the fill's target, the only pure white.
convert -size 240x240 gradient:'#ff2000-#0030ff' -swirl 90 +antialias \
    -fill white -stroke black -draw 'rectangle 90,110 130,150' "PNG24:$XS_DIR/pattern.png"
xs_show_picture "$XS_DIR/pattern.png" pattern 200 100 || fail "the pattern window did not show the pattern"
import -window root "$XS_DIR/before.png"

xs_start_and_capture "$QUILMA"

# Where the editor shows the capture.
xs_find_capture_in_editor

# The square's inside: the first pure white pixel is its top-left corner.
inside=$(convert "$XS_DIR/captured.png" txt:- | awk -F'[,:]' '/#FFFFFF/ && !n++ { print $1 "," $2 }')
[ -n "$inside" ] || fail "the capture holds no part of the square"
FX=$((${inside%,*} + 5)) FY=$((${inside#*,} + 5))

# Pen dots of width 1 at (10, 10) and (100, 20); the fill (pen colour black) in the square.
xdotool mousemove $((PX + 10)) $((PY + 10)) click 1
xdotool mousemove $((PX + 100)) $((PY + 20)) click 1
xdotool mousemove --sync $((PX + 60)) $((PY + 100)) # a move before a tool button is pressed
# The fill tool's button lies 1920 twips right of the picture's frame and 1560 twips above
# it (at 96 dpi 128 and 104 pixels); its middle 13 pixels further.
convert "$XS_DIR/captured.png" -fill black -draw 'point 10,10' -draw 'point 100,20' \
    -opaque white "PNG24:$XS_DIR/painted.png"

FILL_BUTTON_X=$((PX + 128 + 13)) FILL_BUTTON_Y=$((PY - 104 + 13))
# The program takes the clicks and the keys after them in the order they were sent.
xdotool mousemove "$FILL_BUTTON_X" "$FILL_BUTTON_Y" click 1
xdotool mousemove $((PX + FX)) $((PY + FY)) click 1

[ "$(xs_window_place "$EDITOR")" = "$EDITOR_PLACE" ] || fail "the editor moved or changed size while it was painted on"

mkdir "$XS_DIR/out"
xdotool key --window "$EDITOR" ctrl+s
xs_answer_save_dialog "Bild speichern" "$XS_DIR/out/bild" "$XS_DIR/out/bild.jpg"
[ "$(ls "$XS_DIR/out")" = "bild.jpg" ] || fail "other files beside the picture: $(ls "$XS_DIR/out")"
[ "$(identify -format '%m %wx%h' "$XS_DIR/out/bild.jpg")" = "JPEG 128x128" ] ||
    fail "not a 128 x 128 JPEG"
# Peak difference of any channel, in 1/65535: an 8-bit JPEG keeps within 3 of 255.
peak=$(compare -metric PAE "$XS_DIR/out/bild.jpg" "$XS_DIR/painted.png" null: 2>&1 | cut -d' ' -f1 || true)
[ "${peak%.*}" -le 771 ] || {
    [ -n "${KEEP_FAILED:-}" ] && cp "$XS_DIR/out/bild.jpg" "$KEEP_FAILED"/
    fail "the saved picture is off by up to $peak/65535 from the painted capture"
}

xdotool windowactivate --sync "$EDITOR" 2>/dev/null || true
xdotool key --window "$EDITOR" ctrl+c
xs_wait_clipboard image/png 5 ||
    fail "no picture on the clipboard"
xclip -selection clipboard -t image/png -o >"$XS_DIR/clip.png"
differing=$(compare -metric AE "$XS_DIR/clip.png" "$XS_DIR/painted.png" null: 2>&1 || true)
[ "$differing" = 0 ] || fail "$differing pixels of the clipboard's picture differ from the painted capture"
echo "PASS (picture at $PX,$PY)"
