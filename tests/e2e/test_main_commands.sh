#!/usr/bin/env bash
# The main window's commands pressed through its menu keys on a real X server, over a root
# window whose pixels tell where they are, so that every picture is found on the screen:
# "Gesamten Bildschirm Capturen" puts the whole screen into the view and on the clipboard; a
# confirmed "Verkleinern + Capture" opens the editor with screen pixels; "Von Webcam
# Capturen" (Ctrl+F) from GStreamer's test source and "Stop/Foto" leave the last frame in the
# view; F1 opens the help; "Beenden" ends the program.
set -euo pipefail
BUILD=${1:?build directory}
. "$(dirname "$0")/x-session.sh"
. "$(dirname "$0")/tray-driver.sh"
. "$(dirname "$0")/picture-match.sh"
fail() { echo "FAIL: $*" >&2; cat "$XS_DIR/quilma.out" >&2; [ -n "${KEEP_FAILED:-}" ] && cp "$XS_DIR"/*.png "$KEEP_FAILED"/; exit 1; }
same() { [ "$(compare -metric AE "$1" "$2" null: 2>&1 || true)" = 0 ]; }
in_main() { xdotool windowactivate --sync "$WINDOW" key --delay 150 "$@"; }

# The webcam: a solid colour of 320 x 240 from GStreamer's test source.
mkdir -p "$XDG_CONFIG_HOME/quilma"
printf 'Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Quilma]\n"Webcam"="%s"\n' \
    'videotestsrc pattern=solid-color foreground-color=0xff3060c0 ! video/x-raw,format=BGRx,width=320,height=240' \
    >"$XDG_CONFIG_HOME/quilma/registry.reg"
# The desktop's opener: records what the program opens; the help must not go there.
xs_record_opened

xs_position_root "$XS_DIR/root-picture.png" || fail "the root window does not show the pattern"
start_quilma
double_click_icon
xs_wait '[ -n "$(main_window)" ]' 5 || fail "a double click did not show the main window"
WINDOW=$(main_window)

# The clipboard's picture as PNG into $1, once it offers one other than the one in $2.
clipboard_picture() {
    local _
    for _ in $(seq 50); do
        if xclip -selection clipboard -t image/png -o >"$1" 2>/dev/null && [ -s "$1" ] &&
            ! cmp -s "$1" "${2:-/dev/null}"; then
            return 0
        fi
        sleep 0.2
    done
    return 1
}
# Waits until the main window's view shows picture $1 whole.
view_shows() {
    local _
    for _ in $(seq 50); do
        import -window "$WINDOW" "$XS_DIR/view.png"
        locate_picture "$XS_DIR/view.png" "$1" "$XS_DIR" >/dev/null && return 0
        sleep 0.2
    done
    return 1
}

# The whole screen: the clipboard holds it, and the view its top-left corner.
eval "$(xdotool getwindowgeometry --shell "$WINDOW")"
MAIN_X=$X MAIN_Y=$Y MAIN_W=$WIDTH MAIN_H=$HEIGHT
in_main $(menu_keys Form1 "&Bearbeiten" "&Gesamten Bildschirm Capturen")
clipboard_picture "$XS_DIR/screen.png" || fail "the whole-screen capture left no picture on the clipboard"
[ "$(identify -format '%wx%h' "$XS_DIR/screen.png")" = "$(identify -format '%wx%h' "$XS_DIR/root-picture.png")" ] ||
    fail "the clipboard's picture is not as large as the screen"
# What the screen showed: the root picture above the tray's panel, except where the main
# window stood, which the window manager's minimising may still draw on for a moment.
covered="rectangle $((MAIN_X - 40)),$((MAIN_Y - 60)) $((MAIN_X + MAIN_W + 40)),$((MAIN_Y + MAIN_H + 40))"
convert "$XS_DIR/screen.png" -crop "x$(($(identify -format %h "$XS_DIR/screen.png") - 40))+0+0" +repage \
    -fill black -draw "$covered" "$XS_DIR/screen-top.png"
convert "$XS_DIR/root-expected.png" -fill black -draw "$covered" "$XS_DIR/root-top.png"
same "$XS_DIR/screen-top.png" "$XS_DIR/root-top.png" || fail "the clipboard's picture is not the screen"
convert "$XS_DIR/screen.png" -crop 400x400+0+0 +repage "$XS_DIR/screen-view.png"
xs_wait '[ -n "$(main_window)" ]' 10 || fail "the main window did not come back"
view_shows "$XS_DIR/screen-view.png" || fail "the view does not show the whole-screen capture"

# Minimise and capture, confirmed: the editor holds 128 x 128 pixels of the screen.
in_main $(menu_keys Form1 "&Bearbeiten" "&Verkleinern + Capture")
xs_wait '[ -n "$(selection_window)" ] && [ -z "$(main_window)" ]' 10 ||
    fail "minimise and capture showed no selection over a minimised window"
press_in_selection Return || fail "Return did not close the selection window"
xs_wait '[ -n "$(editor_window)" ] && [ -n "$(main_window)" ]' 10 ||
    fail "a confirmed minimise and capture did not show the editor and the main window"
EDITOR=$(editor_window)
[ "$(xdotool getwindowname "$EDITOR")" = "Capturebild 128 * 128 px" ] || fail "the editor's caption"
xdotool windowactivate --sync "$EDITOR" key ctrl+c
clipboard_picture "$XS_DIR/captured.png" "$XS_DIR/screen.png" || fail "the editor copied nothing"
[ "$(identify -format '%wx%h' "$XS_DIR/captured.png")" = 128x128 ] || fail "the capture is not 128 x 128"
convert "$XS_DIR/root-picture.png" -crop "128x128+$(xs_position_of "$XS_DIR/captured.png" | tr , +)" +repage \
    "$XS_DIR/expected.png"
same "$XS_DIR/captured.png" "$XS_DIR/expected.png" || fail "the capture is not a piece of the screen"

# The webcam: its frames while it runs, the last one left in the view and on the clipboard.
convert -size 320x240 xc:'#3060c0' "PNG24:$XS_DIR/frame.png"
in_main "$(menu_shortcut Form1 "&Bearbeiten" "Von &Webcam Capturen")"
view_shows "$XS_DIR/frame.png" || fail "the view does not show the webcam's frames"
xdotool key alt+s
clipboard_picture "$XS_DIR/snapshot.png" "$XS_DIR/captured.png" || fail "Stop/Foto put no picture on the clipboard"
same "$XS_DIR/snapshot.png" "$XS_DIR/frame.png" || fail "the snapshot is not the test source's frame"
view_shows "$XS_DIR/frame.png" || fail "the view does not keep the snapshot"

# Help: the program's own help window, no browser.
in_main "$(menu_shortcut Form1 "&?" "&Hilfe")"
xs_wait '[ -n "$(xdotool search --onlyvisible --name "^Quilma-Hilfe$" 2>/dev/null)" ]' 10 ||
    fail "F1 in the main window showed no help window"
[ ! -e "$XS_DIR/opened" ] || fail "F1 in the main window handed $(cat "$XS_DIR/opened") to the desktop's opener"
close_help_window

# Datei, Beenden: the program ends.
in_main $(menu_keys Form1 "&Datei" "&Beenden")
xs_wait '! kill -0 "$QUILMA_PID" 2>/dev/null' 10 || fail "Beenden did not end the program"
wait "$QUILMA_PID" || fail "the program ended with status $?"
echo "PASS"
