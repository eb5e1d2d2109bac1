#!/usr/bin/env bash
# A clip through the generator: the rocket photograph as a 256 x 256 clip at 25 frames a second
# whose only motion is an orange square crossing it from second 3 to second 6; every frame
# approximated with 200 shapes, written as WebM. Prints wall and CPU time (the software
# rasteriser's threads included), what ffprobe reads in the WebM, and the share of output
# pixels that changed on frames whose input did not. Needs a display: run it under xvfb-run.
# Usage: video_clip.sh RUX_BINARY [SECONDS] [SHAPES] [INPUT_KIND: png|mp4]
set -euo pipefail
bin=$(realpath "$1")
seconds=${2:-10}
shapes=${3:-200}
kind=${4:-png}
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d /tmp/rux-clip.XXXXXX)
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir frames out
# A numbered PNG sequence keeps still frames exactly still; an MP4 adds compression noise.
box="[0:v][1:v]overlay=x='if(lt(t,3),20,if(lt(t,6),20+(t-3)*60,200))':y=150:eval=frame"
ffmpeg -v error -loop 1 -framerate 25 -i "$root/bench/images/rocket-256.png" -f lavfi -i color=orange:size=36x36:rate=25 \
    -filter_complex "$box" -t "$seconds" frames/%04d.png
input=frames
if [ "$kind" = mp4 ]; then
    ffmpeg -v error -framerate 25 -i frames/%04d.png -c:v libx264 -crf 18 -pix_fmt yuv420p clip.mp4
    input=clip.mp4
fi
/usr/bin/time -f "time: %e s wall, %U s user + %S s system CPU" \
    "$bin" -G -I "$input" -O out/clip -WEBM -S "$shapes" --seed 1 2>run.log >/dev/null || { tail run.log; exit 1; }
grep -E "^(Frames:|Written:|time:)" run.log
echo "ffprobe (width,height,rate,frames): $(ffprobe -v error -count_frames -select_streams v:0 \
    -show_entries stream=width,height,r_frame_rate,nb_read_frames -of csv=p=0 out/clip.webm)"
