#!/bin/bash
# The program in KDE's Wayland session, as a person meets it: KWin
# headless (its virtual back end, with XWayland) under a D-Bus session of
# the test's own, konsole as a Wayland window running the program, and
# the plot as a Wayland window (gnuplot-qt) or an X window through
# XWayland (gnuplot-x11). KWin gives the new plot the keyboard; the
# answers, typed once the plot is up into whatever window has the keyboard
# (through KWin's fake input protocol, tests/fake_keyboard.cpp), must
# reach the program; the plot must still be open after it has ended, and
# no script of the program's may be left loaded in KWin.
#   kwin_session_test.sh PLOTTER PROGRAM INPUT EXPECTED WORK_DIR FAKE_KEYBOARD
# PLOTTER is qt (gnuplot-qt, installed or unpacked under
# NIBUNHOU_GNUPLOT_QT_ROOT) or x11 (the gnuplot on PATH, gnuplot-x11's).
set -uo pipefail

if [ "${1:-}" = --inside ]; then
  # Inside KWin's session: WAYLAND_DISPLAY, DISPLAY (XWayland's) and the
  # session bus are KWin's. One row; its findings go to files in $dir.
  dir=$2 program=$3 fake_keyboard=$4
  . "$(dirname "$0")/support/own_child.sh"
  failed=0
  fail() { echo "FAIL: $*" >>"$dir/findings"; failed=1; }
  . "$(dirname "$0")/support/desktop_session.sh"
  kwin_log=$dir/kwin.log
  # A script of the test's own tells, in KWin's log, of each window added,
  # activated and removed, with its process and KWin's time.
  cat >"$dir/observer.js" <<'EOF'
function tell(kind, w) {
    print("observed " + kind + " " + Date.now() + " " + (w ? w.pid : 0) + " " + (w ? w.resourceClass : "-") + " "
          + (w && w.windowId ? "x11" : "wayland"));
}
workspace.clientAdded.connect(function (w) { tell("added", w); });
workspace.clientActivated.connect(function (w) { tell("activated", w); });
workspace.clientRemoved.connect(function (w) { tell("removed", w); });
EOF
  qdbus org.kde.KWin /Scripting org.kde.kwin.Scripting.loadScript "$dir/observer.js" test-observer >/dev/null &&
    qdbus org.kde.KWin /Scripting org.kde.kwin.Scripting.start >/dev/null || fail "the test's KWin script did not load"
  # The terminal's shell reads a line first, which the test types until it
  # arrives, so that the answers are typed only once konsole has the
  # keyboard, and lets what was typed after it go; then it runs the program
  # (its pid noted: the script's name is of it), and stays a moment.
  printf '%s\n' '#!/bin/bash' 'read -r probe' ': >"$1/ready"' 'while read -r -t 1 _; do :; done' \
    ': >"$1/drained"' 'date +%s%N >"$1/started"' \
    'bash -c '\''echo $$ >"$1/pid"; exec "$2"'\'' _ "$1" "$2" >"$1/output" 2>"$1/error"' \
    'echo $? >"$1/status"' 'sleep 3' >"$dir/shell.sh"
  # konsole as a Wayland window (Qt's default is X, through XWayland).
  QT_QPA_PLATFORM=wayland konsole --separate --nofork -e bash "$dir/shell.sh" "$dir" "$program" >"$dir/konsole.log" 2>&1 &
  terminal=$!
  for _ in $(seq 100); do
    [ -e "$dir/ready" ] && break
    "$fake_keyboard" x 2>>"$dir/fake_keyboard.log"
    sleep 0.2
  done
  if ! poll test -e "$dir/drained"; then
    fail "the terminal never had the keyboard"
    end_own_child "$terminal"
    exit 1
  fi
  terminal_pid=$(sed -n 's/^js: observed activated [0-9]* \([0-9]*\) \(org\.kde\.\)\{0,1\}konsole wayland$/\1/p' "$kwin_log" | tail -1)
  [ -n "$terminal_pid" ] || fail "konsole's window, a Wayland window, was never active"
  # The program's own script, seen loaded during the wait at least once.
  seen_loaded=0
  loaded() { qdbus org.kde.KWin /Scripting org.kde.kwin.Scripting.isScriptLoaded "nibunhou-keyboard-$1" 2>/dev/null; }
  plot_added() {
    [ -s "$dir/pid" ] && [ "$seen_loaded" = 0 ] && [ "$(loaded "$(cat "$dir/pid")")" = true ] && seen_loaded=1
    grep -q '^js: observed added [0-9]* [0-9]* gnuplot' "$kwin_log"
  }
  poll plot_added || fail "no plot window came up"
  # The first prompt: when the program has written it.
  for _ in $(seq 500); do
    [ -s "$dir/output" ] && { date +%s%N >"$dir/prompted"; break; }
    [ "$seen_loaded" = 0 ] && [ "$(loaded "$(cat "$dir/pid")")" = true ] && seen_loaded=1
    sleep 0.01
  done
  # The wait is over before the first prompt, and its script unloaded with
  # it, while the program runs on (its watchdog cannot have done it).
  [ -s "$dir/output" ] && [ "$(loaded "$(cat "$dir/pid")")" != false ] &&
    fail "the program's script is still loaded at the first prompt"
  sleep 0.5  # a person looks at the plot, then types
  mapfile -t answers <"$dir/input"
  "$fake_keyboard" "${answers[@]}" 2>>"$dir/fake_keyboard.log" || fail "the answers could not be typed"
  if ! poll test -s "$dir/status"; then
    fail "the program did not end: the answers went elsewhere"
  else
    [ "$(cat "$dir/status")" = 0 ] || fail "status $(cat "$dir/status")"
    cmp -s "$dir/output" "$dir/expected" || fail "the dialogue differs: $(head -c 300 "$dir/output")"
    [ ! -s "$dir/error" ] || fail "standard error: $(head -c 300 "$dir/error")"
    sleep 0.5
    grep -q '^js: observed removed [0-9]* [0-9]* gnuplot' "$kwin_log" && fail "the plot window closed"
    [ "$seen_loaded" = 1 ] || fail "the program's script was never seen loaded as nibunhou-keyboard-PID"
    [ "$(loaded "$(cat "$dir/pid")")" = false ] || fail "the program's script is still loaded after it ended"
  fi
  # KWin's own account: the plot took the keyboard (else the row shows no
  # hand-back), and konsole had it again after.
  grep -q '^js: observed activated [0-9]* [0-9]* gnuplot' "$kwin_log" ||
    fail "the plot never took the keyboard: the row shows no hand-back"
  awk -v t="$terminal_pid" '{ sub(/^js: /, "") } $1 == "observed" && $2 == "activated" {
      if ($5 ~ /^gnuplot/ && !plot) plot = $3
      else if (plot && $4 == t && !back) back = $3 }
    END { if (plot && back) printf "%d\n", back - plot }' "$kwin_log" >"$dir/hand_back_ms"
  [ -s "$dir/started" ] && [ -s "$dir/prompted" ] &&
    echo $(( ($(cat "$dir/prompted") - $(cat "$dir/started")) / 1000000 )) >"$dir/first_prompt_ms"
  # A program that never got its answers holds konsole open.
  [ -s "$dir/status" ] || end_own_child "$terminal"
  wait "$terminal" 2>/dev/null
  exit $failed
fi

plotter=$1 program=$2 input=$3 expected=$4 work=$5 fake_keyboard=$6
here=$(cd "$(dirname "$0")/.." && pwd)
. "$here/tests/support/own_child.sh"
. "$here/tests/support/desktop_session.sh"
skip() { echo "SKIPPED: $*"; exit 77; }
for tool in kwin_wayland konsole qdbus dbus-run-session gnuplot; do
  command -v "$tool" >/dev/null || skip "needs $tool"
done
rm -rf "$work"
mkdir -p "$work/home/.config" "$work/bin" "$work/row"
mkdir -m 700 "$work/runtime" "$work/tmp"
program=$(readlink -f "$program")
fake_keyboard=$(readlink -f "$fake_keyboard")
if [ "$plotter" = qt ]; then
  # gnuplot-qt's window as a Wayland window.
  gnuplot_qt_as_gnuplot "$work/bin/gnuplot" QT_QPA_PLATFORM=wayland ||
    skip "needs gnuplot-qt, installed or unpacked under NIBUNHOU_GNUPLOT_QT_ROOT"
else
  printf '#!/bin/sh\nGNUTERM=x11 exec %s "$@"\n' "$(command -v gnuplot)" >"$work/bin/gnuplot"
  chmod +x "$work/bin/gnuplot"
fi
# /usr/bin/kwin_wayland carries a file capability (cap_sys_resource) that
# stops it where the test's process may not take it up (a container); a
# copy without it starts, under the same name, by which KWin finds its
# platform plugin.
kwin=$(command -v kwin_wayland)
if ! "$kwin" --version >/dev/null 2>&1; then
  cp "$kwin" "$work/bin/kwin_wayland"
  kwin=$work/bin/kwin_wayland
  "$kwin" --version >/dev/null 2>&1 || skip "kwin_wayland does not start here, nor a copy without its file capability"
fi
cp "$input" "$work/row/input"
cp "$expected" "$work/row/expected"
export HOME=$work/home XDG_RUNTIME_DIR=$work/runtime TMPDIR=$work/tmp PATH=$work/bin:$PATH
unset GNUTERM WINDOWID TMUX STY WAYLAND_DISPLAY DISPLAY DBUS_SESSION_BUS_ADDRESS SSH_CONNECTION SSH_CLIENT SSH_TTY
# Only a client let through KWin's permission checks may use its fake
# input protocol, by which the test types; the session is the test's own.
export KWIN_WAYLAND_NO_PERMISSION_CHECKS=1
printf '#!/bin/sh\nexec bash "%s" --inside "%s" "%s" "%s"\n' \
  "$here/tests/kwin_session_test.sh" "$work/row" "$program" "$fake_keyboard" >"$work/inside"
chmod +x "$work/inside"
dbus-run-session -- "$kwin" --virtual --xwayland --socket wayland-test --width 1280 --height 1024 \
  --exit-with-session "$work/inside" >"$work/row/kwin.log" 2>&1 &
session=$!
# The row ends KWin once it is over; at most 100 s.
for _ in $(seq 1000); do
  [ -d "/proc/$session" ] || break
  sleep 0.1
done
if [ -d "/proc/$session" ]; then
  end_own_child "$session"
  echo "FAIL (kwin, $plotter): the row did not end"
fi
wait "$session"
status=$?
if ! grep -q '^js: observed' "$work/row/kwin.log" && [ ! -e "$work/row/findings" ]; then
  grep -qi 'wayland.*socket\|could not\|failed' "$work/row/kwin.log" && [ ! -e "$work/row/ready" ] &&
    skip "KWin did not start here: $(head -c 300 "$work/row/kwin.log")"
fi
[ -e "$work/row/findings" ] && sed "s/^/  (kwin, $plotter) /" "$work/row/findings"
echo "kwin, $plotter: first prompt $(cat "$work/row/first_prompt_ms" 2>/dev/null || echo '?') ms after the" \
  "program started, konsole active again $(cat "$work/row/hand_back_ms" 2>/dev/null || echo '?') ms after the plot"
[ "$status" = 0 ] && [ ! -e "$work/row/findings" ]
