#!/usr/bin/env bash
# "&Gesamten Bildschirm Capturen" grabs the screen only once the main window has left it:
# with a known picture on the desktop behind, the picture put on the clipboard is the
# screen as it was before the window was shown, without a pixel of the program's window.
set -euo pipefail
BUILD=${1:?build directory}
. "$(dirname "$0")/x-session.sh"
. "$(dirname "$0")/tray-driver.sh"

xs_noise_picture "$XS_DIR/noise.png"
xs_root_picture "$XS_DIR/noise.png" || fail "the root window does not show the noise"

start_quilma
xdotool mousemove 5 5
xs_settled_screen "$XS_DIR/before.png" || fail "the screen does not settle"

for round in 1 2 3; do
    tray_menu Up Up Up Up Up Up Return # "Programm öffnen"
    xs_wait '[ -n "$(main_window)" ]' 5 || fail "the main window did not open"
    MAIN=$(main_window)
    xdotool mousemove 5 5
    printf '' | xclip -selection clipboard
    xdotool windowactivate --sync "$MAIN" 2>/dev/null || true
    xs_wait '[ "$(xdotool getactivewindow 2>/dev/null)" = "$MAIN" ]' 5 ||
        fail "round $round: the main window did not become active"
    xdotool key alt+b g # "&Gesamten Bildschirm Capturen"
    xs_wait_clipboard image/png ||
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
