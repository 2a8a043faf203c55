#!/usr/bin/env bash
# quilma-bmp button: renders a push button to a PNG whose cut corners are transparent, each
# state differently, and refuses a state it does not know.
set -euo pipefail
BUILD=${1:?build directory}
TOOL="$BUILD/tools/quilma-bmp"
DIR=$(mktemp -d /tmp/quilma-button.XXXXXX)
trap 'rm -rf "$DIR"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
alpha() { convert "$1" -format "%[fx:int(255*p{$2,$3}.a)]" info:; }

export QT_QPA_PLATFORM=offscreen
for state in up down disabled focus hover; do
    "$TOOL" button "$DIR/$state.png" 81 25 3 "$state" 1 "&OK" 2>/dev/null || fail "$state: exit code $?"
    [ "$(identify -format '%w %h' "$DIR/$state.png")" = "81 25" ] || fail "$state: wrong size"
    # Three pixels off each corner, the rest opaque.
    for xy in "0 0" "1 0" "0 1" "80 24" "79 24" "80 23"; do
        [ "$(alpha "$DIR/$state.png" $xy)" = 0 ] || fail "$state: corner pixel $xy is not transparent"
    done
    for xy in "2 0" "1 1" "40 12"; do
        [ "$(alpha "$DIR/$state.png" $xy)" = 255 ] || fail "$state: pixel $xy is not opaque"
    done
done
for a in up down disabled focus hover; do
    for b in up down disabled focus hover; do
        [ "$a" \< "$b" ] || continue
        cmp -s "$DIR/$a.png" "$DIR/$b.png" && fail "$a and $b look the same"
    done
done

# Without a caption and in a rectangular look: nothing is transparent.
"$TOOL" button "$DIR/plain.png" 40 20 2 up 1 2>/dev/null
[ "$(alpha "$DIR/plain.png" 0 0)" = 255 ] || fail "look 2 has a cut corner"

set +e
"$TOOL" button "$DIR/x.png" 81 25 3 pressed 1 2>"$DIR/err"
rc=$?
set -e
[ $rc -eq 1 ] && grep -q "STATE" "$DIR/err" || fail "unknown state: exit code $rc, '$(cat "$DIR/err")'"
[ ! -e "$DIR/x.png" ] || fail "a picture was written after an error"
echo "ok"
