#!/usr/bin/env bash
# Two monitors one above the other, the upper one (the primary) scaled by 2.
export XS_MONITORS="640x480+0+0 800x600+0+480" QT_SCREEN_SCALE_FACTORS="2;1"
exec bash "$(dirname "$0")/test_capture_two_screens.sh" "$@"
