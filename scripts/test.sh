#!/usr/bin/env bash
# Builds and runs the whole test suite: the unit tests and corpus replays in a release build, in a
# debug build (warnings as errors, the standard library's assertions) and under ASan+UBSan; the
# threaded runtime, box and game tests under TSan; then a short libFuzzer run of every fuzz
# target on its seed corpus.
# Installs missing Debian packages first (as root; otherwise says which to install).
#   FUZZ_SECONDS   seconds per fuzz target (default 30)
#   JOBS           parallel build jobs (default: the number of cores)
set -uo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh || exit 1

jobs=${JOBS:-$(nproc)}
fuzz_seconds=${FUZZ_SECONDS:-30}
passed=0
failed=0
failures=()

stage() { printf '\n==== %s ====\n' "$*"; }

# run_ctest PRESET: builds the preset and runs its tests, adding their counts to the totals.
run_ctest() {
  local preset=$1 log
  stage "build: $preset"
  if ! { cmake --preset "$preset" >/dev/null && cmake --build --preset "$preset" -j "$jobs"; }; then
    failed=$((failed + 1)); failures+=("build $preset"); return
  fi
  stage "tests: $preset"
  log=$(mktemp)
  ctest --preset "$preset" -j "$jobs" 2>&1 | tee "$log"
  local total fails
  total=$(sed -n 's/.*tests failed out of \([0-9]*\).*/\1/p' "$log" | tail -n 1)
  fails=$(sed -n 's/.* \([0-9]*\) tests failed out of.*/\1/p' "$log" | tail -n 1)
  if [ -z "$total" ]; then
    failed=$((failed + 1)); failures+=("ctest $preset (no result)")
  else
    passed=$((passed + total - fails)); failed=$((failed + fails))
    [ "$fails" -eq 0 ] || failures+=("ctest $preset")
  fi
  rm -f "$log"
}

# run_gtest PRESET TARGET: builds one test executable of the preset and runs all of its tests.
run_gtest() {
  local preset=$1 target=$2 log binary
  stage "build: $preset $target"
  if ! { cmake --preset "$preset" >/dev/null && cmake --build --preset "$preset" -j "$jobs" --target "$target"; }; then
    failed=$((failed + 1)); failures+=("build $preset $target"); return
  fi
  stage "tests: $preset $target"
  binary=$(find "build/$preset" -type f -name "$target" -perm -u+x | head -n 1)
  log=$(mktemp)
  TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1} "$binary" 2>&1 | tee "$log"
  local status=${PIPESTATUS[0]} ok bad
  ok=$(sed -n 's/^\[  PASSED  \] \([0-9]*\) tests\{0,1\}\..*/\1/p' "$log" | tail -n 1)
  bad=$(sed -n 's/^\[  FAILED  \] \([0-9]*\) tests\{0,1\}, listed below.*/\1/p' "$log" | tail -n 1)
  passed=$((passed + ${ok:-0})); failed=$((failed + ${bad:-0}))
  if [ -z "$ok" ] || [ -n "$bad" ] || [ "$status" -ne 0 ]; then
    [ -n "$bad" ] || failed=$((failed + 1))
    failures+=("$preset $target")
  fi
  rm -f "$log"
}

run_ctest release
run_ctest debug
run_ctest asan
run_gtest tsan runtime_test
run_gtest tsan animbox_threads_test
run_gtest tsan game_test

stage "fuzz smoke runs (${fuzz_seconds}s each)"
if cmake --preset fuzz >/dev/null && cmake --build --preset fuzz -j "$jobs" --target fuzzers; then
  corpus_root=build/release/corpus
  mkdir -p build/fuzz/artifacts
  # Memory limits near what the decoders' own limits allow: no single allocation above 256 MB
  # (the largest picture is 128 MiB) and no run above 600 MB. ASan's quarantine of freed blocks
  # is held to 64 MB so that the resident size measures the decoders, not freed pictures.
  fuzz_memory=(-rss_limit_mb=600 -malloc_limit_mb=256)
  export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}quarantine_size_mb=64"
  for fuzzer in build/fuzz/fuzz/*_fuzzer; do
    name=$(basename "$fuzzer" _fuzzer)
    work=$(mktemp -d)
    cp -r "$corpus_root/$name/." "$work/" 2>/dev/null
    [ -d "fuzz/crashers/$name" ] && cp -r "fuzz/crashers/$name/." "$work/"
    if "$fuzzer" -max_total_time="$fuzz_seconds" -timeout=10 "${fuzz_memory[@]}" \
        -artifact_prefix=build/fuzz/artifacts/"$name"- -print_final_stats=1 "$work" \
        >"build/fuzz/$name.log" 2>&1; then
      passed=$((passed + 1))
      echo "$name: $(grep -m1 'stat::number_of_executed_units' "build/fuzz/$name.log" | awk '{print $2}') executions, clean"
    else
      failed=$((failed + 1)); failures+=("fuzz $name")
      tail -n 40 "build/fuzz/$name.log"
    fi
    rm -rf "$work"
  done
else
  failed=$((failed + 1)); failures+=("build fuzz")
fi

stage "summary"
[ ${#failures[@]} -eq 0 ] || printf 'failed: %s\n' "${failures[@]}"
echo "tests: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
