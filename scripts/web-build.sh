#!/usr/bin/env bash
# make web: the WebAssembly + WebGL 2 build of the game in build-web/ (index.html, index.js,
# index.wasm, index.data). Installs and builds what is missing first (scripts/web-deps.sh).
#   scripts/web-build.sh [BUILD_DIR [TARGET...]]      (default target: the page, skyrain)
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build-web}"
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(skyrain)
jobs="${JOBS:-$(nproc)}"

bash "$root/scripts/web-deps.sh"
# emcc's optimised link runs its JS minifier under node, which needs Debian's acorn.
export NODE_PATH=/usr/share/nodejs
# Configured every time: it is quick, and it is where the build finds the files that catch
# exceptions (cmake/Web.cmake), which an edit may have changed.
emcmake cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "$jobs" --target "${targets[@]}"
if [[ " ${targets[*]} " == *" skyrain "* ]]; then
  total=0
  for f in index.html index.js index.wasm index.data; do
    total=$((total + $(gzip -9c "$build/$f" | wc -c)))
  done
  echo "web: $build/index.html ready, $((total / 1024)) KiB to download gzipped; make serve-web to play it"
fi
