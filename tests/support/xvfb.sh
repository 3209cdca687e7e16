# Sourced by the tests that run a program in a window on an X server of their own: Xvfb with a 1024 x 768
# screen and no window manager.
#
# xvfb_setup: skips the test (exit status 77) without xvfb-run; otherwise makes the scratch folder $scratch,
# removed when the test exits.
# xvfb_run [xvfb-run option ...] -- script [argument ...]: runs the bash script with its arguments on a new
# server (a free display number from 100 up); SDL's video driver and the Wayland display are unset for it,
# so that SDL takes the X server.

xvfb_setup() {
  command -v xvfb-run >/dev/null || { echo "skipped: no xvfb-run"; exit 77; }
  scratch=$(mktemp -d)
  trap 'rm -rf "$scratch"' EXIT
}

xvfb_run() {
  local options=()
  while [ $# -gt 0 ] && [ "$1" != -- ]; do
    options+=("$1")
    shift
  done
  shift
  env -u SDL_VIDEODRIVER -u WAYLAND_DISPLAY xvfb-run -a -n $((100 + RANDOM % 900)) "${options[@]}" \
    -s "-screen 0 1024x768x24" bash "$@"
}
