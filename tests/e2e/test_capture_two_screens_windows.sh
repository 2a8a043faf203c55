#!/usr/bin/env bash
# The main window moved to a second monitor of scale 2 (the first has 1): it keeps its size in
# its own pixels, twice as many screen pixels there; "&Capture" from it starts the frame on
# its capture frame and takes exactly the pixels inside it; the editor shows them one to one.
# Monitors as in test_capture_two_screens.sh.
set -euo pipefail
export XS_MONITORS="1024x768+0+0 2400x1600+1024+0" QT_SCREEN_SCALE_FACTORS="1;2"
BUILD=${1:?build directory}
. "$(dirname "$0")/x-session.sh"
. "$(dirname "$0")/tray-driver.sh"
. "$(dirname "$0")/picture-match.sh"
keep() { [ -z "${KEEP_FAILED:-}" ] || cp "$XS_DIR"/*.png "$KEEP_FAILED"/; }

xsetroot -solid '#204060'
convert -size 700x700 xc: +noise Random -depth 8 "PNG24:$XS_DIR/noise.png"
start_quilma
open_main_window_with_frame "$XS_DIR/noise.png"
eval "$(xdotool getwindowgeometry --shell "$MAIN")"
[ "$X" -lt 1024 ] || fail "the main window did not open on the first monitor"
size1="$WIDTH $HEIGHT"

xdotool windowmove --sync "$MAIN" 1301 77 2>/dev/null || xdotool windowmove "$MAIN" 1301 77
read -r w1 h1 <<<"$size1"
grown() {
    eval "$(xdotool getwindowgeometry --shell "$MAIN")"
    [ "$X" -ge 1024 ] && [ $((WIDTH - 2 * w1)) -ge -1 ] && [ $((WIDTH - 2 * w1)) -le 1 ] &&
        [ $((HEIGHT - 2 * h1)) -ge -1 ] && [ $((HEIGHT - 2 * h1)) -le 1 ]
}
xs_wait grown 10 || fail "on the second monitor the main window is $WIDTH × $HEIGHT at $X, not twice $size1"

xdotool mousemove 5 5
xs_settled_screen "$XS_DIR/before.png" || fail "the screen does not settle"
eval "$(xdotool getwindowgeometry --shell "$MAIN")"
px=$X py=$Y pw=$WIDTH ph=$HEIGHT
xdotool windowactivate --sync "$MAIN" 2>/dev/null || true
xdotool key alt+b c # "&Capture"
xs_wait xs_selection_on_monitors 10 || fail "the selection does not cover both monitors"
press_in_selection Return || fail "Return did not close the selection"
copy_editor_picture "$XS_DIR/captured.png"
[ "$(identify -format '%wx%h' "$XS_DIR/captured.png")" = 128x128 ] ||
    fail "the captured picture is not 128 × 128"

why=$(capture_inside_frame "$XS_DIR/captured.png" "$XS_DIR/before.png" "$px $py $pw $ph" "$XS_DIR") ||
    { keep; fail "$why"; }

# The editor shows every captured pixel on a screen pixel of its own.
EDITOR=$(editor_window)
for _ in $(seq 30); do
    xdotool windowraise "$EDITOR"
    import -window "$EDITOR" "$XS_DIR/editor.png"
    at=$(locate_picture "$XS_DIR/editor.png" "$XS_DIR/captured.png" "$XS_DIR") && break
    sleep 0.2
done
at=$(locate_picture "$XS_DIR/editor.png" "$XS_DIR/captured.png" "$XS_DIR") ||
    { keep; fail "the editor does not show the capture one to one: $at"; }
echo PASS
