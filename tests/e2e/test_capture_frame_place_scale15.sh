#!/usr/bin/env bash
# The capture frame's place on a screen scaled by 1.5.
export XS_SCREEN=2560x1600x24 QT_SCALE_FACTOR=1.5
exec bash "$(dirname "$0")/test_capture_frame_place.sh" "$@"
