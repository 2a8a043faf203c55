#!/usr/bin/env bash
# The profile capture on a screen scaled by 2: the capture and the main window's capture
# frame both measure the profile's size in physical screen pixels.
export XS_SCREEN=2560x1600x24 QT_SCALE_FACTOR=2
exec bash "$(dirname "$0")/test_profile_capture.sh" "$@"
