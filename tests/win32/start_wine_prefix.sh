#!/usr/bin/env bash
# Makes the tests' wine prefix, and returns once the server that made it has
# ended.
#   start_wine_prefix.sh [NAME=VALUE]...
# The server wine starts by itself shuts down as soon as its last program has
# ended, and the prefix's background programs (services, the desktop), which
# hold the output of the program that started them, end with it. A wineboot
# run alone was therefore over, for ctest, while its server was still ending
# (after the prefix is first made, writing out the whole registry), and the
# first tests started into that end, where a program can fail at once. Waited
# for to its end, the server is gone, and the first test starts one afresh.
set -euo pipefail
while [[ $# -gt 0 && $1 == *=* ]]; do
  export "${1?}"
  shift
done
wineboot --init
wineserver --wait
