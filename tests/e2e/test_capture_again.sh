#!/usr/bin/env bash
# The selection's read-out tells where the frame is: its numbers are the frame's red border
# on the screen and the place of the captured pixels. "quilma --capture --last" then takes
# the same rectangle again, without the selection, from a screen that has changed since.
# Run at the scale in QT_SCALE_FACTOR (the _scale2 variant).
set -euo pipefail
BUILD=${1:?build directory}
. "$(dirname "$0")/x-session.sh"
. "$(dirname "$0")/tray-driver.sh"

xs_position_root "$XS_DIR/position.png" || fail "the root does not show the position picture"
start_quilma

"$QUILMA" --capture >>"$XS_DIR/second.out" 2>&1 || fail "--capture did not reach the program"
xs_wait '[ -n "$(selection_window)" ]' 10 || fail "the selection window did not open"
SELECTION=$(selection_window)
xdotool mousemove 60 60 mousedown 1 mousemove 160 120 mousemove 301 223 mouseup 1
pattern='^Quilma – X (-?[0-9]+), Y (-?[0-9]+), 128 × 128 px$'
xs_wait '[[ "$(xdotool getwindowname "$SELECTION")" =~ $pattern ]] && [ "${BASH_REMATCH[1]}" != 20 ]' 5 ||
    fail "no read-out of the dragged frame: $(xdotool getwindowname "$SELECTION")"
FX=${BASH_REMATCH[1]} FY=${BASH_REMATCH[2]}

# The frame's border lies on the screen pixels the read-out names, and nowhere beside them.
xwd -root -silent | convert xwd:- "PNG24:$XS_DIR/selection.png"
pixel() { convert "$XS_DIR/selection.png" -format "%[pixel:p{$1,$2}]" info:; }
red=$(convert xc:red -format '%[pixel:p{0,0}]' info:)
[ "$(pixel "$FX" $((FY + 64)))" = "$red" ] && [ "$(pixel $((FX + 127)) $((FY + 64)))" = "$red" ] &&
    [ "$(pixel $((FX + 64)) "$FY")" = "$red" ] && [ "$(pixel $((FX + 64)) $((FY + 127)))" = "$red" ] ||
    fail "the frame's border is not where the read-out says ($FX, $FY)"
[ "$(pixel $((FX - 1)) $((FY + 64)))" != "$red" ] && [ "$(pixel $((FX + 1)) $((FY + 64)))" != "$red" ] ||
    fail "the frame's left border is not at $FX"

xdotool key Return
copy_editor_picture "$XS_DIR/first.png"
[ "$(identify -format '%wx%h' "$XS_DIR/first.png")" = 128x128 ] || fail "the capture is not 128 × 128"
[ "$(xs_position_of "$XS_DIR/first.png")" = "$FX,$FY" ] &&
    [ "$(xs_position_of "$XS_DIR/first.png" 127 127)" = "$((FX + 127)),$((FY + 127))" ] ||
    fail "the read-out said $FX,$FY, the capture shows $(xs_position_of "$XS_DIR/first.png")"

# Out of the way, and the screen changed: the same place, other pixels.
tray_menu Down Down Return # "Programm verkleinern"
xs_wait '[ -z "$(main_window)" ] && [ -z "$(editor_window)" ]' 5 || fail "the program did not hide"
convert "$XS_DIR/position.png" -negate "PNG24:$XS_DIR/changed.png"
convert "$XS_DIR/changed.png" -crop "128x128+$FX+$FY" +repage "$XS_DIR/expected.png"
root_changed() {
    display -window root "$XS_DIR/changed.png" || true
    xwd -root -silent | convert xwd:- -crop "128x128+$FX+$FY" +repage "PNG24:$XS_DIR/root.png" &&
        [ "$(compare -metric AE "$XS_DIR/expected.png" "$XS_DIR/root.png" null: 2>&1 || true)" = 0 ]
}
xs_wait root_changed 10 || fail "the root did not change"

# Seen whenever the selection window is on the screen during the --last capture.
SEEN="$XS_DIR/selection-seen"
( while [ ! -e "$XS_DIR/last-done" ]; do [ -n "$(selection_window)" ] && touch "$SEEN"; sleep 0.05; done ) &
XS_PIDS+=($!)
timeout 10 "$QUILMA" --capture --last >>"$XS_DIR/second.out" 2>&1 || fail "--capture --last did not end cleanly"
copy_editor_picture "$XS_DIR/again.png"
touch "$XS_DIR/last-done"
[ ! -e "$SEEN" ] || fail "--last showed the selection"
differing=$(compare -metric AE "$XS_DIR/again.png" "$XS_DIR/expected.png" null: 2>&1 || true)
[ "$differing" = 0 ] || {
    [ -n "${KEEP_FAILED:-}" ] && cp "$XS_DIR"/*.png "$KEEP_FAILED"/
    fail "--last did not take the new pixels of $FX,$FY: $differing differ"
}
[ -n "$(main_window)" ] || fail "--last did not show the program like a confirmed capture"
echo PASS
