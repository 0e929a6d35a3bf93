#!/usr/bin/env bash
# Plays the same headless battles with two builds and checks that they write byte-identical
# reports: for a change that must not touch what a battle does (presentation, effects, HUD).
#   scripts/report-diff.sh OLD_BINARY NEW_BINARY [SECONDS=300] [SEEDS="1 7 42"] [LEVELS="1 5 9 12"] [JOBS=4]
# Every seed × level × battle kind (0 defend, 1 attack) runs once with each binary, on fresh
# data and state directories.
set -uo pipefail
old=$1 new=$2 seconds=${3:-300} seeds=${4:-"1 7 42"} levels=${5:-"1 5 9 12"} jobs=${6:-4}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

run_one() { # which binary seed level kind
  local dir=$tmp/$1-$3-$4-$5
  mkdir -p "$dir"
  XDG_STATE_HOME=$dir/state "$2" --headless --battle --autopilot --seconds "$seconds" --seed "$3" --level "$4" \
    --playmode "$5" --data-dir "$dir/data" --report "$dir/report.json" >/dev/null 2>"$dir/err" || echo "exit $?" >>"$dir/err"
}
export -f run_one
export tmp seconds

for s in $seeds; do for l in $levels; do for k in 0 1; do
  printf 'old %s %s %s %s\nnew %s %s %s %s\n' "$old" "$s" "$l" "$k" "$new" "$s" "$l" "$k"
done; done; done | xargs -P "$jobs" -n 5 bash -c 'run_one "$0" "$1" "$2" "$3" "$4"'

same=0 total=0
for s in $seeds; do for l in $levels; do for k in 0 1; do
  total=$((total + 1))
  a=$tmp/old-$s-$l-$k/report.json b=$tmp/new-$s-$l-$k/report.json
  if [ -s "$a" ] && cmp -s "$a" "$b"; then
    same=$((same + 1))
  else
    echo "seed $s level $l kind $k: the reports differ"
    cat "$tmp/old-$s-$l-$k/err" "$tmp/new-$s-$l-$k/err" 2>/dev/null | head -5
    diff <(tr ',' '\n' <"$a") <(tr ',' '\n' <"$b") | head -10
  fi
done; done; done
echo "report-diff: $same of $total battles of $seconds s gave identical reports with both builds"
[ "$same" -eq "$total" ]
