#!/usr/bin/env bash
# The Windows program with both standard streams redirected writes the same
# bytes and ends with the same status as the POSIX build on every answers
# file, in both character sets, with CR LF line ends, from a pipe, and with
# NO87 set; a full disk ends it as it ends the POSIX build; and it refuses
# the window, which is the POSIX build's, and leaves it out of its help.
#   batch_transcripts_test.sh POSIX_PROGRAM WINDOWS_PROGRAM ANSWERS_DIR [WINE_ENV]...
set -euo pipefail

posix=$1
windows=$2
answers=$3
shift 3
wine_env=("$@")

if [ ! -x "$posix" ]; then
  echo "no POSIX build at $posix to compare with (build the debug preset first)" >&2
  exit 77
fi

dir=$(mktemp -d "${TMPDIR:-/tmp}/vl-batch.XXXXXX")
trap 'rm -rf "$dir"' EXIT

failures=0
# run_both NAME ANSWERS_FILE file|pipe [NAME=VALUE]... -- [OPTION]...
run_both() {
  local name=$1 input=$2 how=$3
  shift 3
  local environment=()
  while [ "$1" != "--" ]; do
    environment+=("$1")
    shift
  done
  shift
  local posix_status=0 windows_status=0
  env -u NO87 "${environment[@]}" timeout 60 "$posix" "$@" <"$input" >"$dir/posix" 2>/dev/null ||
    posix_status=$?
  if [ "$how" = pipe ]; then
    cat "$input" | env -u NO87 "${wine_env[@]}" "${environment[@]}" timeout 60 wine "$windows" \
      "$@" >"$dir/windows" 2>/dev/null || windows_status=$?
  else
    env -u NO87 "${wine_env[@]}" "${environment[@]}" timeout 60 wine "$windows" "$@" <"$input" \
      >"$dir/windows" 2>/dev/null || windows_status=$?
  fi
  if ! cmp -s "$dir/posix" "$dir/windows"; then
    echo "FAILED $name: the output differs" >&2
    diff <(od -c "$dir/posix") <(od -c "$dir/windows") | head -20 >&2 || true
    failures=$((failures + 1))
  elif [ "$posix_status" != "$windows_status" ]; then
    echo "FAILED $name: exit status $windows_status, the POSIX build's $posix_status" >&2
    failures=$((failures + 1))
  else
    echo "ok $name (status $posix_status, $(wc -c <"$dir/posix") bytes)"
  fi
}

for input in "$answers"/*.txt; do
  name=$(basename "$input" .txt)
  run_both "$name" "$input" file --
  run_both "$name, utf-8" "$input" file -- --charset utf-8
done
# Each file once more with the other line ends: LF only, and CR LF.
for input in "$answers"/*.txt; do
  name=$(basename "$input" .txt)
  tr -d '\r' <"$input" >"$dir/$name-lf.txt"
  run_both "$name, LF line ends" "$dir/$name-lf.txt" file --
  sed 's/\r*$/\r/' "$dir/$name-lf.txt" >"$dir/$name-crlf.txt"
  run_both "$name, CR LF line ends" "$dir/$name-crlf.txt" file --
done
run_both "one_winding_bad_answers, from a pipe" "$dir/one_winding_bad_answers-crlf.txt" pipe --
run_both "input_ends_early, from a pipe" "$answers/input_ends_early.txt" pipe --
run_both "NO87 echoed" "$answers/one_winding_weak_core_continue.txt" file "NO87=  software" --
run_both "NO87 empty" "$answers/one_winding_weak_core_continue.txt" file "NO87=" --

# A full disk is no reader that went away: both builds say so on standard
# error, in the same words but for the system's own, and end with the same
# status of their own (74).
full_said() {
  tr -d '\r' <"$1" | sed -n 's/^vornellumbrik: write error on standard output: \(.*\); the output is incomplete$/\1/p'
}
posix_status=0 windows_status=0
env -u NO87 timeout 60 "$posix" <"$answers/one_winding_weak_core_continue.txt" >/dev/full \
  2>"$dir/posix-errors" || posix_status=$?
env -u NO87 "${wine_env[@]}" timeout 60 wine "$windows" \
  <"$answers/one_winding_weak_core_continue.txt" >/dev/full 2>"$dir/windows-errors" ||
  windows_status=$?
if [ "$windows_status" != "$posix_status" ] || [ -z "$(full_said "$dir/posix-errors")" ] ||
  [ -z "$(full_said "$dir/windows-errors")" ]; then
  echo "FAILED a full disk: status $windows_status, the POSIX build's $posix_status; said:" >&2
  tr -d '\r' <"$dir/windows-errors" | grep '^vornellumbrik: ' >&2 || true
  failures=$((failures + 1))
else
  echo "ok a full disk (status $windows_status: $(full_said "$dir/windows-errors"))"
fi

# The window is the POSIX build's: asked for here, it is refused in one line
# with the command line's status, before anything is written.
window_status=0
env "${wine_env[@]}" timeout 60 wine "$windows" --window </dev/null >"$dir/windows" \
  2>"$dir/windows-errors" || window_status=$?
window_said=$(tr -d '\r' <"$dir/windows-errors" | grep '^vornellumbrik: ' || true)
if [ "$window_status" != 2 ] || [ -s "$dir/windows" ] ||
  [ "$window_said" != "vornellumbrik: this build has no window of its own; it runs in the console" ]; then
  echo "FAILED --window: status $window_status, said '$window_said'" >&2
  failures=$((failures + 1))
else
  echo "ok --window refused (status 2)"
fi

# The help is the console's own: no window, no desktop, no Alt+Enter, no
# manual page, all of which are the POSIX build's.
help_status=0
env "${wine_env[@]}" timeout 60 wine "$windows" --help >"$dir/help" 2>/dev/null || help_status=$?
offered=$(tr -d '\r' <"$dir/help" | grep -o -e '--window' -e 'desktop' -e 'Alt+Enter' -e 'man ' |
  sort -u | tr '\n' ' ' || true)
if [ "$help_status" != 0 ] || ! grep -q -- '--charset=NAME' "$dir/help" || [ -n "$offered" ]; then
  echo "FAILED --help: status $help_status, offers: $offered" >&2
  failures=$((failures + 1))
else
  echo "ok --help is the console's"
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures batch runs differ" >&2
  exit 1
fi
