# Sourced after x-session.sh: finding the program's windows and driving its tray icon.
QUILMA="$BUILD/src/app/quilma"
fail() { echo "FAIL: $*" >&2; exit 1; }

main_window() { xdotool search --onlyvisible --name '^Quilma .*Handybilder pixelgenau$' 2>/dev/null | head -n1; }
editor_window() { xdotool search --onlyvisible --name '^Capturebild' 2>/dev/null | head -n1; }
about_window() { xdotool search --onlyvisible --name '^Info zu Quilma$' 2>/dev/null | head -n1; }
selection_window() { xs_selection_window; }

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

# True while one of the program's pop-up menus is on the screen: Qt gives its menus no
# window type of their own, so a menu is an override-redirect window of the program that
# is neither the icon, a tooltip, nor as wide as the screen or a monitor (the selection).
quilma_menu_shown() {
    local w info screen m covered=" "
    screen=$(xdpyinfo | awk '/dimensions:/ { split($2, s, "x"); print s[1] }')
    for m in ${XS_MONITORS:-}; do
        covered+="$(xs_window_covering "$(tr 'x+' '  ' <<<"$m" | awk '{ print $3, $4, $1, $2 }')") "
    done
    for w in $(xdotool search --onlyvisible --classname '^quilma$' 2>/dev/null); do
        [ "$w" != "${ICON:-}" ] && [[ "$covered" != *" $w "* ]] || continue
        info=$(xwininfo -id "$w" 2>/dev/null) || continue
        grep -q 'Override Redirect State: yes' <<<"$info" || continue
        [ "$(awk '/^ *Width:/ { print $2 }' <<<"$info")" -lt "$screen" ] || continue
        xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q _TOOLTIP || return 0
    done
    return 1
}

# Right-clicks the icon and types the keys into the menu that opens. A menu that is still
# closing would be taken for the new one, so that one is waited out first.
tray_menu() {
    xs_wait '! quilma_menu_shown' 5 || fail "a menu of the program stays open"
    eval "$(xdotool getwindowgeometry --shell "$ICON")"
    # A click that comes while the program is still busy (starting, or just done with the
    # last entry) can go unanswered: it is clicked again while no menu has come.
    local _
    for _ in 1 2 3; do
        xdotool mousemove --window "$ICON" $((WIDTH / 2)) $((HEIGHT / 2)) click 3
        xs_wait 'quilma_menu_shown' 3 && break
    done
    quilma_menu_shown || fail "the tray menu did not open"
    sleep 0.2
    if [ $# -gt 0 ]; then xdotool key "$@"; fi
}

double_click_icon() {
    eval "$(xdotool getwindowgeometry --shell "$ICON")"
    xdotool mousemove --window "$ICON" $((WIDTH / 2)) $((HEIGHT / 2)) click --repeat 2 --delay 80 1
}

# Opens the main window (MAIN) showing the picture $1 and switches the capture help on, so
# that the capture frame is shown.
open_main_window_with_frame() {
    tray_menu Up Up Up Up Up Up Return # "Programm öffnen"
    xs_wait '[ -n "$(main_window)" ]' 5 || fail "the main window did not open"
    MAIN=$(main_window)
    xclip -selection clipboard -t image/png -i "$1"
    xdotool windowactivate --sync "$MAIN" 2>/dev/null || true
    xdotool key ctrl+v
    xdotool key alt+o z # "Capture/&Zoomhilfe" on: the frame is shown
    xs_wait 'grep -q "\"CHilfe\"=\"-1\"" "$XDG_CONFIG_HOME/quilma/registry.reg"' 5 ||
        fail "capture help did not switch on"
}

# Copies the picture of the editor, once it is open, to $1 (PNG) through "&Kopieren".
copy_editor_picture() {
    local editor
    xs_wait '[ -n "$(editor_window)" ]' 10 || fail "the editor did not open"
    editor=$(editor_window)
    printf '' | xclip -selection clipboard
    xdotool windowactivate --sync "$editor" 2>/dev/null || true
    xdotool key ctrl+c # "&Kopieren"
    xs_wait_clipboard image/png ||
        fail "the editor did not copy its picture"
    xclip -selection clipboard -t image/png -o >"$1"
}

# The line of tests/common/menus.txt for item $3 of menu $2 in window $1 (Form1, FormCap).
menu_line() {
    local line
    line=$(grep -F -m1 "$1|$2|$3|" "$(dirname "${BASH_SOURCE[0]}")/../common/menus.txt") || true
    [ -n "$line" ] || fail "menus.txt has no item $3 in menu $2 of $1"
    echo "$line"
}
# A caption's mnemonic as an xdotool key.
menu_mnemonic() {
    local letter
    letter=$(sed -E 's/.*&(.).*/\1/' <<<"$1" | tr '[:upper:]' '[:lower:]')
    [ "$letter" = "?" ] && letter=question
    echo "$letter"
}
# The keys that choose the item through the mnemonics: alt+<menu> <item>.
menu_keys() {
    menu_line "$@" >/dev/null
    echo "alt+$(menu_mnemonic "$2") $(menu_mnemonic "$3")"
}
# The item's shortcut as an xdotool key (ctrl+o, F1).
menu_shortcut() {
    local keys
    keys=$(menu_line "$@" | cut -d'|' -f4)
    [ -n "$keys" ] || fail "$3 in $2 of $1 has no shortcut"
    case "$keys" in *+*) keys=$(tr '[:upper:]' '[:lower:]' <<<"$keys") ;; esac
    echo "$keys"
}

# Closes the program's own help window, where there is one, as the user does.
close_help_window() {
    local help
    help=$(xdotool search --onlyvisible --name '^Quilma-Hilfe$' 2>/dev/null | head -n1) || true
    [ -n "$help" ] || return 0
    xdotool windowactivate --sync "$help" key alt+F4
    xs_wait '[ -z "$(xdotool search --onlyvisible --name "^Quilma-Hilfe$" 2>/dev/null)" ]' 5 ||
        fail "the help window did not close"
}

press_in_selection() { xs_press_in_selection "$@"; }
