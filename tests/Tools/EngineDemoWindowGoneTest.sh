#!/usr/bin/env bash
# The demo's window destroyed by another X client, on an X server with no window manager (Xvfb): the
# demo ends as if the window were closed, exit status 0, nothing on standard error. The frame limit bounds
# a run that does not notice. The demo is the server's first and only client, so the server resets
# whenever the demo leaves it clientless (between its display-mode check and its window, say): the demo
# must still get its window.
# Usage: EngineDemoWindowGoneTest.sh <EngineDemo program> <XDestroyWindow program>
# Exit status 77 (skipped) without xvfb-run, when no X client at all can reach the Xvfb server or when no
# OpenGL window can be made there.
set -u
demo=$1
destroy=$2
source "$(dirname "${BASH_SOURCE[0]}")/../support/xvfb.sh"
xvfb_setup
cat >"$scratch/run.sh" <<'SCRIPT'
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
# Whether any X client reaches this server at all, asked once the demo is gone.
"$2" --probe 2>"$3/probe"
echo $? >"$3/probed"
SCRIPT
xvfb_run -e "$scratch/xvfb" -- "$scratch/run.sh" "$demo" "$destroy" "$scratch"
status=$(cat "$scratch/status" 2>/dev/null || echo none)
if [ "$(cat "$scratch/probed" 2>/dev/null)" != 0 ] && ! grep -q "SDL video driver x11" "$scratch/out"; then
  echo "skipped: no X client reaches Xvfb here ($(cat "$scratch/probe" 2>/dev/null)); the X server's log:"
  tail -5 "$scratch/xvfb"
  exit 77
fi
if grep -q "no OpenGL window" "$scratch/err"; then
  echo "skipped: $(cat "$scratch/err")"
  exit 77
fi
# The X server was reachable: the demo must have drawn in a window of it.
if ! grep -q "SDL video driver x11" "$scratch/out" || [ "$status" != 0 ] || [ -s "$scratch/err" ] ||
  ! grep -qE "^frames: [0-9]+ drawn of 3000 \(the window closed\)" "$scratch/out"; then
  echo "FAILED: status $status, standard error:"; cat "$scratch/err"
  echo "standard output:"; tail -5 "$scratch/out"
  exit 1
fi
echo "ok the destroyed window ends the demo ($(grep '^frames' "$scratch/out"))"
