#!/usr/bin/env bash
# Worlds against Tiled itself: a world file of three test maps (one at negative coordinates,
# one only meeting another at a corner) drawn by tmxrasterizer against rux-level's render of its
# import, and tmxrasterizer's picture of RUX's exported world against the same render; one
# level against tmxrasterizer's picture of its map; the levels listed with their neighbours; the
# viewer example walking into a neighbour; a
# world naming a missing level lists the others and fails.
# Usage: compare_world.sh RUX_LEVEL SOURCE_DIR
set -euo pipefail
rl=$(realpath "$1")
src=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 700 "$work"
export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=$work XDG_CONFIG_HOME=$work ASAN_OPTIONS=detect_leaks=0
python3 "$src/tests/tiled/make_maps.py" "$work/maps"
cd "$work/maps"
# tmxrasterizer 1.8 draws a template's tile as an empty frame: the reference map has them detached.
tiled --export-map --detach-templates tmx objects.tmx objects-d.tmx 2>/dev/null
cat > w.world <<'WORLD'
{ "maps": [
    { "fileName": "layers.tmx", "x": -192, "y": -160, "width": 192, "height": 160 },
    { "fileName": "objects-d.tmx", "x": 0, "y": 0, "width": 192, "height": 160 },
    { "fileName": "stack.tmx", "x": 192, "y": -60, "width": 192, "height": 160 }
  ], "type": "world" }
WORLD

rmse() {
    convert "$1" -background '#808080' -flatten -crop "$3+0+0" +repage "$work/a.png"
    convert "$2" -background '#808080' -flatten -crop "$3+0+0" +repage "$work/b.png"
    compare -metric RMSE "$work/a.png" "$work/b.png" null: 2>&1 | sed -E 's/.*\(([0-9.e-]+)\).*/\1/' |
        awk '{ printf "%.2f", $1 * 255 }'
}
failed=0
check() {
    if awk -v v="$2" 'BEGIN { exit !(v <= 3) }'; then echo "ok   $1: RMSE $2"; else echo "FAIL $1: RMSE $2 > 3"; failed=1; fi
}
same() {
    if [ "$2" == "$3" ]; then echo "ok   $1"; else printf 'FAIL %s:\n%s\nwanted:\n%s\n' "$1" "$2" "$3"; failed=1; fi
}

"$rl" import w.world "$work/P/W" 2>/dev/null
same "levels listed" "$("$rl" info "$work/P/W" --levels)" "$(printf 'layers\t-192\t-160\t192\t160\nobjects-d\t0\t0\t192\t160\tright:stack\nstack\t192\t-60\t192\t160\tleft:objects-d')"
mkdir -p "$work/out"
"$rl" export "$work/P/W" "$work/out/w.world" 2>/dev/null
for pick in "" "--hide-layer ground"; do
    # shellcheck disable=SC2086 # a list of options
    tmxrasterizer --no-smoothing $pick w.world "$work/tiled.png" 2>/dev/null
    # shellcheck disable=SC2086
    "$rl" render "$work/P/W" "$work/rux.png" --world $pick
    same "world picture size ${pick:-as saved}" "$(identify -format %wx%h "$work/rux.png")" 576x320
    check "world import ${pick:-as saved}" "$(rmse "$work/tiled.png" "$work/rux.png" 576x320)"
    # shellcheck disable=SC2086
    tmxrasterizer --no-smoothing $pick "$work/out/w.world" "$work/export.png" 2>/dev/null
    check "world export ${pick:-as saved}" "$(rmse "$work/export.png" "$work/rux.png" 576x320)"
done
tmxrasterizer --no-smoothing stack.tmx "$work/stack.png" 2>/dev/null
"$rl" render "$work/P/W" "$work/level.png" --level stack
same "level picture size" "$(identify -format %wx%h "$work/level.png")" 192x160
check "one level" "$(rmse "$work/stack.png" "$work/level.png" 192x160)"

# The viewer example walks from a level into its neighbour on the right.
viewer=$(dirname "$rl")/examples/viewer/viewer
same "viewer walks into the neighbour" "$("$viewer" "$work/P/W" objects-d --frames 4 --walk 2>/dev/null)" \
    "$(printf 'viewer: entered objects-d\nviewer: entered stack')"

rm "$work/P/W/levels/layers.rux"
status=0
out=$("$rl" info "$work/P/W" --levels 2>"$work/err") || status=$?
same "missing level: the others listed" "$out" "$(printf 'objects-d\t0\t0\t192\t160\tright:stack\nstack\t192\t-60\t192\t160\tleft:objects-d')"
same "missing level: exit status" "$status" 1
grep -q 'W.world: map 0 ("W/levels/layers.rux"): no such level file' "$work/err" && echo "ok   missing level named" ||
    { echo "FAIL missing level message: $(cat "$work/err")"; failed=1; }
exit $failed
