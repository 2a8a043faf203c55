# Sourced by the end-to-end scripts. locate_picture SHOT EXPECTED DIR: finds the picture
# EXPECTED whole and exact inside the screenshot SHOT (its top-left corner first, then every
# pixel there), using DIR for work files. Prints where it is ("x,y"); otherwise prints why
# not and fails.
locate_picture() {
    local shot=$1 expected=$2 dir=$3 found at size differing
    convert "$expected" -crop 16x16+0+0 +repage "$dir/corner.png"
    found=$(compare -metric AE -subimage-search "$shot" "$dir/corner.png" null: 2>&1 || true)
    case "$found" in
    "0 "*) at=${found#*@ } ;;
    *) echo "the picture's corner is not there: $found"; return 1 ;;
    esac
    size=$(identify -format '%wx%h' "$expected")
    convert "$shot" -crop "$size+${at%,*}+${at#*,}" +repage "$dir/shown.png"
    differing=$(compare -metric AE "$dir/shown.png" "$expected" null: 2>&1 || true)
    [ "$differing" = 0 ] || { echo "$differing pixels differ at $at"; return 1; }
    echo "$at"
}
