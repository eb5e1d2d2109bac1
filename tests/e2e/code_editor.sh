# The code editor with the mouse and keys: the project's fragment shader opens from the
# properties panel over the main view, a line is typed, every "tint" is replaced by "tone"
# through the find and replace bars, Ctrl+S writes the file; closing the changed window
# asks first. Then a new Lua script, run from its editor, moves a sprite of the level.
source "$(dirname "$0")/common.bash"
[ -x "$BUILD_DIR/e2e_make_level" ] || fail "no e2e_make_level in $BUILD_DIR"
LEVEL="$INST/Projects/Sh.rux"
SHADER="$INST/Projects/Sh/tint.frag"
"$BUILD_DIR/e2e_make_level" "$INST/Projects/Sh" || fail "could not make the test project"

type_text() { xdotool type --window "$WID" --delay 60 "$1"; pause 0.4; }

start_editor "$INST/Projects/Sh"
wait_window
wait_started
pause 1.5

# Scene window: open "Fragment shaders", pick tint.frag; properties: its source, the button.
slow_click 22 208
slow_click 50 228
slow_click 1047 80
slow_click 1089 156
pause 0.5
screenshot "$INST/opened.png"
# The editor covers the main view: its text area is black where the grid was.
dark=$(region_mean "$INST/opened.png" 300x200+600+400)
awk -v m="$dark" 'BEGIN { exit !(m < 0.05) }' || fail "no code editor over the main view (mean $dark)"

# A line typed at the end (line 7 is empty), then the replace bar from its shortcut: the
# find field takes the keys first.
slow_click 400 254
type_text "// tinted"
chord ctrl h
type_text "tint"
slow_click 790 172     # the replace field
type_text "tone"
slow_click 941 172     # "All"
xdotool mousemove --window "$WID" 600 400; pause 0.3
chord ctrl s
pause 0.8
grep -q "tint" "$SHADER" && fail "a tint is left: $(cat "$SHADER")"
[ "$(grep -c "tone" "$SHADER")" -eq 3 ] || fail "expected three replacements: $(cat "$SHADER")"
grep -q "^// toneed$" "$SHADER" || fail "the typed line is missing: $(cat "$SHADER")"
cp "$INST/opened.png" "$BUILD_DIR/e2e_code_editor.png"

# Changed again, its close button asks; Cancel keeps it, Don't save closes it.
slow_click 400 254
type_text "x"
slow_click 1005 52     # the window's close button
pause 0.4
screenshot "$INST/prompt.png"
slow_click 777 407     # "Cancel"
slow_click 1005 52
slow_click 640 407     # "Don't save"
grep -q "toneedx" "$SHADER" && fail "Don't save saved"

# File > New script: the template is selected and replaced by a script that moves Sprite-1.
slow_click 84 12
slow_click 103 80
slow_click 500 300
chord ctrl a
type_text 'function main() rux_set_pos("Sprite-1", 120, 40) end'
slow_click 341 76      # the editor's "File" menu
slow_click 371 124     # "Execute as Lua"
slow_click 300 108      # the "Main view" tab
xdotool mousemove --window "$WID" 600 400; pause 0.3
chord ctrl s
pause 0.8
near "$(level_position "$LEVEL" Sprite-1)" 120 40 0.5 || fail "the script did not move Sprite-1: $(level_position "$LEVEL" Sprite-1)"

# The level is saved, the script is not: Escape must ask, naming it; Don't save quits.
press Escape
pause 1.5
kill -0 "$EDITOR_PID" 2>/dev/null || fail "quit without asking about the unsaved script"
screenshot "$INST/exit.png"
cp "$INST/exit.png" "$BUILD_DIR/e2e_code_editor_exit.png"
slow_click 640 437
wait_exit 30
[ "$EXIT_CODE" -eq 0 ] || fail "exit code $EXIT_CODE"
echo "code_editor: ok"
