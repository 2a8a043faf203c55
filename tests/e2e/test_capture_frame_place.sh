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
open_main_window_with_frame "$XS_DIR/noise.png"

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
    why=$(capture_inside_frame "$XS_DIR/captured.png" "$XS_DIR/before.png" "$px $py $pw $ph" \
        "$XS_DIR") || {
        [ -n "${KEEP_FAILED:-}" ] && cp "$XS_DIR"/*.png "$KEEP_FAILED"/
        fail "at $place: $why"
    }
    xdotool windowactivate --sync "$MAIN" 2>/dev/null || true
done
echo PASS
