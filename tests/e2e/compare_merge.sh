# A level git merged with conflicts opens with its conflict list: one conflict taken as theirs,
# one kept as ours, each one undo step, the conflicts file going when none is left and coming
# back when undo opens one again; then File > "Compare with file..." lists the differences to
# the version before the merge and marks them on the main view.
source "$(dirname "$0")/common.bash"
LEVEL_TOOL="$BUILD_DIR/rux-level"
[ -x "$LEVEL_TOOL" ] || fail "no rux-level in $BUILD_DIR"
[ -x "$BUILD_DIR/e2e_make_level" ] || fail "no e2e_make_level in $BUILD_DIR"
P="$INST/Projects"
LEVEL="$P/Tm.rux"
"$BUILD_DIR/e2e_make_level" "$P/Tm" tiles || fail "could not make the test project"
# Versions of the level beside it, their assets in its folder.
version() {
    ln -sfn Tm "$P/$1"
    printf 'function main()\n%s\nend\n' "$2" >"$INST/$1.lua"
    "$LEVEL_TOOL" script "$LEVEL" "$INST/$1.lua" "$P/$1.rux" || fail "could not write version $1"
}
version base ""
version ours "rux_set_pos('Sprite-1', 40, 0) rux_tmp_stid('Map', 5, 2, 1)"
version theirs "rux_set_pos('Sprite-1', 80, 0) rux_tmp_stid('Map', 5, 2, 2) rux_set_pos('Shaded', 200, 60)"
"$LEVEL_TOOL" merge "$P/base.rux" "$P/ours.rux" "$P/theirs.rux" -o "$LEVEL" 2>"$INST/merge.log"
[ $? -eq 1 ] || fail "the merge should report conflicts: $(cat "$INST/merge.log")"
[ -s "$LEVEL.conflicts" ] || fail "no conflicts file beside the level"

start_editor "$P/Tm"
wait_window
wait_started
pause 1
grep -q "compare: 2 conflicts in $LEVEL.conflicts" "$INST/stderr.log" ||
    fail "the conflicts did not open as a list: $(tail -n 5 "$INST/stderr.log")"
screenshot "$INST/conflicts.png"

# The window's rows: the map's cells, then the sprite's position, each after "Ours" and "Theirs".
click 907 300
click 857 280
pause 0.5
grep -q 'compare: resolved as theirs: "Sprite-1" position' "$INST/stderr.log" ||
    fail "Theirs did not resolve the position: $(tail -n 5 "$INST/stderr.log")"
grep -q 'compare: resolved as ours: "Map" cells (5, 2)' "$INST/stderr.log" ||
    fail "Ours did not resolve the cells: $(tail -n 5 "$INST/stderr.log")"
[ -e "$LEVEL.conflicts" ] && fail "the conflicts file stayed with no conflict left"
save_level "$LEVEL" 300 400 quick "after resolving"
near "$(level_position "$LEVEL" Sprite-1)" 80 0 0.01 || fail "Sprite-1 is not theirs: $(level_position "$LEVEL" Sprite-1)"
near "$(level_position "$LEVEL" Shaded)" 200 60 0.01 || fail "the merge lost their move of Shaded"
"$LEVEL_TOOL" diff "$P/ours.rux" "$LEVEL" | grep -q "cells" && fail "the cells are not ours: $("$LEVEL_TOOL" diff "$P/ours.rux" "$LEVEL")"

# One undo takes back the last resolution: its conflict, and the file, are back.
click 300 52     # the main view's title bar: undo acts on the focused main view
xdotool key --window "$WID" --delay 0 ctrl+z; pause 1
grep -q '"field":"cells"' "$LEVEL.conflicts" 2>/dev/null || fail "undo did not bring the conflict back"
grep -q '"field":"position"' "$LEVEL.conflicts" && fail "the resolved conflict came back too"

# File > "Compare with file..." against the version before the merge.
click 83 12
slow_click 110 180
screenshot "$INST/picker.png"
slow_click 950 260     # the window's "File name" field
chord ctrl a
xdotool type --window "$WID" --delay 30 "$P/base.rux"; pause 0.3
click 870 316          # "Compare"
pause 1
screenshot "$INST/compare.png"
grep -q "compare: .* rows of differences with $P/base.rux" "$INST/stderr.log" ||
    fail "no comparison opened: $(tail -n 5 "$INST/stderr.log")"
# The row of the moved sprite selects it and brings it to the middle of the main view, marked blue.
click 950 380
screenshot "$INST/compare.png"
blue=$(convert "$INST/compare.png" -crop 400x300+440+255 +repage -fill black +opaque "rgb(70,160,255)" \
    -fill white -opaque "rgb(70,160,255)" -format "%[fx:mean*w*h]" info:)
awk -v n="$blue" 'BEGIN { exit !(n > 20) }' || fail "no moved object marked on the main view ($blue pixels)"
echo "compare_merge: ok"
