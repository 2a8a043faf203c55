#!/usr/bin/env bash
# Screen grab and full-screen selection on a private X server: the screen is painted with
# random pixels, the server's own picture of it (xwd) is the reference, and the grab
# tests run at device-pixel ratios 1 and 2.
set -euo pipefail
BUILD=$(cd "$1" && pwd)
XS_NO_TRAY=1
. "$(dirname "$0")/x-session.sh"

read -r WIDTH HEIGHT < <(xdpyinfo | awk '/dimensions:/ { split($2, s, "x"); print s[1], s[2] }')
xs_noise_picture "$XS_DIR/noise.png"
# The root must really show the pattern (a plain background would hide scaling faults).
# display reports failure even when it has set the background; the comparison with the
# server's own picture decides, and a busy server gets a few tries.
xdotool mousemove "$((WIDTH - 1))" "$((HEIGHT - 1))"
differing="no picture from xwd"
for _ in 1 2 3 4 5; do
    display -window root "$XS_DIR/noise.png" || true
    sleep 0.2
    if xwd -root -silent | convert xwd:- "PNG24:$XS_DIR/reference.png"; then
        differing=$(compare -metric AE "$XS_DIR/noise.png" "$XS_DIR/reference.png" null: 2>&1 || true)
    fi
    [ "$differing" = 0 ] && break
done
[ "$differing" = 0 ] || { echo "FAIL: the root window does not show the pattern: $differing" >&2; exit 1; }

for scale in 1 2; do
    echo "== device-pixel ratio $scale"
    QT_SCALE_FACTOR=$scale QUILMA_REFERENCE="$XS_DIR/reference.png" "$BUILD/tests/grab_x11_tests"
done
