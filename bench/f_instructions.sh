#!/bin/sh
# Instructions a call of f's software path and of the general type's f,
# on the benchmark's mixed samples and near the root, counted by callgrind
# in the function alone (what it calls included).
#   bench/f_instructions.sh BUILD_DIR
set -eu
build=$1
cmake --build "$build" --target f_instructions >/dev/null
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
for form in path general; do
  case $form in
    path) symbol='f_software_path(double)' ;;
    general) symbol='double polynomial<soft_extended>(double)' ;;
  esac
  for samples in mixed near_root; do
    valgrind --tool=callgrind --callgrind-out-file="$out/cg" --collect-atstart=no \
      --toggle-collect="$symbol" "$build/bench/f_instructions" $form $samples >"$out/run" 2>/dev/null
    calls=$(cut -d' ' -f1 "$out/run")
    total=$(callgrind_annotate "$out/cg" 2>/dev/null | awk '/PROGRAM TOTALS/ { gsub(",", "", $1); print $1 }')
    echo "$form $samples: $(awk -v t="$total" -v c="$calls" 'BEGIN { printf "%.1f", t / c }') instructions a call"
  done
done
