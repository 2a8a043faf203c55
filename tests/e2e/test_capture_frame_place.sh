#!/usr/bin/env bash
# The capture frame of the main window shows exactly what a capture takes: with the window at
# odd and even places, the frame's lines lie one pixel outside the captured picture's
# border pixels on every side. Run at the scale in QT_SCALE_FACTOR (the _scaled variants).
set -euo pipefail
BUILD=${1:?build directory}
. "$(dirname "$0")/x-session.sh"
. "$(dirname "$0")/tray-driver.sh"
. "$(dirname "$0")/picture-match.sh"

convert -size 700x700 xc: +noise Random -depth 8 "PNG24:$XS_DIR/noise.png"
start_quilma
tray_menu Up Up Up Up Up Up Return # "Programm öffnen"
xs_wait '[ -n "$(main_window)" ]' 5 || fail "the main window did not open"
MAIN=$(main_window)
xclip -selection clipboard -t image/png -i "$XS_DIR/noise.png"
xdotool windowactivate --sync "$MAIN" 2>/dev/null || true
xdotool key ctrl+v
xdotool key alt+o z # "Capture/&Zoomhilfe" on: the frame is shown
xs_wait 'grep -q "\"CHilfe\"=\"-1\"" "$XDG_CONFIG_HOME/quilma/registry.reg"' 5 ||
    fail "capture help did not switch on"

# Black from x, y over w × h pixels of the picture $1.
all_black() { [ "$(convert "$1" -crop "$4x$5+$2+$3" +repage -format '%[fx:maxima]' info:)" = 0 ]; }

for place in "301 151" "300 150" "333 97" "200 100"; do
    read -r px py <<<"$place"
    xdotool windowmove --sync "$MAIN" "$px" "$py" 2>/dev/null || xdotool windowmove "$MAIN" "$px" "$py"
    xdotool mousemove 5 5
    xs_settled_screen "$XS_DIR/before.png" || fail "at $place: the screen does not settle"
    eval "$(xdotool getwindowgeometry --shell "$MAIN")"
    px=$X py=$Y pw=$WIDTH ph=$HEIGHT # the client area, where the editor is not
    xdotool windowactivate --sync "$MAIN" 2>/dev/null || true
    xdotool key alt+b c # "&Capture"
    xs_wait '[ -n "$(selection_window)" ]' 10 || fail "at $place: the selection did not open"
    press_in_selection Return || fail "at $place: Return did not close the selection"
    copy_editor_picture "$XS_DIR/captured.png"
    [ "$(identify -format '%wx%h' "$XS_DIR/captured.png")" = 128x128 ] ||
        fail "at $place: the captured picture is not 128 × 128"
    # The picture inside the corner handles, found on the screen as it was before. The
    # handles reach 5 logical pixels into the frame: 10 screen pixels at scale 2.
    convert "$XS_DIR/captured.png" -crop 104x104+12+12 +repage "$XS_DIR/inner.png"
    # Searched in the main window only: a search of the whole screen takes minutes, and the
    # editor beside it may show the same pixels from the capture before.
    convert "$XS_DIR/before.png" -crop "${pw}x$ph+$px+$py" +repage "$XS_DIR/near.png"
    at=$(locate_picture "$XS_DIR/near.png" "$XS_DIR/inner.png" "$XS_DIR") || {
        [ -n "${KEEP_FAILED:-}" ] && cp "$XS_DIR"/*.png "$KEEP_FAILED"/
        fail "at $place: the captured pixels are not on the screen: $at"
    }
    fx=$((${at%,*} + px - 12)) fy=$((${at#*,} + py - 12))
    # The frame covers the capture's border pixels, which the capture takes without it.
    all_black "$XS_DIR/before.png" $((fx + 12)) "$fy" 104 1 &&
        all_black "$XS_DIR/before.png" $((fx + 12)) $((fy + 127)) 104 1 &&
        all_black "$XS_DIR/before.png" "$fx" $((fy + 12)) 1 104 &&
        all_black "$XS_DIR/before.png" $((fx + 127)) $((fy + 12)) 1 104 || {
        [ -n "${KEEP_FAILED:-}" ] && cp "$XS_DIR"/*.png "$KEEP_FAILED"/
        fail "at $place: the frame is not on the border of the captured pixels at $fx,$fy"
    }
    xdotool windowactivate --sync "$MAIN" 2>/dev/null || true
done
echo PASS
