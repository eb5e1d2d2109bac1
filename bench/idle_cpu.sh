#!/usr/bin/env bash
# Idle CPU of the editor: an empty project open, the window focused, no input. Prints the CPU
# time all the editor's threads (the renderer's included) used over SECONDS, as a share of one
# core, and the machine's load. Needs a display: run it under xvfb-run.
# Usage: idle_cpu.sh RUX_BINARY RES_FOLDER [SECONDS]
set -euo pipefail
bin=$1
res=$2
seconds=${3:-10}
inst=$(mktemp -d /tmp/rux-idle.XXXXXX)
cp "$bin" "$inst/rux"
cp -r "$res" "$inst/Res"
mkdir -p "$inst/Projects/Idle"
pid=
cleanup() { [ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$inst"; }
trap cleanup EXIT

(cd /tmp && exec "$inst/rux" "$inst/Projects/Idle" >"$inst/stdout.log" 2>"$inst/stderr.log") &
pid=$!
for _ in $(seq 1 120); do
    grep -q "RUX started in" "$inst/stderr.log" 2>/dev/null && break
    kill -0 "$pid" 2>/dev/null || { echo "editor exited: $(tail -n 5 "$inst/stderr.log")" >&2; exit 1; }
    sleep 0.5
done
wid=$(xdotool search --name "^RUX v" | head -n 1)
xdotool windowfocus --sync "$wid" 2>/dev/null || true
sleep 3 # let the first frames and the fonts settle

ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }
hz=$(getconf CLK_TCK)
before=$(ticks)
sleep "$seconds"
after=$(ticks)
awk -v a="$after" -v b="$before" -v hz="$hz" -v s="$seconds" \
    'BEGIN { printf "idle CPU: %.1f%% of one core over %d s (%d ticks)\n", 100 * (a - b) / hz / s, s, a - b }'
echo "threads: $(ls /proc/$pid/task | wc -l); load: $(uptime | sed 's/.*load average: //')"
