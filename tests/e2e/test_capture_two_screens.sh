#!/usr/bin/env bash
# Two monitors of different scale side by side: the selection covers both with the frozen
# desktop one to one, and a frame across their boundary, dragged from either monitor or typed
# with G, captures exactly the desktop's pixels there; the read-out and the loupe (L) count
# desktop pixels; "quilma --capture --last" takes the same rectangle again.
# The monitors are RandR 1.5 monitors on one Xvfb screen (x-session.sh, XS_MONITORS): Qt
# makes a QScreen of each, QT_SCREEN_SCALE_FACTORS scales them by index. The second monitor
# is the larger one, right of or below the first (the _stacked variant).
set -euo pipefail
export XS_MONITORS=${XS_MONITORS:-640x480+0+0 800x600+640+0}
export QT_SCREEN_SCALE_FACTORS=${QT_SCREEN_SCALE_FACTORS:-1;2}
BUILD=${1:?build directory}
. "$(dirname "$0")/x-session.sh"
. "$(dirname "$0")/tray-driver.sh"

read -r W0 H0 _ _ W1 H1 BX BY <<<"$(tr 'x+' '  ' <<<"$XS_MONITORS")"
# The desktop that no monitor shows: below the first monitor, or right of it.
if [ "$BX" -gt 0 ]; then
    UNSEEN="${W0}x$((H1 - H0))+0+$H0"
else
    UNSEEN="$((W1 - W0))x$H0+$W0+0"
fi
keep() { [ -z "${KEEP_FAILED:-}" ] || cp "$XS_DIR"/*.png "$KEEP_FAILED"/; }
shot() { xwd -root -silent | convert xwd:- "PNG24:$1"; }
differing() { compare -metric AE "$1" "$2" null: 2>&1 || true; }
crop() { convert "$1" -crop "$2" +repage "PNG24:$3"; }

# The selection has a window on each monitor, covering it exactly; the primary monitor's
# carries the read-out in its title.
readout() { xdotool getwindowname "$(xs_window_covering "0 0 $W0 $H0")" 2>/dev/null; }
# Waits until the read-out names the frame at $1,$2.
readout_at() {
    xs_wait "[ \"\$(readout)\" = 'Quilma – X $1, Y $2, 128 × 128 px' ]" 5 ||
        fail "the read-out is not at $1,$2: $(readout)"
}

xs_position_root "$XS_DIR/position.png" || fail "the root does not show the position picture"
start_quilma
shot "$XS_DIR/before.png"
[ "$(xdpyinfo -ext XINERAMA | grep -c 'head #')" = 2 ] || fail "the window manager sees no two heads"

"$QUILMA" --capture >>"$XS_DIR/second.out" 2>&1 || fail "--capture did not reach the program"
xs_wait xs_selection_on_monitors 10 || {
    xdotool search --onlyvisible --classname '^quilma$' | while read -r w; do xs_window_place "$w"; echo; done >&2
    fail "the selection does not cover both monitors"
}
# The keys reach the selection once it holds the keyboard.
for _ in 1 2 3 4 5; do
    xdotool key Right
    xs_wait '[[ "$(readout)" == "Quilma – X 21, "* ]]' 2 && break
done
xdotool key Left
readout_at 20 20

# The root changes under the selection: the monitors go on showing the frozen desktop, one to
# one, the second monitor whole (the frame and its labels are on the first).
convert "$XS_DIR/position.png" -negate "PNG24:$XS_DIR/changed.png"
crop "$XS_DIR/changed.png" "$UNSEEN" "$XS_DIR/unseen-expected.png"
root_changed() {
    display -window root "$XS_DIR/changed.png" || true
    shot "$XS_DIR/frozen.png" && crop "$XS_DIR/frozen.png" "$UNSEEN" "$XS_DIR/unseen.png" &&
        [ "$(differing "$XS_DIR/unseen.png" "$XS_DIR/unseen-expected.png")" = 0 ]
}
xs_wait root_changed 10 || fail "the root did not change"
for part in "${W1}x$H1+$BX+$BY" "${W0}x$((H0 - 300))+0+300"; do
    crop "$XS_DIR/frozen.png" "$part" "$XS_DIR/shown.png"
    crop "$XS_DIR/before.png" "$part" "$XS_DIR/expected.png"
    d=$(differing "$XS_DIR/shown.png" "$XS_DIR/expected.png")
    [ "$d" = 0 ] || { keep; fail "$d pixels of the desktop at $part are not shown one to one"; }
done

# Dragged from the first monitor across the boundary: the frame follows the pointer pixel for
# pixel, on both scales.
if [ "$BX" -gt 0 ]; then TX=$((BX - 61)) TY=$((BY + 97)); else TX=$((BX + 97)) TY=$((BY - 61)); fi
xdotool mousemove 60 60 mousedown 1 mousemove 100 90 mousemove $((60 + TX - 20)) $((60 + TY - 20)) mouseup 1
readout_at "$TX" "$TY"
# Dragged from the part on the second monitor, by odd steps: a half logical pixel there.
xdotool mousemove $((TX + 101)) $((TY + 101)) mousedown 1 mousemove $((TX + 99)) $((TY + 103)) \
    mousemove $((TX + 94)) $((TY + 106)) mouseup 1
FX=$((TX - 7)) FY=$((TY + 5))
readout_at "$FX" "$FY"

# The frame's border lies on the desktop pixels the read-out names, on both monitors.
red=$(convert xc:red -format '%[pixel:p{0,0}]' info:)
border_shown() {
    shot "$XS_DIR/selection.png"
    pixel() { convert "$XS_DIR/selection.png" -format "%[pixel:p{$1,$2}]" info:; }
    [ "$(pixel "$FX" $((FY + 64)))" = "$red" ] && [ "$(pixel $((FX + 127)) $((FY + 64)))" = "$red" ] &&
        [ "$(pixel $((FX + 64)) "$FY")" = "$red" ] && [ "$(pixel $((FX + 64)) $((FY + 127)))" = "$red" ] &&
        [ "$(pixel $((FX - 1)) $((FY + 64)))" != "$red" ] && [ "$(pixel $((FX + 1)) $((FY + 64)))" != "$red" ] &&
        [ "$(pixel $((FX + 126)) $((FY + 64)))" != "$red" ] && [ "$(pixel $((FX + 128)) $((FY + 64)))" != "$red" ]
}
xs_wait border_shown 5 || { keep; fail "the frame's border is not where the read-out says ($FX, $FY)"; }

# The loupe on the second monitor enlarges the desktop pixels around the pointer: its middle
# cell is the pixel under it, its first cell the one 7 up and left, each 8 × 8 pixels large,
# below and right of the pointer by 16.
QX=$((BX + 400)) QY=$((BY + 300))
xdotool key l mousemove "$QX" "$QY" mousemove $((QX + 1)) "$QY" mousemove "$QX" "$QY"
loupe_shown() {
    shot "$XS_DIR/loupe.png"
    [ "$(xs_position_of "$XS_DIR/loupe.png" $((QX + 16 + 1 + 7 * 8 + 3)) $((QY + 16 + 1 + 7 * 8 + 3)))" = "$QX,$QY" ] &&
        [ "$(xs_position_of "$XS_DIR/loupe.png" $((QX + 16 + 1 + 1)) $((QY + 16 + 1 + 6)))" = "$((QX - 7)),$((QY - 7))" ]
}
xs_wait loupe_shown 5 || { keep; fail "the loupe at $QX,$QY does not show the desktop's pixels there"; }
xdotool key l

# G: a place typed across the boundary the other way.
if [ "$BX" -gt 0 ]; then GX=$((BX - 30)) GY=200; else GX=200 GY=$((BY - 30)); fi
xdotool key g
xdotool key ctrl+a
xdotool type "$GX,$GY"
xdotool key Return
readout_at "$GX" "$GY"
press_in_selection Return || fail "Return did not close the selection"

# Exactly the desktop's pixels there, as they were when the selection froze them.
copy_editor_picture "$XS_DIR/captured.png"
crop "$XS_DIR/before.png" "128x128+$GX+$GY" "$XS_DIR/expected.png"
d=$(differing "$XS_DIR/captured.png" "$XS_DIR/expected.png")
[ "$d" = 0 ] || { keep; fail "$d pixels of the capture at $GX,$GY are not the desktop's"; }

# Out of the way: --last takes the same rectangle of the changed root.
tray_menu Down Down Return # "Programm verkleinern"
xs_wait '[ -z "$(main_window)" ] && [ -z "$(editor_window)" ]' 5 || fail "the program did not hide"
crop "$XS_DIR/changed.png" "128x128+$GX+$GY" "$XS_DIR/expected.png"
xs_wait 'shot "$XS_DIR/root.png" && crop "$XS_DIR/root.png" "128x128+$GX+$GY" "$XS_DIR/now.png" &&
    [ "$(differing "$XS_DIR/now.png" "$XS_DIR/expected.png")" = 0 ]' 10 ||
    fail "the changed root does not show at $GX,$GY"
timeout 10 "$QUILMA" --capture --last >>"$XS_DIR/second.out" 2>&1 || fail "--capture --last did not end cleanly"
copy_editor_picture "$XS_DIR/again.png"
d=$(differing "$XS_DIR/again.png" "$XS_DIR/expected.png")
[ "$d" = 0 ] || { keep; fail "$d pixels of the --last capture at $GX,$GY are not the desktop's"; }
echo PASS
