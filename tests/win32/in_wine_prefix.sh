#!/usr/bin/env bash
# Runs a Windows program under wine and waits until the wine server of its
# prefix has ended too (it outlives the program by a few seconds, and with it
# the console windows and the desktop it started).
#   in_wine_prefix.sh [NAME=VALUE]... PROGRAM [ARGUMENT]...
set -euo pipefail
while [[ $# -gt 0 && $1 == *=* ]]; do
  export "${1?}"
  shift
done
status=0
wine "$@" || status=$?
wineserver --wait || true
exit "$status"
