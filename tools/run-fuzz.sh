#!/usr/bin/env bash
# Runs every fuzz target for FUZZ_SECONDS over its corpus (fuzz/corpus/NAME, copied so the
# committed corpus never changes), one target per core at a time: each libFuzzer run is
# single-threaded. Prints one line per target and a closing count.
set -uo pipefail
fuzz=$1
root=$(cd "$(dirname "$0")/.." && pwd)
export FUZZ_SECONDS=${FUZZ_SECONDS:-10} FUZZ_ROOT=$root
export ASAN_OPTIONS=detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

run_one() {
  local bin=$1 name work
  name=$(basename "$bin"); name=${name#fuzz_}
  work=$(mktemp -d)
  [ -d "$FUZZ_ROOT/fuzz/corpus/$name" ] && cp -r "$FUZZ_ROOT/fuzz/corpus/$name/." "$work/"
  if "$bin" -max_total_time="$FUZZ_SECONDS" -timeout=10 -rss_limit_mb=2048 -print_final_stats=0 \
      -artifact_prefix="$work/" "$work" >"$work.log" 2>&1; then
    echo "fuzz $name: ok"
  else
    # One block per failure, so parallel runs do not interleave their logs.
    { echo "fuzz $name: FAILED (log follows)"; tail -n 60 "$work.log"; } | cat
  fi
  rm -rf "$work" "$work.log"
}
export -f run_one

shopt -s nullglob
bins=()
for bin in "$fuzz"/fuzz/fuzz_*; do [ -x "$bin" ] && bins+=("$bin"); done
out=$(printf '%s\n' "${bins[@]}" | xargs -r -P "$(nproc)" -I{} bash -c 'run_one "$1"' _ {})
echo "$out"
passed=$(grep -c ': ok$' <<<"$out")
failed=$(grep -c ': FAILED' <<<"$out")
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ] && [ "$passed" -eq "${#bins[@]}" ]
