#!/usr/bin/env bash
# Checks that every C and C++ file of the project is as .clang-format lays it
# out (tables may be fenced off with "// clang-format off" and "on"). Prints
# the files that differ and exits non-zero when there are any; with --fix,
# formats them instead.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.cpp' '*.h' '*.c')
if [[ ${1:-} == --fix ]]; then
  clang-format -i "${files[@]}"
  exit 0
fi
status=0
for file in "${files[@]}"; do
  if ! clang-format --dry-run --Werror "$file" >/dev/null 2>&1; then
    echo "check_format: $file is not formatted (scripts/check_format.sh --fix)" >&2
    status=1
  fi
done
exit "$status"
