#!/usr/bin/env bash
# The capture from the tray on a screen scaled by 2: the editor still receives the selected
# physical screen pixels, one to one.
export XS_SCREEN=2560x1600x24 QT_SCALE_FACTOR=2
exec bash "$(dirname "$0")/test_capture.sh" "$@"
