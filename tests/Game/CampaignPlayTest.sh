#!/usr/bin/env bash
# The demo campaign as a player plays it, headless and seeded: without input every mission is lost (its
# time runs out: nothing is won by waiting); each mission is won by orders given with the keys (Ctrl+A, C),
# the mouse (the Move button, right clicks on the ground) and a spoken "move" (scripts/missionN.txt), and
# one is lost by orders that send the squad wrong (scripts/mission3-lost.txt).
# Usage: CampaignPlayTest.sh <Game program> <speech generator>
set -u
game=$1
speech=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export ELN_REGISTRY_FILE=$work/registry.txt ELN_SOUND_DRIVER=recording ZAVEX_RENDER_DEVICE=recording
failed=0
ends() { grep -E "^mission (won|lost)$" <<<"$1" | tr '\n' '|'; } # the mission ends a run's trace tells

# Without input: each mission runs until it is lost, and is never won.
for mission in 1 2 3; do
  rm -f "$work/registry.txt"
  out=$(cd "$work" && "$game" --skipintro --trace --mission "$mission" --frames 5000 --seed 1 2>&1)
  if [ "$(ends "$out")" != "mission lost|" ]; then
    echo "FAILED mission $mission without input: $(ends "$out")"; echo "$out" | tail -5; failed=$((failed + 1))
  else
    echo "ok mission $mission without input is lost ($(grep "^frames" <<<"$out"))"
  fi
done

# The spoken order: "move" in the generator's voices; a voice the recogniser does not take is tried no
# further (the player says it again in another), one that it takes must win the mission.
"$speech" "$work/speech" 1 move >/dev/null || { echo "FAILED: no speech made"; exit 1; }
sox -n -r 16000 -b 16 -c 1 "$work/silence.wav" trim 0 0.1
voices=$(ls "$work/speech" | sed -n 's/^move\.\(.*\)\.wav$/\1/p' | sort -r)
play() { # play <mission> <script> <wanted end>: "ok" when a heard voice gave the wanted end
  local voice out
  for voice in $voices; do
    cp "$work/speech/move.$voice.wav" "$work/move.wav"
    rm -f "$work/registry.txt"
    out=$(cd "$work" && "$game" --skipintro --trace --mission "$1" --frames 6000 --seed 1 --voice "$work/silence.wav" \
      --replay "$here/scripts/$2" 2>&1)
    grep -q '^voice order "move"$' <<<"$out" || continue
    if [ "$(ends "$out")" = "$3|" ] && grep -q "^game state: MainMenu" <<<"$(grep "^game state" <<<"$out" | tail -1)" &&
      grep -q "^game over" <<<"$out"; then
      echo "ok $2: $3 with the spoken order in voice $voice"
      return
    fi
    echo "FAILED $2 (voice $voice): $(ends "$out")"; echo "$out" | grep -E "^(game state|mission|voice|level)" | tail -8
    failed=$((failed + 1))
    return
  done
  echo "FAILED $2: no voice was heard"; failed=$((failed + 1))
}
play 1 mission1.txt "mission won"
play 2 mission2.txt "mission won"
play 3 mission3.txt "mission won"
play 3 mission3-lost.txt "mission lost"
exit $failed
