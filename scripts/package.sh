#!/usr/bin/env bash
# Makes the Debian package: the optimised build as a user makes it (warnings
# shown, never fatal), then CPack. Installs what is missing first. Writes
# build/package/vornellumbrik_<version>_<architecture>.deb and prints its path.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh >&2
cmake --preset user >/dev/null
cmake --build --preset user "$@" >&2
rm -f build/package/vornellumbrik_*.deb
cpack --preset deb >&2
ls "$PWD"/build/package/vornellumbrik_*.deb
