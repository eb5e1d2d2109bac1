# The Tessly generator dialog leaves the panels usable: an image dragged from the files panel
# onto its "Input image location" field becomes the input, and "Convert" turns that image
# into output.png of the same size.
source "$(dirname "$0")/common.bash"
printf '{"checkUpdatesOnStart":"0","outOfFocus":"0",%s}' "$FPS_CAP" > "$INST/sett.json"
start_with_example
out="$INST/Projects/Ex/output.png"
click 420 12             # "Tessly"
click 440 36             # its "Generator" entry
pause 1
# The files panel (bottom left) lists shaders, sprites, spark.png, tiles.png.
drag 1 213 465 545 218
pause 0.5
click 515 274            # "Shape count"
chord ctrl a
xdotool type --window "$WID" --delay 40 20; pause 0.3
press Return; pause 0.3
click 502 652            # "Convert"
for _ in $(seq 1 300); do [ -s "$out" ] && break; sleep 0.2; done
want=$(identify -format '%wx%h' "$INST/Projects/Ex/spark.png")
got=$(identify -format '%wx%h' "$out" 2>/dev/null)
[ "$got" = "$want" ] || fail "output.png is '$got', not the dragged spark.png's $want: $(tail -n 5 "$INST/stderr.log")"
press Escape             # "Cancel" closes the generator dialog
pause 0.5
kill -0 "$EDITOR_PID" || fail "the editor ended"
echo "generator_drag: ok"
