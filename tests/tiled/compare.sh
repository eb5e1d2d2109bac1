#!/usr/bin/env bash
# Pictures against Tiled itself: for each test map (TMX, and the JSON Tiled exports from it),
# tmxrasterizer's picture of the map against rux-level's render of its import, and
# tmxrasterizer's picture of RUX's export (TMX and JSON) against the same render.
# The same for maps as older Tiled versions wrote them (tests/tiled/old-maps), where the export
# is held against Tiled's picture of the map itself and must keep the map's grid.
# Animated tiles are compared at many times after the start (--advance-animations).
# Fails when a root-mean-square difference over the whole map exceeds 3 (0-255 scale). What is
# left on the objects map is the first pixel column where a flipped, scaled sprite's pixel centre
# meets a texel border: Tiled's rounding still takes the lower texel there, RUX the higher one.
# Usage: compare.sh RUX_LEVEL SOURCE_DIR
set -euo pipefail
rl=$(realpath "$1")
src=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=$work XDG_CONFIG_HOME=$work
python3 "$src/tests/tiled/make_maps.py" "$work/maps"
cd "$work/maps"

# Root-mean-square difference of two pictures on the 0-255 scale, both laid on grey first so
# that transparent pixels compare equal whatever colour they hold.
rmse() {
    local a=$1 b=$2 size=$3
    convert "$a" -background '#808080' -flatten -crop "${size}+0+0" +repage "$work/a.png"
    convert "$b" -background '#808080' -flatten -crop "${size}+0+0" +repage "$work/b.png"
    compare -metric RMSE "$work/a.png" "$work/b.png" null: 2>&1 | sed -E 's/.*\(([0-9.e-]+)\).*/\1/' |
        awk '{ printf "%.2f", $1 * 255 }'
}

raster() { tmxrasterizer --no-smoothing "$@" 2>/dev/null; }

failed=0
check() {
    local what=$1 value=$2 limit=$3
    if awk -v v="$value" -v l="$limit" 'BEGIN { exit !(v <= l) }'; then
        echo "ok   $what: RMSE $value"
    else
        echo "FAIL $what: RMSE $value > $limit"
        failed=1
    fi
}

for entry in layers:3 objects:3; do
    map=${entry%:*}
    limit=${entry#*:}
    tiled --export-map json "$map.tmx" "$map.tmj" 2>/dev/null
    # tmxrasterizer 1.8 draws a template's tile as an empty frame; Tiled itself resolves it,
    # so the reference is the map with its templates detached by Tiled.
    tiled --export-map --detach-templates tmx "$map.tmx" "$map.detached.tmx" 2>/dev/null
    raster "$map.detached.tmx" "$work/$map.tiled.png"
    size=192x160
    for form in tmx tmj; do
        "$rl" import "$map.$form" "$work/projects/$map-$form" 2>/dev/null
        # The GL driver's allocations at exit are not ours to chase here.
        ASAN_OPTIONS=detect_leaks=0 "$rl" render "$work/projects/$map-$form.rux" "$work/$map-$form.rux.png" --size "$size"
        check "$map.$form import" "$(rmse "$work/$map.tiled.png" "$work/$map-$form.rux.png" "$size")" "$limit"
    done
    mkdir -p "$work/out"
    for out in tmx tmj; do
        "$rl" export "$work/projects/$map-tmx.rux" "$work/out/$map.$out" 2>/dev/null
        raster "$work/out/$map.$out" "$work/$map-export-$out.png"
        check "$map export to $out" "$(rmse "$work/$map-export-$out.png" "$work/$map-tmx.rux.png" "$size")" "$limit"
    done
done

# Layers picked by name and visibility: tmxrasterizer with each set of options against
# rux-level render of the import with the same options, and tmxrasterizer of RUX's export (TMX
# and JSON) with them against Tiled's picture of the map itself.
"$rl" import stack.tmx "$work/projects/stack" 2>/dev/null
for out in tmx tmj; do "$rl" export "$work/projects/stack.rux" "$work/out/stack.$out" 2>/dev/null; done
picks=("" "--hide-layer ground" "--hide-layer ground --hide-layer band" "--show-layer band --show-layer things"
       "--show-layer secret" "--ignore-visibility" "--ignore-visibility --hide-layer ground"
       "--ignore-visibility --show-layer secret --show-layer hidden --show-layer sky")
for pick in "${picks[@]}"; do
    # shellcheck disable=SC2086 # each pick is a list of options
    raster $pick stack.tmx "$work/stack.tiled.png"
    # shellcheck disable=SC2086
    ASAN_OPTIONS=detect_leaks=0 "$rl" render "$work/projects/stack.rux" "$work/stack.rux.png" --size 192x160 $pick
    check "stack.tmx ${pick:-as saved}: import" "$(rmse "$work/stack.tiled.png" "$work/stack.rux.png" 192x160)" 3
    for out in tmx tmj; do
        # shellcheck disable=SC2086
        raster $pick "$work/out/stack.$out" "$work/stack-export.png"
        check "stack.tmx ${pick:-as saved}: export to $out" "$(rmse "$work/stack.tiled.png" "$work/stack-export.png" 192x160)" 3
    done
done

# Animated tiles: tmxrasterizer --advance-animations MS against rux-level render of the import
# and of the TMX export with the same MS, at frame edges, within frames and long after the start.
"$rl" import animated.tmx "$work/projects/animated" 2>/dev/null
"$rl" export "$work/projects/animated.rux" "$work/out/animated.tmx" 2>/dev/null
for ms in 0 17 18 100 101 350 351 399 400 401 730 1063 2063 2064 12345 3600000 86400017; do
    raster --advance-animations "$ms" animated.tmx "$work/animated.tiled.png"
    ASAN_OPTIONS=detect_leaks=0 "$rl" render "$work/projects/animated.rux" "$work/animated.rux.png" --size 192x160 --advance-animations "$ms"
    check "animated.tmx at $ms ms: import" "$(rmse "$work/animated.tiled.png" "$work/animated.rux.png" 192x160)" 3
    raster --advance-animations "$ms" "$work/out/animated.tmx" "$work/animated-export.png"
    check "animated.tmx at $ms ms: export" "$(rmse "$work/animated.tiled.png" "$work/animated-export.png" 192x160)" 3
done

# The grid a map declares: "WIDTHxHEIGHT tiles of TWxTH".
grid() {
    python3 - "$1" <<'PY'
import json, sys, xml.etree.ElementTree as et
f = sys.argv[1]
m = json.load(open(f)) if f.endswith(".tmj") else et.parse(f).getroot().attrib
print(f"{m['width']}x{m['height']} tiles of {m['tilewidth']}x{m['tileheight']}")
PY
}

# Maps as older Tiled versions wrote them, read where they lie: the import and the export each
# against tmxrasterizer's picture of the map itself, and the export keeps the map's grid.
old=$src/tests/tiled/old-maps
for map in keyed offset objects; do
    raster "$old/$map.tmx" "$work/old-$map.tiled.png"
    size=$(identify -format '%wx%h' "$work/old-$map.tiled.png")
    "$rl" import "$old/$map.tmx" "$work/projects/old-$map" 2>/dev/null
    ASAN_OPTIONS=detect_leaks=0 "$rl" render "$work/projects/old-$map.rux" "$work/old-$map.rux.png" --size "$size"
    check "old $map.tmx import" "$(rmse "$work/old-$map.tiled.png" "$work/old-$map.rux.png" "$size")" 3
    for out in tmx tmj; do
        "$rl" export "$work/projects/old-$map.rux" "$work/out/old-$map.$out" 2>/dev/null
        raster "$work/out/old-$map.$out" "$work/old-$map-export-$out.png"
        check "old $map export to $out" "$(rmse "$work/old-$map-export-$out.png" "$work/old-$map.tiled.png" "$size")" 3
        if [ "$(grid "$work/out/old-$map.$out")" = "$(grid "$old/$map.tmx")" ]; then
            echo "ok   old $map export to $out keeps $(grid "$old/$map.tmx")"
        else
            echo "FAIL old $map export to $out is $(grid "$work/out/old-$map.$out"), not $(grid "$old/$map.tmx")"
            failed=1
        fi
    done
done
exit $failed
