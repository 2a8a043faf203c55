#!/usr/bin/env bash
# The frame, the zoom slider and the scroll bars of the main window as the user works them:
# a picture whose pixels tell their place is pasted, zoomed to 200 % with the slider's End
# key, the frame dragged by the mouse, both scroll bars stepped with their arrows; then
# "&Capture" confirmed at once. The frame lies on the picture and moves along when it scrolls,
# but the selection starts where the frame stands in the unscrolled view (the scroll position
# is not counted), so the capture holds the zoomed picture at the frame's place plus the scroll.
set -euo pipefail
BUILD=${1:?build directory}
. "$(dirname "$0")/x-session.sh"
. "$(dirname "$0")/tray-driver.sh"
fail() { echo "FAIL: $*" >&2; cat "$XS_DIR/quilma.out" >&2; [ -n "${KEEP_FAILED:-}" ] && cp "$XS_DIR"/*.png "$KEEP_FAILED"/; exit 1; }
in_main() { xdotool windowactivate --sync "$WINDOW" key --delay 150 "$@"; }
shot() { import -window "$WINDOW" "$XS_DIR/$1.png"; }
# The place (x,y) that the view shows at its pixel $2,$3, read from screenshot $1.
view_place() { xs_position_of "$XS_DIR/$1.png" $((VX + $2)) $((VY + $3)); }
# Whether place $1 (x,y) is within a pixel of $2,$3.
near() {
    local x=${1%,*} y=${1#*,}
    [ $((x - $2)) -ge -1 ] && [ $((x - $2)) -le 1 ] && [ $((y - $3)) -ge -1 ] && [ $((y - $3)) -le 1 ]
}
# Takes screenshot $1 until the view's pixel $2,$3 shows about the place $4,$5.
wait_view() {
    local _
    for _ in $(seq 50); do
        shot "$1"
        near "$(view_place "$1" "$2" "$3")" "$4" "$5" && return 0
        sleep 0.2
    done
    return 1
}

xs_position_picture "$XS_DIR/picture.png"
start_quilma
double_click_icon
xs_wait '[ -n "$(main_window)" ]' 5 || fail "a double click did not show the main window"
WINDOW=$(main_window)
eval "$(xwininfo -id "$WINDOW" | awk '/Absolute upper-left X/ { print "WX=" $NF } /Absolute upper-left Y/ { print "WY=" $NF }')"

# The picture pasted at 100 %: the view's top-left corner found by its pixels.
xclip -quiet -selection clipboard -t image/png -i "$XS_DIR/picture.png" >/dev/null 2>&1 &
XS_PIDS+=($!)
xs_wait_clipboard image/png || fail "xclip did not offer the picture"
in_main "$(menu_shortcut Form1 "&Bearbeiten" "&Einfügen")"
convert "$XS_DIR/picture.png" -crop 16x16+40+40 +repage "$XS_DIR/piece.png"
AT=""
for _ in $(seq 50); do
    shot pasted
    found=$(compare -metric AE -subimage-search "$XS_DIR/pasted.png" "$XS_DIR/piece.png" null: 2>&1 || true)
    case "$found" in "0 @ "*) AT=${found#*@ } && break ;; esac
    sleep 0.2
done
[ -n "$AT" ] || fail "the view does not show the pasted picture"
VX=$((${AT%,*} - 40)) VY=$((${AT#*,} - 40))

# Capture help on: the frame shows, 128 x 128 at 32,96 of the picture.
grep -q '"CHilfe"="-1"' "$XDG_CONFIG_HOME/quilma/registry.reg" 2>/dev/null ||
    in_main $(menu_keys Form1 "&Optionen" "Capture/&Zoomhilfe")
xs_wait 'grep -q "\"CHilfe\"=\"-1\"" "$XDG_CONFIG_HOME/quilma/registry.reg"' 5 ||
    fail "capture help did not switch on"

# Zoom 200 %: the slider takes the focus with a click on its knob at 100, End is its maximum.
xdotool mousemove $((WX + VX + 180)) $((WY + VY - 20)) click 1
xdotool key End
wait_view zoomed 200 200 100 100 || fail "End on the slider did not zoom to 200 %: $(view_place zoomed 200 200)"

# The frame dragged by 100, 60: from 32,96 of the picture area to 132,156.
GX=$((WX + VX + 32 + 40)) GY=$((WY + VY + 96 + 40))
xdotool mousemove "$GX" "$GY" mousedown 1 mousemove $((GX + 20)) $((GY + 10)) \
    mousemove $((GX + 100)) $((GY + 60)) mouseup 1

# Five steps right and three down, 10 pixels each, through the scroll bars' arrows at the
# view's right and bottom ends.
for _ in 1 2 3 4 5; do xdotool mousemove $((WX + VX + 496)) $((WY + VY + 512)) click 1; done
for _ in 1 2 3; do xdotool mousemove $((WX + VX + 512)) $((WY + VY + 489)) click 1; done
wait_view scrolled 0 0 25 15 || fail "the arrows did not scroll by 50, 30: the view starts at $(view_place scrolled 0 0)"

# The frame now stands at 82,126 of the view; "&Capture" starts the selection at 132,156.
xdotool mousemove $((WX + VX + 300)) $((WY + VY + 300))
in_main $(menu_keys Form1 "&Bearbeiten" "&Capture")
xs_wait '[ -n "$(selection_window)" ]' 10 || fail "Capture showed no selection window"
press_in_selection Return || fail "Return did not close the selection window"
xs_wait '[ -n "$(editor_window)" ]' 10 || fail "no editor after the capture"
EDITOR=$(editor_window)
xdotool windowactivate --sync "$EDITOR" key ctrl+c
xs_wait_clipboard image/png || fail "ctrl+c put no picture on the clipboard"
for _ in $(seq 50); do
    xclip -selection clipboard -t image/png -o >"$XS_DIR/captured.png" 2>/dev/null &&
        [ "$(identify -format '%wx%h' "$XS_DIR/captured.png" 2>/dev/null)" = 128x128 ] && break
    sleep 0.2
done
[ "$(identify -format '%wx%h' "$XS_DIR/captured.png")" = 128x128 ] || fail "the capture is not 128 x 128"
# View pixel 132+i, 156+j shows zoomed pixel 182+i, 186+j, the place (182+i)/2, (186+j)/2.
for corner in "0 0" "127 0" "0 127" "127 127" "64 64"; do
    set -- $corner
    place=$(xs_position_of "$XS_DIR/captured.png" "$1" "$2")
    near "$place" $(((182 + $1) / 2)) $(((186 + $2) / 2)) ||
        fail "captured pixel $1,$2 shows $place, not the zoomed picture at the unscrolled frame"
done
echo PASS
