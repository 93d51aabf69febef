#!/usr/bin/env bash
# The cost of a complete batch run (both streams redirected, answers that need
# no error tone) against /bin/cat copying the same input, and against a C
# program that prints the run's whole output: each RUNS times, interleaved,
# with the median wall time from the spawn to the end, its ratio to cat, and
# the peak memory of each. The run uses the machine's own sound configuration:
# a variable that points ALSA elsewhere is removed first.
#
#   bench/batch_timing.sh [path/to/vornellumbrik] [RUNS]
#
# Without a path it uses the release build (building it first).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
binary="${1:-}"
runs="${2:-300}"
cmake --preset release >/dev/null
cmake --build --preset release --target vornellumbrik process_timing print_file >/dev/null
[ -n "$binary" ] || binary="$here/build/release/src/vornellumbrik"
bench="$here/build/release/bench"
answers="$here/tests/e2e/answers/two_windings_restart.txt"
unset NO87 ALSA_CONFIG_PATH ALSA_CONFIG_DIR  # the x87 arithmetic, no echo, the machine's ALSA

output="$(mktemp)"
trap 'rm -f "$output"' EXIT
"$binary" <"$answers" >"$output"
echo "machine: $(nproc) processors, load $(cut -d' ' -f1-3 /proc/loadavg)"
"$bench/process_timing" "$runs" "$answers" cat=/bin/cat ';' vornellumbrik="$binary" ';' \
  C="$bench/print_file" "$output"
