#!/usr/bin/env bash
# Plays SEEDS headless campaigns twice each for SECONDS of game time and checks that both runs
# of a seed write byte-identical reports.
#   scripts/determinism.sh BINARY [SEEDS=50] [SECONDS=300] [FIRST_SEED=1]
# Runs use fresh data and state directories, so no earlier run's record or settings leak in.
set -uo pipefail
bin=$1 seeds=${2:-50} seconds=${3:-300} first=${4:-1}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
jobs=$(nproc)

run_one() { # seed run
  local dir=$tmp/$1-$2
  mkdir -p "$dir"
  XDG_STATE_HOME=$dir/state "$bin" --headless --battle --autopilot --seconds "$seconds" --seed "$1" \
    --data-dir "$dir/data" --report "$dir/report.json" >/dev/null 2>"$dir/err" || echo "exit $?" >>"$dir/err"
}
export -f run_one
export tmp bin seconds

for ((s = first; s < first + seeds; s++)); do printf '%s 1\n%s 2\n' "$s" "$s"; done |
  xargs -P "$jobs" -n 2 bash -c 'run_one "$0" "$1"'

same=0
for ((s = first; s < first + seeds; s++)); do
  a=$tmp/$s-1/report.json b=$tmp/$s-2/report.json
  if [ -s "$a" ] && cmp -s "$a" "$b"; then
    same=$((same + 1))
  else
    echo "seed $s: the two runs differ"
    cat "$tmp/$s-1/err" "$tmp/$s-2/err" 2>/dev/null | head -5
    diff <(tr ',' '\n' <"$a") <(tr ',' '\n' <"$b") | head -10
  fi
done
echo "determinism: $same of $seeds seeds gave identical reports in two runs of $seconds s"
[ "$same" -eq "$seeds" ]
