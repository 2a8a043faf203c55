#!/usr/bin/env bash
# quilma-bmp on files made by ImageMagick: resizes a 24-bit bitmap, keeps the bottom-left
# pixel where the mapping anchors, copies at the same size, and fails clearly on bad input.
set -euo pipefail
BUILD=${1:?build directory}
TOOL="$BUILD/tools/quilma-bmp"
DIR=$(mktemp -d /tmp/quilma-bmp.XXXXXX)
trap 'rm -rf "$DIR"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
pixel() { convert "$1" -format "%[pixel:p{$2,$3}]" info:; }

convert -size 7x5 gradient:red-blue -type TrueColor "BMP3:$DIR/in.bmp"

"$TOOL" resample "$DIR/in.bmp" "$DIR/out.bmp" 13 9 || fail "resample exited with $?"
[ "$(identify -format '%w %h %m' "$DIR/out.bmp")" = "13 9 BMP3" ] ||
    fail "expected a 13 x 9 bitmap, got $(identify -format '%w %h %m' "$DIR/out.bmp")"
[ "$(pixel "$DIR/out.bmp" 0 8)" = "$(pixel "$DIR/in.bmp" 0 4)" ] ||
    fail "bottom-left pixel moved: $(pixel "$DIR/out.bmp" 0 8) vs $(pixel "$DIR/in.bmp" 0 4)"

"$TOOL" resample "$DIR/in.bmp" "$DIR/same.bmp" 7 5
cmp -s "$DIR/in.bmp" "$DIR/same.bmp" || fail "the same size is not an exact copy"

set +e
"$TOOL" resample "$DIR/missing.bmp" "$DIR/x.bmp" 3 3 2>"$DIR/err"
rc=$?
set -e
[ $rc -eq 1 ] || fail "missing input: exit code $rc"
grep -q "missing.bmp" "$DIR/err" || fail "missing input: message was '$(cat "$DIR/err")'"

set +e
"$TOOL" resample "$DIR/in.bmp" "$DIR/x.bmp" 0 3 2>"$DIR/err"
rc=$?
set -e
[ $rc -eq 1 ] && [ -s "$DIR/err" ] || fail "width 0: exit code $rc, message '$(cat "$DIR/err")'"
[ ! -e "$DIR/x.bmp" ] || fail "an output file was written after an error"

# Beyond the program's own picture limit: refused before any memory is taken.
for size in "65536 8192" "65535 65535" "2147483647 1"; do
    set +e
    # shellcheck disable=SC2086
    "$TOOL" resample "$DIR/in.bmp" "$DIR/x.bmp" $size 2>"$DIR/err"
    rc=$?
    set -e
    [ $rc -eq 1 ] && grep -q "larger than" "$DIR/err" ||
        fail "$size: exit code $rc, message '$(cat "$DIR/err")'"
    [ ! -e "$DIR/x.bmp" ] || fail "$size: an output file was written"
done
echo "ok"
