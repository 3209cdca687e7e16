#!/usr/bin/env bash
# Writes the demo sounds into Data/Sounds: unit acknowledgements and special-option announcements spoken
# by espeak-ng, effects and two music loops made with sox, and one sound object file (.sfx) per sound.
# Reproducible: fixed voices, fixed synthesis and sox's repeatable random numbers (-R); the same packages
# give the same files. Run from anywhere: Tools/SoundGen/make-sounds.sh [output folder]
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
out="${1:-$root/Data/Sounds}"
mkdir -p "$out"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export LC_ALL=C

SOX=(sox -R -V1)

# A sound object file: name, sample file, 3D (T/F), stream (T/F), loop count, min radius, volume,
# may shake the camera (T/F). "Sample" comes after "3D Sound" and "Stream": it loads in the kind they set.
sfx() {
  cat > "$out/$1.sfx" <<SFX
-- Object CLSID : 24

CreateObject{
  CLSID = 24,
  Name = "$1",
  IsDescription = 0,
  Description = "$1",
  prop_1 = { "Loop Count", 1, "$5"},
  prop_2 = { "3D Sound", 4, "$3"},
  prop_3 = { "Stream", 4, "$4"},
  prop_4 = { "Min Radius", 3, "$6"},
  prop_5 = { "Max Radius", 3, "512.000000"},
  prop_6 = { "Volume", 1, "$7"},
  prop_7 = { "Sample", 5, "$2"},
  prop_8 = { "CanShakeCamera", 4, "$8"},
}
SFX
}

# Spoken lines: espeak-ng's English voice at a fixed speed and pitch, as 22050 Hz mono WAV.
speak() {
  espeak-ng -v en-us -s 165 -p 40 -w "$work/$1.raw.wav" "$2"
  "${SOX[@]}" "$work/$1.raw.wav" -r 22050 -c 1 -b 16 "$out/$1.wav" norm -3
}

# Unit acknowledgements (2D, played once).
speak ack_yes_sir "Yes sir."
speak ack_moving "Moving out."
speak ack_attacking "Engaging the enemy."
speak ack_negative "Negative, cannot do that."
for s in ack_yes_sir ack_moving ack_attacking ack_negative; do
  sfx "$s" "$s.wav" F F 1 "0.000000" 255 F
done

# Special-option announcements (2D), under the names the game asks for.
speak AirStrike "Air strike inbound."
speak Artillery "Artillery on the way."
speak LaserBomb "Laser guided bomb away."
speak SatelliteReconnaissance "Satellite reconnaissance online."
speak CommandoTeam "Special forces deployed."
speak Reinforcement "Reinforcements have arrived."
speak IntelligenceActivity "Intelligence report received."
speak long_range_missile "Long range missile launched."
for s in AirStrike Artillery LaserBomb SatelliteReconnaissance CommandoTeam Reinforcement \
         IntelligenceActivity long_range_missile; do
  sfx "$s" "$s.wav" F F 1 "0.000000" 255 F
done

# The GUI button click (2D): a short bright blip.
"${SOX[@]}" -n -r 22050 -c 1 -b 16 "$out/click.wav" synth 0.04 square 1800 fade t 0 0.04 0.03 vol 0.4
sfx click click.wav F F 1 "0.000000" 255 F

# An explosion (3D, shakes the camera within 20 units): low noise with a fast attack and a long tail.
"${SOX[@]}" -n -r 22050 -c 1 -b 16 "$out/explosion.wav" synth 1.2 brownnoise \
  lowpass 400 fade q 0.01 1.2 1.0 norm -1
sfx explosion explosion.wav T F 1 "20.000000" 255 T

# A gunshot (3D).
"${SOX[@]}" -n -r 22050 -c 1 -b 16 "$out/gunshot.wav" synth 0.25 whitenoise \
  lowpass 3000 fade q 0.002 0.25 0.22 norm -2
sfx gunshot gunshot.wav T F 1 "10.000000" 255 F

# Thunder for the weather (2D), five variants of rumbling noise.
for i in 1 2 3 4 5; do
  len=$(( 2 + i % 3 ))
  "${SOX[@]}" -n -r 22050 -c 1 -b 16 "$out/thunder0$i.wav" synth "$len" brownnoise \
    lowpass $(( 150 + 40 * i )) tremolo 3.$i 60 fade q 0.05 "$len" 1.5 norm -2
  sfx "thunder0$i" "thunder0$i.wav" F F 1 "0.000000" 255 F
done

# Music loops (streams, looped endlessly): a calm pad in A minor and a driving battle pulse.
"${SOX[@]}" -n -r 44100 -c 2 "$work/calm.wav" synth 8 sine 220 sine 261.63 sine 329.63 \
  remix 1,2 1,3 tremolo 0.25 30 fade q 0.5 8 0.5 vol 0.3
"${SOX[@]}" "$work/calm.wav" -C 3 "$out/music_calm.ogg"
"${SOX[@]}" -n -r 44100 -c 2 "$work/battle.wav" synth 8 square 110 square 164.81 \
  remix 1,2 1,2 tremolo 4 90 lowpass 1200 fade q 0.2 8 0.2 vol 0.25
"${SOX[@]}" "$work/battle.wav" -C 3 "$out/music_battle.ogg"
sfx music_calm music_calm.ogg F T 0 "0.000000" 255 F
sfx music_battle music_battle.ogg F T 0 "0.000000" 255 F

echo "Sounds written to $out"
