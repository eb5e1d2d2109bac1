# Crash recovery: duplicate everything and type into a new script, wait for the recovery
# image, kill the editor with SIGKILL, start it on the same project, take the offer with Enter
# and save: the level holds the duplicates, byte for byte the image a save would have written
# before the kill, and the script is back in an editor, still unsaved.
source "$(dirname "$0")/common.bash"
[ -x "$BUILD_DIR/e2e_make_level" ] || fail "no e2e_make_level in $BUILD_DIR"
LEVEL="$INST/Projects/Rc.rux"
RECOVERY="$INST/Backups/Rc/recovery"
"$BUILD_DIR/e2e_make_level" "$INST/Projects/Rc" || fail "could not make the test project"
cp "$LEVEL" "$INST/original.rux"
# A short interval through the setting, so the test need not wait half a minute.
echo "{\"recoveryInterval\":\"2\",\"checkUpdatesOnStart\":\"0\",$FPS_CAP}" >"$INST/sett.json"
objects() { "$BUILD_DIR/rux-level" json "$1" - 2>/dev/null | python3 -c 'import json,sys; print(len(json.load(sys.stdin)["objects"]))'; }
slow_click() {
    xdotool mousemove --window "$WID" "$1" "$2"; pause 0.3
    xdotool mousedown --window "$WID" 1; pause 0.3
    xdotool mouseup --window "$WID" 1; pause 0.5
}
before=$(objects "$LEVEL")

start_editor "$INST/Projects/Rc"
wait_window
wait_started
pause 1.5
slow_click 300 52           # the main view's title bar: focus without picking anything
chord ctrl a d              # select all, duplicate
slow_click 84 12            # File > New script, its template replaced
slow_click 103 80
slow_click 500 300
chord ctrl a
xdotool type --window "$WID" --delay 60 "print(1) -- kept"; pause 0.4
for _ in $(seq 1 60); do grep -qs -- "-- kept" "$RECOVERY/code.txt" && [ -f "$RECOVERY/level.rux" ] && break; sleep 0.5; done
[ -f "$RECOVERY/level.rux" ] || fail "no recovery image after 30 s"
grep -qs -- "-- kept" "$RECOVERY/code.txt" || fail "the unsaved script is not in the recovery image"
pause 2.5                   # a later image would be identical: nothing changed since
cp "$RECOVERY/level.rux" "$INST/expected.rux"
[ "$(objects "$INST/expected.rux")" -gt "$before" ] || fail "the recovery image lacks the duplicates"
cmp -s "$LEVEL" "$INST/original.rux" || fail "the recovery image was written over the level file"

kill -9 "$EDITOR_PID"
wait "$EDITOR_PID" 2>/dev/null
: >"$INST/stderr.log"
cmp -s "$LEVEL" "$INST/original.rux" || fail "the level file changed although nothing was saved"

start_editor "$INST/Projects/Rc"
wait_window
wait_started
pause 1.5
screenshot "$INST/offer.png"
cp "$INST/offer.png" "$BUILD_DIR/e2e_crash_recovery.png"
press Return; pause 1
cmp -s "$LEVEL" "$INST/original.rux" || fail "recovering wrote the level file before a save"
screenshot "$INST/recovered.png"
# The script's editor covers the main view: its text area is black where the grid was.
dark=$(region_mean "$INST/recovered.png" 300x200+600+400)
awk -v m="$dark" 'BEGIN { exit !(m < 0.05) }' || fail "the script did not come back in an editor (mean $dark)"
slow_click 300 108          # the "Main view" tab
xdotool mousemove --window "$WID" 300 52
chord ctrl s; pause 1
cmp -s "$LEVEL" "$INST/expected.rux" ||
    fail "the saved level is not the recovered image ($(objects "$LEVEL") objects, expected $(objects "$INST/expected.rux"))"
# The level is saved, the script is not: it stays in the image, beside the level as saved.
for _ in $(seq 1 20); do grep -qs -- "-- kept" "$RECOVERY/code.txt" && [ -f "$RECOVERY/level.rux" ] && break; sleep 0.5; done
grep -qs -- "-- kept" "$RECOVERY/code.txt" || fail "the unsaved script left the recovery image with the level's save"
cmp -s "$RECOVERY/level.rux" "$LEVEL" || fail "the recovery image beside the script is not the saved level"

# Escape asks about the script; Don't save quits and drops the image.
press Escape; pause 1.5
slow_click 640 437
wait_exit 20
[ "$EXIT_CODE" -eq 0 ] || fail "exit code $EXIT_CODE"
[ ! -e "$RECOVERY" ] || fail "quitting without saving left the recovery image behind"
echo "crash_recovery: ok"
