#!/usr/bin/env bash
# The game in a real window under a private Xvfb server, as far as its runs' results go: a
# windowed run ends as soon as its frames are done, or at once on SIGTERM or SIGINT, and what
# it was asked to write (report, screenshot, the stored settings) must be there, complete,
# with the exit status saying whether it worked.
# Usage: window_run_test.sh SKYRAIN_BINARY
# Exit 77 (CTest: skipped) when Xvfb is not installed.
set -u
bin=${1:?skyrain binary}
if ! command -v Xvfb >/dev/null 2>&1; then
  echo "Xvfb is not installed (scripts/install-deps.sh installs it); skipping"
  exit 77
fi
. "$(dirname "$0")/../support/shell_checks.sh"
tmp=$(mktemp -d)
trap 'stop_private_xvfb; rm -rf "$tmp"' EXIT
start_private_xvfb "$tmp/xvfb.log" || exit 1
export LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy SKYRAIN_NO_DIALOGS=1
export XDG_STATE_HOME=$tmp/state XDG_CACHE_HOME=$tmp/cache

fail=0
complete_json() { # file: one JSON object, whole (without python3: it opens and closes)
  if command -v python3 >/dev/null 2>&1; then
    python3 -c 'import json,sys; json.load(open(sys.argv[1]))' "$1" 2>/dev/null && return
  elif [ "$(head -c 1 "$1")" = "{" ] && tr -d '[:space:]' <"$1" | tail -c 1 | grep -q '}'; then
    return
  fi
  echo "FAIL: $1 is not a whole JSON report"; fail=1
}

check "battle with a report file" 0 "$bin" --battle --seed 4 --level 7 --frames 3 --data-dir "$tmp/d" --report "$tmp/r.json"
complete_json "$tmp/r.json"
grep -q '"Level": 7' "$tmp/d/prefs.json" || { echo "FAIL: the level given was not stored"; fail=1; }
# Through a pipe the report is on its way when the process ends: it must arrive whole.
"$bin" --battle --seed 4 --frames 2 --data-dir "$tmp/d" --report - 2>"$tmp/err" >"$tmp/piped.json"
[ $? -eq 0 ] || { echo "FAIL: report to standard output"; cat "$tmp/err"; fail=1; }
complete_json "$tmp/piped.json"
check "menu with a screenshot" 0 "$bin" --frames 2 --data-dir "$tmp/d" --screenshot "$tmp/menu.png"
[ -s "$tmp/menu.png" ] || { echo "FAIL: no screenshot"; fail=1; }
check "report to a full disk" 1 "$bin" --battle --frames 2 --data-dir "$tmp/d" --report /dev/full
check "screenshot into a missing directory" 1 "$bin" --frames 2 --data-dir "$tmp/d" --screenshot "$tmp/no/such/s.png"
check "a second start on the filled content cache" 0 "$bin" --battle --frames 2 --data-dir "$tmp/d"
# SIGTERM and SIGINT end a window run at any moment, start-up included, as closing it does:
# within a few seconds, the settings written, and the process dying of the signal.
while read -r sig delay; do
  rm -rf "$tmp/s"
  "$bin" --battle --seed 4 --level 6 --seconds 600 --data-dir "$tmp/s" >"$tmp/out" 2>"$tmp/err" &
  pid=$!
  sleep "$delay"
  kill -s "$sig" "$pid"
  started=$(date +%s)
  wait "$pid"
  got=$? took=$(($(date +%s) - started))
  want=$((128 + $(kill -l "$sig")))
  what="SIG$sig after $delay s"
  if [ "$got" -ne "$want" ] || [ "$took" -gt 5 ]; then
    echo "FAIL: $what: exit $got after $took s, expected $want within 5 s"; cat "$tmp/err"; fail=1
  elif ! grep -q '"Level": 6' "$tmp/s/prefs.json" 2>/dev/null; then
    echo "FAIL: $what: the settings were not written"; fail=1
  elif ls "$tmp/s" | grep -q '\.tmp-'; then
    echo "FAIL: $what: a write was left half done: $(ls "$tmp/s")"; fail=1
  else
    echo "ok: $what ends the run ($got)"
  fi
done <<'SIGNALS'
TERM 0.2
INT 0.2
TERM 3
INT 3
SIGNALS

# Fullscreen fills the screen it is on, even with no window manager to do it (this server has
# none): a window of the windowed size would stay centred and cut off. The window's place is
# read from the X server while the run lasts; its last one counts.
if command -v xwininfo >/dev/null 2>&1; then
  # Long enough to be seen on a loaded machine, where a sanitized build starts slowly.
  "$bin" --fullscreen --window 800x600 --seconds 6 --data-dir "$tmp/fs" >"$tmp/out" 2>"$tmp/err" &
  run=$!
  seen=""
  while kill -0 "$run" 2>/dev/null; do
    now=$(xwininfo -root -tree 2>/dev/null | grep '"skyrain"' | grep -o '[0-9]*x[0-9]*+-*[0-9]*+-*[0-9]*' | head -1)
    [ -n "$now" ] && seen=$now
    sleep 0.2
  done
  wait "$run"
  screen=$(xwininfo -root | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}')
  if [ "$seen" = "$screen+0+0" ]; then echo "ok: fullscreen fills the $screen screen"
  else echo "FAIL: fullscreen left the window at $seen on a $screen screen"; fail=1; fi
else
  echo "xwininfo is not installed (scripts/install-deps.sh installs x11-utils); the fullscreen check is skipped"
fi
[ $fail -eq 0 ] && echo "window runs end with their results written"
exit $fail
