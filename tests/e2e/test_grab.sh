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
# display reports failure even when it has set the background; the check below decides.
display -window root "$XS_DIR/noise.png" || true
xdotool mousemove "$((WIDTH - 1))" "$((HEIGHT - 1))"
xwd -root -silent | convert xwd:- "PNG24:$XS_DIR/reference.png"
# The root really shows the pattern (a plain background would hide scaling faults).
[ "$(compare -metric AE "$XS_DIR/noise.png" "$XS_DIR/reference.png" null: 2>&1)" = 0 ]

for scale in 1 2; do
    echo "== device-pixel ratio $scale"
    QT_SCALE_FACTOR=$scale QUILMA_REFERENCE="$XS_DIR/reference.png" \
        "$BUILD/tests/grab_x11_tests"
done
