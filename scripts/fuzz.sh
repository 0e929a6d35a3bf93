#!/usr/bin/env bash
# Fuzzes the record and preferences loaders with libFuzzer for SECONDS each (default 60).
#   scripts/fuzz.sh [SECONDS] [BUILD_DIR]
# Builds with clang (installed here when missing) under ASan and UBSan. Each target starts
# from the seed corpus in tests/fuzz/corpus/<target> and grows a working corpus in the build
# directory; a crash reproducer is copied into the seed corpus, so that from then on it runs
# in `make test` as a test of its own.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
build=${2:-build-fuzz}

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
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer"
if ! { cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DSKYRAIN_FUZZ=ON -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_C_FLAGS="$flags" &&
  cmake --build "$build" -j "$(nproc)" --target skyrain_fuzz_record skyrain_fuzz_prefs -- --no-print-directory; } \
  >"$build/fuzz-build.log" 2>&1; then
  tail -30 "$build/fuzz-build.log"
  echo "fuzz: the build failed (log: $build/fuzz-build.log)"
  exit 1
fi

status=0
summary=()
for t in record prefs; do
  work="$build/fuzz-corpus/$t" artifacts="$build/fuzz-artifacts/$t"
  mkdir -p "$work" "$artifacts"
  log="$build/fuzz-$t.log"
  echo "fuzzing the $t loader for $seconds s (log: $log)"
  # -close_fd_mask=2: the loaders' repair messages would drown the fuzzer's own lines.
  set +e
  "$build/tests/fuzz/skyrain_fuzz_$t" "$work" "tests/fuzz/corpus/$t" -max_total_time="$seconds" \
    -close_fd_mask=2 -print_final_stats=1 -artifact_prefix="$artifacts/" >"$log" 2>&1
  rc=$?
  set -e
  runs=$(grep -oE 'stat::number_of_executed_units: *[0-9]+' "$log" | grep -oE '[0-9]+$' || echo "?")
  crashes=0
  for f in "$artifacts"/crash-* "$artifacts"/leak-* "$artifacts"/timeout-* "$artifacts"/oom-*; do
    [ -e "$f" ] || continue
    crashes=$((crashes + 1))
    cp "$f" "tests/fuzz/corpus/$t/"
    echo "  found $(basename "$f"); kept as tests/fuzz/corpus/$t/$(basename "$f")"
  done
  [ $rc -ne 0 ] && [ $crashes -eq 0 ] && { echo "  the fuzzer stopped with status $rc; see $log"; status=1; }
  [ $crashes -gt 0 ] && status=1
  summary+=("$t: $runs executions, $crashes crashes")
done
printf '%s\n' "${summary[@]}"
exit $status
