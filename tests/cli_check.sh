#!/usr/bin/env bash
# The executable's command line as a player or a script sees it: exit codes, the headless
# summary, and that one seed always plays the same battle.
set -u
bin=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail=0
check() { # description, expected status, command...
  local what=$1 want=$2; shift 2
  "$@" >"$tmp/out" 2>"$tmp/err"; local got=$?
  if [ "$got" != "$want" ]; then
    echo "FAIL: $what: exit $got, expected $want"; cat "$tmp/out" "$tmp/err"; fail=1
  else
    echo "ok: $what"
  fi
}

check "unknown flag" 2 "$bin" --no-such-flag
grep -q "usage: skyrain" "$tmp/err" || { echo "FAIL: unknown flag prints no usage"; fail=1; }
check "missing value" 2 "$bin" --frames
check "bad number" 2 "$bin" --frames ten
check "help" 0 "$bin" --help
grep -q -- "--headless" "$tmp/out" || { echo "FAIL: help lacks --headless"; fail=1; }
check "version" 0 "$bin" --version
grep -qE "^skyrain [0-9]+\.[0-9]+" "$tmp/out" || { echo "FAIL: version line"; fail=1; }

check "headless frames" 0 "$bin" --headless --frames 120 --data-dir "$tmp/a"
grep -q "skyrain headless: 120 frames" "$tmp/out" || { echo "FAIL: summary line: $(cat "$tmp/out")"; fail=1; }
[ -f "$tmp/a/fileData.json" ] || { echo "FAIL: no record written in the data dir"; fail=1; }

for run in 1 2; do
  check "seeded battle $run" 0 "$bin" --headless --battle --seconds 20 --seed 4242 --autopilot \
    --data-dir "$tmp/d$run" --report "$tmp/report$run.json"
done
if ! cmp -s "$tmp/report1.json" "$tmp/report2.json"; then
  echo "FAIL: the same seed gave different reports"; diff "$tmp/report1.json" "$tmp/report2.json"; fail=1
else
  echo "ok: same seed, same report"
fi
check "another seed" 0 "$bin" --headless --battle --seconds 20 --seed 77 --autopilot \
  --data-dir "$tmp/d3" --report "$tmp/report3.json"
cmp -s "$tmp/report1.json" "$tmp/report3.json" && { echo "FAIL: different seeds gave the same report"; fail=1; }
exit $fail
