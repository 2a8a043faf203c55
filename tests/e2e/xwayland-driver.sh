# Sourced by the Wayland end-to-end scripts after their session helper: the program's windows
# as Xwayland shows them on a 1280x720 desktop, and a capture taken from the selection into
# the editor. The functions that wait take the session's wait function (condition, seconds)
# first; they end the script through its fail.

main_window() { xdotool search --onlyvisible --name '^Quilma .*Handybilder pixelgenau$' 2>/dev/null | head -n1; }
editor_window() { xdotool search --onlyvisible --name '^Capturebild 128 \* 128 px$' 2>/dev/null | head -n1; }
selection_window() {
    local w WIDTH HEIGHT X Y SCREEN WINDOW
    for w in $(xdotool search --onlyvisible --classname '^quilma$' 2>/dev/null); do
        eval "$(xdotool getwindowgeometry --shell "$w")"
        [ "${WIDTH}x${HEIGHT}" = 1280x720 ] && echo "$w" && return
    done
}

# The selection a capture opened, confirmed with Return as it is; EDITOR is then the editor's
# window with the default frame's 128 * 128 pixels.
xw_confirm_selection() {
    local wait=$1 _
    "$wait" '[ -n "$(selection_window)" ]' 20 || fail "the selection window did not appear"
    # Keys go to the selection once it has the keyboard, which the focus read-out does not
    # always show under Xwayland: Return is pressed until the selection closes.
    for _ in 1 2 3 4 5; do
        xdotool key Return
        "$wait" '[ -z "$(selection_window)" ]' 2 && break
    done
    [ -z "$(selection_window)" ] || fail "Return did not close the selection window"
    "$wait" '[ -n "$(editor_window)" ]' 10 || fail "the editor did not open with the capture"
    EDITOR=$(editor_window)
}

# Waits until the editor shows the picture $2 whole and exact (work files in $3); XW_AT is
# then where. Xwayland gives each X window's own pixels, whatever lies over it (xwd's request
# for them is refused under GNOME, ImageMagick's is not).
xw_editor_shows() {
    XW_EXPECTED=$2 XW_WORK=$3 XW_AT=""
    "$1" xw_editor_read 10 || fail "the editor does not show the captured pixels: $XW_AT"
}
xw_editor_read() {
    import -window "$EDITOR" "$XW_WORK/editor.png" 2>/dev/null &&
        XW_AT=$(locate_picture "$XW_WORK/editor.png" "$XW_EXPECTED" "$XW_WORK")
}
