#!/bin/bash
# The program's cost as a user's process, in instructions counted on the
# real processor, against a C program that does the same dialogue without
# solving (floor_dialogue.c): a typical run (4, 5; 20 passes) and the worst
# case (-1e308, 1e308; 1045 passes). Both use the same stand-in plotter.
#   bench/startup_cost.sh [BUILD_DIR]   (a build with BUILD_TESTING=ON)
set -euo pipefail
build=${1:-build}
cd "$(dirname "$0")/.."
cmake --build "$build" --target nibunhou floor_dialogue count_instructions >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
printf '#!/bin/sh\nexec cat >/dev/null\n' >"$work/bin/gnuplot"
chmod +x "$work/bin/gnuplot"
printf '4\n5\nw\n' >"$work/typical"
printf -- '-1e308\n1e308\nw\n' >"$work/worst"

count() { PATH="$work/bin:/usr/bin:/bin" "$build/bench/count_instructions" "$1" "$2"; }
program=$build/src/nibunhou floor=$build/bench/floor_dialogue
typical=$(count "$work/typical" "$program") typical_floor=$(count "$work/typical" "$floor")
worst=$(count "$work/worst" "$program") worst_floor=$(count "$work/worst" "$floor")
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }
echo "typical (4, 5):         $typical instructions, floor $typical_floor, ratio $(ratio "$typical" "$typical_floor")"
echo "worst (-1e308, 1e308):  $worst instructions, floor $worst_floor, ratio $(ratio "$worst" "$worst_floor")"
echo "per pass:               $(ratio $((worst - worst_floor - typical + typical_floor)) 1025) instructions"
