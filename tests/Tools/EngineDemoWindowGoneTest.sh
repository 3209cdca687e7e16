#!/usr/bin/env bash
# The demo's window destroyed by another X client, on an X server with no window manager (Xvfb): the
# demo ends as if the window were closed, exit status 0, nothing on standard error. The frame limit bounds
# a run that does not notice.
# Usage: EngineDemoWindowGoneTest.sh <EngineDemo program> <XDestroyWindow program>
# Exit status 77 (skipped) without xvfb-run, when no X client can reach the Xvfb server or when no OpenGL
# window can be made there.
set -u
demo=$1
destroy=$2
command -v xvfb-run >/dev/null || { echo "skipped: no xvfb-run"; exit 77; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cat >"$scratch/run.sh" <<'SCRIPT'
unset SDL_VIDEODRIVER WAYLAND_DISPLAY
# Whether any X client reaches this server: when none does, the demo's drawing off screen says nothing.
if ! "$2" --probe 2>"$3/probe"; then
  echo unreachable >"$3/status"
  exit 0
fi
export ZAVEX_RENDER_DEVICE=opengl ELN_SOUND_DRIVER=loopback
stdbuf -oL "$1" --level main --frames 3000 >"$3/out" 2>"$3/err" &
demo=$!
# The window is destroyed once the demo draws in it.
for _ in $(seq 600); do
  grep -q "^render device" "$3/out" && break
  kill -0 "$demo" 2>/dev/null || break
  sleep 0.05
done
if grep -q "SDL video driver x11" "$3/out"; then "$2" "Ember Line"; else kill "$demo"; fi
wait "$demo"
echo $? >"$3/status"
SCRIPT
# Two X servers started at once can take the same display number (no client then reaches this one): the
# run is tried again on another one.
for _ in 1 2 3; do
  rm -f "$scratch/status" "$scratch/out" "$scratch/err"
  touch "$scratch/out" "$scratch/err"
  # -noreset: an X server with no clients left resets itself and refuses connections meanwhile; the probe
  # and the demo's display-mode query each leave it clientless for a moment.
  xvfb-run -a -n $((100 + RANDOM % 900)) -e "$scratch/xvfb" -s "-screen 0 1024x768x24 -noreset" \
    bash "$scratch/run.sh" "$demo" "$destroy" "$scratch"
  grep -q "SDL video driver x11" "$scratch/out" && break
done
status=$(cat "$scratch/status" 2>/dev/null || echo none)
if [ "$status" = unreachable ]; then
  echo "skipped: no X client reaches Xvfb here ($(cat "$scratch/probe")); the X server's log:"
  tail -5 "$scratch/xvfb"
  exit 77
fi
if grep -q "no OpenGL window" "$scratch/err"; then
  echo "skipped: $(cat "$scratch/err")"
  exit 77
fi
# The X server was reached: the demo must have drawn in a window of it.
if ! grep -q "SDL video driver x11" "$scratch/out" || [ "$status" != 0 ] || [ -s "$scratch/err" ] ||
  ! grep -qE "^frames: [0-9]+ drawn of 3000 \(the window closed\)" "$scratch/out"; then
  echo "FAILED: status $status, standard error:"; cat "$scratch/err"
  echo "standard output:"; tail -5 "$scratch/out"
  exit 1
fi
echo "ok the destroyed window ends the demo ($(grep '^frames' "$scratch/out"))"
