#!/bin/sh
# Runs a Windows program under Wine, headless and quiet, with its standard
# output and error captured in files and copied out when it has ended:
# anything waiting for the end of Wine's output would otherwise wait for the
# wineserver too. The prefix is NIBUNHOU_WINEPREFIX (default below), not
# one under HOME, which tests change.
PATH=/usr/local/bin:/usr/bin:/bin
export PATH
WINEPREFIX=${NIBUNHOU_WINEPREFIX:-/tmp/nibunhou-wine}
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
