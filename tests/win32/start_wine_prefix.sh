#!/usr/bin/env bash
# Makes the tests' wine prefix, with a server that stays for the whole test run.
#   start_wine_prefix.sh [NAME=VALUE]...
# The server wine starts by itself shuts down as soon as its last program has
# ended, and the prefix's background programs (services, the desktop) end with
# it. They hold the output of the program that started them: a wineboot run
# alone was over, for ctest, only when its server was ending, and the first
# tests then started into that end (after the prefix is first made, the server
# still writes out its whole registry there), where a program can fail at
# once. So the prefix gets a server of the tests' own first, which stays while
# programs come and go and ends by itself a few seconds after the last, and
# the prefix is made under it with its output in a log: the background
# programs stay, and the first tests find the server up.
set -euo pipefail
while [[ $# -gt 0 && $1 == *=* ]]; do
  export "${1?}"
  shift
done
mkdir -p "$WINEPREFIX"
log="$WINEPREFIX/../wine-prefix-start.log"
# A server of an earlier run, ending by itself, is waited for.
wineserver --wait
wineserver -p5 </dev/null >/dev/null 2>&1
if ! wineboot --init </dev/null >"$log" 2>&1; then
  cat "$log" >&2
  exit 1
fi
