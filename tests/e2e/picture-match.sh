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

# Black from x, y over w × h pixels of the picture $1.
all_black() { [ "$(convert "$1" -crop "$4x$5+$2+$3" +repage -format '%[fx:maxima]' info:)" = 0 ]; }

# CAPTURED BEFORE "X Y WIDTH HEIGHT" DIR: the 128 × 128 capture CAPTURED, taken with the main
# window's capture frame, is the screen as it was before (the screenshot BEFORE) inside that
# frame: the pixels inside the corner handles are found in the main window's client area (the
# place given), and the frame's lines lie on the capture's border pixels, which the capture
# takes without them. The handles reach 5 logical pixels into the frame: 10 screen pixels at
# scale 2. Otherwise prints why not and fails.
capture_inside_frame() {
    local at fx fy x y w h
    read -r x y w h <<<"$3"
    convert "$1" -crop 104x104+12+12 +repage "$4/inner.png"
    # Searched in the main window only: a search of the whole screen takes minutes, and the
    # editor beside it may show the same pixels from the capture before.
    convert "$2" -crop "${w}x$h+$x+$y" +repage "$4/near.png"
    at=$(locate_picture "$4/near.png" "$4/inner.png" "$4") ||
        { echo "the captured pixels are not on the screen: $at"; return 1; }
    fx=$((${at%,*} + x - 12)) fy=$((${at#*,} + y - 12))
    all_black "$2" $((fx + 12)) "$fy" 104 1 && all_black "$2" $((fx + 12)) $((fy + 127)) 104 1 &&
        all_black "$2" "$fx" $((fy + 12)) 1 104 && all_black "$2" $((fx + 127)) $((fy + 12)) 1 104 ||
        { echo "the frame is not on the border of the captured pixels at $fx,$fy"; return 1; }
}
