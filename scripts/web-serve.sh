#!/usr/bin/env bash
# make serve-web: serves the web build on http://127.0.0.1:8080 (PORT=... for another port).
# Only this machine can reach it; to try it on a phone in the same network, HOST=0.0.0.0
# opens it to that network (anyone there can then load the page).
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build-web}"
port="${PORT:-8080}"
host="${HOST:-127.0.0.1}"
if ! [[ "$port" =~ ^[0-9]{1,5}$ ]]; then echo "serve-web: PORT must be a number" >&2; exit 2; fi
if [ ! -f "$build/index.html" ]; then echo "serve-web: no $build/index.html; run make web first" >&2; exit 1; fi
echo "serve-web: http://$host:$port/ (Ctrl-C stops it)"
exec python3 -m http.server "$port" --bind "$host" --directory "$build"
