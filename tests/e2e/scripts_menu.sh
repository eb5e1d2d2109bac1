# Scripts from the menu: "Run script..." runs a file of the project against the level, one
# Ctrl+Z takes the whole run back to the saved bytes; a failing script writes to the script log;
# a repeated script animates until "Stop repeating", and is then one undo step as well.
source "$(dirname "$0")/common.bash"
[ -x "$BUILD_DIR/e2e_make_level" ] || fail "no e2e_make_level in $BUILD_DIR"
PROJECT="$INST/Projects/Sc"
LEVEL="$INST/Projects/Sc.rux"
"$BUILD_DIR/e2e_make_level" "$PROJECT" || fail "could not make the test project"
script() { printf '%s\n' "$1" >"$PROJECT/run.lua"; }

save() { xdotool mousemove --window "$WID" 700 52; chord ctrl s; pause 0.8; }
field() {  # NAME KEY: a field of object NAME in the saved level
    "$BUILD_DIR/rux-level" json "$LEVEL" - | python3 -c 'import json,sys
for o in json.load(sys.stdin)["objects"]:
    if o["name"]==sys.argv[1]: print(o.get(sys.argv[2], ""))' "$1" "$2"
}
run_button() { click 84 132; pause 0.5; }
# Mean brightness of the script log's first lines.
log_brightness() { screenshot "$INST/log.png"; region_mean "$INST/log.png" 400x30+70+170; }

start_editor "$PROJECT"
wait_window
wait_started
pause 1.5
save
cp "$LEVEL" "$INST/before.rux"

click 470 12     # "Scripts"
click 483 104    # "Run script..."
click 380 104    # the path field, which starts at the project folder
press End
xdotool type --window "$WID" --delay 80 "run.lua"; pause 0.3
script "function main() rux_set_pos('Sprite-1', 123, 45) rux_add('Made', 'white.png', RUX_Sprite) end"
run_button
save
near "$(level_position "$LEVEL" Sprite-1)" 123 45 0.01 || fail "script did not move Sprite-1: $(level_position "$LEVEL" Sprite-1)"
[ -n "$(level_position "$LEVEL" Made)" ] || fail "script did not add Made"

click 700 52     # the main view's title bar: undo acts on the focused main view
chord ctrl z
save
cmp -s "$INST/before.rux" "$LEVEL" || fail "one Ctrl+Z did not take the run back"

quiet=$(log_brightness)
script "function main() rux_set_pos('nope', 1, 1) end"
run_button
written=$(log_brightness)
awk -v a="$quiet" -v b="$written" 'BEGIN { exit !(b > a + 0.01) }' || fail "no line in the script log ($quiet, $written)"

click 121 132    # "Repeat script every frame"
script "function main() rux_set_rot('Sprite-1', rux_time() * 90 + 1) end"
run_button
pause 1
click 333 132    # "Stop repeating"
save
rotation=$(field Sprite-1 rotation)
awk -v r="$rotation" 'BEGIN { exit !(r > 5) }' || fail "the repeated script did not turn Sprite-1: $rotation"
click 700 52
chord ctrl z
save
cmp -s "$INST/before.rux" "$LEVEL" || fail "one Ctrl+Z did not take the repeated run back"

press Escape
wait_exit 20
[ "$EXIT_CODE" -eq 0 ] || fail "exit code $EXIT_CODE"
grep -q "Runtime error:" "$INST/stdout.log" || fail "the failing script printed no runtime error"
echo "scripts_menu: ok"
