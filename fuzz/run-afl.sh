#!/bin/bash
# Fuzzes the dialogue with afl++ for a bounded time and fails if afl++ found
# an input that crashes, hangs or breaks a property of the run.
#   fuzz/run-afl.sh [SECONDS] [BUILD_DIR]
# Found inputs are printed; each one belongs in tests/dialogues.cmake.
set -euo pipefail
seconds=${1:-60}
build=${2:-build-afl}
cd "$(dirname "$0")/.."

# The program and the harness with afl++'s instrumentation and sanitizers.
AFL_USE_ASAN=1 AFL_USE_UBSAN=1 CC=afl-clang-fast CXX=afl-clang-fast++ \
  cmake -S . -B "$build" -DBUILD_TESTING=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
AFL_USE_ASAN=1 AFL_USE_UBSAN=1 cmake --build "$build" -j --target nibunhou fuzz_dialogue >/dev/null

findings="$build/findings"
rm -rf "$findings"
# A sanitizer's report ends the program by a signal, which the harness
# reports as a broken property.
export ASAN_OPTIONS=abort_on_error=1:detect_leaks=0:symbolize=0
export UBSAN_OPTIONS=abort_on_error=1:halt_on_error=1
AFL_NO_UI=1 AFL_SKIP_CPUFREQ=1 AFL_I_DONT_CARE_ABOUT_MISSING_CRASHES=1 AFL_NO_AFFINITY=1 \
AFL_MAP_SIZE=65536 AFL_SKIP_BIN_CHECK=1 \
  afl-fuzz -V "$seconds" -m none -t 20000 -i fuzz/seeds -o "$findings" \
  -- "$build/fuzz/fuzz_dialogue" "$build/src/nibunhou" @@ </dev/null

found=0
for kind in crashes hangs; do
  for input in "$findings"/default/"$kind"/id*; do
    [ -e "$input" ] || continue
    found=1
    echo "afl++ found ($kind): $input"
    od -c "$input" | head -20
  done
done
grep -E "execs_done|paths_total|corpus_count|edges_found" "$findings/default/fuzzer_stats" || true
exit "$found"
