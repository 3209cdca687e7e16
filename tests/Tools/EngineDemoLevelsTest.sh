#!/usr/bin/env bash
# Every bundled level as a user runs it: a few hundred frames to exit status 0 with nothing on standard
# error (no missing or damaged file, no failing script, no message at all), on the given device.
# Usage: EngineDemoLevelsTest.sh <EngineDemo program> <recording|opengl> [frames]
# Exit status 77 (skipped) when OpenGL is asked for and no OpenGL window can be made.
set -u
demo=$1
device=$2
frames=${3:-300}
export ZAVEX_RENDER_DEVICE=$device ELN_SOUND_DRIVER=loopback
[ "$device" = opengl ] && export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen}
# The device the summary must name (over SDL's offscreen driver it says that no window shows).
wanted="recording (headless)"
[ "$device" = opengl ] && wanted="OpenGL"
[ "$device" = opengl ] && [ "$SDL_VIDEODRIVER" = offscreen ] && wanted="OpenGL (SDL video driver offscreen: drawn off screen"
root=$(cd "$(dirname "$demo")/../.." && pwd)
failed=0
# outpost.map lies in the zip archive Data/Levels/outpost.zfa: named bare, it is found through the level
# search path.
for level in main afghan/afgan0103 afghan/afgan0203 afghan/afgan0304 squads battle vehicles outpost.map; do
  err=$(mktemp)
  file=$root/Data/Levels/$level.map
  [ "$level" = outpost.map ] && file=$level
  out=$("$demo" --level "$file" --frames "$frames" --seed 5 2>"$err")
  code=$?
  if [ "$device" = opengl ] && grep -q "no OpenGL window" "$err"; then
    echo "skipped: $(cat "$err")"
    rm -f "$err"
    exit 77
  fi
  if [ "$code" -ne 0 ] || [ -s "$err" ] || ! grep -qF "render device: $wanted" <<<"$out" ||
     ! grep -q "^frames: $frames drawn of $frames" <<<"$out"; then
    echo "FAILED $level on $device: status $code, standard error:"; cat "$err"
    echo "standard output:"; echo "$out" | tail -6
    failed=$((failed + 1))
  else
    echo "ok $level on $device ($(grep '^draw calls' <<<"$out"))"
  fi
  rm -f "$err"
done
# In the window, Esc and q end the demo: the key goes through SDL's event queue as a person's press would,
# and the run stops at once with exit status 0 (the frame limit bounds a run that misses it).
if [ "$device" = opengl ]; then
  for key in Escape Q; do
    err=$(mktemp)
    out=$("$demo" --level main --frames 300 --press "3:$key" 2>"$err")
    code=$?
    if [ "$code" -ne 0 ] || [ -s "$err" ] || ! grep -qE "^frames: [0-9] drawn of 300 \(a quit key ended the run\)" <<<"$out"; then
      echo "FAILED $key ends the demo: status $code, standard error:"; cat "$err"
      echo "standard output:"; echo "$out" | tail -4
      failed=$((failed + 1))
    else
      echo "ok $key ends the demo ($(grep '^frames' <<<"$out"))"
    fi
    rm -f "$err"
  done
  # In play mode Q is a camera key (it spins the camera) and only Esc ends the demo.
  for case in "Escape:[0-9] drawn of 60 \\(a quit key ended the run\\)" "Q:60 drawn of 60$"; do
    key=${case%%:*}
    out=$("$demo" --level battle --play --frames 60 --press "3:$key" 2>/dev/null)
    if ! grep -qE "^frames: ${case#*:}" <<<"$out"; then
      echo "FAILED $key in play mode: $(grep '^frames' <<<"$out")"
      failed=$((failed + 1))
    else
      echo "ok $key in play mode ($(grep '^frames' <<<"$out"))"
    fi
  done
fi
exit $failed
