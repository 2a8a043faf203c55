#!/usr/bin/env bash
# What the settings dialog changes applies without a new start: "Hauptfenster" shows the main
# window at start; a capture key chosen in the dialog works at once; "Mit der Arbeitsumgebung
# starten" writes the autostart entry naming this program, and switched off removes it.
set -euo pipefail
BUILD=${1:?build directory}
. "$(dirname "$0")/x-session.sh"
. "$(dirname "$0")/tray-driver.sh"

settings_window() { xdotool search --onlyvisible --name '^Einstellungen$' 2>/dev/null | head -n1; }
# `quilma --settings` to the running program, then the keys into the dialog and OK.
in_settings() {
    "$QUILMA" --settings || fail "quilma --settings was not handed over"
    xs_wait '[ -n "$(settings_window)" ]' 10 || fail "the settings dialog did not open"
    xdotool windowactivate --sync "$(settings_window)"
    "$@"
    xdotool key Return
    xs_wait '[ -z "$(settings_window)" ]' 10 || fail "OK did not close the dialog"
}
# The pages in order: Upload, Aufnahme, Webcam, Allgemein.
choose_key() {
    xdotool key --delay 100 ctrl+Tab alt+t ctrl+a BackSpace
    xdotool type --delay 20 Super+F9
}
switch_autostart() { xdotool key --delay 100 ctrl+Tab ctrl+Tab ctrl+Tab alt+s; }

STORE="$XDG_CONFIG_HOME/quilma/registry.reg"
ENTRY="$XDG_CONFIG_HOME/autostart/quilma.desktop"
mkdir -p "$XDG_CONFIG_HOME/quilma"
printf 'Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Quilma]\n"Hauptfenster"="-1"\n' >"$STORE"
start_quilma
xs_wait '[ -n "$(main_window)" ]' 10 || fail "Hauptfenster on, and no main window at start"

in_settings choose_key
grep -q '^"Tastenkürzel"="Super+F9"' "$STORE" || fail "the key was not stored: $(cat "$STORE")"
xdotool key --clearmodifiers super+F9
xs_wait '[ -n "$(selection_window)" ]' 10 || fail "the key chosen in the dialog opened no selection"
xdotool key Escape
xs_wait '[ -z "$(selection_window)" ]' 5 || fail "Esc did not close the selection window"

[ ! -e "$ENTRY" ] || fail "an autostart entry before the dialog"
in_settings switch_autostart
grep -qxF "Exec=$(readlink -f "$QUILMA")" "$ENTRY" ||
    fail "the autostart entry does not start this program: $(cat "$ENTRY" 2>/dev/null)"
desktop-file-validate "$ENTRY" >&2 || fail "the autostart entry is no valid desktop entry"
in_settings switch_autostart
[ ! -e "$ENTRY" ] || fail "the autostart entry stayed after switching it off"
echo "PASS"
