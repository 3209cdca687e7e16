#!/usr/bin/env bash
# The game's pointer in a window is the system pointer's position: on an X server with no window manager
# (Xvfb, the game's 800 x 600 window centred on its 1024 x 768 screen) another client moves the system
# pointer into the window, a pixel to and fro, while mission 3 runs; the frame saved shows the game's
# pointer there (its arrow's middle within a few pixels), not where the relative motion would take it.
# Usage: GamePointerTest.sh <Game program>
# Exit status 77 (skipped) without xvfb-run or when no OpenGL window can be made there.
set -u
game=$1
support=$(cd "$(dirname "${BASH_SOURCE[0]}")/../support" && pwd)
source "$support/xvfb.sh"
xvfb_setup
# The place in the window, away from the panels and the mission's end panel.
x=650 y=420
printf '@mission key up Return\n150 screenshot %s/pointer.png\n1 quit\n' "$scratch" >"$scratch/script.txt"
cat >"$scratch/warp.py" <<'PY'
import ctypes, os, sys, time
x11 = ctypes.CDLL("libX11.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XWarpPointer.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong] + [ctypes.c_int] * 2 + \
    [ctypes.c_uint] * 2 + [ctypes.c_int] * 2
x11.XFlush.argtypes = [ctypes.c_void_p]
display = x11.XOpenDisplay(None)
root = x11.XDefaultRootWindow(display)
x, y, pid = int(sys.argv[1]) + 112, int(sys.argv[2]) + 84, int(sys.argv[3])
step = 0
while os.path.exists("/proc/%d" % pid):
    x11.XWarpPointer(display, 0, root, 0, 0, 0, 0, x + step % 2, y)
    x11.XFlush(display)
    step += 1
    time.sleep(0.1)
PY
cat >"$scratch/run.sh" <<'SCRIPT'
cd "$2"
ELN_REGISTRY_FILE="$2/registry.txt" ELN_SOUND_DRIVER=recording ZAVEX_RENDER_DEVICE=opengl \
  "$1" --skipintro --trace --mission 3 --frames 3000 --replay "$2/script.txt" >"$2/out" 2>&1 &
game=$!
python3 "$2/warp.py" "$3" "$4" "$game" &
wait "$game"
SCRIPT
xvfb_run -- "$scratch/run.sh" "$game" "$scratch" "$x" "$y"
if ! grep -q "screenshot .*: written" "$scratch/out"; then
  echo "skipped: no OpenGL window in Xvfb:"; tail -5 "$scratch/out"
  exit 77
fi
PYTHONPATH="$support" PYTHONDONTWRITEBYTECODE=1 python3 - "$scratch/pointer.png" "$x" "$y" <<'PY'
import sys
from png_rows import read_png
width, height, ch, rows = read_png(sys.argv[1])
x, y = int(sys.argv[2]), int(sys.argv[3])
# The pointer's white arrow, 25 pixels square, is drawn around the pointer's place.
white = [(px, py) for py in range(max(0, y - 60), min(height, y + 60)) for px in range(max(0, x - 60), min(width, x + 60))
         if min(rows[py][px * ch:px * ch + 3]) > 225]
if len(white) < 30:
    print("FAILED: no pointer near (%d, %d)" % (x, y))
    sys.exit(1)
middle = ((min(p[0] for p in white) + 12.5), (min(p[1] for p in white) + 11.5))
if abs(middle[0] - x) > 5 or abs(middle[1] - y) > 5:
    print("FAILED: the pointer is at (%.0f, %.0f), the system pointer at (%d, %d)" % (middle + (x, y)))
    sys.exit(1)
print("ok the pointer is at (%.0f, %.0f), the system pointer at (%d, %d)" % (middle + (x, y)))
PY
