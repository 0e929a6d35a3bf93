#!/usr/bin/env bash
# Long headless campaigns under AddressSanitizer and UBSan: an attack campaign from level 1,
# and a defend campaign from just below the saturation level, which climbs on its own (its
# replacements raise the level) past the level where the battle stops growing.
#   scripts/soak.sh [BUILD_DIR=build-asan] [SECONDS=3600] [SEED=1]
# SECONDS is each campaign's. Fails on any sanitizer report, any leak at exit, or live-object
# or heap counts that keep growing from level to level. Prints, per campaign and level, the
# battles fought there and the lowest object and heap counts seen while it was played (the
# low point is what a level leaves behind; the peak depends on how much the level spawns).
# When a campaign stays on fewer than four levels, ten-minute stretches of it stand in for
# levels. The report's object counts by tag at the end help to find what grew.
set -uo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-asan} seconds=${2:-3600} seed=${3:-1}
saturation=$(grep -oE 'kSaturation = [0-9]+' progress/BattleLevel.h | grep -oE '[0-9]+$')

mkdir -p "$build"
if ! { cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSKYRAIN_SANITIZE=ON &&
  cmake --build "$build" -j "${JOBS:-$(nproc)}" --target skyrain -- --no-print-directory; } >"$build/soak-build.log" 2>&1; then
  tail -30 "$build/soak-build.log"
  echo "soak: the build failed (log: $build/soak-build.log)"
  exit 1
fi

soak_one() { # NAME PLAYMODE LEVEL
local name=$1 kind=$2 level=$3
local tmp
tmp=$(mktemp -d)
echo "soak: the $name campaign from level $level, $seconds s of game time, seed $seed, under ASan and UBSan ($build)"
start=$(date +%s)
ASAN_OPTIONS=detect_leaks=1:halt_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  XDG_STATE_HOME=$tmp/state "$build/app/skyrain" --headless --battle --autopilot --seconds "$seconds" \
  --playmode "$kind" --level "$level" --seed "$seed" --data-dir "$tmp/data" --report "$tmp/report.json" --stats 5 \
  >"$tmp/out" 2>"$tmp/err"
status=$?
echo "soak: finished in $(($(date +%s) - start)) s of wall time, exit status $status"

fail=0
reports=$(grep -cE 'ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:' "$tmp/err")
if [ "$reports" -gt 0 ] || [ $status -ne 0 ]; then
  echo "soak: FAIL: $reports sanitizer reports"
  grep -E -A20 'ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:' "$tmp/err" | head -60
  fail=1
fi
leaks=$(grep -c 'ERROR: LeakSanitizer' "$tmp/err")

# Battles from the report, when it lists them.
if grep -q '"battles":\[' "$tmp/report.json" 2>/dev/null; then
  grep -o '"battles":\[.*\]' "$tmp/report.json" | grep -oE '\{"level":[^}]*\}' |
    sed -E 's/[{}"]//g; s/,/ /g; s/:/=/g' | awk '{print "  battle: " $0}'
fi

# Growth is measured from the end of the first battle on: its restart parks a whole level of
# trees and targets in the object pools (the old ones return at the end of the frame in which
# the new ones are placed), a one-time step that later restarts reuse.
from=$(grep -o '"battles":\[{[^}]*}' "$tmp/report.json" 2>/dev/null | grep -o '"gameSeconds":[0-9.]*' | head -1 | cut -d: -f2)
# A run that never left its first battle has nothing after it: measure all of it.
[ "$(grep -o '"outcome"' "$tmp/report.json" 2>/dev/null | wc -l)" -ge 2 ] || from=0
from=${from:-0}
echo "soak: counts from the end of the first battle on ($from s of game time)"

# "skyrain stats: time T level L objects N heap B" lines, grouped by level, or by ten-minute
# stretch when the run stayed on few levels.
awk -v fail=$fail -v from="$from" '
  /^skyrain stats:/ && $4 >= from { t=$4; l=$6; o=$8; h=$10; n++; T[n]=t; L[n]=l; O[n]=o; H[n]=h; if (!(l in seen)) { seen[l]=1; levels++ } }
  END {
    if (n == 0) { print "soak: FAIL: no stats lines"; exit 1 }
    bylevel = levels >= 4
    for (i = 1; i <= n; i++) {
      k = bylevel ? L[i] : int(T[i] / 600)
      if (!(k in lo)) { keys[++m] = k; lo[k] = O[i]; hlo[k] = H[i]; hi[k] = O[i]; hhi[k] = H[i]; lv[k] = L[i] }
      if (O[i] < lo[k]) lo[k] = O[i]; if (O[i] > hi[k]) hi[k] = O[i]
      if (H[i] < hlo[k]) hlo[k] = H[i]; if (H[i] > hhi[k]) hhi[k] = H[i]
    }
    printf "  %-10s %8s %8s %10s %10s\n", bylevel ? "level" : "minutes", "obj min", "obj max", "heap min", "heap max"
    for (j = 1; j <= m; j++) {
      k = keys[j]
      name = bylevel ? k : sprintf("%d-%d (L%d)", k * 10, k * 10 + 10, lv[k])
      printf "  %-10s %8d %8d %9.1fM %9.1fM\n", name, lo[k], hi[k], hlo[k] / 1048576, hhi[k] / 1048576
    }
    # Growth: after the first group (the warm-up) the low point never falls and ends more than
    # 5% above where it started: something outlives the levels that made it.
    grow_o = grow_h = 0
    if (m >= 4) {
      grow_o = grow_h = 1
      for (j = 3; j <= m; j++) {
        if (lo[keys[j]] < lo[keys[j - 1]]) grow_o = 0
        if (hlo[keys[j]] < hlo[keys[j - 1]]) grow_h = 0
      }
      if (lo[keys[m]] <= 1.05 * lo[keys[2]]) grow_o = 0
      if (hlo[keys[m]] <= 1.05 * hlo[keys[2]]) grow_h = 0
    }
    printf "soak: first %s: %d objects, %.1f MB heap; last: %d objects, %.1f MB heap\n", bylevel ? "level" : "stretch",
      lo[keys[1]], hlo[keys[1]] / 1048576, lo[keys[m]], hlo[keys[m]] / 1048576
    if (grow_o) print "soak: FAIL: live objects keep growing"
    if (grow_h) print "soak: FAIL: heap keeps growing"
    exit (grow_o || grow_h || fail) ? 1 : 0
  }' "$tmp/err"
growth=$?
grep -o '"objects":{[^}]*}' "$tmp/report.json" 2>/dev/null | sed 's/^/soak: at the end, /'
echo "soak: $name campaign: $reports sanitizer reports, $leaks leak reports"
rm -rf "$tmp"
[ $fail -eq 0 ] && [ $growth -eq 0 ]
}

result=0
soak_one attack 1 1 || result=1
soak_one defend 0 $((saturation - 1)) || result=1
[ $result -eq 0 ] && echo "soak: PASS" && exit 0
echo "soak: FAIL"
exit 1
