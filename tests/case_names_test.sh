#!/usr/bin/env bash
# Every case of a table has a readable name in ctest: no table left to
# GoogleTest's own names for its cases, which are their places in it
# (Suite.Test/0, /1, ...). Lists each table whose cases are named so.
#   case_names_test.sh BUILD_DIR
set -euo pipefail
ctest --test-dir "$1" -N |
  sed -n 's/^ *Test *#[0-9]*: //p' |
  awk -F/ 'NF >= 3 {
      table = $0; sub("/[^/]*$", "", table)
      cases[table] = cases[table] " " $NF; count[table]++
    }
    END {
      status = 0
      for (table in cases) {
        places = ""
        for (i = 0; i < count[table]; i++) places = places " " i
        if (cases[table] == places) {
          print "case_names: the cases of " table " are named by their places" > "/dev/stderr"
          status = 1
        }
      }
      exit status
    }'
