#!/usr/bin/env bash
# make serve-web: serves the deployable folder of the web build (build-web/dist) on
# http://127.0.0.1:8080 (PORT=... for another port), and only to this machine.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build-web}"
port="${PORT:-8080}"
if ! [[ "$port" =~ ^[0-9]{1,5}$ ]]; then echo "serve-web: PORT must be a number" >&2; exit 2; fi
if [ ! -f "$build/dist/index.html" ]; then echo "serve-web: no $build/dist/index.html; run make web first" >&2; exit 1; fi
exec python3 "$root/scripts/web-serve.py" "$build/dist" "$port"
