#!/usr/bin/env bash
# Installs the Debian packages that building and testing the calculator need,
# only those that are missing. Safe to run again; needs root (or sudo) only
# when something is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libasound2-dev alsa-utils
  libvterm-dev libmpfr-dev libgmp-dev libncurses-dev ncurses-bin
  g++-aarch64-linux-gnu qemu-user
  g++-mingw-w64-x86-64-posix wine wine64
  clang libclang-rt-14-dev clang-format
  groff-base man-db dpkg-dev file desktop-file-utils locales
  libsdl2-dev libx11-dev zlib1g-dev console-setup-linux
  xvfb x11-xkb-utils xdotool imagemagick libpng-dev libx11-dev libxtst-dev xauth
  emscripten chromium
)

# npm for the page tests' driver: Debian's, unless the machine's Node.js
# brings its own.
command -v npm >/dev/null || packages+=(npm)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The page's tests drive Debian's chromium through playwright-core, pinned by
# the lock file beside them (no browser of its own is downloaded).
web_tests=tests/web
if [ ! -f "$web_tests/node_modules/.package-lock.json" ] ||
  [ "$web_tests/package-lock.json" -nt "$web_tests/node_modules/.package-lock.json" ]; then
  echo "setup: installing the page tests' driver (npm ci)"
  (cd "$web_tests" && npm ci --no-audit --no-fund --loglevel=error)
fi
