#!/usr/bin/env bash
# The main road of a phone picture: a profile chosen in the size dialog, "&Capture" from the
# main window, the frame dragged by a known offset, Enter; the editor's caption names the
# profile's size and its picture, copied with Ctrl+C, is the screen's pixels there. Before
# that, "&Verkleinern + Capture" cancelled with Esc leaves the editor closed. The capture frame
# of the main window covers as many screen pixels as the capture, also with QT_SCALE_FACTOR=2
# (see test_profile_capture_hidpi.sh).
set -euo pipefail
BUILD=${1:?build directory}
. "$(dirname "$0")/x-session.sh"
. "$(dirname "$0")/tray-driver.sh"
fail() { echo "FAIL: $*" >&2; cat "$XS_DIR/quilma.out" >&2; [ -n "${KEEP_FAILED:-}" ] && cp "$XS_DIR"/*.png "$KEEP_FAILED"/; exit 1; }
editor_window() { xdotool search --onlyvisible --name '^Capturebild 96 \* 80 px$' 2>/dev/null | head -n1; }
in_main() { xdotool windowactivate --sync "$WINDOW" key --delay 150 "$@"; }

mkdir -p "$XDG_CONFIG_HOME/quilma"
printf 'Anderes Handy 50*50 px\r\n\r\nTesthandy 96 px*80 px\r\n' >"$XDG_CONFIG_HOME/quilma/Handy.def"

# Known pixels, left of where the main window will stand.
convert -size 300x300 gradient:'#ff2000-#0030ff' -swirl 90 "$XS_DIR/pattern.png"
xs_show_picture "$XS_DIR/pattern.png" pattern 100 100 || fail "the pattern window did not show the pattern"

"$QUILMA" >"$XS_DIR/quilma.out" 2>&1 &
XS_PIDS+=($!)
xs_wait '[ -n "$(xdotool search --onlyvisible --classname "^quilma$" 2>/dev/null)" ]' 15 ||
    fail "no tray icon"
ICON=$(xs_find --onlyvisible --classname '^quilma$')
eval "$(xdotool getwindowgeometry --shell "$ICON")"
xdotool mousemove --window "$ICON" $((WIDTH / 2)) $((HEIGHT / 2)) click --repeat 2 --delay 80 1
xs_wait '[ -n "$(main_window)" ]' 5 || fail "a double click on the tray icon did not open the window"
WINDOW=$(main_window)

# Minimise and capture, cancelled: the window comes back, no editor.
in_main $(menu_keys Form1 "&Bearbeiten" "&Verkleinern + Capture")
xs_wait '[ "$(xs_visible_windows quilma)" -ge 2 ] && [ -z "$(main_window)" ]' 5 ||
    fail "minimise and capture showed no selection over a minimised window"
press_in_selection Escape || fail "Esc did not close the selection window"
xs_wait '[ -n "$(main_window)" ]' 5 || fail "the main window did not come back after Esc"
[ -z "$(xdotool search --onlyvisible --name '^Capturebild' 2>/dev/null)" ] || fail "Esc opened the editor"

# The profile in the size dialog: its third line (after a blank one) is entry 2.
in_main $(menu_keys Form1 "&Optionen" "&Capturegröße")
xs_wait '[ -n "$(xdotool search --onlyvisible --name "^Capturegröße$" 2>/dev/null)" ]' 5 ||
    fail "no size dialog"
DIALOG=$(xs_find --onlyvisible --name '^Capturegröße$')
xdotool windowactivate --sync "$DIALOG" key --delay 150 Down Down alt+o
xs_wait '[ -z "$(xdotool search --onlyvisible --name "^Capturegröße$" 2>/dev/null)" ]' 5 ||
    fail "OK did not close the size dialog"
grep -q '"Handy"="Testhandy 96 px\*80 px"' "$XDG_CONFIG_HOME/quilma/registry.reg" ||
    fail "the chosen profile was not stored: $(cat "$XDG_CONFIG_HOME/quilma/registry.reg")"

# The capture frame on the main window (capture help on) covers 96 x 80 screen pixels:
# the bounding box of the frame's black line below the slider row.
in_main $(menu_keys Form1 "&Optionen" "Capture/&Zoomhilfe")
frame_box() {
    import -window "$WINDOW" "$XS_DIR/main.png"
    top=$(($(identify -format '%h' "$XS_DIR/main.png") / 5))
    box=$(convert "$XS_DIR/main.png" -crop "+0+$top" +repage -fill white +opaque black -trim -format '%wx%h%O' info:)
    [ "${box%%+*}" = 96x80 ]
}
xs_wait frame_box 5 || fail "the main window's capture frame covers $box screen pixels, not 96x80"
# Where it is on the screen (the selection frame starts there): its corner with the handle
# looked up in a picture of the whole screen.
offset=${box#*+}
FX=${offset%+*} FY=$((top + ${offset#*+}))
convert "$XS_DIR/main.png" -crop "40x40+$((FX - 10))+$((FY - 10))" +repage "$XS_DIR/corner.png"
import -window root "$XS_DIR/before.png"
# Searched near where the window manager says the window is (its frame, a little off).
eval "$(xdotool getwindowgeometry --shell "$WINDOW")"
SX=$((X > 50 ? X - 50 : 0)) SY=$((Y > 50 ? Y - 50 : 0))
convert "$XS_DIR/before.png" -crop "$((FX + 140))x$((FY + 140))+$SX+$SY" +repage "$XS_DIR/near.png"
found=$(compare -metric AE -subimage-search "$XS_DIR/near.png" "$XS_DIR/corner.png" null: 2>&1 || true)
case "$found" in "0 "*) at=${found#*@ } ;; *) fail "the capture frame is not on the screen: $found" ;; esac
FX=$((SX + ${at%,*} + 10)) FY=$((SY + ${at#*,} + 10))

in_main $(menu_keys Form1 "&Bearbeiten" "&Capture")
xs_wait '[ -n "$(selection_window)" ]' 5 || fail "the selection window did not appear"
xs_wait '[ "$(xdotool getwindowfocus -f 2>/dev/null)" = "$(selection_window)" ]' 10 ||
    fail "the selection window has no focus"
# The frame starts on the main window's frame; dragged from there to about (220, 170), it
# lies on the pattern. The offset is kept even: on a screen scaled by 2 the mouse moves in
# steps of two pixels.
EX=$((220 + (FX - 220) % 2)) EY=$((170 + (FY - 170) % 2))
xdotool mousemove $((FX + 30)) $((FY + 30)) mousedown 1 mousemove $((FX + 60)) $((FY + 50)) \
    mousemove $((EX + 30)) $((EY + 30)) mouseup 1
press_in_selection Return || fail "Return did not close the selection window"
xs_wait '[ -n "$(editor_window)" ]' 10 || fail "no editor titled with the profile's size"
EDITOR=$(editor_window)
xdotool windowactivate --sync "$EDITOR" key ctrl+c
xs_wait_clipboard image/png || fail "ctrl+c put no picture on the clipboard"
xclip -selection clipboard -t image/png -o >"$XS_DIR/copied.png" || fail "nothing copied"
# Exact pixels, found within a pixel of the target: on a screen scaled by 2 a window at an
# odd screen position puts the selection frame's start half a logical pixel off.
[ "$(identify -format '%wx%h' "$XS_DIR/copied.png")" = 96x80 ] ||
    fail "the copied picture is $(identify -format '%wx%h' "$XS_DIR/copied.png")"
convert "$XS_DIR/before.png" -crop "100x84+$((EX - 2))+$((EY - 2))" +repage "$XS_DIR/expected.png"
found=$(compare -metric AE -subimage-search "$XS_DIR/expected.png" "$XS_DIR/copied.png" null: 2>&1 || true)
case "$found" in
"0 @ "[123],[123]) ;;
*) fail "the copy is not the screen's pixels at ($EX, $EY): $found" ;;
esac
echo PASS
