#!/usr/bin/env bash
# The tray menu in a real tray: exactly one of "Programm öffnen" and "Programm verkleinern" is
# offered, in turn; a double click shows the window without switching them; "&Info" opens
# the about box; "Capture" confirmed with Return shows both windows, cancelled shows nothing.
# Menu entries are reached with the keyboard: hidden entries are skipped, so where a key
# lands tells which entries the menu holds.
set -euo pipefail
BUILD=${1:?build directory}
. "$(dirname "$0")/x-session.sh"
. "$(dirname "$0")/tray-driver.sh"

start_quilma
# The menu opening proves that start-up is over.
tray_menu
[ -z "$(main_window)" ] || fail "the main window is shown after start-up"

# From the bottom: Einstellungen…, the program's own two captures, Beenden, Capture, the
# show-or-hide entry, then Info when only one of the two is there.
xdotool key Up Up Up Up Up Up Up Return
xs_wait '[ -n "$(about_window)" ]' 5 || fail "after start-up the menu holds both or neither of show and hide, or Info is disabled"
xdotool key Return
xs_wait '[ -z "$(about_window)" ]' 5 || fail "OK did not close the about box"

# The second entry from the top is "Programm öffnen" while hidden ...
tray_menu Down Down Return
xs_wait '[ -n "$(main_window)" ]' 5 || fail "the entry offered after start-up is not Programm öffnen"
tray_menu Up Up Up Up Up Up Up Return
xs_wait '[ -n "$(about_window)" ]' 5 || fail "when shown the menu holds both or neither of show and hide"
xdotool key Return
xs_wait '[ -z "$(about_window)" ]' 5 || fail "OK did not close the about box"
# ... and "Programm verkleinern" once shown.
tray_menu Down Down Return
xs_wait '[ -z "$(main_window)" ]' 5 || fail "the entry offered when shown is not Programm verkleinern"

# A double click shows the window and leaves "Programm öffnen" in the menu.
double_click_icon
xs_wait '[ -n "$(main_window)" ]' 5 || fail "a double click did not show the window"
tray_menu Down Down Return
# The menu opening again proves that the program has handled the entry before.
tray_menu
[ -n "$(main_window)" ] || fail "after a double click the menu offered Programm verkleinern"
xdotool key Down Down Return
xs_wait '[ -z "$(main_window)" ]' 5 || fail "Programm öffnen did not switch the menu to Programm verkleinern"

# "Capture", cancelled: nothing shows.
tray_menu Up Up Up Up Up Return
xs_wait '[ -n "$(selection_window)" ]' 5 || fail "Capture did not open the selection window"
press_in_selection Escape || fail "Esc did not close the selection window"
tray_menu
[ -z "$(main_window)" ] && [ -z "$(editor_window)" ] || fail "a cancelled capture showed a window"

# "Capture", confirmed: the main window and the editor.
xdotool key Up Up Up Up Up Return
xs_wait '[ -n "$(selection_window)" ]' 5 || fail "Capture did not open the selection window"
press_in_selection Return || fail "Return did not close the selection window"
xs_wait '[ -n "$(main_window)" ] && [ -n "$(editor_window)" ]' 10 ||
    fail "a confirmed capture did not show both windows"
kill -0 "$QUILMA_PID" || fail "the program ended"
echo "PASS"
