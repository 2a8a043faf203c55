#!/usr/bin/env bash
# The capture key of the settings, pressed while the program sits in the tray: it opens the
# selection window, also with NumLock or CapsLock on. A second program on the same display
# (its own runtime folder, so it does not hand over to the first) finds the key taken and
# says so in a box naming it; with another key in its settings it takes that one.
set -euo pipefail
BUILD=${1:?build directory}
. "$(dirname "$0")/x-session.sh"
. "$(dirname "$0")/tray-driver.sh"

box_window() { xdotool search --onlyvisible --name '^Quilma$' 2>/dev/null | head -n1; }
# Lock keys are toggled on their press; xdotool's keys come one after the other.
open_and_close_by_key() { # keys, what for
    xdotool key --clearmodifiers "$1"
    xs_wait '[ -n "$(selection_window)" ]' 10 || fail "$1 ($2) opened no selection window"
    xdotool key Escape
    xs_wait '[ -z "$(selection_window)" ]' 5 || fail "Esc did not close the selection window ($2)"
}

start_quilma
[ -z "$(main_window)" ] || fail "the main window is shown after start-up"
open_and_close_by_key ctrl+alt+shift+q "in the tray"
xdotool key Num_Lock
open_and_close_by_key ctrl+alt+shift+q "NumLock on"
xdotool key Caps_Lock
open_and_close_by_key ctrl+alt+shift+q "NumLock and CapsLock on"
xdotool key Num_Lock
open_and_close_by_key ctrl+alt+shift+q "CapsLock on"
xdotool key Caps_Lock
[ -z "$(box_window)" ] || fail "a box came up although the key was free"

# Another program already holds the key.
mkdir -m 700 "$XS_DIR/runtime2"
XDG_RUNTIME_DIR="$XS_DIR/runtime2" "$QUILMA" >"$XS_DIR/second.out" 2>&1 &
SECOND=$!
XS_PIDS+=("$SECOND")
xs_wait '[ -n "$(box_window)" ]' 15 || fail "no box told that the key is taken"
grep -q "Tastenkombination Strg+Alt+Umschalt+Q für „Capture“ ist schon von einem anderen Programm belegt" \
    "$XS_DIR/second.out" || fail "the message does not name the key: $(cat "$XS_DIR/second.out")"
kill -0 "$SECOND" || fail "the second program ended"
xdotool key Return # the box has the focus as the newest window
xs_wait '[ -z "$(box_window)" ]' 5 || fail "the box did not close"
kill -TERM "$SECOND"
wait "$SECOND" || fail "the second program ended with an error"
open_and_close_by_key ctrl+alt+shift+q "after the other program tried"

# Another key from the settings: taken without a word, and it reaches this program.
mkdir -p "$XS_DIR/config2/quilma"
printf 'Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Quilma]\n"Tastenkürzel"="Super+F9"\n' \
    >"$XS_DIR/config2/quilma/registry.reg"
kill -TERM "$QUILMA_PID"
wait "$QUILMA_PID" || fail "the first program ended with an error"
XDG_RUNTIME_DIR="$XS_DIR/runtime2" XDG_CONFIG_HOME="$XS_DIR/config2" start_quilma
# A box would have come before the key is read, and a capture waits while one is open.
open_and_close_by_key super+F9 "set in the settings"
[ -z "$(box_window)" ] || fail "a box came up although the key was free"
echo "PASS"
