#!/usr/bin/env bash
# Peak resident memory of the game in a window, under Xvfb with Mesa's software rasteriser.
#   scripts/mem-peak.sh [BUILD_DIR=build] [RUNS=3] [-- extra game options]
# Flies the autopilot through level 12 of an attack battle for 600 frames at 1280x720 and
# prints the peak resident set (kB) of each run, first with an empty content cache (every
# texture and sound generated) and then with the cache it left (the usual start). The
# content cache lives in a temporary directory, so other builds that share ~/.cache cannot
# turn a warm start into a cold one; the shader cache stays where Mesa keeps it. Not part of
# CI: the figures depend on the machine's Mesa and LLVM.
set -uo pipefail
cd "$(dirname "$0")/.."
build=${1:-build} runs=${2:-3}
shift $(( $# < 2 ? $# : 2 ))
[ "${1:-}" = "--" ] && shift
exe="$build/app/skyrain"
[ -x "$exe" ] || { echo "mem-peak: no $exe (build the skyrain target first)"; exit 1; }
command -v xvfb-run >/dev/null || { echo "mem-peak: needs xvfb-run (Debian package xvfb)"; exit 1; }
[ -x /usr/bin/time ] || { echo "mem-peak: needs /usr/bin/time (Debian package time)"; exit 1; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# Mesa keeps its cache in a mesa_shader_cache folder under this directory.
export MESA_SHADER_CACHE_DIR=${MESA_SHADER_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}}
args=(--battle --playmode 1 --level 12 --seed 3 --autopilot --frames 600 --window 1280x720 "$@")

peak() {  # one run; prints its peak resident set in kB
  rm -rf "$tmp/data" && mkdir -p "$tmp/data"
  XDG_CACHE_HOME=$tmp/cache SKYRAIN_NO_DIALOGS=1 xvfb-run -a -s "-screen 0 1280x720x24" \
    /usr/bin/time -v "$exe" --data-dir "$tmp/data" "${args[@]}" >"$tmp/out" 2>&1
  awk '/Maximum resident set size/ {print $NF}' "$tmp/out"
}

echo "mem-peak: $exe ${args[*]}"
rm -rf "$tmp/cache"
echo "cold content cache: $(peak) kB"
for ((i = 1; i <= runs; ++i)); do echo "warm content cache, run $i: $(peak) kB"; done
