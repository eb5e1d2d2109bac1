# A resting editor: with nothing moving it draws the same view and uses little CPU; a key, a
# click and a resize after a rest all take effect; a particle system keeps the view moving
# until its updating is switched off.
source "$(dirname "$0")/common.bash"
mkdir -p "$INST/Projects/Idle"
start_editor "$INST/Projects/Idle"
wait_window
wait_started
pause 1.5

# The main view's image spans about x 268..1012, y 100..712 of the 1280 x 720 window.
VIEW=600x400+300+150
shot_view() { screenshot "$INST/$1.png"; convert "$INST/$1.png" -crop "$VIEW" +repage "$INST/$1_v.png"; }
differing() { compare -metric AE "$INST/$1_v.png" "$INST/$2_v.png" null: 2>&1 | cut -d' ' -f1; }
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$EDITOR_PID/stat"; }

xdotool mousemove --window "$WID" 640 400; pause 0.3
xdotool click --window "$WID" 1; pause 1.5 # focus the view; then rest
shot_view rest1
t0=$(cpu_ticks)
pause 3
t1=$(cpu_ticks)
shot_view rest2
[ "$(differing rest1 rest2)" = 0 ] || fail "the view changed while nothing moved"
# Drawing without pause takes all the CPU it gets (1.76 cores on an idle machine); a resting
# editor draws four frames a second. Generous: sanitizer build, shared machine.
share=$(( (t1 - t0) * 100 / $(getconf CLK_TCK) / 3 ))
[ "$share" -lt 60 ] || fail "resting editor used ${share}% of a core"
echo "resting: ${share}% of a core"

# A key after the rest: F hides the grid, F shows it again.
xdotool key --window "$WID" f; pause 0.6
shot_view nogrid
[ "$(differing rest2 nogrid)" -gt 100 ] || fail "F after a rest did not hide the grid"
xdotool key --window "$WID" f; pause 0.6
shot_view grid
[ "$(differing rest2 grid)" = 0 ] || fail "F again did not bring the grid back"

# A click after a rest: a right click opens the view's menu; a left click elsewhere closes it.
pause 1
xdotool mousemove --window "$WID" 500 300; pause 0.1
xdotool click --window "$WID" 3; pause 0.6
shot_view menu
[ "$(differing grid menu)" -gt 100 ] || fail "a right click after a rest opened no menu"
xdotool mousemove --window "$WID" 900 650; pause 0.1
xdotool click --window "$WID" 1; pause 0.6

# A resize after a rest: the panels are laid out again, the right one's border on the new last
# column.
pause 1
xdotool windowsize --sync "$WID" 1100 660 2>/dev/null || xdotool windowsize "$WID" 1100 660
pause 1
screenshot "$INST/resized.png"
size=$(identify -format "%wx%h" "$INST/resized.png")
[ "$size" = 1100x660 ] || fail "window is $size after the resize"
edge=$(region_mean "$INST/resized.png" 4x300+1096+100)
awk -v m="$edge" 'BEGIN { exit !(m > 0.05) }' || fail "no panel border at the new right edge (mean $edge)"
xdotool windowsize --sync "$WID" 1280 720 2>/dev/null || xdotool windowsize "$WID" 1280 720
pause 1

# What moves keeps frames coming: a particle system spawns and moves its particles without
# any input, until H switches particle updating off.
add_quick 640 400 2
xdotool mousemove --window "$WID" 700 500; pause 1
shot_view moving1
pause 0.7
shot_view moving2
[ "$(differing moving1 moving2)" -gt 0 ] || fail "the particles did not move without input"
xdotool key --window "$WID" h; pause 1
shot_view still1
pause 0.7
shot_view still2
[ "$(differing still1 still2)" = 0 ] || fail "the view kept changing with particle updating off"

echo "idle_wake: ok"
