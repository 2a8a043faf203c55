#!/usr/bin/env bash
# "&Gesamten Bildschirm Capturen" grabs the screen only once the main window has left it:
# with a known picture on the desktop behind, the picture put on the clipboard is the
# screen as it was before the window was shown, without a pixel of the program's window.
set -euo pipefail
BUILD=${1:?build directory}
. "$(dirname "$0")/x-session.sh"
. "$(dirname "$0")/tray-driver.sh"

xs_noise_picture "$XS_DIR/noise.png"
# display reports a failure even when it has set the root window's picture.
display -window root "$XS_DIR/noise.png" || true

start_quilma
xdotool mousemove 5 5
# The screen as it stands, once it shows the noise above the tray's panel.
top=$(($(identify -format %h "$XS_DIR/noise.png") - 40))
convert "$XS_DIR/noise.png" -crop "x$top+0+0" +repage "$XS_DIR/noise-top.png"
xs_wait 'import -window root "$XS_DIR/before.png" &&
    convert "$XS_DIR/before.png" -crop "x$top+0+0" +repage "$XS_DIR/before-top.png" &&
    [ "$(compare -metric AE "$XS_DIR/before-top.png" "$XS_DIR/noise-top.png" null: 2>&1)" = 0 ]' 10 ||
    fail "the root window does not show the noise"

for round in 1 2 3; do
    tray_menu Up Up Up Return # "Programm öffnen"
    xs_wait '[ -n "$(main_window)" ]' 5 || fail "the main window did not open"
    MAIN=$(main_window)
    xdotool mousemove 5 5
    printf '' | xclip -selection clipboard
    xdotool windowactivate --sync "$MAIN" 2>/dev/null || true
    xs_wait '[ "$(xdotool getactivewindow 2>/dev/null)" = "$MAIN" ]' 5 ||
        fail "round $round: the main window did not become active"
    xdotool key alt+b g # "&Gesamten Bildschirm Capturen"
    xs_wait 'xclip -selection clipboard -t TARGETS -o 2>/dev/null | grep -q "^image/png$"' 10 ||
        fail "round $round: no picture on the clipboard"
    xclip -selection clipboard -t image/png -o >"$XS_DIR/grabbed.png"
    differing=$(compare -metric AE "$XS_DIR/grabbed.png" "$XS_DIR/before.png" null: 2>&1 || true)
    [ "$differing" = 0 ] || {
        [ -n "${KEEP_FAILED:-}" ] && cp "$XS_DIR"/*.png "$KEEP_FAILED"/
        fail "round $round: the grabbed screen differs from the screen without the window in $differing pixels"
    }
    tray_menu Down Down Return # "Programm verkleinern"
    xs_wait '[ -z "$(main_window)" ]' 5 || fail "the main window did not hide"
    xdotool mousemove 5 5
done
echo PASS
