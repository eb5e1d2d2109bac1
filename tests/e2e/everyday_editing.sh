# Everyday editing on the bundled example, done as a person does it, with clicks and chords
# sent in one go (press and release between two frames) as touchpads, tablets and remote
# desktops send them: a PNG dropped from the desktop is copied into the project and becomes a
# sprite, named after a quick Ctrl+A in its name field; a tap selects that sprite; two clicks
# where the lamp lies over a sprite take the lamp, then the sprite below it; a script with a
# typo names its line and marks it in its editor; a second `rux` on another project hands it
# to the running editor, which opens it after asking about the unsaved script.
source "$(dirname "$0")/common.bash"
LEVEL_TOOL="$BUILD_DIR/rux-level"
DROP_TOOL="$BUILD_DIR/e2e_xdnd_drop"
[ -x "$LEVEL_TOOL" ] || fail "no rux-level in $BUILD_DIR"
[ -x "$DROP_TOOL" ] || fail "no e2e_xdnd_drop in $BUILD_DIR"
P="$INST/Projects"
LEVEL="$P/Ex.rux"

quick() { xdotool windowfocus --sync "$WID" 2>/dev/null; xdotool key --delay 0 "$1"; pause 0.5; }
tap() { xdotool mousemove --window "$WID" "$1" "$2"; pause 0.3; xdotool click --window "$WID" 1; pause 0.6; }
# save FILE WHAT: a quick Ctrl+S over the main view; waits for FILE to be written.
save() { save_level "$1" "$VIEW_X" "$VIEW_Y" quick "$2"; }
# selected NAME WHAT: nudges the selection with a quick Ctrl+Right, saves, and checks that of
# the candidates exactly NAME moved.
CANDIDATES="Star Hero Ghost Lamp Coin-2"
selected() {
    declare -A before
    local n moved=""
    for n in $CANDIDATES; do before[$n]=$(level_position "$LEVEL" "$n"); done
    xdotool mousemove --window "$WID" "$VIEW_X" "$VIEW_Y"; pause 0.2
    quick ctrl+Right
    save "$LEVEL" "after nudging for $1"
    for n in $CANDIDATES; do [ "$(level_position "$LEVEL" "$n")" != "${before[$n]}" ] && moved="$moved $n"; done
    [ "$moved" = " $1" ] || fail "$2: expected $1 selected, moved:${moved:- nothing}"
}
# The screen point of the level's origin: where the view's green and red axis lines run.
origin() {
    screenshot "$INST/axes.png"
    read -r OX OY <<<"$(
        { convert "$INST/axes.png" -crop 700x1+290+690 txt:- ; echo ROW; convert "$INST/axes.png" -crop 1x560+1000+120 txt:- ; } |
            python3 -c 'import re, sys
x = y = None; row = True
for line in sys.stdin:
    if line.startswith("ROW"): row = False; continue
    m = re.match(r"(\d+),(\d+): \((\d+),(\d+),(\d+)", line)
    if not m: continue
    px, py, r, g, b = map(int, m.groups())
    if row and x is None and g > r + 100 and g > b + 100: x = 290 + px
    if not row and y is None and r > g + 100 and r > b + 100: y = 120 + py
print(x, y)')"
    # Hidden under the level's drawing: the view opens with the origin in its middle.
    [ "$OX" != None ] || OX=640
    [ "$OY" != None ] || OY=406
}

start_with_example
VIEW_X=900 VIEW_Y=690
save "$LEVEL" "first save"
# A second project for the second start, made before anything changes.
cp -r "$P/Ex" "$P/Two"
cp "$P/Ex.rux" "$P/Two.rux"
origin

# 1. A PNG from outside the project, dropped beside the lamp's light as a file manager drops
# it: copied into the project, then a sprite where it was let go.
mkdir -p "$INST/outside"
convert -size 24x24 xc:orange "$INST/outside/Star.png"
"$DROP_TOOL" "$WID" $((OX + 300)) $((OY - 150)) "$INST/outside/Star.png" >"$INST/drop.log" 2>&1 ||
    fail "the window did not take the drop: $(cat "$INST/drop.log")"
pause 1
press Return   # the copy-files dialog's Copy
pause 1
[ -f "$P/Ex/Star.png" ] || fail "the dropped file was not copied into the project: $(tail -n 5 "$INST/stderr.log")"
screenshot "$INST/load_dialog.png"
# The load-asset dialog: "Sprite" from the type list, the proposed name replaced after a
# quick Ctrl+A, then OK.
tap 520 333
tap 520 381
tap 520 305
quick ctrl+a
xdotool type --window "$WID" --delay 80 "Star"; pause 0.4
screenshot "$INST/named.png"
tap 505 435
save "$LEVEL" "after the drop"
near "$(level_position "$LEVEL" Star)" 300 -150 3 || fail "no sprite Star where the file was dropped: $(level_position "$LEVEL" Star)"

# 2. A tap on empty ground clears the selection, a tap on the new sprite selects it.
tap $((OX + 300)) $((OY + 220))
tap $((OX + 310)) $((OY - 140))
selected Star "a tap on the dropped sprite"

# 3. Where the lamp's light lies over the ghost, the first click takes the lamp, the second
# the ghost below it.
tap $((OX + 160)) $((OY + 56))
selected Lamp "the first click on the lamp's area"
tap $((OX + 160)) $((OY + 56))
selected Ghost "the second click on the same spot"

# 4. File > New script; its text replaced (a quick Ctrl+A) by a script with a typo on line 3,
# run from the editor's File menu.
tap 84 12
tap 103 80
tap 500 300
quick ctrl+a
for line in "function main()" "local n = 1" "rux_set_poss('Hero', n, 2)" "end"; do
    xdotool type --window "$WID" --delay 60 "$line"
    xdotool key --window "$WID" Return; pause 0.3
done
tap 341 76     # the editor's "File" menu
tap 371 124    # "Execute as Lua"
pause 1
screenshot "$INST/script.png"
cp "$INST/script.png" "$BUILD_DIR/e2e_everyday_script.png"
grep -q "Untitled:3: attempt to call a nil value" "$INST/stdout.log" ||
    fail "no runtime error naming line 3: $(tail -n 3 "$INST/stdout.log")"
# The text starts at y 125, a line to every 20 pixels at the default size: line 3 is red, line 1 not.
reddish() { convert "$INST/script.png" -crop 300x6+500+"$1" +repage -fx 'r > g + 0.2 && r > b + 0.2 ? 1 : 0' -format "%[fx:mean]" info:; }
awk -v a="$(reddish 172)" -v b="$(reddish 132)" 'BEGIN { exit !(a > 0.5 && b < 0.1) }' ||
    fail "line 3 is not the one marked red (line 3: $(reddish 172), line 1: $(reddish 132))"

# 5. A second start on the other project: it says where the project went and ends; the
# running editor asks about the unsaved script ("Don't save"), then opens it.
(cd /tmp && timeout 20 "$INST/rux" "$P/Two" >"$INST/second.out" 2>&1)
[ $? -eq 0 ] || fail "the second start failed: $(cat "$INST/second.out")"
[ "$(wc -l <"$INST/second.out")" -eq 1 ] && grep -q "$P/Two" "$INST/second.out" ||
    fail "the second start did not say where the project went: $(cat "$INST/second.out")"
pause 2
screenshot "$INST/prompt.png"
tap 640 437    # "Don't save"
for _ in $(seq 1 60); do grep -q "^Exit$" "$INST/stderr.log" && break; sleep 0.5; done
grep -q "^Exit$" "$INST/stderr.log" || fail "the running editor did not restart for the project"
pause 2
wait_window
for _ in $(seq 1 60); do [ "$(grep -c "RUX started in" "$INST/stderr.log")" -ge 2 ] && break; sleep 0.5; done
pause 1.5
save "$P/Two.rux" "in the handed-over project"
press Escape
wait_exit 20
[ "$EXIT_CODE" -eq 0 ] || fail "exit code $EXIT_CODE"
echo "everyday_editing: ok"
