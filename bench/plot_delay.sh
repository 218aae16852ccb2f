#!/bin/bash
# How long the plot request holds up the first prompt with real gnuplot
# under Xvfb, against piping the same line to "gnuplot -persist" directly.
# Medians of RUNS runs of each, measured in one go.
#   bench/plot_delay.sh [BUILD_DIR] [RUNS]
set -euo pipefail
build=${1:-build}
runs=${2:-7}
cd "$(dirname "$0")/.."
cmake --build "$build" --target nibunhou plot_window_test >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/tests/plot_window_test" --benchmark "$runs" "$build/src/nibunhou" "$work"
