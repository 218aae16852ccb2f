#!/bin/sh
# Runs a Windows program under Wine, headless and quiet, with its standard
# output and error captured in files and copied out when it has ended:
# anything waiting for the end of Wine's output would otherwise wait for the
# wineserver too.
#   wine-run.sh [--prefix DIR] PROGRAM [ARGUMENTS...]
# The prefix is NIBUNHOU_WINEPREFIX where that is set, else DIR (the build
# gives its own folder's), not one under HOME, which tests change.
PATH=/usr/local/bin:/usr/bin:/bin
export PATH
prefix=/tmp/nibunhou-wine-$(id -u)
if [ "$1" = --prefix ]; then
  prefix=$2
  shift 2
fi
WINEPREFIX=${NIBUNHOU_WINEPREFIX:-$prefix}
WINEDEBUG=-all
WINEDLLOVERRIDES="mscoree,mshtml="
export WINEPREFIX WINEDEBUG WINEDLLOVERRIDES
out=$(mktemp) err=$(mktemp)
wine "$@" >"$out" 2>"$err"
status=$?
cat "$out"
cat "$err" >&2
rm -f "$out" "$err"
exit $status
