#!/usr/bin/env bash
# Checks a built Debian package as a new user meets it: its control fields,
# its files, and the installed program itself, unpacked into a folder beside
# the package (dpkg-deb -x, which leaves the machine's own packages alone).
# Usage: installed_package_test.sh PACKAGE.deb
set -euo pipefail
deb=$(realpath "$1")
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
root="$(dirname "$deb")/installed"
fail() { echo "installed package: $*" >&2; exit 1; }

# The control fields: the version of the project, a maintainer, a
# description, and dependencies computed from the binaries (SDL2 for the
# window program), with ALSA's library (loaded when a tone plays) besides.
version=$(dpkg-deb -f "$deb" Version)
[ "$version" = "$(sed -n 's/^project(vornellumbrik VERSION \([0-9.]*\).*/\1/p' "$source_dir/CMakeLists.txt")" ] ||
  fail "version '$version' is not the project's"
[ "$(basename "$deb")" = "vornellumbrik_${version}_$(dpkg --print-architecture).deb" ] ||
  fail "file name $(basename "$deb")"
dpkg-deb -f "$deb" Maintainer | grep -q 'the Vornellumbrik authors' || fail "no maintainer"
[ "$(dpkg-deb -f "$deb" Description | wc -l)" -gt 2 ] || fail "no long description"
depends=$(dpkg-deb -f "$deb" Depends)
for library in libasound2 libc6 libsdl2; do
  grep -q "$library" <<<"$depends" || fail "Depends '$depends' lacks $library"
done

rm -rf "$root"
dpkg-deb -x "$deb" "$root"
doc=usr/share/doc/vornellumbrik
desktop=usr/share/applications/vornellumbrik.desktop
for file in usr/bin/vornellumbrik usr/bin/vornellumbrik-window usr/share/man/man1/vornellumbrik.1.gz $doc/README.md \
  $doc/LICENSE $doc/NOTICE $doc/copyright $doc/changelog.gz $desktop \
  usr/share/icons/hicolor/scalable/apps/vornellumbrik.svg; do
  [ -f "$root/$file" ] || fail "$file is not in the package"
done
# The desktop's entry is valid and starts the window.
problems=$(desktop-file-validate "$root/$desktop" 2>&1) || fail "the desktop entry: $problems"
grep -qx 'Exec=vornellumbrik --window' "$root/$desktop" || fail "the desktop entry does not start the window"
grep -qx 'Icon=vornellumbrik' "$root/$desktop" || fail "the desktop entry has not the icon"
[ "$(zcat "$root/$doc/changelog.gz" | dpkg-parsechangelog -l - -S Version)" = "$version" ] ||
  fail "the changelog's latest entry is not $version"
# Every picture the installed README shows is where its link finds it.
pictures=$(sed -n 's/.*!\[[^]]*\](\([^)]*\)).*/\1/p' "$root/$doc/README.md")
[ -n "$pictures" ] || fail "the README shows no picture"
for picture in $pictures; do
  [ -f "$root/$doc/$picture" ] || fail "the README's picture $picture is not in the package"
done
binary="$root/usr/bin/vornellumbrik"

# Linked as a start wants it: the C++ runtime built in, and the C library the
# only shared library loaded (besides the dynamic linker itself, whose
# functions the built-in runtime calls).
needed=$(readelf -d "$binary" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' |
  grep -v -e '^libc\.so\.6$' -e '^ld-linux' || true)
[ -z "$needed" ] || fail "the program needs the shared libraries" $needed
# The window program beside it, which a window run is handed to, is the one
# that loads SDL2.
readelf -d "$root/usr/bin/vornellumbrik-window" | grep -q 'NEEDED.*\[libSDL2' ||
  fail "the window program does not load SDL2"

# The worked example with redirected streams, in both character sets: the
# golden transcript (UTF-8, LF: the golden screen's rows, the closing answer
# after the last), and the same in code page 866 with CR LF, as the original
# program wrote it.
answers="$source_dir/tests/e2e/answers/one_winding_weak_core_continue.txt"
transcript="$root/expected-utf-8.txt"
awk '/^answer [|].*[|]$/ { answer = substr($0, 9, length($0) - 9) }
  /^row [0-9A-F][0-9A-F] [|].*[|]$/ { rows[++n] = substr($0, 9, length($0) - 9) }
  END { for (i = 1; i <= n; ++i) print rows[i] (i == n ? answer : "") }' \
  "$source_dir/tests/golden/worked_example.txt" >"$transcript"
[ -s "$transcript" ] || fail "no golden transcript"
env -u NO87 timeout 60 "$binary" --charset utf-8 <"$answers" >"$root/utf-8.txt" ||
  fail "the UTF-8 run ended with status $?"
cmp "$root/utf-8.txt" "$transcript" || fail "the UTF-8 transcript differs"
sed 's/$/\r/' "$transcript" | iconv -f UTF-8 -t CP866 >"$root/expected-cp866.txt"
env -u NO87 timeout 60 "$binary" <"$answers" >"$root/cp866.txt" ||
  fail "the code page 866 run ended with status $?"
cmp "$root/cp866.txt" "$root/expected-cp866.txt" || fail "the code page 866 transcript differs"

"$binary" --help | grep -q '^Usage: vornellumbrik ' || fail "--help"
[ "$("$binary" --version | head -n 1)" = "vornellumbrik $version" ] || fail "--version"

# The installed manual page: shown by man, with no warning, and found by
# its name where the package puts it.
export LC_ALL=C.UTF-8 MANWIDTH=80
page="$root/usr/share/man/man1/vornellumbrik.1.gz"
warnings=$(man --warnings -l "$page" 2>&1 >"$root/manual.txt") || fail "man -l failed: $warnings"
[ -z "$warnings" ] || fail "man warns: $warnings"
grep -q '^NAME' "$root/manual.txt" && grep -q "vornellumbrik $version" "$root/manual.txt" ||
  fail "the manual page does not show"
MANPATH="$root/usr/share/man" man vornellumbrik | cmp -s - "$root/manual.txt" ||
  fail "man vornellumbrik does not find the page"

echo "installed package: $(basename "$deb") passes"
