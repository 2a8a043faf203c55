#!/usr/bin/env bash
# Windows whose size the user cannot change (main window, size dialog, editor, about box)
# offer openbox no maximising and no resizing, at scale 1 and 2; the resizable help window
# shows that the window manager's answer is read right.
set -euo pipefail
BUILD=${1:?build directory}
. "$(dirname "$0")/x-session.sh"
. "$(dirname "$0")/tray-driver.sh"
fail() { echo "FAIL: $*" >&2; cat "$XS_DIR/quilma.out" >&2 2>/dev/null; exit 1; }
named() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1; }
actions() { xprop -id "$1" _NET_WM_ALLOWED_ACTIONS; }
expect_fixed() {
    local now
    now=$(actions "$2")
    case "$now" in
    *MAXIMIZE* | *_RESIZE*) fail "scale $SCALE: the $1 offers to change its size: $now" ;;
    esac
}

for SCALE in 1 2; do
    export QT_SCALE_FACTOR=$SCALE
    start_quilma
    tray_menu Up Up Up Up Up Up Up Return # Info
    xs_wait '[ -n "$(about_window)" ]' 5 || fail "scale $SCALE: no about box"
    expect_fixed "about box" "$(about_window)"
    xdotool key Return
    xs_wait '[ -z "$(about_window)" ]' 5 || fail "scale $SCALE: the about box stayed"

    double_click_icon
    xs_wait '[ -n "$(main_window)" ]' 5 || fail "scale $SCALE: no main window"
    WINDOW=$(main_window)
    expect_fixed "main window" "$WINDOW"

    xdotool windowactivate --sync "$WINDOW" key --delay 150 alt+o c
    xs_wait '[ -n "$(named '^Capturegröße$')" ]' 5 || fail "scale $SCALE: no size dialog"
    expect_fixed "size dialog" "$(named '^Capturegröße$')"
    xdotool key Escape
    xs_wait '[ -z "$(named '^Capturegröße$')" ]' 5 || fail "scale $SCALE: Esc left the size dialog"

    xdotool windowactivate --sync "$WINDOW" key --delay 150 alt+b c
    xs_wait '[ -n "$(selection_window)" ]' 5 || fail "scale $SCALE: no selection window"
    xdotool key Return
    xs_wait '[ -n "$(editor_window)" ]' 10 || fail "scale $SCALE: no editor"
    expect_fixed "editor" "$(editor_window)"

    xdotool windowactivate --sync "$WINDOW" key F1
    xs_wait '[ -n "$(named '^Quilma-Hilfe$')" ]' 5 || fail "scale $SCALE: no help window"
    case "$(actions "$(named '^Quilma-Hilfe$')")" in
    *MAXIMIZE*) ;;
    *) fail "scale $SCALE: the resizable help window is not offered maximising" ;;
    esac
    kill "$QUILMA_PID"
    wait "$QUILMA_PID" || true
done
echo PASS
