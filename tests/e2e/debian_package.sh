# The Debian package as a user gets it: packed from this build (lintian finds no error in it),
# unpacked into a temporary root, the installed editor started by a user whose home is a
# temporary folder. The first start opens the example from the user's data folder; a sprite is
# added and saved, the window resized; the second start comes up at that size with the saved
# level kept. Nothing is written outside the home (every file call is traced), the desktop
# entry validates and the desktop recognises a level once the MIME database of the home knows
# the package's types.
source "$(dirname "$0")/common.bash"
for tool in cpack dpkg-deb lintian strace desktop-file-validate update-mime-database xdg-mime mimetype; do
    command -v "$tool" >/dev/null || fail "$tool is missing (tools/deps.sh installs it)"
done
WORK="$INST/work"
ROOT="$WORK/root"
HOME_DIR="$WORK/home"
LAUNCH="$WORK/launch"
mkdir -p "$WORK" "$HOME_DIR" "$LAUNCH"

cpack --config "$BUILD_DIR/CPackConfig.cmake" -B "$WORK/pkg" >"$WORK/cpack.log" 2>&1 ||
    fail "cpack failed: $(tail -n 20 "$WORK/cpack.log")"
DEB=$(ls "$WORK"/pkg/rux_*.deb 2>/dev/null | head -n 1)
[ -n "$DEB" ] || fail "cpack wrote no rux_*.deb: $(tail -n 5 "$WORK/cpack.log")"
lintian --fail-on error "$DEB" >"$WORK/lintian.log" 2>&1 || fail "lintian finds errors: $(grep -v '^W:\|^I:\|^N:' "$WORK/lintian.log")"
depends=$(dpkg-deb -f "$DEB" Depends)
echo "$depends" | grep -q 'libsfml-graphics' || fail "Depends lacks the libraries of the binaries: $depends"
dpkg-deb -x "$DEB" "$ROOT"
for f in usr/bin/rux usr/bin/rux-level usr/share/rux/Res/RUX.png usr/share/rux/Res/Ex_Def.rpk \
         usr/share/rux/Res/Montserrat.ttf usr/share/applications/rux.desktop usr/share/mime/packages/rux.xml \
         usr/share/icons/hicolor/48x48/apps/rux.png usr/share/man/man1/rux.1.gz \
         usr/share/man/man1/rux-level.1.gz usr/share/doc/rux/copyright; do
    [ -e "$ROOT/$f" ] || fail "the package lacks $f"
done
snapshot() { (cd "$ROOT" && find . -printf '%p %s %T@ %m\n' | sort); }
snapshot >"$WORK/root.before"

# Only what a desktop session hands every program: the display and its key, the home, the path.
# The graphics driver finds its shader cache through the password database, which still names
# the real account's home: it is pointed into the stand-in home as it would be for a real user.
run_installed() {
    (cd "$LAUNCH" && exec env -i HOME="$HOME_DIR" DISPLAY="$DISPLAY" XAUTHORITY="${XAUTHORITY:-}" \
        PATH=/usr/bin:/bin LIBGL_ALWAYS_SOFTWARE=1 ASAN_OPTIONS=detect_leaks=0 \
        MESA_SHADER_CACHE_DIR="$HOME_DIR/.cache/mesa_shader_cache" \
        UBSAN_OPTIONS="${UBSAN_OPTIONS:-}" "$@" >>"$INST/stdout.log" 2>>"$INST/stderr.log") &
    EDITOR_PID=$!
    PIDS+=("$EDITOR_PID")
}

# The kernel's filter stops the editor only at the traced calls: without it every call of the
# renderer's threads goes through strace too, which slows the editor many times over.
echo "packed and checked in ${SECONDS} s"
run_installed strace -f -qq --seccomp-bpf -e trace=%file,chdir -o "$WORK/trace" "$ROOT/usr/bin/rux"
wait_window
wait_started
pause 1
DATA="$HOME_DIR/.local/share/rux"
[ -f "$DATA/Projects/Example.rux" ] || fail "the first start did not unpack the example: $(tail -n 5 "$INST/stderr.log")"
add_quick 500 300 0
chord ctrl s
pause 1
LEVEL_TOOL="$ROOT/usr/bin/rux-level"
"$LEVEL_TOOL" info "$DATA/Projects/Example.rux" 2>/dev/null | grep -q 'Sprite-1' ||
    fail "Ctrl+S did not save the example with its new sprite in $DATA/Projects"
xdotool windowsize --sync "$WID" 1100 700 2>/dev/null || xdotool windowsize "$WID" 1100 700
pause 1
press Escape
wait_exit 30

for f in .config/rux/sett.json .config/rux/Level_layout.ini .local/share/rux/Projects/Example.led; do
    [ -f "$HOME_DIR/$f" ] || fail "no $f in the home: $(cd "$HOME_DIR" && find . | head -n 30)"
done
[ -d "$HOME_DIR/.cache/rux/Thumbnails" ] || fail "no thumbnail cache under ~/.cache/rux"
grep -q '"resX":"1100"' "$HOME_DIR/.config/rux/sett.json" || fail "the window size was not saved: $(cat "$HOME_DIR/.config/rux/sett.json")"
[ ! -e "$HOME_DIR/.cache/rux/pdo.pdo" ] || fail "the instance file outlived the editor"
[ -z "$(ls -A "$LAUNCH")" ] || fail "the editor wrote into the folder it was started from: $(ls -A "$LAUNCH")"

# Every call that can create, change or remove a file names a place inside the home (or the
# kernel's /dev and /proc). Relative paths count from the working directory of that moment.
python3 - "$WORK/trace" "$HOME_DIR" "$LAUNCH" <<'PY' || fail "the editor wrote outside its home (above)"
import os, re, sys
trace, home, cwd = sys.argv[1], os.path.realpath(sys.argv[2]), sys.argv[3]
writing = {"mkdir", "mkdirat", "rename", "renameat", "renameat2", "unlink", "unlinkat", "rmdir", "creat",
           "symlink", "symlinkat", "link", "linkat", "truncate", "chmod", "fchmodat", "utimensat"}
bad = []
for line in open(trace):
    # A call another thread interrupts is logged "<unfinished ...>": judged as if it succeeded.
    m = re.match(r'\d+\s+(\w+)\((.*?)(?:\)\s+=\s+(-?\d+)|\s+<unfinished \.\.\.>)', line)
    if not m:
        continue
    call, args = m.group(1), m.group(2)
    result = int(m.group(3)) if m.group(3) is not None else 0
    if result < 0:
        continue
    paths = re.findall(r'"((?:[^"\\]|\\.)*)"', args)
    if call == "chdir" and paths:
        cwd = os.path.join(cwd, paths[0])
        continue
    if call in ("open", "openat"):
        if not re.search(r'O_WRONLY|O_RDWR|O_CREAT|O_TRUNC', args):
            continue
    elif call not in writing:
        continue
    for p in paths[-2:] if call.startswith("rename") else paths[-1:] if "link" in call else paths[:1]:
        full = os.path.normpath(os.path.join(cwd, p))
        if full.startswith(("/dev/", "/proc/")) or full == home or full.startswith(home + "/"):
            continue
        bad.append(line.strip())
for b in bad[:20]:
    print("outside the home:", b)
sys.exit(1 if bad else 0)
PY
snapshot >"$WORK/root.after"
diff "$WORK/root.before" "$WORK/root.after" >&2 || fail "the installed tree changed"

# The second start: the settings it saved, the example not unpacked again over the user's work.
: >"$INST/stderr.log"
run_installed "$ROOT/usr/bin/rux"
wait_window
wait_started
geometry=$(xdotool getwindowgeometry "$WID")
echo "$geometry" | grep -q 'Geometry: 1100x700' || fail "the second start did not keep the window size: $geometry"
press Escape
wait_exit 20
"$LEVEL_TOOL" info "$DATA/Projects/Example.rux" 2>/dev/null | grep -q 'Sprite-1' ||
    fail "the second start replaced the saved example"

desktop-file-validate "$ROOT/usr/share/applications/rux.desktop" || fail "desktop-file-validate rejects rux.desktop"
MIME_HOME="$HOME_DIR/.local/share/mime"
mkdir -p "$MIME_HOME/packages"
cp "$ROOT/usr/share/mime/packages/rux.xml" "$MIME_HOME/packages/"
env -i HOME="$HOME_DIR" PATH=/usr/bin:/bin update-mime-database "$MIME_HOME" >/dev/null ||
    fail "update-mime-database rejects rux.xml"
query() { env -i HOME="$HOME_DIR" PATH=/usr/bin:/bin xdg-mime query filetype "$1"; }
type=$(query "$DATA/Projects/Example.rux")
[ "$type" = "application/x-rux-level" ] || fail "xdg-mime calls a level '$type'"
cp "$ROOT/usr/share/rux/Res/Ex_Def.rpk" "$WORK/example.rpk"
type=$(query "$WORK/example.rpk")
[ "$type" = "application/x-rux-package" ] || fail "xdg-mime calls a package '$type'"
echo "debian_package: ok"
