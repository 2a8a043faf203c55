#!/usr/bin/env bash
# The drawing tools on a real X server: a capture from the tray, an arrow dragged after its key
# "a" and a text written after "t", kept with Return, then saved with Ctrl+Shift+S through the
# real save dialog. The PNG has the arrow in the pen colour, ink in the text's box and every
# other pixel exactly as captured.
set -euo pipefail
BUILD=${1:?build directory}
. "$(dirname "$0")/x-session.sh"
QUILMA="$BUILD/src/app/quilma"
fail() {
    echo "FAIL: $*" >&2
    if [ -n "${KEEP_FAILED:-}" ]; then
        cp "$XS_DIR"/*.png "$XS_DIR"/quilma.out "$KEEP_FAILED"/ 2>/dev/null || true
        cp "$XS_DIR"/out/* "$KEEP_FAILED"/ 2>/dev/null || true
        import -window root "$KEEP_FAILED/screen-at-failure.png" 2>/dev/null || true
    fi
    exit 1
}

# The gradient of the editor's own test, without the square: no pure black or white in it.
convert -size 240x240 gradient:'#ff2000-#0030ff' -swirl 90 "PNG24:$XS_DIR/pattern.png"
xs_show_picture "$XS_DIR/pattern.png" pattern 200 100 || fail "the pattern window did not show the pattern"
import -window root "$XS_DIR/before.png"

# The save dialogs open in the output folder (Speicherordner), so only a name is typed: a
# typed path opens the name box's completion list, which can take keys on a loaded machine.
mkdir -p "$XS_DIR/out" "$XDG_CONFIG_HOME/quilma"
printf 'Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Quilma]\n"Speicherordner"="%s"\n' \
    "$XS_DIR/out" >"$XDG_CONFIG_HOME/quilma/registry.reg"

xs_start_and_capture "$QUILMA"

# Where the editor shows the capture.
xs_find_capture_in_editor

# The arrow from (20, 60) to (100, 60) in the pen's black, dragged through points between.
xdotool key a
xdotool mousemove --sync $((PX + 20)) $((PY + 60)) mousedown 1
for x in 40 60 80 100; do
    xdotool mousemove --sync $((PX + x)) $((PY + 60))
done
xdotool mouseup 1

# A text at (20, 85); the letters are tool keys elsewhere.
xdotool key t
xdotool mousemove --sync $((PX + 20)) $((PY + 85)) click 1
xdotool type --delay 20 "HAT"
xdotool key Return

[ "$(xs_window_place "$EDITOR")" = "$EDITOR_PLACE" ] || fail "the editor moved or changed size while it was drawn on"

xdotool key --window "$EDITOR" ctrl+shift+s
xs_answer_save_dialog "Bild als PNG speichern" bild "$XS_DIR/out/bild.png"
[ "$(identify -format '%m %wx%h' "$XS_DIR/out/bild.png")" = "PNG 128x128" ] || fail "not a 128 x 128 PNG"
convert "$XS_DIR/out/bild.png" -alpha off "PNG24:$XS_DIR/saved.png"

# The arrow's shaft and the middle of its head are black.
for x in 25 50 75 95 100; do
    pixel=$(convert "$XS_DIR/saved.png" -format "%[hex:u.p{$x,60}]" info:)
    [ "$pixel" = 000000 ] || fail "the arrow at $x,60 is $pixel, not black"
done
# The text's box has black ink where the capture had none.
ink=$(convert "$XS_DIR/saved.png" -crop 60x30+20+85 +repage txt:- | grep -c '#000000' || true)
[ "$ink" -ge 15 ] || fail "only $ink black pixels in the text's box"
# Everything away from the arrow and the text is the capture's, pixel for pixel.
for region in 128x48+0+0 128x10+0+118 12x128+0+0 14x128+114+0; do
    differing=$(compare -metric AE "$XS_DIR/saved.png[$region]" "$XS_DIR/captured.png[$region]" null: 2>&1 || true)
    [ "$differing" = 0 ] || fail "$differing pixels differ from the capture in $region"
done
echo "PASS (picture at $PX,$PY)"
