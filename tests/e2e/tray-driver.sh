# Sourced after x-session.sh: finding the program's windows and driving its tray icon.
QUILMA="$BUILD/src/app/quilma"
fail() { echo "FAIL: $*" >&2; exit 1; }

main_window() { xdotool search --onlyvisible --name '^Quilma .*Handybilder pixelgenau$' 2>/dev/null | head -n1; }
editor_window() { xdotool search --onlyvisible --name '^Capturebild' 2>/dev/null | head -n1; }
about_window() { xdotool search --onlyvisible --name '^Info zu Quilma$' 2>/dev/null | head -n1; }
selection_window() { xs_selection_window; }
visible_quilma_windows() { xs_visible_windows quilma; }

# The icon: the program's window inside the tray's panel.
tray_icon() {
    local panel w
    panel=$(xs_find --classname panel)
    for w in $(xdotool search --onlyvisible --classname '^quilma$' 2>/dev/null); do
        xwininfo -id "$panel" -tree | grep -q "$(printf '0x%x' "$w")" && echo "$w" && return
    done
}

start_quilma() {
    "$QUILMA" "$@" >>"$XS_DIR/quilma.out" 2>&1 &
    QUILMA_PID=$!
    XS_PIDS+=("$QUILMA_PID")
    xs_wait '[ -n "$(tray_icon)" ]' 15 || fail "no tray icon"
    ICON=$(tray_icon)
}

# Right-clicks the icon and types the keys into the menu that opens.
tray_menu() {
    local before
    before=$(visible_quilma_windows)
    eval "$(xdotool getwindowgeometry --shell "$ICON")"
    xdotool mousemove --window "$ICON" $((WIDTH / 2)) $((HEIGHT / 2)) click 3
    xs_wait '[ "$(visible_quilma_windows)" -gt "$before" ]' 5 || fail "the tray menu did not open"
    sleep 0.2
    if [ $# -gt 0 ]; then xdotool key "$@"; fi
}

double_click_icon() {
    eval "$(xdotool getwindowgeometry --shell "$ICON")"
    xdotool mousemove --window "$ICON" $((WIDTH / 2)) $((HEIGHT / 2)) click --repeat 2 --delay 80 1
}
