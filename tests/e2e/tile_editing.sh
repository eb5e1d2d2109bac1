# Tile edit mode with the mouse and the brush keys: a 2 x 2 stamp picked by Ctrl+dragging over
# the map, turned half a turn by X, Y, Z, Z, Shift+Z, Shift+Z (Y, one Z and one Shift+Z held
# over frames, the others sent in one go), painted with one click; the saved level holds the
# stamp with its flags, and one Ctrl+Z takes the whole stroke back.
source "$(dirname "$0")/common.bash"
[ -x "$BUILD_DIR/e2e_make_level" ] || fail "no e2e_make_level in $BUILD_DIR"
[ -x "$BUILD_DIR/rux-level" ] || fail "no rux-level in $BUILD_DIR"
LEVEL="$INST/Projects/Tm.rux"
"$BUILD_DIR/e2e_make_level" "$INST/Projects/Tm" tiles || fail "could not make the test project"

save() { save_level "$LEVEL" 300 52 held "$1"; }
# cells: "x,y:id/flags" of every cell of "Map" that is not id 0 without flags, in column order.
cells() {
    "$BUILD_DIR/rux-level" json "$LEVEL" - | python3 -c 'import json,sys
doc=json.load(sys.stdin)
objs=doc["objects"] if "objects" in doc else [v for k,v in sorted(doc.items()) if k.startswith("objects[")]
m=[o for o in objs if o.get("name")=="Map"][0]
cx,cy=map(int,m["tile-count"].split(","))
ids=m["tile-data"]; flags=m.get("tile-flags","00"*cx*cy)
out=[]
for i in range(cx*cy):
    t=int(ids[4*i:4*i+4],16); f=int(flags[2*i:2*i+2],16)
    if t or f: out.append("%d,%d:%d/%d"%(i//cy,i%cy,t,f))
print(" ".join(out))'
}
# map_corner: the screen point of the map's top-left corner, 32 pixels left of where its only
# blue cell starts (the view's axis lines are red and green).
map_corner() {
    screenshot "$INST/map.png"
    # The main view only: the files panel shows the atlas, blue cell and all.
    read -r MX MY <<<"$(convert "$INST/map.png" -crop 740x610+270+100 +repage txt:- | python3 -c 'import re,sys
pts=[]
for line in sys.stdin:
    m=re.match(r"(\d+),(\d+): \((\d+),(\d+),(\d+)",line)
    if m:
        x,y,r,g,b=map(int,m.groups())
        if b>200 and r<60 and g<60: pts.append((x,y))
print(min(x for x,y in pts)+270-32, min(y for x,y in pts)+100) if pts else print("None None")')"
    [ "$MX" != None ] || fail "the map's blue cell is not on screen (see $INST/map.png)"
}
# at COLUMN ROW: the screen point in the middle of a cell of 32 x 32 pixels.
at() { echo $((MX + 32 * $1 + 16)) $((MY + 32 * $2 + 16)); }

start_editor "$INST/Projects/Tm"
wait_window
wait_started
pause 1.5
save "at the start"
before=$(cells)
[ "$before" = "0,0:1/0 0,1:3/0 1,0:2/0" ] || fail "unexpected start: $before"

# A click on the map selects it, unless it only gave the main view the focus: clicked until the
# properties panel shows an object. Then its "Tiles" tab and "Edit mode", which centres the view
# on the map.
map_corner
for _ in 1 2 3; do
    slow_click $(at 3 2)
    screenshot "$INST/selected.png"
    [ "$(region_mean "$INST/selected.png" 120x16+1030+140)" != 0 ] && break
done
slow_click 1214 80
slow_click 1040 404
xdotool mousemove --window "$WID" 700 200; pause 0.5
map_corner

# Ctrl held while dragging from cell (0, 0) to (1, 1) picks those four cells as the stamp.
read -r x0 y0 <<<"$(at 0 0)"
read -r x1 y1 <<<"$(at 1 1)"
xdotool windowfocus --sync "$WID" 2>/dev/null
xdotool keydown --window "$WID" ctrl; pause 0.3
drag 1 "$x0" "$y0" "$x1" "$y1"
xdotool keyup --window "$WID" ctrl; pause 0.3

# Mirrored both ways, then a quarter turn twice clockwise and twice back: half a turn in all.
xdotool mousemove --window "$WID" $(at 6 3); pause 0.3
press x; pause 0.3
xdotool keydown --window "$WID" y; pause 0.3; xdotool keyup --window "$WID" y; pause 0.3
press z; pause 0.3
xdotool keydown --window "$WID" z; pause 0.3; xdotool keyup --window "$WID" z; pause 0.3
chord shift z
press shift+z; pause 0.3

# One click lays the stamp with its top-left cell at (4, 1).
slow_click $(at 4 1)
save "after painting"
painted=$(cells)
# Half a turn: each cell shows its atlas cell flipped both ways (flags 3), the stamp's cells
# in the opposite corners.
expected="0,0:1/0 0,1:3/0 1,0:2/0 4,1:0/3 4,2:2/3 5,1:3/3 5,2:1/3"
[ "$painted" = "$expected" ] || fail "painted stamp: got '$painted', expected '$expected'"

# One Ctrl+Z over the main view takes the whole stroke back.
xdotool mousemove --window "$WID" 300 52; pause 0.2
chord ctrl z
save "after undo"
undone=$(cells)
[ "$undone" = "$before" ] || fail "after one undo: '$undone', expected '$before'"

press Escape
wait_exit 20
[ "$EXIT_CODE" -eq 0 ] || fail "exit code $EXIT_CODE"
echo "tile_editing: ok"
