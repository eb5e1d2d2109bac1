# Files panel and packages: create a project from the built-in example, drag an image from the
# files panel into the main view (a tile map of it), save, write a package of the whole project
# with File > "Save package", then import that package into a new empty project by
# double-clicking it in the files panel. The level bytes of both projects match, and match
# what `rux-level unpack` makes of the package.
source "$(dirname "$0")/common.bash"
LEVEL_TOOL="$BUILD_DIR/rux-level"
[ -x "$LEVEL_TOOL" ] || fail "no rux-level in $BUILD_DIR"
P="$INST/Projects"

start_with_example
"$LEVEL_TOOL" unpack "$BUILD_DIR/Res/Ex_Def.rpk" "$INST/Reference/Ex" >/dev/null || fail "rux-level unpack of the example"
cmp -s "$P/Ex.rux" "$INST/Reference/Ex.rux" || fail "the new project's level is not the example's"

# The files panel (bottom left) lists shaders, sprites, spark.png, tiles.png; drag spark.png
# into the main view and accept the load-asset dialog (a tile map of the picture).
drag 1 213 465 640 300
pause 1
press Return
pause 1
chord ctrl s
pause 1
[ -n "$(level_position "$P/Ex.rux" TileMap-1)" ] || fail "no tile map made from the dragged image"

# File > "Save package": tick the project folder's box (every file below it) and export.
click 83 12
pause 0.5
click 109 124   # below New shader and New script
wait_buttons "$INST/save_dialog.png" 360 700 592 || fail "no save-package dialog"
click 343 182
pause 0.5
screenshot "$INST/save_package.png"
press Return
for _ in $(seq 1 40); do [ -f "$P/Ex.rpk" ] && break; sleep 0.5; done
[ -f "$P/Ex.rpk" ] || fail "Save package wrote no $P/Ex.rpk: $(tail -n 5 "$INST/stderr.log")"
pause 1
press Escape   # nothing unsaved: quits at once
wait_exit 20

# A new empty project with the package in it; the panel shows it first. An unsaved sprite
# makes the import ask before it replaces the level.
mkdir -p "$P/Copy"
cp "$P/Ex.rpk" "$P/Copy/"
rm -f "$INST/stderr.log"
start_editor "$P/Copy"
wait_window
wait_started
pause 1.5
add_quick 500 300 0
# A click picks the entry (and focuses the panel), a double-click opens it. Under load two
# clicks can fall too far apart in frame time to count as one double-click: try again.
click 45 465
opened=
for _ in 1 2 3; do
    xdotool click --repeat 2 --delay 120 --window "$WID" 1
    wait_buttons "$INST/import_dialog.png" 360 700 592 && { opened=1; break; }
done
[ -n "$opened" ] || fail "no import dialog"
# The import dialog lists the package's files as targets in Copy: tick the folder and the
# level and side files beside it, then Import (Enter).
click 343 182
click 343 406
click 343 434
press Return
pause 1
screenshot "$INST/import.png"
cp "$INST/import.png" "$BUILD_DIR/e2e_files_packages.png"
[ -f "$P/Copy.rux" ] && fail "imported over unsaved changes without asking"
click 502 382   # "Import" in the question
for _ in $(seq 1 20); do [ -f "$P/Copy.rux" ] && break; sleep 0.5; done
[ -f "$P/Copy.rux" ] || fail "the import wrote no level: $(tail -n 5 "$INST/stderr.log")"
cmp -s "$P/Copy.rux" "$P/Ex.rux" || fail "imported level differs from the packed one"
cmp -s "$P/Copy/spark.png" "$P/Ex/spark.png" || fail "imported picture differs"
pause 1
kill -0 "$EDITOR_PID" 2>/dev/null || fail "the editor ended during the import"
press Escape   # the reloaded level (without the unsaved sprite) equals its file: quits at once
wait_exit 20
[ "$EXIT_CODE" -eq 0 ] || fail "exit code $EXIT_CODE"

"$LEVEL_TOOL" unpack "$P/Ex.rpk" "$INST/Cli/Copy" >/dev/null || fail "rux-level unpack"
cmp -s "$INST/Cli/Copy.rux" "$P/Ex.rux" || fail "rux-level unpacked another level"
