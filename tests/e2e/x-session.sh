# Sourced by the end-to-end scripts: a private Xvfb with openbox and a tray (trayer),
# all stopped when the script exits. Sets DISPLAY, XDG_RUNTIME_DIR, XDG_CONFIG_HOME, XS_DIR.
# XS_SCREEN (default 1280x800x24) sets the screen; XS_NO_TRAY=1 skips the tray.
# XS_MONITORS ("640x480+0+0 800x600+640+0") splits the screen into monitors, as a machine
# with several displays has them: RandR 1.5 monitors, which Qt takes for its QScreens and
# the window manager for its heads. The screen then defaults to the box around them.
XS_DIR=$(mktemp -d /tmp/quilma-e2e.XXXXXX)
XS_PIDS=()
xs_cleanup() {
    local p
    for p in "${XS_PIDS[@]}"; do kill "$p" 2>/dev/null || true; done
    for p in "${XS_PIDS[@]}"; do wait "$p" 2>/dev/null || true; done
    rm -rf "$XS_DIR"
}
trap xs_cleanup EXIT

unset WAYLAND_DISPLAY
export QT_QPA_PLATFORM=xcb
# -noreset: without it the server resets whenever its last client leaves (each xprop below),
# and a window manager connecting at that moment fails to open the display.
if [ -n "${XS_MONITORS:-}" ] && [ -z "${XS_SCREEN:-}" ]; then
    XS_SCREEN=$(tr ' x+' '\n  ' <<<"$XS_MONITORS" |
        awk 'NF { r = $1 + $3; b = $2 + $4; if (r > w) w = r; if (b > h) h = b }
             END { printf "%dx%dx24", w, h }')
fi
Xvfb -noreset -displayfd 3 -screen 0 "${XS_SCREEN:-1280x800x24}" -nolisten tcp 3>"$XS_DIR/display" \
    >"$XS_DIR/xvfb.log" 2>&1 &
XS_PIDS+=($!)
for _ in $(seq 100); do [ -s "$XS_DIR/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$XS_DIR/display")"
xdpyinfo >/dev/null 2>&1 || { echo "Xvfb did not start" >&2; cat "$XS_DIR/xvfb.log" >&2; exit 1; }

# Each monitor at 96 dots an inch; the first takes Xvfb's only output, the others none.
if [ -n "${XS_MONITORS:-}" ]; then
    xs_n=0
    for xs_m in $XS_MONITORS; do
        read -r xs_w xs_h xs_x xs_y <<<"$(tr 'x+' '  ' <<<"$xs_m")"
        xrandr --setmonitor "XS$xs_n" \
            "$xs_w/$((xs_w * 254 / 960))x$xs_h/$((xs_h * 254 / 960))+$xs_x+$xs_y" \
            "$([ "$xs_n" = 0 ] && echo screen || echo none)" >/dev/null ||
            { echo "monitor $xs_m could not be set" >&2; exit 1; }
        xs_n=$((xs_n + 1))
    done
    [ "$(xrandr --listmonitors | awk 'NR == 1 { print $2 }')" = "$xs_n" ] ||
        { echo "the X server does not have the monitors $XS_MONITORS" >&2; exit 1; }
fi

export XDG_RUNTIME_DIR="$XS_DIR/runtime" XDG_CONFIG_HOME="$XS_DIR/config" XDG_CACHE_HOME="$XS_DIR/cache"
mkdir -m 700 -p "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME"

openbox --sm-disable >"$XS_DIR/openbox.log" 2>&1 &
XS_PIDS+=($!)
xs_wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
for _ in $(seq 100); do xs_wm_running && break; sleep 0.1; done
xs_wm_running || { echo "openbox did not start" >&2; cat "$XS_DIR/openbox.log" >&2; exit 1; }

# Starts the tray and waits for its panel; XS_TRAY_PID is its process.
xs_start_tray() {
    trayer --edge bottom --align right --widthtype request --height 32 \
        --SetDockType true --transparent false >>"$XS_DIR/trayer.log" 2>&1 &
    XS_TRAY_PID=$!
    XS_PIDS+=("$XS_TRAY_PID")
    timeout 10 xdotool search --sync --classname panel >/dev/null ||
        { echo "trayer did not start" >&2; exit 1; }
}
[ -n "${XS_NO_TRAY:-}" ] || xs_start_tray

# Writes a picture of random pixels as large as the screen to $1 (PNG).
xs_noise_picture() {
    local size
    size=$(xdpyinfo | awk '/dimensions:/ { print $2 }')
    convert -size "$size" xc: +noise Random -depth 8 "PNG24:$1"
}

# Writes a picture as large as the screen to $1 (PNG) whose every pixel tells where it is:
# red and green are x and y modulo 256, blue holds x / 256 in its high and y / 256 in its
# low four bits. xs_position_of reads the place back from a pixel of it.
xs_position_picture() {
    local size
    size=$(xdpyinfo | awk '/dimensions:/ { print $2 }')
    python3 - "${size%x*}" "${size#*x}" >"$XS_DIR/position.ppm" <<'PY'
import sys
w, h = int(sys.argv[1]), int(sys.argv[2])
out = sys.stdout.buffer
out.write(b"P6 %d %d 255\n" % (w, h))
for y in range(h):
    out.write(bytes(v for x in range(w) for v in (x & 255, y & 255, (x >> 8) << 4 | (y >> 8))))
PY
    convert "$XS_DIR/position.ppm" "PNG24:$1"
}
# The place ("x,y") that pixel $2,$3 (default 0,0) of picture $1 shows of the position picture.
xs_position_of() {
    convert "$1" -format "%[fx:int(255*p{${2:-0},${3:-0}}.r+0.5)] %[fx:int(255*p{${2:-0},${3:-0}}.g+0.5)] %[fx:int(255*p{${2:-0},${3:-0}}.b+0.5)]" info: |
        awk '{ printf "%d,%d\n", $1 + 256 * int($3 / 16), $2 + 256 * ($3 % 16) }'
}

# Shows picture $1, as large as the screen, as the root window. display reports failure
# even when it has set the background; the server's own picture decides (left in
# $XS_DIR/root.png, above the tray's panel, which stands on the root), and a busy server gets
# a few tries. Fails when the root does not show it.
xs_root_picture() {
    local differing="no picture from xwd" top _ unseen=() WIDTH HEIGHT X Y SCREEN WINDOW
    top=$(xdpyinfo | awk '/dimensions:/ { split($2, s, "x"); print s[2] }')
    # With several monitors the panel stands at the foot of the first one: it is blacked out.
    if [ -n "${XS_MONITORS:-}" ] && [ -z "${XS_NO_TRAY:-}" ]; then
        eval "$(xdotool getwindowgeometry --shell "$(xs_find --classname panel)")"
        unseen=(-fill black -draw "rectangle $X,$Y $((X + WIDTH - 1)),$((Y + HEIGHT - 1))")
    elif [ -z "${XS_NO_TRAY:-}" ]; then
        top=$((top - 40))
    fi
    convert "$1" -crop "x$top+0+0" +repage "${unseen[@]}" "$XS_DIR/root-expected.png"
    for _ in 1 2 3 4 5; do
        display -window root "$1" || true
        sleep 0.2
        if xwd -root -silent | convert xwd:- -crop "x$top+0+0" +repage "${unseen[@]}" "PNG24:$XS_DIR/root.png"; then
            differing=$(compare -metric AE "$XS_DIR/root-expected.png" "$XS_DIR/root.png" null: 2>&1 || true)
        fi
        [ "$differing" = 0 ] && return 0
        sleep 0.2
    done
    return 1
}
# Waits until two pictures of the whole screen in a row are alike; the last one goes to $1.
xs_settled_screen() {
    xs_wait "import -window root '$XS_DIR/settle.png' && import -window root '$1' &&
        [ \"\$(compare -metric AE '$XS_DIR/settle.png' '$1' null: 2>&1)\" = 0 ]" "${2:-10}"
}
# Shows the position picture (written to $1) as the root window.
xs_position_root() { xs_position_picture "$1" && xs_root_picture "$1"; }

# The first window that `xdotool search` with these arguments finds, asked again for up to a
# second: xdotool gives up a search, --sync too, when a window vanishes while it looks
# (BadWindow), as menus and tooltips do, and under `set -o pipefail` that would end a test
# without a word.
xs_find() {
    local w _
    for _ in 1 2 3 4 5 6 7 8 9 10; do
        w=$(xdotool search "$@" 2>/dev/null | head -n1) || true
        [ -n "$w" ] && { echo "$w"; return 0; }
        sleep 0.1
    done
}

# How many windows of the program are visible (its class instance in $1), tooltips not
# counted: the icon's tooltip comes and goes with the mouse, and the menu hides it.
xs_visible_windows() {
    local w n=0
    for w in $(xdotool search --onlyvisible --classname "^$1\$" 2>/dev/null); do
        xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q _NET_WM_WINDOW_TYPE_TOOLTIP ||
            n=$((n + 1))
    done
    echo "$n"
}

# Waits (up to $2 seconds, default 10) until the command in $1 succeeds.
xs_wait() {
    local i
    for i in $(seq $((${2:-10} * 10))); do eval "$1" && return 0; sleep 0.1; done
    return 1
}

# The selection window: the program's ($1, default quilma) window that covers the screen.
# At scale 1.5 its logical size, rounded up, reaches a pixel past the edge.
xs_selection_window() {
    local sw sh w WIDTH HEIGHT X Y SCREEN WINDOW
    read -r sw sh < <(xdpyinfo | awk '/dimensions:/ { split($2, s, "x"); print s[1], s[2] }')
    for w in $(xdotool search --onlyvisible --classname "^${1:-quilma}\$" 2>/dev/null); do
        eval "$(xdotool getwindowgeometry --shell "$w" 2>/dev/null)" || continue
        [ "$X,$Y" = 0,0 ] && [ "$WIDTH" -ge "$sw" ] && [ "$HEIGHT" -ge "$sh" ] &&
            [ "$WIDTH" -le $((sw + 1)) ] && [ "$HEIGHT" -le $((sh + 1)) ] && echo "$w" && return
    done
    return 0
}

# The program's window that covers exactly the place "x y width height" ($1).
xs_window_covering() {
    local w
    for w in $(xdotool search --onlyvisible --classname '^quilma$' 2>/dev/null); do
        [ "$(xs_window_place "$w")" = "$1 " ] && echo "$w" && return
    done
    return 0
}
# True while the selection covers every monitor of XS_MONITORS, a window on each.
xs_selection_on_monitors() {
    local m w h x y
    for m in $XS_MONITORS; do
        read -r w h x y <<<"$(tr 'x+' '  ' <<<"$m")"
        [ -n "$(xs_window_covering "$x $y $w $h")" ] || return 1
    done
}

# Shows picture $1 in a window titled $2 at +$3+$4 and waits until that window shows every
# pixel of it, so that a screenshot taken next holds the picture. A level off is allowed:
# display rounds pictures of 16 bits a channel its own way.
xs_show_picture() {
    local w
    display -geometry "+$3+$4" -title "$2" "$1" &
    XS_PIDS+=($!)
    xs_wait "[ -n \"\$(xs_find --onlyvisible --name '^$2\$')\" ]" 10 || return 1
    w=$(xs_find --onlyvisible --name "^$2\$")
    xs_wait "import -window $w '$XS_DIR/showing.png' 2>/dev/null &&
        [ \"\$(compare -metric AE -fuzz 1% '$XS_DIR/showing.png' '$1' null: 2>&1)\" = 0 ]" 10
}

# Presses $1 (Return confirms, Escape cancels) in the selection window until it closes: the
# window takes keys only once it has grabbed the keyboard, which nothing outside can see.
# With XS_MONITORS, until no monitor has it.
xs_press_in_selection() {
    local _ closed='[ -z "$(xs_selection_window)" ]'
    [ -z "${XS_MONITORS:-}" ] || closed='! xs_selection_on_monitors'
    for _ in 1 2 3 4 5; do
        xdotool key "$1"
        xs_wait "$closed" 2 && return 0
    done
    return 1
}

# The desktop's opener and the browser replaced by a recorder: what the program opens is
# appended to $XS_DIR/opened, and nothing starts.
xs_record_opened() {
    mkdir -p "$XS_DIR/bin"
    printf '#!/bin/sh\necho "$1" >>"%s/opened"\n' "$XS_DIR" >"$XS_DIR/bin/xdg-open"
    chmod 755 "$XS_DIR/bin/xdg-open"
    export PATH="$XS_DIR/bin:$PATH" BROWSER="$XS_DIR/bin/xdg-open"
}

# Waits until window $1 holds the keyboard focus, so that typed keys go to it.
xs_wait_active() { xs_wait "[ \"\$(xdotool getactivewindow 2>/dev/null)\" = '$1' ]" "${2:-10}"; }

# Waits until the clipboard offers the target $1 (a MIME type).
xs_wait_clipboard() {
    xs_wait "xclip -selection clipboard -t TARGETS -o 2>/dev/null | grep -qx '$1'" "${2:-10}"
}

# Starts the program ($1) into the tray and captures the 128 × 128 region at (260, 180) with
# the tray menu's "Capture"; the frame starts at (20, 20) and is dragged by (240, 160). Sets
# EDITOR to the editor window that shows the picture and EDITOR_PLACE to its place once the
# docking has settled. Needs fail().
xs_start_and_capture() {
    "$1" >"$XS_DIR/quilma.out" 2>&1 &
    XS_PIDS+=($!)
    xs_wait '[ -n "$(xdotool search --onlyvisible --classname "^quilma$" 2>/dev/null)" ]' 15 ||
        fail "no tray icon"
    local icon WIDTH HEIGHT X Y SCREEN WINDOW
    icon=$(xs_find --onlyvisible --classname '^quilma$')
    eval "$(xdotool getwindowgeometry --shell "$icon")"
    xdotool mousemove --window "$icon" $((WIDTH / 2)) $((HEIGHT / 2)) click 3
    xs_wait '[ "$(xs_visible_windows quilma)" -ge 2 ]' 5 ||
        fail "the tray menu did not open"
    xdotool key Up Up Up Up Up Return # "Capture"
    xs_wait '[ -n "$(xs_selection_window)" ]' 10 || fail "the selection window did not open"
    xdotool mousemove 60 60 mousedown 1 mousemove 160 120 mousemove 300 220 mouseup 1
    xdotool key Return
    xs_wait '[ -n "$(xdotool search --onlyvisible --name "^Capturebild 128 \* 128 px$" 2>/dev/null)" ]' 10 ||
        fail "the editor did not open"
    EDITOR=$(xs_find --onlyvisible --name '^Capturebild 128 \* 128 px$')
    xdotool windowraise "$EDITOR" windowactivate --sync "$EDITOR" 2>/dev/null || xdotool windowraise "$EDITOR"
    # The two windows dock once the window manager has framed them: on a busy machine that
    # can take a while, and clicks must not go where the editor was before.
    local now
    EDITOR_PLACE=""
    for _ in $(seq 40); do
        now=$(xs_window_place "$EDITOR")
        [ "$now" = "$EDITOR_PLACE" ] && break
        EDITOR_PLACE=$now
        sleep 0.3
    done
}

# Starts the tests' loopback FTP server (tests/support/ftp_server.py) in mode $1 serving the
# folder $2, stopped with the session, and sets FTP_PORT. Needs fail().
xs_start_ftp_server() {
    mkdir -p "$2"
    /usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/../support/ftp_server.py" "$1" "$2" \
        >"$XS_DIR/ftp.port" 2>"$XS_DIR/ftp.log" &
    XS_PIDS+=($!)
    xs_wait '[ -s "$XS_DIR/ftp.port" ]' 10 || fail "the FTP server did not start"
    FTP_PORT=$(head -n1 "$XS_DIR/ftp.port")
}

# A window's place and size on the screen, as one line.
xs_window_place() { xwininfo -id "$1" | awk '/Absolute upper-left|Width:|Height:/ { printf "%s ", $NF }'; }

# After xs_start_and_capture, with the screen before it in $XS_DIR/before.png: the capture as
# $XS_DIR/captured.png, and where the editor shows it on the screen, in PX and PY. The picture's
# corner is searched for on the screen right of the pattern window (which shows the same
# pixels), so that no window geometry has to be trusted. Needs fail().
xs_find_capture_in_editor() {
    local found at
    convert "$XS_DIR/before.png" -crop 128x128+260+180 +repage "$XS_DIR/captured.png"
    convert "$XS_DIR/captured.png" -crop 16x16+0+0 +repage "$XS_DIR/corner.png"
    import -window root "$XS_DIR/editor.png"
    convert "$XS_DIR/editor.png" -crop +450+0 +repage "$XS_DIR/right.png"
    found=$(compare -metric AE -subimage-search "$XS_DIR/right.png" "$XS_DIR/corner.png" null: 2>&1 || true)
    case "$found" in
    "0 "*) at=${found#*@ } ;;
    *) fail "the editor does not show the capture: $found" ;;
    esac
    PX=$((450 + ${at%,*})) PY=${at#*,}
}

# Answers the save dialog titled $1, once it is open and active, with the path or name $2 (no
# extension) until the file $3 is written. Needs fail().
xs_answer_save_dialog() {
    local title=$1 file=$3
    xs_wait '[ -n "$(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null)" ]' 10 ||
        fail "no save dialog"
    xs_wait_active "$(xs_find --onlyvisible --name "^$title\$")" || fail "the save dialog has no focus"
    xdotool key ctrl+a
    xdotool type --delay 5 "$2"
    # On a busy machine the name box's completion list can still be open and take a Return.
    # Once the dialog has gone, the file is on its way: a slow machine gets longer for it.
    for _ in 1 2 3; do
        xdotool key Return
        xs_wait '[ -s "$file" ] || [ -z "$(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null)" ]' 3 &&
            break
    done
    xs_wait '[ -s "$file" ]' 15 || fail "no $(basename "$file"): $(ls "$(dirname "$file")")"
}
