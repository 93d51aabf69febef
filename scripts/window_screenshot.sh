#!/usr/bin/env bash
# Makes the README's picture of the worked example in the window: the user's
# build of the calculator on a virtual X display of its own (Xvfb), the
# answers typed as real keys (xdotool), the window's pixels taken (ImageMagick)
# when the blinking prompt of the title is in its shown phase.
#
#   scripts/window_screenshot.sh [OUTPUT.png]
#
# Writes docs/images/worked-example-window.png unless told otherwise.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
output="${1:-$here/docs/images/worked-example-window.png}"
cd "$here"
bash scripts/setup.sh >&2
cmake --preset user >/dev/null
cmake --build --preset user --target vornellumbrik >&2
binary="$here/build/user/src/vornellumbrik"

work=$(mktemp -d)
server=""
program=""
finish() {
  [ -n "$program" ] && kill "$program" 2>/dev/null || true
  [ -n "$server" ] && kill "$server" 2>/dev/null || true
  rm -rf "$work"
}
trap finish EXIT

# A display of our own, which only the holders of its cookie may use: an X
# authority entry for any display of this host (family "wild"), a random
# MIT-MAGIC-COOKIE-1.
export XAUTHORITY="$work/authority"
{
  printf '\377\377\000\000\000\000\000\022MIT-MAGIC-COOKIE-1\000\020'
  head -c 16 /dev/urandom
} >"$XAUTHORITY"
chmod 600 "$XAUTHORITY"
exec 3>"$work/display"
Xvfb -displayfd 3 -auth "$XAUTHORITY" -nolisten tcp -noreset -screen 0 1280x1024x24 \
  2>"$work/xvfb.log" &
server=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"
setxkbmap -layout us

SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy DBUS_SESSION_BUS_ADDRESS=disabled: \
  "$binary" --window </dev/null >/dev/null 2>"$work/program.log" &
program=$!
window=$(xdotool search --sync --onlyvisible --name '^Vornellumbrik$')
xdotool windowfocus --sync "$window"
for answer in "" 1 220 12 1 4 50 1; do
  [ -n "$answer" ] && xdotool type --delay 30 "$answer"
  xdotool key --delay 30 Return
done

# The title's prompt and the cursor blink: the first letter of the prompt
# (row 3, column 27) and the cursor's underline (row 19, column 38) both lit.
lit() { convert "$work/shot.png" -crop "$1" -format '%[fx:maxima]' info:; }
mkdir -p "$(dirname "$output")"
for _ in $(seq 100); do
  sleep 0.05
  import -silent -window "$window" "png:$work/shot.png"
  [ "$(lit 9x14+234+32)" != "0" ] && [ "$(lit 9x2+333+302)" != "0" ] && break
done
convert "$work/shot.png" -strip "png:$output"
echo "$output"
