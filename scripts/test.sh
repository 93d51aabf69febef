#!/usr/bin/env bash
# Builds everything and runs every test: the debug build, the sanitizer build,
# the optimised build (with the benchmarks),
# the numeric core cross-built for aarch64 and run under qemu-user, and the
# Windows program cross-built and run under wine, the fuzz targets each run on
# a fixed number of inputs, and the web page built with
# Emscripten and run under Node.js and in headless Chromium (both after the
# debug build, whose program their batch runs are compared with); then the
# Debian package, unpacked and run as a user would.
# Installs what is missing first. Exits non-zero when anything fails.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

echo "== format"
bash scripts/check_format.sh

jobs=$(nproc)
for preset in debug asan release clang fuzz aarch64 windows web; do
  echo "== $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs"
done

echo "== package"
deb=$(bash scripts/package.sh -j "$jobs")
bash tests/package/installed_package_test.sh "$deb"
