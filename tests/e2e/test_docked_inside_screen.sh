#!/usr/bin/env bash
# After a capture from the tray, on fresh starts, the main window and the editor lie wholly
# on the screen, title bars included, and touch edge to edge.
set -euo pipefail
BUILD=${1:?build directory}
. "$(dirname "$0")/x-session.sh"
QUILMA="$BUILD/src/app/quilma"
fail() { echo "FAIL: $*" >&2; exit 1; }

convert -size 240x240 gradient:'#ff2000-#0030ff' "$XS_DIR/pattern.png"
display -geometry +200+100 -title pattern "$XS_DIR/pattern.png" &
XS_PIDS+=($!)
xs_wait '[ -n "$(xs_find --onlyvisible --name "^pattern$")" ]' 10 || fail "no pattern window"
read -r SW SH < <(xdpyinfo | awk '/dimensions:/ { split($2, s, "x"); print s[1], s[2] }')

# The outer frame of a window: "x y width height".
frame_of() {
    xwininfo -frame -id "$1" | awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
        /Width:/ { w = $NF } /Height:/ { h = $NF } END { print x, y, w, h }'
}
inside() {
    local x y w h
    read -r x y w h <<<"$2"
    [ "$x" -ge 0 ] && [ "$y" -ge 0 ] && [ $((x + w)) -le "$SW" ] && [ $((y + h)) -le "$SH" ] ||
        fail "round $round: the $1 lies at $x,$y ${w}x$h, not wholly on the ${SW}x$SH screen"
}

for round in 1 2 3 4; do
    rm -rf "$XDG_CONFIG_HOME/quilma"
    xs_start_and_capture "$QUILMA"
    pid=${XS_PIDS[-1]}
    MAIN=$(xs_find --onlyvisible --name '^Quilma .*Handybilder pixelgenau$')
    [ -n "$MAIN" ] || fail "round $round: the main window is not shown after the capture"
    main=$(frame_of "$MAIN")
    editor=$(frame_of "$EDITOR")
    inside "main window" "$main"
    inside editor "$editor"
    read -r mx my mw _ <<<"$main"
    read -r ex ey _ _ <<<"$editor"
    # xwininfo leaves out the frames' one-pixel borders, which lie between the two.
    gap=$((ex - mx - mw))
    [ "$gap" -ge 0 ] && [ "$gap" -le 2 ] && [ "$my" = "$ey" ] ||
        fail "round $round: not docked: main window $main, editor $editor"
    kill "$pid"
    wait "$pid" 2>/dev/null || true
done
echo PASS
