#!/usr/bin/env bash
# make web-test: the web build checked three ways.
#   1. The unit tests, compiled to wasm, under node. Tests that capture stderr, fork or set
#      resource limits cannot work there (node owns the process and its file descriptors);
#      they are found in the test sources and left out, and the list is printed.
#   2. A headless run of the same battle natively and in wasm (same seed, same frames): the
#      two reports must be identical to the last digit.
#   3. The page in headless chromium (web/check.js): phone viewport, taps into a battle,
#      stick and bomb button held, pixels checked, screenshots saved.
#
#   scripts/web-test.sh NATIVE_SKYRAIN [WEB_BUILD_DIR]
# Exits non-zero when any part fails.
set -uo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
native="${1:?usage: web-test.sh NATIVE_SKYRAIN [WEB_BUILD_DIR]}"
build="${2:-$root/build-web}"
jobs="${JOBS:-$(nproc)}"
node=(node --no-experimental-fetch)
failed=0

bash "$root/scripts/web-deps.sh" --browser || exit 1
bash "$root/scripts/web-build.sh" "$build" skyrain skyrain_tests skyrain_node || exit 1

# ---- 1. unit tests under node ----------------------------------------------------------------
skip="$(python3 - "$root/tests" <<'EOF'
import os, re, sys
# What a test (or a helper it calls) does that node's process cannot give it.
primitive = re.compile(r'CaptureStderr|\bfork\s*\(|setrlimit|mkfifo|\bunshare\s*\(')
test_head = re.compile(r'^\s*TEST(?:_F|_P)?\s*\(\s*(\w+)\s*,\s*(\w+)\s*\)', re.M)
func_head = re.compile(r'(\w+)\s*\([^;{}]*\)\s*(?:const\s*)?(?:noexcept\s*)?\{')

def body(text, start):
    depth, i = 0, text.index('{', start)
    for j in range(i, len(text)):
        depth += {'{': 1, '}': -1}.get(text[j], 0)
        if depth == 0:
            return text[i:j + 1]
    return text[i:]

skipped = []
for d, _, files in os.walk(sys.argv[1]):
    for f in sorted(files):
        if not f.endswith('.cpp'):
            continue
        text = open(os.path.join(d, f), encoding='utf-8', errors='replace').read()
        # Helpers of the file that need those, then helpers calling those helpers.
        bad = primitive.pattern
        for _ in range(3):
            names = {m.group(1) for m in func_head.finditer(text)
                     if not m.group(1).startswith('TEST') and m.group(1) not in ('if', 'for', 'while', 'switch')
                     and re.search(bad, body(text, m.start()))}
            if names:
                bad = primitive.pattern + '|' + '|'.join(r'\b%s\s*\(' % n for n in sorted(names))
        for m in test_head.finditer(text):
            if re.search(bad, body(text, m.end())):
                skipped.append('%s.%s' % (m.group(1), m.group(2)))
# What node's file system under emscripten gives only roughly: a hard link's second name
# comes out a copy (another inode), and a change of mode within the millisecond of a write
# leaves the times as they were (they are kept in milliseconds).
skipped += ['TempDataDirTest.FilesLinkOnlyPrivateFilesAndCopyTheRest',
            'RecordFileTest.TheRecordIsReadAgainOnlyWhenTheFileChanged']
print(':'.join(sorted(set(skipped))))
EOF
)"
echo "web-test: unit tests in wasm under node"
if [ -n "$skip" ]; then
  echo "web-test: left out (stderr capture, fork, resource limits, hard links or sub-millisecond times): ${skip//:/ }"
fi
mkdir -p "$build/test-data"
(cd "$build" && SKYRAIN_DATA_DIR="$build/test-data" "${node[@]}" tests/skyrain_tests.js \
   --gtest_filter="-${skip}" --gtest_brief=1) || failed=1

# ---- 2. the same battle natively and in wasm --------------------------------------------------
echo "web-test: native and wasm reports of the same battle"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
for seed in 7 11; do
  run=(--headless --battle --autopilot --frames 3600 --seed "$seed")
  "$native" "${run[@]}" --data-dir "$tmp/n$seed" --report "$tmp/native-$seed.json" >/dev/null 2>&1
  "${node[@]}" "$build/skyrain_node.js" "${run[@]}" --data-dir "$tmp/w$seed" \
    --report "$tmp/wasm-$seed.json" >/dev/null 2>&1
  if [ -s "$tmp/native-$seed.json" ] && cmp -s "$tmp/native-$seed.json" "$tmp/wasm-$seed.json"; then
    echo "ok   seed $seed, 3600 frames: the reports are identical"
  else
    echo "FAIL seed $seed, 3600 frames: the reports differ"
    diff <(tr ',' '\n' <"$tmp/native-$seed.json") <(tr ',' '\n' <"$tmp/wasm-$seed.json") | head -20
    failed=1
  fi
done

# ---- 3. the page in a headless browser ---------------------------------------------------------
echo "web-test: the page in headless chromium"
"${node[@]}" "$root/web/check.js" "$build" || failed=1

if [ $failed -eq 0 ]; then echo "web-test: all passed"; else echo "web-test: FAILED"; fi
exit $failed
