# Shared by the shell tests: sourced, not run.

# check DESCRIPTION EXPECTED_STATUS COMMAND...: runs the command with its output in $tmp and
# prints "ok" or what went wrong; a wrong status sets fail=1.
check() {
  local what=$1 want=$2; shift 2
  "$@" >"$tmp/out" 2>"$tmp/err"; local got=$?
  if [ "$got" != "$want" ]; then
    echo "FAIL: $what: exit $got, expected $want"; cat "$tmp/out" "$tmp/err"; fail=1
  else
    echo "ok: $what"
  fi
}

# start_private_xvfb LOG [SCREEN]: starts an Xvfb server of its own (SCREEN, by default
# 1280x720x24) and exports DISPLAY;
# xvfb_pid is set for stop_private_xvfb. The server picks a free display number itself and
# writes it to a pipe: choosing one here would race with other Xvfb servers starting at the
# same moment (parallel test runs). Returns 1 (after showing the log) when it does not start.
start_private_xvfb() {
  local fifo display=""
  fifo=$(mktemp -u)
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 "${2:-1280x720x24}" -nolisten tcp 3>"$fifo" >"$1" 2>&1 &
  xvfb_pid=$!
  read -r -t 20 display <"$fifo"
  rm -f "$fifo"
  if [ -z "$display" ]; then echo "Xvfb did not start:"; cat "$1"; return 1; fi
  export DISPLAY=":$display"
}

stop_private_xvfb() {
  [ -n "${xvfb_pid:-}" ] || return 0
  kill "$xvfb_pid" 2>/dev/null
  wait "$xvfb_pid" 2>/dev/null
}
