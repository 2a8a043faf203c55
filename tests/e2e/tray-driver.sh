# Sourced after x-session.sh: finding the program's windows and driving its tray icon.
QUILMA="$BUILD/src/app/quilma"
fail() { echo "FAIL: $*" >&2; exit 1; }

main_window() { xdotool search --onlyvisible --name '^Quilma .*Handybilder pixelgenau$' 2>/dev/null | head -n1; }
editor_window() { xdotool search --onlyvisible --name '^Capturebild' 2>/dev/null | head -n1; }
about_window() { xdotool search --onlyvisible --name '^Info zu Quilma$' 2>/dev/null | head -n1; }
# The selection window: the program's window that covers the screen. At scale 1.5 its
# logical size, rounded up, reaches a pixel past the screen's edge.
selection_window() {
    local sw sh w WINDOW X Y WIDTH HEIGHT SCREEN
    read -r sw sh < <(xdpyinfo | awk '/dimensions:/ { split($2, s, "x"); print s[1], s[2] }')
    for w in $(xdotool search --onlyvisible --classname '^quilma$' 2>/dev/null); do
        eval "$(xdotool getwindowgeometry --shell "$w")"
        [ "$X,$Y" = 0,0 ] && [ "$WIDTH" -ge "$sw" ] && [ "$HEIGHT" -ge "$sh" ] &&
            [ "$WIDTH" -le $((sw + 1)) ] && [ "$HEIGHT" -le $((sh + 1)) ] && echo "$w" && return
    done
}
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
    xdotool key "$@"
}

double_click_icon() {
    eval "$(xdotool getwindowgeometry --shell "$ICON")"
    xdotool mousemove --window "$ICON" $((WIDTH / 2)) $((HEIGHT / 2)) click --repeat 2 --delay 80 1
}

# Copies the picture of the editor, once it is open, to $1 (PNG) through "&Kopieren".
copy_editor_picture() {
    local editor
    xs_wait '[ -n "$(editor_window)" ]' 10 || fail "the editor did not open"
    editor=$(editor_window)
    printf '' | xclip -selection clipboard
    xdotool windowactivate --sync "$editor" 2>/dev/null || true
    xdotool key ctrl+c # "&Kopieren"
    xs_wait 'xclip -selection clipboard -t TARGETS -o 2>/dev/null | grep -q "^image/png$"' 10 ||
        fail "the editor did not copy its picture"
    xclip -selection clipboard -t image/png -o >"$1"
}
