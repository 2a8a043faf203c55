#!/usr/bin/env bash
# The editor on a real X server: a capture from the tray, two pen dots and a fill set with
# the mouse, saved with Ctrl+S through the real save dialog and copied with Ctrl+C. The
# JPEG holds the painted picture within the rounding of an 8-bit JPEG; the clipboard's PNG
# holds it exactly.
set -euo pipefail
BUILD=${1:?build directory}
. "$(dirname "$0")/x-session.sh"
QUILMA="$BUILD/src/app/quilma"
fail() { echo "FAIL: $*" >&2; exit 1; }

# A gradient with a black-framed white square: the fill's target, the only pure white.
convert -size 240x240 gradient:'#ff2000-#0030ff' -swirl 90 +antialias \
    -fill white -stroke black -draw 'rectangle 90,110 130,150' "PNG24:$XS_DIR/pattern.png"
display -geometry +200+100 -title pattern "$XS_DIR/pattern.png" &
XS_PIDS+=($!)
timeout 10 xdotool search --sync --onlyvisible --name '^pattern$' >/dev/null || fail "no pattern window"
sleep 0.3
import -window root "$XS_DIR/before.png"

"$QUILMA" >"$XS_DIR/quilma.out" 2>&1 &
XS_PIDS+=($!)
xs_wait '[ -n "$(xdotool search --onlyvisible --classname "^quilma$" 2>/dev/null)" ]' 15 ||
    fail "no tray icon"
ICON=$(xdotool search --onlyvisible --classname '^quilma$' | head -n1)
eval "$(xdotool getwindowgeometry --shell "$ICON")"
xdotool mousemove --window "$ICON" $((WIDTH / 2)) $((HEIGHT / 2)) click 3
xs_wait '[ "$(xdotool search --onlyvisible --classname "^quilma$" | wc -l)" -ge 2 ]' 5 ||
    fail "the tray menu did not open"
xdotool key Up Up Return # "Capture"
sleep 0.5
# The frame starts at (20, 20); dragged by (240, 160) it lies over the pattern.
xdotool mousemove 60 60 mousedown 1 mousemove 160 120 mousemove 300 220 mouseup 1
sleep 0.2
xdotool key Return
xs_wait '[ -n "$(xdotool search --onlyvisible --name "^Capturebild 128 \* 128 px$" 2>/dev/null)" ]' 10 ||
    fail "the editor did not open"
sleep 0.5
EDITOR=$(xdotool search --onlyvisible --name '^Capturebild 128 \* 128 px$' | head -n1)
xdotool windowraise "$EDITOR" windowactivate --sync "$EDITOR" 2>/dev/null || xdotool windowraise "$EDITOR"
sleep 0.3

# Where the picture lies on the screen: its corner found in a picture of the editor.
convert "$XS_DIR/before.png" -crop 128x128+260+180 +repage "$XS_DIR/captured.png"
convert "$XS_DIR/captured.png" -crop 16x16+0+0 +repage "$XS_DIR/corner.png"
import -window "$EDITOR" "$XS_DIR/editor.png"
found=$(compare -metric AE -subimage-search "$XS_DIR/editor.png" "$XS_DIR/corner.png" null: 2>&1 || true)
case "$found" in
"0 "*) at=${found#*@ } ;;
*) fail "the editor does not show the capture: $found" ;;
esac
eval "$(xwininfo -id "$EDITOR" | awk '/Absolute upper-left X/ { print "WX=" $4 } /Absolute upper-left Y/ { print "WY=" $4 }')"
PX=$((WX + ${at%,*})) PY=$((WY + ${at#*,}))

# The square's inside: the first pure white pixel is its top-left corner.
inside=$(convert "$XS_DIR/captured.png" txt:- | awk -F'[,:]' '/#FFFFFF/ && !n++ { print $1 "," $2 }')
[ -n "$inside" ] || fail "the capture holds no part of the square"
FX=$((${inside%,*} + 5)) FY=$((${inside#*,} + 5))

# Pen dots of width 1 at (10, 10) and (100, 20); the fill (pen colour black) in the square.
xdotool mousemove $((PX + 10)) $((PY + 10)) click 1
xdotool mousemove $((PX + 100)) $((PY + 20)) click 1
xdotool mousemove --sync $((PX + 60)) $((PY + 100)) # a move before a tool button is pressed
# The fill tool's button: 1920 twips from the frame's left, at 96 dpi 128 pixels.
convert "$XS_DIR/captured.png" -fill black -draw 'point 10,10' -draw 'point 100,20' \
    -opaque white "PNG24:$XS_DIR/painted.png"

FILL_BUTTON_X=$((WX + 128 + 13)) FILL_BUTTON_Y=$((WY + ${at#*,} - 128 + 24 + 13))
xdotool mousemove "$FILL_BUTTON_X" "$FILL_BUTTON_Y" click 1
sleep 0.2
xdotool mousemove $((PX + FX)) $((PY + FY)) click 1
sleep 0.3

mkdir "$XS_DIR/out"
xdotool key --window "$EDITOR" ctrl+s
xs_wait '[ -n "$(xdotool search --onlyvisible --name "^Bild speichern$" 2>/dev/null)" ]' 10 ||
    fail "no save dialog"
sleep 0.5
xdotool key ctrl+a
xdotool type --delay 5 "$XS_DIR/out/bild"
xdotool key Return
xs_wait '[ -s "$XS_DIR/out/bild.jpg" ]' 10 || fail "no bild.jpg: $(ls "$XS_DIR/out")"
[ "$(ls "$XS_DIR/out")" = "bild.jpg" ] || fail "other files beside the picture: $(ls "$XS_DIR/out")"
[ "$(identify -format '%m %wx%h' "$XS_DIR/out/bild.jpg")" = "JPEG 128x128" ] ||
    fail "not a 128 x 128 JPEG"
# Peak difference of any channel, in 1/65535: an 8-bit JPEG keeps within 3 of 255.
peak=$(compare -metric PAE "$XS_DIR/out/bild.jpg" "$XS_DIR/painted.png" null: 2>&1 | cut -d' ' -f1 || true)
[ "${peak%.*}" -le 771 ] || {
    [ -n "${KEEP_FAILED:-}" ] && cp "$XS_DIR"/*.png "$XS_DIR/out/bild.jpg" "$KEEP_FAILED"/
    fail "the saved picture is off by up to $peak/65535 from the painted capture"
}

xdotool windowactivate --sync "$EDITOR" 2>/dev/null || true
xdotool key --window "$EDITOR" ctrl+c
xs_wait 'xclip -selection clipboard -t TARGETS -o 2>/dev/null | grep -q image/png' 5 ||
    fail "no picture on the clipboard"
xclip -selection clipboard -t image/png -o >"$XS_DIR/clip.png"
differing=$(compare -metric AE "$XS_DIR/clip.png" "$XS_DIR/painted.png" null: 2>&1 || true)
[ "$differing" = 0 ] || fail "$differing pixels of the clipboard's picture differ from the painted capture"
echo "PASS (picture at $PX,$PY)"
