#!/usr/bin/env bash
# make web: the WebAssembly + WebGL 2 build of the game in build-web/, and from it the folder to
# deploy, build-web/dist/ (scripts/web-dist.py): the page's files only, the large ones under
# content-hashed names with precompressed copies beside them. Installs and builds what is
# missing first (scripts/web-deps.sh).
#   scripts/web-build.sh [BUILD_DIR [TARGET...]]      (default target: the page, skyrain)
# The tests and benchmarks are configured only when a target asks for them (make web-test).
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build-web}"
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(skyrain)
jobs="${JOBS:-$(nproc)}"
tests=OFF
for t in "${targets[@]}"; do
  case "$t" in skyrain_tests|skyrain_bench|skyrain_render_check) tests=ON ;; esac
done

if [ "$tests" = ON ]; then bash "$root/scripts/web-deps.sh" --browser; else bash "$root/scripts/web-deps.sh"; fi
# emcc's optimised link runs its JS minifier under node, which needs Debian's acorn.
export NODE_PATH=/usr/share/nodejs
# Configured every time: it is quick, and it is where the build finds the files that catch
# exceptions (cmake/Web.cmake), which an edit may have changed.
emcmake cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DSKYRAIN_TESTS="$tests" >/dev/null
page=0
[[ " ${targets[*]} " == *" skyrain "* ]] && page=1
[ $page -eq 1 ] && targets+=(skyrain_icon_render)
cmake --build "$build" -j "$jobs" --target "${targets[@]}"
if [ $page -eq 1 ]; then
  python3 "$root/scripts/web-dist.py" "$build"
  echo "web: $build/dist ready; make serve-web to play it"
fi
