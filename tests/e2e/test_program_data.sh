#!/usr/bin/env bash
# The program finds what it ships wherever it runs from: started by the README's path in the
# build tree, and after an install to another prefix, its size dialog lists the phones of the
# shipped Handy.def (the first one chosen with Down and confirmed with Enter is stored), and
# F1 shows the help in the program's own window, without a browser.
set -euo pipefail
BUILD=${1:?build directory}
SOURCE=$(cd "$(dirname "$0")/../.." && pwd)
. "$(dirname "$0")/x-session.sh"
. "$(dirname "$0")/tray-driver.sh"
fail() { echo "FAIL: $*" >&2; cat "$XS_DIR/quilma.out" >&2 2>/dev/null; exit 1; }
dialog_window() { xdotool search --onlyvisible --name '^Capturegröße$' 2>/dev/null | head -n1; }
help_window() { xdotool search --onlyvisible --name '^Quilma-Hilfe$' 2>/dev/null | head -n1; }

FIRST_PHONE=$(tr -d '\r' <"$SOURCE/data/Handy.def" | grep -m1 '[^ ]')
[ -n "$FIRST_PHONE" ] || fail "the shipped Handy.def lists no phone"
cmake --install "$BUILD" --prefix "$XS_DIR/prefix" >"$XS_DIR/install.log" 2>&1 ||
    { cat "$XS_DIR/install.log" >&2; fail "the install to another prefix failed"; }

check_program() {
    local where=$1
    QUILMA=$2
    rm -f "$XDG_CONFIG_HOME/quilma/registry.reg"
    start_quilma
    double_click_icon
    xs_wait '[ -n "$(main_window)" ]' 5 || fail "$where: a double click on the icon opened no window"
    local window dialog
    window=$(main_window)
    xdotool windowactivate --sync "$window" key --delay 150 alt+o c
    xs_wait '[ -n "$(dialog_window)" ]' 5 || fail "$where: no size dialog"
    dialog=$(dialog_window)
    xdotool windowactivate --sync "$dialog" key --delay 150 Down Return
    xs_wait '[ -z "$(dialog_window)" ]' 5 || fail "$where: Enter did not close the size dialog"
    grep -qF "\"Handy\"=\"$FIRST_PHONE\"" "$XDG_CONFIG_HOME/quilma/registry.reg" ||
        fail "$where: the first phone of Handy.def was not listed and stored:" \
            "$(cat "$XDG_CONFIG_HOME/quilma/registry.reg")"

    xdotool windowactivate --sync "$window" key F1
    xs_wait '[ -n "$(help_window)" ]' 5 || fail "$where: F1 showed no help window"
    kill "$QUILMA_PID"
    wait "$QUILMA_PID" || true
    xs_wait '[ -z "$(help_window)" ]' 5 || fail "$where: the help window outlived the program"
}

check_program "build tree" "$BUILD/src/app/quilma"
check_program "installed" "$XS_DIR/prefix/bin/quilma"
echo PASS
