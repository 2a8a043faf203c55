#!/usr/bin/env bash
# "quilma --capture --delay 2": a tooltip opened after the command is on the frozen screen
# that the selection shows, the countdown that stood on the screen meanwhile is not.
set -euo pipefail
BUILD=${1:?build directory}
. "$(dirname "$0")/x-session.sh"
. "$(dirname "$0")/tray-driver.sh"

xs_position_root "$XS_DIR/position.png" || fail "the root does not show the position picture"
start_quilma
"$QUILMA" --help | grep -q -- '--delay' || fail "--help does not name --delay"

countdown_window() { xdotool search --onlyvisible --name '^Quilma Countdown$' 2>/dev/null | head -n1; }
# The icon's tooltip: a visible tooltip window of the program other than the countdown.
tooltip_window() {
    local w
    for w in $(xdotool search --onlyvisible --classname '^quilma$' 2>/dev/null); do
        [ "$w" = "$(countdown_window)" ] && continue
        xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q _NET_WM_WINDOW_TYPE_TOOLTIP &&
            echo "$w" && return
    done
    return 0
}
# A window's rectangle as ImageMagick's crop geometry.
crop_of() {
    local WINDOW X Y WIDTH HEIGHT SCREEN
    eval "$(xdotool getwindowgeometry --shell "$1")"
    echo "${WIDTH}x$HEIGHT+$X+$Y"
}

timeout 10 "$QUILMA" --capture --delay 2 >>"$XS_DIR/second.out" 2>&1 || fail "--capture --delay did not end cleanly"
eval "$(xdotool getwindowgeometry --shell "$ICON")"
xdotool mousemove --window "$ICON" $((WIDTH / 2)) $((HEIGHT / 2))
xs_wait '[ -n "$(countdown_window)" ]' 2 || fail "no countdown"
COUNT=$(crop_of "$(countdown_window)")
xs_wait '[ -n "$(tooltip_window)" ]' 5 || fail "the icon showed no tooltip"
TIP=$(crop_of "$(tooltip_window)")
xwd -root -silent | convert xwd:- -crop "$TIP" +repage "PNG24:$XS_DIR/tip.png"
[ -z "$(selection_window)" ] || fail "the selection opened before the delay was over"

xs_wait '[ -n "$(selection_window)" ]' 10 || fail "no selection after the delay"
[ -z "$(countdown_window)" ] || fail "the countdown is still shown with the selection"
# The live tooltip goes with the pointer; what stays there is the frozen screen.
xdotool mousemove 640 300
xs_wait '[ -z "$(tooltip_window)" ]' 5 || fail "the tooltip did not go"
# The selection repaints where the tooltip was.
frozen_tip() {
    xwd -root -silent | convert xwd:- "PNG24:$XS_DIR/frozen.png"
    convert "$XS_DIR/frozen.png" -crop "$TIP" +repage "$XS_DIR/frozen-tip.png"
    differing=$(compare -metric AE "$XS_DIR/tip.png" "$XS_DIR/frozen-tip.png" null: 2>&1 || true)
    [ "$differing" = 0 ]
}
xs_wait frozen_tip 5 || fail "the tooltip is not in the picture: $differing pixels differ"
convert "$XS_DIR/frozen.png" -crop "$COUNT" +repage "$XS_DIR/frozen-count.png"
convert "$XS_DIR/position.png" -crop "$COUNT" +repage "$XS_DIR/root-count.png"
differing=$(compare -metric AE "$XS_DIR/root-count.png" "$XS_DIR/frozen-count.png" null: 2>&1 || true)
[ "$differing" = 0 ] || fail "the countdown is in the picture: $differing pixels differ from the root"
xdotool key Escape
xs_wait '[ -z "$(selection_window)" ]' 5 || fail "Esc did not close the selection"
echo PASS
