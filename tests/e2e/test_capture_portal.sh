#!/usr/bin/env bash
# The capture from the tray in a Wayland session: the screen's pixels come from the desktop
# portal (a stand-in on a private bus), none are asked for at start-up, and the portal's
# file does not stay behind.
export CAPTURE_FROM_PORTAL=1
exec bash "$(dirname "$0")/test_capture.sh" "$@"
