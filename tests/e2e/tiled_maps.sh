# File > "Import map..." and "Export map..." on the bundled example: a Tiled map (external
# tilesets, an image collection, a template, a map property) comes into the open project with
# its images copied beside the level, its objects under their own names and its report in a
# dialog; the level goes out as TMX that Tiled itself reads, images found; one undo takes the
# whole import back. Menu items get held clicks, dialog buttons quick ones.
source "$(dirname "$0")/common.bash"
LEVEL_TOOL="$BUILD_DIR/rux-level"
[ -x "$LEVEL_TOOL" ] || fail "no rux-level in $BUILD_DIR"
command -v tiled >/dev/null || fail "no tiled (tools/deps.sh installs it)"
python3 "$(dirname "$0")/../tiled/make_maps.py" "$INST/maps" || fail "could not write the test maps"
# A map property has no place in a level: the import reports it.
sed -i '0,/<map /{/<map /a\ <properties><property name="music" value="theme.ogg"/></properties>
}' "$INST/maps/objects.tmx"
P="$INST/Projects"
LEVEL="$P/Ex.rux"

# save: a quick Ctrl+S over the main view; waits for the level to be written.
save() { save_level "$LEVEL" 640 300 quick "$1"; }
# names: the level's object names, one a line.
names() {
    "$LEVEL_TOOL" json "$LEVEL" - | python3 -c 'import json, sys
doc = json.load(sys.stdin)
objs = doc["objects"] if "objects" in doc else [v for k, v in sorted(doc.items()) if k.startswith("objects[")]
for o in objs: print(o.get("name"))'
}
# map_dialog ROW PATH BUTTON_X: File, then the item on ROW; PATH replaces the field's text.
map_dialog() {
    click 83 12
    slow_click 110 "$1"
    slow_click 560 344
    chord ctrl a
    xdotool type --window "$WID" --delay 30 "$2"; pause 0.3
    click "$3" 398
}
# The report and the export's notes come in the message dialog: "OK" and "Copy message".
dismiss_report() {
    wait_buttons "$INST/$1.png" 420 700 542 || fail "no report dialog after $1"
    click 492 542
}

start_with_example
map_dialog 140 "$INST/maps/objects.tmx" 522
dismiss_report import
[ -s "$P/Ex/objects/images/hero.png" ] && [ -s "$P/Ex/objects/images/terrain-tiles.png" ] ||
    fail "the map's images were not copied: $(find "$P/Ex" -newer "$INST/maps/objects.tmx" | head)"
save "after the import"
names >"$INST/names.txt"
for n in "0003.00001 object 2" "0003.00005 gem" "0000 backdrop" "0001 ground [terrain]" Hero; do
    grep -qxF "$n" "$INST/names.txt" || fail "no object \"$n\" after the import: $(head -c 600 "$INST/names.txt")"
done

out="$INST/out/level.tmx"
mkdir -p "$INST/out"
map_dialog 160 "$out" 522
dismiss_report export    # the example's lights and particles have no kind in Tiled
[ -s "$out" ] || fail "Export map wrote no $out: $(tail -n 5 "$INST/stderr.log")"
QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$INST" tiled --export-map --embed-tilesets json "$out" "$INST/out/level.json" 2>/dev/null ||
    fail "Tiled does not read the exported map"
python3 - "$INST/out" <<'EOF' || fail "the exported map is not the level"
import json, os, sys
folder = sys.argv[1]
doc = json.load(open(os.path.join(folder, "level.json")))
objects = {o["name"]: o for l in doc["layers"] for o in l.get("objects", [])}
hero = objects["0003.00001 object 2"]
assert (hero["x"], hero["y"], hero["width"], hero["height"]) == (60, 110, 36, 60), hero
assert hero["gid"] & 0x80000000, "the flip went missing"
assert objects["0003.00005 gem"]["rotation"] == 315, objects["0003.00005 gem"]
images = [i for ts in doc["tilesets"] for i in [ts.get("image")] + [t.get("image") for t in ts.get("tiles", [])] if i]
assert len(images) > 3, images
for image in images:
    assert os.path.exists(os.path.join(folder, image)), image
EOF

click 700 52     # the main view's title bar: undo acts on the focused main view
chord ctrl z
save "after the undo"
names >"$INST/names.txt"
grep -qF "0003.00001 object 2" "$INST/names.txt" && fail "one undo left imported objects behind"
grep -qxF Hero "$INST/names.txt" || fail "the undo took the example's own objects too"
echo "tiled_maps: ok"
