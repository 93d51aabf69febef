#!/usr/bin/env bash
# Builds the calculator (release) and runs it in this terminal.
# Installs what is missing first.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
cd "$here"
bash scripts/setup.sh >&2
cmake --preset release >/dev/null
cmake --build --preset release --target vornellumbrik >&2
exec "$here/build/release/src/vornellumbrik" "$@"
