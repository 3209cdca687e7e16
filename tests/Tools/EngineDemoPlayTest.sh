#!/usr/bin/env bash
# The demo played through its window over OpenGL (SDL's offscreen driver), with mouse events injected
# through SDL: a drag over the squad selects it, a right click on the ground moves it, and the last frame
# shows the in-game panel: the selection panel with the squad in its group slots, the command buttons, the
# minimap with the camera's outline and the mission clock. A second run clicks the first slot of the
# selection panel after the drag: the panel shows that unit alone, with its bars.
# Usage: EngineDemoPlayTest.sh <EngineDemo program>
set -u
demo=$1
support=$(cd "$(dirname "${BASH_SOURCE[0]}")/../support" && pwd)
shot=$(mktemp --suffix=.png)
single=$(mktemp --suffix=.png)
regions=$(mktemp --suffix=.py)
trap 'rm -f "$shot" "$single" "$regions"' EXIT
# Seeded: paths are found within the frame, so the moves do not hang on how busy the machine is.
out=$(SDL_VIDEODRIVER=offscreen ZAVEX_RENDER_DEVICE=opengl "$demo" --level battle --units --seed 3 \
  --input "5:drag:120,70,720,170;12:rclick:400,330" --frames 100 --screenshot "$shot" 2>&1)
failed=0
check() { # check <name> <condition status>
  if [ "$2" -eq 0 ]; then echo "ok $1"; else echo "FAILED $1"; failed=$((failed + 1)); fi
}
grep -q "^selected: 4 units" <<<"$out"
check "the drag selects the squad" $?
moved=$(awk '/^before: US unit/ { at[$4] = $6 $7 } /^after: US unit/ { if (at[$4] != $6 $7) n++ } END { print n + 0 }' <<<"$out")
[ "$moved" -eq 4 ]
check "the right click moves its four units ($moved moved)" $?
grep -q "screenshot .*: written" <<<"$out"
check "the frame is saved" $?
# Regions of the 800 x 600 frame (the sheet's 1024 x 768 layout scaled): regions.py <frame> group|single.
cat >"$regions" <<'PY'
import sys
from png_rows import read_png

w, h, ch, rows = read_png(sys.argv[1])
def pixels(x0, y0, x1, y1):
    for y in range(y0, y1):
        for x in range(x0, x1):
            yield tuple(rows[y][x * ch:x * ch + 3])
def count(region, test):
    return sum(1 for p in pixels(*region) if test(p))
failed = 0
def check(name, ok):
    global failed
    print(("ok " if ok else "FAILED ") + name)
    failed += 0 if ok else 1
check("the frame is 800 x 600", (w, h) == (800, 600))
badge = lambda p: p[0] > 200 and p[1] > 190 and 140 < p[2] < 200
bar = lambda p: p[1] > 200 and p[0] < 90 and p[2] < 90
def slot(i):
    return int((8 + 75 * i) * w / 1024), int((8 + 75 * i + 72) * w / 1024)
badges = [count((slot(i)[0], 397, slot(i)[1], 446), badge) for i in range(8)]
bars = [count((slot(i)[0], 446, slot(i)[1], 452), bar) for i in range(8)]
if sys.argv[2] == "single":
    # The single view: the portrait over the first slot's place, the green health bar beside it (x 154 to
    # 302, y 520 to 528 of the layout), no other slot (the portrait reaches into the second).
    check("the selection panel shows one unit %s" % badges, badges[0] > 200 and not any(badges[2:]))
    check("the single view shows its health bar", count((122, 407, 234, 411), bar) > 200)
    sys.exit(failed)
# The minimap (right end of the bar) holds the camera's outline in pure green.
check("the minimap shows the camera's outline", count((690, 522, 798, 598), lambda p: p[1] > 200 and p[0] < 60 and p[2] < 60) > 20)
# The bar right of the command buttons is the bar's, not the scene's grass.
grass = lambda p: p[1] > p[0] + 30 and p[1] > p[2] + 30
check("the bar is drawn", count((490, 530, 665, 585), grass) == 0)
# The selection panel above the bar's left end shows the squad in the group view: the first four of its
# slots (72 x 64 of the layout, 75 apart from x 8, y 508) hold a unit's badge (a light figure) with a green
# health bar under it; the next four are empty.
check("the selection panel shows the squad in four slots %s" % badges,
      all(n > 200 for n in badges[:4]) and not any(badges[4:]))
check("each of the four slots has its health bar %s" % bars, all(n > 15 for n in bars[:4]) and not any(bars[4:]))
check("the command buttons are drawn", count((20, 535, 460, 585), lambda p: p[0] > 180 and p[1] > 150 and p[2] < 120) > 200)
# The mission clock in white above the bar at the right.
check("the mission clock is written", count((690, 500, 800, 518), lambda p: min(p) > 200) > 10)
sys.exit(failed)
PY
PYTHONPATH="$support" PYTHONDONTWRITEBYTECODE=1 python3 "$regions" "$shot" group
check "the frame shows the in-game panel" $?
# The first slot clicked: its unit alone.
SDL_VIDEODRIVER=offscreen ZAVEX_RENDER_DEVICE=opengl "$demo" --level battle --units --seed 3 \
  --input "5:drag:120,70,720,170;12:move:35,420;14:ldown;15:lup" --frames 20 --screenshot "$single" >/dev/null 2>&1
PYTHONPATH="$support" PYTHONDONTWRITEBYTECODE=1 python3 "$regions" "$single" single
check "a click on the first slot shows its unit alone" $?
[ "$failed" -eq 0 ] || { echo "demo output:"; grep -vE "Can't|Sound file|ALSA|AL lib" <<<"$out" | tail -20; }
exit $failed
