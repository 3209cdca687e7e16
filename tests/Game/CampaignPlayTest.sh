#!/usr/bin/env bash
# The demo campaign as a player plays it, headless and seeded, one case a run (each its own CTest test):
#   speech <speech generator> <folder>   makes the spoken "move" the other cases share
#   idle <Game program> <mission>        without input the mission runs until it is lost (its time runs out:
#                                        nothing is won by waiting)
#   play <Game program> <speech folder> <mission> <script> <won|lost> [boarded X Z]
#                                        the input script (scripts/<script>) ends the mission so, by orders given
#                                        with the keys (Ctrl+A, C), the mouse (the Move button, right clicks)
#                                        and the spoken "move"; with "boarded", the trace's last selection
#                                        also holds a soldier in the vehicle placed at (X, Z), which has driven
#                                        from there: two units at one place, away from (X, Z)
set -u
here=$(cd "$(dirname "$0")" && pwd)
ends() { grep -E "^mission (won|lost)$" <<<"$1" | tr '\n' '|'; } # the mission ends a run's trace tells

case ${1:-} in
speech)
  rm -rf "$3" && mkdir -p "$3" || exit 1
  "$2" "$3" 1 move >/dev/null || { echo "FAILED: no speech made"; exit 1; }
  ls "$3"/move.*.wav >/dev/null 2>&1 || { echo "FAILED: no speech made"; exit 1; }
  echo "ok speech: $(ls "$3" | wc -l) renderings of \"move\""
  exit 0
  ;;
idle | play) ;;
*)
  echo "usage: $0 speech|idle|play ..." >&2
  exit 2
  ;;
esac

game=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export ELN_REGISTRY_FILE=$work/registry.txt ELN_SOUND_DRIVER=recording ZAVEX_RENDER_DEVICE=recording

if [ "$1" = idle ]; then
  out=$(cd "$work" && "$game" --skipintro --trace --mission "$3" --frames 5000 --seed 1 2>&1)
  if [ "$(ends "$out")" != "mission lost|" ]; then
    echo "FAILED mission $3 without input: $(ends "$out")"; echo "$out" | tail -5; exit 1
  fi
  echo "ok mission $3 without input is lost ($(grep "^frames" <<<"$out"))"
  exit 0
fi

# play: "move" in the generator's voices; a voice the recogniser does not take is tried no further (the
# player says it again in another), one that it takes must give the wanted end.
speech=$(realpath "$3") mission=$4 script=$5 wanted="mission $6"
shift 6
sox -n -r 16000 -b 16 -c 1 "$work/silence.wav" trim 0 0.1
voices=$(ls "$speech" | sed -n 's/^move\.\(.*\)\.wav$/\1/p' | sort -r)
[ -n "$voices" ] || { echo "FAILED $script: no speech in $speech (the CampaignPlaySpeech test makes it)"; exit 1; }

# boarded <trace> <x> <z>: the last "selected" block has two units at one place, away from (x, z).
boarded() {
  awk -v x="$2" -v z="$3" '
    /^selected [0-9]+ units$/ { n = 0; delete at }
    /^selected unit [0-9]+ at / { at[n++] = $5 " " $7 }
    END {
      for (i = 0; i < n; ++i)
        for (j = i + 1; j < n; ++j) {
          split(at[i], p, " ")
          if (at[i] == at[j] && (p[1] - x) ^ 2 + (p[2] - z) ^ 2 > 4) { print at[i]; exit 0 }
        }
      exit 1
    }' <<<"$1"
}

for voice in $voices; do
  cp "$speech/move.$voice.wav" "$work/move.wav"
  rm -f "$work/registry.txt"
  out=$(cd "$work" && "$game" --skipintro --trace --mission "$mission" --frames 6000 --seed 1 --voice "$work/silence.wav" \
    --replay "$here/scripts/$script" 2>&1)
  grep -q '^voice order "move"$' <<<"$out" || continue
  if [ "$(ends "$out")" != "$wanted|" ] || ! grep -q "^game state: MainMenu" <<<"$(grep "^game state" <<<"$out" | tail -1)" ||
    ! grep -q "^game over" <<<"$out"; then
    echo "FAILED $script (voice $voice): $(ends "$out")"; echo "$out" | grep -E "^(game state|mission|voice|level)" | tail -8
    exit 1
  fi
  if [ "${1:-}" = boarded ]; then
    if ! place=$(boarded "$out" "$2" "$3"); then
      echo "FAILED $script (voice $voice): no soldier in the vehicle that drove from ($2, $3)"
      echo "$out" | grep -E "^selected" | tail -10
      exit 1
    fi
    echo "ok $script: a soldier boarded the vehicle, which drove to $place"
  fi
  echo "ok $script: $wanted with the spoken order in voice $voice"
  exit 0
done
echo "FAILED $script: no voice was heard"
exit 1
