#!/usr/bin/env bash
# The game's pointer in a window is the system pointer's position: on an X server with no window manager
# (Xvfb, the game's 800 x 600 window centred on its 1024 x 768 screen) another client moves the system
# pointer into the window, a pixel to and fro, while mission 3 runs; the frame saved shows the game's
# pointer there (its arrow's middle within a few pixels), not where the relative motion would take it.
# Usage: GamePointerTest.sh <Game program>
# Exit status 77 (skipped) without xvfb-run or when no OpenGL window can be made there.
set -u
game=$1
command -v xvfb-run >/dev/null || { echo "skipped: no xvfb-run"; exit 77; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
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
unset SDL_VIDEODRIVER WAYLAND_DISPLAY
cd "$2"
ELN_REGISTRY_FILE="$2/registry.txt" ELN_SOUND_DRIVER=recording ZAVEX_RENDER_DEVICE=opengl \
  "$1" --skipintro --trace --mission 3 --frames 3000 --replay "$2/script.txt" >"$2/out" 2>&1 &
game=$!
python3 "$2/warp.py" "$3" "$4" "$game" &
wait "$game"
SCRIPT
xvfb-run -a -n $((100 + RANDOM % 900)) -s "-screen 0 1024x768x24" bash "$scratch/run.sh" "$game" "$scratch" "$x" "$y"
if ! grep -q "screenshot .*: written" "$scratch/out"; then
  echo "skipped: no OpenGL window in Xvfb:"; tail -5 "$scratch/out"
  exit 77
fi
python3 - "$scratch/pointer.png" "$x" "$y" <<'PY'
import struct, sys, zlib
data = open(sys.argv[1], "rb").read()
pos, idat = 8, b""
while pos < len(data):
    length, kind = struct.unpack(">I4s", data[pos:pos + 8])
    body = data[pos + 8:pos + 8 + length]
    if kind == b"IHDR":
        width, height, depth, colour = struct.unpack(">IIBB", body[:10])
    elif kind == b"IDAT":
        idat += body
    pos += 12 + length
ch = 4 if colour == 6 else 3
raw = zlib.decompress(idat)
stride = width * ch
rows, prev = [], bytearray(stride)
for row in range(height):
    f, line = raw[row * (stride + 1)], bytearray(raw[row * (stride + 1) + 1:(row + 1) * (stride + 1)])
    for i in range(stride):
        a = line[i - ch] if i >= ch else 0
        b, c = prev[i], prev[i - ch] if i >= ch else 0
        if f == 1: line[i] = (line[i] + a) & 255
        elif f == 2: line[i] = (line[i] + b) & 255
        elif f == 3: line[i] = (line[i] + (a + b) // 2) & 255
        elif f == 4:
            p = a + b - c
            pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
            line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
    rows.append(line)
    prev = line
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
