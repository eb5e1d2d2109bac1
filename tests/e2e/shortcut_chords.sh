# Key chords through the real window, sent as keyboards send them (the modifier held over
# several frames) and as remote desktops and input tools do (press, press, release, release
# within milliseconds, often between two frames): Ctrl+S saves, Ctrl+Shift+S does not,
# Ctrl+Z undoes, Ctrl+Y and Ctrl+Shift+Z redo. The window opens centred on the desktop.
source "$(dirname "$0")/common.bash"
[ -x "$BUILD_DIR/rux-level" ] || fail "no rux-level in $BUILD_DIR"
LEVEL="$INST/Projects/SC.rux"
mkdir -p "$INST/Projects/SC"

# quick CHORD: the whole chord at once, through the X server's own input path.
quick() { xdotool windowfocus --sync "$WID" 2>/dev/null; xdotool key --delay 0 "$1"; }
has() { [ -n "$(level_position "$LEVEL" "$1" 2>/dev/null)" ]; }
mtime() { stat -c %.9Y "$LEVEL" 2>/dev/null || echo none; }
# Brightness of the view where the second sprite is drawn. Two chords that reach one frame
# together are carried out in the frame's own order (saving before undoing), so each chord
# waits until the view shows what the one before it did.
spot() { screenshot "$INST/spot.png"; region_mean "$INST/spot.png" 16x16+650+310; }
# shows SPRITE_SHOWN WHAT: waits until the spot looks as with (1) or without (0) the sprite.
shows() {
    for _ in $(seq 1 60); do
        python3 -c 'import sys; m,b,s=map(float,sys.argv[1:4]); want=sys.argv[4]=="1"
sys.exit(0 if (abs(m-s) < abs(m-b)) == want else 1)' "$(spot)" "$bare" "$shown" "$1" && return 0
        pause 0.2
    done
    fail "$2"
}
# saved_after STAMP: waits up to 20 s for the level file to be written after STAMP.
saved_after() {
    for _ in $(seq 1 100); do [ "$(mtime)" != "$1" ] && return 0; sleep 0.2; done
    fail "$2: no save"
}

start_editor "$INST/Projects/SC"
for _ in $(seq 1 120); do
    WID=$(xdotool search --name "^RUX v.1.7.2\$" 2>/dev/null | head -n 1)
    [ -n "$WID" ] && break
    pause 0.5
done
[ -n "$WID" ] || fail "no window"
pause 0.5
geometry=$(xdotool getwindowgeometry "$WID")
screen=$(xdotool getdisplaygeometry | tr ' ' x)
python3 - "$geometry" "$screen" <<'PY' || fail "window not centred on the desktop: $geometry (screen $screen)"
import re, sys
g, s = sys.argv[1], sys.argv[2]
x, y = map(int, re.search(r"Position: (-?\d+),(-?\d+)", g).groups())
w, h = map(int, re.search(r"Geometry: (\d+)x(\d+)", g).groups())
sw, sh = map(int, s.split("x"))
sys.exit(0 if abs(x - (sw - w) // 2) <= 1 and abs(y - (sh - h) // 2) <= 1 and w <= sw and h <= sh else 1)
PY
wait_window
wait_started
pause 1.5

add_quick 540 300 0
quick ctrl+s
for _ in $(seq 1 100); do has Sprite-1 && break; sleep 0.2; done
has Sprite-1 || fail "a quick Ctrl+S saved nothing"

bare=$(spot)
add_quick 640 300 0
press q   # let go of it: undo and redo leave it unselected, without the gizmo over it
pause 0.8
shown=$(spot)
python3 -c 'import sys; sys.exit(0 if abs(float(sys.argv[1]) - float(sys.argv[2])) > 0.02 else 1)' "$bare" "$shown" ||
    fail "the second sprite cannot be told from the background ($bare, $shown)"
quick ctrl+shift+s
pause 1.5
has Sprite-2 && fail "Ctrl+Shift+S saved the level"

quick ctrl+z
shows 0 "a quick Ctrl+Z did not undo the second sprite"
stamp=$(mtime); chord ctrl s; saved_after "$stamp" "held Ctrl+S"
has Sprite-2 && fail "a quick Ctrl+Z did not undo the second sprite"
has Sprite-1 || fail "a quick Ctrl+Z undid more than one step"

quick ctrl+y
shows 1 "a quick Ctrl+Y did not redo the second sprite"
stamp=$(mtime); quick ctrl+s; saved_after "$stamp" "quick Ctrl+S"
has Sprite-2 || fail "a quick Ctrl+Y did not redo the second sprite"

chord ctrl z
shows 0 "a held Ctrl+Z did not undo"
stamp=$(mtime); quick ctrl+s; saved_after "$stamp" "quick Ctrl+S"
has Sprite-2 && fail "a held Ctrl+Z did not undo"

chord ctrl+shift z
shows 1 "a held Ctrl+Shift+Z did not redo"
stamp=$(mtime); chord ctrl s; saved_after "$stamp" "held Ctrl+S"
has Sprite-2 || fail "a held Ctrl+Shift+Z did not redo"

# Everything is saved: Escape closes without a prompt.
press Escape
wait_exit 20
[ "$EXIT_CODE" -eq 0 ] || fail "exit code $EXIT_CODE"
echo "shortcut_chords: ok"
