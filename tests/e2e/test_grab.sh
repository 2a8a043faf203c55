#!/usr/bin/env bash
# Screen grab and full-screen selection on a private X server: the screen is painted with
# random pixels, the server's own picture of it (xwd) is the reference, and the grab
# tests run at device-pixel ratios 1 and 2.
set -euo pipefail
BUILD=$(cd "$1" && pwd)
XS_NO_TRAY=1
. "$(dirname "$0")/x-session.sh"

read -r WIDTH HEIGHT < <(xdpyinfo | awk '/dimensions:/ { split($2, s, "x"); print s[1], s[2] }')
convert -size "${WIDTH}x${HEIGHT}" xc: +noise Random -depth 8 "PNG24:$XS_DIR/noise.png"
# The root must really show the pattern (a plain background would hide scaling faults).
# display reports failure even when it has set the background; the comparison decides,
# and a busy server gets a few tries.
root_differs() {
    if xwd -root -silent | convert xwd:- "PNG24:$XS_DIR/now.png"; then
        compare -metric AE "$XS_DIR/noise.png" "$XS_DIR/now.png" null: 2>&1 || true
    else
        echo "no picture from xwd"
    fi
}
show_pattern() {
    local differing=unknown
    for _ in 1 2 3 4 5; do
        display -window root "$XS_DIR/noise.png" || true
        sleep 0.2
        differing=$(root_differs)
        [ "$differing" = 0 ] && cp "$XS_DIR/now.png" "$XS_DIR/reference.png" && return 0
    done
    echo "FAIL: the root window does not show the pattern: $differing" >&2
    exit 1
}
xdotool mousemove "$((WIDTH - 1))" "$((HEIGHT - 1))"
show_pattern

run_tests() {
    QT_SCALE_FACTOR=$1 QUILMA_REFERENCE="$XS_DIR/reference.png" "$BUILD/tests/grab_x11_tests"
}
for scale in 1 2; do
    echo "== device-pixel ratio $scale"
    run_tests "$scale" && continue
    # Only a fixture that lost its background gets another run; with the pattern still on
    # the screen the failure stands.
    [ "$(root_differs)" = 0 ] && exit 1
    echo "== the root background was lost during the run; showing it again"
    show_pattern
    run_tests "$scale"
done
