#!/usr/bin/env bash
# Time and peak memory of `rux-level render` for one tile map of 32-pixel tiles, 64 x 64 to
# 4096 x 4096 (the largest a level holds), through a 1280 x 720 view of its corner, of its
# middle, and zoomed out to the whole map. Reading the level (and its 32 MB of tiles at the
# largest size) is included.
#
#   bash bench/tilemap_render.sh [build/release]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-build/release}"
tool="$(cd "$build" && pwd)/rux-level"
[[ -x "$tool" ]] || { echo "no $tool: cmake --build $build --target rux-level" >&2; exit 1; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

echo "load: $(uptime)"
printf '%-11s %-7s %9s %9s %10s\n' map view seconds "CPU s" "peak MB"
for size in 64 1024 4096; do
    for view in corner middle whole; do
        if [[ $view == corner ]]; then center=(640 360); else center=($((size * 16)) $((size * 16))); fi
        dir="$work/$size-$view"
        python3 "$here/make_tilemap_level.py" "$dir" "$size" "${center[@]}"
        report="$dir/time.txt"
        xvfb-run -a -s "-screen 0 1280x720x24 -noreset" env LIBGL_ALWAYS_SOFTWARE=1 \
            /usr/bin/time -v -o "$report" "$tool" render "$dir/map.rux" "$dir/out.png" \
            $([[ $view == whole ]] && echo --camera Whole) >/dev/null
        seconds=$(awk -F': ' '/Elapsed \(wall clock\)/ {n = split($2, t, ":"); s = 0; for (i = 1; i <= n; ++i) s = s * 60 + t[i]; print s}' "$report")
        cpu=$(awk -F': ' '/User time|System time/ {s += $2} END {print s}' "$report")
        kb=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$report")
        printf '%-11s %-7s %9.2f %9.2f %10.0f\n' "${size}x$size" "$view" "$seconds" "$cpu" "$((kb / 1024))"
    done
done
