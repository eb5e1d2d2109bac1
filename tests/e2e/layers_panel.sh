# The Layers window through the real window: a click on a layer's eye hides its sprites in the
# main view and Ctrl+Z shows them again; while the layer is locked a click on its sprite selects
# nothing, and once unlocked the same click selects it.
source "$(dirname "$0")/common.bash"
[ -x "$BUILD_DIR/e2e_make_level" ] || fail "no e2e_make_level in $BUILD_DIR"
"$BUILD_DIR/e2e_make_level" "$INST/Projects/Ly" || fail "could not make the test project"
# The Layers window open beside the others; it lists "Layer 0" with both sprites.
printf '{"layout0OpenLayers":"1",%s}' "$FPS_CAP" > "$INST/sett.json"
EYE="979 116"
LOCK="1011 116"
SPRITE="495 421"           # the white sprite at the origin
PROPERTIES=180x300+772+65  # the properties panel, dark while nothing is selected

sprite_mean() { region_mean "$1" 16x16+487+413; }
bright() { awk -v v="$1" -v t="$2" 'BEGIN { exit !(v > t) }'; }

start_editor "$INST/Projects/Ly"
wait_window
wait_started
pause 1.5
screenshot "$INST/shown.png"
bright "$(sprite_mean "$INST/shown.png")" 0.9 || fail "the sprite is not drawn at first"

# shellcheck disable=SC2086
click $EYE
screenshot "$INST/hidden.png"
cp "$INST/hidden.png" "$BUILD_DIR/e2e_layers_panel.png"
bright "$(sprite_mean "$INST/hidden.png")" 0.5 && fail "the hidden layer is still drawn"

# Undo with the main view focused (its title bar): the layer shows again.
slow_click 400 52
xdotool windowfocus --sync "$WID" 2>/dev/null; xdotool key --delay 0 ctrl+z; pause 0.5
screenshot "$INST/undone.png"
bright "$(sprite_mean "$INST/undone.png")" 0.9 || fail "Ctrl+Z did not show the layer again"

# shellcheck disable=SC2086
click $LOCK
# shellcheck disable=SC2086
slow_click $SPRITE
# shellcheck disable=SC2086
slow_click $SPRITE
screenshot "$INST/locked.png"
bright "$(region_mean "$INST/locked.png" $PROPERTIES)" 0.05 && fail "a click picked the locked layer's sprite"
# The same clicks once the layer is unlocked do select it: the check above can fail.
# shellcheck disable=SC2086
click $LOCK
# shellcheck disable=SC2086
slow_click $SPRITE
# shellcheck disable=SC2086
slow_click $SPRITE
screenshot "$INST/unlocked.png"
bright "$(region_mean "$INST/unlocked.png" $PROPERTIES)" 0.05 || fail "the unlocked sprite was not selected"

save_level "$INST/Projects/Ly.rux" 400 52 quick "before leaving"
press Escape
wait_exit 20
[ "$EXIT_CODE" -eq 0 ] || fail "exit code $EXIT_CODE"
echo "layers_panel: ok"
