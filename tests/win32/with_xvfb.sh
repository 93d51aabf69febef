#!/usr/bin/env bash
# Runs a command on a virtual X display of its own: Xvfb on a free display
# number it picks itself (-displayfd), reachable only with this run's cookie,
# so that the command never needs (or touches) the caller's DISPLAY. The
# server is ended, by its process id, when the command has ended.
#   with_xvfb.sh COMMAND [ARGUMENT]...
set -euo pipefail

dir=$(mktemp -d "${TMPDIR:-/tmp}/vl-xvfb.XXXXXX")
server=
finish() {
  if [ -n "$server" ]; then
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
  fi
  rm -rf "$dir"
}
trap finish EXIT

# The server takes every cookie in its file whatever display it names; the
# clients' file gets the same cookie for the display the server picked.
cookie=$(mcookie)
xauth -q -f "$dir/server" add :0 . "$cookie" 2>/dev/null
mkfifo "$dir/number"
Xvfb -displayfd 3 -auth "$dir/server" -nolisten tcp -noreset -screen 0 1024x768x24 \
  3>"$dir/number" 2>"$dir/xvfb.log" &
server=$!
if ! read -r -t 30 number <"$dir/number"; then
  echo "with_xvfb: Xvfb did not start:" >&2
  cat "$dir/xvfb.log" >&2
  exit 1
fi
xauth -q -f "$dir/client" add ":$number" . "$cookie" 2>/dev/null

status=0
env -u WAYLAND_DISPLAY DISPLAY=":$number" XAUTHORITY="$dir/client" "$@" || status=$?
exit "$status"
