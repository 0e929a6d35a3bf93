#!/usr/bin/env bash
# The web build's figures beside the native build's, all on this machine:
#   1. the download, raw and compressed, file by file (build-web/dist);
#   2. the page's first frame and frame rate in headless chromium (bench/web-page.js);
#   3. the native game's frame rate in a battle under Xvfb at the page's sizes (844 x 390,
#      and 1688 x 780 for two device pixels per CSS pixel), frame cap and vsync off;
#   4. a headless battle in wasm under node against the native one (farm-bench, paired runs).
#
#   bench/web-vs-native.sh [NATIVE_SKYRAIN [WEB_BUILD_DIR]]      (after make build and make web)
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
native="${1:-$root/build/app/skyrain}"
web="${2:-$root/build-web}"
dist="$web/dist"
[ -x "$native" ] || { echo "web-vs-native: no $native; run make build" >&2; exit 1; }
[ -f "$dist/index.html" ] || { echo "web-vs-native: no $dist; run make web" >&2; exit 1; }
[ -f "$web/skyrain_node.js" ] || { echo "web-vs-native: no $web/skyrain_node.js; run make web-test once" >&2; exit 1; }
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

echo "== download, by file (bytes)"
printf '  %-28s %10s %10s %10s\n' file raw gzip brotli
for f in "$dist"/*; do
  case "$f" in *.gz|*.br) continue ;; esac
  raw=$(stat -c %s "$f")
  gz=$( [ -f "$f.gz" ] && stat -c %s "$f.gz" || echo -)
  br=$( [ -f "$f.br" ] && stat -c %s "$f.br" || echo -)
  printf '  %-28s %10s %10s %10s\n' "$(basename "$f")" "$raw" "$gz" "$br"
done

echo "== the page (headless chromium, SwiftShader)"
node --no-experimental-fetch "$root/bench/web-page.js" "$web" load fps

echo "== native, in a window under Xvfb (Mesa llvmpipe)"
# Frames a second between the first frame and the end of the loop, from the start-up marks
# (SKYRAIN_STARTUP_TRACE): the start-up stays out of the figure.
native_fps() {  # native_fps WxH QUALITY
  local data="$tmp/data-$1-$2"
  mkdir -p "$data"
  printf '{"FrameCap": 0, "VSync": 0, "TutorialOffered": 1}\n' >"$data/prefs.json"
  local frames=900 runs=()
  # The best of three: on a machine shared with other work, the least disturbed run.
  for _ in 1 2 3; do
    SKYRAIN_STARTUP_TRACE=1 xvfb-run -a -s "-screen 0 $1x24" "$native" --battle --autopilot --seed 7 --window "$1" \
      --quality "$2" --frames "$frames" --data-dir "$data" 2>"$tmp/trace" >/dev/null || true
    runs+=("$(awk -v n="$frames" '/ first frame$/ { a = $3 } / loop done$/ { b = $3 }
                END { if (a && b > a) printf "%.1f", (n - 1) / ((b - a) / 1000); else print 0 }' "$tmp/trace")")
  done
  local best
  best=$(printf '%s\n' "${runs[@]}" | sort -g | tail -1)
  echo "  $1 quality $2: $best frames/s  (runs: ${runs[*]})"
}
for size in 1688x780 844x390; do
  for q in 0 1 2 3; do native_fps "$size" "$q"; done
done

echo "== a headless battle, wasm under node (A) against native (B)"
cat >"$tmp/fresh.sh" <<'FRESH'
d=$(mktemp -d) && "$@" --data-dir "$d"; s=$?; rm -rf "$d"; exit $s
FRESH
for secs in 1800 5400; do
  echo "-- $secs s of game time, seed 7"
  # Each run in a data folder of its own: a folder kept from the run before holds that run's
  # record (its money, its level), and the next battle would not be the same battle.
  farm-bench -n 3 --timeout 900 \
    --vs "bash $tmp/fresh.sh $native --headless --battle --autopilot --seconds $secs --seed 7" -- \
    bash "$tmp/fresh.sh" node --no-experimental-fetch "$web/skyrain_node.js" --headless --battle --autopilot \
      --seconds "$secs" --seed 7 | grep -E 'wall s|A/B wall'
done
