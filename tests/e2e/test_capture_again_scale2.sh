#!/usr/bin/env bash
# The read-out and the last frame again on a screen scaled by 2.
export XS_SCREEN=2560x1600x24 QT_SCALE_FACTOR=2
exec bash "$(dirname "$0")/test_capture_again.sh" "$@"
