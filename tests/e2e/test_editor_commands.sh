#!/usr/bin/env bash
# The editor's commands on a real X server, each pressed as the user does, on a capture of a
# root picture whose pixels tell where they are: the pen size slider, Ctrl+Z and Ctrl+Y, the
# eraser, the pipette, the colour dialog and F1. The copied picture (Ctrl+C) is checked
# after each step against pixels computed here.
set -euo pipefail
BUILD=${1:?build directory}
. "$(dirname "$0")/x-session.sh"
. "$(dirname "$0")/tray-driver.sh"
. "$(dirname "$0")/picture-match.sh"
fail() { echo "FAIL: $*" >&2; cat "$XS_DIR/quilma.out" >&2; [ -n "${KEEP_FAILED:-}" ] && cp "$XS_DIR"/*.png "$KEEP_FAILED"/; exit 1; }

# What the program opens is recorded: the help must not go there.
xs_record_opened

xs_position_root "$XS_DIR/root-picture.png" || fail "the root window does not show the pattern"
xs_start_and_capture "$QUILMA"
convert "$XS_DIR/root-picture.png" -crop 128x128+260+180 +repage "$XS_DIR/captured.png"

# Where the picture lies on the screen: found in a picture of the editor window.
import -window "$EDITOR" "$XS_DIR/editor.png"
AT=$(locate_picture "$XS_DIR/editor.png" "$XS_DIR/captured.png" "$XS_DIR") ||
    fail "the editor does not show the capture: $AT"
X=$(xwininfo -id "$EDITOR" | awk '/Absolute upper-left X/ { print $NF }')
Y=$(xwininfo -id "$EDITOR" | awk '/Absolute upper-left Y/ { print $NF }')
PX=$((X + ${AT%,*})) PY=$((Y + ${AT#*,}))
# The tool box above the picture, as laid out in twips: pen, eraser, pipette, the colour
# swatch and the pen size slider, each by its middle.
click_at() { xdotool mousemove --sync $((PX + $1)) $((PY + $2)) click "${3:-1}"; }
pen() { click_at 77 -91; }
eraser() { click_at 109 -91; }
pipette() { click_at 29 -35; }
swatch() { click_at 29 -76; }

# The editor's picture, copied with Ctrl+C, into $1 once it differs from the picture in $2.
copied() {
    local _
    for _ in $(seq 25); do
        xdotool windowactivate --sync "$EDITOR" key ctrl+c
        if xclip -selection clipboard -t image/png -o >"$XS_DIR/$1" 2>/dev/null && [ -s "$XS_DIR/$1" ] &&
            ! same "$1" "$2"; then
            return 0
        fi
        sleep 0.2
    done
    return 1
}
same() { [ "$(compare -metric AE "$XS_DIR/$1" "$XS_DIR/$2" null: 2>&1 || true)" = 0 ]; }
pixel() { convert "$XS_DIR/$1" -format "%[hex:p{$2,$3}]" info:; }

# Pen size 5 (the slider from 1, four steps right), then a dot at 30, 30: the middle row of
# a dot of diameter 5 is black from 28 to 32.
xdotool mousemove --sync $((PX + 72 + 4)) $((PY - 32)) click 1
xdotool key Right Right Right Right
pen
click_at 30 30
copied dot.png captured.png || fail "the pen left no dot"
for x in 28 30 32; do [ "$(pixel dot.png $x 30)" = 000000 ] || fail "the dot of size 5 misses $x,30"; done
for x in 27 33; do
    [ "$(pixel dot.png $x 30)" = "$(pixel captured.png $x 30)" ] || fail "the dot of size 5 reaches $x,30"
done

# Rückgängig takes the dot away, Wiederholen brings it back.
xdotool windowactivate --sync "$EDITOR" key "$(menu_shortcut FormCap "&Bearbeiten" "&Rückgängig")"
copied undone.png dot.png || fail "Ctrl+Z changed nothing"
same undone.png captured.png || fail "Ctrl+Z did not restore the capture"
xdotool windowactivate --sync "$EDITOR" key "$(menu_shortcut FormCap "&Bearbeiten" "&Wiederholen")"
copied redone.png undone.png || fail "Ctrl+Y changed nothing"
same redone.png dot.png || fail "Ctrl+Y did not bring the dot back"

# The eraser paints the window's background colour, as the window shows it below the
# picture, at the pen size.
BACKGROUND=$(convert "$XS_DIR/editor.png" -format "%[hex:p{$((${AT%,*} + 64)),$((${AT#*,} + 140))}]" info:)
eraser
click_at 80 80
copied erased.png redone.png || fail "the eraser left nothing"
for x in 78 80 82; do
    [ "$(pixel erased.png $x 80)" = "$BACKGROUND" ] || fail "the eraser painted $(pixel erased.png $x 80), not $BACKGROUND"
done

# The pipette takes the colour at 100, 100 (the root's 360, 280); the pen then paints it.
pipette
click_at 100 100
pen
click_at 10 100
copied picked.png erased.png || fail "the pen after the pipette left nothing"
[ "$(pixel picked.png 10 100)" = "$(pixel captured.png 100 100)" ] ||
    fail "the pen paints $(pixel picked.png 10 100), not the picked $(pixel captured.png 100 100)"

# The colour dialog: a colour set in its fields and taken with Return.
swatch
xs_wait '[ -n "$(xdotool search --onlyvisible --name "^(Farbauswahl|Select Color)$" 2>/dev/null)" ]' 10 ||
    fail "the swatch opened no colour dialog: $(xdotool search --onlyvisible --name . getwindowname %@ 2>/dev/null | tr '\n' '|')"
xs_wait_active "$(xs_find --onlyvisible --name "^(Farbauswahl|Select Color)$")" || fail "the colour dialog has no focus"
# From black, the dialog's start: red 200 and blue 64 through their fields ("&Rot", "Bla&u").
xdotool key --delay 100 alt+r ctrl+a 2 0 0 Tab alt+u ctrl+a 6 4 Tab Return
xs_wait '[ -z "$(xdotool search --onlyvisible --name "^(Farbauswahl|Select Color)$" 2>/dev/null)" ]' 10 ||
    fail "Return did not close the colour dialog"
click_at 110 20
copied chosen.png picked.png || fail "the pen after the colour dialog left nothing"
[ "$(pixel chosen.png 110 20)" = C80040 ] || fail "the pen paints $(pixel chosen.png 110 20), not the chosen C80040"

# Help from the editor.
xdotool windowactivate --sync "$EDITOR" key "$(menu_shortcut FormCap "&?" "&Hilfe")"
xs_wait '[ -n "$(xdotool search --onlyvisible --name "^Quilma-Hilfe$" 2>/dev/null)" ]' 10 ||
    fail "F1 in the editor showed no help window"
[ ! -e "$XS_DIR/opened" ] || fail "F1 in the editor handed $(cat "$XS_DIR/opened") to the desktop's opener"
close_help_window
echo "PASS (picture at $PX,$PY)"
