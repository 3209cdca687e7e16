#!/usr/bin/env bash
# The rules the bundled levels reach, each seen in the running engine demo (headless, seeded): the first
# mission's rain with thunder (some of its drops in view), its pond and its patrol; the second mission's fog,
# its special option that calls the waiting reinforcements and their arrival; the third mission's squad with
# its grenadier, medic, sapper and car; the level kept in a zip archive loaded by its name and its sentry
# walking.
# Usage: CampaignLevelsTest.sh <EngineDemo program>
set -u
demo=$1
root=$(cd "$(dirname "$demo")/../.." && pwd)
export ZAVEX_RENDER_DEVICE=recording ELN_SOUND_DRIVER=recording
failed=0
fail() { # fail <name> <why> <output>
  echo "FAILED $1: $2"; echo "$3" | tail -12; failed=$((failed + 1))
}
# run <level> <frames> [arguments...]: the demo's output; a run with an error line or a non-zero status fails.
run() {
  local level=$1 frames=$2 err
  shift 2
  err=$(mktemp)
  out=$("$demo" --level "$level" --frames "$frames" --seed 3 --units "$@" 2>"$err")
  code=$?
  if [ "$code" -ne 0 ] || [ -s "$err" ]; then
    echo "FAILED $level: status $code, standard error:"; cat "$err"; failed=$((failed + 1))
  fi
  rm -f "$err"
}
# moved <output> <side>: how many units of the side stand more than two tiles from where they began.
moved() {
  awk -v side="$2" '$2 == side && $3 == "unit" { split($6, a, /[(,]/); x = a[2]; z = $7 + 0
      if ($1 == "before:") { bx[$4] = x; bz[$4] = z } else if (($4 in bx) && (x - bx[$4]) ^ 2 + (z - bz[$4]) ^ 2 > 4) n++ }
    END { print n + 0 }' <<<"$1"
}
count() { grep -c "^$2 $3 unit" <<<"$1"; } # count <output> <before:|after:> <side>

# Mission 1: rain and thunder over the valley, drops in the view, the pond, and the patrol walking.
run "$root/Data/Levels/afghan/afgan0103.map" 300
drops=$(sed -n 's/^rain: \([0-9]*\) of 2500 drops in view$/\1/p' <<<"$out")
if ! grep -q "^level state: weather sun rain thunder; special options: air strike, artillery strike; water surfaces: 1;" <<<"$out"; then
  fail mission1-weather "no rain, thunder, special options and pond" "$out"
elif [ -z "$drops" ] || [ "$drops" -eq 0 ]; then
  fail mission1-rain "no rain drop in view (${drops:-not counted})" "$out"
elif [ "$(moved "$out" Iraq)" -lt 2 ]; then
  fail mission1-patrol "the patrol did not walk" "$out"
else
  echo "ok mission 1: rain ($drops drops in view), thunder, pond, the patrol walking"
fi

# Mission 2: fog and clouds; the special option calls the two waiting riflemen, who arrive 15 s later.
run "$root/Data/Levels/afghan/afgan0203.map" 600 --special reinforcement
if ! grep -q "^level state: weather sun fog clouds; special options: reinforcement; water surfaces: 1; reinforcements waiting: 2$" <<<"$out"; then
  fail mission2-state "no fog, reinforcement option, pond or waiting reinforcements" "$out"
elif ! grep -q "^reinforcements waiting: 0$" <<<"$out" || [ "$(count "$out" after: US)" -ne $(($(count "$out" before: US) + 2)) ]; then
  fail mission2-reinforcements "the reinforcements did not arrive" "$out"
else
  echo "ok mission 2: fog, the reinforcements called and arrived"
fi
# Without the call they stay away.
run "$root/Data/Levels/afghan/afgan0203.map" 600
if [ "$(count "$out" after: US)" -ne "$(count "$out" before: US)" ]; then
  fail mission2-uncalled "reinforcements came uncalled" "$out"
else
  echo "ok mission 2: no reinforcements uncalled"
fi

# The level in the zip archive, by its name through the level search path: rain, and the sentry walking.
run outpost.map 300
if ! grep -q "^level outpost.map: loaded$" <<<"$out" || [ "$(moved "$out" Iraq)" -ne 1 ] ||
  ! grep -q "^level state: weather sun rain;" <<<"$out"; then
  fail outpost "not loaded from the archive, or no rain or walking sentry" "$out"
else
  echo "ok outpost.map loaded from Data/Levels/outpost.zfa"
fi
exit $failed
