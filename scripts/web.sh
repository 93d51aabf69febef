#!/usr/bin/env bash
# Builds the calculator's web page (the web preset: Emscripten) and prints
# the path of the one file to open in a browser, or to put on any static
# web server. Installs what is missing first.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
cd "$here"
bash scripts/setup.sh >&2
cmake --preset web >/dev/null
cmake --build --preset web --target web_page >&2
echo "$here/build/web/src/vornellumbrik.html"
