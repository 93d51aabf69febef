#!/usr/bin/env bash
# Checks the manual page: groff and man format it without a single warning,
# and it describes every option the program's --help lists.
# Usage: manual_page_test.sh PAGE BINARY
set -euo pipefail
page=$1
binary=$2
export LC_ALL=C.UTF-8 MANWIDTH=80
fail() { echo "manual page: $*" >&2; exit 1; }
command -v groff >/dev/null && command -v man >/dev/null ||
  fail "groff and man are needed (scripts/setup.sh installs them)"

warnings=$(groff -k -ww -z -man -Tutf8 "$page" 2>&1) || fail "groff failed: $warnings"
[ -z "$warnings" ] || fail "groff warns: $warnings"
warnings=$(man --warnings -l "$page" 2>&1 >/dev/null) || fail "man -l failed: $warnings"
[ -z "$warnings" ] || fail "man warns: $warnings"

options=$("$binary" --help | grep -o -- ' --[a-z][a-z-]*' | sort -u)
[ -n "$options" ] || fail "no options in --help"
for option in $options; do
  grep -qF -- "\\-\\-${option#--}" "$page" || fail "$option is not in the page"
done
