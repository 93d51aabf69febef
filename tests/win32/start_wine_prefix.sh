#!/usr/bin/env bash
# Makes the tests' wine prefix, and returns once the server that made it has
# ended; with --keep-server, then starts the server that the tests share.
#   start_wine_prefix.sh [NAME=VALUE]... [--keep-server]
# The server wine starts by itself shuts down as soon as its last program has
# ended, and the prefix's background programs (services, the desktop), which
# hold the output of the program that started them, end with it. A wineboot
# run alone was therefore over, for ctest, while its server was still ending
# (after the prefix is first made, writing out the whole registry), and the
# first tests started into that end, where a program can fail at once. Waited
# for to its end, the server is gone, and the first test starts one afresh.
# The same end came between two tests, whenever for a moment no test ran
# under wine (each case is a program of its own): a program then failed at
# once with no output. So the tests share one server, kept while they run
# (and for two minutes after its last program, should the run be cut short
# before the fixture's cleanup ends it).
set -euo pipefail
while [[ $# -gt 0 && $1 == *=* ]]; do
  export "${1?}"
  shift
done
wineboot --init
wineserver --wait
if [[ ${1:-} == --keep-server ]]; then
  wineserver -p120 </dev/null >/dev/null 2>&1
fi
