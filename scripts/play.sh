#!/usr/bin/env bash
# Plays in a window when there is a display; otherwise flies a headless demo battle and
# prints its result, so `make run` shows something on any machine.
bin=$1; shift
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$bin" "$@"
fi
echo "no display found: flying a headless demo battle (run with a display to play)"
exec "$bin" --headless --battle --autopilot --seconds 60 --report - "$@"
