#!/usr/bin/env bash
# Runs every test: the unit tests under one Xvfb display and the end-to-end scripts each on an
# X server of its own (ctest), then each fuzz target briefly over its corpus.
# Usage: run-tests.sh BUILD_DIR FUZZ_BUILD_DIR
set -uo pipefail
build=$1
fuzz=$2
root=$(cd "$(dirname "$0")/.." && pwd)

# Mesa and X11 keep a few allocations alive until exit; those are not ours.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export LSAN_OPTIONS=suppressions=$root/tools/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export LIBGL_ALWAYS_SOFTWARE=1

# Many tests wait on the X server or on an editor's frames more than they compute, so twice as
# many run as there are cores; an end-to-end script counts as two.
jobs=$(( $(nproc) * 2 ))
ctest_run() {
  # -noreset: by default Xvfb resets when its last client leaves, refusing connections
  # meanwhile, which races with the next test starting.
  xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" \
    ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 600 "$@"
}

status=0
if ! ctest_run; then
  # A test that fails is run once more on its own, so what the machine did (a test cannot
  # control a stalled X server) is told apart from a fault; either way it is named at the end.
  failed_log=$build/Testing/Temporary/LastTestsFailed.log
  first=$(sed 's/^[0-9]*://' "$failed_log" 2>/dev/null)
  again=
  if ! ctest_run --rerun-failed; then
    status=1
    again=$(sed 's/^[0-9]*://' "$failed_log" 2>/dev/null)
  fi
  flaky=$(comm -23 <(sort <<<"$first") <(sort <<<"$again") | sed '/^$/d')
fi

FUZZ_SECONDS=${FUZZ_SECONDS:-6} bash "$root/tools/run-fuzz.sh" "$fuzz" || status=1

if [ -n "${flaky:-}" ]; then
  echo
  echo "These tests failed once and passed when run again; find out why:"
  sed 's/^/  /' <<<"$flaky"
fi
exit $status
