# Shared by the end-to-end scripts: an installation copied to a temporary folder (the
# editor keeps its files beside its executable), starting it, finding its window, screenshots.
set -uo pipefail
# Mesa's driver, loaded and unloaded at run time, leaks a few bytes LeakSanitizer cannot
# attribute; address and undefined-behaviour checks stay on.
export ASAN_OPTIONS=detect_leaks=0
source "$(dirname "${BASH_SOURCE[0]}")/display.bash"
RUX_BIN=$1
BUILD_DIR=$2
INST=$(mktemp -d /tmp/rux-e2e.XXXXXX)
cp "$RUX_BIN" "$INST/rux"
cp -r "$BUILD_DIR/Res" "$INST/Res"
# The example's particles and shaders keep the editor drawing; at the default 60 frames a
# second two editors side by side take both cores of a small machine from everything else.
# Scripts that write their own settings keep this cap in them.
FPS_CAP='"maxFPS":"20"'
printf '{%s}' "$FPS_CAP" > "$INST/sett.json"
# Rasterising on the drawing thread costs less CPU in all than handing tiles to helper threads.
export LP_NUM_THREADS=${LP_NUM_THREADS:-0}
PIDS=()
# The editor adds a byte to this file for every frame that read all the input waiting for it
# (a burst of keys is handed out over several frames), so that a step can wait until the
# editor has seen it, however slowly a busy machine lets it draw.
export RUX_FRAME_FILE="$INST/frames"
frames_drawn() { stat -c %s "$RUX_FRAME_FILE" 2>/dev/null || echo 0; }
# pause SECONDS: waits SECONDS, then until four such frames have passed since the pause began
# (30 s at most; not at all when the editor is not running or keeps no count, as an editor
# started with a bare environment). What a user would see after SECONDS on a quiet machine,
# the editor has then seen on any machine.
pause() {
    local start _
    start=$(frames_drawn)
    sleep "$1"
    [ -e "$RUX_FRAME_FILE" ] || return 0
    for _ in $(seq 1 600); do
        [ $(($(frames_drawn) - start)) -ge 4 ] && return 0
        kill -0 "${EDITOR_PID:-none}" 2>/dev/null || return 0
        sleep 0.05
    done
}
cleanup() {
    for p in "${PIDS[@]}"; do kill "$p" 2>/dev/null; done
    [ -n "${KEEP_INST:-}" ] || rm -rf "$INST"
    stop_own_display
}
trap cleanup EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

# start_editor [args...]: starts the editor in the background; sets EDITOR_PID.
start_editor() {
    (cd /tmp && exec "$INST/rux" "$@" >>"$INST/stdout.log" 2>>"$INST/stderr.log") &
    EDITOR_PID=$!
    PIDS+=("$EDITOR_PID")
}

# wait_window: waits up to 60 s for the editor's window; sets WID.
wait_window() {
    local title="RUX v.1.7.2"
    for _ in $(seq 1 120); do
        WID=$(xdotool search --name "^$title\$" 2>/dev/null | head -n 1)
        if [ -n "$WID" ]; then
            # No window manager places it: put it where screenshots see all of it.
            xdotool windowmove --sync "$WID" 0 0 2>/dev/null || xdotool windowmove "$WID" 0 0
            return 0
        fi
        kill -0 "$EDITOR_PID" 2>/dev/null || fail "editor exited before its window appeared: $(tail -n 20 "$INST/stderr.log")"
        sleep 0.5
    done
    fail "no window titled $title"
}

# wait_started: waits until the first frame was drawn (the editor reports its start-up time).
wait_started() {
    for _ in $(seq 1 120); do
        grep -q "RUX started in" "$INST/stderr.log" 2>/dev/null && return 0
        if ! kill -0 "$EDITOR_PID" 2>/dev/null; then
            wait "$EDITOR_PID"
            fail "editor exited with status $?: $(tail -n 20 "$INST/stderr.log")"
        fi
        sleep 0.5
    done
    fail "editor never finished its first frame"
}

# wait_exit SECONDS: waits for the editor to end; sets EXIT_CODE.
wait_exit() {
    for _ in $(seq 1 $(($1 * 10))); do
        if ! kill -0 "$EDITOR_PID" 2>/dev/null; then
            wait "$EDITOR_PID"
            EXIT_CODE=$?
            return 0
        fi
        sleep 0.1
    done
    fail "editor still running after $1 s"
}

screenshot() { import -window "$WID" "$1" 2>/dev/null || fail "screenshot failed"; }

# Mean brightness of a region WxH+X+Y of an image, 0..1.
region_mean() { convert "$1" -crop "$2" +repage -colorspace Gray -format "%[fx:mean]" info:; }

# press KEY...: focuses the window and types the keys. The editor acts on a key as soon as it
# goes down, so a key that closes it can end xdotool (its window is gone) before the key's
# release is sent; the key would then stay down in the X server for every later test.
press() {
    xdotool windowfocus --sync "$WID" 2>/dev/null
    xdotool key --window "$WID" "$@" 2>/dev/null || xdotool keyup "$@"
}

# chord MODIFIER KEY...: holds the modifier over several frames while the keys go down
# (a modifier pressed and released within one frame can be missed).
chord() {
    local mod=$1; shift
    xdotool windowfocus --sync "$WID" 2>/dev/null
    xdotool keydown --window "$WID" "$mod"; pause 0.3
    for k in "$@"; do xdotool key --window "$WID" "$k"; pause 0.3; done
    xdotool keyup --window "$WID" "$mod"; pause 0.3
}

# new_project NAME [example]: on the start screen, creates project NAME through the first tile
# (the name field takes the keys at once), from the built-in example when asked.
new_project() {
    click 555 260
    pause 0.5
    xdotool type --window "$WID" --delay 60 "$1"
    pause 0.3
    [ "${2:-}" = example ] && click 497 322
    press Return
    pause 1
}

# start_with_example: starts the editor on the level-select screen and makes project "Ex"
# from the built-in example in $INST/Projects.
start_with_example() {
    start_editor
    wait_window
    wait_started
    pause 1
    new_project Ex example
    pause 2
    [ -f "$INST/Projects/Ex/sprites/hero.png" ] || fail "the example was not unpacked: $(tail -n 5 "$INST/stderr.log")"
}

# slow_click X Y: a press and a release in different frames.
slow_click() {
    xdotool mousemove --window "$WID" "$1" "$2"; pause 0.3
    xdotool mousedown --window "$WID" 1; pause 0.3
    xdotool mouseup --window "$WID" 1; pause 0.5
}
# type_into X Y TEXT: Ctrl+click turns a drag field into a text field with its text selected.
type_into() {
    xdotool mousemove --window "$WID" "$1" "$2"; pause 0.3
    xdotool keydown --window "$WID" ctrl; pause 0.3
    xdotool mousedown --window "$WID" 1; pause 0.3
    xdotool mouseup --window "$WID" 1; pause 0.3
    xdotool keyup --window "$WID" ctrl; pause 0.3
    xdotool type --window "$WID" --delay 80 "$3"; pause 0.2
    press Return; pause 0.6
}
# wait_buttons SHOT X1 X2 Y: waits up to 10 s for a dialog whose buttons cover (X1, Y) and
# (X2, Y): both pixels of one colour, green well above red (the themes' button colour). The
# last screenshot stays in SHOT.
wait_buttons() {
    local shot=$1 x1=$2 x2=$3 y=$4 green left right
    for _ in $(seq 1 20); do
        screenshot "$shot"
        read -r green left right <<<"$(convert "$shot" \
            -format "%[fx:p{$x1,$y}.g-p{$x1,$y}.r] %[pixel:p{$x1,$y}] %[pixel:p{$x2,$y}]" info:)"
        [ "$left" = "$right" ] && awk -v g="$green" 'BEGIN { exit !(g > 0.15) }' && return 0
        sleep 0.5
    done
    return 1
}

# click X Y [BUTTON]: moves to a window position, waits for a frame, clicks.
click() { xdotool mousemove --window "$WID" "$1" "$2"; pause 0.2; xdotool click --window "$WID" "${3:-1}"; pause 0.4; }

# drag BUTTON X0 Y0 X1 Y1: presses at the first position and releases at the second, in small
# steps so that every frame sees some movement.
drag() {
    local b=$1 x0=$2 y0=$3 x1=$4 y1=$5 i
    xdotool mousemove --window "$WID" "$x0" "$y0"; pause 0.3
    xdotool mousedown --window "$WID" "$b"; pause 0.3
    for i in 1 2 3 4 5; do
        xdotool mousemove --window "$WID" $((x0 + (x1 - x0) * i / 5)) $((y0 + (y1 - y0) * i / 5)); pause 0.2
    done
    pause 0.3
    xdotool mouseup --window "$WID" "$b"; pause 0.5
}

# add_quick X Y ROW: right-clicks the main view and picks row ROW of "Add quick" (0 = Sprite).
add_quick() {
    click "$1" "$2" 3
    xdotool mousemove --window "$WID" $(($1 + 30)) $(($2 + 10)); pause 0.5   # "Add quick"
    xdotool mousemove --window "$WID" $(($1 + 180)) $(($2 + 10)); pause 0.3  # into the submenu
    xdotool mousemove --window "$WID" $(($1 + 180)) $(($2 + 10 + $3 * 22)); pause 0.3
    xdotool click --window "$WID" 1; pause 0.5
}

mtime() { stat -c %.9Y "$1" 2>/dev/null || echo none; }
# save_level LEVEL X Y HOW WHAT: Ctrl+S with the pointer at X Y, the chord held over frames
# (HOW=held) or sent in one go (HOW=quick); fails naming WHAT unless LEVEL is written in 10 s.
save_level() {
    local before
    before=$(mtime "$1")
    xdotool mousemove --window "$WID" "$2" "$3"; pause 0.2
    if [ "$4" = quick ]; then
        xdotool windowfocus --sync "$WID" 2>/dev/null; xdotool key --delay 0 ctrl+s; pause 0.5
    else
        chord ctrl s
    fi
    for _ in $(seq 1 50); do [ "$(mtime "$1")" != "$before" ] && return 0; sleep 0.2; done
    fail "Ctrl+S wrote no level ($5)"
}

# level_position LEVEL NAME: "x,y" of object NAME in a saved level (through rux-level).
level_position() {
    "$BUILD_DIR/rux-level" json "$1" - |
        python3 -c 'import json,sys
doc=json.load(sys.stdin); name=sys.argv[1]
objs=doc["objects"] if "objects" in doc else [v for k,v in sorted(doc.items()) if k.startswith("objects[")]
for o in objs:
    if o.get("name")==name: print(o.get("position")); break' "$2"
}

# near "X,Y" EX EY TOL: true when the position is within TOL of (EX, EY) on both axes.
near() {
    python3 -c 'import sys
x,y=map(float,sys.argv[1].split(",")); ex,ey,tol=map(float,sys.argv[2:5])
sys.exit(0 if abs(x-ex)<=tol and abs(y-ey)<=tol else 1)' "$@"
}
