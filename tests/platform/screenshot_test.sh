#!/usr/bin/env bash
# Renders the demo scene, the model gallery and a screen of every UI widget in a real OpenGL
# window under a private Xvfb server (Mesa llvmpipe) and checks the pictures:
# skyrain_render_check exits non-zero when the sky, the ground or a widget is missing. The screenshots stay in OUT_DIR for a look.
# Usage: screenshot_test.sh RENDER_CHECK_BINARY OUT_DIR
# Exit 77 (CTest: skipped) when Xvfb is not installed.
set -u
check=${1:?render check binary}
out=${2:?output directory}
mkdir -p "$out"

if ! command -v Xvfb >/dev/null 2>&1; then
  echo "Xvfb is not installed (scripts/install-deps.sh installs it); skipping"
  exit 77
fi

# The server picks a free display number itself and writes it to a pipe: choosing one here
# would race with other Xvfb servers starting at the same moment (parallel test runs).
fifo=$(mktemp -u)
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1280x720x24 -nolisten tcp 3>"$fifo" >"$out/xvfb.log" 2>&1 &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; rm -f "$fifo"' EXIT
display=""
read -r -t 20 display <"$fifo"
if [ -z "$display" ]; then echo "Xvfb did not start:"; cat "$out/xvfb.log"; exit 1; fi

export DISPLAY=":$display" LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy
status=0
for scene in demo gallery widgets menu workshop settings battlekind browse; do
  echo "== $scene"
  "$check" --scene "$scene" --frames 45 --out "$out/$scene.png"
  rc=$?
  [ $rc -eq 0 ] || status=1
done
[ $status -eq 0 ] && echo "screenshots in $out"
exit $status
