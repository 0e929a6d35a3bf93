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

. "$(dirname "$0")/../support/shell_checks.sh"
trap stop_private_xvfb EXIT
# Square, so that a portrait window fits as well as a landscape one.
start_private_xvfb "$out/xvfb.log" 1280x1280x24 || exit 1

export LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy
status=0
for scene in demo gallery widgets menu workshop settings battlekind browse confirm bought stats controller victory replay replay-bombs ridge; do
  echo "== $scene"
  "$check" --scene "$scene" --frames 45 --out "$out/$scene.png"
  rc=$?
  [ $rc -eq 0 ] || status=1
done
# The battle as a window shows it (guidance, a kill, a hit; a crash and the defeat panel), in
# landscape and in portrait.
for size in 1280x720 720x1280; do
  echo "== battle at $size"
  "$check" --scene battle --frames 92 --size "$size" --out "$out/battle-$size.png" || status=1
  echo "== defeat at $size"
  "$check" --scene defeat --frames 140 --size "$size" --out "$out/defeat-$size.png" || status=1
done
# The battle's HUD and the workshop as a phone held upright sees them, and the HUD at 16:9.
for run in "hud 1280x720" "hud 720x1280" "workshop 720x1280" "browse 720x1280"; do
  set -- $run
  echo "== $1 at $2"
  "$check" --scene "$1" --size "$2" --frames 45 --out "$out/$1-$2.png" || status=1
done
echo "== demo at the lowest quality (scene drawn small, stretched over the window)"
"$check" --scene demo --quality 0 --frames 45 --out "$out/demo-low.png" || status=1
[ $status -eq 0 ] && echo "screenshots in $out"
exit $status
