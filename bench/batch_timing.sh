#!/usr/bin/env bash
# The cost of a complete batch run (both streams redirected, answers that need
# no error tone) against starting a process that only copies the same input:
# /bin/cat. Runs each one RUNS times in turn and prints the mean times and their
# ratio.
#
#   bench/batch_timing.sh [path/to/vornellumbrik] [RUNS]
#
# Without a path it uses the release build (building it first).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
binary="${1:-}"
runs="${2:-200}"
if [ -z "$binary" ]; then
  cmake --preset release >/dev/null
  cmake --build --preset release --target vornellumbrik >/dev/null
  binary="$here/build/release/src/vornellumbrik"
fi
answers="$here/tests/e2e/answers/two_windings_restart.txt"
unset NO87  # the hardware arithmetic, and no echo

# Mean wall time of one run in microseconds.
mean_us() {
  local start end
  start=$(date +%s%N)
  for ((i = 0; i < runs; i++)); do
    "$@" < "$answers" > /dev/null
  done
  end=$(date +%s%N)
  echo $(( (end - start) / runs / 1000 ))
}

"$binary" < "$answers" > /dev/null  # warm the caches
cat_us=$(mean_us /bin/cat)
calc_us=$(mean_us "$binary")
echo "runs: $runs"
echo "/bin/cat:      ${cat_us} us"
echo "vornellumbrik: ${calc_us} us"
awk -v a="$calc_us" -v b="$cat_us" 'BEGIN { printf "ratio: %.2f\n", a / b }'
