#!/usr/bin/env bash
# The engine demo as a user runs it: a bad command line and a level that does not load are told on
# standard error, with a non-zero exit status.
# Usage: EngineDemoTest.sh <EngineDemo program>
set -u
demo=$1
failed=0
expect() { # expect <name> <wanted status> <text wanted in the output> <demo arguments...>
  local name=$1 status=$2 text=$3
  shift 3
  local out code
  out=$("$demo" "$@" 2>&1)
  code=$?
  if [ "$code" -ne "$status" ] || ! grep -qF -- "$text" <<<"$out"; then
    echo "FAILED $name: status $code (wanted $status), output:"; echo "$out" | tail -5
    failed=$((failed + 1))
  else
    echo "ok $name"
  fi
}
expect help 0 "usage: EngineDemo" --help
expect bad-number 1 "--frames wants a whole number from 0 to 100000, not \"12x\"" --frames 12x
expect negative-number 1 "--frames wants a whole number" --frames -1
expect unknown-option 1 "unknown option \"--fast\"" --fast
expect missing-value 1 "missing value for \"--level\"" --level
expect missing-level 2 "Terrain file /nonexistent/none.map does not open" --level /nonexistent/none.map --frames 1
expect missing-level-told 2 "the level /nonexistent/none.map did not load" --level /nonexistent/none.map --frames 0
exit $failed
