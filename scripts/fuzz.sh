#!/usr/bin/env bash
# Fuzzes the record and preferences loaders and the content cache's formats with libFuzzer for
# SECONDS each (default 60).
#   scripts/fuzz.sh [SECONDS] [BUILD_DIR] [TARGETS...]
# Builds with clang (installed here when missing) under ASan and UBSan; JOBS sets the build's
# parallel jobs (default: every core). Each target starts from the seed corpus in
# tests/fuzz/corpus/<target> and grows a working corpus in the build directory; a crash
# reproducer is copied into the seed corpus, so that from then on it runs in `make test` as a
# test of its own.
#
# Every sanitizer finding stops the target and fails the run, UBSan's too: its checks are built
# not to recover, and halt_on_error says the same to the runtime. The report is printed here.
# The loaders' own stderr lines are thrown away (-close_fd_mask=2), so as not to drown the
# fuzzer's; libFuzzer keeps a copy of stderr for itself and the sanitizers' reports, which
# lands in the log.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
build=${2:-build-fuzz}
shift $(($# > 2 ? 2 : $#))
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(record prefs cache)
jobs=${JOBS:-$(nproc)}

need=()
command -v clang++ >/dev/null || need+=(clang)
dpkg-query -W -f='${Status}' libclang-rt-14-dev 2>/dev/null | grep -q 'install ok installed' || need+=(libclang-rt-14-dev)
if [ ${#need[@]} -gt 0 ]; then
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  echo "installing: ${need[*]}"
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${need[@]}" >/dev/null
fi

mkdir -p "$build"
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
build_targets=()
for t in "${targets[@]}"; do build_targets+=("skyrain_fuzz_$t"); done
if ! { cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DSKYRAIN_FUZZ=ON -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_C_FLAGS="$flags" &&
  cmake --build "$build" -j "$jobs" --target "${build_targets[@]}" -- --no-print-directory; } \
  >"$build/fuzz-build.log" 2>&1; then
  tail -30 "$build/fuzz-build.log"
  echo "fuzz: the build failed (log: $build/fuzz-build.log)"
  exit 1
fi

status=0
summary=()
for t in "${targets[@]}"; do
  work="$build/fuzz-corpus/$t" artifacts="$build/fuzz-artifacts/$t"
  mkdir -p "$work" "$artifacts"
  log="$build/fuzz-$t.log"
  echo "fuzzing the $t loader for $seconds s (log: $log)"
  set +e
  ASAN_OPTIONS=halt_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    "$build/tests/fuzz/skyrain_fuzz_$t" "$work" "tests/fuzz/corpus/$t" -max_total_time="$seconds" \
    -close_fd_mask=2 -print_final_stats=1 -artifact_prefix="$artifacts/" >"$log" 2>&1
  rc=$?
  set -e
  runs=$(grep -oE 'stat::number_of_executed_units: *[0-9]+' "$log" | grep -oE '[0-9]+$' || echo "?")
  rate=$(grep -oE 'stat::average_exec_per_sec: *[0-9]+' "$log" | grep -oE '[0-9]+$' || echo "?")
  crashes=0
  for f in "$artifacts"/crash-* "$artifacts"/leak-* "$artifacts"/timeout-* "$artifacts"/oom-*; do
    [ -e "$f" ] || continue
    crashes=$((crashes + 1))
    cp "$f" "tests/fuzz/corpus/$t/"
    echo "  found $(basename "$f"); kept as tests/fuzz/corpus/$t/$(basename "$f")"
    rm -f "$f"
  done
  # A finding prints "runtime error:" (UBSan) or "ERROR: <Sanitizer>" up to its SUMMARY line.
  findings=$(grep -cE 'runtime error:|ERROR: (AddressSanitizer|LeakSanitizer|UndefinedBehaviorSanitizer|libFuzzer)' "$log" || true)
  if [ "$findings" -gt 0 ]; then
    echo "  sanitizer report:"
    awk '/runtime error:|ERROR: (AddressSanitizer|LeakSanitizer|UndefinedBehaviorSanitizer|libFuzzer)/ { on = 1 }
         on { print "    " $0; if (++n >= 40) exit } /^SUMMARY:/ && on { exit }' "$log"
  fi
  if [ $rc -ne 0 ] && [ $crashes -eq 0 ] && [ "$findings" -eq 0 ]; then
    echo "  the fuzzer stopped with status $rc; see $log"
    status=1
  fi
  [ $crashes -gt 0 ] || [ "$findings" -gt 0 ] && status=1
  summary+=("$t: $runs executions ($rate a second), $crashes crashes, $findings sanitizer findings")
done
printf '%s\n' "${summary[@]}"
exit $status
