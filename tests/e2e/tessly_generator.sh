# The Tessly generator dialog: opened from the Tessly menu in the project's folder, it
# converts a small picture to a PNG while the editor keeps drawing, and Escape during a long
# run saves what the main job has and stops.
source "$(dirname "$0")/common.bash"
[ -x "$BUILD_DIR/e2e_make_level" ] || fail "no e2e_make_level in $BUILD_DIR"
"$BUILD_DIR/e2e_make_level" "$INST/Projects/Sh" || fail "could not make the test project"
convert -size 48x32 gradient:red-blue "$INST/Projects/Sh/in.png" || fail "cannot make the input picture"
# outOfFocus off: the main job must not pause when the pointer leaves the window.
printf '{"checkUpdatesOnStart":"0","outOfFocus":"0",%s}' "$FPS_CAP" > "$INST/sett.json"
out="$INST/Projects/Sh/output.png"

# set_field X Y TEXT: replaces the text of the field at X Y.
set_field() {
    click "$1" "$2"
    chord ctrl a
    xdotool type --window "$WID" --delay 40 "$3"; pause 0.3
}

start_editor "$INST/Projects/Sh"
wait_window
wait_started
pause 1
click 420 12             # "Tessly"
click 440 36             # its "Generator" entry
pause 1
set_field 545 218 "$INST/Projects/Sh/in.png"   # "Input image location"
set_field 515 274 20                           # "Shape count"
press Return; pause 0.3
click 502 652            # "Convert"
for _ in $(seq 1 300); do [ -s "$out" ] && break; sleep 0.2; done
[ "$(identify -format '%wx%h' "$out" 2>/dev/null)" = "48x32" ] || fail "no output.png: $(tail -n 5 "$INST/stderr.log")"

# A long run: Escape saves the main job's picture so far and stops.
rm -f "$out"
set_field 515 274 100000
press Return; pause 0.3
click 502 652
pause 3
[ ! -e "$out" ] || fail "output.png written before the run ended"
press Escape
for _ in $(seq 1 50); do [ -s "$out" ] && break; sleep 0.2; done
[ -s "$out" ] || fail "Save and stop wrote nothing"
# A picture that does not load is reported, not "finished" with an empty image.
printf 'not a picture' > "$INST/Projects/Sh/bad.png"
set_field 545 218 "$INST/Projects/Sh/bad.png"
click 502 652
wait_buttons "$INST/bad.png" 360 660 536 || fail "no error dialog for a picture that does not load"
press Return             # "OK" closes the error dialog
pause 0.5
press Escape             # "Cancel" closes the generator dialog
pause 0.5
press Escape             # the exit prompt
kill -0 "$EDITOR_PID" || fail "the editor ended"
echo "tessly_generator: ok"
