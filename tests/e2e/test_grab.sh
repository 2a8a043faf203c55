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
# The root must really show the pattern (a plain background would hide scaling faults); the
# server's own picture of it is the reference.
xdotool mousemove "$((WIDTH - 1))" "$((HEIGHT - 1))"
xs_root_picture "$XS_DIR/noise.png" || { echo "FAIL: the root window does not show the pattern" >&2; exit 1; }

for scale in 1 2; do
    echo "== device-pixel ratio $scale"
    QT_SCALE_FACTOR=$scale QUILMA_REFERENCE="$XS_DIR/root.png" "$BUILD/tests/grab_x11_tests"
done
