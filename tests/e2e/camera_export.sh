# "Render & export" in a camera's properties: the camera's view at its multiplier is written
# to the file name (by default render.png in the project folder) while the progress dialog
# shows; a name without a known extension writes nothing and says why.
source "$(dirname "$0")/common.bash"
[ -x "$BUILD_DIR/e2e_make_level" ] || fail "no e2e_make_level in $BUILD_DIR"
"$BUILD_DIR/e2e_make_level" "$INST/Projects/Sh" || fail "could not make the test project"
printf '{"checkUpdatesOnStart":"0",%s}' "$FPS_CAP" > "$INST/sett.json"

start_editor "$INST/Projects/Sh"
wait_window
wait_started
pause 1.5
click 655 420
add_quick 500 300 5      # a camera, 1000 x 1000 around (500, 500); its "Camera" section opens
# The export controls are at the bottom of the section, which the panel shows whole now that
# it reaches the window's bottom; scrolling to its end changes nothing then.
xdotool mousemove --window "$WID" 1140 400; pause 0.2
for _ in $(seq 1 12); do xdotool click --window "$WID" 5; pause 0.1; done
pause 0.5
screenshot "$INST/camera.png"
out="$INST/Projects/Sh/render.png"
slow_click 1078 664      # "Render & export"
for _ in $(seq 1 100); do [ -s "$out" ] && break; sleep 0.1; done
[ "$(identify -format '%wx%h' "$out" 2>/dev/null)" = "1000x1000" ] || fail "render.png: $(identify "$out" 2>&1)"
# The sprite at the origin is white in the camera's top-left corner; the rest is the background.
corner=$(convert "$out" -format "%[fx:p{10,10}.r] %[fx:p{900,900}.r]" info:)
awk -v c="$corner" 'BEGIN { split(c, v, " "); exit !(v[1] > 0.9 && v[2] < 0.2) }' || fail "render.png content: $corner"

# Half the resolution: Ctrl+click turns the multiplier into a text field.
rm -f "$out"
type_into 1070 568 0.5
slow_click 1078 664
for _ in $(seq 1 100); do [ -s "$out" ] && break; sleep 0.1; done
[ "$(identify -format '%wx%h' "$out" 2>/dev/null)" = "500x500" ] || fail "half size: $(identify "$out" 2>&1)"

# A name the encoders do not know writes nothing and brings up the error dialog.
slow_click 1070 636
chord ctrl a
xdotool type --window "$WID" --delay 40 "$INST/shot.xyz"; pause 0.2
press Return; pause 0.5
slow_click 1078 664
pause 1
[ ! -e "$INST/shot.xyz" ] || fail "shot.xyz was written"
# The error dialog's "OK" and "Copy message" buttons side by side across the middle.
wait_buttons "$INST/error.png" 360 660 536 || fail "no error dialog"
press Escape
echo "camera_export: ok"
