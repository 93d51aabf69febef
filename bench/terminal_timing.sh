#!/usr/bin/env bash
# The program on a terminal, in a pseudo-terminal of 25 by 80 that this
# harness serves (bench/terminal_timing.cpp): from the spawn to the title on
# a terminal that answers the program's queries and on one that answers none,
# each against a C program printing the same first screen; then the time from
# a keystroke to its echo, over KEYS keys.
#
#   bench/terminal_timing.sh [path/to/vornellumbrik] [RUNS] [KEYS]
#
# Without a path it uses the release build (building it first).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
binary="${1:-}"
runs="${2:-100}"
keys="${3:-200}"
cmake --preset release >/dev/null
cmake --build --preset release --target vornellumbrik terminal_timing print_file >/dev/null
[ -n "$binary" ] || binary="$here/build/release/src/vornellumbrik"
bench="$here/build/release/bench"
unset NO87 ALSA_CONFIG_PATH ALSA_CONFIG_DIR

screen="$(mktemp)"
trap 'rm -f "$screen"' EXIT
"$bench/terminal_timing" capture "$binary" "$screen"
echo "machine: $(nproc) processors, load $(cut -d' ' -f1-3 /proc/loadavg)"
"$bench/terminal_timing" startup "$runs" "$bench/print_file" "$screen" "$binary"
"$bench/terminal_timing" echo "$keys" "$binary"
