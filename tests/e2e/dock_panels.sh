# Panels that dock, through the real window with the button held over several frames: the
# border between the Scene and the main view dragged 120 px widens the one and narrows the other
# by 120 px; the Properties panel dropped on the Scene panel's centre becomes its tab and its
# room goes to the main view; the Files panel let go over no target floats and docks again on
# the right edge's target. At every step the open panels tile the area below the menu bar, and
# after a restart the layout is as it was left.
source "$(dirname "$0")/common.bash"
CHECK="$(dirname "$0")/tools/dock_check.py"
LAYOUT="$INST/Level_layout.ini"

# expect_places FILE "ID X Y W H"...: the layout's places tile the window and include these.
expect_places() {
    local file=$1 places; shift
    places=$(python3 "$CHECK" "$file" 1280 720 "###History") || fail "the panels do not tile: $places"
    for want in "$@"; do
        grep -qx "$want" <<<"$places" || fail "expected \"$want\" in: $(tr '\n' ';' <<<"$places")"
    done
}

start_with_example
# The border between the Scene and the main view, 120 px to the right.
drag 1 260 300 380 300
save_level "$INST/Projects/Ex.rux" 700 400 quick "after the border moved"
press Escape
wait_exit 20
expect_places "$LAYOUT" "###Scene 0 40 380 340" "###Files 0 380 380 340" "###Main 380 40 640 680" \
    "###Properties 1020 40 260 680"

start_editor "$INST/Projects/Ex"
wait_window
wait_started
pause 1.5
# The Properties panel by its title onto the Scene panel's centre target.
drag 1 1100 52 190 210
# The Files panel by its title over the main view, on none of its targets: it floats.
drag 1 100 392 600 600
screenshot "$INST/docked.png"
cp "$INST/docked.png" "$BUILD_DIR/e2e_dock_panels.png"
# Floating, it docks again on the target at the window's right edge.
drag 1 620 600 1256 380
save_level "$INST/Projects/Ex.rux" 700 400 quick "after docking"
press Escape
wait_exit 20
# The right edge's target gives a quarter of the width; the rest keep their shares of what is left.
expect_places "$LAYOUT" "###Scene 0 40 285 680" "###Properties 0 40 285 680" "###Main 285 40 675 680" \
    "###Files 960 40 320 680"
grep -q '^Tabs=1,###Scene,###Properties$' "$LAYOUT" || fail "Properties is not the Scene panel's tab: $(cat "$LAYOUT")"
cp "$LAYOUT" "$INST/left.ini"

# After a restart the layout is as it was left.
start_editor "$INST/Projects/Ex"
wait_window
wait_started
pause 1.5
screenshot "$INST/again.png"
press Escape
wait_exit 20
diff <(sed -n '/^\[Dock\]/,$p' "$INST/left.ini") <(sed -n '/^\[Dock\]/,$p' "$LAYOUT") || fail "the dock changed over a restart"
expect_places "$LAYOUT" "###Scene 0 40 285 680" "###Main 285 40 675 680" "###Files 960 40 320 680"
echo "dock_panels: ok"
