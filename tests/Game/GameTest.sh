#!/usr/bin/env bash
# The game as a player runs it, headless: the command line's errors, then the demo campaign played from a
# fresh profile with an input script (tests/Game/scripts/campaign.txt): the intro skipped by a key, the
# options (a volume kept in the profile), the menus, mission 1 chosen from every mission reached and its
# briefing left, mission 1 won by orders, missions 2 and 3 started from the won panel and won by orders, back
# to the main menu and quit, with the profile's mission count at the campaign's last mission and saved, and
# the input recorded meanwhile.
# Usage: GameTest.sh <Game program> [<speech generator>]
set -u
game=$1
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export ELN_REGISTRY_FILE=$work/registry.txt ELN_SOUND_DRIVER=recording ZAVEX_RENDER_DEVICE=recording
program=$game
source "$here/../support/expect.sh"
expect help 0 "--replay FILE" --help
expect bad-frames 1 "--frames wants a whole number from 0 to 10000000, not \"x\"" --frames x
expect bad-mission 1 "--mission wants a mission number from 1, not \"0\"" --mission 0
expect unknown-option 1 "unknown option \"--fast\"" --fast
expect missing-value 1 "missing value for --replay" --replay
printf '0 key sideways Return\n' >"$work/bad.txt"
expect bad-script 1 "line 1: a key wants down or up and a key name" --replay "$work/bad.txt"
expect missing-script 1 "cannot be read" --replay "$work/none.txt"
# A mission the campaign does not have is refused with one line.
err=$("$game" --skipintro --trace --mission 16 --frames 30 2>&1 >/dev/null)
code=$?
if [ "$code" -eq 1 ] && [ "$(wc -l <<<"$err")" -eq 1 ] &&
  grep -qE "^Game: --mission wants a mission of the campaign, from 1 to [0-9]+, not 16$" <<<"$err"; then
  echo "ok beyond-campaign"
else
  echo "FAILED beyond-campaign: status $code (wanted 1), standard error:"; echo "$err"; failed=$((failed + 1))
fi
# The window closed during the intro ends the game cleanly, with the profile saved.
printf '@movie quit\n' >"$work/close.txt"
expect close-in-intro 0 "game over" --trace --replay "$work/close.txt"
# A mission from the command line, ended by closing the window.
printf '@mission quit\n' >"$work/quit.txt"
expect mission-then-close 0 "level" --skipintro --trace --mission 1 --frames 600 --replay "$work/quit.txt"
# Groups on the main row's keys: a group made with Ctrl+1 is selected again by 1 after the selection was
# emptied (the squad is selected at the end).
expect groups 0 "finally unit 1 at" --skipintro --trace --mission 3 --frames 400 --replay "$here/scripts/groups.txt"
# Moves: the squad selected (Ctrl+A) in the mission's first frames, the Move command's button, then a
# right click on the ground: every unit of the squad and its car moves (seeded, so the run repeats exactly).
moved() { # moved <output>: how many units stand elsewhere at the end than when they were selected
  awk '/^selected unit/ { at[$3] = $5 " " $7 } /^finally unit/ { if (($3 in at) && at[$3] != $5 " " $7) n++ } END { print n + 0 }' <<<"$1"
}
printf '@mission key down Left_Ctrl\n1 key down A\n1 key up A\n1 key up Left_Ctrl\n1 move 37 587\n2 button down left\n1 button up left\n2 move 200 -400\n2 button down right\n1 button up right\n' >"$work/move.txt"
out=$("$game" --skipintro --trace --mission 2 --frames 300 --seed 1 --replay "$work/move.txt" 2>&1)
if grep -q "^selected 6 units" <<<"$out" && [ "$(moved "$out")" -eq 6 ]; then
  echo "ok move-click"
else
  echo "FAILED move-click: $(moved "$out") of 6 moved"; grep "unit" <<<"$out"; failed=$((failed + 1))
fi
# The in-game panel's Menu button (top left, right of the pointer's first place) shows the main menu over
# the paused mission; its "Back to the mission" (B) goes back to it.
printf '@mission move 40 0\n1 button down left\n1 button up left\n5 key down B\n1 key up B\n5 quit\n' >"$work/menu.txt"
out=$("$game" --skipintro --trace --mission 1 --frames 300 --replay "$work/menu.txt" 2>&1)
states=$(grep "^game state" <<<"$out" | tr '\n' '|')
if [ "$states" = "game state: MainMenu|game state: InGame|game state: Paused|game state: InGame|" ]; then
  echo "ok menu-over-mission"
else
  echo "FAILED menu-over-mission: $states"; failed=$((failed + 1))
fi
# Voice: with no capture device the game says voice is off and plays on; a spoken order from a sound
# file goes through the real recogniser into the mission's voice line.
expect voice-off 0 "voice commands are off" --skipintro --trace --mission 1 --frames 30
# Voice off for want of a microphone leaves the profile's voice switch on.
if grep -q '"voiceenable" 1' "$work/registry.txt" && ! grep -q '"voiceenable" 0' "$work/registry.txt"; then
  echo "ok voice-switch-kept"
else
  echo "FAILED voice-switch-kept:"; grep voiceenable "$work/registry.txt"; failed=$((failed + 1))
fi
expect voice-bad-file 0 "voice commands are off" --skipintro --trace --mission 1 --frames 30 --voice "$work/none.wav"
# A sound file that cannot be read is named once, with paths written with /.
err=$("$game" --skipintro --mission 1 --frames 5 --voice "$work/none.wav" 2>&1 >/dev/null)
if [ "$(grep -o "none\.wav" <<<"$err" | wc -l)" -eq 1 ] && ! grep -qF '\' <<<"$err"; then
  echo "ok voice-file-named-once"
else
  echo "FAILED voice-file-named-once:"; echo "$err"; failed=$((failed + 1))
fi
if [ -n "${2:-}" ]; then
  "$2" "$work/speech" 1 move >/dev/null || { echo "FAILED voice-move: no speech made"; failed=$((failed + 1)); }
  # The voice listens to a moment of silence, then the phrase is said (the game goes on once the recogniser
  # has taken it all, however loaded the machine is) and Space waits for it to be shown. The voices are tried
  # in turn until one is heard (the recogniser rejects what it is unsure of; the player says it again).
  sox -n -r 16000 -b 16 -c 1 "$work/silence.wav" trim 0 0.1
  for voice in $(ls "$work/speech" | sed -n 's/^move\.\(.*\)\.wav$/\1/p'); do
    printf '@mission key down Left_Ctrl\n1 key down A\n2 key up A\n1 key up Left_Ctrl\n1 say %s\n@heard key down Space\n2 key up Space\n5 quit\n' \
      "$work/speech/move.$voice.wav" >"$work/voice.txt"
    out=$("$game" --skipintro --trace --mission 3 --frames 600 --replay "$work/voice.txt" --voice "$work/silence.wav" 2>&1)
    ! grep -q '^voice: "move"$' <<<"$out" || break
  done
  if grep -q '^voice: "move"$' <<<"$out" && grep -q "^selected 6 units" <<<"$out" && grep -q "^game over" <<<"$out"; then
    echo "ok voice-move ($voice)"
  else
    echo "FAILED voice-move:"; echo "$out" | tail -8; failed=$((failed + 1))
  fi
  # Spoken orders obeyed, through the real recogniser (seeded, and each phrase fully heard before the next
  # frame, so the run repeats exactly): mission 3's squad selected, "move" then a right click on the ground
  # west of it (away from the mines and the enemy) sets it walking, "stop" halts it on the way, "line formation"
  # lines it up. The voices are tried in turn until one is heard right in all three phrases (a player repeats
  # what was misheard).
  "$2" "$work/speech" 1 move stop "line formation" >/dev/null || { echo "FAILED voice-orders: no speech made"; failed=$((failed + 1)); }
  heard=""
  for voice in $(ls "$work/speech" | sed -n 's/^move\.\(.*\)\.wav$/\1/p'); do
    cat >"$work/orders.txt" <<EOF
@mission key down Left_Ctrl
1 key down A
2 key up A
1 key up Left_Ctrl
1 say $work/speech/move.$voice.wav
@heard key down Space
2 key up Space
2 move 200 300
2 button down right
1 button up right
40 say $work/speech/stop.$voice.wav
@heard key down Space
2 key up Space
200 say $work/speech/line_formation.$voice.wav
@heard key down Space
2 key up Space
200 quit
EOF
    out=$("$game" --skipintro --trace --mission 3 --frames 5000 --seed 1 --replay "$work/orders.txt" --voice "$work/silence.wav" 2>&1)
    heard=$(sed -n 's/^voice order "\(.*\)"$/\1/p' <<<"$out" | tr '\n' '|')
    [ "$heard" = "move|stop|line formation|" ] && break
  done
  if [ "$heard" != "move|stop|line formation|" ]; then
    echo "FAILED voice-orders: no voice was heard right (last: $heard)"; failed=$((failed + 1))
  elif ! verdict=$(python3 "$here/VoiceOrdersCheck.py" <<<"$out" 2>&1); then
    echo "FAILED voice-orders ($voice): $verdict"; grep -E "^(voice|ordered|finally)" <<<"$out"; failed=$((failed + 1))
  else
    echo "ok voice-orders ($voice)"
  fi
fi

# The campaign, seeded: paths are found within the frame, so whether a mission is won in time does not
# depend on how busy the machine is.
# It starts from no saved progress, whatever the runs above left.
rm -f "$work/registry.txt"
out=$(cd "$work" && "$game" --trace --frames 9000 --seed 1 --replay "$here/scripts/campaign.txt" --record "$work/recorded.txt" 2>&1)
code=$?
flow=$(grep -E "^(game state: (MainMenu|InGame)|mission (won|lost)|movie .*: over|game over)" <<<"$out" | tr '\n' '|')
wanted="movie QRT.mpg: over|movie Palisade.mpg: over|movie Brinmoor.mpg: over|movie Nvidia.mpg: over|movie Trailer.mpg: over|game state: MainMenu|game state: InGame|mission won|game state: MainMenu|game state: InGame|mission won|game state: MainMenu|game state: InGame|mission won|game state: MainMenu|game over|"
levels=$(sed -n 's/^level .*\/\(afgan0[0-9]*\.map\): loaded$/\1/p' <<<"$out" | tr '\n' '|')
if [ "$code" -ne 0 ] || [ "$flow" != "$wanted" ] || [ "$levels" != "afgan0103.map|afgan0203.map|afgan0304.map|" ] ||
  [ "$(grep "^selected [0-9]* units" <<<"$out" | tr '\n' '|')" != "selected 5 units|selected 6 units|selected 6 units|" ] ||
  ! grep -q '"status" 3' "$work/registry.txt" ||
  [ "$(grep "^mission chosen" <<<"$out" | tr '\n' '|')" != "mission chosen: 1|mission chosen: 1|" ] ||
  ! grep -q '"volumemaster" 235' "$work/registry.txt"; then
  echo "FAILED campaign: status $code, flow:"; tr '|' '\n' <<<"$flow"; echo "output:"; echo "$out" | tail -20
  failed=$((failed + 1))
else
  echo "ok campaign"
fi
# The input was recorded meanwhile, each event after the input reads since the one before: the first after
# the rating picture's 500 reads (nothing ended it early).
if head -1 "$work/recorded.txt" | grep -q "^# recorded input script" && grep -q "^500 key down Space$" "$work/recorded.txt" &&
  grep -q " key down Left_Ctrl$" "$work/recorded.txt" && grep -q " button down right 1$" "$work/recorded.txt"; then
  echo "ok recorded"
else
  echo "FAILED recorded:"; head -8 "$work/recorded.txt"
  failed=$((failed + 1))
fi
exit $failed
