#!/usr/bin/env bash
# The engine demo as a user runs it: a bad command line and a level that does not load are told on
# standard error, with a non-zero exit status.
# Usage: EngineDemoTest.sh <EngineDemo program> [<data tool>...]
set -u
demo=$1
shift
tools=("$@")
program=$demo
source "$(dirname "${BASH_SOURCE[0]}")/../support/expect.sh"
expect help 0 "usage: EngineDemo" --help
expect bad-number 1 "--frames wants a whole number from 0 to 100000, not \"12x\"" --frames 12x
expect negative-number 1 "--frames wants a whole number" --frames -1
expect unknown-option 1 "unknown option \"--fast\"" --fast
expect missing-value 1 "missing value for \"--level\"" --level
expect missing-level 2 "Terrain file /nonexistent/none.map does not open" --level /nonexistent/none.map --frames 1
expect missing-level-told 2 "the level /nonexistent/none.map did not load" --level /nonexistent/none.map --frames 0
# A demo level by its bare name.
expect battle-by-name 0 "before: US unit 0 at" --level battle --units --frames 0
expect bad-seed 1 "--seed wants a whole number" --seed x
expect bad-press 1 "--press wants FRAME:KEY (an SDL key name), not \"3:NoSuchKey\"" --press 3:NoSuchKey
ZAVEX_RENDER_DEVICE=vulkan expect bad-device 1 "ZAVEX_RENDER_DEVICE=\"vulkan\" names no render device" --frames 0
# A level whose own file is damaged (2,000 random bytes written over it, ten at a time) does not load and
# says why.
root=$(cd "$(dirname "$demo")/../.." && pwd)
damaged=$(mktemp -d)
for part in map mapb mapent; do cp "$root/Data/Levels/battle.$part" "$damaged/battle.$part"; done
size=$(stat -c %s "$damaged/battle.map")
RANDOM=7
for _ in $(seq 200); do
  bytes=""
  # RANDOM is drawn in this shell only (a subshell or a pipeline's command would reseed it), so the same
  # bytes land at the same places every run.
  for _ in $(seq 10); do
    printf -v byte '\\x%02x' $((RANDOM % 256))
    bytes+=$byte
  done
  offset=$(((RANDOM * 32768 + RANDOM) % (size - 10)))
  printf "$bytes" | dd of="$damaged/battle.map" bs=1 seek=$offset conv=notrunc status=none
done
expect damaged-level 2 "the level $damaged/battle.map did not load" --level "$damaged/battle.map" --frames 0
expect damaged-level-reason 2 "is damaged" --level "$damaged/battle.map" --frames 0
rm -rf "$damaged"
# The same seed, the same fight; the fight is seen to happen.
fight() { ZAVEX_RENDER_DEVICE=recording ELN_SOUND_DRIVER=recording "$demo" --level battle --units --frames 600 --seed "$1" 2>&1 | grep "^after:"; }
first=$(fight 3)
if [ -n "$first" ] && [ "$first" = "$(fight 3)" ] && grep -q "health [1-9]*[0-9]$" <<<"$first" && grep -q "health 0$" <<<"$first"; then
  echo "ok same-seed-same-fight"
else
  echo "FAILED same-seed-same-fight:"; echo "$first"
  failed=$((failed + 1))
fi
# The data tools answer --help with their usage and write nothing.
for tool in "${tools[@]}"; do
  scratch=$(mktemp -d)
  out=$(cd "$scratch" && "$tool" --help 2>&1)
  code=$?
  if [ "$code" -ne 0 ] || ! grep -q "^usage: " <<<"$out" || [ -n "$(ls -A "$scratch")" ]; then
    echo "FAILED $(basename "$tool") --help: status $code, wrote: $(ls -A "$scratch")"; echo "$out"
    failed=$((failed + 1))
  else
    echo "ok $(basename "$tool") --help"
  fi
  rm -rf "$scratch"
done
# The ordered squad walks: every US unit stands somewhere else after 90 frames (three seconds). Seeded, so
# paths are found within the frame and the result does not hang on how busy the machine is.
out=$("$demo" --level battle --order move --frames 90 --seed 3 2>&1)
before=$(grep -c "^before: US unit" <<<"$out")
moved=$(awk '/^before: US unit/ { at[$4] = $6 $7 } /^after: US unit/ { if (at[$4] != $6 $7) n++ } END { print n + 0 }' <<<"$out")
if [ "$before" -eq 4 ] && [ "$moved" -eq 4 ]; then
  echo "ok order-move"
else
  echo "FAILED order-move: $moved of $before US units moved, output:"; grep -E "^(before|after):" <<<"$out"
  failed=$((failed + 1))
fi
exit $failed
