#!/bin/sh
# Cycles and instructions a solve, counted by perf stat on one processor,
# on the solve benchmark's four bracket sets: the program's halving against
# Boost's bisect, and the software build's halving against the plain
# software loop (f inline in each); each pair twice, alternating.
#   bench/solve_cycles.sh BUILD_DIR   (Debian's linux-perf, libboost-dev)
set -eu
build=$1
command -v perf >/dev/null || { echo "solve_cycles.sh: perf is not installed (Debian's linux-perf)" >&2; exit 2; }
cmake --build "$build" --target solve_cycles >/dev/null
for set in 4_5 widest 4_5_varied widest_varied; do
  case $set in widest*) solves=20000 ;; *) solves=1000000 ;; esac
  line=$set
  for who in program boost program boost software software_plain software software_plain; do
    counts=$(taskset -c 1 perf stat -x, -e cycles,instructions "$build/bench/solve_cycles" $who $set $solves 2>&1 >/dev/null)
    line="$line  $(echo "$counts" | awk -F, -v who=$who -v n=$solves '
      /cycles/ { c = $1 } /instructions/ { i = $1 }
      END { printf "%s %.0f cycles %.0f instructions", who, c / n, i / n }')"
  done
  echo "$line"
done
