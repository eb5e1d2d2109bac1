# Crash recovery: duplicate everything, wait for the recovery image, kill the editor with
# SIGKILL, start it on the same project, take the offer with Enter and save: the level holds
# the duplicates, byte for byte the image a save would have written before the kill.
source "$(dirname "$0")/common.bash"
[ -x "$BUILD_DIR/e2e_make_level" ] || fail "no e2e_make_level in $BUILD_DIR"
LEVEL="$INST/Projects/Rc.rux"
RECOVERY="$INST/Backups/Rc/recovery"
"$BUILD_DIR/e2e_make_level" "$INST/Projects/Rc" || fail "could not make the test project"
cp "$LEVEL" "$INST/original.rux"
# A short interval through the setting, so the test need not wait half a minute.
echo '{"recoveryInterval":"2","checkUpdatesOnStart":"0"}' >"$INST/sett.json"
objects() { "$BUILD_DIR/rux-level" json "$1" - 2>/dev/null | python3 -c 'import json,sys; print(len(json.load(sys.stdin)["objects"]))'; }
slow_click() {
    xdotool mousemove --window "$WID" "$1" "$2"; sleep 0.3
    xdotool mousedown --window "$WID" 1; sleep 0.3
    xdotool mouseup --window "$WID" 1; sleep 0.5
}
before=$(objects "$LEVEL")

start_editor "$INST/Projects/Rc"
wait_window
wait_started
sleep 1.5
slow_click 300 52           # the main view's title bar: focus without picking anything
chord ctrl a d              # select all, duplicate
for _ in $(seq 1 60); do [ -f "$RECOVERY/level.rux" ] && break; sleep 0.5; done
[ -f "$RECOVERY/level.rux" ] || fail "no recovery image after 30 s"
sleep 2.5                   # a later image would be identical: nothing changed since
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
sleep 1.5
screenshot "$INST/offer.png"
cp "$INST/offer.png" "$BUILD_DIR/e2e_crash_recovery.png"
press Return; sleep 1
cmp -s "$LEVEL" "$INST/original.rux" || fail "recovering wrote the level file before a save"
xdotool mousemove --window "$WID" 300 52
chord ctrl s; sleep 1
cmp -s "$LEVEL" "$INST/expected.rux" ||
    fail "the saved level is not the recovered image ($(objects "$LEVEL") objects, expected $(objects "$INST/expected.rux"))"
[ ! -e "$RECOVERY" ] || fail "the save left the recovery image behind"

press Escape
wait_exit 20
[ "$EXIT_CODE" -eq 0 ] || fail "exit code $EXIT_CODE"
echo "crash_recovery: ok"
