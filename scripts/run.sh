#!/usr/bin/env bash
# Builds the calculator as a user builds it (optimised, warnings shown but
# never fatal) and runs it in this terminal with the given options.
# Installs what is missing first.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
cd "$here"
bash scripts/setup.sh >&2
cmake --preset user >/dev/null
cmake --build --preset user --target vornellumbrik >&2
exec "$here/build/user/src/vornellumbrik" "$@"
